// The television's stream middleware: it fetches, decodes and shows a URL.
//
// A stream is driven by one thread at a time; only IKelStream_GetInfo may come from another meanwhile.
// Records other than the parameter block are read or filled during the call only.
#pragma once

#include <tvplatform/playback_control.h>
#include <tvplatform/stream_info.h>
#include <tvplatform/stream_param.h>

// Any other result is a failure.
constexpr int IKEL_STREAM_OK = 0;
constexpr int IKEL_STREAM_ASYNC = 1; // open, play and seek only: an event completes the call later

using IKEL_STREAM_HANDLE_T = uint32_t;
constexpr IKEL_STREAM_HANDLE_T IKEL_STREAM_NO_HANDLE = 0xFFFFFFFF;

enum IKEL_STREAM_TYPE_T : uint32_t {
    IKEL_STREAM_TYPE_COMMON = 0, // progressive HTTP
    IKEL_STREAM_TYPE_DASH = 1,
    IKEL_STREAM_TYPE_HLS = 2,
    IKEL_STREAM_TYPE_MSS = 3,
    IKEL_STREAM_TYPE_WV = 6,
};

using IKEL_STREAM_SPEED_T = int32_t; // the play rate times IKEL_STREAM_SPEED_NORMAL
constexpr IKEL_STREAM_SPEED_T IKEL_STREAM_SPEED_NORMAL = 100000;

enum IKEL_STREAM_PLAY_MODE_T : uint32_t {
    IKEL_STREAM_MODE_PLAY = 1,
    IKEL_STREAM_MODE_PAUSED = 2,
};

struct IKEL_STREAM_PLAY_PARAM_T {
    uint32_t u4Position; // whole seconds; 0 for a play, which goes on from where the stream stands
    IKEL_STREAM_SPEED_T tSpeed;
    IKEL_STREAM_PLAY_MODE_T eMode;
    uint32_t au4Reserved[4];
};
TV_PIN_SIZE(IKEL_STREAM_PLAY_PARAM_T, 28);
TV_PIN_FIELD(IKEL_STREAM_PLAY_PARAM_T, tSpeed, 4);
TV_PIN_FIELD(IKEL_STREAM_PLAY_PARAM_T, eMode, 8);

// In 1/10000 of the full picture or screen.
struct IKEL_STREAM_RECT_T {
    uint32_t x;
    uint32_t y;
    uint32_t w;
    uint32_t h;
};
TV_PIN_SIZE(IKEL_STREAM_RECT_T, 16);
constexpr uint32_t IKEL_STREAM_RECT_FULL = 10000;

// Track indexes that switch a kind off.
constexpr uint16_t IKEL_STREAM_AUDIO_OFF = 0xff;
constexpr uint16_t IKEL_STREAM_TELTEXT_SUBTITLE_OFF = 0xfffe;
constexpr uint16_t IKEL_STREAM_SUBTITLE_OFF = 0xffff;

enum IKEL_STREAM_PLANE_T : uint32_t { IKEL_STREAM_PLANE_0 = 0 };

extern "C" {

// Once for each player, before its open and after its close.
TVPLATFORM_API int IKelStream_Init(IKEL_STREAM_TYPE_T type, uint32_t reserved);
TVPLATFORM_API int IKelStream_Terminate(IKEL_STREAM_TYPE_T type);

// Writes the handle before it returns. Completed by OPEN_OK or OPEN_FAIL.
TVPLATFORM_API int IKelStream_Open(
    IKEL_STREAM_HANDLE_T* stream, IKEL_STREAM_TYPE_T type, IKEL_STREAM_PARAM_T* param);
// Also ends an open, play or seek that is still under way.
TVPLATFORM_API int IKelStream_Close(IKEL_STREAM_HANDLE_T stream);

// Completed by PLAY_DONE and TIMESEEK_DONE.
TVPLATFORM_API int IKelStream_Play(IKEL_STREAM_HANDLE_T stream, IKEL_STREAM_PLAY_PARAM_T* param);
TVPLATFORM_API int IKelStream_TimeSeek(IKEL_STREAM_HANDLE_T stream, IKEL_STREAM_PLAY_PARAM_T* param);
TVPLATFORM_API int IKelStream_Pause(IKEL_STREAM_HANDLE_T stream);
TVPLATFORM_API int IKelStream_Stop(IKEL_STREAM_HANDLE_T stream);
TVPLATFORM_API int IKelStream_SetSpeed(IKEL_STREAM_HANDLE_T stream, IKEL_STREAM_SPEED_T speed);

TVPLATFORM_API int IKelStream_GetMediaInfo(IKEL_STREAM_HANDLE_T stream, IKEL_STREAM_MEDIA_INFO_T* info);
TVPLATFORM_API int IKelStream_GetInfo(
    IKEL_STREAM_HANDLE_T stream, IKEL_STREAM_INFO_TYPE_T type, IKEL_STREAM_INFO_T* info);
TVPLATFORM_API int IKelStream_GetProtocolInfo(
    IKEL_STREAM_HANDLE_T stream, IKEL_STREAM_PROTOCOL_INFO_TYPE_T type, IKEL_STREAM_PROTOCOL_INFO_T* info);
TVPLATFORM_API int IKelStream_GetBufferStatus(
    IKEL_STREAM_HANDLE_T stream, IKEL_STREAM_BUFFER_STATUS_T* status);
TVPLATFORM_API int IKelStream_GetPbCtrlHandle(IKEL_STREAM_HANDLE_T stream, IKEL_PB_CTRL_HANDLE_T* engine);

TVPLATFORM_API int IKelStream_GetVideoInfo(
    IKEL_STREAM_HANDLE_T stream, uint16_t index, IKEL_STREAM_VIDEO_INFO_T* info);
TVPLATFORM_API int IKelStream_GetAudioInfo(
    IKEL_STREAM_HANDLE_T stream, uint16_t index, IKEL_STREAM_AUDIO_INFO_T* info);
TVPLATFORM_API int IKelStream_GetSubTitleInfo(
    IKEL_STREAM_HANDLE_T stream, uint16_t index, IKEL_STREAM_SUBTITLE_INFO_T* info);
TVPLATFORM_API int IKelStream_GetLabelSize(
    IKEL_STREAM_HANDLE_T stream, IKEL_STREAM_LABEL_TYPE_T type, uint16_t index, uint32_t* length);
// Writes at most as many bytes as IKelStream_GetLabelSize answered.
TVPLATFORM_API int IKelStream_GetLabelString(
    IKEL_STREAM_HANDLE_T stream, IKEL_STREAM_LABEL_TYPE_T type, uint16_t index, char* label);

TVPLATFORM_API int IKelStream_SetVideo(IKEL_STREAM_HANDLE_T stream, uint16_t index);
TVPLATFORM_API int IKelStream_SetAudio(IKEL_STREAM_HANDLE_T stream, uint16_t index);
TVPLATFORM_API int IKelStream_SetSubTitle(IKEL_STREAM_HANDLE_T stream, uint16_t index);
TVPLATFORM_API int IKelStream_SetSubTitlePlane(IKEL_STREAM_HANDLE_T stream, IKEL_STREAM_PLANE_T plane);
TVPLATFORM_API int IKelStream_SetSubTitleShowHide(IKEL_STREAM_HANDLE_T stream, int show);

// Shows the part `source` of the picture in the part `display` of the screen.
TVPLATFORM_API int IKelStream_SetDisplayRectangle(
    IKEL_STREAM_HANDLE_T stream, IKEL_STREAM_RECT_T* source, IKEL_STREAM_RECT_T* display);
}
