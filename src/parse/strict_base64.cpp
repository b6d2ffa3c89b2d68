#include "parse/strict_base64.h"

#include "parse/base64_alphabet.h"

#include <algorithm>

namespace {

constexpr uint8_t kNotInAlphabet = 0xff;
constexpr size_t kMostPadding = 2;

size_t TrailingPadding(std::string_view text)
{
    const size_t unpadded = text.find_last_not_of(kBase64Padding) + 1; // 0 when there is nothing but padding
    return std::min(text.size() - unpadded, kMostPadding);
}

// Answers the end of what it wrote.
char* DecodeQuantum(std::string_view quantum, char* out)
{
    const size_t padding = TrailingPadding(quantum);
    unsigned bits = 0;
    for (size_t i = 0; i < kQuantumCharacters; ++i)
        bits = bits << kBitsPerCharacter | (i < kQuantumCharacters - padding ? Base64Value(quantum[i]) : 0);
    for (size_t i = 0; i < kQuantumBytes - padding; ++i)
        *out++ = QuantumByte(bits, i);
    return out;
}

} // namespace

uint8_t Base64Value(char c)
{
    const size_t value = kBase64Alphabet.find(c);
    return value == std::string_view::npos ? kNotInAlphabet : static_cast<uint8_t>(value);
}

size_t Base64DecodedSize(std::string_view text)
{
    const size_t quanta = text.size() / kQuantumCharacters + (text.size() % kQuantumCharacters != 0);
    const size_t padding = std::count(text.begin(), text.end(), kBase64Padding);
    return quanta * kQuantumBytes - std::min(padding, quanta * kQuantumBytes);
}

bool DecodeStrictBase64(std::string_view text, char* out, size_t outSize)
{
    if (text.size() % kQuantumCharacters
        || outSize != text.size() / kQuantumCharacters * kQuantumBytes - TrailingPadding(text))
        return false;
    for (; !text.empty(); text.remove_prefix(kQuantumCharacters)) {
        const std::string_view quantum = text.substr(0, kQuantumCharacters);
        out = DecodeQuantum(quantum, out);
        if (quantum.find(kBase64Padding) != std::string_view::npos)
            break;
    }
    return true;
}
