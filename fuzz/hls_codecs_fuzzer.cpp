// The codecs of the HLS tag, and the parsers' own base64. Every buffer is a heap block of exactly its stated
// size, so that the address sanitizer sees the first byte too many.
#include "packing.h"

#include <tvmedia/parsers.h>

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <memory>
#include <optional>

namespace {

using Codec = const char* (*)(const char*, int, char*, int, int*);

// The block has no terminating NUL of its own, so a codec that looks for one past the stated size
// reads out of bounds and is caught.
class Block {
public:
    explicit Block(size_t size)
        : m_bytes(std::make_unique<char[]>(size))
    {
    }

    explicit Block(std::string_view bytes)
        : Block(bytes.size())
    {
        bytes.copy(get(), bytes.size());
    }

    char* get() const { return m_bytes.get(); }

private:
    std::unique_ptr<char[]> m_bytes;
};

// Answers the output, and how much of the source it stands for.
std::pair<std::string, size_t> Convert(Codec codec, std::string_view source, int room)
{
    const Block src(source);
    const Block dst(room);
    // A codec that leaves its count unset fails the check below. So does one that returns a
    // pointer before the source, as the difference wraps to a huge size_t.
    int written = -1;
    const size_t consumed = codec(src.get(), source.size(), dst.get(), room, &written) - src.get();
    CHECK(consumed <= source.size() && written >= 0 && written <= room);
    return {std::string(dst.get(), written), consumed};
}

// Whatever the room, what has been encoded decodes to what has been consumed.
void CheckTextCodec(Codec encode, Codec decode, const std::string& bytes, int room)
{
    constexpr size_t kLongestPiece = 4;
    const auto [encoded, consumed] = Convert(encode, bytes, room);
    // An encoder may stop early only when its next piece might not fit. With room 10, one that
    // writes pieces of four stops at 8, and the 2 bytes left pass.
    CHECK(consumed == bytes.size() || room - encoded.size() < kLongestPiece);
    // The decoder gets exactly as much room as the bytes need, and must use up the whole encoded
    // text.
    CHECK(Convert(decode, encoded, consumed) == std::pair(bytes.substr(0, consumed), encoded.size()));
    // Here the bytes pose as encoded text. They may be malformed, so only the bounds in Convert()
    // are checked.
    Convert(decode, bytes, room);
}

void CheckUrlSafeAlphabet(const std::string& bytes)
{
    const std::string standard = Base64(bytes);
    const int size = standard.size();
    const Block text(standard);
    // Source and destination are the same block, so the conversion must work in place and keep the
    // length.
    hlsURL_simple_encode(text.get(), size, text.get(), size);
    CHECK(std::string_view(text.get(), size).find_first_of("+/") == std::string_view::npos);
    hlsURL_simple_decode(text.get(), size, text.get(), size);
    CHECK(std::string_view(text.get(), size) == standard);
}

std::optional<std::string> DecodeStrictly(std::string_view text)
{
    ParseHttp parser;
    const Block src(text);
    const unsigned size = parser._cpsm_calc_base64declen(src.get(), text.size());
    // The length is unsigned, so one that fell below zero would show up here as a huge value.
    CHECK(size <= text.size() + 2);
    const Block dst(size);
    if (!parser._cpsm_base64dec(src.get(), text.size(), dst.get(), size))
        return std::nullopt;
    return std::string(dst.get(), size);
}

// `codec` is hlsInflate, or hlsDeflate with a level.
template<typename Function, typename... Level>
std::optional<std::string> Zip(Function codec, std::string_view source, Level... level)
{
    // The codec is not told the room, so the block always has the full size that it may fill.
    const Block dst(HLS_CODEC_BUFFER_SIZE);
    int written = -1;
    const int result = codec(Block(source).get(), source.size(), dst.get(), &written, level...);
    CHECK((result == 0 || result == -1) && written >= 0 && written <= HLS_CODEC_BUFFER_SIZE);
    return result == 0 ? std::optional(std::string(dst.get(), written)) : std::nullopt;
}

std::string Repeated(const std::string& bytes, int times)
{
    std::string result;
    // Stops soon after the buffer size has been passed twice over, which bounds the work for a
    // long input.
    while (times-- > 0 && result.size() <= 2 * HLS_CODEC_BUFFER_SIZE)
        result += bytes;
    return result;
}

void CheckGzip(const std::string& bytes, int level)
{
    const std::optional<std::string> member = Zip(hlsDeflate, bytes, level);
    if (!member) {
        // Deflate may refuse only what is longer than half the buffer.
        CHECK(bytes.size() > HLS_CODEC_BUFFER_SIZE / 2);
        return;
    }
    const std::string twice = bytes + bytes;
    // Repetitive bytes may deflate well although they exceed the buffer. Inflating them must then
    // fail, not cut them short.
    CHECK(Zip(hlsInflate, *member)
        == (bytes.size() <= HLS_CODEC_BUFFER_SIZE ? std::optional(bytes) : std::nullopt));
    // Members in a row inflate to their joined contents.
    CHECK(Zip(hlsInflate, *member + *member)
        == (twice.size() <= HLS_CODEC_BUFFER_SIZE ? std::optional(twice) : std::nullopt));
    // Without its last byte the trailer is incomplete, which must count as an error even though
    // all the data is there.
    CHECK(!Zip(hlsInflate, member->substr(0, member->size() - 1)));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The provider takes integers from the input's end: of 10 bytes, the last three give room,
    // level and times, and the first seven are the bytes.
    FuzzedDataProvider input(data, size);
    const int room = input.ConsumeIntegral<uint8_t>();
    const int level = input.ConsumeIntegralInRange(-1, 9);
    const int times = input.ConsumeIntegral<uint8_t>(); // so that a short input can fill zlib's buffers
    const std::string bytes = input.ConsumeRemainingBytesAsString();

    CheckTextCodec(hlsBase64_Encode, hlsBase64_Decode, bytes, room);
    CheckTextCodec(hlsURL_Encode, hlsURL_Decode, bytes, room);
    CheckUrlSafeAlphabet(bytes);
    DecodeStrictly(bytes);
    CHECK(DecodeStrictly(Base64(bytes)) == bytes);
    Zip(hlsInflate, bytes);
    CheckGzip(Repeated(bytes, times), level);
    return 0;
}
