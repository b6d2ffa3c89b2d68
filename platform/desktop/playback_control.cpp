/*
 * Implements the playback control calls on top of simulated sources. Most of them hand EngineCall
 * their name, the arguments to record and a function to apply to the source behind the handle;
 * calls without a visible effect pass NoEffect. Play, pause, stop and speed steer the source's
 * playhead, while events for the client are queued on the source and reach it through the
 * registered callback. An engine has to be opened before the other calls can find it, and closing
 * it ends the use of its handle.
 */
#include "event_thread.h"

using namespace desktop;

namespace {

constexpr SourceCall EngineCall {Source::Kind::Engine};

// The engine under a stream goes by the stream's handle.
int SetOnAnyEngine(const char* name, uint32_t engine, std::initializer_list<Argument> args, Attachment record)
{
    if (const auto scripted = Intercept(name, args, record))
        return *scripted;
    // The handle is tried as a stream first, and only if that does not give 0 as an engine, whose
    // result then stands.
    if (UseSource(Source::Kind::Stream, engine, NoEffect) == 0)
        return 0;
    return UseSource(Source::Kind::Engine, engine, NoEffect);
}

void Play(Source& source, uint32_t seconds, bool paused)
{
    // A medium that fails to open never starts to move.
    if (source.medium.openFailure)
        return;
    // Zero means no seek: a playhead paused at 90 s goes on from there. The seek has to come
    // before Play, since it leaves the playhead paused, and since Play would send one that has
    // ended back to 0.
    if (seconds)
        source.playhead.Seek(seconds);
    source.playhead.Play(paused);
}

} // namespace

int IKelPb_Ctrl_Init()
{
    return Intercept(__func__).value_or(0);
}

int IKelPb_Ctrl_Terminate()
{
    return Intercept(__func__).value_or(0);
}

int IKelPb_Ctrl_Open(IKEL_PB_CTRL_HANDLE_T* engine, uint32_t mode, uint32_t model, uint32_t flags)
{
    if (const auto scripted = Intercept(__func__, {mode, model, flags}))
        return *scripted;
    // The mode, model and flags are recorded for the script but do not shape the source.
    OpenSource(Source(Source::Kind::Engine), engine);
    return 0;
}

int IKelPb_Ctrl_Close(IKEL_PB_CTRL_HANDLE_T engine)
{
    if (const auto scripted = Intercept(__func__))
        return *scripted;
    return CloseSource(Source::Kind::Engine, engine) ? 0 : kFailed;
}

int IKelPb_Ctrl_RegCallback(IKEL_PB_CTRL_HANDLE_T engine, void* tag, IKEL_PB_CTRL_CALLBACK_T callback)
{
    return EngineCall(__func__, engine, {}, [&](Source& source) {
        // Tag and callback are captured by value because events arrive after this call has
        // returned.
        source.callback = [tag, callback](const Event& event) {
            // An event without a value reaches the client as 0.
            const auto data = static_cast<unsigned>(event.value.value_or(0));
            return callback(static_cast<IKEL_PB_CTRL_EVENT_T>(event.code), tag, data);
        };
    });
}

int IKelPb_Ctrl_SetEngineParam(IKEL_PB_CTRL_HANDLE_T engine, IKEL_PB_CTRL_ENGINE_PARAM_T* param)
{
    // The parameters are read to build the record, so they must not be null even when the script
    // answers the call.
    return EngineCall(__func__, engine, {}, NoEffect, Attach(*param, param->pu1URI));
}

int IKelPb_Ctrl_CustomizeHttpReqHdr(IKEL_PB_CTRL_HANDLE_T engine, const char* headerLine)
{
    return EngineCall(__func__, engine, {}, NoEffect, {headerLine});
}

int IKelPb_Ctrl_SetExtraInfo(IKEL_PB_CTRL_HANDLE_T engine, IKEL_PB_CTRL_EXTRA_INFO_T* info)
{
    return SetOnAnyEngine(__func__, engine, {info->eType}, Attach(*info));
}

int IKelPb_Ctrl_SetEncryptInfo(IKEL_PB_CTRL_HANDLE_T engine, IKEL_PB_CTRL_PARAM_SET_ENCRYPT_INFO* info)
{
    return SetOnAnyEngine(__func__, engine, {info->eEncryptType, info->u1KeyNum}, Attach(*info));
}

int IKelPb_Ctrl_PlayEx(IKEL_PB_CTRL_HANDLE_T engine, uint32_t seconds, uint8_t* paused)
{
    // Here paused is an input, read and never written.
    return EngineCall(__func__, engine, {seconds, *paused}, [&](Source& source) {
        // Either the error or the total time is queued, and before playback starts, so the client
        // can learn the duration ahead of the first position.
        if (source.medium.openFailure)
            source.due.push_back({IKEL_PB_CTRL_EVENT_PLAYBACK_ERROR, *source.medium.openFailure});
        else
            source.due.push_back({IKEL_PB_CTRL_EVENT_TOTAL_TIME_UPDATE, source.medium.durationMs});
        Play(source, seconds, *paused);
    });
}

int IKelPb_Ctrl_TimeSeekEx(IKEL_PB_CTRL_HANDLE_T engine, uint32_t seconds, uint8_t* paused)
{
    const Completion completion = CompletionOf(__func__);
    return EngineCall(__func__, engine, {seconds, *paused},
        [&](Source& source) { source.Seek(seconds, *paused, completion, IKEL_PB_CTRL_EVENT_TIMESEEK_DONE); });
}

int IKelPb_Ctrl_Play(IKEL_PB_CTRL_HANDLE_T engine, uint32_t seconds)
{
    // Taken outside the lambda, where __func__ would name the lambda's own call operator instead
    // of this function.
    const char* const name = __func__;
    return EngineCall(name, engine, {seconds}, [&](Source& source) {
        Play(source, seconds, false);
        // Held, no time passes. Taken with the source locked, as a release is, so that none is missed.
        source.Complete(CompletionOf(name), {});
    });
}

int IKelPb_Ctrl_Pause(IKEL_PB_CTRL_HANDLE_T engine)
{
    return EngineCall(__func__, engine, {}, [](Source& source) { source.playhead.Pause(); });
}

int IKelPb_Ctrl_Stop(IKEL_PB_CTRL_HANDLE_T engine)
{
    return EngineCall(__func__, engine, {}, [](Source& source) { source.playhead.Stop(); });
}

int IKelPb_Ctrl_SetSpeed(IKEL_PB_CTRL_HANDLE_T engine, int32_t speed)
{
    return EngineCall(__func__, engine, {speed}, [&](Source& source) { source.playhead.SetSpeed(speed); });
}

int IKelPb_Ctrl_ClearVideo(IKEL_PB_CTRL_HANDLE_T engine)
{
    return EngineCall(__func__, engine, {}, NoEffect);
}

int IKelPb_Ctrl_SetDisplayRectangle(
    IKEL_PB_CTRL_HANDLE_T engine, IKEL_PB_CTRL_RECT_T* source, IKEL_PB_CTRL_RECT_T* display)
{
    return EngineCall(__func__, engine,
        {source->x, source->y, source->w, source->h, display->x, display->y, display->w, display->h},
        NoEffect);
}
