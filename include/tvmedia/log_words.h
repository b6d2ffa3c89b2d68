// The words that decide which log lines print. Any thread may write them at any time.
//
// Each component has an identifier and one level word for each class of message. A line prints when its
// level word is 0, when ForcedBrowserLog(identifier) says so, or when the word shares a bit with gbLogLevel.
#pragma once

#include <tvmedia/export.h>

#include <cstdint>

extern "C" {

// Parsers
extern TVMEDIA_API int32_t ePbcID, ePbcCal, ePbcImp, ePbcCom, ePbcErr;

// Stream manager
extern TVMEDIA_API int32_t ePimgrID, ePimgrCal, ePimgrImp, ePimgrCom, ePimgrErr;

// Plug-in stream: its base, then the stream itself
extern TVMEDIA_API int32_t eZEPIBasePIStrmLogID, eZEPIBasePIStrmLogLevel, eZEPIBasePIStrmLogCritical,
    eZEPIBasePIStrmLogImportant, eZEPIBasePIStrmLogCommon, eZEPIBasePIStrmLogError;
extern TVMEDIA_API int32_t eCHuvID, eCHuvCal, eCHuvImp, eCHuvCom, eCHuvErr;

// URL player, and its tracks
extern TVMEDIA_API int32_t eCRgID, eCRgCal, eCRgImp, eCRgCom, eCRgErr;
extern TVMEDIA_API int32_t eZEPAVTrackLogID, eZEPAVTrackLogCritical, eZEPAVTrackLogImportant,
    eZEPAVTrackLogCommon, eZEPAVTrackLogError;

// Push player, and its media-source engine
extern TVMEDIA_API int32_t eZEPPushPlaybackLogID, eZEPPushPlaybackLogCritical, eZEPPushPlaybackLogImportant,
    eZEPPushPlaybackLogCommon, eZEPPushPlaybackLogError;
extern TVMEDIA_API int32_t eZEPMsePlaybackLogID, eZEPMsePlaybackLogCritical, eZEPMsePlaybackLogImportant,
    eZEPMsePlaybackLogCommon, eZEPMsePlaybackLogError;
}
