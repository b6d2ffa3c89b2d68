// The playback parameters of a stream that the page feeds (PLAYBACK_TYPE_MSE).
#pragma once

#include <tvmedia/settings.h>
#include <tvplatform/media_sdk.h>

// The host owns the record and leaves it alone until the stream has been torn down. When the stream opens,
// its worker thread releases the block and the descriptions and sets both pointers to NULL. A stream that is
// torn down before it opened leaves them as they were, for the host to release.
struct MSE_PLAYBACK_PARAM_T {
    uint32_t u4Reserved1;
    void* pvHostBlock;                         // from `malloc`, or NULL
    UVABackend::SourceDescription** ppSources; // from `new[]`, entries from `new`, ended by NULL; or NULL
    uint32_t u4Reserved2;
    ZEP_PLAYBACK_INFO_T tPlaybackInfo; // written by the new-stream request
};
TV_PIN_SIZE(MSE_PLAYBACK_PARAM_T, 56);
TV_PIN_FIELD(MSE_PLAYBACK_PARAM_T, pvHostBlock, 4);
TV_PIN_FIELD(MSE_PLAYBACK_PARAM_T, ppSources, 8);
TV_PIN_FIELD(MSE_PLAYBACK_PARAM_T, tPlaybackInfo, 16);
