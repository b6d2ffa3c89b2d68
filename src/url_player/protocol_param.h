// The protocol's own part of the middleware's parameter block.
#pragma once

#include <tvmedia/playback_param.h>
#include <tvplatform/stream_middleware.h>
#include <tvplatform/tv_services.h>

// The texts are not copied: they stay the host's.
void CopyProtocolParam(IKEL_STREAM_TYPE_T type, IKEL_STREAM_PARAM_T& block, const PLAYBACK_PARAM_T& param);

// The set's Smooth Streaming tuning, as texts that live until VFreeSSPKParam.
void VSetSSPKParam(const AVOD_SSPK_PARAM_FROM_APP& tuning, IKEL_STREAM_MSS_INFO_T& info);
void VFreeSSPKParam(IKEL_STREAM_MSS_INFO_T& info);
