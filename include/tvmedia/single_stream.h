// The single-stream backend: the browser's simple video element plays one URL at a time on the
// playback-control middleware. It shares no state with the stream manager. Everything here has C linkage, for
// a host that looks it up by name.
//
// The host calls from one thread of its own. Every function answers 1 unless it says otherwise.
//
// The client receives EndOfStream, PlaybackError and SeekCompleted, on the middleware's thread or from inside
// HUV_New_EX and HUV_SetPosition_EX, but never on two threads at once. From inside an event it may call any
// HUV_*_EX function, HUV_Destroy_EX and HUV_New_EX included, whatever the host's thread is doing. Those two
// wait for an event that is running on another thread, so an event must not wait for their caller, nor for a
// later event. A call of the host's thread whose stream ends so while the call is in the middleware leaves
// the rest of its work out: it belonged to that stream, and the next one stays as the event left it.
#pragma once

#include <tvmedia/export.h>
#include <tvplatform/media_sdk.h>
#include <tvplatform/playback_control.h>

#include <atomic>

// In pixels of the 1152 x 648 video plane.
struct HUV_Rect {
    int32_t x;
    int32_t y;
    int32_t w;
    int32_t h;
};
TV_PIN_SIZE(HUV_Rect, 16);

extern "C" {

// ---- Before a stream -------------------------------------------------------------------------------------

// Both answer 1 for a type that begins with a supported one ("audio/wav" must match whole), and else 0.
TVMEDIA_API int VideoCanPlayType_EX(const char* type, const char** unused);
TVMEDIA_API int SupportedMimetype_EX(const char* type);

// Copies the URL that every later HUV_New_EX opens. 0 for NULL, or when memory has run out.
TVMEDIA_API int VideoCanPlayUrl_EX(const char* url);

// A list ended by NULL. The caller releases each text with `free` and the list with `delete[]`. The list is
// NULL when memory has run out.
TVMEDIA_API int getSupportedMimetypes_EX(char**& list);

// ---- The stream ------------------------------------------------------------------------------------------

// Destroys a stream that is still there and gets the next one ready, paused. The client is borrowed until
// HUV_Destroy_EX; it receives PlaybackError at once when there is no URL or no engine. A `sources` list that
// has an entry (it is ended by NULL) is taken over and deleted with its entries. Does nothing without a
// client.
TVMEDIA_API int HUV_New_EX(const char* unused, UVABackend::SourceDescription** sources, UVAClient* client);

// When this returns, the client has had its last event, and none is running but the one that called it. The
// engine is closed by then too, unless a call of another thread is in the middleware: that call closes it as
// it comes back. The middleware's Terminate follows once no engine is open or opening: here, or, after such a
// late close, in the next HUV_New_EX or HUV_Destroy_EX, on whichever thread calls it. No thread of the
// backend waits for a Terminate that another makes.
TVMEDIA_API int HUV_Destroy_EX();

// A play waits for the stream's first window.
TVMEDIA_API int HUV_Play_EX();
TVMEDIA_API int HUV_Pause_EX();

// Seeks to the whole second. SeekCompleted follows, also when the seek fails or the duration is not known,
// but not once the stream has ended.
TVMEDIA_API int HUV_SetPosition_EX(double seconds);

// In whole seconds. The duration is 0 until it is known.
TVMEDIA_API int HUV_GetPosition_EX(double& position);
TVMEDIA_API int HUV_GetDuration_EX(double& duration);

// A window of which nothing is on the plane is not shown, but counts as the first window.
TVMEDIA_API int HUV_SetDisplayRect_EX(int x, int y, int w, int h);

// The size of the window as clipped to the plane; 320 x 200 before the first.
TVMEDIA_API int HUV_GetNativeSize_EX(int& w, int& h, double& aspect);

// The caller provides a list of two entries and the range that the first points to, which becomes the empty
// range at the position. 0 without them.
TVMEDIA_API int HUV_GetBufferedTimeRages_EX(UVABackend::ByteRange** unused, UVABackend::TimeRange**& list);

// A list ended by NULL: the whole medium, or nothing while the duration is not known. The caller releases the
// range with `delete` and the list with `delete[]`. 0, and a NULL list, when memory has run out.
TVMEDIA_API int HUV_GetSeekableTimeRangesUPP_EX(
    UVABackend::ByteRange** unused, UVABackend::TimeRange**& list);

// The size is always 0.
TVMEDIA_API int HUV_GetPreloadsize_EX(double seconds, long long* size);

// These only log.
TVMEDIA_API int HUV_Write_EX(void*, int, long long, void*, int*);
TVMEDIA_API int HUV_SetVolume_EX(double volume);
TVMEDIA_API int HUV_SetPlaybackRate_EX(double rate);

// ---- What the functions above are made of ----------------------------------------------------------------
// A host has no need to call these. Without an open engine they leave the middleware alone.

// Opens the engine and gives it the URL. False when it cannot play.
TVMEDIA_API bool PBLib_Init();
TVMEDIA_API void PBLib_DeInit();
TVMEDIA_API void PBLib_Play();
TVMEDIA_API void PBLib_Pause();
TVMEDIA_API void PBLib_Stop();
TVMEDIA_API void PBLib_Seek(int seconds);
TVMEDIA_API void PBLib_SetPlaybackSpeed(int speed); // knows only speed 1

// Both clip the window in place. `source` becomes the part of the window that is left, in the window's own
// pixels. False, with both unchanged, when nothing is left.
TVMEDIA_API void PBLib_SetDisplayRect(HUV_Rect* window);
TVMEDIA_API bool PBLib_CheckRectValid(HUV_Rect* window, HUV_Rect* source);

// The engine's callback, on the middleware's thread. Answers 0.
TVMEDIA_API int PBLib_Nfy_Fct(IKEL_PB_CTRL_EVENT_T event, void* tag, unsigned data);

// Writes "[MBNEX] " and at most 502 characters to standard error, adding no newline. Any thread.
TVMEDIA_API void huvpi_log_ex(const char* format, ...) __attribute__((format(printf, 1, 2)));

// ---- The state, which only the library writes ------------------------------------------------------------

// Any thread may read these.
extern TVMEDIA_API std::atomic<UVAClient*> gBrowserVideoFuncs;
extern TVMEDIA_API std::atomic<IKEL_PB_CTRL_HANDLE_T> g_Pbhandle;
extern TVMEDIA_API std::atomic<int> g_inited;              // IKelPb_Ctrl_Init has been called
extern TVMEDIA_API std::atomic<uint32_t> g_CurTime;        // seconds
extern TVMEDIA_API std::atomic<uint32_t> g_TotalTime;      // seconds
extern TVMEDIA_API std::atomic<bool> fgPlaying;            // from a play to the next pause
extern TVMEDIA_API std::atomic<bool> fgLoopPlay;           // a seek has to restart the engine first
extern TVMEDIA_API std::atomic<int> g_need_play;           // a play waits for the first window
extern TVMEDIA_API std::atomic<int> g_display_rect_inited; // the first window has come
extern TVMEDIA_API const char g_mimetype_ex[];             // the supported types, separated by ';'
extern TVMEDIA_API const char* const s_exMimeTypes[8];     // the same, one by one

// These may be read only while no function of the backend runs.
extern TVMEDIA_API HUV_Rect g_rDisplayrect; // the last window, clipped
extern TVMEDIA_API char* g_VideoCanPlayUrl;
extern TVMEDIA_API char g_mime_ex[256]; // the last type accepted, for the log of the next stream
}
