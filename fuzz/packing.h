// Wraps a text as a page would. A fuzzer cannot mutate its way through base64 and a checksum, so it is given
// the inside.
#pragma once

#include "fuzzing.h"

#include <tvmedia/hls_codecs.h>

inline std::string Base64(std::string_view bytes)
{
    std::string text((bytes.size() + 2) / 3 * 4, '\0');
    int size = 0;
    hlsBase64_Encode(bytes.data(), bytes.size(), text.data(), text.size(), &size);
    return text;
}

// The URL with an information tag that holds `itemList`, whatever that is, or as much of it as fits.
inline std::string WithTag(const std::string& url, std::string_view itemList)
{
    constexpr int kFastest = 1;
    char packed[HLS_CODEC_BUFFER_SIZE];
    int size = 0;
    hlsDeflate(itemList.data(), itemList.size(), packed, &size, kFastest);
    std::string value = Base64({packed, static_cast<size_t>(size)});
    hlsURL_simple_encode(value.data(), value.size(), value.data(), value.size());
    return url + (Contains(url, "?") ? '&' : '?') + "X-RAXO-INF=\"" + value + '"';
}
