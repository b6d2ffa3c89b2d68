#pragma once

#include "player/volume_scaler.h"
#include "push_player/AppMasterPlayback.h"
#include "support/log_components.h"

#include <tvmedia/requests.h>
#include <tvplatform/mse_buffers.h>
#include <tvplatform/mse_player.h>

#include <array>
#include <map>
#include <optional>

// The media-source engine. It asks the browser for each source's frames, queues them, and serves them to the
// platform player in the order of their times.
//
// The worker runs the e* operations, and the platform player's thread rGetNextFrame and vEventNotify. Two
// locks keep them apart, taken in this order:
// - The PlaybackHost mutex is held for a whole pull, seek or stop, so only a pull takes from a queue's head.
// - m_lock guards what the two threads share. It is never held while the browser, the owner or the platform
//   player is called: an answer can be queued while its request is still being handed over.
class MsePlayback : public AppMasterPlayback, public PlaybackHost {
public:
    explicit MsePlayback(void* pParam); // STRM_INIT_PARAM_T*
    ~MsePlayback() override;

    PUSH_PLAYBACK_RET_T eInit(void* pMseParam) override;
    PUSH_PLAYBACK_RET_T eUninit() override;
    PUSH_PLAYBACK_RET_T ePlay() override;
    PUSH_PLAYBACK_RET_T ePause() override;
    PUSH_PLAYBACK_RET_T eStop() override;
    PUSH_PLAYBACK_RET_T eSetKeySystem(const char* keySystem) override;
    PUSH_PLAYBACK_RET_T eAttachSource(void* pSourceDesc) override;
    PUSH_PLAYBACK_RET_T eWriteData(void* pWrite) override;
    PUSH_PLAYBACK_RET_T eSetClipRect(void* rect) override;
    PUSH_PLAYBACK_RET_T eSetPlaySpeed(void* pRate) override;
    PUSH_PLAYBACK_RET_T eSetVolume(double factor) override;
    PUSH_PLAYBACK_RET_T eSeekPlay(double position) override;
    PUSH_PLAYBACK_RET_T eSetVideoWindow(int x, int y, int w, int h) override;
    PUSH_PLAYBACK_RET_T eSeekReplaced(double position) override;
    PUSH_PLAYBACK_RET_T eSeekRefused() override;

    // Neither of the two removes anything.
    using AppMasterPlayback::eRemoveSource;
    virtual PUSH_PLAYBACK_RET_T eRemoveSource(unsigned int sourceId);

    Frame rGetNextFrame() override;
    void vEventNotify(_MSE_NFY_EVENT_TYPE_T type, _MSE_NFY_EVENT_DATA_T* data) override;

    // Asks the browser anew.
    UVADRMBackend* rGetDrmBackendHandle();

private:
    enum State : int32_t { CREATED = 0, INITIALISED = 2, PLAYING = 3, PAUSED = 4 };
    using Lock = std::unique_lock<std::mutex>;

    static constexpr const LogComponent& kLog = kMseLog;
    static constexpr unsigned kRequestWhenEmpty = 100; // frames

    // A function that takes the Lock is entered and left with it held, but gives it up in between.

    // Sources
    void AddInitialSources(MSE_PLAYBACK_PARAM_T& param);
    PUSH_PLAYBACK_RET_T eAddSource(UVABackend::SourceDescription* description);
    PUSH_PLAYBACK_RET_T AnnounceSeekPosition(sbuffer& buffer);
    std::vector<sbuffer*> SourceBuffers();
    void vRemoveSouces();
    void vRemoveSouceBuffers();

    // Requests and their answers
    PUSH_PLAYBACK_RET_T eRequestData(Lock& lock, sbuffer* buffer, unsigned count);
    sbuffer* BufferAwaitingWrite(uint32_t sourceId);                           // with m_lock held
    std::optional<uint32_t> BufferedTimeToReport(const sbuffer& buffer) const; // likewise
    bool StoreAnswer(Lock& lock, sbuffer& buffer, const UVAWriteDataEvent& event, WRITE_DATA_STATUS_T status);
    PUSH_PLAYBACK_RET_T eCancelDataRequest(sbuffer* buffer, double position);
    PUSH_PLAYBACK_RET_T eCancelDataRequestAll(double position);

    // Frames
    Frame PullFrame();
    void RefillEmptyBuffers(Lock& lock);
    void RefillIfLow(Lock& lock, sbuffer& buffer);
    bool TakeEndOfStream();              // with m_lock held
    sbuffer* prSelectNextSourceBuffer(); // likewise, and with no queue empty
    Frame ServeHead(Lock lock, sbuffer& buffer);
    bool IsDecryptedHead(uint32_t sourceId, const sbuffer::Entry& head) const;
    void PopHead(sbuffer& buffer);

    // Control
    bool CreatePlatformPlayer();
    void RewindTo(double position, bool seekAwaited);
    void SeekPlatformPlayer(double position);
    void NotifySeekCompleted();
    PUSH_PLAYBACK_RET_T eRestoreVolume();

    // Events
    void HandleEvent(_MSE_NFY_EVENT_TYPE_T type, _MSE_NFY_EVENT_DATA_T* data);
    void OnCurrentTime(double seconds);
    void OnVideoSize(int32_t width, int32_t height, double aspect);
    bool SeekAwaited();
    void NotifyOwner(PUSH_PLAYBACK_EVENT_T event, void* data);

    // Hands over an event from `new (std::nothrow)`, and answers what the browser does. A missing event, a
    // missing client and an exception are all refusals.
    int SendToBrowser(UVAEvent* event);

    UVAClient* m_pUVAClient = nullptr; // set once

    // The worker's own
    State m_tMSEPBState = CREATED;
    std::unique_ptr<PlaybackInterface> m_pPlatform; // from ePlay to eStop
    std::string m_strKeySystem;
    MseStreamInfo m_tStreamInfo {};
    std::optional<PLUGIN_RECT_T> m_tVideoWindow; // the element's last, which each platform player is given
    VolumeScaler m_volume {kLog};

    // The pull's own: a decryptor for each stream type, and for each source the frame at its head that has
    // been decrypted in place but not handed over, which a second pass would garble.
    std::array<std::unique_ptr<FrameDecryptor>, 2> m_pFrameDecryptor;
    std::map<uint32_t, std::weak_ptr<UVADecoderBuffer>> m_decryptedHeads;

    // Under m_lock, as is all of a source buffer but its id. No source goes before the engine does.
    std::mutex m_lock;
    PUSH_PLAYBACK_CALLBACK_T m_pfnNotify = nullptr;
    void* m_pvNotifyTag = nullptr;
    std::map<uint32_t, std::unique_ptr<media_source>> m_mapSources;
    std::map<uint32_t, std::unique_ptr<sbuffer>> m_mapSourceBuffers;
    UVADRMBackend* m_pDrmBackend = nullptr;
    sbuffer* m_pAnswering = nullptr; // whose write is being copied: a refusal meanwhile leaves the request
    bool m_fgAllEosSent = false;
    // From a replaced seek to the one that replaces it. The platform player has not moved, and what it
    // reports meanwhile is not where the playback will be.
    bool m_fgSeekAwaited = false;
    double m_dSeekPostion = 0; // seconds
    double m_dCurTime = 0;
    VIDEO_SIZE_T m_tVideoSize {};
};
