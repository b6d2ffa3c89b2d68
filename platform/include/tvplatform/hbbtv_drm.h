// The state of the television's HbbTV DRM library, which not every set has.
#pragma once

#include <tvplatform/abi.h>

enum KELDRM_TYPE_E : uint32_t {
    KELDRM_TYPE_MARLIN_MS3 = 0,
    KELDRM_TYPE_MARLIN = 1,
    KELDRM_TYPE_PLAYREADY = 2,
};

constexpr size_t HBBTV_DRM_MAX_KEYS = 16;
constexpr uint32_t HBBTV_DRM_SET_BY_APP = 3;
constexpr int HBBTV_DRM_NOT_RUNNING = -6;

struct HBBTV_DRM_KEY_T {
    uint8_t au1Reserved[132];
    uint32_t uiKeyLen;
};
TV_PIN_SIZE(HBBTV_DRM_KEY_T, 136);
TV_PIN_FIELD(HBBTV_DRM_KEY_T, uiKeyLen, 132);

struct HBBTV_DRM_KEY_DATA_T {
    uint32_t u4KeyType; // 1 or 2
    uint8_t au1KeyData[864];
};
TV_PIN_SIZE(HBBTV_DRM_KEY_DATA_T, 868);

struct HBBTV_DRM_ENCRYPINFO_T {
    KELDRM_TYPE_E t_drm_type;
    uint32_t u4DrmHandle;
    uint32_t u4SetBy;
    HBBTV_DRM_KEY_T atKey[HBBTV_DRM_MAX_KEYS];
    HBBTV_DRM_KEY_DATA_T atKeyData[HBBTV_DRM_MAX_KEYS];
    char aacContentId[HBBTV_DRM_MAX_KEYS][256]; // terminated unless 256 long
    uint8_t ui1_key_num;
};
TV_PIN_SIZE(HBBTV_DRM_ENCRYPINFO_T, 20176);
TV_PIN_FIELD(HBBTV_DRM_ENCRYPINFO_T, u4DrmHandle, 4);
TV_PIN_FIELD(HBBTV_DRM_ENCRYPINFO_T, u4SetBy, 8);
TV_PIN_FIELD(HBBTV_DRM_ENCRYPINFO_T, atKey, 12);
TV_PIN_FIELD(HBBTV_DRM_ENCRYPINFO_T, atKeyData, 2188);
TV_PIN_FIELD(HBBTV_DRM_ENCRYPINFO_T, aacContentId, 16076);
TV_PIN_FIELD(HBBTV_DRM_ENCRYPINFO_T, ui1_key_num, 20172);

// Fills the caller's record and answers 0. Weak: its address is NULL where the library is absent, as it is
// on the desktop.
extern "C" TVPLATFORM_API __attribute__((weak)) int x_hbbtv_drm_get_encrypinfo(HBBTV_DRM_ENCRYPINFO_T* info);
