// Plays one medium to its end, as a browser's glue would, and says how it ended: the first check of a port.
//
//     minimal URL [progressive | hls | dash | mss]
//
// The parser goes by the URL's path (".m3u8", ".mpd", "/Manifest"), or else is named. Exits with 0 at the
// end, 1 after an error and 2 for a wrong argument.
#include <tvmedia/log_words.h>
#include <tvmedia/parsers.h>
#include <tvmedia/stream_manager.h>

#include <curl/curl.h>

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <future>
#include <memory>

namespace {

// A line prints when its level word is 0 or shares a bit with the browser's mask, gbLogLevel, which is 0
// until the browser sets it. Error lines have the word 0: this gives them a bit of their own.
constexpr int32_t kErrorBit = 8;
constexpr int kBadUsage = 2;

void QuietErrors()
{
    for (int32_t* word : {&ePbcErr, &ePimgrErr, &eZEPIBasePIStrmLogError, &eCHuvErr, &eCRgErr,
             &eZEPAVTrackLogError, &eZEPPushPlaybackLogError, &eZEPMsePlaybackLogError})
        *word = kErrorBit;
}

template<typename Parser>
std::unique_ptr<ParseBasic> Make()
{
    return std::make_unique<Parser>();
}

struct Format {
    const char* name;
    const char* pathEnding; // that tells it
    const char* mimeType;   // that its parser is given
    std::unique_ptr<ParseBasic> (*makeParser)();
};

constexpr Format kFormats[] = {
    {"hls", ".m3u8", "application/vnd.apple.mpegurl", Make<ParseHls>},
    {"dash", ".mpd", "application/dash+xml", Make<ParseDash>},
    {"mss", "/manifest", "application/vnd.ms-sstr+xml", Make<ParseMss>},
    {"progressive", nullptr, "", Make<ParseHttp>}, // the rest
};

bool EndsWith(const char* path, size_t length, const char* ending)
{
    const size_t size = strlen(ending);
    return length >= size && strncasecmp(path + length - size, ending, size) == 0;
}

// NULL for a name that is none of them.
const Format* FormatOf(const char* url, const char* name)
{
    const size_t pathLength = strcspn(url, "?#");
    for (const Format& format : kFormats) {
        if (name ? strcmp(name, format.name) == 0
                 : !format.pathEnding || EndsWith(url, pathLength, format.pathEnding))
            return &format;
    }
    return nullptr;
}

} // namespace

int main(int argc, char** argv)
{
    const Format* format =
        argc == 2 || argc == 3 ? FormatOf(argv[1], argc == 3 ? argv[2] : nullptr) : nullptr;
    if (!format) {
        fputs("Usage: minimal URL [progressive | hls | dash | mss]\n", stderr);
        return kBadUsage;
    }
    const char* const medium = argv[1];
    curl_global_init(CURL_GLOBAL_DEFAULT); // once, before the first parse: the library does not
    QuietErrors();

    const ZEP_STRM_MGR_INIT_T init {};
    vStrmMgr_Init(&init);

    const std::unique_ptr<ParseBasic> parser = format->makeParser();
    PLAYBACK_PARAM_T param {};
    char* url = nullptr;
    if (parser->PrePlaybackParam(&url, &param, medium, format->mimeType) != PARSE_OK) {
        printf("minimal: the %s parser refuses the URL\n", format->name);
        parser->FreePlaybackParam(&url, &param);
        vStrmMgr_Uninit();
        return 1;
    }
    printf("minimal: plays %s with the %s parser\n", medium, format->name);
    fflush(stdout); // before the library's lines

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
    parser->FreePlaybackParam(&url, &param);
    curl_global_cleanup();
    if (code != CHUV_NFY_PLAY_END) {
        printf("minimal: error notification %d\n", static_cast<int>(code));
        return 1;
    }
    puts("minimal: played to the end");
    return 0;
}
