// Hands the middleware the DRM that an HbbTV application has set up through the television's DRM library,
// which not every set has. Any thread may call.
#pragma once

#include <tvplatform/hbbtv_drm.h>
#include <tvplatform/stream_middleware.h>

#include <memory>

// What the functions below answer.
constexpr int kDrmOk = 0;
constexpr int kDrmFailed = -1;
constexpr int kDrmNotRunning = -2;
constexpr int kDrmInvalidArgument = -3;
constexpr int kDrmKeysRefused = -24;

// The middleware's values for IKEL_STREAM_DASH_DRM_INFO_T::u4DrmType.
constexpr uint32_t kDashDrmNone = 0;
constexpr uint32_t kDashDrmOther = 1;
constexpr uint32_t kDashDrmPlayReady = 0x1002;
constexpr uint32_t kDashDrmMarlin = 0x3001;
constexpr uint32_t kDashDrmMarlinMs3 = 0x3002;

// Before a DASH stream opens. Without a running DRM the type is kDashDrmNone.
int browser_drm_set_info(IKEL_STREAM_DASH_DRM_INFO_T* info);

// Before a stream's first play: gives its engine the keys of a PlayReady DRM that the application has set.
// The two steps of browser_drm_set_encryto_data, for a caller that looks at its own state between them.
int browser_drm_set_encryto_data(IKEL_STREAM_HANDLE_T stream);

// The television's DRM state, when the application has set a PlayReady DRM; otherwise NULL (also without the
// DRM library, or when its query fails). The query may take its time.
std::unique_ptr<HBBTV_DRM_ENCRYPINFO_T> browser_drm_get_app_keys();

// Answers kDrmOk, kDrmFailed (no engine, or a key table that does not convert) or kDrmKeysRefused.
int browser_drm_hand_over_keys(const HBBTV_DRM_ENCRYPINFO_T& keys, IKEL_STREAM_HANDLE_T stream);

int browser_drm_get_running_type(KELDRM_TYPE_E* type);
int guess_drm_type(const char* url, KELDRM_TYPE_E* type);

// The DVB CA system id, a static text. Empty for an unknown type.
const char* browser_drm_get_system_id(KELDRM_TYPE_E type);

// A conversion that succeeds leaves content-id buffers in `keys`, which the second function releases.
int _hbbtv_strm_encrypt_info_convert(
    const HBBTV_DRM_ENCRYPINFO_T* state, IKEL_PB_CTRL_PARAM_SET_ENCRYPT_INFO* keys);
void _hbbtv_strm_encrpt_free_mem(IKEL_PB_CTRL_PARAM_SET_ENCRYPT_INFO* keys);
