// The settings that new streams take, and the answers about the set and the active stream.
#include "manager/manager.h"

#include "manager/user_agent.h"
#include "support/exception_barrier.h"

#include <tvplatform/tv_services.h>

namespace {

// For the answers that a host may ask for before vStrmMgr_Init.
bool CanAnswer()
{
    if (!IsInitialised())
        LOG_CALL(kLog, "Leave, not init yet");
    return IsInitialised();
}

// Writes 0 for an answer, and logs `none` when there is no stream to give a better one.
template<typename Answer>
IBasePIStrm* ActiveStreamFor(Answer* answer, const char* none)
{
    if (!HOST_REQUIRES(kLog, IsInitialised() && answer))
        return nullptr;
    *answer = {};
    const PIMGR_STREAM_T* active = FindActiveStrm();
    if (!active)
        LOG_CALL(kLog, "%s", none);
    return active ? active->pPIStream : nullptr;
}

} // namespace

// ---- Network ---------------------------------------------------------------------------------------------

void vStrmMgr_SetUserAgent(const char* pUserAgent)
{
    ENTER_MANAGER();
    if (!HOST_REQUIRES(kLog, IsInitialised() && pUserAgent))
        return;
    LOG_CALL(kLog, "pUserAgent = %s", pUserAgent);
    _PiMgr.pUserAgent = CatchAll(OptionalString(), [&] { return CopyOptional(pUserAgent); });
}

int vStrmMgr_GetUserAgent(char** ppUserAgent)
{
    ENTER_MANAGER();
    if (!HOST_REQUIRES(kLog, ppUserAgent))
        return 0;
    if (!_PiMgr.pUserAgent) {
        LOG_CALL(kLog, "Leave,no user agent setting info");
        return 0;
    }
    *ppUserAgent = _PiMgr.pUserAgent->data();
    return 1;
}

OptionalString CopyUserAgent()
{
    const KEL::RangeLock lock(g_PiMgrMutex);
    return _PiMgr.pUserAgent;
}

// A proxy that is cut short would be another one, so it is refused instead.
void vStrmMgr_SetProxy(const char* pProxyUrl)
{
    ENTER_MANAGER();
    if (!HOST_REQUIRES(kLog, IsInitialised() && pProxyUrl && strlen(pProxyUrl) < ZEP_PROXY_SIZE))
        return;
    LOG_CALL(kLog, "proxy url %s", CatchAll(std::string(), [&] { return LoggableUrl(pProxyUrl); }).c_str());
    CopyToField(_PiMgr.cProxyUrl, pProxyUrl);
    _PiMgr.fgProxySet = true;
}

int vStrmMgr_GetProxy(char* buffer)
{
    ENTER_MANAGER();
    if (!HOST_REQUIRES(kLog, buffer))
        return 0;
    if (!_PiMgr.fgProxySet) {
        LOG_CALL(kLog, "Leave,no proxy setting info");
        return 0;
    }
    memcpy(buffer, _PiMgr.cProxyUrl, sizeof _PiMgr.cProxyUrl);
    return 1;
}

void vStrmMgr_SetNetInfo(const char* nettype, const char* pmanufacturer, const char* pmodelname, int value)
{
    if (!HOST_REQUIRES(kLog, nettype && pmanufacturer && pmodelname))
        return;
    LOG_CALL(kLog, "[vStrmMgr_SetNetInfo] nettype is:%s,manufacturuer=%s,modelname=%s", nettype,
        pmanufacturer, pmodelname);
    QOS_APP_NET_INFO_T info {};
    CopyToField(info.acManufacturer, pmanufacturer);
    CopyToField(info.acModelName, pmodelname);
    CopyToField(info.acNetType, nettype);
    info.i4Value = value;
    QosSetInfoFromApp(&info);
}

// ---- Screen ----------------------------------------------------------------------------------------------

void vStrmMgr_SetResolution(uint32_t width, uint32_t height)
{
    ENTER_MANAGER();
    if (!HOST_REQUIRES(kLog, IsInitialised()))
        return;
    _PiMgr.fgResolutionSet = true;
    _PiMgr.ui4Width = width;
    _PiMgr.ui4Height = height;
}

void vStrmMgr_GetResolution(uint32_t* pui4Width, uint32_t* pui4Height)
{
    ENTER_MANAGER();
    if (!HOST_REQUIRES(
            kLog, IsInitialised() && pui4Width && pui4Height && _PiMgr.ui4Width && _PiMgr.ui4Height))
        return;
    *pui4Width = _PiMgr.ui4Width;
    *pui4Height = _PiMgr.ui4Height;
}

void vStrmMgr_SetCloseCaption(const ZEP_CC_SETTING_T* setting)
{
    ENTER_MANAGER();
    if (HOST_REQUIRES(kLog, IsInitialised() && setting))
        _PiMgr.tCCSetting = *setting;
}

void vStrmMgr_SwitchWindowPluginShow(BrowserWindow* pBrowserWindow)
{
    ENTER_MANAGER();
    if (HOST_REQUIRES(kLog, IsInitialised() && pBrowserWindow))
        _PiMgr.pBrowserWindow = pBrowserWindow;
}

void vStrmMgr_SwitchWindowPluginHide(void* window)
{
    LOG_CALL(kLog, "window = %p", window);
}

void vStrmMgr_SwitchWindowPluginClose(void* window)
{
    LOG_CALL(kLog, "window = %p", window);
}

void vStrmMgr_StartScreenSaver()
{
    ENTER_MANAGER();
    _PiMgr.fgScreenSaver = true;
}

// ---- Profile and capabilities ----------------------------------------------------------------------------

void vStrmMgr_Set_Playback_Optimize(const ZEP_PLAYBACK_OPTIMIZE_T* profile)
{
    ENTER_MANAGER();
    if (!HOST_REQUIRES(kLog, profile))
        return;
    ZEP_PLAYBACK_OPTIMIZE_T& stored = _PiMgr.tPlaybackOptimize;
    stored.fg_skip_id3_parse = profile->fg_skip_id3_parse;
    stored.fg_skip_shortcast_parse = profile->fg_skip_shortcast_parse;
    CopyToField(stored.stream_info, profile->stream_info);
    LOG_CALL(kLog, "fg_skip_id3_parse = %d", static_cast<int>(stored.fg_skip_id3_parse));
    LOG_CALL(kLog, "fg_skip_shortcast_parse = %d", static_cast<int>(stored.fg_skip_shortcast_parse));
    LOG_CALL(kLog, "stream_info = %s", stored.stream_info);
}

void vStrmMgr_SetPlaybackInfo(const ZEP_PLAYBACK_INFO_T* pPlaybackInfo)
{
    const KEL::RangeLock lock(g_PiMgrMutex);
    if (!HOST_REQUIRES(kLog, pPlaybackInfo))
        return;
    ZEP_PLAYBACK_INFO_T info = *pPlaybackInfo;
    ZEP_TYPE_SUPPORTED_T& limits = info.tTypeSupported;
    LOG_CALL(kLog, "Enter, EME type = %d", info.i4EMEType);
    if (IsInitialised()) {
        LOG_CALL(kLog,
            "EME(%d), 4K(%d), VP9(%d), fgCheckTypeSupported(%d), u4MaxAudioChannels(%f), "
            "u4MaxFrameRate2K(%d), "
            "u4MaxFrameRate4K(%d), u4MaxWidth(%d), u4MaxHeight(%d), u4MaxBitRate(%d)",
            info.i4EMEType, info.fgSupport4K, info.fgSupportVP9, limits.fgCheckTypeSupported,
            limits.u4MaxAudioChannels, static_cast<int>(limits.u4MaxFrameRate2K),
            static_cast<int>(limits.u4MaxFrameRate4K), static_cast<int>(limits.u4MaxWidth),
            static_cast<int>(limits.u4MaxHeight), static_cast<int>(limits.u4MaxBitRate));
        memset(info.au1Reserved, 0, sizeof info.au1Reserved);
        memset(limits.au1Reserved, 0, sizeof limits.au1Reserved);
        _PiMgr.tPlaybackInfo = info;
    } else {
        LOG_CALL(kLog, "EME(%d), 4K(%d), VP9(%d)", info.i4EMEType, info.fgSupport4K, info.fgSupportVP9);
    }
    LOG_CALL(kLog, "Leave, EME type = %d", _PiMgr.tPlaybackInfo.i4EMEType);
}

void vStrmMrg_GetTypeSupportedInfo(ZEP_TYPE_SUPPORTED_T* prTypeSupported)
{
    ENTER_MANAGER();
    if (!CanAnswer())
        return;
    if (!prTypeSupported)
        return LOG_ERROR(kLog, "Leave, prTypeSupported is NULL");
    *prTypeSupported = _PiMgr.tPlaybackInfo.tTypeSupported;
}

int vStrmMrg_GetEMESupportType()
{
    ENTER_MANAGER();
    return CanAnswer() ? _PiMgr.tPlaybackInfo.i4EMEType : 0;
}

bool vStrmMrg_IsSupportVP9()
{
    ENTER_MANAGER();
    return CanAnswer() && _PiMgr.tPlaybackInfo.fgSupportVP9;
}

// ---- The active stream -----------------------------------------------------------------------------------

void vStrmMgr_IsPlayback(int* pIsPlayback)
{
    ENTER_MANAGER();
    if (const IBasePIStrm* stream = ActiveStreamFor(pIsPlayback, "Leave,set 0")) {
        PISTRM_STATE_T state {};
        stream->GetState(&state);
        *pIsPlayback = state;
    }
}

// The television, not the stream, keeps the buffer time.
void vStrmMgr_GetBufferTime(uint32_t* ui4_buffertime)
{
    ENTER_MANAGER();
    if (!ActiveStreamFor(ui4_buffertime, "Leave,current stream is NULL"))
        return;
    LOG_CALL(kLog, "aysnc.");
    iKel_Get_Buffertime(ui4_buffertime);
    LOG_CALL(kLog, "vStrmMgr_GetBufferTime buffertime is:%u", *ui4_buffertime);
}

void vStrmMgr_GetPlaybackErrorState(int* pErrorState)
{
    ENTER_MANAGER();
    if (const IBasePIStrm* stream = ActiveStreamFor(pErrorState, "Leave, set 0"))
        stream->GetErrorState(pErrorState);
}

void vStrmMgr_GetPlaybackMediaType(BROWSER_PLUGIN_MEDIA_TYPE_T* pMediaType)
{
    ENTER_MANAGER();
    if (const IBasePIStrm* stream = ActiveStreamFor(pMediaType, "Leave,unknown medai type"))
        stream->GetMediaType(pMediaType);
}
