#include "parse/host_text.h"
#include "parse/info_tag.h"
#include "parse/media_fragment.h"
#include "support/c_string.h"
#include "support/exception_barrier.h"
#include "support/log_components.h"

#include <tvmedia/hls_info_tag.h>
#include <tvmedia/parsers.h>

namespace {

// What callMLBParser answers.
constexpr int kFilled = 0;
constexpr int kNotSupported = -1;
constexpr int kNoCopy = 2; // of the URL or of a text, and for a NULL URL

// The stream middleware's values.
constexpr uint8_t kNotLive = 0;
constexpr uint8_t kLive = 2;
constexpr uint8_t kLiveUnknown = 0xff;
constexpr uint8_t kAuthMethod = 1;
constexpr int32_t kNoSeekTime = -1;

template<typename Field>
void CopyIfGiven(Field& field, int item)
{
    if (item != HLS_XRAXO_INFO_UNSET)
        field = static_cast<Field>(item);
}

// False when a text could not be copied: the stream would start without the secret that it needs.
bool FillSecurity(PLAYBACK_HLS_PARAM_T& hls, const hlsXraxoInfoItems& items)
{
    if (items.secType == HLS_SEC_TYPE_QUERY)
        return StoreText(hls.Query, items.secToken);
    if (items.secType != HLS_SEC_TYPE_FINGERPRINT_AND_QUERY)
        return true;
    const auto halves = SplitAtBar(items.secToken);
    return !halves || (StoreText(hls.KeyKey, halves->first) && StoreText(hls.Query, halves->second));
}

// False when a text could not be copied.
bool FillFromTag(PLAYBACK_HLS_PARAM_T& hls, const hlsXraxoInfoItems& items)
{
    const bool hasStartTime = StoreText(hls.sTime, items.sTime);
    CopyIfGiven(hls.videoQuality, items.videoQuality);
    hls.AcceptEncoding = nullptr;
    if (items.isLive != HLS_XRAXO_INFO_UNSET)
        hls.isLive = items.isLive == 1 ? kLive : kNotLive;
    hls.AuthMethod = kAuthMethod;
    CopyIfGiven(hls.audioPID, items.audioPID);
    CopyIfGiven(hls.bftmPlay, items.bftmPlay);
    CopyIfGiven(hls.bftmPause, items.bftmPause);
    CopyIfGiven(hls.bftmResume, items.bftmResume);
    return hasStartTime && FillSecurity(hls, items);
}

bool CheckNotEmpty(const std::string& url)
{
    if (url.empty())
        LOG_ERROR(kParserLog, "Leave,error: url len=%zu is invalid", url.size());
    return !url.empty();
}

int TakeTaggedUrl(char** ppUrl, PLAYBACK_HLS_PARAM_T& hls, const hlsXraxoInfoItems& items)
{
    if (!CheckNotEmpty(items.url))
        return kNotSupported;
    if (!ReplaceUrl(ppUrl, items.url))
        return kNoCopy;
    if (!FillFromTag(hls, items)) {
        LOG_ERROR(kParserLog, "Leave,malloc fail of a text of the tag");
        return kNoCopy;
    }
    return kFilled;
}

int TakePlainUrl(ParseBasic& parser, char** ppUrl, PLAYBACK_HLS_PARAM_T& hls, const std::string& url)
{
    PrintToStdout("########ret = HLS_XRAXO_INFO_NOTHING#########");
    if (!CheckNotEmpty(url))
        return kNotSupported;
    if (!ReplaceUrl(ppUrl, url.substr(0, url.find('#'))))
        return kNoCopy;

    const auto start = kStartTimeKey.ValueIn(url);
    hls = {};
    hls.isLive = kLiveUnknown;
    hls.AuthMethod = kAuthMethod;
    hls.SeekTime = start ? parser._atoi(start->data(), static_cast<int>(start->size())) : kNoSeekTime;
    LOG_CALL(kParserLog, "url = %s,SeekTime=%d", LoggableUrl(*ppUrl).c_str(), hls.SeekTime);
    return kFilled;
}

// Query and KeyKey are secrets.
void LogFields(const PLAYBACK_HLS_PARAM_T& hls)
{
    LOG_CALL(kParserLog, "#########CaFile = %s###########", Printable(hls.CaFile));
    LOG_CALL(kParserLog, "#########CaPath = %s###########", Printable(hls.CaPath));
    LOG_CALL(kParserLog, "#########sTime = %s###########", Printable(hls.sTime));
    LOG_CALL(kParserLog, "#########videoQuality = %d###########", hls.videoQuality);
    LOG_CALL(kParserLog, "#########AcceptEncoding = %s###########", Printable(hls.AcceptEncoding));
    LOG_CALL(kParserLog, "#########isLive = %d###########", hls.isLive);
    LOG_CALL(kParserLog, "#########AuthMethod = %d###########", hls.AuthMethod);
    LOG_CALL(kParserLog, "#########audioPID = %d###########", hls.audioPID);
    LOG_CALL(kParserLog, "#########bftmPlay = %d###########", hls.bftmPlay);
    LOG_CALL(kParserLog, "#########bftmPause = %d###########", hls.bftmPause);
    LOG_CALL(kParserLog, "#########bftmResume = %d###########", hls.bftmResume);
}

} // namespace

ParseHls::ParseHls()
{
    LOG_CALL(kParserLog, "Enter");
}

ParseHls::~ParseHls()
{
    LOG_CALL(kParserLog, "Enter");
}

int ParseHls::PrePlaybackParam(char** ppUrl, PLAYBACK_PARAM_T* ptPlaybackParam, const char* url, const char*)
{
    TRACE_CALL(kParserLog);
    if (!HOST_REQUIRES(kParserLog, ppUrl && ptPlaybackParam))
        return PARSE_FAILED;
    ptPlaybackParam->eProtocol = PLAYBACK_TYPE_HLS;
    const int result = callMLBParser(ppUrl, ptPlaybackParam, url);
    if (result == kNotSupported)
        LOG_ERROR(kParserLog, "Leave,not support");
    if (result != kFilled)
        return PARSE_FAILED;
    LogFields(ptPlaybackParam->uProtocolParam.tHLSParam);
    return PARSE_OK;
}

int ParseHls::FreePlaybackParam(char** ppUrl, PLAYBACK_PARAM_T* ptPlaybackParam)
{
    TRACE_CALL(kParserLog);
    if (HOST_REQUIRES(kParserLog, ppUrl && ptPlaybackParam)) {
        PLAYBACK_HLS_PARAM_T& hls = ptPlaybackParam->uProtocolParam.tHLSParam;
        ReleaseTexts({&hls.Query, &hls.KeyKey, &hls.sTime, &hls.AcceptEncoding, ppUrl});
    }
    return PARSE_OK;
}

int ParseHls::callMLBParser(char** ppUrl, PLAYBACK_PARAM_T* ptPlaybackParam, const char* url)
{
    if (!HOST_REQUIRES(kParserLog, ppUrl && ptPlaybackParam && url))
        return kNoCopy;
    PLAYBACK_HLS_PARAM_T& hls = ptPlaybackParam->uProtocolParam.tHLSParam;
    return CatchAll(kNoCopy, [&] {
        hlsXraxoInfoItems parserItem {};
        parserItem.url = url;
        switch (ReadInfoTag(parserItem)) {
        case HLS_XRAXO_INFO_OK: return TakeTaggedUrl(ppUrl, hls, parserItem);
        case HLS_XRAXO_INFO_NOTHING: return TakePlainUrl(*this, ppUrl, hls, parserItem.url);
        default: LOG_ERROR(kParserLog, "Leave,######## Parse X-RAXO-INFO Error"); return kNotSupported;
        }
    });
}
