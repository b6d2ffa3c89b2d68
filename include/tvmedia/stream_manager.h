// The stream manager: one stream for each media element of a page.
//
// Any host thread may call. Unless it says otherwise, a function here takes the manager lock and so must not
// be called from a callback of the library (see notifications.h). A call before vStrmMgr_Init, or without a
// pointer that it needs, logs an error and changes nothing. requests.h says who owns what.
#pragma once

#include <tvmedia/export.h>
#include <tvmedia/requests.h>

enum mgr_status_t : int32_t {
    MGR_STATUS_NOT_FOUND = 1, // the handle names no stream
    MGR_STATUS_QUEUED = 2,
};

extern "C" {

// ---- Start and end -------------------------------------------------------------------------------------

// Returns 0, or -1 without a record. A second call changes nothing.
TVMEDIA_API int vStrmMgr_Init(const ZEP_STRM_MGR_INIT_T* init);

// Tears down every stream and returns 0. vStrmMgr_Init may follow.
TVMEDIA_API int vStrmMgr_Uninit();

// ---- Opening -------------------------------------------------------------------------------------------

// Creates an element's stream, with a worker thread of its own and the settings of this moment.
TVMEDIA_API void vStrmMgr_NewPlugin(const PLUGIN_NEW_PLUGIN_T* plugin);

// Gives the stream a medium. The set has one decoder, so this first tears down every other stream, and ends
// what this one played before. The open goes on after the call: a URL stream gets ready, paused and hidden
// (see vStrmMrg_SetVisibility), and a fed stream asks for its first data.
TVMEDIA_API void vStrmMgr_NewStream(const PLUGIN_NEW_STREAM_T* stream);

// Both of the above.
TVMEDIA_API void vStrmMgr_InitStream(const PLUGIN_NEW_PLUGIN_T* plugin, const PLUGIN_NEW_STREAM_T* stream);

// Either way, the stream is filed under the window that its new-stream request names, for
// vStrmPiMgr_StopStreamByWinID. In an HbbTV window the two calls that open a stream ask the television for
// the video resource, and then tell it that streaming starts (see tvplatform/hbbtv.h): the television may
// hold the call in either, the second also while it takes the resource back from a window. Nothing that other
// elements or the stop-streaming timer leave for the television holds the call: a thread of the library tells
// that. Like every call that takes the manager lock, they may also wait while the television is asked for
// another stream's waiting request, or while a window's streams are torn down.

// ---- Tearing down --------------------------------------------------------------------------------------
// A tear-down drops the stream's queued requests, cuts short the one in progress and returns when the worker
// has ended. From then on the library uses nothing that the host gave it for that stream.

// Returns 1.
TVMEDIA_API int vStrmMgr_DestroyPlugin(const PLUGIN_DESTROY_PLUGIN_T* plugin);
TVMEDIA_API void vStrmMgr_StopAll(void* unused);

// A window id travels as a pointer-sized number.
TVMEDIA_API void vStrmPiMgr_StopStreamByWinID(void* windowId);

// The same, called by the television when it takes the video resource back. Returns 1.
TVMEDIA_API int _hbbtv_res_client_cb_fct(void* windowId);

// Only logs, as every tear-down has already waited. Takes no lock.
TVMEDIA_API void vStrmPiMgr_WaitStopAll(void* windowId);

// ---- Steering ------------------------------------------------------------------------------------------
// Each of these queues one command and returns. The worker runs them in order, and what comes of them
// arrives as notifications.

// If another stream is active, first tears down all others.
TVMEDIA_API mgr_status_t vStrmMgr_Play(void* hPlugin);
TVMEDIA_API mgr_status_t vStrmMgr_Pause(void* hPlugin);

// Of several queued seeks only the last runs. A stopped stream refuses one, and stays where it stopped. None
// answers until it has run, and a refused or replaced one never does. Each still sends a fed stream's
// sources one cancellation, whether it moves the playback, is replaced or is refused: see requests.h for what
// the page does with them.
TVMEDIA_API mgr_status_t vStrmMgr_Seek(const PLUGIN_SEEK_T* seek);

// Stops the stream, which can be played again. It cuts short an open, play or seek that is waiting for the
// middleware, but for two that it waits for instead: an open whose player is still being made, and a play
// queued on a stopped stream (which reads as stopped until that play has run). Only a tear-down always cuts
// short.
TVMEDIA_API void vStrmMgr_Stop(void* hPlugin);

TVMEDIA_API void vStrmMgr_Volume(const PLUGIN_VOLUME_T* volume);
TVMEDIA_API void vStrmMgr_SetWindow(const PLUGIN_WINDOW_T* window);
TVMEDIA_API void vStrmMgr_SetClipRect(const PLUGIN_CLIPRECT_T* clip); // no player applies it

// URL streams
TVMEDIA_API void vStrmMgr_TrickPlay(const PLUGIN_TRICKPLAY_T* trickPlay);
TVMEDIA_API void vStrmMgr_selectComponent(const PLUGIN_TRACK_T* track);
TVMEDIA_API void vStrmMgr_unselectComponent(const PLUGIN_TRACK_T* track);
TVMEDIA_API void vStrmMrg_SetLoop(const PLUGIN_SETLOOP_T* loop);
TVMEDIA_API void vStrmMrg_SetCache(const PLUGIN_SETCACHE_T* cache);
TVMEDIA_API void vStrmMrg_SetVisibility(const PLUGIN_SETVISIBLE_T* visibility);

// Fed streams
TVMEDIA_API void vStrmMgr_SetKeySystem(const PLUGIN_KEYSYSTEM_T* keySystem);
TVMEDIA_API void vStrmMgr_AttachSource(const PLUGIN_ATTACHSOURCE_T* source);
TVMEDIA_API void vStrmMgr_RemoveSource(const PLUGIN_REMOVESOURCE_T* source); // removes nothing
TVMEDIA_API void vStrmMgr_WriteData(const PLUGIN_WRITEDATA_T* data);

// Acts at once, ahead of queued commands, and does not take the manager lock.
TVMEDIA_API void vStrmMgr_SetDataAttribute(const PLUGIN_DATAATTRIBUTE_T* attribute);
}
