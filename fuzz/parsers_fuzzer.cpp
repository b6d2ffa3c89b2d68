// The five parsers. The input's first line is a URL. The rest is a document: a web initiator, a DRM token and
// the items of an HLS tag in turn. What FreePlaybackParam leaves behind is for the leak sanitizer to find.
#include "packing.h"

#include "parse/initiator_document.h"
#include "parse/initiator_download.h"

#include <tvmedia/drm_info.h>
#include <tvmedia/parsers.h>
#include <tvplatform/browser_log.h>

#include <climits>

namespace {

const std::string* g_servedDocument;

// One use of a parser, as the host makes it.
template<typename Parser>
struct Parsed {
    Parsed(_PLAYBACK_TYPE_E protocol, const std::string& source, const char* mime = nullptr)
        : result(parser.PrePlaybackParam(&url, &param, source.c_str(), mime))
    {
        CHECK(result == PARSE_OK || result == PARSE_UNUSABLE || result == PARSE_FAILED);
        CHECK(param.eProtocol == protocol);
        if (result != PARSE_OK)
            return;
        CHECK(url);
        parser.PreParseTrackInfo(url, &param, source.c_str());
        const IKEL_STREAM_TRACK_INFO_T& tracks = param.tTrackInfo;
        CHECK((tracks.u4TimeBegin | tracks.u4TrackAudio | tracks.u4TrackVideo | tracks.u4TrackSubtitle)
            <= INT_MAX);
        CHECK(!tracks.u4TrackType || Contains(protocol == PLAYBACK_TYPE_MSS ? url : source, "#"));
    }

    ~Parsed()
    {
        parser.FreePlaybackParam(&url, &param);
        CHECK(!url);
        parser.FreePlaybackParam(&url, &param); // harmless when repeated
    }

    Parser parser;
    char* url = nullptr;
    PLAYBACK_PARAM_T param {};
    const int result;
};

struct ScopedToken {
    ScopedToken(ZepDRMType type, std::string text)
    {
        ZEP_DRM_ACTION_T action {text.data()};
        vPiMgr_SetDrmInfo(type, &action);
    }

    ~ScopedToken() { vPiMgr_ResetDrmInfo(); }
};

void CheckUrlsKeptWhole(const std::string& url)
{
    const Parsed<ParseHttp> http(PLAYBACK_TYPE_COMMON, url);
    CHECK(http.result == PARSE_OK && http.url == url);
    CHECK(http.param.uProtocolParam.tHTTPParam.u4URI_len == url.size());

    const Parsed<ParseMss> manifest(PLAYBACK_TYPE_MSS, url, "application/vnd.ms-sstr+xml");
    CHECK(manifest.result == PARSE_OK && manifest.url == url);
}

void CheckDash(const std::string& url, const std::string& token)
{
    const ScopedToken stored(ZEP_DRM_MARLIN, token);
    Parsed<ParseDash> dash(PLAYBACK_TYPE_DASH, url);
    const auto& drm = dash.param.uProtocolParam.tDASHParam.uParamDrmInfo.tDRMBBInfo;
    CHECK(dash.result == PARSE_OK && drm.pu1DrmToken == token && drm.u4DrmTokenLen == token.size());
    dash.parser.parse_Dash(&dash.url, &dash.param, dash.url);
    CHECK(dash.url == url);
}

// A negative item comes only from a list with a minus sign. Without a list, the URL's own tag is not known.
void CheckHls(const std::string& url, const std::string* itemList = nullptr)
{
    const Parsed<ParseHls> hls(PLAYBACK_TYPE_HLS, url);
    if (hls.result != PARSE_OK)
        return;
    const PLAYBACK_HLS_PARAM_T& fields = hls.param.uProtocolParam.tHLSParam;
    CHECK(StartsWith(url, hls.url));
    CHECK(fields.isLive == 0 || fields.isLive == 2 || fields.isLive == 0xff);
    CHECK(!itemList || (fields.audioPID | fields.bftmPlay | fields.bftmPause | fields.bftmResume) >= 0
        || Contains(*itemList, "-"));
    CHECK(!fields.KeyKey || (fields.Query && !Contains(fields.KeyKey, "|")));
}

void CheckWidevine(const std::string& parameters)
{
    const Parsed<ParseWv> wv(PLAYBACK_TYPE_WV, parameters);
    if (wv.result != PARSE_OK)
        return;
    const IKEL_STREAM_WV_INFO_T& fields = wv.param.uProtocolParam.tWVParam;
    CHECK(wv.url == parameters.substr(0, parameters.find('|')));
    CHECK(fields.clientIP && fields.auxString);
    for (const char* value : {fields.streamID, fields.drmServerURL, fields.userData, fields.portal,
             fields.drmAckServerURL, fields.heartbeatURL})
        CHECK(!value || (!Contains(value, "|") && Contains(parameters, std::string("=") + value)));
}

// Answers the header and the custom data.
std::pair<OptionalString, OptionalString> CheckInitiator(const std::string& url)
{
    const Parsed<ParseMss> mss(PLAYBACK_TYPE_MSS, url, kInitiatorMimeType);
    const PLAYBACK_MSS_PARAM_T& fields = mss.param.uProtocolParam.tMSSParam;
    // A document must not lead the middleware to a local file.
    CHECK(mss.result != PARSE_OK || StartsWithNoCase(mss.url, "http://")
        || StartsWithNoCase(mss.url, "https://"));
    if (const char* header = fields.psWRMHeader)
        CHECK(StartsWith(header, "<WRMHEADER") && !strpbrk(header, "\r\n"));
    return {CopyOptional(fields.psWRMHeader), CopyOptional(fields.psCustomData)};
}

// A document says the same whether it is downloaded, stands in a data URL or is the stored token.
void CheckInitiators(const std::string& url, const std::string& document)
{
    g_servedDocument = &document;
    const auto fetched = CheckInitiator(url);
    const auto embedded =
        CheckInitiator(std::string("data:") + kInitiatorMimeType + ";base64," + Base64(document));
    CHECK(IsInitiatorDataUrl(url) || fetched == embedded);
    const ScopedToken stored(ZEP_DRM_PLAYREADY, document);
    CHECK(CheckInitiator(url) == embedded);
}

} // namespace

// Takes the place of the library's: every server answers with the input's document.
OptionalString DownloadInitiator(const char*)
{
    return *g_servedDocument;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Log lines read the input too, but are slow.
    gbLogLevel = size % 8 ? 0 : INT_MAX;

    std::string document = TextOf(data, size);
    const std::string url = TakeLine(document);
    CheckUrlsKeptWhole(url);
    CheckDash(url, document);
    CheckHls(url);
    if (Contains(document, "="))
        CheckHls(WithTag(url, document), &document);
    CheckWidevine(url);
    CheckInitiators(url, document);
    return 0;
}
