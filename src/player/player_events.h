// What a player tells its stream.
#pragma once

#include <tvmedia/notifications.h>

// The comment on an event names the member of the event record's uData that goes with it.
enum BROWSER_PLUGIN_EVENT_T : int32_t {
    BROWSER_PLUGIN_EVENT_DURATION_CHANGED = 3,   // u8TimeMs
    BROWSER_PLUGIN_EVENT_TIME_UPDATE = 4,        // u8TimeMs
    BROWSER_PLUGIN_EVENT_UPDATE_BUFFER_TIME = 5, // u8TimeMs
    BROWSER_PLUGIN_EVENT_PLAYBACK_ERROR = 11,    // i4Code, a PLAYBACK_ERROR_TYPE_T
    BROWSER_PLUGIN_EVENT_PLAY_END = 12,
    BROWSER_PLUGIN_EVENT_EOF = 13,
    BROWSER_PLUGIN_EVENT_PLAY_DONE = 15,
    BROWSER_PLUGIN_EVENT_SEEK_DONE = 16,
    BROWSER_PLUGIN_EVENT_PAUSEFORBUFFERING = 17,
    BROWSER_PLUGIN_EVENT_PLAYAFTERBUFFERING = 18,
    BROWSER_PLUGIN_EVENT_PLAYBACK_DECODE_ERROR = 19, // i4Code
    BROWSER_PLUGIN_EVENT_PLAYBACK_NOT_SUPPORT = 20,  // i4Code
    BROWSER_PLUGIN_EVENT_VIDEO_RESIZE = 21,          // tVideoSize
    BROWSER_PLUGIN_EVENT_SETKEYSYSTEM_DONE = 23,
    BROWSER_PLUGIN_EVENT_COMPONENT_CHANGED = 24, // tComponent
    BROWSER_PLUGIN_EVENT_TRACKS_CHANGED = 26,
    BROWSER_PLUGIN_EVENT_TRACK_ADDED = 27,           // tComponent
    BROWSER_PLUGIN_EVENT_PROGRAM_DATE_TIME = 28,     // pcProgramDateTime
    BROWSER_PLUGIN_EVENT_TRACK_REMOVED = 29,         // tComponent
    BROWSER_PLUGIN_EVENT_CONTENT_TYPE = 30,          // i4ContentType, outside uData
    BROWSER_PLUGIN_EVENT_SEEKABLE_RANGE = 31,        // tRange
    BROWSER_PLUGIN_EVENT_BITRATE_TRACK_CHANGED = 32, // u4Value: the new video track
    BROWSER_PLUGIN_EVENT_DRM_ERROR = 33,             // i4Code, a DRM_ERROR_TYPE_T
    BROWSER_PLUGIN_EVENT_BUFFER_IDLE = 34,
    BROWSER_PLUGIN_EVENT_AUDIO_ONLY = 35,
    BROWSER_PLUGIN_EVENT_AWA_PLAYBACK_ERROR = 36, // i4Code, a ZEP_AWA_PLAYBACK_ERROR_TYPE_T
    BROWSER_PLUGIN_EVENT_MSS_NETWORK_ERROR = 38,
    BROWSER_PLUGIN_EVENT_MEMORYLOOP = 39,
    BROWSER_PLUGIN_EVENT_UNINIT = 41,
    BROWSER_PLUGIN_EVENT_SPEED_CHANGED = 42,    // dfRate
    BROWSER_PLUGIN_EVENT_MAX_PLAYOUT_RATE = 43, // u4Value
};

// The stream's ear. A player calls it from any thread and with a record that the stream may change. It never
// calls back into the player: work on the player goes to the worker as a command.
struct PLAYBACK_CALLBACK_INFO_T {
    int (*pfnNotify)(BROWSER_PLUGIN_EVENT_T event, void* pvAppTag, _PLAYBACK_NTF_DATA_T* data);
    void* pvAppTag; // the stream's tag, not a pointer
};
