// Steering the platform player, and the volume.
#include "push_player/MsePlayback.h"

#include <cmath>

namespace {

constexpr int kNormalSpeed = 1;

// The host's side of the signal protocol: waits for the pull in progress, and keeps the next one out for a
// scope. Without the signal, a busy player could take the mutex back again and again.
class PullsKeptOut {
public:
    explicit PullsKeptOut(PlaybackHost& host)
        : m_host(host)
    {
        m_host.vSetSignalControl(1);
        pthread_mutex_lock(m_host.pGetMutexControl());
    }

    PullsKeptOut(const PullsKeptOut&) = delete;
    PullsKeptOut& operator=(const PullsKeptOut&) = delete;

    ~PullsKeptOut()
    {
        pthread_cond_signal(m_host.pGetCondControl());
        m_host.vSetSignalControl(0);
        pthread_mutex_unlock(m_host.pGetMutexControl());
    }

private:
    PlaybackHost& m_host;
};

// Logs when there is none.
bool Exists(const std::unique_ptr<PlaybackInterface>& platform)
{
    if (!platform)
        LOG_IMPORTANT(kMseLog, "m_pPlatform is NULL");
    return platform != nullptr;
}

PUSH_PLAYBACK_RET_T ResultOf(bool succeeded)
{
    return succeeded ? PUSH_PLAYBACK_RET_OK : PUSH_PLAYBACK_RET_FAIL;
}

// NaN too, which no time report would ever pass.
double SeekTarget(double position)
{
    return std::fmax(position, 0.0);
}

} // namespace

PUSH_PLAYBACK_RET_T MsePlayback::ePlay()
{
    TRACE_CALL(kLog);
    if (!m_pPlatform && !CreatePlatformPlayer())
        return PUSH_PLAYBACK_RET_FAIL;
    m_pPlatform->Play(kNormalSpeed);
    m_tMSEPBState = PLAYING;
    return PUSH_PLAYBACK_RET_OK;
}

bool MsePlayback::CreatePlatformPlayer()
{
    m_pPlatform.reset(PlaybackInterface::Create(this));
    if (!m_pPlatform) {
        LOG_ERROR(kLog, "create PlaybackInterface fail");
        return false;
    }
    m_pPlatform->Configure(&m_tStreamInfo);
    if (m_tVideoWindow) {
        const auto [x, y, w, h] = *m_tVideoWindow;
        m_pPlatform->SetVideoWindow(x, y, w, h);
    }

    uint32_t flags = 0;
    if (m_tStreamInfo.fgHasVideo)
        flags |= PUSH_PLAYBACK_SOURCE_VIDEO;
    if (m_tStreamInfo.fgHasAudio)
        flags |= PUSH_PLAYBACK_SOURCE_AUDIO;
    NotifyOwner(PUSH_PLAYBACK_SOURCE_TYPE, &flags);
    return true;
}

PUSH_PLAYBACK_RET_T MsePlayback::ePause()
{
    TRACE_CALL(kLog);
    if (!SourceBuffers().empty()) {
        LOG_COMMON(kLog, "notify UVAEvent::BufferingStreamBuffered");
        SendToBrowser(new (std::nothrow) UVAEvent(UVAEvent::BufferingStreamBuffered));
    }
    if (!Exists(m_pPlatform))
        return PUSH_PLAYBACK_RET_FAIL;
    m_pPlatform->Pause();
    m_tMSEPBState = PAUSED;
    return PUSH_PLAYBACK_RET_OK;
}

// The sources stay as they are, with their requests and what is queued: the next play goes on with the
// frame after the last that was pulled, and with the answers that come meanwhile, to the end of the medium.
// Its platform player is told of an end that this one was told of.
PUSH_PLAYBACK_RET_T MsePlayback::eStop()
{
    TRACE_CALL(kLog);
    if (!Exists(m_pPlatform))
        return PUSH_PLAYBACK_RET_FAIL;
    m_pPlatform->EnablePull(0);
    {
        const PullsKeptOut keptOut(*this);
        {
            const Lock lock(m_lock);
            m_fgAllEosSent = false;
            m_fgSeekAwaited = false;
        }
        m_pPlatform->Stop();
    }
    m_pPlatform->Close(); // waits for the player's thread, which may need either lock
    m_pPlatform.reset();
    return PUSH_PLAYBACK_RET_OK;
}

PUSH_PLAYBACK_RET_T MsePlayback::eSeekPlay(double position)
{
    LOG_CALL(kLog, "Enter, position = %f", position);
    position = SeekTarget(position);
    if (Exists(m_pPlatform))
        m_pPlatform->EnablePull(0);

    const PullsKeptOut keptOut(*this);
    RewindTo(position, false);
    if (Exists(m_pPlatform))
        SeekPlatformPlayer(position);

    uint32_t u4BufTimeEnd = 0;
    NotifyOwner(PUSH_PLAYBACK_UPDATE_BUFFER_TIME, &u4BufTimeEnd);
    NotifyOwner(PUSH_PLAYBACK_CURRENTTIME, &position);
    NotifySeekCompleted();
    LOG_CALL(kLog, "Leave");
    return PUSH_PLAYBACK_RET_OK;
}

// The page hears of it as of every seek that it asked for, and the sources that it lets go begin there until
// the seek that replaces it comes. The platform player does not move, and nobody is told that it has: it
// pulls nothing until then, and what it reports of its old position with empty queues is not passed on.
PUSH_PLAYBACK_RET_T MsePlayback::eSeekReplaced(double position)
{
    LOG_CALL(kLog, "Enter, position = %f", position);
    if (m_pPlatform)
        m_pPlatform->EnablePull(0);
    const PullsKeptOut keptOut(*this);
    RewindTo(SeekTarget(position), m_pPlatform != nullptr);
    return PUSH_PLAYBACK_RET_OK;
}

// A stopped stream stays where it stopped, but the page hears of the seek as of every other: its sources
// begin where the next play goes on, and nobody else is told.
PUSH_PLAYBACK_RET_T MsePlayback::eSeekRefused()
{
    TRACE_CALL(kLog);
    const PullsKeptOut keptOut(*this);
    double position = 0;
    {
        const Lock lock(m_lock);
        position = m_dCurTime;
    }
    RewindTo(position, false);
    return PUSH_PLAYBACK_RET_OK;
}

// With pulls kept out. Withdraws every source's request, and the end that has been announced.
void MsePlayback::RewindTo(double position, bool seekAwaited)
{
    {
        const Lock lock(m_lock);
        m_dSeekPostion = m_dCurTime = position;
        m_fgAllEosSent = false;
        m_fgSeekAwaited = seekAwaited;
    }
    eCancelDataRequestAll(position);
}

void MsePlayback::SeekPlatformPlayer(double position)
{
    m_pPlatform->EnablePull(1);
    const bool resume = m_tMSEPBState != PAUSED;
    if (resume)
        LOG_COMMON(kLog, "normal_seek, position(%f)", position);
    else
        LOG_COMMON(kLog, "puase_seek");
    m_pPlatform->Seek(position, resume);
}

void MsePlayback::NotifySeekCompleted()
{
    auto* event = new (std::nothrow) UVAEvent(UVAEvent::SeekCompleted);
    if (!event)
        LOG_ERROR(kLog, "New UVAEvent::SeekCompleted failed");
    else if (SendToBrowser(event) == UVAClient::kAccepted)
        LOG_COMMON(kLog, "Notify UVAEvent::SeekCompleted sucessful");
    else
        LOG_ERROR(kLog, "Notify UVAEvent::SeekCompleted failed");
}

PUSH_PLAYBACK_RET_T MsePlayback::eSetVideoWindow(int x, int y, int w, int h)
{
    LOG_CALL(kLog, "Enter, (x, y, w, h)=(%d, %d, %d, %d)", x, y, w, h);
    m_tVideoWindow = PLUGIN_RECT_T {x, y, w, h};
    if (m_pPlatform)
        m_pPlatform->SetVideoWindow(x, y, w, h);
    else
        LOG_COMMON(kLog, "kept for the next platform player");
    return PUSH_PLAYBACK_RET_OK;
}

// The platform player can neither clip nor change its rate.
PUSH_PLAYBACK_RET_T MsePlayback::eSetClipRect(void*)
{
    LOG_CALL(kLog, "Enter");
    return PUSH_PLAYBACK_RET_OK;
}

PUSH_PLAYBACK_RET_T MsePlayback::eSetPlaySpeed(void*)
{
    LOG_CALL(kLog, "Enter");
    return PUSH_PLAYBACK_RET_OK;
}

PUSH_PLAYBACK_RET_T MsePlayback::eSetVolume(double factor)
{
    LOG_CALL(kLog, "Enter, dfVolume = %f", factor);
    if (m_volume.ChangesNothing(factor))
        LOG_COMMON(kLog, "no change the volume");
    return ResultOf(m_volume.Scale(factor));
}

PUSH_PLAYBACK_RET_T MsePlayback::eRestoreVolume()
{
    TRACE_CALL(kLog);
    return ResultOf(m_volume.RestoreCarryingTurn());
}
