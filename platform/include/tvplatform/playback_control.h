// The television's playback-control middleware: the engine under the stream middleware, which can also play
// a URL by itself. Every call answers 0 for success. Records are read during the call only.
#pragma once

#include <tvplatform/abi.h>

using IKEL_PB_CTRL_HANDLE_T = uint32_t;
constexpr IKEL_PB_CTRL_HANDLE_T IKEL_PB_CTRL_NO_HANDLE = 0xFFFFFFFF;

enum IKEL_PB_CTRL_EVENT_T : uint32_t {
    IKEL_PB_CTRL_EVENT_TOTAL_TIME_UPDATE = 1, // data: milliseconds
    IKEL_PB_CTRL_EVENT_CUR_TIME_UPDATE = 2,   // data: milliseconds
    IKEL_PB_CTRL_EVENT_BUFFER_HIGH = 4,
    IKEL_PB_CTRL_EVENT_PLAYBACK_ERROR = 6, // data: the error code
    IKEL_PB_CTRL_EVENT_EOS = 7,
    IKEL_PB_CTRL_EVENT_TIMESEEK_DONE = 11,
    IKEL_PB_CTRL_EVENT_GET_BUF_READY = 12,
    IKEL_PB_CTRL_EVENT_BOS = 13,
};

// Called on the middleware's own thread. It may call the middleware, IKelPb_Ctrl_Close included. `tag` is the
// one given to IKelPb_Ctrl_RegCallback for that engine, unchanged: the caller tells its engines apart by it
// and drops an event with any other tag, NULL included.
using IKEL_PB_CTRL_CALLBACK_T = int (*)(IKEL_PB_CTRL_EVENT_T event, void* tag, unsigned data);

struct IKEL_PB_CTRL_ENGINE_PARAM_T {
    uint8_t au1Reserved1[8];
    uint32_t u4URI_len;
    const char* pu1URI;
    uint32_t eBufSizeType;
    uint32_t u4Bytes;
    uint32_t u4KeepBufThreshold;
    uint32_t u4ReBufThreshold;
    uint8_t au1Reserved2[56];
};
TV_PIN_SIZE(IKEL_PB_CTRL_ENGINE_PARAM_T, 88);
TV_PIN_FIELD(IKEL_PB_CTRL_ENGINE_PARAM_T, u4URI_len, 8);
TV_PIN_FIELD(IKEL_PB_CTRL_ENGINE_PARAM_T, pu1URI, 12);
TV_PIN_FIELD(IKEL_PB_CTRL_ENGINE_PARAM_T, eBufSizeType, 16);
TV_PIN_FIELD(IKEL_PB_CTRL_ENGINE_PARAM_T, u4Bytes, 20);
TV_PIN_FIELD(IKEL_PB_CTRL_ENGINE_PARAM_T, u4KeepBufThreshold, 24);
TV_PIN_FIELD(IKEL_PB_CTRL_ENGINE_PARAM_T, u4ReBufThreshold, 28);

// In 1/10000 of the full picture or plane.
struct IKEL_PB_CTRL_RECT_T {
    int32_t x;
    int32_t y;
    int32_t w;
    int32_t h;
};
TV_PIN_SIZE(IKEL_PB_CTRL_RECT_T, 16);

enum IKEL_EXTRA_INFO_TYPE_T : uint32_t {
    IKEL_EXTRA_INFO_SKIP_ID3 = 0x22,
    IKEL_EXTRA_INFO_SKIP_SHOUTCAST = 0x23,
    IKEL_EXTRA_INFO_STREAM_HINT = 0x24,
};

struct IKEL_PB_CTRL_EXTRA_INFO_T {
    IKEL_EXTRA_INFO_TYPE_T eType;
    uint8_t au1Reserved1[4];
    uint8_t fgHaveUpdate;
    uint8_t au1Reserved2[7];
    uint32_t u4MrValidMode;
    uint8_t au1Reserved3[4];
    uint32_t eMediaType;
    uint8_t au1Reserved4[84];
};
TV_PIN_SIZE(IKEL_PB_CTRL_EXTRA_INFO_T, 112);
TV_PIN_FIELD(IKEL_PB_CTRL_EXTRA_INFO_T, fgHaveUpdate, 8);
TV_PIN_FIELD(IKEL_PB_CTRL_EXTRA_INFO_T, u4MrValidMode, 16);
TV_PIN_FIELD(IKEL_PB_CTRL_EXTRA_INFO_T, eMediaType, 24);

struct IKEL_PB_CTRL_KEY_INFO_T {
    uint32_t u4Reserved;
    uint32_t u4KeyType;
    uint32_t u4ContentIdLen;
    uint8_t* pu1ContentId; // the caller's, 256 bytes
    uint8_t au1Reserved[16];
    uint8_t au1KeyData[864];
};
TV_PIN_SIZE(IKEL_PB_CTRL_KEY_INFO_T, 896);
TV_PIN_FIELD(IKEL_PB_CTRL_KEY_INFO_T, u4KeyType, 4);
TV_PIN_FIELD(IKEL_PB_CTRL_KEY_INFO_T, u4ContentIdLen, 8);
TV_PIN_FIELD(IKEL_PB_CTRL_KEY_INFO_T, pu1ContentId, 12);
TV_PIN_FIELD(IKEL_PB_CTRL_KEY_INFO_T, au1KeyData, 32);

enum IKEL_PB_CTRL_ENCRYPT_TYPE_T : uint32_t {
    IKEL_PB_CTRL_ENCRYPT_NONE = 0,
    IKEL_PB_CTRL_ENCRYPT_MARLIN = 2,
    IKEL_PB_CTRL_ENCRYPT_PLAYREADY = 5,
};

struct IKEL_PB_CTRL_PARAM_SET_ENCRYPT_INFO {
    IKEL_PB_CTRL_ENCRYPT_TYPE_T eEncryptType;
    uint8_t u1KeyNum;
    IKEL_PB_CTRL_KEY_INFO_T atKeyInfo[17];
};
TV_PIN_SIZE(IKEL_PB_CTRL_PARAM_SET_ENCRYPT_INFO, 15240);
TV_PIN_FIELD(IKEL_PB_CTRL_PARAM_SET_ENCRYPT_INFO, u1KeyNum, 4);
TV_PIN_FIELD(IKEL_PB_CTRL_PARAM_SET_ENCRYPT_INFO, atKeyInfo, 8);

extern "C" {

TVPLATFORM_API int IKelPb_Ctrl_Init();
TVPLATFORM_API int IKelPb_Ctrl_Terminate();

TVPLATFORM_API int IKelPb_Ctrl_Open(
    IKEL_PB_CTRL_HANDLE_T* engine, uint32_t mode, uint32_t model, uint32_t flags);
TVPLATFORM_API int IKelPb_Ctrl_Close(IKEL_PB_CTRL_HANDLE_T engine);
TVPLATFORM_API int IKelPb_Ctrl_RegCallback(
    IKEL_PB_CTRL_HANDLE_T engine, void* tag, IKEL_PB_CTRL_CALLBACK_T callback);

TVPLATFORM_API int IKelPb_Ctrl_SetEngineParam(
    IKEL_PB_CTRL_HANDLE_T engine, IKEL_PB_CTRL_ENGINE_PARAM_T* param);
TVPLATFORM_API int IKelPb_Ctrl_CustomizeHttpReqHdr(IKEL_PB_CTRL_HANDLE_T engine, const char* headerLine);
TVPLATFORM_API int IKelPb_Ctrl_SetExtraInfo(IKEL_PB_CTRL_HANDLE_T engine, IKEL_PB_CTRL_EXTRA_INFO_T* info);
TVPLATFORM_API int IKelPb_Ctrl_SetEncryptInfo(
    IKEL_PB_CTRL_HANDLE_T engine, IKEL_PB_CTRL_PARAM_SET_ENCRYPT_INFO* info);

// With `*paused` non-zero the engine gets ready at the position and waits there.
TVPLATFORM_API int IKelPb_Ctrl_PlayEx(IKEL_PB_CTRL_HANDLE_T engine, uint32_t seconds, uint8_t* paused);
// Completed by TIMESEEK_DONE.
TVPLATFORM_API int IKelPb_Ctrl_TimeSeekEx(IKEL_PB_CTRL_HANDLE_T engine, uint32_t seconds, uint8_t* paused);
// With 0 a paused engine goes on, and one that has ended starts again.
TVPLATFORM_API int IKelPb_Ctrl_Play(IKEL_PB_CTRL_HANDLE_T engine, uint32_t seconds);
TVPLATFORM_API int IKelPb_Ctrl_Pause(IKEL_PB_CTRL_HANDLE_T engine);
TVPLATFORM_API int IKelPb_Ctrl_Stop(IKEL_PB_CTRL_HANDLE_T engine);
TVPLATFORM_API int IKelPb_Ctrl_SetSpeed(IKEL_PB_CTRL_HANDLE_T engine, int32_t speed); // rate times 100000

TVPLATFORM_API int IKelPb_Ctrl_ClearVideo(IKEL_PB_CTRL_HANDLE_T engine);
TVPLATFORM_API int IKelPb_Ctrl_SetDisplayRectangle(
    IKEL_PB_CTRL_HANDLE_T engine, IKEL_PB_CTRL_RECT_T* source, IKEL_PB_CTRL_RECT_T* display);
}
