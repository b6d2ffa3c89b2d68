#include "parse/base64_alphabet.h"
#include "parse/transcode.h"

#include <tvmedia/hls_codecs.h>

#include <cstring>

namespace {

Piece EncodeQuantum(std::string_view rest)
{
    Piece piece {std::min(rest.size(), kQuantumBytes), kQuantumCharacters};
    unsigned bits = 0;
    for (size_t i = 0; i < kQuantumBytes; ++i)
        bits = bits << 8 | (i < piece.consumed ? static_cast<unsigned char>(rest[i]) : 0);
    for (size_t i = 0; i < kQuantumCharacters; ++i) {
        const size_t value =
            (bits >> kBitsPerCharacter * (kQuantumCharacters - 1 - i)) % kBase64Alphabet.size();
        piece.bytes[i] = i <= piece.consumed ? kBase64Alphabet[value] : kBase64Padding;
    }
    return piece;
}

// How many bytes a quantum holds. None when it is too heavily padded to be one.
size_t getWriteTerms(const char* quantum)
{
    const size_t padding = std::count(quantum, quantum + kQuantumCharacters, kBase64Padding);
    return kQuantumBytes - std::min(padding, kQuantumBytes);
}

void decodeTerms(const char* quantum, char* bytes)
{
    unsigned bits = 0;
    for (const char c : std::string_view(quantum, kQuantumCharacters)) {
        const size_t value = c == kBase64Padding ? 0 : kBase64Alphabet.find(c);
        if (value != std::string_view::npos)
            bits = bits << kBitsPerCharacter | static_cast<unsigned>(value);
    }
    for (size_t i = 0; i < kQuantumBytes; ++i)
        bytes[i] = QuantumByte(bits, i);
}

Piece DecodeQuantum(std::string_view rest)
{
    if (rest.size() < kQuantumCharacters || strnlen(rest.data(), kQuantumCharacters) < kQuantumCharacters)
        return {};
    Piece piece {kQuantumCharacters, getWriteTerms(rest.data())};
    if (!piece.size)
        return {};
    decodeTerms(rest.data(), piece.bytes.data());
    return piece;
}

} // namespace

const char* hlsBase64_Encode(const char* src, int srcSize, char* dst, int dstSize, int* pWriteSize)
{
    return Transcode(src, srcSize, dst, dstSize, pWriteSize, EncodeQuantum);
}

const char* hlsBase64_Decode(const char* src, int srcSize, char* dst, int dstSize, int* pWriteSize)
{
    return Transcode(src, srcSize, dst, dstSize, pWriteSize, DecodeQuantum);
}
