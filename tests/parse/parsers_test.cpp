#include "common/captured_log.h"
#include "parse/parsing.h"
#include "parse/system_tools.h"

#include <utility>

// ---- Every parser ----------------------------------------------------------------------------------------

template<typename Parser>
class EveryParser : public testing::Test {
};
using Parsers = testing::Types<ParseHttp, ParseDash, ParseHls, ParseMss, ParseWv>;
TYPED_TEST_SUITE(EveryParser, Parsers);

TYPED_TEST(EveryParser, RefusesNullArguments)
{
    const int failure = std::is_same_v<TypeParam, ParseDash> ? 0 : 2;
    Parsing<TypeParam> parsing;
    ParseBasic& parser = parsing.parser;
    EXPECT_EQ(parser.PrePlaybackParam(&parsing.url, &parsing.param, nullptr, kInitiatorType), failure);
    EXPECT_EQ(parser.PrePlaybackParam(nullptr, &parsing.param, "u|", kManifestType), failure);
    EXPECT_EQ(parser.PrePlaybackParam(&parsing.url, nullptr, "u|", kManifestType), failure);
    EXPECT_EQ(parser.FreePlaybackParam(nullptr, nullptr), 1);
    EXPECT_STREQ(parsing.url, kPreviousUrl);
}

TYPED_TEST(EveryParser, MayBeGivenItsOwnEarlierUrl)
{
    Parsing<TypeParam> parsing;
    free(std::exchange(parsing.url, strdup("http://cdn.test/a#t=1|streamId=S")));
    EXPECT_EQ(parsing.parser.PrePlaybackParam(&parsing.url, &parsing.param, parsing.url, kManifestType), 1);
    EXPECT_THAT(parsing.url, testing::StartsWith("http://cdn.test/a"));
    EXPECT_EQ(parsing.Free(), 1);
    EXPECT_EQ(parsing.url, nullptr);
}

TYPED_TEST(EveryParser, LogsNoSecret)
{
    const std::string url = "http://user:SECRET@cdn.test/a?key=SECRET";
    const std::string tagged = Tagged("http://cdn.test/a", "SEC_TYPE=2&SEC_TOKEN=\"SECRET|SECRET\"");
    const RegisteredToken token(ZEP_DRM_MARLIN, "SECRET");
    const CapturedLog log;
    for (const std::string& source :
        {url, tagged, url + "|userData=SECRET|emmURL=" + url + "|logURL=" + url + "|signonURL=" + url}) {
        Parsing<TypeParam> parsing;
        free(std::exchange(parsing.url, strdup(url.c_str())));
        parsing.Parse(source, kManifestType);
    }
    EXPECT_TRUE(log.Contains("free.url = http://cdn.test/a,length=40"));
    EXPECT_FALSE(log.Contains("SECRET"));
    EXPECT_FALSE(log.Contains("X-RAXO-INF="));
}

// ---- Progressive HTTP ------------------------------------------------------------------------------------

TEST(ParseHttp, CopiesTheWholeUrlAndSetsTheBufferingProfile)
{
    Parsing<ParseHttp> parsing;
    parsing.param.eProtocol = PLAYBACK_TYPE_WV;
    ASSERT_EQ(parsing.Parse("http://cdn.test/a.mp4?b=1#t=20"), 1);
    EXPECT_STREQ(parsing.url, "http://cdn.test/a.mp4?b=1#t=20");
    EXPECT_EQ(parsing.param.eProtocol, 0);
    EXPECT_THAT(parsing.param.uProtocolParam.tHTTPParam,
        testing::FieldsAre(7, 30, 1, 1, 0x1400000, 0x100000, 0x1000000, nullptr, nullptr, testing::Each(0)));
}

// ---- DASH ------------------------------------------------------------------------------------------------

TEST(ParseDash, TakesAMarlinToken)
{
    const RegisteredToken token(ZEP_DRM_MARLIN, "abc");
    Parsing<ParseDash> parsing;
    const auto& drm = parsing.dash.uParamDrmInfo.tDRMBBInfo;
    ASSERT_EQ(parsing.Parse("x.mpd#t=10"), 1);
    EXPECT_STREQ(parsing.url, "x.mpd#t=10");
    EXPECT_EQ(parsing.param.eProtocol, 1);
    EXPECT_EQ(parsing.dash.eDrmType, 2);
    EXPECT_THAT(drm, testing::FieldsAre(testing::StrEq("abc"), 3));
    EXPECT_EQ(WordsOf(parsing.dash.tTrackInfo), TrackWords {});

    parsing.Free();
    EXPECT_EQ(parsing.dash.eDrmType, 0);
    EXPECT_THAT(drm, testing::FieldsAre(nullptr, 3));
}

TEST(ParseDash, LeavesOtherDrmToTheHost)
{
    const RegisteredToken token(ZEP_DRM_PLAYREADY, "abc");
    Parsing<ParseDash> parsing;
    parsing.dash.eDrmType = PLAYBACK_DASH_DRM_PLAYREADY;
    ASSERT_EQ(parsing.Parse("x.mpd"), 1);
    EXPECT_EQ(parsing.dash.uParamDrmInfo.tDRMBBInfo.pu1DrmToken, nullptr);
    parsing.Free();
    EXPECT_EQ(parsing.dash.eDrmType, PLAYBACK_DASH_DRM_PLAYREADY);
}

TEST(ParseDash, TheOlderEntryCountsEveryKeyThatItFinds)
{
    const std::pair<const char*, TrackWords> cases[] = {
        {"x.mpd#track=audio=2a&start=30&track=subtitle=1", {0x7, 0, 2, 1, 30}},
        {"x.mpd#track=video=", {0x10, 0, 0, 0, 0}},
        {"x.mpd#t=-1", {0x4, 0, 0, 0, 0}},
        {"x.mpd?t=1", {}},
    };
    for (const auto& [url, words] : cases) {
        Parsing<ParseDash> parsing;
        parsing.parser.parse_Dash(&parsing.url, &parsing.param, url);
        EXPECT_STREQ(parsing.url, url);
        EXPECT_EQ(WordsOf(parsing.dash.tTrackInfo), words) << url;
        EXPECT_EQ(WordsOf(parsing.param.tTrackInfo), TrackWords {}) << url;
    }
}

// ---- HLS -------------------------------------------------------------------------------------------------

TEST(ParseHls, WithoutATagTakesTheStartFromTheFragment)
{
    for (const auto& [source, url, seekTime] : {std::tuple("a.m3u8?t=1", "a.m3u8?t=1", -1),
             {"a.m3u8#t=42&x=1", "a.m3u8", 42}, {"a.m3u8#t=abc", "a.m3u8", 0}, {"#x=1", "", -1}}) {
        Parsing<ParseHls> parsing;
        memset(&parsing.hls, 0x55, sizeof parsing.hls);
        ASSERT_EQ(parsing.Parse(source), 1);
        EXPECT_STREQ(parsing.url, url);
        EXPECT_EQ(parsing.param.eProtocol, 2);
        EXPECT_THAT(parsing.hls,
            testing::FieldsAre(
                nullptr, nullptr, nullptr, nullptr, nullptr, 0, nullptr, 0xff, 1, 0, 0, 0, 0, seekTime));
    }
}

TEST(ParseHls, FillsTheRecordFromATag)
{
    using testing::StrEq;
    Parsing<ParseHls> parsing;
    ASSERT_EQ(
        parsing.Parse(Tagged("a.m3u8",
            "ISLIVE=1&STIME=\"noon\"&VQTY=300&APID=256&BFTM_PLAY=3&BFTM_PAUSE=4&BFTM_RESUME=5&SEC_TYPE=2"
            "&SEC_TOKEN=\"print|a=1&b=|\"")),
        1);
    EXPECT_STREQ(parsing.url, "a.m3u8");
    EXPECT_THAT(parsing.hls,
        testing::FieldsAre(nullptr, nullptr, StrEq("a=1&b=|"), StrEq("print"), StrEq("noon"), 44, nullptr, 2,
            1, 256, 3, 4, 5, 0));
}

// A page's media element writes the quotes as %22 and keeps the fragment, which gives the start.
TEST(ParseHls, ATagThatCameThroughABrowserIsRead)
{
    const std::string source =
        PythonTagged("a.m3u8", "APID=-1&SEC_TYPE=1&SEC_TOKEN=\"q=1\"", "--percent --unpadded --after '#t=5'");
    Parsing<ParseHls> parsing;
    ASSERT_EQ(parsing.Parse(source), 1) << source;
    parsing.parser.PreParseTrackInfo(parsing.url, &parsing.param, source.c_str());
    EXPECT_STREQ(parsing.url, "a.m3u8");
    EXPECT_EQ(parsing.hls.audioPID, -1);
    EXPECT_STREQ(parsing.hls.Query, "q=1");
    EXPECT_EQ(WordsOf(parsing.param.tTrackInfo), (TrackWords {0x4, 0, 0, 0, 5}));
}

TEST(ParseHls, ItemsThatTheTagLacksLeaveTheirFieldsAlone)
{
    const struct {
        const char* items;
        int isLive;
        const char* query;
    } cases[] = {
        {"SEC_TYPE=1&SEC_TOKEN=\"a|b\"", 9, "a|b"},
        {"ISLIVE=5&SEC_TYPE=2&SEC_TOKEN=\"ab\"", 0, nullptr},
        {"ISLIVE=0&SEC_TYPE=3&SEC_TOKEN=\"a|b\"", 0, nullptr},
    };
    for (const auto& [items, isLive, query] : cases) {
        Parsing<ParseHls> parsing;
        parsing.hls = {"ca", "dir", nullptr, nullptr, nullptr, 9, nullptr, 9, 9, 9, 9, 9, 9, 9};
        ASSERT_EQ(parsing.Parse(Tagged("a.m3u8", items)), 1);
        EXPECT_STREQ(parsing.hls.Query, query);
        EXPECT_THAT(parsing.hls,
            testing::FieldsAre(testing::StrEq("ca"), testing::StrEq("dir"), testing::_, nullptr,
                testing::StrEq(""), 9, nullptr, isLive, 1, 9, 9, 9, 9, 9));
    }
}

TEST(ParseHls, ABadTagOrAnEmptyUrlChangesOnlyTheProtocol)
{
    for (const std::string& source : {std::string(), std::string("a?X-RAXO-INF=QUJD"), Tagged("", "APID=1"),
             Tagged("a", "APID=1&VQTY=x")}) {
        Parsing<ParseHls> parsing;
        EXPECT_EQ(parsing.Parse(source), 2) << source;
        EXPECT_EQ(parsing.parser.callMLBParser(&parsing.url, &parsing.param, source.c_str()), -1);
        EXPECT_EQ(parsing.param.eProtocol, 2);
        EXPECT_EQ(parsing.hls.audioPID, 0);
        EXPECT_STREQ(parsing.url, kPreviousUrl);
    }
}

// ---- Widevine --------------------------------------------------------------------------------------------

TEST(ParseWv, PutsEachItemIntoItsField)
{
    using testing::StrEq;
    Parsing<ParseWv> parsing;
    ASSERT_EQ(
        parsing.Parse("http://cdn.test/a?b=1|unknown=1|deviceId=D|streamId=old|streamIdent=S|emmURL=E?a=b"
                      "|userData=streamId=9|signonURL=A|logURL=L|heartbeatPeriod= -30s|portalId="),
        1);
    EXPECT_STREQ(parsing.url, "http://cdn.test/a?b=1");
    EXPECT_EQ(parsing.param.eProtocol, 6);
    EXPECT_THAT(parsing.wv,
        testing::FieldsAre(StrEq("D"), StrEq("S"), StrEq(""), StrEq("E?a=b"), StrEq("streamId=9"), StrEq(""),
            StrEq(""), StrEq("A"), StrEq("L"), -30, testing::Each(0), 0, testing::Each(0)));
}

TEST(ParseWv, ComposesTheDeviceIdAndReadsTheHeartbeat)
{
    constexpr int kUntouched = 77;
    const struct {
        const char* source;
        const char* deviceId;
        int heartbeatPeriod;
    } cases[] = {
        {"u|", nullptr, kUntouched},
        {"u|deviceTypeId=T|destinationUniqueId=D", "D|T", kUntouched},
        {"u|deviceTypeId=T|deviceId=X", "|T", kUntouched},
        {"u|deviceTypeId=T|deviceTypeId=", "|T", kUntouched},
        {"u|deviceTypeId=T|deviceTypeId=|deviceId=X", "X", kUntouched},
        {"u|bare|deviceId=X|DeviceId=Y", nullptr, kUntouched},
        {"u|heartbeatPeriod=", nullptr, kUntouched},
        {"u|heartbeatPeriod=|", nullptr, 0},
    };
    for (const auto& [source, deviceId, heartbeatPeriod] : cases) {
        Parsing<ParseWv> parsing;
        parsing.wv.heartbeatPeriod = kUntouched;
        EXPECT_EQ(parsing.Parse(source), 1) << source;
        EXPECT_STREQ(parsing.wv.deviceID, deviceId) << source;
        EXPECT_EQ(parsing.wv.heartbeatPeriod, heartbeatPeriod) << source;
    }
}

TEST(ParseWv, RefusesAPlainUrlAndValuesThatAreTooLong)
{
    Parsing<ParseWv> parsing;
    EXPECT_EQ(parsing.Parse("http://cdn.test/a"), 2);
    EXPECT_EQ(parsing.param.eProtocol, 6);
    EXPECT_STREQ(parsing.url, kPreviousUrl);

    for (const auto& [front, longest] :
        {std::pair("u|destinationUniqueId=", 63), {"u|deviceTypeId=", 31}, {"u|heartbeatPeriod=", 9}}) {
        EXPECT_EQ(Parsing<ParseWv>().Parse(front + std::string(longest, '1')), 1) << front;
        EXPECT_EQ(Parsing<ParseWv>().Parse(front + std::string(longest + 1, '1')), 2) << front;
    }
}
