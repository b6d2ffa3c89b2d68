// The library's log components, one for each set of words in <tvmedia/log_words.h>.
#pragma once

#include "support/log.h"

inline constexpr LogComponent kParserLog {ePbcID, ePbcCal, ePbcImp, ePbcCom, ePbcErr};

inline constexpr LogComponent kManagerLog {ePimgrID, ePimgrCal, ePimgrImp, ePimgrCom, ePimgrErr};

inline constexpr LogComponent kStreamBaseLog {eZEPIBasePIStrmLogID, eZEPIBasePIStrmLogCritical,
    eZEPIBasePIStrmLogImportant, eZEPIBasePIStrmLogCommon, eZEPIBasePIStrmLogError};

inline constexpr LogComponent kStreamLog {eCHuvID, eCHuvCal, eCHuvImp, eCHuvCom, eCHuvErr};

inline constexpr LogComponent kUrlPlayerLog {eCRgID, eCRgCal, eCRgImp, eCRgCom, eCRgErr};

inline constexpr LogComponent kTrackLog {eZEPAVTrackLogID, eZEPAVTrackLogCritical, eZEPAVTrackLogImportant,
    eZEPAVTrackLogCommon, eZEPAVTrackLogError};

inline constexpr LogComponent kPushPlayerLog {eZEPPushPlaybackLogID, eZEPPushPlaybackLogCritical,
    eZEPPushPlaybackLogImportant, eZEPPushPlaybackLogCommon, eZEPPushPlaybackLogError};

inline constexpr LogComponent kMseLog {eZEPMsePlaybackLogID, eZEPMsePlaybackLogCritical,
    eZEPMsePlaybackLogImportant, eZEPMsePlaybackLogCommon, eZEPMsePlaybackLogError};
