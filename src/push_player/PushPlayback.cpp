/*
 * Passes a stream's requests to an engine held through AppMasterPlayback and keeps a playback
 * state beside it. The constructor picks the engine by playback type, and Init then gives it the
 * parameters and the way back for its events. Calls go through the Engine helper, which yields
 * false both for a missing engine and for a failed operation. Play, Pause, Stop and Init move the
 * state only after the engine has succeeded. Window requests are fitted and scaled to the screen
 * resolution that Init stored before they reach the engine.
 */
#include "push_player/PushPlayback.h"

#include "player/strm_init_param.h"
#include "push_player/MsePlayback.h"
#include "push_player/push_window.h"
#include "support/c_string.h"
#include "support/log_components.h"

#include <cassert>

namespace {

constexpr const LogComponent& kLog = kPushPlayerLog;

// Drops the resolution fields of the host's rectangle and keeps only place and size, in the order
// that the aggregate and the bindings in SetEngineWindow rely on.
PLUGIN_RECT_T WindowOf(const STRM_RECT& rect)
{
    return {rect.i4X, rect.i4Y, rect.i4Width, rect.i4Height};
}

void LogWindow(const char* stage, const PLUGIN_RECT_T& window)
{
    LOG_COMMON(
        kLog, "%s: (x,y,w,h)=(%d,%d,%d,%d)", stage, window.i4X, window.i4Y, window.i4Width, window.i4Height);
}

} // namespace

PushPlayback::PushPlayback(void* pInitParam)
{
    assert(pInitParam);
    m_tPlaybackType = static_cast<const STRM_INIT_PARAM_T*>(pInitParam)->ePlayerType;
    LOG_IMPORTANT(kLog, "#########m_tPlaybackType = %d ###########", m_tPlaybackType);
    // For another type the pointer stays null. The object still exists and can be called, but its
    // engine requests then fail and are logged, so the state never leaves INITIAL.
    if (m_tPlaybackType == PLAYBACK_TYPE_MSE)
        m_pAppMaster = std::make_unique<MsePlayback>(pInitParam);
    else
        LOG_IMPORTANT(kLog, "the playback is not supported now, return");
}

// ---- Life ------------------------------------------------------------------------------------------------

void PushPlayback::Init(void* pInitParam)
{
    TRACE_CALL(kLog);
    assert(pInitParam);
    // Only a successful eInit leaves INITIAL, so a failed Init may be tried again while a second
    // one after success is turned away. The return is needed besides the assert, which vanishes
    // when NDEBUG is defined.
    if (m_tRGPBState != STRM_PUSH_STATE_INITIAL) {
        LOG_IMPORTANT(kLog, "status error, return");
        assert(!"a player is initialised once");
        return;
    }
    const auto& init = *static_cast<const PLAYBACK_INIT_PARAM_T*>(pInitParam);
    // The callback and the resolution are stored before the engine starts, because it may report
    // from another thread as soon as eInit runs.
    m_tCallbackInfo = init.tCallbackInfo;
    m_i4ResW = init.i4ResW;
    m_i4ResH = init.i4ResH;
    // The last value is the tag that PlaybackNtfCbk casts back to a PushPlayback, so it has to be
    // this object and no other pointer. The record is a member, so its address stays good after
    // Init returns.
    m_tInitInfo = {static_cast<MSE_PLAYBACK_PARAM_T*>(init.ptPlaybackParam), PlaybackNtfCbk, this};
    if (Engine(&AppMasterPlayback::eInit, &m_tInitInfo))
        SetRGPBState(STRM_PUSH_STATE_INITED);
    else
        LOG_ERROR(kLog, "call Init error, return");
}

void PushPlayback::Uninit()
{
    TRACE_CALL(kLog);
    // The state is left as it is. After a successful Init it is therefore not INITIAL again, and a
    // later Init on the same object is refused.
    if (!Engine(&AppMasterPlayback::eUninit))
        LOG_ERROR(kLog, "call Uninit error, return");
}

// No operation of the engine waits for the platform, so there is nothing to cut short.
void PushPlayback::Abort()
{
    LOG_CALL(kLog, "Enter, m_tRGPBState=%d", m_tRGPBState.load());
}

void PushPlayback::GetRGPBState(STRM_PUSH_STATE_TYPE_T* pState) const
{
    assert(pState);
    *pState = m_tRGPBState;
}

// Callers set a state only once the engine has accepted the request. The member is atomic, so a
// reader on another thread sees either the old or the new value.
void PushPlayback::SetRGPBState(STRM_PUSH_STATE_TYPE_T state)
{
    LOG_CALL(kLog, "Enter, state = %d", state);
    m_tRGPBState = state;
}

// ---- Steering --------------------------------------------------------------------------------------------

void PushPlayback::Play(void*)
{
    TRACE_CALL(kLog);
    if (Engine(&AppMasterPlayback::ePlay))
        SetRGPBState(STRM_PUSH_STATE_PLAYING);
    else
        LOG_ERROR(kLog, "call Play error, return");
}

void PushPlayback::Pause()
{
    TRACE_CALL(kLog);
    if (Engine(&AppMasterPlayback::ePause))
        SetRGPBState(STRM_PUSH_STATE_PAUSED);
    else
        LOG_ERROR(kLog, "call Pause error, return");
}

void PushPlayback::Resume()
{
    TRACE_CALL(kLog);
    // Resuming is playing again, but from PAUSED alone: in INITED or STOPPED the request is only
    // logged, and Play has to be called directly.
    if (m_tRGPBState == STRM_PUSH_STATE_PAUSED)
        Play(nullptr);
    else
        LOG_ERROR(kLog, "status error, state = %d", m_tRGPBState.load());
}

void PushPlayback::Stop()
{
    TRACE_CALL(kLog);
    // A repeated stop ends here and does not reach the engine a second time.
    if (m_tRGPBState == STRM_PUSH_STATE_STOPPED) {
        LOG_ERROR(kLog, "status error, state = %d", m_tRGPBState.load());
        return;
    }
    SetUsrDigestAspectRatio(0);
    if (Engine(&AppMasterPlayback::eStop))
        SetRGPBState(STRM_PUSH_STATE_STOPPED);
    else
        LOG_ERROR(kLog, "call Stop error, return");
}

void PushPlayback::SeekPlay(double seconds)
{
    LOG_CALL(kLog, "Enter, SeekTime %f", seconds);
    // Seeking does not touch the state, so a paused stream still counts as paused. Success here
    // means that the engine took the request; the end of the seek arrives separately as
    // PUSH_PLAYBACK_SEEK_DONE.
    if (!Engine(&AppMasterPlayback::eSeekPlay, seconds))
        LOG_ERROR(kLog, "call Stop error, return");
}

// The page is told of it all the same.
void PushPlayback::SeekReplaced(double seconds)
{
    LOG_CALL(kLog, "Enter, SeekTime %f", seconds);
    if (!Engine(&AppMasterPlayback::eSeekReplaced, seconds))
        LOG_ERROR(kLog, "call SeekReplaced error, return");
}

// Likewise, on a stopped stream.
void PushPlayback::SeekRefused()
{
    TRACE_CALL(kLog);
    if (!Engine(&AppMasterPlayback::eSeekRefused))
        LOG_ERROR(kLog, "call SeekRefused error, return");
}

void PushPlayback::SetPlaySpeed(void* pRate)
{
    TRACE_CALL(kLog);
    if (!Engine(&AppMasterPlayback::eSetPlaySpeed, pRate))
        LOG_ERROR(kLog, "call Pause error, return");
}

void PushPlayback::SetVolume(double factor)
{
    TRACE_CALL(kLog);
    if (!Engine(&AppMasterPlayback::eSetVolume, factor))
        LOG_ERROR(kLog, "call SetVolume error, return");
}

// ---- Feeding ---------------------------------------------------------------------------------------------

void PushPlayback::AttachSource(void* pParam)
{
    TRACE_CALL(kLog);
    // The parameter is read by the engine as a SourceDescription. A source id that is already
    // attached makes the call fail.
    if (!Engine(&AppMasterPlayback::eAttachSource, pParam))
        LOG_ERROR(kLog, "call Init error, return");
}

void PushPlayback::RemoveSource(unsigned long sourceId)
{
    TRACE_CALL(kLog);
    if (!Engine(&AppMasterPlayback::eRemoveSource, sourceId))
        LOG_ERROR(kLog, "call Init error, return");
}

void PushPlayback::SetKeySystem(const char* keySystem)
{
    LOG_CALL(kLog, "Enter, keysystem = %s", Printable(keySystem));
    if (!Engine(&AppMasterPlayback::eSetKeySystem, keySystem))
        LOG_ERROR(kLog, "call Init error, return");
}

void PushPlayback::WriteData(void* pParam)
{
    TRACE_CALL(kLog);
    assert(pParam);
    // The write event belongs to the receiver. MsePlayback::eWriteData takes it into a unique_ptr
    // before its first check and so frees it even when it fails; without an engine nobody would,
    // so it is deleted here. Engine then returns false without touching the record, so there is no
    // second delete.
    if (!m_pAppMaster)
        delete static_cast<PLUGIN_WRITEDATA_T*>(pParam)->pEv;
    if (!Engine(&AppMasterPlayback::eWriteData, pParam))
        LOG_ERROR(kLog, "call Init error, return");
}

void PushPlayback::SetHttpProxy(const char* pcProxy)
{
    if (!HOST_REQUIRES(kLog, pcProxy))
        return;
    LOG_COMMON(kLog, "proxy is %s", LoggableUrl(pcProxy).c_str());
    // Strictly less, to leave room for the terminating null: with 1024 bytes the longest proxy
    // kept has 1023 characters. A longer one is not cut short, and the earlier value stays.
    if (strlen(pcProxy) < kProxySize)
        CopyToField(m_acProxy, pcProxy);
    else
        LOG_ERROR(kLog, "proxy too long %s", LoggableUrl(pcProxy).c_str());
}

// The page does its own fetching.
void PushPlayback::SetCookie(const char*)
{
    TRACE_CALL(kLog);
}

// ---- The window ------------------------------------------------------------------------------------------

void PushPlayback::SetClipRect(void* pParam)
{
    TRACE_CALL(kLog);
    assert(pParam);
    if (!Engine(&AppMasterPlayback::eSetClipRect, pParam))
        LOG_ERROR(kLog, "call Init error, return");
}

void PushPlayback::SetDisplayRectangle(void* pSetRectangle)
{
    assert(pSetRectangle);
    // A copy, as CheckRectValid overwrites what it is given and the caller's rectangle must stay
    // unchanged.
    STRM_RECT rect = *static_cast<const STRM_RECT*>(pSetRectangle);
    LogWindow("before check", WindowOf(rect));
    if (!CheckRectValid(&rect)) {
        LOG_ERROR(kLog, "rect invalid, return");
        return;
    }
    LogWindow("after check", WindowOf(rect));

    // A stopped stream's engine keeps the window for the platform player of its next play.
    const STRM_PUSH_STATE_TYPE_T state = m_tRGPBState;
    // INITIAL is the one state refused, since eInit has not succeeded yet.
    if (state == STRM_PUSH_STATE_INITIAL)
        LOG_ERROR(kLog, "m_tRGPBState is %d, return", state);
    else
        SetEngineWindow(ScalePushWindow(WindowOf(rect), m_i4ResW, m_i4ResH));
}

bool PushPlayback::CheckRectValid(STRM_RECT* pSetRectangle) const
{
    // On success the rectangle is replaced by the fitted one, with the screen resolution in its
    // last two fields. On failure it is left untouched.
    const std::optional<PLUGIN_RECT_T> fitted = FitPushWindow(WindowOf(*pSetRectangle), m_i4ResW, m_i4ResH);
    if (fitted)
        *pSetRectangle = {fitted->i4X, fitted->i4Y, fitted->i4Width, fitted->i4Height, m_i4ResW, m_i4ResH};
    return fitted.has_value();
}

void PushPlayback::SetEngineWindow(const PLUGIN_RECT_T& window)
{
    LogWindow("last result", window);
    const auto [x, y, w, h] = window;
    // The size alone decides: the argument is 1 as soon as width or height differs from
    // kPushWindowFull, whatever x and y are. The window must already be scaled, as that constant
    // is compared with scaled values.
    SetUsrDigestAspectRatio(w != kPushWindowFull || h != kPushWindowFull);
    if (!Engine(&AppMasterPlayback::eSetVideoWindow, x, y, w, h))
        LOG_ERROR(kLog, "call Init error, return");
}

// The place for a set that wants to know whether the video fills its screen.
void PushPlayback::SetUsrDigestAspectRatio(unsigned char)
{
    LOG_CALL(kLog, "Enter");
}
