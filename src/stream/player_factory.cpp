#include "stream/player_factory.h"

#include "push_player/PushPlayback.h"
#include "support/log_components.h"

std::unique_ptr<IPlaybackBase> CreatePlayer(STRM_INIT_PARAM_T& init)
{
    if (init.ePlayerType != PLAYBACK_TYPE_MSE)
        return nullptr;
    LOG_CALL(kStreamLog, "new MSEPlayer");
    return std::make_unique<PushPlayback>(&init);
}

bool GetPlayerCapacity(_PLAYBACK_TYPE_E type, _ZEP_PLAYER_INFO_T* info)
{
    if (type != PLAYBACK_TYPE_MSE)
        return false;
    *info = {1, 1};
    return true;
}
