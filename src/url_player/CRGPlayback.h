// The player of URL streams. The television's stream middleware fetches and plays the URL; this turns the
// stream's commands into its calls, and its events into the stream's.
//
// Commands run on the stream's worker thread. The middleware's events, the television's requests and the
// open-stall timer come on threads of their own, and find the player by its tag.
//
// The locks, outermost first:
//   m_CmdLock           the command lock: a command, a television request or a pass of buffer control,
//                       middleware calls included
//   m_HandleMutex       the link-speed query, the one middleware call that is made without m_CmdLock
//   CRGMutex            changes of the state; the video size; the open-stall report
//   m_NotifyMutex       a call of the stream's callback
//   m_CompletionMutex   the completion lock: the completion flags and the loop's stop, nothing more
// A middleware call may wait for an event to be handled. So neither an event handler nor Abort takes one of
// the first two, and none of the others is held around a middleware call.
#pragma once

#include "player/IPlaybackBase.h"
#include "player/volume_scaler.h"
#include "support/c_string.h"
#include "support/log_components.h"
#include "support/one_shot_timer.h"

#include <tvmedia/drm_info.h>
#include <tvmedia/playback_param.h>
#include <tvplatform/hbbtv.h>
#include <tvplatform/stream_middleware.h>
#include <tvplatform/tv_services.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

class KelAVComponent;
class TrackReader;

enum STRM_RGPB_STATE_TYPE_T : int32_t {
    STRM_RGPB_STATE_UNINIT = 0,
    STRM_RGPB_STATE_OPENING = 1,
    STRM_RGPB_STATE_OPENED = 2,
    STRM_RGPB_STATE_STOPPED = 3,
    STRM_RGPB_STATE_PLAYING = 4,
    STRM_RGPB_STATE_PAUSED = 5,
    STRM_RGPB_STATE_END = 6,
    STRM_RGPB_STATE_ABORT = 7, // until Stop or Uninit
};

// The texts are static.
struct _ZepDRMInfo {
    ZepDRMType eType;
    const char* pcSystemId; // the DVB CA system id
    const char* pcReserved; // empty
    uint32_t u4Reserved;
};
TV_PIN_SIZE(_ZepDRMInfo, 16);
TV_PIN_FIELD(_ZepDRMInfo, pcSystemId, 4);
TV_PIN_FIELD(_ZepDRMInfo, pcReserved, 8);

class CRGPlayback : public IPlaybackBase {
public:
    explicit CRGPlayback(void* pInitParam); // _PLAYBACK_TYPE_E*
    ~CRGPlayback() override;

    // Answers 0 and writes nothing: a URL stream never plays beside another.
    static int GetPlayerInfo(_PLAYBACK_TYPE_E type, void* info);

    void Init(void* pInitParam) override;
    void Uninit() override;
    void Play(void* pStartPause) override;
    void Pause() override;
    void Resume() override;
    void Stop() override;
    void Abort() override;
    bool GetfgAbort() override { return GetRGPBState() == STRM_RGPB_STATE_ABORT; }
    void SetPlaySpeed(void* pRate) override;
    void SetVolume(double factor) override;
    void SeekPlay(double seconds) override;
    void SetDisplayRectangle(void* pSetRectangle) override;
    void SetHttpProxy(const char* proxy) override;
    void SelectComponent(void* component) override;
    void UnselectComponent(void* component) override;
    void GetBitrate(unsigned* pBitrate) override;
    void GetLinkSpeed(unsigned* pLinkSpeed) override;
    void GetTrackInfo() override;
    void ChangeTrackInfo(unsigned index) override;
    void SetCloseCaptionAttribute(ZEP_CC_SETTING_T* setting) override;
    void SetLoop(int count) override;
    void SetCache(bool fgCache) override;
    void SetVisible(bool visible) override;
    void MemoryLoop() override;
    void SetExitFlag(bool isExit) override;

    STRM_RGPB_STATE_TYPE_T GetRGPBState() const { return m_tRGPBState; }
    VIDEO_SIZE_T GetVideoSize();

    // Worker thread.
    void SetPerformanceInfo(const char* mimeType, bool skipId3, bool skipShoutcast);
    int GetDrmInfo(_ZepDRMInfo* info);

    // Buffer control pauses the middleware while too little is buffered. It runs only for an owner who starts
    // it, on the worker thread, and at the latest until Uninit.
    void StartBufferControl();
    void StopBufferControl();
    void RunBufferControlPass();
    void GetBufferTime(uint64_t* milliseconds); // as the last pass found it
    using IPlaybackBase::GetBufferTime;

private:
    using Lock = std::unique_lock<std::mutex>;
    using TrackList = std::vector<KelAVComponent*>; // in the middleware's order

    static constexpr const LogComponent& kLog = kUrlPlayerLog;

    // ---- CRGPlayback.cpp: locks, state and waiting
    enum ASYNC_TO_SYNC_EVENT_TYPE {
        ASYNC_TO_SYNC_EVENT_OPEN,
        ASYNC_TO_SYNC_EVENT_PLAY,
        ASYNC_TO_SYNC_EVENT_SEEK,
        ASYNC_TO_SYNC_EVENT_COUNT,
    };

    [[nodiscard]] Lock CRGLock();        // m_CmdLock
    [[nodiscard]] Lock CRGStatusLock();  // CRGMutex
    [[nodiscard]] Lock CompletionLock(); // m_CompletionMutex
    void termCrg();
    void SetRGPBState(STRM_RGPB_STATE_TYPE_T requested);
    void EnterPlaying();
    void EnterEnd();
    bool HasStream() const { return m_hRgHandle != IKEL_STREAM_NO_HANDLE; }
    bool HasLiveStream() { return HasStream() && !GetfgAbort() && !m_fgOpenFailed; }
    bool RequireState(std::initializer_list<STRM_RGPB_STATE_TYPE_T> allowed);
    bool RequireStarted();
    bool RequireLiveStream();
    void ResetAsyncToSyncEvent(ASYNC_TO_SYNC_EVENT_TYPE type);
    void SendAsyncToSyncEvent(ASYNC_TO_SYNC_EVENT_TYPE type);
    bool WaitAsyncToSyncEvent(ASYNC_TO_SYNC_EVENT_TYPE type);
    void BeginRun(ASYNC_TO_SYNC_EVENT_TYPE type);
    void CompleteRun(ASYNC_TO_SYNC_EVENT_TYPE type);
    bool WaitUnlocked(ASYNC_TO_SYNC_EVENT_TYPE type, Lock& commandLock);

    // ---- CRGPlayback_open.cpp
    void TakeInitParam(const PLAYBACK_INIT_PARAM_T& param);
    void PreInit_StreamParam(const PLAYBACK_INIT_PARAM_T& param);
    struct OpenFailure {
        BROWSER_PLUGIN_EVENT_T event;
        int32_t code;
    };

    void OpenStream(Lock& commandLock);
    void FinishOpen(int result, Lock& commandLock);
    void OpenFailed(OpenFailure failure);
    bool ReportFailedOpen();
    std::optional<OpenFailure> TakeUntoldOpenFailure();
    void TellOpenFailure(const OpenFailure& failure);
    void UndoOpen();
    void LeaveTelevisionRequests();
    void EndSmoothStreamingTuning();
    void CloseMiddlewareStream();
    void ClearStreamParam();
    void BufferingTimerStart();
    void BufferingTimerStop();
    void BufferingTimerHandler();
    static void buffering_handler(sigval value);

    // ---- CRGPlayback_control.cpp
    IKEL_STREAM_PLAY_PARAM_T PlayRecord(bool paused, uint32_t position = 0) const;
    bool GiveEngineTheKeys();
    bool StartMiddleware(bool startPaused, Lock& commandLock);
    void AnnouncePlay();
    bool PauseMiddleware();
    bool StopMiddleware();
    void FinishSeek(double seconds, bool paused);
    void ChangeSpeed(double rate, IKEL_STREAM_SPEED_T speed);
    void RestoreVolume();

    // ---- CRGPlayback_events.cpp
    enum SEND_VIDESIEZE_FLAG : uint32_t {
        SEND_VIDESIEZE_DURATION = 1,
        SEND_VIDESIEZE_SIZE = 2,
        SEND_VIDESIEZE_ASPECT = 4,
        SEND_VIDESIEZE_PLAY_AFTER_BUFFERING = 8, // a paused start is ready once the other three are known
    };

    static int PlaybackNtfCbk(IKEL_STREAM_EVENT_T event, void* tag, void* data);
    void HandleEvent(IKEL_STREAM_EVENT_T event, void* data);
    void Handle_StateEvent_Cbk(IKEL_STREAM_EVENT_T event);
    void Handle_CmdEvent_Cbk(IKEL_STREAM_EVENT_T event, void* data);
    void Handle_AppEvent_Cbk(IKEL_STREAM_EVENT_T event);
    void Handle_InfoEvent_Cbk(IKEL_STREAM_EVENT_T event, void* data);
    void Handle_ErrorEvent_Cbk(IKEL_STREAM_EVENT_T event, void* data);
    void Handle_ProtocolEvent_Cbk(IKEL_STREAM_EVENT_T event, void* data);
    uint64_t ReadTime(const void* data) const;
    void OnOpenFailed(uint32_t reason);
    void OnTotalTime(uint64_t milliseconds);
    void OnCurrentTime(uint64_t milliseconds);
    void OnBufferReady();
    void OnBufferUnderflow();
    void OnEndOfStream();
    void OnPlayEnd();
    void OnPixelAspect(uint32_t packed);
    void OnVideoInfo(uint32_t packed);
    void OnContentType(uint32_t type);
    void OnSeekableRange(const void* data);
    void OnSourceType(uint32_t type);
    void OnPlaybackError(uint32_t code);
    bool IsHarmlessError(uint32_t code);
    void Fail(BROWSER_PLUGIN_EVENT_T event, int32_t code, std::optional<IKEL_JSP_NOTIFY_T> report);
    void Tell(BROWSER_PLUGIN_EVENT_T event, int32_t code, std::optional<IKEL_JSP_NOTIFY_T> report);

    // ---- CRGPlayback_notify.cpp
    void Notify(BROWSER_PLUGIN_EVENT_T event, _PLAYBACK_NTF_DATA_T data = {});
    void NotifyTime(BROWSER_PLUGIN_EVENT_T event, uint64_t milliseconds);
    void NotifyValue(BROWSER_PLUGIN_EVENT_T event, uint32_t value);
    void NotifyComponent(BROWSER_PLUGIN_EVENT_T event, KelAVComponent* component);
    void SetCallback(const PLAYBACK_CALLBACK_INFO_T& callback);
    void SetVideoSize(const VIDEO_SIZE_T& size, SEND_VIDESIEZE_FLAG part);

    // ---- CRGPlayback_tracks.cpp
    void GetComponent();
    void GetVideoTrackInfo(const TrackReader& reader, uint16_t count);
    void GetAudioTrackInfo(const TrackReader& reader, uint16_t count);
    void GetSubTitleTrackInfo(const TrackReader& reader, uint16_t count);
    bool AddTrack(TrackList& list, std::unique_ptr<KelAVComponent> track, bool active);
    void FreeTrackList();

    // ---- CRGPlayback_selection.cpp
    bool isValidTrack(const UVABackend::AVComponent* component) const;
    KelAVComponent* RequireSelectable(UVABackend::AVComponent* component);
    TrackList& ListOf(const KelAVComponent& track);
    std::optional<uint16_t> MiddlewareIndex(KelAVComponent& track);
    void Mark(KelAVComponent* track, bool active);
    void SetComponent(UVABackend::AVComponent* component);
    void SelectSubtitle(uint16_t index);
    bool SwitchTo(const TrackList& list, uint16_t index, int (*select)(IKEL_STREAM_HANDLE_T, uint16_t));
    void UnselectAudio(uint16_t index);
    void UnselectSubtitle(uint16_t index);
    static std::optional<size_t> FirstActive(const TrackList& list);

    // ---- CRGPlayback_television.cpp
    struct AudioSettings;
    struct SubtitleSettings;

    void SetDefaultComponentAudio();
    void SetDefaultComponentSubtitle();
    static int SysConfigNfyCallback(int group, int code, void* data, unsigned, void* tag);
    void SysConfigNfyCallbackInternal(int group, int code, void* data);
    void ChooseAudio(const AudioSettings& settings);
    void ChooseFirstSubtitle(const std::string& language);
    void ReapplyAudio();
    void ReapplySubtitles();
    void ChangeSubtitleLanguage();
    void SelectSubtitleIn(const std::string& language);
    void SwitchSubtitlesOff();
    bool ApplySubtitlePlane();
    bool SubtitlePlaneShows() const;
    void SelectNextAudio();
    void AnswerAudioRequest(int code, void* data);
    void GetAudioLanguage(BROWSER_HBBTV_AUDIO_LANG_T& request);
    void SelectAudio(int32_t index);

    // ---- CRGPlayback_display.cpp
    void SetUsrDigestAspectRatio(unsigned char enable);
    void ShowPicture(IKEL_STREAM_RECT_T source, IKEL_STREAM_RECT_T display, bool windowFillsScreen);
    void FollowWithSubtitlePlane(bool windowFillsScreen);

    // ---- CRGPlayback_buffering.cpp
    enum class BufferControlStatus { Initial, PausedMiddleware, Playing };
    enum STRM_RGPB_BUFFER_OPERATE_TYPE { STRM_RGPB_BUFFER_PAUSE, STRM_RGPB_BUFFER_RESUME };

    void EnableBufferControl();
    void DisableBufferControl() { m_fgBufferControlEnable = false; }
    bool SuspendBufferControl();
    void ResumeBufferControl(bool wasOn);
    void SetBufCtrlSwitch(bool on) { m_fgBufCtrlSwitch = on; }
    void SetDurationTime(uint64_t milliseconds) { m_u8DurationTime = milliseconds; }
    uint64_t GetDurationTime() const { return m_u8DurationTime; }
    void SetBufferTime(uint64_t milliseconds);
    static void* GetTimeThread(void* pv_arg);
    void Loop();
    void NotifyBufferStatusInLoop();
    void NotifyCurrentTimeInLoop();
    void HandleBufferControl();
    bool CheckBufferOperate(STRM_RGPB_BUFFER_OPERATE_TYPE operation) const;
    bool HasEnoughToResume() const;
    bool IsBufferedToEnd() const;
    bool IsHlsControlSuspended() const;
    void WatchHlsStall();
    void PauseForBuffering();
    void ResumeAfterBuffering();

    const IKEL_STREAM_TYPE_T m_tKelstreamType;
    const QOS_CALLBACK_T m_pfnQosNotify; // Smooth Streaming only

    // Written once by Init, before any other thread hears of the player. The texts stay until the player is
    // deleted, as a probe that has pinned it may go on reading them after Uninit.
    uint32_t m_tagIdx = 0;
    int32_t m_i4ResW = 0;
    int32_t m_i4ResH = 0;
    std::string m_url;
    std::string m_cookie;
    std::string m_userAgent;
    std::string m_streamProxy;
    std::string m_rootCert;

    // Worker thread.
    IKEL_STREAM_PARAM_T m_tStreamParam {}; // the middleware's to read from the open to the close
    VolumeScaler m_volume {kLog};
    bool m_exit_flag = false;
    std::thread m_loopThread;

    std::mutex m_CmdLock; // the command lock (CRGLock)
    bool m_fgMiddlewareInitialised = true;
    bool m_fgIfCalledOpen = false;
    bool m_fgIfCalledPlay = false; // since the last stop
    bool m_fgKeysGiven = false;    // to the engine, since the open completed
    bool m_fgPauseForBufferingSent = false;
    bool m_fgCache = false;
    double m_CurrentSpeed = 1.0;
    OptionalString m_cProxy;

    // The tracks, under m_CmdLock. Once announced, a component is never deleted here.
    bool m_fgTrackInfoGot = false;
    TrackList m_vVideoComponents;
    TrackList m_vAudioComponents;
    TrackList m_vSubtitleComponents;
    std::vector<uint32_t> m_pAudioTrackIds; // HLS: the middleware's own id at each position

    // The subtitle plane, under m_CmdLock: it shows while the viewer wants subtitles, the page's window fills
    // the screen and the stream runs (ApplySubtitlePlane, which a change of any of the three applies, a play
    // and a stop included). A selection and the setting going on make subtitles wanted; a deselection and the
    // setting going off make them unwanted.
    bool m_fgSubtitlesWanted = false;
    bool m_fgWindowFillsScreen = true; // as the picture does until the page places it

    // Buffer control, under m_CmdLock. Times are milliseconds.
    BufferControlStatus m_statusInBufferControl = BufferControlStatus::Initial;
    bool m_fgNotifyBufferStatus = false;
    bool m_fgPlayedOnce = false; // a play or seek came after the last refill
    bool m_fgBufferFull = false;
    uint64_t m_u8BufferTime = 0;
    uint64_t m_u8LoopBufTime = 0; // as last reported
    uint64_t m_u8LoopCurTime = 0;
    uint64_t m_u8HlsLastTime = 0;
    uint32_t m_u4HlsStallCount = 0;

    // Written with m_CmdLock and m_HandleMutex held, so either keeps the stream open.
    std::mutex m_HandleMutex;
    IKEL_STREAM_HANDLE_T m_hRgHandle = IKEL_STREAM_NO_HANDLE;

    std::mutex CRGMutex;
    std::atomic<STRM_RGPB_STATE_TYPE_T> m_tRGPBState {STRM_RGPB_STATE_UNINIT}; // read without the lock
    // Whether the open failed, and whether the page and the television have heard of it: a player opens
    // once, and a stop does not undo its failure.
    std::optional<OpenFailure> m_openFailure;
    bool m_fgOpenFailureTold = false;
    std::atomic<bool> m_fgOpenFailed {false}; // the same, for a look without the lock
    VIDEO_SIZE_T m_tVideoSize {};
    uint32_t m_fgSendVideoSize = 0; // SEND_VIDESIEZE_FLAG bits

    std::mutex m_NotifyMutex;
    PLAYBACK_CALLBACK_INFO_T m_tCallbackInfo {};

    // The completion lock (CompletionLock), held around no call. Its condition wakes both the commands that
    // wait for a completion and the buffer-control loop, which sleeps on it between passes until it is told
    // to stop.
    std::mutex m_CompletionMutex;
    std::condition_variable m_CompletionCond;
    bool m_fgDone[ASYNC_TO_SYNC_EVENT_COUNT] {};
    bool m_fgLoopStopping = false;

    // Shared with the event thread.
    std::atomic<bool> m_fgOpenCompleted {false}; // the middleware has opened the stream
    std::atomic<bool> m_fgEndReached {false};    // since the last play or seek
    std::atomic<int32_t> m_i4LoopCount {0};
    std::atomic<bool> m_fgError1Seen {false};
    std::atomic<bool> m_fgError2Seen {false};
    std::atomic<bool> m_fgBufferControlEnable {false};
    std::atomic<bool> m_fgBufCtrlSwitch {true};
    std::atomic<uint64_t> m_u8DurationTime {0};

    OneShotTimer m_BufferingTimer;
};
