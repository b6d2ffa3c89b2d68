// The DRM-info store: one DRM type and one token, which the parsers put into playback parameters.
//
// Any host thread may call. Every function takes the manager lock (see notifications.h) and works before
// vStrmMgr_Init; that and vStrmMgr_Uninit empty the store.
#pragma once

#include <tvmedia/export.h>
#include <tvplatform/abi.h>

enum ZepDRMType : int32_t {
    ZEP_DRM_NONE = 0,
    ZEP_DRM_MARLIN = 1,    // the token is an action token
    ZEP_DRM_PLAYREADY = 2, // the token is a web-initiator document
};

struct ZEP_DRM_ACTION_T {
    char* pcActionToken;
};
TV_PIN_SIZE(ZEP_DRM_ACTION_T, 4);

extern "C" {

// Copies the token of the ZEP_DRM_ACTION_T at pData. ZEP_DRM_NONE changes nothing. False without a token,
// and when memory has run out: the store then keeps the type, without a token.
TVMEDIA_API bool vPiMgr_SetDrmInfo(ZepDRMType eType, void* pData);
TVMEDIA_API void vPiMgr_ResetDrmInfo();

TVMEDIA_API void vPiMgr_GetDrmType(ZepDRMType* pDrmType);

// Points *ppData, which must be NULL, at a new ZEP_DRM_ACTION_T with a copy of the stored token (NULL when
// there is none), whatever its type. The caller gives it to vPiMgr_FreeDrmInfo with the same type, which
// sets *ppData to NULL again. With ZEP_DRM_NONE both do nothing. False, with *ppData still NULL, when memory
// has run out: the store may well hold a token.
TVMEDIA_API bool vPiMgr_GetDrmInfo(ZepDRMType eType, void** ppData);
TVMEDIA_API void vPiMgr_FreeDrmInfo(ZepDRMType eType, void** ppData);
}
