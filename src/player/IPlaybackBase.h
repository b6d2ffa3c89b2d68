// The contract between a stream and its player.
#pragma once

#include "player/player_events.h"

#include <tvmedia/settings.h>

// What Init receives. The record and its texts are valid during the call only; a text may be NULL.
struct PLAYBACK_INIT_PARAM_T {
    const char* pcUrl;
    const char* pcCookie;
    const char* pcUserAgent;
    const char* pcProxy;
    PLAYBACK_CALLBACK_INFO_T tCallbackInfo;
    int32_t i4ResW; // the browser's resolution
    int32_t i4ResH;
    bool fgReserved;
    void* ptPlaybackParam; // as in STRM_INIT_PARAM_T
    const char* pcMimeType;
    bool fg_skip_id3_parse;
    bool fg_skip_shortcast_parse;
    uint32_t u4PlayerTag; // what the player gives the platform in place of its address
    const char* pcRootCA;
};
TV_PIN_SIZE(PLAYBACK_INIT_PARAM_T, 56);
TV_PIN_FIELD(PLAYBACK_INIT_PARAM_T, pcCookie, 4);
TV_PIN_FIELD(PLAYBACK_INIT_PARAM_T, pcUserAgent, 8);
TV_PIN_FIELD(PLAYBACK_INIT_PARAM_T, pcProxy, 12);
TV_PIN_FIELD(PLAYBACK_INIT_PARAM_T, tCallbackInfo.pfnNotify, 16);
TV_PIN_FIELD(PLAYBACK_INIT_PARAM_T, tCallbackInfo.pvAppTag, 20);
TV_PIN_FIELD(PLAYBACK_INIT_PARAM_T, i4ResW, 24);
TV_PIN_FIELD(PLAYBACK_INIT_PARAM_T, i4ResH, 28);
TV_PIN_FIELD(PLAYBACK_INIT_PARAM_T, fgReserved, 32);
TV_PIN_FIELD(PLAYBACK_INIT_PARAM_T, ptPlaybackParam, 36);
TV_PIN_FIELD(PLAYBACK_INIT_PARAM_T, pcMimeType, 40);
TV_PIN_FIELD(PLAYBACK_INIT_PARAM_T, fg_skip_id3_parse, 44);
TV_PIN_FIELD(PLAYBACK_INIT_PARAM_T, fg_skip_shortcast_parse, 45);
TV_PIN_FIELD(PLAYBACK_INIT_PARAM_T, u4PlayerTag, 48);
TV_PIN_FIELD(PLAYBACK_INIT_PARAM_T, pcRootCA, 52);

// The video's window in browser pixels.
struct STRM_RECT {
    int32_t i4X;
    int32_t i4Y;
    int32_t i4Width;
    int32_t i4Height;
    int32_t i4ResW;
    int32_t i4ResH;
};
TV_PIN_SIZE(STRM_RECT, 24);
TV_PIN_FIELD(STRM_RECT, i4Height, 12);
TV_PIN_FIELD(STRM_RECT, i4ResH, 20);

// Every operation runs on the stream's worker thread, except Abort and GetLinkSpeed. None has a result: a
// player reports what happens through the callback of its init record. An operation that a player does not
// override says so on standard error and leaves its out-parameter alone.
class IPlaybackBase {
public:
    virtual ~IPlaybackBase() = default;

    // Init, Play and SeekPlay may block until the platform has completed them.
    virtual void Init(void* pInitParam) = 0; // PLAYBACK_INIT_PARAM_T*
    virtual void Uninit() = 0;
    virtual void Play(void* pStartPaused) = 0; // bool*
    virtual void Pause() = 0;
    virtual void Resume() = 0;
    virtual void Stop() = 0;

    // Any thread, at any time after construction, also before Init and more than once. Ends the operation
    // that is waiting for the platform, and keeps every later one from waiting, until Stop.
    virtual void Abort() = 0;
    virtual bool GetfgAbort() { return false; }

    virtual void AttachSource(void* source); // UVABackend::SourceDescription*
    virtual void RemoveSource(unsigned long sourceId);
    virtual void SetKeySystem(const char* keySystem);
    virtual void WriteData(void* data);     // PLUGIN_WRITEDATA_T*; a player that overrides it deletes pEv
    virtual void SetClipRect(void* rect);   // PLUGIN_RECT_T*
    virtual void SetPlaySpeed(void* pRate); // double*
    virtual void SetVolume(double factor);
    virtual void SeekPlay(double seconds);
    // A seek that a later one, queued behind it, replaces: only the last of a burst moves the playback. It
    // comes in its turn among the operations, and does nothing unless the player has something to withdraw.
    virtual void SeekReplaced(double /*seconds*/) { }
    // A seek that the stream refuses, as it is stopped; replaced or not. Likewise, in its turn: a player that
    // is fed withdraws what it has asked for, from where the next play goes on.
    virtual void SeekRefused() { }
    virtual void GetBufferTime(void* value);
    virtual void SetDisplayRectangle(void* rect) = 0; // STRM_RECT*
    virtual void SetHttpProxy(const char* proxy);
    virtual void SetCookie(const char* cookie);
    virtual void SelectComponent(void* component); // UVABackend::AVComponent*, perhaps a stale one
    virtual void UnselectComponent(void* component);
    virtual void GetBitrate(unsigned* pBitrate);
    virtual void GetLinkSpeed(unsigned* pSpeed); // statistics thread
    virtual void GetTrackInfo();
    virtual void ChangeTrackInfo(unsigned index);
    virtual void SetCloseCaptionAttribute(ZEP_CC_SETTING_T* setting);
    virtual void SetLoop(int count);
    virtual void SetCache(bool enable);
    virtual void SetVisible(bool visible);
    virtual void MemoryLoop();
    virtual void SetExitFlag(bool isExit);
};
