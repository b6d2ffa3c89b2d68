/*
 * Checks reading and writing of the X-RAXO-INF tag, a list of playback items that is packed with
 * gzip, encoded in Base64 with "-" and "_", and carried in a URL. Tags for the parser are made
 * with outside tools, and tags from hlsCreateXraxoInfo are unpacked with outside tools, so an
 * error shared by both directions cannot hide. Further tests cover where a key or a value ends,
 * which part of the URL is cut, the size limits and bad numbers. The last one calls the single
 * steps directly.
 */
#include "common/captured_log.h"
#include "parse/system_tools.h"

#include <tvmedia/hls_info_tag.h>

#include <climits>
#include <random>

namespace {

// What an integer item holds after a parse when the list does not name it or its value is refused.
constexpr int kUnset = 9999999;
const std::string kUrl = "http://cdn.test/a.m3u8";
// The exact text that hlsCreateXraxoInfo has to pack for ListedItems(), so the order and the
// quotes matter.
const std::string kList = "ISLIVE=1&STIME=\"12:00\"&VQTY=2&APID=256&BFTM_PLAY=3&BFTM_PAUSE=4&BFTM_RESUME=5"
                          "&SEC_TYPE=9999999&SEC_TOKEN=\"a=~~~~&b=????\"";

hlsXraxoInfoItems ListedItems(const std::string& url)
{
    return {url, "12:00", 1, 2, 256, 3, 4, 5, kUnset, "a=~~~~&b=????"};
}

// Copies the fields into a tuple, which can be compared and may outlive a temporary. A field that
// is added to the structure has to be added here, or no test will notice it.
auto Values(const hlsXraxoInfoItems& items)
{
    return std::tuple(items.url, items.sTime, items.isLive, items.videoQuality, items.audioPID,
        items.bftmPlay, items.bftmPause, items.bftmResume, items.secType, items.secToken);
}

// The error is expected to be set to 0 even when the result reports a failure, so callers check
// only the result.
int Apply(decltype(&hlsParseXraxoInfo) function, hlsXraxoInfoItems& items)
{
    int error = -1;
    const int result = function(&items, &error);
    EXPECT_EQ(error, 0);
    return result;
}

std::pair<int, hlsXraxoInfoItems> Parse(const std::string& url)
{
    hlsXraxoInfoItems items {};
    items.url = url;
    const int result = Apply(hlsParseXraxoInfo, items);
    return {result, items};
}

// Bytes that do not compress.
std::string Noise(size_t size)
{
    // The generator has its default seed, so the noise is the same in every run. The bytes run
    // from 1 to 255, without a zero.
    std::minstd_rand random;
    std::string text(size, ' ');
    std::generate(text.begin(), text.end(), [&] { return static_cast<char>(1 + random() % 255); });
    return text;
}

} // namespace

TEST(HlsInfoTag, ReadsATagMadeWithTheSystemsTools)
{
    // The tag must contain at least one of the two replaced characters, or the test would also
    // pass with plain Base64.
    ASSERT_NE(TagValue(kList).find_first_of("-_"), std::string::npos);
    // The expected URL is bare kUrl: the cut takes everything from the tag on, including the
    // parameter behind it.
    const auto [result, items] = Parse(Tagged(kUrl, kList) + "&after=1");
    EXPECT_EQ(result, 0);
    EXPECT_EQ(Values(items), Values(ListedItems(kUrl)));
}

// The tag is a query parameter: it goes before a fragment.
TEST(HlsInfoTag, WritesATagThatTheSystemsToolsRead)
{
    // The separator is "&" only if a query comes before the fragment. In the last row the "?" is
    // part of the fragment, so the tag still begins with "?".
    const struct {
        std::string url;
        const char* separator;
        std::string fragment;
    } cases[] = {{kUrl, "?", ""}, {kUrl + "?a=1", "&", ""}, {kUrl, "?", "#t=30"},
        {kUrl + "?a=1", "&", "#t=30"}, {kUrl, "?", "#t=30?b=1#c"}};
    for (const auto& [url, separator, fragment] : cases) {
        hlsXraxoInfoItems items = ListedItems(url + fragment);
        ASSERT_EQ(Apply(hlsCreateXraxoInfo, items), 0);
        const std::string front = url + separator + "X-RAXO-INF=\"";
        const std::string back = "\"" + fragment;
        ASSERT_EQ(items.url.substr(0, front.size()), front) << fragment;
        // Something must be left between the two parts, and the size calculated below must not
        // wrap around.
        ASSERT_GT(items.url.size(), front.size() + back.size());
        ASSERT_EQ(items.url.substr(items.url.size() - back.size()), back);
        const std::string value =
            items.url.substr(front.size(), items.url.size() - front.size() - back.size());
        EXPECT_EQ(value.find_first_of("+/"), std::string::npos);
        EXPECT_EQ(Filter(value, "tr '_-' '/+' | base64 -d | gzip -d"), kList);
    }
}

// As a host or a page makes them, and as the page's media element hands them on.
TEST(HlsInfoTag, ReadsTagsMadeWithPython)
{
    for (const char* options : {"", "--percent", "--unpadded", "--after '#t=5&track=audio=1'",
             "--after '&b=1#t=5'", "--percent --unpadded --after '#t=5'"}) {
        const std::string url = PythonTagged(kUrl, kList, options);
        const auto [result, items] = Parse(url);
        EXPECT_EQ(result, 0) << url;
        EXPECT_EQ(Values(items), Values(ListedItems(kUrl))) << url;
    }
    // Behind "&" and with its quotes written as "%22", the tag is read but stays in the URL. The
    // assertion makes sure that the quotes really were escaped.
    const std::string url = PythonTagged(kUrl + "?a=1", kList, "--percent --unpadded --after '#t=5'");
    ASSERT_NE(url.find("%22"), std::string::npos);
    EXPECT_EQ(Values(Parse(url).second), Values(ListedItems(url)));

    const std::string negative = "ISLIVE=0&STIME=\"-1\"&VQTY=-2&APID=-256&BFTM_PLAY=-3&BFTM_PAUSE=-4"
                                 "&BFTM_RESUME=-2147483648&SEC_TYPE=-1&SEC_TOKEN=\"a=-1&b=\"";
    const auto [result, items] = Parse(PythonTagged(kUrl, negative));
    EXPECT_EQ(result, 0);
    EXPECT_EQ(Values(items), Values({kUrl, "-1", 0, -2, -256, -3, -4, INT_MIN, -1, "a=-1&b="}));
}

TEST(HlsInfoTag, ReadsWhatItWrites)
{
    // Empty texts and negative numbers must survive the way out and back, and the tag itself must
    // be cut off again.
    hlsXraxoInfoItems items {kUrl, "", -1, -2, -3, -4, -5, INT_MIN, -1, ""};
    ASSERT_EQ(Apply(hlsCreateXraxoInfo, items), 0);
    const auto [result, read] = Parse(items.url);
    EXPECT_EQ(result, 0);
    items.url = kUrl;
    EXPECT_EQ(Values(read), Values(items));
}

// A start time is free text, and may look like the items that follow it.
TEST(HlsInfoTag, AKeyMatchesOnlyWhereAnItemBegins)
{
    for (const char* startTime : {"Apid=7", "sec_token=\"x", "xSEC_TYPE=2", "?BFTM_PLAY=0"}) {
        hlsXraxoInfoItems items = ListedItems(kUrl);
        items.sTime = startTime;
        ASSERT_EQ(Apply(hlsCreateXraxoInfo, items), 0);
        const auto [result, read] = Parse(items.url);
        EXPECT_EQ(result, 0);
        items.url = kUrl;
        EXPECT_EQ(Values(read), Values(items)) << startTime;
    }
}

// A quoted value is free text: an "&" inside it begins no item.
TEST(HlsInfoTag, AQuotedValueIsNeverReadAsAnItem)
{
    const struct {
        std::string list;
        hlsXraxoInfoItems items;
    } cases[] = {
        {"SEC_TOKEN=\"a=1&apid=9\"&SEC_TYPE=1",
            {"", "", kUnset, kUnset, kUnset, kUnset, kUnset, kUnset, 1, "a=1&apid=9"}},
        {"STIME=\"x&APID=7\"&APID=5", {"", "x", kUnset, kUnset, 5, kUnset, kUnset, kUnset, kUnset, ""}},
        {"STIME=\"a&isLive=1\"&VQTY=2", {"", "a", kUnset, 2, kUnset, kUnset, kUnset, kUnset, kUnset, ""}},
    };
    for (const auto& [list, expected] : cases) {
        hlsXraxoInfoItems items {};
        int error = -1;
        EXPECT_EQ(hlsParseItems(list, items, &error), 0) << list;
        EXPECT_EQ(Values(items), Values(expected)) << list;
    }
}

// Only the exact form of the tag leaves the URL, and only the tag that was read.
TEST(HlsInfoTag, TheTagThatIsReadIsTheOneThatIsCut)
{
    // The two tags hold different lists, so the items show which one was read. It is the first, in
    // any case of letters. In the first URL that one is not in the exact form, and the second,
    // which is, must not be cut in its place. An empty cut stands for an unchanged URL.
    const std::string read = TagValue(kList);
    const std::string other = TagValue("APID=7");
    for (const auto& [url, cut] :
        {std::pair(kUrl + "?x-raxo-inf=" + read + "#?X-RAXO-INF=" + other, std::string()),
            {kUrl + "?X-RAXO-INF=" + read + "#?x-raxo-inf=" + other, kUrl}}) {
        const auto [result, items] = Parse(url);
        EXPECT_EQ(result, 0);
        EXPECT_EQ(Values(items), Values(ListedItems(cut.empty() ? url : cut))) << url;
    }
}

TEST(HlsInfoTag, OtherFormsOfTheTagAreReadButStayInTheUrl)
{
    for (const char* key : {"?a=1&X-RAXO-INF=", "?x-raxo-inf="}) {
        const std::string url = kUrl + key + TagValue(kList);
        EXPECT_EQ(Values(Parse(url).second), Values(ListedItems(url)));
    }
}

// No tag gives -2, and a tag that cannot be decoded gives -1. "QUJD" is valid Base64 but not
// packed data, and the last value lacks its final quantum, so its stream is incomplete. The items
// start with values of their own to show that none is reset.
TEST(HlsInfoTag, AMissingOrUndecodableTagChangesNothing)
{
    const std::string key = kUrl + "?X-RAXO-INF=";
    const std::string value = TagValue(kList);
    const CapturedLog log;
    for (const auto& [url, expected] : {std::pair(kUrl + "?a=1", -2), {key, -1}, {key + "\"", -1},
             {key + "====", -1}, {key + "QUJD", -1}, {key + value.substr(0, value.size() - 4), -1}}) {
        hlsXraxoInfoItems items = ListedItems(url);
        EXPECT_EQ(Apply(hlsParseXraxoInfo, items), expected) << url;
        EXPECT_EQ(Values(items), Values(ListedItems(url)));
    }
    EXPECT_TRUE(log.Contains("X-RAXO-INF string nothing\nhlsInflate error\n"));
}

TEST(HlsInfoTag, ReadsAValueAndAListOfAtMost8191Characters)
{
    // "STIME=" takes 6 characters, so a list of 8191 has a start time of 8185.
    const auto withListOf = [](size_t size) { return Tagged(kUrl, "STIME=" + std::string(size - 6, 'x')); };
    EXPECT_EQ(Parse(withListOf(8191)).second.sTime.size(), 8185u);
    EXPECT_EQ(Parse(withListOf(8192)).first, -1);

    // Decoding stops at the surplus padding, so only the length is wrong.
    std::string value = TagValue(kList);
    // Lengthens the encoded value to 8191 characters, the most that is read. One more "=" is then
    // refused.
    value.resize(8191, '=');
    EXPECT_EQ(Parse(kUrl + "?X-RAXO-INF=" + value).first, 0);
    EXPECT_EQ(Parse(kUrl + "?X-RAXO-INF=" + value + "=").first, -1);
}

TEST(HlsInfoTag, ItemsThatWouldBeCutAreRefused)
{
    // What is left of the 8191 characters of a list once everything in kList except the token is
    // counted.
    const size_t room = 8191 - (kList.size() - ListedItems("").secToken.size());
    // Two limits apply. Repeated letters pack well and reach the one on the list. Noise does not
    // pack and grows by a third in Base64: 5800 bytes make about 7730 characters and fit, 6200
    // make about 8270 and do not, though the list is short enough. A refusal leaves the URL as it
    // was.
    for (const auto& [token, fits] :
        {std::pair(std::string(room, 'x'), true), {std::string(room + 1, 'x'), false}, {Noise(5800), true},
            {Noise(6200), false}, {Noise(room), false}}) {
        hlsXraxoInfoItems items = ListedItems(kUrl);
        items.secToken = token;
        EXPECT_EQ(Apply(hlsCreateXraxoInfo, items), fits ? 0 : -1) << token.size();
        EXPECT_TRUE(fits ? Parse(items.url).second.secToken == token : items.url == kUrl) << token.size();
    }
}

TEST(HlsInfoTag, ARefusedIntegerFailsTheParseButNotTheOtherItems)
{
    // A number is read up to the first character that does not belong to it, and one that is too
    // large stops at the limit of int. An empty value is 0, but a leading "+" or blank is refused.
    const struct {
        std::string value;
        int result;
        int number;
    } cases[] = {{"12x", 0, 12}, {"", 0, 0}, {"\"7\"", 0, 7}, {"99999999999", 0, INT_MAX}, {"-1", 0, -1},
        {"-99999999999", 0, INT_MIN}, {"abc", -1, kUnset}, {"-", -1, kUnset}, {"+1", -1, kUnset},
        {" 1", -1, kUnset}};
    for (const auto& [value, result, number] : cases) {
        // The items start out filled, but a tag that can be decoded resets them all before its
        // list is read. That is why the start time ends up empty here.
        hlsXraxoInfoItems items = ListedItems(Tagged(kUrl, "vqty=" + value + "&APID=5"));
        EXPECT_EQ(Apply(hlsParseXraxoInfo, items), result) << value;
        EXPECT_EQ(Values(items), Values({kUrl, "", kUnset, number, 5, kUnset, kUnset, kUnset, kUnset, ""}));
    }
}

// One pair of quotes is removed from a value. A start time ends at the first "&" even inside
// quotes, while a token runs on to its closing quote or to a key such as ISLIVE. SEC_TYPE does not
// end it.
TEST(HlsInfoTag, AValueEndsAtAnAmpersandAndATokenAtAKey)
{
    const std::string token = "SEC_TOKEN=\"";
    const struct {
        std::string key;
        std::string rest;
        std::string value;
    } cases[] = {
        {"STIME=", "\"a&b\"", "a"},
        {"STIME=", "\"\"a\"\"", "\"a\""},
        {token, "\"", ""},
        {token, "\"=|a=1&b \"", "=|a=1&b "},
        {token, "a&vqty=1\"&VQTY=2", "a&vqty=1"},
        {token, "a&SEC_TYPE=1&ISLIVE=0", "a&SEC_TYPE=1"},
    };
    std::string out;
    for (const auto& [key, rest, value] : cases) {
        EXPECT_EQ(hlsGetKeyValue("X=1&" + key + rest, key, out), 1);
        EXPECT_EQ(out, value);
    }
    // A key that is not found leaves the output alone, whereas hlsGetXraxoInfo empties it when
    // there is no tag.
    out = "kept";
    EXPECT_EQ(hlsGetKeyValue("X=1", "STIME=", out), 0);
    EXPECT_EQ(out, "kept");
}

TEST(HlsInfoTag, TheHostCanTakeTheStepsItself)
{
    std::string value;
    EXPECT_TRUE(hlsGetXraxoInfo("u?X-RAXO-INF=\"first\"&X-RAXO-INF=\"second\"", value));
    EXPECT_EQ(value, "first");
    EXPECT_FALSE(hlsGetXraxoInfo("u", value));
    EXPECT_EQ(value, "");

    hlsXraxoInfoItems items {};
    int error = -1;
    EXPECT_EQ(hlsParseItems(kList, items, &error), 0);
    EXPECT_EQ(Values(items), Values(ListedItems("")));
    EXPECT_EQ(hlsParseXraxoInfo(nullptr, &error), -1);
    EXPECT_EQ(hlsCreateXraxoInfo(&items, nullptr), -1);
    EXPECT_EQ(hlsToUpper('i'), 'I');

    std::string rest;
    // The text may be its own output. Only the first "|" splits, so the rest is "b|c", and a text
    // without one changes neither output.
    value = "a|b|c";
    EXPECT_EQ(hlsSplit(value, value, rest), 0);
    EXPECT_EQ(hlsSplit("none", value, rest), -1);
    EXPECT_EQ(value + " " + rest, "a b|c");
}
