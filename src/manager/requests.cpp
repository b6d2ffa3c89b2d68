// The requests that steer a stream. Each exported function takes the manager lock and has its writer turn
// the request into one command; none waits for the worker.
#include "manager/manager.h"

#include "support/exception_barrier.h"
#include "support/smart_tag_ptr.h"

namespace {

// The stream that is to get the command.
IBasePIStrm* FindStream(void* hPlugin, STRM_COMMAND_TYPE_T code)
{
    if (const PIMGR_STREAM_T* record = zep_pimgr_findstrm(hPlugin))
        return record->pPIStream;
    const bool spaced =
        code == STRM_COMMAND_STOP || code == STRM_COMMAND_PAUSE || code == STRM_COMMAND_CLIPRECT;
    LOG_ERROR(kLog, "Leave,%serror pStream not found", spaced ? " " : "");
    return nullptr;
}

using Payload = decltype(STRM_COMMAND_T::tData);

// Most requests are a code and one field, which goes into the command's image of the request.
template<typename Request, typename Field>
void Forward(STRM_COMMAND_TYPE_T code, const Request& request, Request Payload::*image, Field Request::*field)
{
    STRM_COMMAND_T command = MakeCommand(code);
    command.tData.*image.*field = request.*field;
    if (IBasePIStrm* stream = FindStream(request.hPlugin, code))
        SendCommand(*stream, command);
}

void zep_pimgr_trickplay(const PLUGIN_TRICKPLAY_T& request)
{
    Forward(STRM_COMMAND_TRICKPLAY, request, &Payload::tTrickPlay, &PLUGIN_TRICKPLAY_T::dfRate);
}

void zep_pimgr_volume(const PLUGIN_VOLUME_T& request)
{
    Forward(STRM_COMMAND_VOLUME, request, &Payload::tVolume, &PLUGIN_VOLUME_T::dfFactor);
}

void zep_pimgr_select_component(const PLUGIN_TRACK_T& request)
{
    Forward(STRM_COMMAND_SELECT_COMPONENT, request, &Payload::tTrack, &PLUGIN_TRACK_T::pComponent);
}

void zep_pimgr_unselect_component(const PLUGIN_TRACK_T& request)
{
    Forward(STRM_COMMAND_UNSELECT_COMPONENT, request, &Payload::tTrack, &PLUGIN_TRACK_T::pComponent);
}

void zep_pimgr_setkeysystem(const PLUGIN_KEYSYSTEM_T& request)
{
    Forward(STRM_COMMAND_SETKEYSYSTEM, request, &Payload::tKeySystem, &PLUGIN_KEYSYSTEM_T::pcKeySystem);
}

void zep_pimgr_attachsource(const PLUGIN_ATTACHSOURCE_T& request)
{
    Forward(STRM_COMMAND_ATTACHSOURCE, request, &Payload::tAttachSource, &PLUGIN_ATTACHSOURCE_T::pSource);
}

void zep_pimgr_removesource(const PLUGIN_REMOVESOURCE_T& request)
{
    Forward(STRM_COMMAND_REMOVESOURCE, request, &Payload::tRemoveSource, &PLUGIN_REMOVESOURCE_T::u4SourceId);
}

void zep_pimgr_setcliprect(const PLUGIN_CLIPRECT_T& request)
{
    Forward(STRM_COMMAND_CLIPRECT, request, &Payload::tClipRect, &PLUGIN_CLIPRECT_T::tRect);
}

void zep_pimgr_setLoop(const PLUGIN_SETLOOP_T& request)
{
    Forward(STRM_COMMAND_SETLOOP, request, &Payload::tLoop, &PLUGIN_SETLOOP_T::i4Count);
}

void zep_pimgr_setCache(const PLUGIN_SETCACHE_T& request)
{
    Forward(STRM_COMMAND_SETCACHE, request, &Payload::tCache, &PLUGIN_SETCACHE_T::fgCache);
}

void zep_pimgr_setVisibility(const PLUGIN_SETVISIBLE_T& request)
{
    Forward(STRM_COMMAND_SETVISIBLE, request, &Payload::tVisible, &PLUGIN_SETVISIBLE_T::fgVisible);
}

mgr_status_t zep_pimgr_play(void* hPlugin)
{
    IBasePIStrm* stream = FindStream(hPlugin, STRM_COMMAND_PLAY);
    if (!stream)
        return MGR_STATUS_NOT_FOUND;
    if (const PIMGR_STREAM_T* active = FindActiveStrm(); active && active->pPIStream != stream) {
        LOG_ERROR(kLog, "need to sotp others before exec play");
        zep_pimgr_stop_others(hPlugin);
    }
    SendCommand(*stream, MakeCommand(STRM_COMMAND_PLAY));
    return MGR_STATUS_QUEUED;
}

mgr_status_t zep_pimgr_pause(void* hPlugin)
{
    IBasePIStrm* stream = FindStream(hPlugin, STRM_COMMAND_PAUSE);
    if (!stream)
        return MGR_STATUS_NOT_FOUND;
    SendCommand(*stream, MakeCommand(STRM_COMMAND_PAUSE));
    return MGR_STATUS_QUEUED;
}

// STOP is queued even for a stream that reads as stopped: a PLAY may be on its way.
void zep_pimgr_stop(void* hPlugin)
{
    IBasePIStrm* stream = FindStream(hPlugin, STRM_COMMAND_STOP);
    if (!stream)
        return;
    PISTRM_STATE_T state {};
    stream->GetState(&state);
    if (state != PISTRM_STATE_STOP)
        stream->Abort();
    SendCommand(*stream, MakeCommand(STRM_COMMAND_STOP));
}

mgr_status_t zep_pimgr_seek(const PLUGIN_SEEK_T& request)
{
    IBasePIStrm* stream = FindStream(request.hPlugin, STRM_COMMAND_SEEK);
    if (!stream)
        return MGR_STATUS_NOT_FOUND;
    STRM_COMMAND_T command = MakeCommand(STRM_COMMAND_SEEK);
    command.tData.tSeek.dfSeconds = request.dfSeconds;

    size_t queued = 0;
    const bool written = stream->WriteSeek(command, queued);
    if (!written)
        LOG_CALL(kLog, "write command(%s) to pipe failed!", CommandName(STRM_COMMAND_SEEK));
    LOG_CALL(kLog, "seek insert %s, seek count=%zu", written ? "sucessfully" : "fail", queued);
    return MGR_STATUS_QUEUED;
}

void zep_pimgr_setwindow(const PLUGIN_WINDOW_T& request)
{
    const auto [x, y, width, height] = request.tRect;
    LOG_CALL(kLog, "zep_pimgr_setwindow :[%d,%d, %d, %d], resolution = [%d, %d]", x, y, width, height,
        static_cast<int>(_PiMgr.ui4Width), static_cast<int>(_PiMgr.ui4Height));
    IBasePIStrm* stream = FindStream(request.hPlugin, STRM_COMMAND_SET_DISPLAY_RECTANGE);
    if (!stream || !HOST_REQUIRES(kLog, width >= 0 && height >= 0))
        return;
    if (request.hWindow)
        stream->SetWindowHandle(request.hWindow);
    stream->SetPos(x, y, width, height);
    SendCommand(*stream, MakeCommand(STRM_COMMAND_SET_DISPLAY_RECTANGE));
    if (_PiMgr.fgNotifyVideoRect) {
        const ZEP_VIDEO_RECT_T rect {x, y, width, height, _PiMgr.ui4Width, _PiMgr.ui4Height};
        vZep_NotifyVideoRect(&rect);
    }
}

// The host cannot tell whether its data arrived, so its event is deleted on every path.
void zep_pimgr_writedata(const PLUGIN_WRITEDATA_T& request, std::unique_ptr<UVAWriteDataEvent> event)
{
    IBasePIStrm* stream = FindStream(request.hPlugin, STRM_COMMAND_WRITEDATA);
    if (!stream)
        return;
    STRM_COMMAND_T command = MakeCommand(STRM_COMMAND_WRITEDATA);
    command.tData.tWriteData = {nullptr, request.pEv, request.u4Reserved, request.eStatus};
    stream->KeepWriteEvent(std::move(event));
    if (!SendCommand(*stream, command))
        stream->TakeWriteEvent(request.pEv);
}

// Without the manager lock, and so not held up by a tear-down: the tag keeps the stream alive.
void zep_pimgr_passdataattribute(PLUGIN_DATAATTRIBUTE_T attribute)
{
    std::optional<KEL::Pinned<IBasePIStrm>> stream;
    {
        const std::lock_guard lock(_PiMgr.tableMutex);
        if (const PIMGR_STREAM_T* record = zep_pimgr_findstrm(attribute.hPlugin))
            stream.emplace(record->tagIndex);
    }
    if (!stream || !*stream)
        return LOG_ERROR(kLog, "Leave,error pStream not found");
    LOG_CALL(kLog, "key =%s, value =%s", attribute.pcKey, Printable(attribute.pcValue));
    (*stream)->SetDataAttribute(&attribute);
}

} // namespace

mgr_status_t vStrmMgr_Play(void* hPlugin)
{
    ENTER_MANAGER();
    return HOST_REQUIRES(kLog, IsInitialised()) ? zep_pimgr_play(hPlugin) : MGR_STATUS_NOT_FOUND;
}

mgr_status_t vStrmMgr_Pause(void* hPlugin)
{
    ENTER_MANAGER();
    return HOST_REQUIRES(kLog, IsInitialised()) ? zep_pimgr_pause(hPlugin) : MGR_STATUS_NOT_FOUND;
}

mgr_status_t vStrmMgr_Seek(const PLUGIN_SEEK_T* seek)
{
    ENTER_MANAGER();
    return HOST_REQUIRES(kLog, IsInitialised() && seek) ? zep_pimgr_seek(*seek) : MGR_STATUS_NOT_FOUND;
}

void vStrmMgr_Stop(void* hPlugin)
{
    ENTER_MANAGER();
    if (HOST_REQUIRES(kLog, IsInitialised()))
        zep_pimgr_stop(hPlugin);
}

void vStrmMgr_SetWindow(const PLUGIN_WINDOW_T* window)
{
    ENTER_MANAGER();
    if (HOST_REQUIRES(kLog, IsInitialised() && window))
        zep_pimgr_setwindow(*window);
}

void vStrmMgr_WriteData(const PLUGIN_WRITEDATA_T* data)
{
    ENTER_MANAGER();
    std::unique_ptr<UVAWriteDataEvent> event(data ? data->pEv : nullptr);
    if (HOST_REQUIRES(kLog, IsInitialised() && data))
        CatchAll([&] { zep_pimgr_writedata(*data, std::move(event)); });
}

void vStrmMgr_SetDataAttribute(const PLUGIN_DATAATTRIBUTE_T* attribute)
{
    TRACE_CALL(kLog);
    if (HOST_REQUIRES(kLog, IsInitialised() && attribute && attribute->pcKey))
        CatchAll([&] { zep_pimgr_passdataattribute(*attribute); });
}

void vStrmMgr_TrickPlay(const PLUGIN_TRICKPLAY_T* trickPlay)
{
    ENTER_MANAGER();
    if (HOST_REQUIRES(kLog, IsInitialised() && trickPlay))
        zep_pimgr_trickplay(*trickPlay);
}

void vStrmMgr_Volume(const PLUGIN_VOLUME_T* volume)
{
    ENTER_MANAGER();
    if (HOST_REQUIRES(kLog, IsInitialised() && volume))
        zep_pimgr_volume(*volume);
}

void vStrmMgr_selectComponent(const PLUGIN_TRACK_T* track)
{
    ENTER_MANAGER();
    if (HOST_REQUIRES(kLog, IsInitialised() && track && track->pComponent))
        zep_pimgr_select_component(*track);
}

void vStrmMgr_unselectComponent(const PLUGIN_TRACK_T* track)
{
    ENTER_MANAGER();
    if (HOST_REQUIRES(kLog, IsInitialised() && track && track->pComponent))
        zep_pimgr_unselect_component(*track);
}

void vStrmMgr_SetKeySystem(const PLUGIN_KEYSYSTEM_T* keySystem)
{
    ENTER_MANAGER();
    if (HOST_REQUIRES(kLog, IsInitialised() && keySystem))
        zep_pimgr_setkeysystem(*keySystem);
}

void vStrmMgr_AttachSource(const PLUGIN_ATTACHSOURCE_T* source)
{
    ENTER_MANAGER();
    if (HOST_REQUIRES(kLog, IsInitialised() && source && source->pSource))
        zep_pimgr_attachsource(*source);
}

void vStrmMgr_RemoveSource(const PLUGIN_REMOVESOURCE_T* source)
{
    ENTER_MANAGER();
    if (HOST_REQUIRES(kLog, IsInitialised() && source))
        zep_pimgr_removesource(*source);
}

void vStrmMgr_SetClipRect(const PLUGIN_CLIPRECT_T* clip)
{
    ENTER_MANAGER();
    if (HOST_REQUIRES(kLog, IsInitialised() && clip))
        zep_pimgr_setcliprect(*clip);
}

void vStrmMrg_SetLoop(const PLUGIN_SETLOOP_T* loop)
{
    ENTER_MANAGER();
    if (HOST_REQUIRES(kLog, IsInitialised() && loop))
        zep_pimgr_setLoop(*loop);
}

void vStrmMrg_SetCache(const PLUGIN_SETCACHE_T* cache)
{
    ENTER_MANAGER();
    if (HOST_REQUIRES(kLog, IsInitialised() && cache))
        zep_pimgr_setCache(*cache);
}

void vStrmMrg_SetVisibility(const PLUGIN_SETVISIBLE_T* visibility)
{
    ENTER_MANAGER();
    if (HOST_REQUIRES(kLog, IsInitialised() && visibility))
        zep_pimgr_setVisibility(*visibility);
}
