#include "support/c_string.h"

#include <algorithm>

namespace {

char ToAsciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

MallocString MallocCopy(std::string_view text)
{
    MallocString copy(static_cast<char*>(malloc(text.size() + 1)));
    if (copy)
        *std::copy(text.begin(), text.end(), copy.get()) = '\0';
    return copy;
}

bool StartsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size()
        && std::equal(prefix.begin(), prefix.end(), text.begin(),
            [](char a, char b) { return ToAsciiLower(a) == ToAsciiLower(b); });
}
