// Creating a plug-in's stream, and opening a medium on it.
#include "manager/manager.h"

#include "stream/CHuvPIStrm.h"
#include "support/exception_barrier.h"
#include "support/smart_tag_ptr.h"

#include <tvmedia/mse_playback_param.h>

namespace {

constexpr std::pair<std::string_view, BROWSER_PLUGIN_MEDIA_TYPE_T> kMediaTypes[] = {
    {"application/x-shockwave-flash", BROWSER_PLUGIN_MEDIA_TYPE_VIDEO},
    {"audio/x-ms-wma", BROWSER_PLUGIN_MEDIA_TYPE_AUDIO},
    {"video/mp4", BROWSER_PLUGIN_MEDIA_TYPE_VIDEO},
    {"video/mpeg", BROWSER_PLUGIN_MEDIA_TYPE_VIDEO},
    {"audio/mp4", BROWSER_PLUGIN_MEDIA_TYPE_AUDIO},
    {"audio/mpeg", BROWSER_PLUGIN_MEDIA_TYPE_AUDIO},
    {"application/vnd.apple.mpegurl", BROWSER_PLUGIN_MEDIA_TYPE_HLS},
    {"application/vnd.apple.mpegURL", BROWSER_PLUGIN_MEDIA_TYPE_HLS},
    {"application/x-mpegURL", BROWSER_PLUGIN_MEDIA_TYPE_HLS},
    {"video/wvm", BROWSER_PLUGIN_MEDIA_TYPE_VIDEO},
    {"application/vnd.ms-sstr+xml", BROWSER_PLUGIN_MEDIA_TYPE_VIDEO},
    {"application/vnd.ms-playready.initiator+xml", BROWSER_PLUGIN_MEDIA_TYPE_VIDEO},
};

BROWSER_PLUGIN_MEDIA_TYPE_T MediaTypeOf(std::string_view mimeType)
{
    for (const auto& [name, type] : kMediaTypes) {
        if (mimeType == name)
            return type;
    }
    if (StartsWith(mimeType, "application/dash+xml"))
        return BROWSER_PLUGIN_MEDIA_TYPE_VIDEO;
    LOG_CALL(kLog, "%s not support MIME type", "zep_pimgr_new_plugin");
    return BROWSER_PLUGIN_MEDIA_TYPE_UNKNOWN;
}

std::unique_ptr<IBasePIStrm> pCreateInstance(PLUGIN_TYPE_E type)
{
    return type == PLUGIN_TYPE_HUV ? std::make_unique<CHuvPIStrm>() : nullptr;
}

void GiveMimeType(IBasePIStrm& stream, const char* requested)
{
    stream.SetMediaType(MediaTypeOf(requested ? requested : ""));
    const char* fromProfile = _PiMgr.tPlaybackOptimize.stream_info;
    if (!IsNullOrEmpty(requested)) {
        LOG_CALL(kLog, "mimetype from webapp = %s", requested);
        stream.SetMimetype(requested);
    } else if (!IsNullOrEmpty(fromProfile)) {
        LOG_CALL(kLog, "mimetype from webapp profile = %s", fromProfile);
        stream.SetMimetype(fromProfile);
    }
}

void GiveSettings(IBasePIStrm& stream, const PLUGIN_NEW_PLUGIN_T& request)
{
    GiveMimeType(stream, request.pcMimeType);
    stream.SetSkipID3(_PiMgr.tPlaybackOptimize.fg_skip_id3_parse != 0);
    stream.SetSkipShortcast(_PiMgr.tPlaybackOptimize.fg_skip_shortcast_parse != 0);
    stream.SetPluginHandle(request.hPlugin);
    stream.SetAutoStartFlag(request.fgAutoStart);
    stream.SetResolution(static_cast<int>(_PiMgr.ui4Width), static_cast<int>(_PiMgr.ui4Height));
    stream.SetShrinkprecent(_PiMgr.i4ShrinkPercent);
    stream.SetCA(CStringOrNull(_PiMgr.pCAFile), CStringOrNull(_PiMgr.pCAPath));
    stream.SetCloseCaptionAttribute(&_PiMgr.tCCSetting);
    if (!IsNullOrEmpty(_PiMgr.cProxyUrl))
        stream.SetProxy(_PiMgr.cProxyUrl);
}

// The worker starts last, when nothing that could fail is left to strand it.
void zep_pimgr_new_plugin(const PLUGIN_NEW_PLUGIN_T& request)
{
    g_hCurPlugin = request.hPlugin;
    if (_PiMgr.tStreamMap.count(request.hPlugin))
        return LOG_ERROR(kLog, "Leave, instance = %p has a stream already", request.hPlugin);
    std::unique_ptr<IBasePIStrm> created = pCreateInstance(request.ePluginType);
    if (!created)
        return LOG_ERROR(kLog, "Leave,Error at pCreateInstance!");
    GiveSettings(*created, request);

    const unsigned tag = KEL::SmartTagPtr<IBasePIStrm>::RequireInst().insert(created.get());
    IBasePIStrm* stream = created.release();
    LOG_CALL(kLog, "pStream->tagIndex = %zu insert", size_t {tag});
    LOG_CALL(kLog, "set instance =%p", request.hPlugin);
    {
        const std::lock_guard lock(_PiMgr.tableMutex);
        _PiMgr.tStreamMap.emplace(request.hPlugin, PIMGR_STREAM_T {stream, tag, false, false});
    }
    stream->StartWork();
}

_PLAYBACK_TYPE_E PlayerTypeOf(const PLUGIN_NEW_STREAM_T& request)
{
    return request.fgAppMaster ? PLAYBACK_TYPE_MSE : request.ePlayerType;
}

void GiveMedium(IBasePIStrm& stream, const PLUGIN_NEW_STREAM_T& request)
{
    stream.SetUrl(request.pcUrl);
    LOG_CALL(kLog, "%s", request.pcUserAgent ? "UA from browser" : "UA from backend got");
    stream.SetUserAgent(request.pcUserAgent ? request.pcUserAgent : CStringOrNull(_PiMgr.pUserAgent));
    stream.SetCookie(request.pcCookie);
    stream.SetPlayerType(PlayerTypeOf(request));
    stream.SetIsAppMaster(request.fgAppMaster);
    LOG_CALL(kLog, "Player type = %d", stream.GetPlayerType());

    if (request.ePlayerType == PLAYBACK_TYPE_MSE) {
        const ZEP_PLAYBACK_INFO_T& info = _PiMgr.tPlaybackInfo;
        LOG_CALL(kLog, "EME(%d), 4K(%d), VP9(%d)", info.i4EMEType, info.fgSupport4K, info.fgSupportVP9);
        static_cast<MSE_PLAYBACK_PARAM_T*>(request.ptPlaybackParam)->tPlaybackInfo = info;
    }
}

bool check_IsStartPause_Play()
{
    const bool result = !FindActiveStrm();
    LOG_CALL(kLog, "Leave, result is %d", result);
    return result;
}

STRM_COMMAND_T MakeInitCommand(const PLUGIN_NEW_STREAM_T& request, unsigned tag)
{
    STRM_COMMAND_T tInitCommand = MakeCommand(STRM_COMMAND_INIT);
    STRM_INIT_PARAM_T& init = tInitCommand.tData.tInitParam;
    init.pvHostClient = request.pvHostClient;
    init.fgStartPause = check_IsStartPause_Play();
    init.pfnBackendNotify = request.pfnBackendNotify;
    init.pvBackendTag = request.pvBackendTag;
    init.ptPlaybackParam = request.ptPlaybackParam;
    init.tagIndex = tag;
    LOG_CALL(kLog, "tInitCommand.tData.tInitParam.tagIndex = %zu", size_t {tag});
    return tInitCommand;
}

// In an HbbTV window the resource is asked for the stream. Its last stream opened there, gone elsewhere, no
// longer needs it.
void ArbitrateResource(
    PIMGR_STREAM_T& stream, const PLUGIN_NEW_STREAM_T& request, StreamingAnnouncement& announcement)
{
    const bool wasHbbtv = std::exchange(stream.fgHbbtv, isHbbtvWindowType());
    if (stream.fgHbbtv)
        AcquireHbbtvResource(request.u4WindowId, request.hPlugin, announcement);
    else if (wasHbbtv && !IsAnyStreamOfHbbtv())
        HbbTVStopStreamTimerInit();
}

// The one road to a stream's opening, for both of the exported forms. The stream is filed under the window
// that its request names, so that the window's release reaches it however it was made.
void zep_pimgr_new_stream(const PLUGIN_NEW_STREAM_T& request, StreamingAnnouncement& announcement)
{
    PIMGR_STREAM_T* stream = zep_pimgr_findstrm(request.hPlugin);
    if (!stream)
        return LOG_ERROR(kLog, "find stream failed, instance = %p", request.hPlugin);
    FileUnderWindow(request.u4WindowId, request.hPlugin);
    if (stream->fgOpened) {
        // The worker may be reading the very settings that are about to change.
        DropAbortStopAndUninit(*stream);
        stream->pPIStream->SetCookie(""); // it was meant for the earlier medium's server
    }
    if (check_IsStopOthers(*stream))
        zep_pimgr_stop_others(request.hPlugin);

    GiveMedium(*stream->pPIStream, request);
    ArbitrateResource(*stream, request, announcement);
    stream->fgOpened = SendCommand(*stream->pPIStream, MakeInitCommand(request, stream->tagIndex));
}

bool IsAcceptable(const PLUGIN_NEW_PLUGIN_T* plugin)
{
    return HOST_REQUIRES(kLog, IsInitialised() && plugin && plugin->hPlugin);
}

bool IsAcceptable(const PLUGIN_NEW_STREAM_T* stream)
{
    return HOST_REQUIRES(kLog, IsInitialised() && stream)
        && HOST_REQUIRES(kLog, stream->ptPlaybackParam || PlayerTypeOf(*stream) != PLAYBACK_TYPE_MSE);
}

} // namespace

void vStrmMgr_NewPlugin(const PLUGIN_NEW_PLUGIN_T* plugin)
{
    ENTER_MANAGER();
    if (IsAcceptable(plugin))
        CatchAll([&] { zep_pimgr_new_plugin(*plugin); });
}

void vStrmMgr_NewStream(const PLUGIN_NEW_STREAM_T* stream)
{
    StreamingAnnouncement announcement;
    ENTER_MANAGER();
    if (IsAcceptable(stream))
        CatchAll([&] { zep_pimgr_new_stream(*stream, announcement); });
}

void vStrmMgr_InitStream(const PLUGIN_NEW_PLUGIN_T* plugin, const PLUGIN_NEW_STREAM_T* stream)
{
    StreamingAnnouncement announcement;
    ENTER_MANAGER();
    if (!IsAcceptable(plugin) || !IsAcceptable(stream))
        return;
    CatchAll([&] {
        zep_pimgr_new_plugin(*plugin);
        zep_pimgr_insertWIDStream(plugin->u4WindowId, plugin->hPlugin);
        zep_pimgr_new_stream(*stream, announcement);
    });
}
