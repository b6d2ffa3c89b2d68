// The player's life, its state, and the waits that make the middleware's later completions synchronous.
#include "url_player/CRGPlayback.h"

#include <algorithm>
#include <cassert>
#include <utility>

namespace {

IKEL_STREAM_TYPE_T StreamTypeAt(const void* pInitParam)
{
    assert(pInitParam != nullptr);
    return static_cast<IKEL_STREAM_TYPE_T>(*static_cast<const _PLAYBACK_TYPE_E*>(pInitParam));
}

// What completes or ends late must not bring back a player that the stream is about to close.
bool MayReplace(STRM_RGPB_STATE_TYPE_T current, STRM_RGPB_STATE_TYPE_T requested)
{
    if (current == STRM_RGPB_STATE_ABORT)
        return requested == STRM_RGPB_STATE_STOPPED || requested == STRM_RGPB_STATE_UNINIT;
    if (requested == STRM_RGPB_STATE_END)
        return current != STRM_RGPB_STATE_STOPPED && current != STRM_RGPB_STATE_UNINIT;
    return true;
}

} // namespace

CRGPlayback::CRGPlayback(void* pInitParam)
    : m_tKelstreamType(StreamTypeAt(pInitParam))
    , m_pfnQosNotify(m_tKelstreamType == IKEL_STREAM_TYPE_MSS ? GetQosCallback() : nullptr)
{
    TRACE_CALL(kLog);
    if (IKelStream_Init(m_tKelstreamType, 0) != IKEL_STREAM_OK)
        LOG_ERROR(kLog, "call IKelStream_Init error");
}

// Runs on whichever thread lets go of the tag last, the middleware's included, so it calls no middleware.
CRGPlayback::~CRGPlayback()
{
    TRACE_CALL(kLog);
    StopBufferControl();
    ClearStreamParam();
}

int CRGPlayback::GetPlayerInfo(_PLAYBACK_TYPE_E, void*)
{
    TRACE_CALL(kLog);
    return 0;
}

void CRGPlayback::termCrg()
{
    if (!std::exchange(m_fgMiddlewareInitialised, false))
        return;
    LOG_TIMED(kLog, "call IKelStream_Terminate");
    const int result = IKelStream_Terminate(m_tKelstreamType);
    LOG_TIMED(kLog, "IKelStream_Terminate return");
    if (result != IKEL_STREAM_OK)
        LOG_ERROR(kLog, "call IKelStream_Terminate error = %d", result);
}

void CRGPlayback::SetExitFlag(bool isExit)
{
    LOG_CALL(kLog, "enter, m_exit_flag = %d", isExit);
    m_exit_flag = isExit;
}

CRGPlayback::Lock CRGPlayback::CRGLock()
{
    LOG_IMPORTANT(kLog, "this = %p", this);
    return Lock(m_CmdLock);
}

CRGPlayback::Lock CRGPlayback::CRGStatusLock()
{
    LOG_IMPORTANT(kLog, "this = %p", this);
    return Lock(CRGMutex);
}

// ---- State -----------------------------------------------------------------------------------------------

void CRGPlayback::SetRGPBState(STRM_RGPB_STATE_TYPE_T requested)
{
    {
        const Lock lock = CRGStatusLock();
        if (MayReplace(m_tRGPBState, requested))
            m_tRGPBState = requested;
    }
    iKel_Set_Stream_Playstate(requested);
}

// The end may come right behind the completion of a play or seek, before the waiting command has woken up.
void CRGPlayback::EnterPlaying()
{
    SetRGPBState(STRM_RGPB_STATE_PLAYING);
    if (m_fgEndReached)
        SetRGPBState(STRM_RGPB_STATE_END);
}

void CRGPlayback::EnterEnd()
{
    m_fgEndReached = true;
    SetRGPBState(STRM_RGPB_STATE_END);
}

bool CRGPlayback::RequireLiveStream()
{
    if (HasLiveStream())
        return true;
    LOG_ERROR(kLog, "Leave, this = %p, m_hRgHandle is NULL or m_tRGPBState = %d", this, GetRGPBState());
    return false;
}

bool CRGPlayback::RequireState(std::initializer_list<STRM_RGPB_STATE_TYPE_T> allowed)
{
    const STRM_RGPB_STATE_TYPE_T state = GetRGPBState();
    if (std::find(allowed.begin(), allowed.end(), state) != allowed.end())
        return true;
    LOG_ERROR(kLog, "Leave, this = %p, status error, state = %d", this, state);
    return false;
}

bool CRGPlayback::RequireStarted()
{
    return RequireState({STRM_RGPB_STATE_PLAYING, STRM_RGPB_STATE_PAUSED, STRM_RGPB_STATE_END});
}

void CRGPlayback::Abort()
{
    LOG_TIMED(kLog, "Enter, this = %p, state = %d", this, GetRGPBState());
    SetRGPBState(STRM_RGPB_STATE_ABORT);
    DisableBufferControl(); // after the state, which keeps it from being switched on again
    // With the mutex held, a waiter has either not yet tested the state or is asleep.
    const Lock lock = CompletionLock();
    m_CompletionCond.notify_all();
}

// ---- Completions -----------------------------------------------------------------------------------------

CRGPlayback::Lock CRGPlayback::CompletionLock()
{
    return Lock(m_CompletionMutex);
}

// Comes before the middleware call, as the completion may arrive before that returns.
void CRGPlayback::ResetAsyncToSyncEvent(ASYNC_TO_SYNC_EVENT_TYPE type)
{
    const Lock lock = CompletionLock();
    m_fgDone[type] = false;
}

void CRGPlayback::SendAsyncToSyncEvent(ASYNC_TO_SYNC_EVENT_TYPE type)
{
    const Lock lock = CompletionLock();
    m_fgDone[type] = true;
    m_CompletionCond.notify_all();
}

// Answers false when the command is to be given up. The condition also carries the buffer-control loop's
// stop, which gives up a resume that the loop waits for.
bool CRGPlayback::WaitAsyncToSyncEvent(ASYNC_TO_SYNC_EVENT_TYPE type)
{
    Lock lock = CompletionLock();
    m_CompletionCond.wait(lock, [&] { return m_fgDone[type] || GetfgAbort() || m_fgLoopStopping; });
    return std::exchange(m_fgDone[type], false) && !GetfgAbort();
}

// An open, play or seek starts the medium afresh, so the end of this run is yet to come.
void CRGPlayback::BeginRun(ASYNC_TO_SYNC_EVENT_TYPE type)
{
    ResetAsyncToSyncEvent(type);
    m_fgEndReached = false;
}

// The middleware's completion of that call: an end that came before it was the previous run's. Forgotten
// before the waiter wakes, which looks for an end that may follow at once.
void CRGPlayback::CompleteRun(ASYNC_TO_SYNC_EVENT_TYPE type)
{
    m_fgEndReached = false;
    SendAsyncToSyncEvent(type);
}

// Lets the television's requests in while the middleware works.
bool CRGPlayback::WaitUnlocked(ASYNC_TO_SYNC_EVENT_TYPE type, Lock& commandLock)
{
    commandLock.unlock();
    const bool completed = WaitAsyncToSyncEvent(type);
    commandLock.lock();
    return completed && !GetfgAbort();
}
