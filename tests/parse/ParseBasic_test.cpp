/*
 * Checks the helpers that the parsers for HTTP, DASH and Smooth Streaming have in common: reading
 * track choices from a URL fragment, comparing MIME types, and converting numbers, Base64 and
 * delimited texts. Most tests walk a table whose rows pair an input with the exact result,
 * including what must stay unchanged on failure. The fragment tests go through a Parsing object,
 * which holds a parser together with the records it fills. For DASH and Smooth Streaming, Parse()
 * has to run before the fragment is read.
 */
#include "parse/parsing.h"

#include <climits>

TEST(PreParseTrackInfo, ReadsTheKeysOfTheFragment)
{
    // The words are flags, video, audio, subtitle and start time. In the first row t sets 0x4 and
    // audio 0x1, together 0x5. An empty value or -1 sets no flag, but "abc" sets the time flag
    // with 0. Of two times the first counts, without its fraction, and a time that is too large
    // becomes INT_MAX.
    const std::pair<const char*, TrackWords> cases[] = {
        {"u#t=30&track=audio=2", {0x5, 0, 2, 0, 30}},
        {"u#track=subtitle=3&track=video=4", {0x12, 4, 0, 3, 0}},
        {"u#track=video=-1&track=audio=&t=", {}},
        {"u?t=5", {}},
        {"u?t=5#x", {}},
        {"u#t=abc", {0x4, 0, 0, 0, 0}},
        {"u#t=12.5&t=1", {0x4, 0, 0, 0, 12}},
        {"u#start=7", {0x4, 0, 0, 0, 7}},
        {"u#t= +99999999999", {0x4, 0, 0, 0, INT_MAX}},
        {nullptr, {}},
    };
    for (const auto& [url, words] : cases) {
        Parsing<ParseHttp> parsing;
        parsing.parser.PreParseTrackInfo(nullptr, &parsing.param, url);
        EXPECT_EQ(WordsOf(parsing.param.tTrackInfo), words) << url;
        EXPECT_EQ(WordsOf(parsing.dash.tTrackInfo), TrackWords {}) << url;
    }
}

// The second call adds its flag to the first one's, 0x4 and 0x1 giving 0x5, and the start time of
// 30 survives it.
TEST(PreParseTrackInfo, AddsToBothCopiesOfADashRecord)
{
    Parsing<ParseDash> parsing;
    ASSERT_EQ(parsing.Parse("u"), 1);
    parsing.parser.PreParseTrackInfo(nullptr, &parsing.param, "u#t=30");
    parsing.parser.PreParseTrackInfo(nullptr, &parsing.param, "u#track=audio=2");
    EXPECT_EQ(WordsOf(parsing.param.tTrackInfo), (TrackWords {0x5, 0, 2, 0, 30}));
    EXPECT_EQ(WordsOf(parsing.dash.tTrackInfo), (TrackWords {0x5, 0, 2, 0, 30}));
}

TEST(PreParseTrackInfo, ReadsTheOtherArgumentForSmoothStreaming)
{
    Parsing<ParseMss> parsing;
    ASSERT_EQ(parsing.Parse("u#t=1", kManifestType), 1);
    parsing.parser.PreParseTrackInfo(parsing.url, &parsing.param, "u#t=2");
    EXPECT_EQ(parsing.param.tTrackInfo.u4TimeBegin, 1u);
}

// The second argument is the prefix, so a text shorter than it cannot match. A null on either side
// matches nothing, not even an empty text.
TEST(ParseBasic, MimeTypesMatchByPrefixInAnyCase)
{
    ParseHttp parser;
    EXPECT_EQ(parser.IsEqualMimeType("VIDEO/MP4; codecs=avc1", "video/mp4"), 1);
    EXPECT_EQ(parser.IsEqualMimeType("video/mp", "video/mp4"), 0);
    EXPECT_EQ(parser.IsEqualMimeType(nullptr, ""), 0);
    EXPECT_EQ(parser.IsEqualMimeType("", nullptr), 0);
}

// _atoi reads at most the given number of characters, knows no sign and wraps: 4294967298 is 2^32
// + 2 and gives 2. TransStringToNum skips leading blanks, accepts a minus and stops at the limits
// of the type.
TEST(ParseBasic, NumbersAreReadFromTheStartOfAText)
{
    ParseHttp parser;
    for (const auto& [text, limit, number] : {std::tuple("12ab", 10, 12), {"12345", 3, 123}, {"-5", 2, 0},
             {"7", -1, 0}, {"4294967298", 10, 2}, {nullptr, 1, 0}})
        EXPECT_EQ(parser._atoi(text, limit), number) << text;
    for (const auto& [text, number] :
        {std::pair(" -12x", -12), {"", 0}, {"x1", 0}, {"-99999999999", INT_MIN}})
        EXPECT_EQ(KEL::TransStringToNum<int>(text), number) << text;
}

// "QUJD+/8=" is two quanta, so 6 bytes less one for the padding, 5. Decoding ends at a padded
// quantum, which is why "QQ==QUJD" writes only the "A".
TEST(ParseBasic, StrictBase64WantsExactSizes)
{
    const struct {
        std::string text;
        unsigned calculated;
        unsigned offered;
        int result;
        std::string output;
    } cases[] = {
        {"QUJD+/8=", 5, 5, 1, "ABC\xfb\xff"},
        {"QQ==", 1, 1, 1, "A"},
        {"", 0, 0, 1, ""},
        {"QQ==QUJD", 4, 6, 1, "A*****"},
        {"QUJ!", 3, 3, 1, "AB\xff"},
        {"====", 0, 1, 1, "\xff"},
        {"QUJD", 3, 4, 0, "****"},
        {"QUJD", 3, 2, 0, "**"},
        {"QUJDQ", 6, 3, 0, "***"},
    };
    ParseHttp parser;
    for (auto [text, calculated, offered, result, output] : cases) {
        const auto length = static_cast<unsigned>(text.size());
        // One byte more than is offered to the decoder, so that a write past the end changes the
        // last '*'. After a refusal all of them must still be there.
        std::string out(offered + 1, '*');
        EXPECT_EQ(parser._cpsm_calc_base64declen(text.data(), length), calculated) << text;
        EXPECT_EQ(parser._cpsm_base64dec(text.data(), length, out.data(), offered), result) << text;
        EXPECT_EQ(out, output + '*') << text;
    }
    EXPECT_EQ(parser._cpsm_calc_base64declen(nullptr, 4), 0u);
    EXPECT_EQ(parser._cpsm_conv_base64code2idx('/'), 63);
    EXPECT_EQ(parser._cpsm_conv_base64code2idx('\0'), '\xff');
}

// The result is the number of bytes taken, 4 * 3 = 12, or 0 when either pointer is null.
TEST(ParseBasic, OnWriteDataAppendsToAString)
{
    char data[] = "aaaabbbbcccc";
    std::string body = ">";
    EXPECT_EQ(ParseBasic::OnWriteData(data, 4, 3, &body), 12u);
    EXPECT_EQ(ParseBasic::OnWriteData(data, 4, 3, nullptr), 0u);
    EXPECT_EQ(ParseBasic::OnWriteData(nullptr, 4, 3, &body), 0u);
    EXPECT_EQ(body, ">aaaabbbbcccc");
}

// The position counts the matches of the start text from 0. An empty start matches at every
// offset, so position 1 begins behind the first "<", and an empty end takes all the rest. Position
// 7 lies beyond the six characters.
TEST(GetStringByStartEnd, ChangesItsOutputOnlyOnSuccess)
{
    for (const auto& [start, end, position, expected] :
        {std::tuple("<", ">", 0, "a"), {"<", ">", 1, "b"}, {"", ">", 1, "a"}, {">", "", 0, "<b>"},
            {"[", ">", 0, "kept"}, {"<", "]", 0, "kept"}, {"", "", 7, "kept"}}) {
        std::string out = "kept";
        const bool found = KEL::GetStringByStartEnd("<a><b>", start, end, out, position);
        EXPECT_EQ(out, expected);
        EXPECT_EQ(found, out != "kept");
    }
}
