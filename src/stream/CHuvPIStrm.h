// The stream of one media element: a worker thread that runs the element's requests on its player, in order,
// and the translation of that player's events for the host.
#pragma once

#include "player/IPlaybackBase.h"
#include "report/MiscItem.h"
#include "stream/IBasePIStrm.h"

#include <optional>

class CHuvPIStrm final : public IBasePIStrm, public LinkSpeedSource {
public:
    CHuvPIStrm();
    ~CHuvPIStrm() override; // after StopWork

    // CHuvPIStrm.cpp: the player's life
    int Init(void* pInitParam) override;
    int UnInit() override;
    bool GetPlayerInfo(_PLAYBACK_TYPE_E type, _ZEP_PLAYER_INFO_T* info) override;

    // CHuvPIStrm_worker.cpp
    bool StartWork() override;
    bool StopWork() override;
    bool HasWorker() const override { return m_tThreadDescriptor.has_value(); }

    // CHuvPIStrm_control.cpp
    int Play() override;
    int Pause() override;
    int Resume() override;
    int Stop() override;
    int Seek(double seconds) override;
    int TrickPlay(double rate) override;
    int Volume(double factor) override;
    int Abort() override;
    void AbortCurrentMedium() override;
    void SetExitFlag(bool IsExit) override;

    // CHuvPIStrm_forwarding.cpp
    int select_component(void* component) override;
    int unselect_component(void* component) override;
    int SetKeySystem(const char* keySystem) override;
    int AttachSource(void* source) override;
    int RemoveSource(unsigned long id) override;
    int WriteData(void* data) override;
    int SetSetLoop(int count) override;
    int SetCache(bool fgCache) override;
    int SetVisible(bool visible) override;
    int SetClipRect(void* clip) override;
    int SetDisplayRectangle() override;
    int SetDataAttribute(void* attribute) override;
    int GetLinkSpeed() override;
    int SendKeyEvent(void*) override { return 0; }
    int SendMouseEvent(void*) override { return 0; }

    // An event thread must not enter the player, so these four leave their work to the worker.
    int GetBitrate() override;
    int GetTrackInfo() override;
    int ChangeTrackInfo(unsigned index) override;
    int MemoryLoop();

    // CHuvPIStrm_events.cpp. Any thread. Answers -1 when the tag names no stream any more.
    static int PlaybackNtfHandle(BROWSER_PLUGIN_EVENT_T event, void* pvAppTag, _PLAYBACK_NTF_DATA_T* data);

private:
    void NoteHlsUrl();
    void AdoptPlayer(std::unique_ptr<IPlaybackBase> player, uint32_t medium);
    bool IsAborted(uint32_t medium) const;
    void ReleasePlayer();
    void InitPlayer(const STRM_INIT_PARAM_T& init);
    void LendCertificates(PLAYBACK_PARAM_T& param) const;
    void PrepareScreen(bool startPaused);
    void SetBackendCallback(CHUV_NOTIFY_CALLBACK_T pfnNotify, void* tag);

    static void* ThreadMain(void* stream);
    void Loop();
    void Dispatch(STRM_COMMAND_T& command);
    void RunOwnCommand(const STRM_COMMAND_T& command);
    void SeekIfLast(double seconds);
    void EndWhatALostCommandLeft(STRM_COMMAND_TYPE_T finder);

    // Each answers the player, or logs why the operation cannot have it.
    IPlaybackBase* Player() const;
    IPlaybackBase* RunningPlayer() const;
    void LogStatusError() const;

    template<typename... Parameters, typename... Arguments>
    int Forward(void (IPlaybackBase::*operation)(Parameters...), Arguments... arguments);
    int Post(STRM_COMMAND_T command);

    int StopPlayback(IPlaybackBase& player);

    PISTRM_STATE_T State() const { return m_eState; }
    bool IsStopped() const
    {
        return State() == PISTRM_STATE_UNINIT || State() == PISTRM_STATE_STOP;
    } // to seeks
    void EnterState(PISTRM_STATE_T state);
    void HandAttributesToStatistics();

    void HandleNotify(BROWSER_PLUGIN_EVENT_T event, _PLAYBACK_NTF_DATA_T* data);
    void HandleEventWithWork(BROWSER_PLUGIN_EVENT_T event, _PLAYBACK_NTF_DATA_T* data);
    void OnPlaybackError(_PLAYBACK_NTF_DATA_T* data);
    void OnUnplayable(CHUV_NFY_TYPE_T code, _PLAYBACK_NTF_DATA_T* data);
    void OnDrmError(_PLAYBACK_NTF_DATA_T* data);
    void OnPlayEnd(_PLAYBACK_NTF_DATA_T* data);
    void OnSeekDone(_PLAYBACK_NTF_DATA_T* data);
    void OnProgramDateTime(_PLAYBACK_NTF_DATA_T* data);
    void notify(CHUV_NFY_TYPE_T code, _PLAYBACK_NTF_DATA_T* data);
    void NotifyPlaybackStateToApp();
    static void NotifyAwaPlaybackErrorToApp(ZEP_AWA_PLAYBACK_ERROR_TYPE_T type);
    void SetMediaType(STRM_ZEP_MEDIA_TYPE_T type) { m_eMediaType = type; }

    // Held during every call of the host, so that whoever takes the callback away waits for the last one.
    pthread_mutex_t m_Mutex_Callback = PTHREAD_MUTEX_INITIALIZER;
    struct {
        CHUV_NOTIFY_CALLBACK_T pfnNotify;
        void* pvTag;
    } m_BackendCallback {};

    // Held while the worker sets the player or takes it away, and while the host aborts it, so that the
    // player cannot go meanwhile. The worker never holds it while inside the player. It alone changes the
    // pointer, and so reads it without the lock.
    mutable std::mutex m_Mutex_Player;
    std::atomic<IPlaybackBase*> m_pPlaybackBase {nullptr};
    uint32_t m_u4AbortedMedium = 0; // under m_Mutex_Player: the INIT that the last AbortCurrentMedium named

    std::mutex m_Mutex_Attributes;
    std::string m_TrackItemAssetId;
    std::string m_TrackItemTitle;

    std::atomic<STRM_ZEP_MEDIA_TYPE_T> m_eMediaType {STRM_ZEP_MEDIA_TYPE_DEFAULT};
    unsigned m_tagIndex = 0;         // worker: the player's tag, which owns it
    bool m_fgHlsRetryStatus = false; // worker

    std::optional<pthread_t> m_tThreadDescriptor; // host thread
    bool m_fgLoopRunning = false;                 // under the semaphore
};
