#pragma once

#include <tvmedia/notifications.h>
#include <tvmedia/playback_param.h>

// The payload of the INIT command. It lies in the worker's command buffer, which the next command overwrites.
struct STRM_INIT_PARAM_T {
    _PLAYBACK_TYPE_E ePlayerType; // filled in by the worker
    UVAClient* pvHostClient;
    bool fgReserved;
    bool fgStartPause;
    CHUV_NOTIFY_CALLBACK_T pfnBackendNotify;
    void* pvBackendTag;
    void* ptPlaybackParam; // a PLAYBACK_PARAM_T, or the MSE_PLAYBACK_PARAM_T of a fed stream
    uint32_t tagIndex;     // the stream's
    uint32_t u4Medium;     // which of the stream's INITs this is, counted from 1 as they are written
};
TV_PIN_FIELD(STRM_INIT_PARAM_T, pvHostClient, 4);
TV_PIN_FIELD(STRM_INIT_PARAM_T, fgReserved, 8);
TV_PIN_FIELD(STRM_INIT_PARAM_T, fgStartPause, 9);
TV_PIN_FIELD(STRM_INIT_PARAM_T, pfnBackendNotify, 12);
TV_PIN_FIELD(STRM_INIT_PARAM_T, pvBackendTag, 16);
TV_PIN_FIELD(STRM_INIT_PARAM_T, ptPlaybackParam, 20);
TV_PIN_FIELD(STRM_INIT_PARAM_T, tagIndex, 24);
TV_PIN_FIELD(STRM_INIT_PARAM_T, u4Medium, 28);
