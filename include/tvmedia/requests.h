// The records of the requests in stream_manager.h.
//
// The host owns each record, which is read during the call only; what its pointers point to is noted with
// each. hPlugin is any value by which the host knows its media element; the library never looks behind it.
#pragma once

#include <tvmedia/notifications.h>
#include <tvmedia/playback_param.h>
#include <tvplatform/media_sdk.h>

// Every text may be NULL, and is copied.
struct ZEP_STRM_MGR_INIT_T {
    uint8_t u1Reserved1;
    bool fgIsExternalPlayer;
    uint8_t u1Reserved2;
    bool fgNotifyVideoRect;  // report every window through vZep_NotifyVideoRect
    int32_t i4ShrinkPercent; // the video's size in its element; 100 fills it
    const char* pcPWDID;     // 15 characters are kept
    const char* pcARID;      // 63 characters are kept
    uint32_t u4Reserved;
    const char* pcCAFile;
    const char* pcCAPath;
    const char* pcUserAgent;
    uint32_t ui4Width; // the browser's resolution, in which windows are measured
    uint32_t ui4Height;
};
TV_PIN_SIZE(ZEP_STRM_MGR_INIT_T, 40);
TV_PIN_FIELD(ZEP_STRM_MGR_INIT_T, fgIsExternalPlayer, 1);
TV_PIN_FIELD(ZEP_STRM_MGR_INIT_T, fgNotifyVideoRect, 3);
TV_PIN_FIELD(ZEP_STRM_MGR_INIT_T, i4ShrinkPercent, 4);
TV_PIN_FIELD(ZEP_STRM_MGR_INIT_T, pcPWDID, 8);
TV_PIN_FIELD(ZEP_STRM_MGR_INIT_T, pcARID, 12);
TV_PIN_FIELD(ZEP_STRM_MGR_INIT_T, pcCAFile, 20);
TV_PIN_FIELD(ZEP_STRM_MGR_INIT_T, pcCAPath, 24);
TV_PIN_FIELD(ZEP_STRM_MGR_INIT_T, pcUserAgent, 28);
TV_PIN_FIELD(ZEP_STRM_MGR_INIT_T, ui4Width, 32);
TV_PIN_FIELD(ZEP_STRM_MGR_INIT_T, ui4Height, 36);

enum PLUGIN_TYPE_E : int32_t { PLUGIN_TYPE_HUV = 3 };

struct PLUGIN_NEW_PLUGIN_T {
    uint32_t u4WindowId;
    void* hPlugin;
    const char* pcMimeType; // copied; NULL or empty takes the playback profile's
    uint8_t au1Reserved1[12];
    bool fgAutoStart;
    uint8_t au1Reserved2[7];
    PLUGIN_TYPE_E ePluginType;
};
TV_PIN_SIZE(PLUGIN_NEW_PLUGIN_T, 36);
TV_PIN_FIELD(PLUGIN_NEW_PLUGIN_T, hPlugin, 4);
TV_PIN_FIELD(PLUGIN_NEW_PLUGIN_T, pcMimeType, 8);
TV_PIN_FIELD(PLUGIN_NEW_PLUGIN_T, fgAutoStart, 24);
TV_PIN_FIELD(PLUGIN_NEW_PLUGIN_T, ePluginType, 32);

// The texts are copied. The parameters, the tag and the client must live until the stream is torn down, or
// until the request that gives it another medium has returned.
struct PLUGIN_NEW_STREAM_T {
    void* hPlugin;
    uint32_t u4WindowId;
    const char* pcUrl;
    const char* pcCookie;    // NULL or empty for none
    const char* pcUserAgent; // NULL takes the manager's
    uint8_t au1Reserved1[28];
    _PLAYBACK_TYPE_E ePlayerType;
    void* ptPlaybackParam; // a PLAYBACK_PARAM_T, or NULL; a fed stream needs an MSE_PLAYBACK_PARAM_T
    bool fgAppMaster;      // the page feeds the stream, whatever ePlayerType says
    uint8_t au1Reserved2[3];
    CHUV_NOTIFY_CALLBACK_T pfnBackendNotify;
    void* pvBackendTag;
    // Fed streams only. Its handleEvent runs on the library's and the platform's threads, and a tear-down
    // waits for it: it must hand its answer to another thread, and never call the manager from within.
    UVAClient* pvHostClient;
};
TV_PIN_SIZE(PLUGIN_NEW_STREAM_T, 72);
TV_PIN_FIELD(PLUGIN_NEW_STREAM_T, u4WindowId, 4);
TV_PIN_FIELD(PLUGIN_NEW_STREAM_T, pcUrl, 8);
TV_PIN_FIELD(PLUGIN_NEW_STREAM_T, pcCookie, 12);
TV_PIN_FIELD(PLUGIN_NEW_STREAM_T, pcUserAgent, 16);
TV_PIN_FIELD(PLUGIN_NEW_STREAM_T, ePlayerType, 48);
TV_PIN_FIELD(PLUGIN_NEW_STREAM_T, ptPlaybackParam, 52);
TV_PIN_FIELD(PLUGIN_NEW_STREAM_T, fgAppMaster, 56);
TV_PIN_FIELD(PLUGIN_NEW_STREAM_T, pfnBackendNotify, 60);
TV_PIN_FIELD(PLUGIN_NEW_STREAM_T, pvBackendTag, 64);
TV_PIN_FIELD(PLUGIN_NEW_STREAM_T, pvHostClient, 68);

struct PLUGIN_DESTROY_PLUGIN_T {
    uint32_t u4WindowId;
    void* hPlugin;
    bool fgSuspend; // changes only the log: a suspended plug-in is destroyed too
};
TV_PIN_SIZE(PLUGIN_DESTROY_PLUGIN_T, 12);
TV_PIN_FIELD(PLUGIN_DESTROY_PLUGIN_T, hPlugin, 4);
TV_PIN_FIELD(PLUGIN_DESTROY_PLUGIN_T, fgSuspend, 8);

struct PLUGIN_SEEK_T {
    void* hPlugin;
    double dfSeconds;
};
TV_PIN_SIZE(PLUGIN_SEEK_T, 16);
TV_PIN_FIELD(PLUGIN_SEEK_T, dfSeconds, 8);

struct PLUGIN_TRICKPLAY_T {
    void* hPlugin;
    double dfRate; // 1.0 is normal, a negative one plays backwards
};
TV_PIN_SIZE(PLUGIN_TRICKPLAY_T, 16);
TV_PIN_FIELD(PLUGIN_TRICKPLAY_T, dfRate, 8);

struct PLUGIN_VOLUME_T {
    void* hPlugin;
    double dfFactor; // of the volume that the viewer has set
};
TV_PIN_SIZE(PLUGIN_VOLUME_T, 16);
TV_PIN_FIELD(PLUGIN_VOLUME_T, dfFactor, 8);

struct PLUGIN_TRACK_T {
    void* hPlugin;
    UVABackend::AVComponent* pComponent; // one that the stream announced
};
TV_PIN_SIZE(PLUGIN_TRACK_T, 8);
TV_PIN_FIELD(PLUGIN_TRACK_T, pComponent, 4);

struct PLUGIN_KEYSYSTEM_T {
    void* hPlugin;
    const char* pcKeySystem; // NOT copied: keep it until CHUV_NFY_SETKEYSYSTEM_DONE or the tear-down
};
TV_PIN_SIZE(PLUGIN_KEYSYSTEM_T, 8);
TV_PIN_FIELD(PLUGIN_KEYSYSTEM_T, pcKeySystem, 4);

struct PLUGIN_ATTACHSOURCE_T {
    void* hPlugin;
    UVABackend::SourceDescription* pSource; // stays the host's and is NOT copied: keep it until the tear-down
};
TV_PIN_SIZE(PLUGIN_ATTACHSOURCE_T, 8);
TV_PIN_FIELD(PLUGIN_ATTACHSOURCE_T, pSource, 4);

struct PLUGIN_REMOVESOURCE_T {
    void* hPlugin;
    uint32_t u4SourceId;
};
TV_PIN_SIZE(PLUGIN_REMOVESOURCE_T, 8);
TV_PIN_FIELD(PLUGIN_REMOVESOURCE_T, u4SourceId, 4);

// Any other value counts as an error too.
enum WRITE_DATA_STATUS_T : int32_t {
    WRITE_DATA_OK = 0,
    WRITE_DATA_EOS = 1,
    WRITE_DATA_ERROR = 2,
};

// The one answer to a source's open NeedMSEDataEvent; a write for a source that has none is dropped. A write
// does not say which request it answers: it is taken for the one that is open when its turn comes among the
// requests. A seek withdraws the open requests with a CancelDataRequestsEvent, and an answer that comes after
// it would pass for that of the next request. So the library keeps to this:
// - Every vStrmMgr_Seek that is queued sends each source attached before it one cancellation, in its turn
//   among the requests, whatever becomes of the seek: one that moves the playback, at its position (0 for a
//   negative one or NaN); one that a later seek replaces, at its own position, though only the last of a
//   burst moves the playback; one that a stopped stream refuses, at the position where the next play goes on,
//   for the playback does not move.
// - Nothing else withdraws a request. A stop, a play, a pause or a window, whoever asks for it, leaves the
//   open requests and the queued answers as they are, and a play after a stop goes on from there.
// - A source attached after a seek may be sent one cancellation before its first request. It says where the
//   source begins, and belongs to no seek.
// And the page: call vStrmMgr_Seek with no write under way, and from then on hold a source's answers until it
// has had one cancellation for each seek asked for since. Then every answer is taken for a request made
// after the last cancellation that the page was sent, and the page needs nothing for it but its own calls and
// the events that it receives: the television's glue may stop and play the stream meanwhile.
// Why hold, and not answer each request and start again at each cancellation: an answer that is sent after a
// seek was asked for reaches the library after that seek has run, and would be taken for a request from the
// new position. Of two seeks queued at once, the frames of the first one's position would then be played.
struct PLUGIN_WRITEDATA_T {
    void* hPlugin;
    // From `new`. The library deletes it even if it drops the data, on any thread and perhaps under the
    // manager lock.
    UVAWriteDataEvent* pEv;
    uint32_t u4Reserved;
    WRITE_DATA_STATUS_T eStatus;
};
TV_PIN_SIZE(PLUGIN_WRITEDATA_T, 16);
TV_PIN_FIELD(PLUGIN_WRITEDATA_T, pEv, 4);
TV_PIN_FIELD(PLUGIN_WRITEDATA_T, eStatus, 12);

struct PLUGIN_SETLOOP_T {
    void* hPlugin;
    int32_t i4Count; // how often the medium plays in all; -1 for ever
};
TV_PIN_SIZE(PLUGIN_SETLOOP_T, 8);
TV_PIN_FIELD(PLUGIN_SETLOOP_T, i4Count, 4);

struct PLUGIN_SETCACHE_T {
    void* hPlugin;
    bool fgCache;
};
TV_PIN_SIZE(PLUGIN_SETCACHE_T, 8);
TV_PIN_FIELD(PLUGIN_SETCACHE_T, fgCache, 4);

struct PLUGIN_SETVISIBLE_T {
    void* hPlugin;
    bool fgVisible;
};
TV_PIN_SIZE(PLUGIN_SETVISIBLE_T, 8);
TV_PIN_FIELD(PLUGIN_SETVISIBLE_T, fgVisible, 4);

// "data-asset-id" and "data-asset-title" are copied for the statistics; other attributes are ignored.
struct PLUGIN_DATAATTRIBUTE_T {
    void* hPlugin;
    const char* pcKey;
    const char* pcValue;
};
TV_PIN_SIZE(PLUGIN_DATAATTRIBUTE_T, 12);
TV_PIN_FIELD(PLUGIN_DATAATTRIBUTE_T, pcKey, 4);
TV_PIN_FIELD(PLUGIN_DATAATTRIBUTE_T, pcValue, 8);

// In browser pixels.
struct PLUGIN_RECT_T {
    int32_t i4X;
    int32_t i4Y;
    int32_t i4Width;
    int32_t i4Height;
};
TV_PIN_SIZE(PLUGIN_RECT_T, 16);

struct PLUGIN_CLIPRECT_T {
    void* hPlugin;
    PLUGIN_RECT_T tRect;
};
TV_PIN_SIZE(PLUGIN_CLIPRECT_T, 20);
TV_PIN_FIELD(PLUGIN_CLIPRECT_T, tRect, 4);

struct PLUGIN_WINDOW_T {
    void* hPlugin;
    void* hWindow;       // NULL keeps the earlier one
    PLUGIN_RECT_T tRect; // may hang off the screen; width and height are not negative
};
TV_PIN_SIZE(PLUGIN_WINDOW_T, 24);
TV_PIN_FIELD(PLUGIN_WINDOW_T, hWindow, 4);
TV_PIN_FIELD(PLUGIN_WINDOW_T, tRect, 8);
