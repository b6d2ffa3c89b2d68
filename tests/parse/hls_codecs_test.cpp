/*
 * Checks the Base64, URL and gzip codecs, which write into buffers of the caller and report how
 * much they wrote. The four codecs with a capacity share one signature and return where they
 * stopped reading, so one table-driven helper serves them all. The gzip pair has no capacity
 * argument and relies on buffers of HLS_CODEC_BUFFER_SIZE, which the Deflate and Inflate wrappers
 * provide. Their results are compared with those of the gzip tool as well as with each other.
 */
#include "common/captured_log.h"
#include "parse/system_tools.h"

#include <tvmedia/hls_codecs.h>

#include <optional>
#include <thread>
#include <vector>

using namespace std::string_literals;

namespace {

// The consumed count falls short of the source when the target is full or when the rest cannot be
// decoded.
struct Conversion {
    std::string source;
    int capacity;
    std::string output;
    ptrdiff_t consumed;
};

// Both buffers have their exact sizes, so that the address sanitizer sees any step beyond them.
void ExpectConversions(decltype(&hlsURL_Encode) codec, const std::vector<Conversion>& conversions)
{
    for (const auto& [text, capacity, output, consumed] : conversions) {
        const auto source = std::make_unique<char[]>(text.size());
        // Copies no terminator, so a codec has to go by the length it is given.
        text.copy(source.get(), text.size());
        std::vector<char> target(capacity, '*');
        // A codec that does not set the count fails even where no output is expected.
        int written = -1;
        const char* stop =
            codec(source.get(), static_cast<int>(text.size()), target.data(), capacity, &written);
        EXPECT_EQ(stop - source.get(), consumed) << text;
        EXPECT_EQ(written, static_cast<int>(output.size())) << text;
        // Everything behind the output must still be '*', so a codec may not add a terminator.
        EXPECT_EQ(std::string(target.data(), capacity), output + std::string(capacity - output.size(), '*'));
    }
}

// Level -1 is zlib's default. The result is built from the count, since packed data may contain
// zero bytes.
std::optional<std::string> Deflate(const std::string& text, int level = -1)
{
    std::vector<char> target(HLS_CODEC_BUFFER_SIZE);
    int written = -1;
    if (hlsDeflate(text.data(), static_cast<int>(text.size()), target.data(), &written, level) != 0)
        return std::nullopt;
    return std::string(target.data(), written);
}

std::optional<std::string> Inflate(const std::string& packed)
{
    std::vector<char> target(HLS_CODEC_BUFFER_SIZE);
    int written = -1;
    if (hlsInflate(packed.data(), static_cast<int>(packed.size()), target.data(), &written) != 0)
        return std::nullopt;
    return std::string(target.data(), written);
}

} // namespace

// "ABCD" needs eight characters. With room for seven, only the first quantum is written and the
// "D" stays unread.
TEST(HlsBase64, EncodesWholeQuantaWhileTheyFit)
{
    ExpectConversions(hlsBase64_Encode,
        {{"", 4, "", 0}, {"A", 4, "QQ==", 1}, {"AB", 8, "QUI=", 2}, {"\xfb\xff\xfe\0"s, 8, "+//+AA==", 4},
            {"ABCD", 7, "QUJD", 3}});
}

// Padding in the middle ends its quantum but not the decoding. An incomplete quantum, or one with
// a zero byte, is left unread. In "Q!UJ" the '!' adds no bits: 16, 20 and 9 pack to 0x010509,
// written as three bytes.
TEST(HlsBase64, DecodesWholeQuantaWhileTheyFit)
{
    ExpectConversions(hlsBase64_Decode,
        {
            {"+//+", 3, "\xfb\xff\xfe", 4},
            {"QQ==QUI=", 3, "AAB", 8},
            {"QUJDQU", 9, "ABC", 4},
            {"QUJ", 9, "", 0},
            {"QUJD", 2, "", 0},
            {"QUJDQU\0D"s, 9, "ABC", 4},
            {"Q!UJ", 3, "\x01\x05\x09", 4},
        });
}

TEST(HlsBase64, DecodingStopsAtAQuantumWithTooMuchPadding)
{
    ExpectConversions(hlsBase64_Decode, {{"====QUJD", 9, "", 0}, {"QUJDQ===QUJD", 9, "ABC", 4}});
}

// An escape is written whole or not at all: after the "a" two characters are free, but "%20" needs
// three.
TEST(HlsUrl, EscapesAllButTheUnreserved)
{
    ExpectConversions(hlsURL_Encode,
        {{"aZ9-._~", 7, "aZ9-._~", 7}, {" /\xe9\0"s, 12, "%20%2F%E9%00", 4}, {"a b", 3, "a", 1}});
}

// A "+" stays a "+". A "%" without two hexadecimal digits is copied and reading goes on right
// behind it, so "%%41" gives "%A".
TEST(HlsUrl, UnescapesOnlyTwoHexadecimalDigits)
{
    ExpectConversions(hlsURL_Decode,
        {{"%2f%2F+%e9", 9, "//+\xe9", 10}, {"%g1%1g%-1%%41%4", 20, "%g1%1g%-1%A%4", 15},
            {"%41%42", 1, "A", 3}});
}

// No terminator is added, which is why the sixth '*' survives. Decoding works in place. It turns
// each "-" into "+", including the one that was a "-" before encoding.
TEST(HlsUrl, SwapsAllOrNothing)
{
    char text[] = "******";
    hlsURL_simple_encode("a+/=-b", 6, text, 5);
    EXPECT_STREQ(text, "******");
    hlsURL_simple_encode("a+/=-b", 5, text, 6);
    EXPECT_STREQ(text, "a-_=-*");
    hlsURL_simple_decode(text, 6, text, 6);
    EXPECT_STREQ(text, "a+/=+*");
}

TEST(HlsCodecs, NullPointersAndNegativeSizesWriteNothing)
{
    char target[HLS_CODEC_BUFFER_SIZE] = "";
    int written = 0;
    for (const auto codec : {hlsBase64_Encode, hlsBase64_Decode, hlsURL_Encode, hlsURL_Decode}) {
        codec(nullptr, 4, target, 8, &written);
        codec("QUJD", 4, nullptr, 8, &written);
        codec("QUJD", 4, target, 8, nullptr);
        codec("QUJD", -1, target, 8, &written);
        codec("QUJD", 4, target, -1, &written);
    }
    hlsURL_simple_encode(nullptr, 4, target, 8);
    hlsURL_simple_decode("QUJD", -1, target, 8);
    EXPECT_EQ(hlsDeflate("text", -1, target, &written, -1), -1);
    EXPECT_EQ(hlsInflate(nullptr, 4, target, &written), -1);
    EXPECT_EQ(written, 0);
    EXPECT_STREQ(target, "");
}

TEST(HlsGzip, DeflatesToWhatGzipReads)
{
    EXPECT_EQ(Filter(Deflate("some text").value(), "gzip -d"), "some text");
    EXPECT_EQ(Filter(Deflate("").value(), "gzip -d"), "");
    EXPECT_EQ(Deflate("no such level", 10), std::nullopt);
    // Level 0 stores the text without packing it, so the wrapping alone makes the result larger
    // than the buffer.
    EXPECT_EQ(Deflate(std::string(HLS_CODEC_BUFFER_SIZE, 'x'), 0), std::nullopt);
    EXPECT_EQ(Deflate(std::string(100000, 'x'), 0), std::nullopt);
}

// Members that follow each other are joined, and output that fills the buffer exactly is accepted.
// One missing byte at the end, anything else behind a member or a single byte too many fails the
// whole call.
TEST(HlsGzip, InflatesCompleteStreamsThatFit)
{
    const std::string full(HLS_CODEC_BUFFER_SIZE, 'x');
    const std::string member = Gzip("one");
    EXPECT_EQ(Inflate(member + Gzip("two")), "onetwo");
    EXPECT_EQ(Inflate("\x78\x9c\x4b\x04\x00\x00\x62\x00\x62"s), "a"); // zlib's own wrapping
    EXPECT_EQ(Inflate(Gzip(full)), full);

    const CapturedLog log;
    for (const std::string& bad :
        {""s, member.substr(0, member.size() - 1), member + "junk", Gzip(full + 'x'), Gzip(full) + member,
            Gzip(std::string(1000000, 'x')), "\x78\xbb\0\0\0\1 wants a dictionary"s})
        EXPECT_EQ(Inflate(bad), std::nullopt);
    EXPECT_TRUE(log.Contains("incorrect header check(-3)"));
}

// Each thread packs its own letter, so a buffer shared between the calls would show up as a text
// with the wrong one. A failed Deflate becomes an empty input, which Inflate refuses. A failed
// assertion leaves only the lambda, so the other thread is still joined.
TEST(HlsGzip, ThreadsDoNotGetEachOthersOutput)
{
    const auto roundTrips = [](char letter) {
        const std::string text(8000, letter);
        for (int i = 0; i < 500; ++i)
            ASSERT_TRUE(Inflate(Deflate(text).value_or("")) == text);
    };
    std::thread other(roundTrips, 'a');
    roundTrips('b');
    other.join();
}
