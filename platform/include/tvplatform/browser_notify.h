// One-way reports to the browser's integration layer.
//
// Every pointer is valid during the call only. A report may arrive while another thread holds the stream
// manager's lock and waits for the reporting thread, so none may call a function that takes that lock.
#pragma once

#include <tvplatform/abi.h>

// An element's window, unshrunk, and the resolution in which it is measured.
struct ZEP_VIDEO_RECT_T {
    int32_t i4X;
    int32_t i4Y;
    int32_t i4Width;
    int32_t i4Height;
    uint32_t ui4ResWidth;
    uint32_t ui4ResHeight;
};
TV_PIN_SIZE(ZEP_VIDEO_RECT_T, 24);
TV_PIN_FIELD(ZEP_VIDEO_RECT_T, ui4ResWidth, 16);

enum PISTRM_STATE_T : int32_t {
    PISTRM_STATE_UNINIT = 0, // no player
    PISTRM_STATE_INITED = 1,
    PISTRM_STATE_STOP = 2,
    PISTRM_STATE_PLAY = 3,
    PISTRM_STATE_PAUSE = 4,
};

enum STRM_ZEP_MEDIA_TYPE_T : int32_t {
    STRM_ZEP_MEDIA_TYPE_DEFAULT = 0,
    STRM_ZEP_MEDIA_TYPE_AUDIO_ONLY = 1,
};

struct ZEP_PLAYBACK_STATE_T {
    PISTRM_STATE_T eState;
    STRM_ZEP_MEDIA_TYPE_T eMediaType;
};
TV_PIN_SIZE(ZEP_PLAYBACK_STATE_T, 8);
TV_PIN_FIELD(ZEP_PLAYBACK_STATE_T, eMediaType, 4);

enum ZEP_AWA_PLAYBACK_ERROR_TYPE_T : int32_t {
    ZEP_AWA_PLAYBACK_ERROR_TYPE1 = 25,
    ZEP_AWA_PLAYBACK_ERROR_TYPE2 = 26,
    ZEP_AWA_PLAYBACK_ERROR_TYPE3 = 27,
};

extern "C" {

// From a stream's worker thread. `state` is a PISTRM_STATE_T.
TVPLATFORM_API void vZep_NotifyPlayState(int state);
TVPLATFORM_API void vZep_NotifyPlayBackState(const ZEP_PLAYBACK_STATE_T* state);

// From the thread on which the player reports.
TVPLATFORM_API void vZep_NotifyAwaPlayBackError(const ZEP_AWA_PLAYBACK_ERROR_TYPE_T* error);

// From the host thread that made the request.
TVPLATFORM_API void vZep_NotifyVideoRect(const ZEP_VIDEO_RECT_T* rect);
TVPLATFORM_API void vZep_NotifyJspEvent(int event, void* data);

// True when the browser's current window is an HbbTV window. Asked with the manager lock held.
TVPLATFORM_API bool isHbbtvWindowType();
}
