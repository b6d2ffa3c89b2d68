// The commands that move an open stream.
#include "url_player/CRGPlayback.h"

#include "support/numbers.h"
#include "url_player/hbbtv_drm.h"
#include "url_player/stream_speed.h"

#include <cassert>
#include <utility>

namespace {

constexpr double kRateTolerance = 0.0001;
constexpr int kQosSeekBegin = 12;

bool SameRate(double a, double b)
{
    return std::fabs(a - b) < kRateTolerance;
}

bool Accepted(int result)
{
    return result == IKEL_STREAM_OK || result == IKEL_STREAM_ASYNC;
}

} // namespace

IKEL_STREAM_PLAY_PARAM_T CRGPlayback::PlayRecord(bool paused, uint32_t position) const
{
    IKEL_STREAM_PLAY_PARAM_T record {
        position, IKEL_STREAM_SPEED_NORMAL, paused ? IKEL_STREAM_MODE_PAUSED : IKEL_STREAM_MODE_PLAY, {}};
    getKelStreamSpeed(m_CurrentSpeed, record.tSpeed);
    return record;
}

// ---- Play, pause and stop --------------------------------------------------------------------------------

void CRGPlayback::Play(void* pStartPause)
{
    assert(pStartPause != nullptr);
    TRACE_CALL(kLog);
    const bool startPaused = *static_cast<const bool*>(pStartPause);
    Lock lock = CRGLock();
    if (ReportFailedOpen())
        return;
    if (!HasLiveStream()) {
        LOG_ERROR(kLog, "Leave, m_hRgHandle is NULL or m_tRGPBState = %d", GetRGPBState());
        return;
    }
    if (!RequireState({STRM_RGPB_STATE_OPENING, STRM_RGPB_STATE_OPENED, STRM_RGPB_STATE_STOPPED,
            STRM_RGPB_STATE_PAUSED, STRM_RGPB_STATE_END}))
        return;
    if (!GiveEngineTheKeys())
        return;
    if (!startPaused && !std::exchange(m_fgPauseForBufferingSent, true))
        Notify(BROWSER_PLUGIN_EVENT_PAUSEFORBUFFERING);
    if (!StartMiddleware(startPaused, lock))
        return;
    if (startPaused)
        SetRGPBState(STRM_RGPB_STATE_PAUSED);
    else
        EnterPlaying();
    AnnouncePlay();
}

// The first play after the open completed gives the engine the keys that the application has set, whatever
// stop or abort came between. The query may take its time, and a player aborted meanwhile goes no further. A
// key table that cannot be handed over fails the play, as any other DRM failure does, and the next play
// tries again. Answers whether the play goes on.
bool CRGPlayback::GiveEngineTheKeys()
{
    if (m_fgKeysGiven || !m_fgOpenCompleted)
        return true;
    const std::unique_ptr<HBBTV_DRM_ENCRYPINFO_T> keys = browser_drm_get_app_keys();
    if (GetfgAbort()) {
        LOG_TIMED(kLog, "@#@# abort play");
        return false;
    }
    if (keys && browser_drm_hand_over_keys(*keys, m_hRgHandle) != kDrmOk) {
        LOG_ERROR(kLog, "Leave, this = %p, the keys could not be handed over", this);
        Fail(BROWSER_PLUGIN_EVENT_DRM_ERROR, DRM_ERROR_GENERAL, IKEL_JSP_PLAYBACK_ERROR);
        return false;
    }
    m_fgKeysGiven = true;
    return true;
}

bool CRGPlayback::StartMiddleware(bool startPaused, Lock& commandLock)
{
    IKEL_STREAM_PLAY_PARAM_T record = PlayRecord(startPaused);
    DisableBufferControl();
    BeginRun(ASYNC_TO_SYNC_EVENT_PLAY);
    LOG_TIMED(kLog, "@#@# call IKelStream_Play");
    const int result = IKelStream_Play(m_hRgHandle, &record);
    m_fgIfCalledPlay = true;
    if (!Accepted(result)) {
        LOG_TIMED(kLog, "@#@# IKelStream_Play return failed, ret =%d", result);
        return false;
    }
    if (result == IKEL_STREAM_ASYNC) {
        if (!WaitUnlocked(ASYNC_TO_SYNC_EVENT_PLAY, commandLock)) {
            LOG_TIMED(kLog, "@#@# abort play");
            return false;
        }
        m_fgPlayedOnce = true;
    }
    LOG_TIMED(kLog, "@#@# IKelStream_Play done");
    return true;
}

void CRGPlayback::AnnouncePlay()
{
    if (!m_fgTrackInfoGot) {
        LOG_TIMED(kLog, "start to get track info");
        GetComponent();
        SetDefaultComponentAudio();
        SetDefaultComponentSubtitle();
        LOG_TIMED(kLog, "end to get track info");
    }
    ApplySubtitlePlane(); // the stream runs again
    const STRM_RGPB_STATE_TYPE_T state = GetRGPBState();
    if (state == STRM_RGPB_STATE_PLAYING) {
        Notify(BROWSER_PLUGIN_EVENT_PLAYAFTERBUFFERING);
        EnableBufferControl();
    } else if (state == STRM_RGPB_STATE_PAUSED) {
        m_fgNotifyBufferStatus = true;
        SetVideoSize({}, SEND_VIDESIEZE_PLAY_AFTER_BUFFERING);
    }
    Notify(BROWSER_PLUGIN_EVENT_UPDATE_BUFFER_TIME);
}

void CRGPlayback::Pause()
{
    TRACE_CALL(kLog);
    const Lock lock = CRGLock();
    if (!HasLiveStream()) {
        LOG_ERROR(kLog, "Leave, this = %p, m_tRGPBState = %d, return", this, GetRGPBState());
        return;
    }
    if (!RequireState({STRM_RGPB_STATE_PLAYING, STRM_RGPB_STATE_END}))
        return;
    DisableBufferControl();
    if (GetRGPBState() == STRM_RGPB_STATE_END || PauseMiddleware())
        SetRGPBState(STRM_RGPB_STATE_PAUSED);
}

bool CRGPlayback::PauseMiddleware()
{
    if (m_statusInBufferControl != BufferControlStatus::Playing) {
        LOG_CALL(kLog, "%s,%d, no need to pause ", __func__, __LINE__);
        m_statusInBufferControl = BufferControlStatus::Playing;
        return true;
    }
    LOG_TIMED(kLog, "@#@# call IKelStream_Pause");
    const int result = IKelStream_Pause(m_hRgHandle);
    if (result != IKEL_STREAM_OK) {
        LOG_TIMED(kLog, "Leave, this = %p call @#@# IKelStream_Pause() error = %d", this, result);
        return false;
    }
    LOG_TIMED(kLog, "@#@# IKelStream_Pause done");
    return true;
}

void CRGPlayback::Resume()
{
    TRACE_CALL(kLog);
    bool startPaused = false;
    if (!HasLiveStream())
        LOG_ERROR(kLog, "Leave, this = %p, m_tRGPBState = %d, return", this, GetRGPBState());
    else if (RequireState({STRM_RGPB_STATE_PAUSED, STRM_RGPB_STATE_END}))
        Play(&startPaused);
}

// Also the way out of an abort, even for a player whose open failed at once: its next play then tells the
// page so, if nobody has yet.
void CRGPlayback::Stop()
{
    TRACE_CALL(kLog);
    const Lock lock = CRGLock();
    if (!HasStream()) {
        LOG_ERROR(kLog, "Leave, this = %p, m_hRgHandle is NULL, return", this);
        if (GetfgAbort())
            SetRGPBState(STRM_RGPB_STATE_STOPPED);
        return;
    }
    if (!RequireState({STRM_RGPB_STATE_OPENING, STRM_RGPB_STATE_OPENED, STRM_RGPB_STATE_PLAYING,
            STRM_RGPB_STATE_PAUSED, STRM_RGPB_STATE_END, STRM_RGPB_STATE_ABORT}))
        return;
    if (!m_fgIfCalledPlay) {
        LOG_CALL(kLog, "not call @#@# IKelStream_stop");
        SetRGPBState(STRM_RGPB_STATE_STOPPED);
    } else if (StopMiddleware()) {
        SetRGPBState(STRM_RGPB_STATE_STOPPED);
        ApplySubtitlePlane(); // no plane over a stopped stream
    }
}

bool CRGPlayback::StopMiddleware()
{
    m_fgIfCalledPlay = false;
    DisableBufferControl();
    LOG_TIMED(kLog, "@#@# call IKelStream_Stop");
    const int result = IKelStream_Stop(m_hRgHandle);
    if (result != IKEL_STREAM_OK) {
        LOG_ERROR(kLog, "Leave, this = %p, call @#@# IKelStream_Stop() error = %d", this, result);
        return false;
    }
    LOG_TIMED(kLog, "@#@# IKelStream_Stop done");
    return true;
}

// ---- Seek and speed --------------------------------------------------------------------------------------

void CRGPlayback::SeekPlay(double seconds)
{
    TRACE_CALL(kLog);
    Lock lock = CRGLock();
    if (!RequireLiveStream() || !RequireStarted())
        return;
    if (m_pfnQosNotify) {
        PrintToStdout("seek begin in MSS====================");
        m_pfnQosNotify(kQosSeekBegin, nullptr);
    }
    const bool paused = GetRGPBState() == STRM_RGPB_STATE_PAUSED;
    IKEL_STREAM_PLAY_PARAM_T record = PlayRecord(paused, SaturatingCast<uint32_t>(seconds));
    const bool bufferControlWasOn = SuspendBufferControl();
    BeginRun(ASYNC_TO_SYNC_EVENT_SEEK);
    LOG_TIMED(kLog, "@#@# call IKelStream_TimeSeek");
    const int result = IKelStream_TimeSeek(m_hRgHandle, &record);
    LOG_TIMED(kLog, "@#@# IKelStream_TimeSeek return %d", result);

    if (!Accepted(result)) {
        // The medium plays on, or stays held, where it was. The page would wait for ever without the event.
        ResumeBufferControl(bufferControlWasOn);
        LOG_ERROR(kLog,
            "Leave, this = %p, IKelStream_TimeSeek() return error, just notify the seek done event", this);
        Notify(BROWSER_PLUGIN_EVENT_SEEK_DONE);
    } else if (result == IKEL_STREAM_ASYNC && !WaitUnlocked(ASYNC_TO_SYNC_EVENT_SEEK, lock)) {
        LOG_ERROR(kLog, "Leave, this = %p,abort seek", this);
    } else {
        FinishSeek(seconds, paused);
    }
}

void CRGPlayback::FinishSeek(double seconds, bool paused)
{
    uint64_t position = 0;
    if (m_tKelstreamType == IKEL_STREAM_TYPE_HLS) {
        position = SecondsToMilliseconds<uint64_t>(seconds);
        LOG_CALL(kLog, "notify seek position as current position for HLS %lf", seconds);
        NotifyTime(BROWSER_PLUGIN_EVENT_TIME_UPDATE, position);
    }
    NotifyTime(BROWSER_PLUGIN_EVENT_SEEK_DONE, position);
    if (paused)
        return;
    EnterPlaying();
    EnableBufferControl();
    m_fgPlayedOnce = true;
}

void CRGPlayback::SetPlaySpeed(void* pRate)
{
    assert(pRate != nullptr);
    TRACE_CALL(kLog);
    const double rate = *static_cast<const double*>(pRate);
    const Lock lock = CRGLock();
    if (!RequireLiveStream())
        return;
    if (m_tKelstreamType == IKEL_STREAM_TYPE_HLS) {
        LOG_ERROR(kLog, "Leave, this = %p IKEL_STREAM_TYPE_HLS not support", this);
        return;
    }
    if (!RequireState({STRM_RGPB_STATE_PLAYING, STRM_RGPB_STATE_PAUSED}))
        return;

    IKEL_STREAM_SPEED_T speed = IKEL_STREAM_SPEED_NORMAL;
    if (SameRate(rate, 0.0) || SameRate(rate, m_CurrentSpeed))
        LOG_CALL(kLog, "Leave, this = %p, pSpeed= %lf , m_CurrentSpeed = %lf", this, rate, m_CurrentSpeed);
    else if (!getKelStreamSpeed(rate, speed))
        LOG_ERROR(kLog, "Leave, this = %p, pSpeed= %lf return", this, rate);
    else
        ChangeSpeed(rate, speed);
}

void CRGPlayback::ChangeSpeed(double rate, IKEL_STREAM_SPEED_T speed)
{
    LOG_CALL(kLog, "####################CRGPlayback::SetPlaySpeed %f################", rate);
    if (GetRGPBState() != STRM_RGPB_STATE_PLAYING) {
        m_CurrentSpeed = rate; // goes out with the next play or seek
        LOG_CALL(kLog, "Leave, this = %p, state = %d, Save this speed m_CurrentSpeed = %lf", this,
            GetRGPBState(), rate);
        return;
    }
    const bool bufferControlWasOn = SuspendBufferControl();
    if (IKelStream_SetSpeed(m_hRgHandle, speed) == IKEL_STREAM_OK) {
        m_CurrentSpeed = rate;
        ResumeBufferControl(true);
    } else {
        LOG_ERROR(kLog, "Leave, this = %p,call KELStream::IKelStream_SetSpeed() error", this);
        ResumeBufferControl(bufferControlWasOn);
    }
    _PLAYBACK_NTF_DATA_T data {};
    data.uData.dfRate = m_CurrentSpeed;
    Notify(BROWSER_PLUGIN_EVENT_SPEED_CHANGED, data);
}

// ---- Looping ---------------------------------------------------------------------------------------------

void CRGPlayback::SetLoop(int count)
{
    LOG_CALL(kLog, "Enter, this = %p, loop count = %d", this, count);
    m_i4LoopCount = count;
}

// The end of stream asked for this through the stream's queue, so a stop or pause may have come between.
void CRGPlayback::MemoryLoop()
{
    TRACE_CALL(kLog);
    const Lock lock = CRGLock();
    if (!HasStream()) {
        LOG_ERROR(kLog, "Leave, this = %p, m_hRgHandle is NULL", this);
        return;
    }
    if (!RequireState({STRM_RGPB_STATE_OPENING, STRM_RGPB_STATE_OPENED, STRM_RGPB_STATE_PLAYING,
            STRM_RGPB_STATE_PAUSED, STRM_RGPB_STATE_END}))
        return;
    IKEL_STREAM_PLAY_PARAM_T record = PlayRecord(GetRGPBState() == STRM_RGPB_STATE_PAUSED);
    record.tSpeed = IKEL_STREAM_SPEED_NORMAL;
    if (const int result = IKelStream_Stop(m_hRgHandle); result != IKEL_STREAM_OK) {
        LOG_ERROR(kLog, "Leave, this = %p,call IKelStream_Stop() error = %d", this, result);
        return;
    }
    const int result = IKelStream_Play(m_hRgHandle, &record);
    if (!Accepted(result))
        LOG_ERROR(kLog, "Leave, this = %p, call IKelStream_Play() error = %d", this, result);
    else if (result == IKEL_STREAM_ASYNC && !WaitAsyncToSyncEvent(ASYNC_TO_SYNC_EVENT_PLAY))
        LOG_ERROR(kLog, "Leave, this = %p, abort memory loop play ,enter idle", this);
    else
        LOG_CALL(kLog, "memory loop play done");
}

// ---- Volume, cache and visibility ------------------------------------------------------------------------

void CRGPlayback::SetVolume(double factor)
{
    TRACE_CALL(kLog);
    if (m_volume.ChangesNothing(factor))
        LOG_CALL(kLog, "Leave,volume = %lf", factor);
    else
        m_volume.Scale(factor);
}

void CRGPlayback::RestoreVolume()
{
    TRACE_CALL(kLog);
    m_volume.RestoreUnlessTurned();
}

void CRGPlayback::SetCache(bool fgCache)
{
    LOG_CALL(kLog, "Enter, this = %p, fgCache = %d", this, fgCache);
    const Lock lock = CRGLock();
    m_fgCache = fgCache;
}

void CRGPlayback::SetVisible(bool visible)
{
    TRACE_CALL(kLog);
    if (GetfgAbort())
        LOG_ERROR(kLog, "already abort,just leave");
    else
        c_browser_hbbtv_stm_set_visibility(visible);
}
