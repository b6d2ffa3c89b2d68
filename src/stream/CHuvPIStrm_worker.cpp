#include "stream/CHuvPIStrm.h"

#include "support/exception_barrier.h"
#include "support/log_components.h"
#include "support/range_lock.h"
#include "support/thread_name.h"

#include <cerrno>
#include <cstdio>

namespace {

constexpr const LogComponent& kLog = kStreamLog;
constexpr int kExitWrites = 3; // a pipe that refuses one record may well take the next

} // namespace

bool CHuvPIStrm::StartWork()
{
    LOG_CALL(kLog, "Enter, this = %p", this);
    pthread_t thread {};
    if (pthread_create(&thread, nullptr, ThreadMain, this) != 0) {
        LOG_ERROR(kLog, "Leave, create chx ThreadMain error");
        return false;
    }
    m_tThreadDescriptor = thread;
    LOG_CALL(kLog, "create chx ThreadMain OK,m_tThreadDescriptor = %lu", thread);

    const std::lock_guard lock(*GetSemaphore());
    while (!m_fgLoopRunning) {
        LOG_COMMON(kLog, "wait for thread run");
        GetSemaphore()->wait();
    }
    LOG_CALL(kLog, "Leave, this = %p", this);
    return true;
}

// If the pipe refuses the EXIT every time, a join would never return. The worker then stays, cut off from
// the host.
bool CHuvPIStrm::StopWork()
{
    LOG_CALL(kLog, "Enter, this = %p", this);
    if (!HasWorker())
        return false;
    STRM_COMMAND_T exit = MakeCommand(STRM_COMMAND_EXIT);
    bool written = false;
    for (int write = 0; write < kExitWrites && !written; ++write)
        written = WriteCommand(exit);
    LOG_CALL(kLog, "m_tThreadDescriptor = %lu", *m_tThreadDescriptor);
    const int error = written ? pthread_join(*m_tThreadDescriptor, nullptr) : EPIPE;
    if (error != 0) {
        LOG_ERROR(kLog, "Leave, this = %p,chx main thread exited failed!,err = %d", this, error);
        SetBackendCallback(nullptr, nullptr);
        return false;
    }
    m_tThreadDescriptor.reset();
    LOG_CALL(kLog, "Leave, this = %p,chx main thread exited cleanly", this);
    return true;
}

void* CHuvPIStrm::ThreadMain(void* stream)
{
    auto* self = static_cast<CHuvPIStrm*>(stream);
    LOG_CALL(kLog, "CHuvPIStrm_ThreadMain, thread id %d", static_cast<int>(pthread_self()));
    char name[24];
    snprintf(name, sizeof name, "%s#%d", "CHXThread_", static_cast<int>(self->m_number));
    const std::string kept = NameCurrentThread(name);
    LOG_CALL(kLog, "create thread name: %s", kept.c_str());
    LOG_CALL(kLog, "CHuvPIStrm_ThreadMain,ident in thread tid is :%d", static_cast<int>(CurrentThreadId()));
    {
        const std::lock_guard lock(*self->GetSemaphore());
        self->m_fgLoopRunning = true;
    }
    self->GetSemaphore()->wakeOne();
    self->Loop();
    return nullptr;
}

void CHuvPIStrm::Loop()
{
    TRACE_CALL(kLog);
    STRM_COMMAND_T command = MakeCommand(STRM_COMMAND_SYNC);
    while (command.eMsgType != STRM_COMMAND_EXIT) {
        do
            GetPIStrmPipe()->WaitingForWrite();
        while (!GetPIStrmPipe()->Read(reinterpret_cast<char*>(&command), sizeof command));

        const int code = static_cast<int>(command.eMsgType);
        LOG_CALL(kLog, "read, msg type = %d,this = %p", code, this);
        PrintToStderr("[CHuvPIStrm][Loop],read, msg type = %d,this = %p ", code, this);
        CatchAll([&] { Dispatch(command); });
    }
}

void CHuvPIStrm::Dispatch(STRM_COMMAND_T& command)
{
    auto& data = command.tData;
    switch (command.eMsgType) {
    case STRM_COMMAND_SET_DISPLAY_RECTANGE: SetDisplayRectangle(); break;
    case STRM_COMMAND_INIT:
        EndWhatALostCommandLeft(STRM_COMMAND_INIT);
        Init(&data.tInitParam);
        break;
    case STRM_COMMAND_UNINIT:
        EndWhatALostCommandLeft(STRM_COMMAND_UNINIT);
        UnInit();
        break;
    case STRM_COMMAND_PLAY: Play(); break;
    case STRM_COMMAND_PAUSE: Pause(); break;
    case STRM_COMMAND_SEEK: SeekIfLast(data.tSeek.dfSeconds); break;
    case STRM_COMMAND_TRICKPLAY: TrickPlay(data.tTrickPlay.dfRate); break;
    case STRM_COMMAND_VOLUME: Volume(data.tVolume.dfFactor); break;
    case STRM_COMMAND_STOP: Stop(); break;
    case STRM_COMMAND_SELECT_COMPONENT: select_component(data.tTrack.pComponent); break;
    case STRM_COMMAND_UNSELECT_COMPONENT: unselect_component(data.tTrack.pComponent); break;
    case STRM_COMMAND_SETKEYSYSTEM: SetKeySystem(data.tKeySystem.pcKeySystem); break;
    case STRM_COMMAND_ATTACHSOURCE: AttachSource(data.tAttachSource.pSource); break;
    case STRM_COMMAND_WRITEDATA: WriteData(&data.tWriteData); break;
    case STRM_COMMAND_REMOVESOURCE: RemoveSource(data.tRemoveSource.u4SourceId); break;
    case STRM_COMMAND_CLIPRECT: SetClipRect(&data.tClipRect); break;
    case STRM_COMMAND_SETDATAATTRIBUTE: SetDataAttribute(&data.tDataAttribute); break;
    case STRM_COMMAND_SETLOOP: SetSetLoop(data.tLoop.i4Count); break;
    case STRM_COMMAND_SETCACHE: SetCache(data.tCache.fgCache); break;
    case STRM_COMMAND_SETVISIBLE: SetVisible(data.tVisible.fgVisible); break;
    case STRM_COMMAND_SETEXITFLAG: SetExitFlag(data.tExitFlag.fgExit); break;
    case STRM_COMMAND_SYNC: AnswerSync(); break;
    case STRM_COMMAND_GET_COMPONENT:
    case STRM_COMMAND_CHANGE_TRACK:
    case STRM_COMMAND_GET_BITRATE:
    case STRM_COMMAND_MEMORYLOOP: RunOwnCommand(command); break;
    case STRM_COMMAND_EXIT: EndWhatALostCommandLeft(STRM_COMMAND_EXIT); break;
    default: LOG_ERROR(kLog, "not support IPC message");
    }
}

// What the stream posted to itself for a player that may be gone by now.
void CHuvPIStrm::RunOwnCommand(const STRM_COMMAND_T& command)
{
    const STRM_COMMAND_TYPE_T code = command.eMsgType;
    unsigned bitrate = 0;
    if (IPlaybackBase* player = m_pPlaybackBase) {
        switch (code) {
        case STRM_COMMAND_GET_COMPONENT: player->GetTrackInfo(); break;
        case STRM_COMMAND_CHANGE_TRACK: player->ChangeTrackInfo(command.tData.u4TrackIndex); break;
        case STRM_COMMAND_GET_BITRATE: player->GetBitrate(&bitrate); break;
        default: player->MemoryLoop();
        }
    } else if (code != STRM_COMMAND_MEMORYLOOP) {
        LOG_ERROR(kLog, "receive the %s event: m_pPlaybackBase is NULL and is invalid!", CommandName(code));
    }
    if (code == STRM_COMMAND_GET_BITRATE)
        MiscItem::getInstance()->setContentBitrate(static_cast<int>(bitrate));
}

// Of a burst of seeks only the last one moves the playback. The player still hears of the others where it
// would have carried them out, and of those that a stopped stream refuses: a fed stream's page is told of
// every seek that it asked for, whoever else has stopped or played the stream meanwhile.
void CHuvPIStrm::SeekIfLast(double seconds)
{
    const size_t queued = TakeQueuedSeek();
    if (queued == 0) {
        LOG_CALL(kLog, "need to seek, seek count=%zu", queued);
        Seek(seconds);
        return;
    }
    LOG_CALL(kLog, "needn't to seek, seek count=%zu", queued);
    IPlaybackBase* player = Player();
    if (player && IsStopped())
        player->SeekRefused();
    else if (player)
        player->SeekReplaced(seconds);
}

// A command of the manager's that the pipe lost (its write failed) leaves a player that was not stopped, or
// not let go. The command that finds it ends the playback as STOP and UNINIT would have, in their order.
void CHuvPIStrm::EndWhatALostCommandLeft(STRM_COMMAND_TYPE_T finder)
{
    IPlaybackBase* player = m_pPlaybackBase;
    if (!player)
        return;
    if (State() != PISTRM_STATE_STOP) {
        LOG_ERROR(kLog, "the pipe lost the manager's STOP, %s stops the playback", CommandName(finder));
        StopPlayback(*player);
    }
    if (finder != STRM_COMMAND_UNINIT) {
        LOG_ERROR(kLog, "the pipe lost the manager's UNINIT, %s lets the player go", CommandName(finder));
        UnInit();
    }
}
