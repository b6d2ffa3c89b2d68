// The operations that move playback. Each reports its new state whatever the player made of it: a player
// reports its failures by itself.
#include "stream/CHuvPIStrm.h"

#include "report/report_store.h"
#include "support/log_components.h"

namespace {

constexpr const LogComponent& kLog = kStreamLog;

} // namespace

int CHuvPIStrm::Play()
{
    LOG_TIMED(kLog, "Enter, this = %p, normal play,status=%d", this, State());
    IPlaybackBase* player = Player();
    if (!player)
        return -1;
    MiscItem* statistics = MiscItem::getInstance();
    statistics->setHlsRetryStatus(m_fgHlsRetryStatus);
    HandAttributesToStatistics();
    // Before the player starts: a short medium can end, and send its record, before Play has returned.
    statistics->clearTrackItemSent();

    SetPIStrmActive(true);
    bool startPaused = false;
    player->Play(&startPaused);
    LOG_TIMED(kLog, "normal play done");
    EnterState(PISTRM_STATE_PLAY);
    NotifyPlaybackStateToApp();
    statistics->threadSetPistrm(this);
    LOG_TIMED(kLog, "Leave, this = %p", this);
    return 0;
}

int CHuvPIStrm::Pause()
{
    LOG_TIMED(kLog, "Enter, this = %p, current status=%d", this, State());
    IPlaybackBase* player = Player();
    if (!player)
        return -1;
    player->Pause();
    LOG_CALL(kLog, "pause done");
    EnterState(PISTRM_STATE_PAUSE);
    NotifyPlaybackStateToApp();
    LOG_TIMED(kLog, "Leave, this = %p", this);
    return 0;
}

int CHuvPIStrm::Resume()
{
    LOG_CALL(kLog, "Enter, this = %p, current status=%d", this, State());
    IPlaybackBase* player = Player();
    if (!player)
        return -1;
    if (State() != PISTRM_STATE_PAUSE) {
        LOG_ERROR(kLog, "Leave, this = %p,status is not paused, do nothing", this);
        return -1;
    }
    MiscItem::getInstance()->clearTrackItemSent();
    player->Resume();
    LOG_CALL(kLog, "resume done");
    EnterState(PISTRM_STATE_PLAY);
    NotifyPlaybackStateToApp();
    LOG_CALL(kLog, "Leave, this = %p", this);
    return 0;
}

int CHuvPIStrm::Stop()
{
    LOG_TIMED(kLog, "Enter, this = %p, status=%d", this, State());
    IPlaybackBase* player = Player();
    if (!player)
        return -1;
    if (State() == PISTRM_STATE_STOP) {
        // Only a Stop lifts an Abort, and one may have landed since the last.
        if (player->GetfgAbort())
            player->Stop();
        LOG_CALL(kLog, "Leave, this = %p, not uninit or stop, do nothing, state = %d", this, State());
        return -1;
    }
    return StopPlayback(*player);
}

// The record goes out unless the end of the medium, or an earlier stop, has sent it.
int CHuvPIStrm::StopPlayback(IPlaybackBase& player)
{
    MiscItem* statistics = MiscItem::getInstance();
    statistics->threadClearPistrm();
    player.Stop();
    LOG_TIMED(kLog, "stop done");
    EnterState(PISTRM_STATE_STOP);
    if (statistics->markTrackItemSent()) {
        HandAttributesToStatistics();
        statistics->sendTrackItem();
    }
    NotifyPlaybackStateToApp();
    LOG_TIMED(kLog, "Leave, this = %p", this);
    return 0;
}

// A stopped stream refuses the seek, and tells the player so.
int CHuvPIStrm::Seek(double seconds)
{
    LOG_TIMED(kLog, "Enter, this = %p, current status=%d", this, State());
    IPlaybackBase* player = Player();
    if (!player)
        return -1;
    if (IsStopped()) {
        LogStatusError();
        player->SeekRefused();
        return -1;
    }
    player->SeekPlay(seconds);
    LOG_TIMED(kLog, "Leave,this = %p, seek done", this);
    return 0;
}

int CHuvPIStrm::TrickPlay(double rate)
{
    LOG_CALL(kLog, "Enter, this = %p, current status=%d", this, State());
    IPlaybackBase* player = Player();
    if (!player)
        return -1;
    if (State() != PISTRM_STATE_PLAY && State() != PISTRM_STATE_PAUSE) {
        LogStatusError();
        return -1;
    }
    // A new rate goes on with the playback in progress, and starts none after its end or its stop: the
    // record that either sent stays the only one.
    player->SetPlaySpeed(&rate);
    LOG_CALL(kLog, "TrickPlay done");
    vPiMgr_NotifyPlaybackState(State());
    LOG_CALL(kLog, "Leave, this = %p", this);
    return 0;
}

int CHuvPIStrm::Volume(double factor)
{
    LOG_CALL(kLog, "Enter, this = %p, current status=%d", this, State());
    IPlaybackBase* player = Player();
    if (!player)
        return -1;
    player->SetVolume(factor);
    LOG_CALL(kLog, "Leave, this = %p", this);
    return 0;
}

int CHuvPIStrm::Abort()
{
    LOG_TIMED(kLog, "Enter, this = %p,current status=%d", this, State());
    const std::lock_guard lock(m_Mutex_Player);
    if (IPlaybackBase* player = m_pPlaybackBase) {
        LOG_TIMED(kLog, "CHUV called CRGplayback Abort");
        player->Abort();
    }
    LOG_TIMED(kLog, "Leave,this = %p", this);
    return 0;
}

void CHuvPIStrm::AbortCurrentMedium()
{
    {
        const std::lock_guard lock(m_Mutex_Player);
        m_u4AbortedMedium = LastMediumWritten();
    }
    Abort();
}

void CHuvPIStrm::SetExitFlag(bool IsExit)
{
    LOG_CALL(kLog, "%s Enter, IsExit=%d, chx.ins = %p", __func__, IsExit, this);
    if (IPlaybackBase* player = m_pPlaybackBase)
        player->SetExitFlag(IsExit);
    LOG_CALL(kLog, "%s Leave", __func__);
}
