// Settings for the whole library, and questions about the active stream.
//
// A stream takes the settings when it is created or opened; a later change does not reach it. Any host thread
// may call. Unless it says otherwise, a function here takes the manager lock (see notifications.h), needs
// vStrmMgr_Init and copies what it is given.
#pragma once

#include <tvmedia/export.h>
#include <tvplatform/browser_notify.h>

class BrowserWindow;

// Stored and handed back; the library enforces none of these.
struct ZEP_TYPE_SUPPORTED_T {
    uint8_t fgCheckTypeSupported;
    uint8_t au1Reserved[3];
    uint32_t u4MaxWidth;
    uint32_t u4MaxHeight;
    uint32_t u4MaxFrameRate2K;
    uint32_t u4MaxFrameRate4K;
    uint32_t u4MaxBitRate;
    float u4MaxAudioChannels;
};
TV_PIN_SIZE(ZEP_TYPE_SUPPORTED_T, 28);
TV_PIN_FIELD(ZEP_TYPE_SUPPORTED_T, u4MaxWidth, 4);
TV_PIN_FIELD(ZEP_TYPE_SUPPORTED_T, u4MaxHeight, 8);
TV_PIN_FIELD(ZEP_TYPE_SUPPORTED_T, u4MaxFrameRate2K, 12);
TV_PIN_FIELD(ZEP_TYPE_SUPPORTED_T, u4MaxFrameRate4K, 16);
TV_PIN_FIELD(ZEP_TYPE_SUPPORTED_T, u4MaxBitRate, 20);
TV_PIN_FIELD(ZEP_TYPE_SUPPORTED_T, u4MaxAudioChannels, 24);

// What the set can play.
struct ZEP_PLAYBACK_INFO_T {
    int32_t i4EMEType;
    uint8_t fgSupportVP9;
    uint8_t fgSupport4K;
    uint8_t au1Reserved[6];
    ZEP_TYPE_SUPPORTED_T tTypeSupported;
};
TV_PIN_SIZE(ZEP_PLAYBACK_INFO_T, 40);
TV_PIN_FIELD(ZEP_PLAYBACK_INFO_T, fgSupportVP9, 4);
TV_PIN_FIELD(ZEP_PLAYBACK_INFO_T, fgSupport4K, 5);
TV_PIN_FIELD(ZEP_PLAYBACK_INFO_T, tTypeSupported, 12);

// The playback profile.
struct ZEP_PLAYBACK_OPTIMIZE_T {
    uint32_t fg_skip_id3_parse;
    uint32_t fg_skip_shortcast_parse;
    char stream_info[512]; // the MIME type of elements that name none
};
TV_PIN_SIZE(ZEP_PLAYBACK_OPTIMIZE_T, 520);
TV_PIN_FIELD(ZEP_PLAYBACK_OPTIMIZE_T, fg_skip_shortcast_parse, 4);
TV_PIN_FIELD(ZEP_PLAYBACK_OPTIMIZE_T, stream_info, 8);

struct ZEP_CC_SETTING_T {
    uint8_t u1Setting; // handed to the players, which ignore it
};
TV_PIN_SIZE(ZEP_CC_SETTING_T, 1);

// What an element's MIME type says.
enum BROWSER_PLUGIN_MEDIA_TYPE_T : int32_t {
    BROWSER_PLUGIN_MEDIA_TYPE_UNKNOWN = 0,
    BROWSER_PLUGIN_MEDIA_TYPE_AUDIO = 1,
    BROWSER_PLUGIN_MEDIA_TYPE_VIDEO = 2,
    BROWSER_PLUGIN_MEDIA_TYPE_HLS = 3,
};

constexpr size_t ZEP_PROXY_SIZE = 256;

extern "C" {

TVMEDIA_API void vStrmMgr_SetUserAgent(const char* pUserAgent);

// Lends the manager's own text, valid until the next vStrmMgr_SetUserAgent or vStrmMgr_Uninit. Returns 1, or
// 0 when there is none. Works before vStrmMgr_Init.
TVMEDIA_API int vStrmMgr_GetUserAgent(char** ppUserAgent);

// A proxy that does not fit ZEP_PROXY_SIZE with its terminator is refused. An empty one means none.
TVMEDIA_API void vStrmMgr_SetProxy(const char* pProxyUrl);

// Fills ZEP_PROXY_SIZE bytes and returns 1, or returns 0 when none was ever set. Works before vStrmMgr_Init.
TVMEDIA_API int vStrmMgr_GetProxy(char* buffer);

TVMEDIA_API void vStrmMgr_SetResolution(uint32_t width, uint32_t height);
TVMEDIA_API void vStrmMgr_GetResolution(uint32_t* pui4Width, uint32_t* pui4Height);

TVMEDIA_API void vStrmMgr_SetCloseCaption(const ZEP_CC_SETTING_T* setting);

// Works before vStrmMgr_Init.
TVMEDIA_API void vStrmMgr_Set_Playback_Optimize(const ZEP_PLAYBACK_OPTIMIZE_T* profile);

// Before vStrmMgr_Init nothing is stored or written, and the answers are 0 and false.
TVMEDIA_API void vStrmMgr_SetPlaybackInfo(const ZEP_PLAYBACK_INFO_T* pPlaybackInfo);
TVMEDIA_API void vStrmMrg_GetTypeSupportedInfo(ZEP_TYPE_SUPPORTED_T* prTypeSupported);
TVMEDIA_API int vStrmMrg_GetEMESupportType();
TVMEDIA_API bool vStrmMrg_IsSupportVP9();

// Hands the set's identity to its quality-of-service reporting. Takes no lock; works before vStrmMgr_Init.
TVMEDIA_API void vStrmMgr_SetNetInfo(
    const char* nettype, const char* pmanufacturer, const char* pmodelname, int value);

// These only note what the browser does; no playback depends on it. The last three work before
// vStrmMgr_Init, and the last two take no lock.
TVMEDIA_API void vStrmMgr_SwitchWindowPluginShow(BrowserWindow* pBrowserWindow);
TVMEDIA_API void vStrmMgr_StartScreenSaver();
TVMEDIA_API void vStrmMgr_SwitchWindowPluginHide(void* window);
TVMEDIA_API void vStrmMgr_SwitchWindowPluginClose(void* window);

// About the active stream: the one that has started its medium. Each writes 0 when there is none.
TVMEDIA_API void vStrmMgr_IsPlayback(int* pIsPlayback); // a PISTRM_STATE_T
TVMEDIA_API void vStrmMgr_GetBufferTime(uint32_t* ui4_buffertime);
TVMEDIA_API void vStrmMgr_GetPlaybackErrorState(int* pErrorState);
TVMEDIA_API void vStrmMgr_GetPlaybackMediaType(BROWSER_PLUGIN_MEDIA_TYPE_T* pMediaType);
}
