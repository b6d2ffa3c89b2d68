// Buffer control: a loop that reports the buffer and the position, pauses the middleware when the buffer runs
// low, and resumes it when there is enough again.
#include "url_player/CRGPlayback.h"

#include "report/MiscItem.h"
#include "support/exception_barrier.h"
#include "support/thread_name.h"

#include <cassert>
#include <utility>

namespace {

constexpr std::chrono::milliseconds kPeriod {300};
constexpr uint32_t kHlsStallPasses = 1000;

// Milliseconds buffered ahead.
constexpr uint64_t kPauseThreshold = 2000;
constexpr uint64_t kResumeThreshold = 12000;
constexpr uint64_t kResumeThresholdPlayed = 4000; // the viewer has just asked for a play or seek

constexpr uint32_t kFullPercentage = 100;
constexpr uint32_t kHlsFullPercentage = 70;

// For iKel_Set_Stream_Playstate.
constexpr int kPlaystateRefilled = 3;
constexpr int kPlaystateBuffering = 6;

int WholeSeconds(uint64_t milliseconds)
{
    return static_cast<int>(milliseconds / 1000);
}

} // namespace

// Buffer control runs only while the player plays. The state is looked at and the switch set in one step
// under the status lock, and Abort switches it off after the state has changed: so an abort on another thread
// meanwhile, during the page's callback say, always leaves it off.
void CRGPlayback::EnableBufferControl()
{
    const Lock statusLock = CRGStatusLock();
    if (m_tRGPBState != STRM_RGPB_STATE_PLAYING)
        return;
    m_fgBufferControlEnable = true;
    m_statusInBufferControl = BufferControlStatus::Playing;
}

// Keeps buffer control out of a middleware call that changes what plays. Answers whether it was on.
bool CRGPlayback::SuspendBufferControl()
{
    return m_fgBufferControlEnable.exchange(false);
}

// Buffer control goes on where it left off, not its status: if it holds the middleware paused, it is still
// for it to resume. An abort meanwhile has turned it off for good.
void CRGPlayback::ResumeBufferControl(bool wasOn)
{
    const Lock statusLock = CRGStatusLock();
    if (wasOn && m_tRGPBState != STRM_RGPB_STATE_ABORT)
        m_fgBufferControlEnable = true;
}

void CRGPlayback::SetBufferTime(uint64_t milliseconds)
{
    m_u8BufferTime = milliseconds;
    iKel_Set_Buffertime(static_cast<uint32_t>(milliseconds));
}

void CRGPlayback::GetBufferTime(uint64_t* milliseconds)
{
    const Lock lock = CRGLock();
    *milliseconds = m_u8BufferTime;
}

// ---- The thread ------------------------------------------------------------------------------------------

void CRGPlayback::StartBufferControl()
{
    if (!m_loopThread.joinable())
        m_loopThread = std::thread(GetTimeThread, this);
}

// Ends the loop's sleep, and its wait for a resume: both wait on the completion condition.
void CRGPlayback::StopBufferControl()
{
    if (!m_loopThread.joinable())
        return;
    Lock lock = CompletionLock();
    m_fgLoopStopping = true;
    m_CompletionCond.notify_all();
    lock.unlock();
    m_loopThread.join();
    lock.lock();
    m_fgLoopStopping = false;
}

void* CRGPlayback::GetTimeThread(void* pv_arg)
{
    assert(pv_arg != nullptr);
    CatchAll([&] {
        const std::string name = NameCurrentThread("CRG_BufferControlThread");
        LOG_CALL(kLog, "create thread name: %s", name.c_str());
        static_cast<CRGPlayback*>(pv_arg)->Loop();
    });
    return nullptr;
}

// Sleeps on the completion condition, which also carries the stop, so that a stop ends the sleep at once.
void CRGPlayback::Loop()
{
    for (;;) {
        RunBufferControlPass();
        Lock lock = CompletionLock();
        if (m_CompletionCond.wait_for(lock, kPeriod, [this] { return m_fgLoopStopping; }))
            return;
    }
}

void CRGPlayback::RunBufferControlPass()
{
    const Lock lock = CRGLock();
    if (!HasStream())
        return;
    if (m_fgNotifyBufferStatus && m_tKelstreamType != IKEL_STREAM_TYPE_WV)
        NotifyBufferStatusInLoop();
    if (m_fgBufferControlEnable) {
        NotifyCurrentTimeInLoop();
        HandleBufferControl();
    }
}

// ---- Reports ---------------------------------------------------------------------------------------------

void CRGPlayback::NotifyBufferStatusInLoop()
{
    IKEL_STREAM_BUFFER_STATUS_T status {};
    if (const int result = IKelStream_GetBufferStatus(m_hRgHandle, &status); result != IKEL_STREAM_OK) {
        LOG_ERROR(kLog, "call IKelStream_GetBufferStatus() error = %d, return", result);
        SetBufferTime(0);
        return;
    }
    LOG_COMMON(kLog, "BufBeginTime:%u,BufEndTime:%u,BufRemainDur:%u,Percentage:%u", status.BufBeginTime,
        status.BufEndTime, status.BufRemainDur, status.Percentage);
    SetBufferTime(status.BufRemainDur);
    const bool idle = std::exchange(m_u8LoopBufTime, status.BufRemainDur) == status.BufRemainDur;
    NotifyTime(idle ? BROWSER_PLUGIN_EVENT_BUFFER_IDLE : BROWSER_PLUGIN_EVENT_UPDATE_BUFFER_TIME,
        status.BufRemainDur);
    m_fgBufferFull = m_tKelstreamType == IKEL_STREAM_TYPE_HLS ? status.Percentage >= kHlsFullPercentage
                                                              : status.Percentage == kFullPercentage;
}

void CRGPlayback::NotifyCurrentTimeInLoop()
{
    IKEL_STREAM_INFO_T info {};
    const int result = IKelStream_GetInfo(m_hRgHandle, IKEL_STREAM_INFO_POSITION, &info);
    if (result != IKEL_STREAM_OK)
        return LOG_ERROR(kLog, "call IKelStream_GetInfo() error = %d, return", result);
    if (std::exchange(m_u8LoopCurTime, info.u8Position) == info.u8Position)
        return;
    LOG_COMMON(kLog, "IKEL_STREAM_EVENT_CUR_TIME_UPDATE in crg.loop, current time = %u ms",
        static_cast<unsigned>(info.u8Position));
    NotifyTime(BROWSER_PLUGIN_EVENT_TIME_UPDATE, info.u8Position);
}

// ---- Pausing and resuming --------------------------------------------------------------------------------

// Smooth Streaming and Widevine look after their buffers themselves.
void CRGPlayback::HandleBufferControl()
{
    if (m_tKelstreamType == IKEL_STREAM_TYPE_MSS || m_tKelstreamType == IKEL_STREAM_TYPE_WV)
        return;
    if (m_tKelstreamType == IKEL_STREAM_TYPE_HLS)
        WatchHlsStall();
    if (CheckBufferOperate(STRM_RGPB_BUFFER_PAUSE))
        PauseForBuffering();
    else if (CheckBufferOperate(STRM_RGPB_BUFFER_RESUME))
        ResumeAfterBuffering();
}

void CRGPlayback::WatchHlsStall()
{
    const bool stalled = std::exchange(m_u8HlsLastTime, m_u8LoopCurTime) == m_u8LoopCurTime;
    m_u4HlsStallCount = stalled ? m_u4HlsStallCount + 1 : 0;
    if (m_u4HlsStallCount < kHlsStallPasses)
        return;
    LOG_ERROR(kLog, "timeout(300s) and notify playback error for HLS");
    NotifyValue(BROWSER_PLUGIN_EVENT_PLAYBACK_ERROR, PLAYBACK_ERROR_TIMEOUT);
    SetBufCtrlSwitch(false);
    m_u4HlsStallCount = 0;
}

bool CRGPlayback::CheckBufferOperate(STRM_RGPB_BUFFER_OPERATE_TYPE operation) const
{
    if (!m_fgBufferControlEnable)
        return false;
    if (operation == STRM_RGPB_BUFFER_RESUME)
        return m_statusInBufferControl == BufferControlStatus::PausedMiddleware && HasEnoughToResume();
    if (m_statusInBufferControl != BufferControlStatus::Playing || IsHlsControlSuspended()
        || m_u8BufferTime > kPauseThreshold || IsBufferedToEnd())
        return false;
    LOG_CALL(kLog, "little buffer=%d s < %d s, will call pause", WholeSeconds(m_u8BufferTime),
        WholeSeconds(kPauseThreshold));
    return true;
}

bool CRGPlayback::HasEnoughToResume() const
{
    if (IsHlsControlSuspended()) {
        LOG_CALL(kLog, "patch for hls, will call play");
        return true;
    }
    const uint64_t threshold = m_fgPlayedOnce ? kResumeThresholdPlayed : kResumeThreshold;
    if (m_u8BufferTime < threshold && !IsBufferedToEnd() && !m_fgBufferFull)
        return false;
    LOG_CALL(kLog, "enough buffer=%d s > %d s, will call play", WholeSeconds(m_u8BufferTime),
        WholeSeconds(threshold));
    return true;
}

// Also true while the duration is unknown.
bool CRGPlayback::IsBufferedToEnd() const
{
    return m_u8BufferTime + m_u8LoopCurTime >= GetDurationTime();
}

bool CRGPlayback::IsHlsControlSuspended() const
{
    return m_tKelstreamType == IKEL_STREAM_TYPE_HLS && !m_fgBufCtrlSwitch;
}

void CRGPlayback::PauseForBuffering()
{
    if (const int result = IKelStream_Pause(m_hRgHandle); result != IKEL_STREAM_OK) {
        LOG_ERROR(kLog, "call IKelStream_Pause() error = %d", result);
        IKEL_STREAM_INFO_T info {};
        const bool alreadyPaused =
            IKelStream_GetInfo(m_hRgHandle, IKEL_STREAM_INFO_PLAY_STATE, &info) == IKEL_STREAM_OK
            && info.u4PlayState == IKEL_STREAM_PLAY_STATE_PAUSED;
        if (!alreadyPaused)
            return;
    }
    m_statusInBufferControl = BufferControlStatus::PausedMiddleware;
    MiscItem::getInstance()->incRebufferingsCount();
    Notify(BROWSER_PLUGIN_EVENT_PAUSEFORBUFFERING);
    iKel_Set_Stream_Playstate(kPlaystateBuffering);
}

// One that fails is tried again in the next pass.
void CRGPlayback::ResumeAfterBuffering()
{
    IKEL_STREAM_PLAY_PARAM_T record = PlayRecord(false);
    BeginRun(ASYNC_TO_SYNC_EVENT_PLAY);
    const int result = IKelStream_Play(m_hRgHandle, &record);
    if (result != IKEL_STREAM_OK && result != IKEL_STREAM_ASYNC) {
        LOG_ERROR(kLog, "call IKelStream_Play() error = %d, return", result);
    } else if (result == IKEL_STREAM_ASYNC && !WaitAsyncToSyncEvent(ASYNC_TO_SYNC_EVENT_PLAY)) {
        LOG_ERROR(kLog, "abort buffer resume");
    } else {
        m_statusInBufferControl = BufferControlStatus::Playing;
        m_fgPlayedOnce = false;
        Notify(BROWSER_PLUGIN_EVENT_PLAYAFTERBUFFERING);
        iKel_Set_Stream_Playstate(kPlaystateRefilled);
    }
    if (IsHlsControlSuspended())
        DisableBufferControl();
}
