#include "common/captured_log.h"
#include "common/loopback_server.h"
#include "parse/parsing.h"

#include <tvmedia/hls_codecs.h>
#include <tvmedia/hls_info_tag.h>
#include <tvmedia/settings.h>
#include <tvmedia/stream_manager.h>

#include <curl/curl.h>

#include <algorithm>
#include <array>
#include <new>
#include <optional>
#include <vector>

namespace {

// A text of this length cannot be copied, beyond the copies that a test allows.
constexpr size_t kDoomedLength = 777;
const std::string kDoomed(kDoomedLength, 'x');
int copiesAllowed = 0;

// While a parse is watched, the allocations of its thread are counted and the one numbered `failing` fails.
// The blocks that it takes are remembered until they are freed, whether the watch is still on or not. A
// server's threads have watches of their own, which stay off.
struct Watch {
    static constexpr long kNone = -1;
    bool isOn = false;
    long count = 0;
    long failing = kNone;
    std::array<void*, 512> held {};
    size_t heldCount = 0;

    void Start(long failingAllocation)
    {
        *this = {};
        failing = failingAllocation;
        isOn = true;
    }

    bool Fails() { return isOn && count++ == failing; }

    void* Hold(void* block)
    {
        if (isOn && block && heldCount < held.size())
            held[heldCount++] = block;
        return block;
    }

    void Let(void* block)
    {
        const auto end = held.begin() + static_cast<ptrdiff_t>(heldCount);
        const auto found = std::find(held.begin(), end, block);
        if (block && found != end)
            *found = held[--heldCount];
    }
};
thread_local Watch g_watch;

} // namespace

// Seen by the shared libraries as well, so that the C++ runtime's own code allocates through them.
#pragma GCC visibility push(default)

extern "C" void* __real_malloc(size_t size);
extern "C" void* __real_calloc(size_t count, size_t size);
extern "C" void __real_free(void* block);

extern "C" void* __wrap_malloc(size_t size)
{
    if ((size == kDoomedLength + 1 && copiesAllowed-- <= 0) || g_watch.Fails())
        return nullptr;
    return g_watch.Hold(__real_malloc(size));
}

extern "C" void* __wrap_calloc(size_t count, size_t size)
{
    return g_watch.Fails() ? nullptr : g_watch.Hold(__real_calloc(count, size));
}

extern "C" void __wrap_free(void* block)
{
    g_watch.Let(block);
    __real_free(block);
}

// The C++ runtime's allocations, std::string's among them, are the parse's too.
void* operator new(size_t size)
{
    void* block = g_watch.Fails() ? nullptr : g_watch.Hold(__real_malloc(size ? size : 1));
    if (!block)
        throw std::bad_alloc();
    return block;
}

void operator delete(void* block) noexcept
{
    __wrap_free(block);
}

void operator delete(void* block, size_t) noexcept
{
    __wrap_free(block);
}

#pragma GCC visibility pop

namespace {

// libcurl's allocations are a download's too: it is given these before anything uses it, as a host may do.
// Its blocks are not held, since a few of its own ways out of a failed allocation keep one.
void* WatchedMalloc(size_t size)
{
    return g_watch.Fails() ? nullptr : __real_malloc(size);
}

void* WatchedCalloc(size_t count, size_t size)
{
    return g_watch.Fails() ? nullptr : __real_calloc(count, size);
}

void* WatchedRealloc(void* block, size_t size)
{
    return g_watch.Fails() ? nullptr : realloc(block, size);
}

char* WatchedStrdup(const char* text)
{
    const size_t size = strlen(text) + 1;
    void* copy = WatchedMalloc(size);
    return copy ? static_cast<char*>(memcpy(copy, text, size)) : nullptr;
}

const bool g_isCurlWatched = curl_global_init_mem(CURL_GLOBAL_DEFAULT, WatchedMalloc, free, WatchedRealloc,
                                 WatchedStrdup, WatchedCalloc)
    == CURLE_OK;

} // namespace

template<typename Parser>
void ExpectNoUrl(int result, const std::string& source, const char* mime = kManifestType)
{
    Parsing<Parser> parsing;
    EXPECT_EQ(parsing.Parse(source, mime), result);
    EXPECT_EQ(parsing.url, nullptr);
}

TEST(ParserOutOfMemory, AUrlThatCannotBeCopiedFailsTheParse)
{
    ExpectNoUrl<ParseHttp>(2, kDoomed);
    ExpectNoUrl<ParseDash>(0, kDoomed);
    ExpectNoUrl<ParseHls>(2, kDoomed);
    ExpectNoUrl<ParseMss>(2, kDoomed);
    ExpectNoUrl<ParseWv>(2, kDoomed + "|");

    const RegisteredToken token(ZEP_DRM_PLAYREADY, "<Content>http://" + kDoomed.substr(7) + "</Content>");
    ExpectNoUrl<ParseMss>(2, "u", kInitiatorType);
}

TEST(ParserOutOfMemory, AMarlinTokenThatCannotBeCopiedFailsTheParse)
{
    const RegisteredToken token(ZEP_DRM_MARLIN, kDoomed);
    copiesAllowed = 1; // the one that the store hands out
    Parsing<ParseDash> parsing;
    EXPECT_EQ(parsing.Parse("x.mpd"), 0);
    EXPECT_EQ(parsing.dash.uParamDrmInfo.tDRMBBInfo.pu1DrmToken, nullptr);
    EXPECT_EQ(parsing.url, nullptr); // not the previous medium's
}

// The stream would start without the secret that it needs.
TEST(ParserOutOfMemory, AnHlsTextThatCannotBeCopiedFailsTheParse)
{
    for (const std::string& items : {"STIME=\"" + kDoomed + "\"", "SEC_TYPE=1&SEC_TOKEN=\"" + kDoomed + "\"",
             "SEC_TYPE=2&SEC_TOKEN=\"" + kDoomed + "|q\"", "SEC_TYPE=2&SEC_TOKEN=\"f|" + kDoomed + "\""}) {
        hlsXraxoInfoItems tag {"a.m3u8", "", 0, 0, 0, 0, 0, 0, 0, ""};
        int error = 0;
        ASSERT_EQ(hlsParseItems(items, tag, &error), 0);
        tag.url = "a.m3u8";
        ASSERT_EQ(hlsCreateXraxoInfo(&tag, &error), 0);
        EXPECT_EQ(Parsing<ParseHls>().Parse(tag.url), 2) << items.substr(0, 20);
    }
}

TEST(ParserOutOfMemory, AnInitiatorsTextThatCannotBeCopiedFailsTheParse)
{
    const std::string content = "<Content>http://cdn.test/a.ism/Manifest</Content>";
    const std::string header = "<WRMHEADER>" + std::string(kDoomedLength - 23, 'h') + "</WRMHEADER>";
    ASSERT_EQ(header.size(), kDoomedLength);
    for (const std::string& document :
        {header + content, "<CustomData>" + kDoomed + "</CustomData>" + content}) {
        const RegisteredToken token(ZEP_DRM_PLAYREADY, document);
        Parsing<ParseMss> parsing;
        EXPECT_EQ(parsing.Parse("http://a.test/init.xml", kInitiatorType), 2) << document.substr(0, 12);
    }
}

TEST(ParserOutOfMemory, AWidevineItemThatCannotBeCopiedFailsTheParse)
{
    EXPECT_EQ(Parsing<ParseWv>().Parse("u|deviceId=D|userData=" + kDoomed), 2);
}

// ---- Each allocation in turn -----------------------------------------------------------------------------

namespace {

using Texts = std::vector<std::optional<std::string>>;

std::optional<std::string> TextOf(const char* text)
{
    return text ? std::optional<std::string>(text) : std::nullopt;
}

// The URL and every text of the record's protocol.
Texts TextsOf(const PLAYBACK_PARAM_T& param, const char* url)
{
    const auto& member = param.uProtocolParam;
    const auto& hls = member.tHLSParam;
    const auto& mss = member.tMSSParam;
    const auto& wv = member.tWVParam;
    std::vector<const char*> texts {url};
    switch (param.eProtocol) {
    case PLAYBACK_TYPE_DASH: texts.push_back(member.tDASHParam.uParamDrmInfo.tDRMBBInfo.pu1DrmToken); break;
    case PLAYBACK_TYPE_HLS:
        texts.insert(texts.end(), {hls.Query, hls.KeyKey, hls.sTime, hls.AcceptEncoding});
        break;
    case PLAYBACK_TYPE_MSS: texts.insert(texts.end(), {mss.psWRMHeader, mss.psCustomData}); break;
    case PLAYBACK_TYPE_WV:
        texts.insert(texts.end(),
            {wv.deviceID, wv.streamID, wv.clientIP, wv.drmServerURL, wv.userData, wv.portal, wv.auxString,
                wv.drmAckServerURL, wv.heartbeatURL});
        break;
    default: break;
    }
    Texts copies;
    std::transform(texts.begin(), texts.end(), std::back_inserter(copies), TextOf);
    return copies;
}

struct Outcome {
    int result;
    Texts texts;
    long allocations;
    size_t leaked;
};

template<typename Parser>
Outcome WatchedParse(const std::string& source, const char* mime, long failing)
{
    Parsing<Parser> parsing;
    g_watch.Start(failing);
    const int result = parsing.Parse(source, mime);
    g_watch.isOn = false;
    Outcome outcome {result, TextsOf(parsing.param, parsing.url), g_watch.count, 0};
    parsing.Free();
    outcome.leaked = g_watch.heldCount;
    return outcome;
}

// A URL whose tag holds the list as it is written, which need not be how the writer puts the items.
std::string TaggedHls(const std::string& list)
{
    char packed[HLS_CODEC_BUFFER_SIZE];
    int packedSize = 0;
    EXPECT_EQ(hlsDeflate(list.data(), static_cast<int>(list.size()), packed, &packedSize, -1), 0);
    std::string value(HLS_CODEC_BUFFER_SIZE, '\0');
    int valueSize = 0;
    hlsBase64_Encode(packed, packedSize, value.data(), static_cast<int>(value.size()), &valueSize);
    hlsURL_simple_encode(value.data(), valueSize, value.data(), valueSize);
    value.resize(valueSize);
    return "http://cdn.test/a.m3u8?X-RAXO-INF=\"" + value + "\"";
}

std::string InitiatorDataUrl(const std::string& document)
{
    std::string encoded(document.size() * 2, '\0');
    int size = 0;
    hlsBase64_Encode(document.data(), static_cast<int>(document.size()), encoded.data(),
        static_cast<int>(encoded.size()), &size);
    encoded.resize(size);
    return std::string("data:") + kInitiatorType + ";base64," + encoded;
}

} // namespace

// A parse that answers success starts a stream, which would fail at playback without its secrets. Every text
// is longer than what std::string keeps in place, so that each copy of it allocates, and the log lines, which
// make copies of their own, are written in one round and held back in the other.
TEST(ParserOutOfMemory, AParseThatSucceedsDespiteAFailedAllocationLacksNothingAndLeaksNothing)
{
    const std::string big = "-long-enough-to-be-allocated";
    const std::string medium = "http://cdn.test/b" + big + ".ism/Manifest";
    const std::string document = "<WRMHEADER>h" + big + "</WRMHEADER><CustomData>c" + big
        + "</CustomData><Content>" + medium + "</Content>";
    const std::string fingerPrint = "0123456789abcdef0123456789abcdef01234567";
    const std::string query = "token=" + big + "&expires=1767225600";

    LoopbackServer<> server;
    server.Get("/init.xml", [&](const httplib::Request&, httplib::Response& response) {
        response.set_content(document, kInitiatorType);
    });
    ASSERT_TRUE(server.Start());
    ASSERT_TRUE(g_isCurlWatched);
    const ZEP_STRM_MGR_INIT_T init {};
    ASSERT_EQ(vStrmMgr_Init(&init), 0);
    vStrmMgr_SetUserAgent(("Browser/1.0 " + big).c_str());

    const struct {
        const char* name;
        Outcome (*parse)(const std::string&, const char*, long);
        std::string source;
        const char* mime;
        ZepDRMType drm;
        std::string madeText; // one of those that the parse makes
    } cases[] = {
        {"http", WatchedParse<ParseHttp>, medium, nullptr, ZEP_DRM_NONE, medium},
        {"dash", WatchedParse<ParseDash>, medium, nullptr, ZEP_DRM_MARLIN, "marlin token" + big},
        {"hls", WatchedParse<ParseHls>, medium + "#t=5", nullptr, ZEP_DRM_NONE, medium},
        {"hls query", WatchedParse<ParseHls>,
            TaggedHls("STIME=\"noon" + big + "\"&SEC_TYPE=1&SEC_TOKEN=\"" + query + "\""), nullptr,
            ZEP_DRM_NONE, query},
        {"hls key", WatchedParse<ParseHls>,
            TaggedHls("SEC_TYPE=2&SEC_TOKEN=\"" + fingerPrint + "|" + query + "\""), nullptr, ZEP_DRM_NONE,
            fingerPrint},
        {"hls long type", WatchedParse<ParseHls>,
            TaggedHls("SEC_TYPE=1" + big + "&APID=25" + big + "&SEC_TOKEN=\"" + query + "\""), nullptr,
            ZEP_DRM_NONE, query},
        {"manifest", WatchedParse<ParseMss>, medium, kManifestType, ZEP_DRM_NONE, medium},
        {"stored initiator", WatchedParse<ParseMss>, "http://cdn.test/init.xml", kInitiatorType,
            ZEP_DRM_PLAYREADY, medium},
        {"data initiator", WatchedParse<ParseMss>, InitiatorDataUrl(document + "."), kInitiatorType,
            ZEP_DRM_NONE, medium},
        {"downloaded initiator", WatchedParse<ParseMss>, server.Url("/init.xml"), kInitiatorType,
            ZEP_DRM_NONE, medium},
        {"widevine", WatchedParse<ParseWv>,
            medium + "|deviceId=D" + big + "|destinationUniqueId=U" + big + "|deviceTypeId=T" + big
                + "|streamId=S" + big + "|emmURL=E" + big + "|userData=X" + big + "|portalId=P" + big
                + "|signonURL=A" + big + "|logURL=L" + big + "|heartbeatPeriod=30",
            nullptr, ZEP_DRM_NONE, "U" + big + "|T" + big},
    };
    for (const int32_t mask : {0, CapturedLog::kEverything}) {
        for (const auto& [name, parse, source, mime, drm, madeText] : cases) {
            const std::string context = std::string(name) + (mask ? ", logged" : "");
            std::optional<RegisteredToken> token;
            if (drm != ZEP_DRM_NONE)
                token.emplace(drm, drm == ZEP_DRM_MARLIN ? "marlin token" + big : document);
            const CapturedLog log(mask);
            parse(source, mime, Watch::kNone); // what is made once, such as a log word
            const Outcome undisturbed = parse(source, mime, Watch::kNone);
            ASSERT_EQ(undisturbed.result, 1) << context;
            ASSERT_EQ(undisturbed.leaked, 0u) << context;
            ASSERT_THAT(undisturbed.texts, testing::Contains(madeText)) << context;
            for (long failing = 0; failing < undisturbed.allocations; ++failing) {
                const Outcome outcome = parse(source, mime, failing);
                EXPECT_EQ(outcome.leaked, 0u) << context << ", allocation " << failing;
                if (outcome.result == 1) {
                    EXPECT_EQ(outcome.texts, undisturbed.texts) << context << ", allocation " << failing;
                }
            }
        }
    }
    vStrmMgr_Uninit();
}

// The host would believe that its parses will find the token, and the medium cannot play without it. A parse
// that takes no token of that type goes on as before.
TEST(ParserOutOfMemory, ATokenThatTheDrmStoreCouldNotKeepFailsTheParseThatWouldTakeIt)
{
    const std::string initiator = InitiatorDataUrl("<Content>http://cdn.test/a.ism/Manifest</Content>");
    for (const ZepDRMType type : {ZEP_DRM_MARLIN, ZEP_DRM_PLAYREADY}) {
        const bool isMarlin = type == ZEP_DRM_MARLIN;
        std::string text(100, 't');
        ZEP_DRM_ACTION_T action {text.data()};
        g_watch.Start(0);
        const bool isKept = vPiMgr_SetDrmInfo(type, &action);
        g_watch.isOn = false;
        EXPECT_FALSE(isKept);

        Parsing<ParseDash> dash;
        EXPECT_EQ(dash.Parse("x.mpd"), isMarlin ? 0 : 1) << type;
        EXPECT_EQ(dash.dash.eDrmType, 0);
        EXPECT_EQ(dash.url == nullptr, isMarlin); // not the previous medium's
        Parsing<ParseMss> mss;
        EXPECT_EQ(mss.Parse(initiator, kInitiatorType), isMarlin ? 1 : 2) << type;

        vPiMgr_ResetDrmInfo();
        EXPECT_EQ(Parsing<ParseDash>().Parse("x.mpd"), 1);
        EXPECT_EQ(Parsing<ParseMss>().Parse(initiator, kInitiatorType), 1);
    }
}
