#include "parse/transcode.h"

#include <tvmedia/hls_codecs.h>

#include <charconv>

namespace {

constexpr std::string_view kUnreserved = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~";
constexpr std::string_view kHexDigits = "0123456789ABCDEF";
constexpr int kHexBase = 16;
constexpr size_t kEscapeSize = 3;

// The characters in which the two base64 alphabets differ, in the same order.
constexpr std::string_view kStandardCharacters = "+/";
constexpr std::string_view kUrlSafeCharacters = "-_";

Piece Unchanged(char c)
{
    return {1, 1, {c}};
}

Piece Escape(std::string_view rest)
{
    if (kUnreserved.find(rest.front()) != std::string_view::npos)
        return Unchanged(rest.front());
    const auto byte = static_cast<unsigned char>(rest.front());
    return {1, kEscapeSize, {'%', kHexDigits[byte / kHexBase], kHexDigits[byte % kHexBase]}};
}

Piece Unescape(std::string_view rest)
{
    if (rest.front() == '%' && rest.size() >= kEscapeSize) {
        const char* end = rest.data() + kEscapeSize;
        unsigned char byte = 0;
        if (std::from_chars(rest.data() + 1, end, byte, kHexBase).ptr == end)
            return {kEscapeSize, 1, {static_cast<char>(byte)}};
    }
    return Unchanged(rest.front());
}

void Swap(const char* src, int srcSize, char* dst, int dstSize, std::string_view from, std::string_view to)
{
    if (!HOST_REQUIRES(kParserLog, src && dst) || srcSize <= 0 || srcSize > dstSize)
        return;
    std::transform(src, src + srcSize, dst, [&](char c) {
        const size_t index = from.find(c);
        return index == std::string_view::npos ? c : to[index];
    });
}

} // namespace

const char* hlsURL_Encode(const char* src, int srcSize, char* dst, int dstSize, int* pWriteSize)
{
    return Transcode(src, srcSize, dst, dstSize, pWriteSize, Escape);
}

const char* hlsURL_Decode(const char* src, int srcSize, char* dst, int dstSize, int* pWriteSize)
{
    return Transcode(src, srcSize, dst, dstSize, pWriteSize, Unescape);
}

void hlsURL_simple_encode(const char* src, int srcSize, char* dst, int dstSize)
{
    Swap(src, srcSize, dst, dstSize, kStandardCharacters, kUrlSafeCharacters);
}

void hlsURL_simple_decode(const char* src, int srcSize, char* dst, int dstSize)
{
    Swap(src, srcSize, dst, dstSize, kUrlSafeCharacters, kStandardCharacters);
}
