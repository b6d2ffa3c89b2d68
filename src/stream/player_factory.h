// The one place that knows which players there are.
#pragma once

#include "player/IPlaybackBase.h"
#include "player/strm_init_param.h"
#include "stream/IBasePIStrm.h"

#include <memory>

// Empty for a type that no player serves.
std::unique_ptr<IPlaybackBase> CreatePlayer(STRM_INIT_PARAM_T& init);

// False when the type's player cannot say.
bool GetPlayerCapacity(_PLAYBACK_TYPE_E type, _ZEP_PLAYER_INFO_T* info);
