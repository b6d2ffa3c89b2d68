// The contract between the push player and its engine.
#pragma once

#include <tvmedia/mse_playback_param.h>

enum PUSH_PLAYBACK_RET_T : int32_t {
    PUSH_PLAYBACK_RET_FAIL = 0,
    PUSH_PLAYBACK_RET_OK = 1,
};

// The comment on an event says what its data points to, during the call only.
enum PUSH_PLAYBACK_EVENT_T : int32_t {
    PUSH_PLAYBACK_CURRENTTIME = 0, // double: seconds
    PUSH_PLAYBACK_SEEK_DONE = 1,
    PUSH_PLAYBACK_SETKEYSYSTEM_DONE = 2,
    PUSH_PLAYBACK_VIDEORESIZE = 3, // VIDEO_SIZE_T
    PUSH_PLAYBACK_EOS = 4,
    PUSH_PLAYBACK_ERROR = 5,              // uint32_t: a PUSH_PLAYBACK_ERROR_TYPE_T
    PUSH_PLAYBACK_SOURCE_TYPE = 6,        // uint32_t: PUSH_PLAYBACK_SOURCE_FLAG_T bits
    PUSH_PLAYBACK_UPDATE_BUFFER_TIME = 7, // uint32_t: the end of the buffered data, in milliseconds
};

enum PUSH_PLAYBACK_ERROR_TYPE_T : uint32_t {
    PUSH_PLAYBACK_ERROR_OTHER = 0,
    PUSH_PLAYBACK_ERROR_TYPE1 = 1,
    PUSH_PLAYBACK_ERROR_TYPE2 = 2,
    PUSH_PLAYBACK_ERROR_TYPE3 = 3,
};

enum PUSH_PLAYBACK_SOURCE_FLAG_T : uint32_t {
    PUSH_PLAYBACK_SOURCE_AUDIO = 0x01,
    PUSH_PLAYBACK_SOURCE_VIDEO = 0x10,
};

// The owner's ear, called on the worker thread and on the platform player's. Its result is ignored.
using PUSH_PLAYBACK_CALLBACK_T = PUSH_PLAYBACK_RET_T (*)(PUSH_PLAYBACK_EVENT_T event, void* tag, void* data);

// What eInit receives.
struct MseInitParam {
    MSE_PLAYBACK_PARAM_T* ptPlaybackParam;
    PUSH_PLAYBACK_CALLBACK_T pfnNotify;
    void* pvTag;
};

// Every operation runs on the stream's worker thread: eInit first, and eStop before eUninit. One that an
// engine does not override says so on standard error, and succeeds.
class AppMasterPlayback {
public:
    virtual ~AppMasterPlayback() = default;

    virtual PUSH_PLAYBACK_RET_T eInit(void* pMseParam); // MseInitParam*
    virtual PUSH_PLAYBACK_RET_T eUninit();
    virtual PUSH_PLAYBACK_RET_T ePlay();
    virtual PUSH_PLAYBACK_RET_T ePause();
    virtual PUSH_PLAYBACK_RET_T eStop();
    virtual PUSH_PLAYBACK_RET_T eAbort();
    virtual PUSH_PLAYBACK_RET_T eSetKeySystem(const char* keySystem);
    virtual PUSH_PLAYBACK_RET_T eAttachSource(void* source); // UVABackend::SourceDescription*
    virtual PUSH_PLAYBACK_RET_T eRemoveSource(unsigned long sourceId);
    virtual PUSH_PLAYBACK_RET_T eWriteData(void* data);     // PLUGIN_WRITEDATA_T*; an override deletes pEv
    virtual PUSH_PLAYBACK_RET_T eSetClipRect(void* rect);   // PLUGIN_RECT_T*
    virtual PUSH_PLAYBACK_RET_T eSetPlaySpeed(void* pRate); // double*
    virtual PUSH_PLAYBACK_RET_T eSetVolume(double factor);
    virtual PUSH_PLAYBACK_RET_T eSeekPlay(double seconds);
    virtual PUSH_PLAYBACK_RET_T eSetVideoWindow(int x, int y, int w, int h); // in 1/10000 of the screen
    virtual PUSH_PLAYBACK_RET_T eSeekReplaced(double seconds); // a seek that a later one replaces
    virtual PUSH_PLAYBACK_RET_T eSeekRefused();                // a seek on a stopped stream
};
