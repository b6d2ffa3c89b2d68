#include "stream/player_factory.h"

#include "push_player/PushPlayback.h"
#include "support/log_components.h"
#include "url_player/CRGPlayback.h"

namespace {

std::unique_ptr<IPlaybackBase> CreateUrlPlayer(STRM_INIT_PARAM_T& init, const char* protocol)
{
    LOG_CALL(kStreamLog, "new CRGPlayback(%s)", protocol);
    return std::make_unique<CRGPlayback>(&init.ePlayerType);
}

} // namespace

std::unique_ptr<IPlaybackBase> CreatePlayer(STRM_INIT_PARAM_T& init)
{
    switch (init.ePlayerType) {
    case PLAYBACK_TYPE_COMMON: return CreateUrlPlayer(init, "COMMON");
    case PLAYBACK_TYPE_DASH: return CreateUrlPlayer(init, "DASH");
    case PLAYBACK_TYPE_HLS: return CreateUrlPlayer(init, "HLS");
    case PLAYBACK_TYPE_MSS: return CreateUrlPlayer(init, "MSS");
    case PLAYBACK_TYPE_WV: return CreateUrlPlayer(init, "WV");
    case PLAYBACK_TYPE_MSE:
        LOG_CALL(kStreamLog, "new MSEPlayer");
        return std::make_unique<PushPlayback>(&init);
    }
    return nullptr;
}

bool GetPlayerCapacity(_PLAYBACK_TYPE_E type, _ZEP_PLAYER_INFO_T* info)
{
    if (type != PLAYBACK_TYPE_MSE)
        return CRGPlayback::GetPlayerInfo(type, info) != 0;
    *info = {1, 1};
    return true;
}
