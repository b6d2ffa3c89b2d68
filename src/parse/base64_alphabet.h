#pragma once

#include <string>
#include <string_view>

inline constexpr std::string_view kBase64Alphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
inline constexpr char kBase64Padding = '=';

// Four characters of six bits each stand for three bytes.
inline constexpr size_t kQuantumCharacters = 4;
inline constexpr size_t kQuantumBytes = 3;
inline constexpr unsigned kBitsPerCharacter = 6;

// Byte 0, 1 or 2 of a quantum's 24 bits.
constexpr char QuantumByte(unsigned bits, size_t index)
{
    return static_cast<char>(bits >> 8 * (kQuantumBytes - 1 - index));
}

// Adds the padding that was left off, as a browser forgives it.
inline void PadToWholeQuanta(std::string& text)
{
    const size_t begun = text.size() % kQuantumCharacters;
    if (begun)
        text.append(kQuantumCharacters - begun, kBase64Padding);
}
