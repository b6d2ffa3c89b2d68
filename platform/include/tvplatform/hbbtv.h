// The television's HbbTV glue: the video resource, the viewer's settings and the remote control's requests.
#pragma once

#include <tvplatform/abi.h>

// The television takes the video resource back from a window. Called on a thread of the glue's own, never
// from inside c_browser_hbbtv_res_get. It takes the manager lock and returns when the window's streams are
// torn down, all but those whose request is still to be made: a stream opened while a give-back is under
// way holds nothing of the resource until its request, which follows the give-back. A stream's request is
// made under the manager lock, so a release finds it either waiting or lent.
using BROWSER_HBBTV_RES_CALLBACK_T = int (*)(void* windowId);

enum BROWSER_HBBTV_MSG_T : int32_t {
    BROWSER_HBBTV_MSG_START_STREAMING = 12,
    BROWSER_HBBTV_MSG_STOP_STREAMING = 13,
};

enum BROWSER_HBBTV_SYS_CFG_T : int32_t {
    BROWSER_HBBTV_SYS_CFG_AUDIO_LANG = 2,        // char[4]: three letters, terminated
    BROWSER_HBBTV_SYS_CFG_SUBTITLE_LANG = 3,     // char[4]
    BROWSER_HBBTV_SYS_CFG_SUBTITLE_ON = 4,       // one byte
    BROWSER_HBBTV_SYS_CFG_AUDIO_DESCRIPTION = 6, // one byte
};

constexpr int BROWSER_HBBTV_GROUP_CONFIG = 0x100;

// The requests of that group, and what their data points to.
enum BROWSER_HBBTV_CONFIG_T : int32_t {
    BROWSER_HBBTV_CONFIG_AUDIO_LANG_CHANGED = 3,
    BROWSER_HBBTV_CONFIG_SUBTITLE_LANG_CHANGED = 4,
    BROWSER_HBBTV_CONFIG_SUBTITLE_ON_CHANGED = 5,
    BROWSER_HBBTV_CONFIG_AUDIO_DESCRIPTION_CHANGED = 6,
    BROWSER_HBBTV_CONFIG_NEXT_AUDIO = 7,
    BROWSER_HBBTV_CONFIG_GET_AUDIO_TRACK_NUM = 8, // uint32_t, written
    BROWSER_HBBTV_CONFIG_GET_AUDIO_LANG = 9,      // BROWSER_HBBTV_AUDIO_LANG_T
    BROWSER_HBBTV_CONFIG_GET_AUDIO_TRACK = 10,    // uint32_t, written
    BROWSER_HBBTV_CONFIG_SET_AUDIO_TRACK = 11,    // int32_t, read
};

struct BROWSER_HBBTV_AUDIO_LANG_T {
    uint16_t u2Index;  // read
    char s639_lang[4]; // written
};
TV_PIN_SIZE(BROWSER_HBBTV_AUDIO_LANG_T, 6);
TV_PIN_FIELD(BROWSER_HBBTV_AUDIO_LANG_T, s639_lang, 2);

// Called on the glue's own thread. The data is valid during the call only.
using BROWSER_HBBTV_CONFIG_CALLBACK_T = int (*)(
    int group, int code, void* data, unsigned reserved, void* tag);

extern "C" {

// The calls about the video resource come from one thread at a time, in this order for each stream: the
// request, then status 12; and for each give-back: c_browser_hbbtv_res_put (if the resource was granted),
// then status 13. A give-back comes only after a request since the last one, so no 13 comes without a 12.

// 0 means granted. Asked for each new stream of an HbbTV window, with the manager lock held: on the host's
// thread; or, for a stream opened while the glue is being told of a give-back or of another request, after
// that on a thread of the library, and not at all if the stream is torn down by then. A stream opened anew
// while its request waits is asked for once. Either way it must not make the release callback on its own
// thread, nor wait for one.
TVPLATFORM_API int c_browser_hbbtv_res_get(
    int resource, int index, int priority, BROWSER_HBBTV_RES_CALLBACK_T onRelease, void* windowId);
// The give-back, three seconds after the last stream opened in an HbbTV window has gone if no stream came
// meanwhile: on the stop-streaming timer's thread, or after a request under way on the thread that tells it,
// with no lock of the library held. A release that it brings must be finished before it returns: it may take
// the resource back through the release callback, on another thread, and wait for that, or make no release.
// A release that is still to come once it has returned takes the resource from the window's next stream,
// whose request follows the give-back, and ends that stream.
TVPLATFORM_API int c_browser_hbbtv_res_put(int resource, int index);
// 12 after each request, 13 after each give-back, with no lock of the library held: on the host's thread once
// its call has let go of the manager lock, or on the thread of the library that told the request or the
// give-back. It may wait for the release callback.
TVPLATFORM_API int c_browser_hbbtv_3rd_status(BROWSER_HBBTV_MSG_T status, int data1, int data2);

// On a stream's worker thread, as its player opens and closes. Neither may wait for a configuration
// callback that is under way.
TVPLATFORM_API int c_browser_hbbtv_reg_dtv_nfy(
    int group, BROWSER_HBBTV_CONFIG_CALLBACK_T callback, void* tag);
TVPLATFORM_API int c_browser_hbbtv_unreg_dtv_nfy(BROWSER_HBBTV_CONFIG_CALLBACK_T callback, void* tag);

// On a stream's worker thread, or inside the configuration callback; returns at once.
TVPLATFORM_API int c_browser_hbbtv_get_sys_cfg(int code, void* out);
// On a stream's worker thread; returns at once.
TVPLATFORM_API int c_browser_hbbtv_stm_set_visibility(bool visible);
}
