// What the player tells about its stream, and the hints that it gives the engine.
#include "url_player/CRGPlayback.h"

#include "url_player/hbbtv_drm.h"

#include <cassert>

namespace {

constexpr unsigned kUnknown = 0xFFFFFFFF;

constexpr uint32_t kMediaTypeIsValid = 2;
constexpr struct {
    const char* mimePrefix;
    uint32_t mediaType;
} kHintedTypes[] = {{"video/mp4", 0x18}, {"audio/mp3", 2}};

IKEL_PB_CTRL_EXTRA_INFO_T HintFor(const char* mimeType)
{
    IKEL_PB_CTRL_EXTRA_INFO_T hint {};
    if (!mimeType)
        return hint;
    for (const auto& [mimePrefix, mediaType] : kHintedTypes) {
        if (StartsWith(mimeType, mimePrefix)) {
            hint.fgHaveUpdate = 1;
            hint.u4MrValidMode = kMediaTypeIsValid;
            hint.eMediaType = mediaType;
            return hint;
        }
    }
    LOG_CALL(kUrlPlayerLog, "unknown mime type");
    return hint;
}

} // namespace

void CRGPlayback::GetBitrate(unsigned* pBitrate)
{
    assert(pBitrate != nullptr);
    TRACE_CALL(kLog);
    const Lock lock = CRGLock();
    if (!RequireLiveStream())
        return;
    IKEL_STREAM_MEDIA_INFO_T info {};
    const int result = IKelStream_GetMediaInfo(m_hRgHandle, &info);
    if (result != IKEL_STREAM_OK)
        LOG_ERROR(kLog, "call IKelStream_GetMediaInfo() error = %d", result);
    *pBitrate = result == IKEL_STREAM_OK ? info.u4Bitrate : kUnknown;
}

// On the statistics thread, which is not to wait for a command.
void CRGPlayback::GetLinkSpeed(unsigned* pLinkSpeed)
{
    assert(pLinkSpeed != nullptr);
    TRACE_CALL(kLog);
    const Lock lock(m_HandleMutex);
    if (!HasLiveStream()) {
        LOG_CALL(kLog, "m_tRGPBState = %d", GetRGPBState());
        return;
    }
    IKEL_STREAM_INFO_T info {};
    const int result = IKelStream_GetInfo(m_hRgHandle, IKEL_STREAM_INFO_LINK_SPEED, &info);
    if (result != IKEL_STREAM_OK)
        LOG_ERROR(kLog, "call IKelStream_GetInfo() error = %d", result);
    *pLinkSpeed = result == IKEL_STREAM_OK ? info.u4LinkSpeed : 0;
}

int CRGPlayback::GetDrmInfo(_ZepDRMInfo* info)
{
    assert(info != nullptr);
    KELDRM_TYPE_E type {};
    const bool known = browser_drm_get_running_type(&type) == kDrmOk
        || guess_drm_type(m_tStreamParam.pu1URI, &type) == kDrmOk;
    if (known && type <= KELDRM_TYPE_PLAYREADY)
        info->eType = type == KELDRM_TYPE_PLAYREADY ? ZEP_DRM_PLAYREADY : ZEP_DRM_MARLIN;
    info->pcSystemId = known ? browser_drm_get_system_id(type) : "";
    info->pcReserved = "";
    info->u4Reserved = 0;
    return 0;
}

void CRGPlayback::SetPerformanceInfo(const char* mimeType, bool skipId3, bool skipShoutcast)
{
    TRACE_CALL(kLog);
    if (!RequireLiveStream())
        return;
    IKEL_PB_CTRL_HANDLE_T engine = IKEL_PB_CTRL_NO_HANDLE;
    if (IKelStream_GetPbCtrlHandle(m_hRgHandle, &engine) != IKEL_STREAM_OK) {
        LOG_ERROR(kLog, "call IKelStream_GetPbCtrlHandle() error");
        return;
    }
    IKEL_PB_CTRL_EXTRA_INFO_T hint = HintFor(mimeType);
    const auto send = [&](IKEL_EXTRA_INFO_TYPE_T type) {
        hint.eType = type;
        IKelPb_Ctrl_SetExtraInfo(engine, &hint);
    };
    send(IKEL_EXTRA_INFO_STREAM_HINT);
    if (skipId3)
        send(IKEL_EXTRA_INFO_SKIP_ID3);
    if (skipShoutcast)
        send(IKEL_EXTRA_INFO_SKIP_SHOUTCAST);
}

void CRGPlayback::SetCloseCaptionAttribute(ZEP_CC_SETTING_T*)
{
    TRACE_CALL(kLog);
}
