#pragma once

#include "player/IPlaybackBase.h"
#include "push_player/AppMasterPlayback.h"

#include <tvmedia/requests.h>

#include <atomic>
#include <memory>

enum STRM_PUSH_STATE_TYPE_T : int32_t {
    STRM_PUSH_STATE_INITIAL = 0,
    STRM_PUSH_STATE_STOPPED = 1,
    STRM_PUSH_STATE_INITED = 2,
    STRM_PUSH_STATE_PLAYING = 3,
    STRM_PUSH_STATE_PAUSED = 4,
};

// The player of a stream that the page feeds. It hands each request to its engine, and turns the engine's
// events into the stream's. A request that fails is logged and leaves the state as it was.
class PushPlayback : public IPlaybackBase {
public:
    explicit PushPlayback(void* pInitParam); // STRM_INIT_PARAM_T*, read during the call only

    void Init(void* pInitParam) override;
    void Uninit() override;
    void Play(void* pStartPaused) override;
    void Pause() override;
    void Resume() override;
    void Stop() override;
    void Abort() override;
    void AttachSource(void* pParam) override;
    void RemoveSource(unsigned long sourceId) override;
    void SetKeySystem(const char* keySystem) override;
    void WriteData(void* pParam) override;
    void SetClipRect(void* pParam) override;
    void SetPlaySpeed(void* pRate) override;
    void SetVolume(double factor) override;
    void SeekPlay(double seconds) override;
    void SeekReplaced(double seconds) override;
    void SeekRefused() override;
    void SetDisplayRectangle(void* pSetRectangle) override;
    void SetHttpProxy(const char* pcProxy) override;
    void SetCookie(const char* cookie) override;

    void GetRGPBState(STRM_PUSH_STATE_TYPE_T* pState) const;

    // The engine's way back, on the worker thread and on the platform player's. The tag is the push player.
    static PUSH_PLAYBACK_RET_T PlaybackNtfCbk(PUSH_PLAYBACK_EVENT_T event, void* tag, void* data);

private:
    static constexpr size_t kProxySize = 1024;

    // True when there is an engine, and it succeeds.
    template<typename Operation, typename... Arguments>
    bool Engine(Operation operation, Arguments... arguments)
    {
        return m_pAppMaster && (m_pAppMaster.get()->*operation)(arguments...) == PUSH_PLAYBACK_RET_OK;
    }

    void SetRGPBState(STRM_PUSH_STATE_TYPE_T state);
    bool CheckRectValid(STRM_RECT* pSetRectangle) const;
    void SetEngineWindow(const PLUGIN_RECT_T& window);
    void SetUsrDigestAspectRatio(unsigned char windowed);

    void Translate(PUSH_PLAYBACK_EVENT_T event, const void* data) const;
    void NotifyError(uint32_t u4ErrorType) const;
    void Notify(BROWSER_PLUGIN_EVENT_T event, void* pData) const;

    PLAYBACK_CALLBACK_INFO_T m_tCallbackInfo {}; // written once, before the engine can report
    int32_t m_i4ResW = 0;
    int32_t m_i4ResH = 0;
    char m_acProxy[kProxySize] {};
    std::atomic<STRM_PUSH_STATE_TYPE_T> m_tRGPBState {STRM_PUSH_STATE_INITIAL}; // Abort reads it
    _PLAYBACK_TYPE_E m_tPlaybackType;
    MseInitParam m_tInitInfo {};
    std::unique_ptr<AppMasterPlayback> m_pAppMaster; // last, as it may report until it is destroyed
};
