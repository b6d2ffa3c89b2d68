// A URL stream: find the medium's type, let that type's parser make the parameters, open, and play.
#include "browser/element.h"
#include "browser/modes.h"
#include "console.h"

#include <tvmedia/parsers.h>

#include <strings.h>

#include <cstring>
#include <thread>

namespace {

template<typename Parser>
std::unique_ptr<ParseBasic> Make()
{
    return std::make_unique<Parser>();
}

struct Format {
    const char* name;
    const char* mimeType;
    const char* pathEnding;
    std::unique_ptr<ParseBasic> (*makeParser)();
};

constexpr Format kProgressive {"progressive", "", "", Make<ParseHttp>};
constexpr Format kAdaptiveFormats[] = {
    {"HLS", "application/vnd.apple.mpegurl", ".m3u8", Make<ParseHls>},
    {"HLS", "application/x-mpegurl", ".m3u8", Make<ParseHls>},
    {"DASH", "application/dash+xml", ".mpd", Make<ParseDash>},
};

// Many servers do not know these types, and a file has none. Then the name decides.
const Format& FormatOf(const std::string& url, const std::string& mimeType)
{
    for (const Format& format : kAdaptiveFormats) {
        if (strncasecmp(mimeType.c_str(), format.mimeType, strlen(format.mimeType)) == 0)
            return format;
    }
    const std::string path = url.substr(0, url.find_first_of("?#"));
    const char* ending = strrchr(path.c_str(), '.');
    for (const Format& format : kAdaptiveFormats) {
        if (ending && strcasecmp(ending, format.pathEnding) == 0)
            return format;
    }
    return kProgressive;
}

// What a parser makes of a URL. The library reads it until the stream has been torn down.
struct Parameters {
    Parameters(const Format& format, const std::string& pageUrl)
        : parser(format.makeParser())
    {
        usable = parser->PrePlaybackParam(&url, &record, pageUrl.c_str(), format.mimeType) == PARSE_OK;
        if (usable)
            parser->PreParseTrackInfo(url, &record, pageUrl.c_str());
    }

    ~Parameters() { parser->FreePlaybackParam(&url, &record); }

    const std::unique_ptr<ParseBasic> parser;
    PLAYBACK_PARAM_T record {};
    char* url = nullptr;
    bool usable = false;
};

// The probe blocks for up to 20 seconds and cannot be cancelled, so it gets a thread that nobody waits for.
void ProbeType(MainLoop& loop, const std::string& url, std::function<void(const std::string&)> done)
{
    std::thread([&loop, url, done = std::move(done)] {
        std::string mimeType;
        ParseBasic::PreParseContentType(url.c_str(), nullptr, mimeType);
        loop.Post([done, mimeType] { done(mimeType); });
    }).detach();
}

} // namespace

void PlayUrl(MainLoop& loop, const Request& request)
{
    const StreamManager manager;
    std::optional<Parameters> parameters;
    std::optional<Element> element; // last, so that it is torn down first

    console::ShowWaiting("waiting for the server: the library probes the medium's type");
    ProbeType(loop, request.url, [&](const std::string& mimeType) {
        const Format& format = FormatOf(request.url, mimeType);
        if (!parameters.emplace(format, request.url).usable)
            return loop.Quit(std::string("the ") + format.name + " parser refuses the URL");

        PLUGIN_NEW_STREAM_T stream {};
        stream.pcUrl = parameters->url;
        stream.ePlayerType = parameters->record.eProtocol;
        stream.ptPlaybackParam = &parameters->record;
        console::ShowWaiting("waiting for the server: the television opens the medium");
        element.emplace(loop, stream, mimeType.c_str(), [&, name = format.name] {
            console::Print("format: %s", name);
            if (request.seek)
                element->Seek(*request.seek);
            element->Play(); // requests run in order, so this need not wait for the seek
        });
    });
    loop.Run();
}
