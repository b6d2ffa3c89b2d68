// What the fuzzers share.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#define CHECK(property) ((property) ? void() : Fail(#property, __FILE__, __LINE__))

[[noreturn]] inline void Fail(const char* property, const char* file, int line)
{
    fprintf(stderr, "%s:%d: does not hold: %s\n", file, line, property);
    abort();
}

// The input as a host would pass it on: up to its first NUL.
inline std::string TextOf(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    return std::string(bytes.substr(0, bytes.find('\0')));
}

// Takes the first line off `text`. Fields are lines, so that seeds and findings can be read.
inline std::string TakeLine(std::string& text)
{
    std::string line = text.substr(0, text.find('\n'));
    text.erase(0, line.size() + 1);
    return line;
}

inline bool Contains(std::string_view text, std::string_view part)
{
    return text.find(part) != std::string_view::npos;
}
