#include <tvmedia/log_words.h>
#include <tvmedia/parsers.h>
#include <tvmedia/stream_manager.h>

#include <curl/curl.h>

#include <cstdio>
#include <future>

namespace {

// A line prints when its level word is 0 or shares a bit with the browser's mask, gbLogLevel, which is 0
// until the browser sets it. Error lines have the word 0: this gives them a bit of their own.
constexpr int32_t kErrorBit = 8;

void QuietErrors()
{
    for (int32_t* word : {&ePbcErr, &ePimgrErr, &eZEPIBasePIStrmLogError, &eCHuvErr, &eCRgErr,
             &eZEPAVTrackLogError, &eZEPPushPlaybackLogError, &eZEPMsePlaybackLogError})
        *word = kErrorBit;
}

} // namespace

int main()
{
    curl_global_init(CURL_GLOBAL_DEFAULT); // once, before the first parse: the library does not
    QuietErrors();

    const ZEP_STRM_MGR_INIT_T init {};
    vStrmMgr_Init(&init);

    ParseHttp parser;
    PLAYBACK_PARAM_T param {};
    char* url = nullptr;
    if (parser.PrePlaybackParam(&url, &param, "http://example.com/film.mp4", "video/mp4") != PARSE_OK) {
        puts("minimal: the parser refuses the URL");
        return 1;
    }

    static std::promise<CHUV_NFY_TYPE_T> outcome;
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
            std::call_once(once, [&] { outcome.set_value(code); });
    };
    vStrmMgr_InitStream(&plugin, &stream);
    vStrmMgr_Play(&plugin);
    const CHUV_NFY_TYPE_T code = outcome.get_future().get();

    vStrmMgr_Uninit(); // destroys every stream
    parser.FreePlaybackParam(&url, &param);
    curl_global_cleanup();
    if (code != CHUV_NFY_PLAY_END) {
        printf("minimal: error notification %d\n", static_cast<int>(code));
        return 1;
    }
    puts("minimal: played to the end");
    return 0;
}
