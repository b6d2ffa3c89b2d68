// What a stream tells its host.
#pragma once

#include <tvplatform/media_sdk.h>

// The comment on a code names the member of the event record's uData that goes with it.
enum CHUV_NFY_TYPE_T : int32_t {
    CHUV_NFY_PLAYBACK_ERROR_UNSPECIFIED = 0, // no record: the pointer is NULL
    CHUV_NFY_PLAYBACK_ERROR = 1,             // i4Code, a PLAYBACK_ERROR_TYPE_T
    CHUV_NFY_PLAYBACK_ERROR_TIMEOUT = 2,     // i4Code
    CHUV_NFY_PLAYBACK_ERROR_TYPE5 = 3,       // i4Code
    CHUV_NFY_DRM_ERROR_TYPE1 = 5,            // i4Code, a DRM_ERROR_TYPE_T
    CHUV_NFY_DRM_ERROR_TYPE4 = 6,            // i4Code
    CHUV_NFY_DRM_ERROR = 7,                  // i4Code
    CHUV_NFY_PLAYBACK_NOT_SUPPORT = 8,       // i4Code
    CHUV_NFY_PLAYBACK_DECODE_ERROR = 9,      // i4Code
    CHUV_NFY_UNINIT = 10,                    // never arrives: the callback is taken away first
    CHUV_NFY_SPEED_CHANGED = 11,             // dfRate
    CHUV_NFY_TIME_UPDATE = 13,               // u8TimeMs: the position
    CHUV_NFY_PLAY_END = 14,
    CHUV_NFY_SEEK_DONE = 15,          // once for a burst of seeks
    CHUV_NFY_UPDATE_BUFFER_TIME = 16, // u8TimeMs
    CHUV_NFY_VIDEO_RESIZE = 17,       // tVideoSize
    CHUV_NFY_PAUSEFORBUFFERING = 18,
    CHUV_NFY_PLAYAFTERBUFFERING = 19,
    CHUV_NFY_COMPONENT_CHANGED = 20, // tComponent: its active mark has changed
    CHUV_NFY_TRACK_ADDED = 21,       // tComponent
    CHUV_NFY_TRACK_REMOVED = 22,     // tComponent
    CHUV_NFY_PROGRAM_DATE_TIME = 23, // dfDateTimeMs
    CHUV_NFY_CONTENT_TYPE = 24,      // i4ContentType, outside uData
    CHUV_NFY_SEEKABLE_RANGE = 25,    // tRange
    CHUV_NFY_SETKEYSYSTEM_DONE = 26,
    CHUV_NFY_MAX_PLAYOUT_RATE = 28, // u4Value
    CHUV_NFY_BUFFER_IDLE = 29,
};

enum PLAYBACK_ERROR_TYPE_T : int32_t {
    PLAYBACK_ERROR_GENERAL = 0,
    PLAYBACK_ERROR_TYPE1 = 1,
    PLAYBACK_ERROR_TIMEOUT = 2,
    PLAYBACK_ERROR_BAD_REQUEST = 3, // also an open that failed
    PLAYBACK_ERROR_TYPE5 = 5,
};

enum DRM_ERROR_TYPE_T : int32_t {
    DRM_ERROR_GENERAL = 0,
    DRM_ERROR_TYPE1 = 1,
    DRM_ERROR_TYPE4 = 4,
};

struct VIDEO_SIZE_T {
    double dfDuration; // seconds; infinity for a stream without an end
    int32_t i4Width;
    int32_t i4Height;
    double dfAspect; // of a pixel
};
TV_PIN_SIZE(VIDEO_SIZE_T, 24);
TV_PIN_FIELD(VIDEO_SIZE_T, i4Width, 8);
TV_PIN_FIELD(VIDEO_SIZE_T, i4Height, 12);
TV_PIN_FIELD(VIDEO_SIZE_T, dfAspect, 16);

// The event record. Whatever an event does not use is zero.
struct _PLAYBACK_NTF_DATA_T {
    uint32_t u4Reserved;
    int32_t i4ContentType;
    union {
        VIDEO_SIZE_T tVideoSize; // first and largest, so that `{}` zeroes every member
        uint64_t u8TimeMs;
        struct {
            uint64_t u8StartMs;
            uint64_t u8EndMs;
        } tRange;
        int32_t i4Code;
        uint32_t u4Value;
        double dfRate;
        double dfDateTimeMs;           // since 1970
        const char* pcProgramDateTime; // inside the library only
        uint8_t u1Flag;                // 0 with CHUV_NFY_SEEK_DONE
        // The library never deletes a component that it has announced. The host may, once the stream's
        // destroy has returned.
        struct {
            uint8_t u1Flag; // always 1
            UVABackend::AVComponent* pComponent;
        } tComponent;
    } uData;
};
TV_PIN_SIZE(_PLAYBACK_NTF_DATA_T, 32);
TV_PIN_FIELD(_PLAYBACK_NTF_DATA_T, i4ContentType, 4);
TV_PIN_FIELD(_PLAYBACK_NTF_DATA_T, uData, 8);
TV_PIN_FIELD(_PLAYBACK_NTF_DATA_T, uData.tRange.u8EndMs, 16);
TV_PIN_FIELD(_PLAYBACK_NTF_DATA_T, uData.tComponent.u1Flag, 8);
TV_PIN_FIELD(_PLAYBACK_NTF_DATA_T, uData.tComponent.pComponent, 12);

// The host's notify callback. `tag` is the one of the new-stream request; `data` is valid during the call.
//
// It runs on the stream's worker thread or on a thread of the platform, one call of a stream at a time, and
// never once the stream's tear-down has returned. A tear-down holds the manager lock while it waits for a
// call in progress, so the callback MUST NOT call a function that takes the manager lock, nor wait for a
// thread that does: it hands its work to another thread.
using CHUV_NOTIFY_CALLBACK_T = void (*)(CHUV_NFY_TYPE_T code, void* tag, _PLAYBACK_NTF_DATA_T* data);
