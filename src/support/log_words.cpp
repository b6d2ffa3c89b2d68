#include <tvmedia/log_words.h>

int32_t ePbcID = 2, ePbcCal = 2, ePbcImp = 2, ePbcCom = 4, ePbcErr = 0;

int32_t ePimgrID = 3, ePimgrCal = 2, ePimgrImp = 2, ePimgrCom = 4, ePimgrErr = 0;

int32_t eZEPIBasePIStrmLogID = 4, eZEPIBasePIStrmLogLevel = 1, eZEPIBasePIStrmLogCritical = 2,
        eZEPIBasePIStrmLogImportant = 2, eZEPIBasePIStrmLogCommon = 4, eZEPIBasePIStrmLogError = 0;

int32_t eCHuvID = 0, eCHuvCal = 2, eCHuvImp = 2, eCHuvCom = 4, eCHuvErr = 0;

int32_t eCRgID = 6, eCRgCal = 2, eCRgImp = 2, eCRgCom = 4, eCRgErr = 0;

int32_t eZEPAVTrackLogID = 21, eZEPAVTrackLogCritical = 1, eZEPAVTrackLogImportant = 2,
        eZEPAVTrackLogCommon = 4, eZEPAVTrackLogError = 0;

int32_t eZEPPushPlaybackLogID = 8, eZEPPushPlaybackLogCritical = 1, eZEPPushPlaybackLogImportant = 2,
        eZEPPushPlaybackLogCommon = 4, eZEPPushPlaybackLogError = 0;

int32_t eZEPMsePlaybackLogID = 9, eZEPMsePlaybackLogCritical = 0, eZEPMsePlaybackLogImportant = 2,
        eZEPMsePlaybackLogCommon = 4, eZEPMsePlaybackLogError = 0;
