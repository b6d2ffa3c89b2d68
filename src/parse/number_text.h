// Numbers in the texts that the parsers read.
#pragma once

#include "support/c_string.h"

#include <algorithm>
#include <climits>
#include <string_view>

// A signed decimal integer at the start of a text, read as formatted stream input reads an int in the classic
// locale: white space skipped, an optional sign, then the digits up to the first other character. A text that
// holds no number gives 0, and a number beyond the range of int the nearest limit. It allocates nothing, so
// it cannot fail.
inline int ReadInt(std::string_view text)
{
    text.remove_prefix(std::min(text.find_first_not_of(" \t\n\v\f\r"), text.size()));
    const bool isNegative = StartsWith(text, "-");
    if (isNegative || StartsWith(text, "+"))
        text.remove_prefix(1);
    constexpr long long kBeyondMost = static_cast<long long>(INT_MAX) + 1;
    long long magnitude = 0;
    for (size_t i = 0; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        magnitude = std::min(magnitude * 10 + (text[i] - '0'), kBeyondMost);
    return static_cast<int>(isNegative ? -magnitude : std::min(magnitude, kBeyondMost - 1));
}
