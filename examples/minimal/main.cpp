#include <tvmedia/parsers.h>
#include <tvmedia/stream_manager.h>
#include <tvplatform/desktop/control.h>

#include <future>

int main()
{
    desktop::SetClock(desktop::Clock::Fast); // off the set only: the desktop platform pretends to play

    const ZEP_STRM_MGR_INIT_T init {};
    vStrmMgr_Init(&init);

    ParseHttp parser;
    PLAYBACK_PARAM_T param {};
    char* url = nullptr;
    if (parser.PrePlaybackParam(&url, &param, "http://example.com/film.mp4", "video/mp4") != PARSE_OK)
        return 1;

    static std::promise<bool> playedToEnd;
    PLUGIN_NEW_PLUGIN_T plugin {};
    PLUGIN_NEW_STREAM_T stream {};
    plugin.hPlugin = stream.hPlugin = &plugin; // any value by which the host knows the element
    plugin.ePluginType = PLUGIN_TYPE_HUV;
    stream.pcUrl = url;
    stream.ePlayerType = param.eProtocol;
    stream.ptPlaybackParam = &param;
    stream.pfnBackendNotify = [](CHUV_NFY_TYPE_T code, void*, _PLAYBACK_NTF_DATA_T*) {
        static std::once_flag once; // on a thread of the library: never call the manager from here
        if (code == CHUV_NFY_PLAY_END || code <= CHUV_NFY_PLAYBACK_DECODE_ERROR) // the end, or any error
            std::call_once(once, [&] { playedToEnd.set_value(code == CHUV_NFY_PLAY_END); });
    };
    vStrmMgr_InitStream(&plugin, &stream);
    vStrmMgr_Play(&plugin);
    const bool played = playedToEnd.get_future().get();

    vStrmMgr_Uninit(); // destroys every stream
    parser.FreePlaybackParam(&url, &param);
    return played ? 0 : 1;
}
