#include "url_player/protocol_param.h"

#include "report/MiscItem.h"
#include "support/c_string.h"
#include "support/log_components.h"
#include "support/numbers.h"
#include "url_player/hbbtv_drm.h"

#include <utility>

namespace {

constexpr uint32_t kHlsDefaultCaptionType = 0xff;
constexpr uint32_t kHlsInfoOpening = 3;

uint32_t mapDrmTypeFromRgPb2Dash(PLAYBACK_DASH_DRM_TYPE_E type)
{
    switch (type) {
    case PLAYBACK_DASH_DRM_NONE: return kDashDrmNone;
    case PLAYBACK_DASH_DRM_PLAYREADY: return kDashDrmPlayReady;
    case PLAYBACK_DASH_DRM_MARLIN_TOKEN:
    case PLAYBACK_DASH_DRM_MARLIN: return kDashDrmMarlin;
    case PLAYBACK_DASH_DRM_MARLIN_MS3: return kDashDrmMarlinMs3;
    }
    LOG_ERROR(kUrlPlayerLog, "[ERROR]dont enter it !!! ");
    return kDashDrmNone;
}

void CopyHttp(IKEL_STREAM_HTTP_INFO_T& info, const IKEL_STREAM_HTTP_INFO_T& param)
{
    info = param;
    const bool sizedInBytes = param.eBufSizeType == 1 || param.eBufSizeType == 2;
    if (!sizedInBytes)
        info.u4Bytes = 0;
}

void CopyDash(IKEL_STREAM_DASH_INFO_T& info, const PLAYBACK_DASH_PARAM_T& param)
{
    info.tDrmInfo.u4DrmType = mapDrmTypeFromRgPb2Dash(param.eDrmType);
    if (info.tDrmInfo.u4DrmType == kDashDrmNone)
        browser_drm_set_info(&info.tDrmInfo); // an HbbTV application may be running a DRM of its own
    if (param.eDrmType == PLAYBACK_DASH_DRM_MARLIN_TOKEN) {
        info.pu1DrmToken = param.uParamDrmInfo.tDRMBBInfo.pu1DrmToken;
        info.u4DrmTokenLen = param.uParamDrmInfo.tDRMBBInfo.u4DrmTokenLen;
    }
    info.fgTrackInfoValid = 1;
    info.tTrackInfo = param.tTrackInfo;
}

void CopyHls(IKEL_STREAM_HLS_INFO_T& info, const PLAYBACK_HLS_PARAM_T& param)
{
    info.CaPath = param.CaPath;
    info.CaFile = param.CaFile;
    info.Query = param.Query;
    info.KeyKey = param.KeyKey;
    info.isLive = param.isLive;
    info.sTime = param.sTime;
    info.videoQuality = param.videoQuality;
    info.AcceptEncoding = param.AcceptEncoding;
    info.AuthMethod = param.AuthMethod;
    info.audioPID = param.audioPID;
    info.bftmPlay = param.bftmPlay;
    info.bftmPause = param.bftmPause;
    info.bftmResume = param.bftmResume;
    info.SeekTime = param.SeekTime;
    info.tCCtype = kHlsDefaultCaptionType;
    LOG_CALL(kUrlPlayerLog, "tHLSInfo.tCCtype = %d", static_cast<int>(info.tCCtype));

    ZEP_TRACK_HLS_INFO_CODE_T opening {};
    opening.u4Type = kHlsInfoOpening;
    MiscItem::getInstance()->sendHlsInfoCode(opening);
}

// Leaves the tuning texts alone.
void CopyMss(IKEL_STREAM_MSS_INFO_T& info, const PLAYBACK_MSS_PARAM_T& param)
{
    info.psWRMHeader = param.psWRMHeader;
    info.psCustomData = param.psCustomData;
}

struct TuningField {
    int32_t AVOD_SSPK_PARAM_FROM_APP::*value;
    char* IKEL_STREAM_MSS_INFO_T::*text;
    const char* printedAs; // NULL: not printed
};

#define TUNING_FIELD(name) &AVOD_SSPK_PARAM_FROM_APP::name, &IKEL_STREAM_MSS_INFO_T::name
#define PRINTED_TUNING_FIELD(name) TUNING_FIELD(name), #name

// All but LookupFactor, which is no integer.
constexpr TuningField kTuningFields[] = {
    {PRINTED_TUNING_FIELD(EnableBitrateSwitch)},
    {PRINTED_TUNING_FIELD(HighThreshold)},
    {TUNING_FIELD(TuneValueA), nullptr},
    {TUNING_FIELD(TuneValueB), nullptr},
    {PRINTED_TUNING_FIELD(HttpInitialReceiveTimeout)},
    {PRINTED_TUNING_FIELD(HttpResponseTimeout)},
    {PRINTED_TUNING_FIELD(LookForwardDuration)},
    {PRINTED_TUNING_FIELD(LowThreshold)},
    {PRINTED_TUNING_FIELD(RetryFragmentDownloadAbortAfterMilliseconds)},
    {PRINTED_TUNING_FIELD(MaxBandwidthHistoryCount)},
    {PRINTED_TUNING_FIELD(BitrateIndexDivisor)},
    {PRINTED_TUNING_FIELD(HttpMaxRedirectCount)},
    {PRINTED_TUNING_FIELD(HttpSubsequentReceiveTimeout)},
    {PRINTED_TUNING_FIELD(HttpMaxReconnectAttemptCount)},
};

// The set only says whether a value counts. Its idea of the text's length sizes no buffer.
template<typename Number>
bool SetTuningText(char*& text, Number value)
{
    constexpr int kNotSet = -1;
    if (GetNumBit(SaturatingCast<int>(value)) == kNotSet)
        return true;
    text = MallocCopy(std::to_string(value)).release();
    if (!text)
        PrintToStdout("FUNCTION:%s---LINE:%d allocate memory fail", __func__, __LINE__);
    return text;
}

void PrintTuning(const AVOD_SSPK_PARAM_FROM_APP& tuning, const IKEL_STREAM_MSS_INFO_T& info)
{
    for (const TuningField& field : kTuningFields) {
        if (field.printedAs)
            PrintToStdout(
                "tMSSInfo.%s=%d -- %s", field.printedAs, tuning.*field.value, Printable(info.*field.text));
    }
    PrintToStdout("tMSSInfo.LookupFactor=%f -- %s", tuning.LookupFactor, Printable(info.LookupFactor));
}

} // namespace

void CopyProtocolParam(IKEL_STREAM_TYPE_T type, IKEL_STREAM_PARAM_T& block, const PLAYBACK_PARAM_T& param)
{
    auto& to = block.uProtocolInfo;
    const auto& from = param.uProtocolParam;
    switch (type) {
    case IKEL_STREAM_TYPE_COMMON: CopyHttp(to.tHTTPInfo, from.tHTTPParam); break;
    case IKEL_STREAM_TYPE_DASH: CopyDash(to.tDASHInfo, from.tDASHParam); break;
    case IKEL_STREAM_TYPE_HLS: CopyHls(to.tHLSInfo, from.tHLSParam); break;
    case IKEL_STREAM_TYPE_MSS: CopyMss(to.tMSSInfo, from.tMSSParam); break;
    case IKEL_STREAM_TYPE_WV: to.tWVInfo = from.tWVParam; break;
    }
}

void VSetSSPKParam(const AVOD_SSPK_PARAM_FROM_APP& tuning, IKEL_STREAM_MSS_INFO_T& info)
{
    for (const TuningField& field : kTuningFields) {
        if (!SetTuningText(info.*field.text, tuning.*field.value))
            return;
    }
    if (SetTuningText(info.LookupFactor, tuning.LookupFactor))
        PrintTuning(tuning, info);
}

void VFreeSSPKParam(IKEL_STREAM_MSS_INFO_T& info)
{
    for (const TuningField& field : kTuningFields)
        free(std::exchange(info.*field.text, nullptr));
    free(std::exchange(info.LookupFactor, nullptr));
}
