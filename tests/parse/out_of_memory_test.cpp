#include "parse/parsing.h"

#include <tvmedia/hls_codecs.h>
#include <tvmedia/hls_info_tag.h>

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

// While a parse is watched, its allocations are counted and the one numbered `failing` fails. The blocks
// that it takes are remembered until they are freed, whether the watch is still on or not.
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
} g_watch;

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

std::string TaggedHls(const std::string& items)
{
    hlsXraxoInfoItems tag {};
    int error = 0;
    EXPECT_EQ(hlsParseItems(items, tag, &error), 0);
    tag.url = "http://cdn.test/a.m3u8?b=1";
    EXPECT_EQ(hlsCreateXraxoInfo(&tag, &error), 0);
    return tag.url;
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

// A parse that answers success starts a stream, which would fail at playback without its secrets.
TEST(ParserOutOfMemory, AParseThatSucceedsDespiteAFailedAllocationLacksNothingAndLeaksNothing)
{
    const std::string document = "<WRMHEADER>h</WRMHEADER><CustomData>c</CustomData>"
                                 "<Content>http://cdn.test/b.ism/Manifest</Content>";
    const struct {
        const char* name;
        Outcome (*parse)(const std::string&, const char*, long);
        std::string source;
        const char* mime;
        ZepDRMType drm;
        const char* madeText; // one of those that the parse makes
    } cases[] = {
        {"http", WatchedParse<ParseHttp>, "http://cdn.test/a.mp4", nullptr, ZEP_DRM_NONE,
            "http://cdn.test/a.mp4"},
        {"dash", WatchedParse<ParseDash>, "http://cdn.test/a.mpd", nullptr, ZEP_DRM_MARLIN, "marlin token"},
        {"hls", WatchedParse<ParseHls>, "http://cdn.test/a.m3u8#t=5", nullptr, ZEP_DRM_NONE,
            "http://cdn.test/a.m3u8"},
        {"hls query", WatchedParse<ParseHls>, TaggedHls("STIME=\"noon\"&SEC_TYPE=1&SEC_TOKEN=\"q=1\""),
            nullptr, ZEP_DRM_NONE, "q=1"},
        {"hls key", WatchedParse<ParseHls>, TaggedHls("SEC_TYPE=2&SEC_TOKEN=\"print|q=1\""), nullptr,
            ZEP_DRM_NONE, "q=1"},
        {"manifest", WatchedParse<ParseMss>, "http://cdn.test/a.ism/Manifest", kManifestType, ZEP_DRM_NONE,
            "http://cdn.test/a.ism/Manifest"},
        {"stored initiator", WatchedParse<ParseMss>, "http://cdn.test/init.xml", kInitiatorType,
            ZEP_DRM_PLAYREADY, "http://cdn.test/b.ism/Manifest"},
        {"data initiator", WatchedParse<ParseMss>, InitiatorDataUrl(document + "."), kInitiatorType,
            ZEP_DRM_NONE, "http://cdn.test/b.ism/Manifest"},
        {"widevine", WatchedParse<ParseWv>,
            "u|deviceId=D|destinationUniqueId=U|deviceTypeId=T|streamId=S|emmURL=E|userData=X|portalId=P"
            "|signonURL=A|logURL=L|heartbeatPeriod=30",
            nullptr, ZEP_DRM_NONE, ""},
    };
    for (const auto& [name, parse, source, mime, drm, madeText] : cases) {
        std::optional<RegisteredToken> token;
        if (drm != ZEP_DRM_NONE)
            token.emplace(drm, drm == ZEP_DRM_MARLIN ? "marlin token" : document);
        parse(source, mime, Watch::kNone); // what is made once, such as a log word
        const Outcome undisturbed = parse(source, mime, Watch::kNone);
        ASSERT_EQ(undisturbed.result, 1) << name;
        ASSERT_EQ(undisturbed.leaked, 0u) << name;
        ASSERT_THAT(undisturbed.texts, testing::Contains(madeText)) << name;
        for (long failing = 0; failing < undisturbed.allocations; ++failing) {
            const Outcome outcome = parse(source, mime, failing);
            EXPECT_EQ(outcome.leaked, 0u) << name << ", allocation " << failing;
            if (outcome.result == 1) {
                EXPECT_EQ(outcome.texts, undisturbed.texts) << name << ", allocation " << failing;
            }
        }
    }
}

// The host would believe that its parses will find the token.
TEST(ParserOutOfMemory, TheDrmStoreSaysWhenItCannotKeepAToken)
{
    std::string text(100, 't');
    ZEP_DRM_ACTION_T action {text.data()};
    g_watch.Start(0);
    const bool isKept = vPiMgr_SetDrmInfo(ZEP_DRM_MARLIN, &action);
    g_watch.isOn = false;
    EXPECT_FALSE(isKept);
    EXPECT_EQ(Parsing<ParseDash>().Parse("x.mpd"), 1); // the store is empty
    vPiMgr_ResetDrmInfo();
}
