// Texts on their way to and from C interfaces.
#pragma once

#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// A text for which the interfaces tell NULL from empty.
using OptionalString = std::optional<std::string>;

inline OptionalString CopyOptional(const char* text)
{
    return text ? OptionalString(text) : std::nullopt;
}

inline const char* CStringOrNull(const OptionalString& text)
{
    return text ? text->c_str() : nullptr;
}

inline bool IsNullOrEmpty(const char* text)
{
    return !text || !*text;
}

// For a "%s" whose argument may be NULL.
inline const char* Printable(const char* text)
{
    return text ? text : "(null)";
}

struct FreeDeleter {
    void operator()(void* block) const { free(block); }
};
using MallocString = std::unique_ptr<char, FreeDeleter>;

// A terminated copy that the host or the platform may `free`. Empty when memory has run out.
MallocString MallocCopy(std::string_view text);

// Fills a fixed field: as much of the text as fits before a terminator, then zeros. Reads no further into
// the text than that, and the text may be the field itself. NULL counts as empty.
template<size_t Size>
void CopyToField(char (&field)[Size], const char* text)
{
    const size_t length = text ? strnlen(text, Size - 1) : 0;
    if (length)
        memmove(field, text, length);
    memset(field + length, 0, Size - length);
}

bool StartsWith(std::string_view text, std::string_view prefix);
bool StartsWithNoCase(std::string_view text, std::string_view prefix); // ASCII, whatever the locale
