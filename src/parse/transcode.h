// The loop that the base64 and percent codecs share, and with it the one place where they write.
#pragma once

#include "support/log_components.h"

#include <algorithm>
#include <array>
#include <string_view>

// What a codec makes of the front of its source. One that consumes nothing ends the conversion.
struct Piece {
    size_t consumed = 0;
    size_t size = 0;
    std::array<char, 4> bytes {};
};

// `nextPiece` is given the rest of the source, never empty. Answers where the conversion stopped.
inline const char* Transcode(const char* src, int srcSize, char* dst, int dstSize, int* pWriteSize,
    Piece (*nextPiece)(std::string_view))
{
    if (!HOST_REQUIRES(kParserLog, src && dst && pWriteSize))
        return src;
    std::string_view rest(src, std::max(srcSize, 0));
    const size_t capacity = std::max(dstSize, 0);
    size_t written = 0;
    while (!rest.empty()) {
        const Piece piece = nextPiece(rest);
        if (!piece.consumed || piece.size > capacity - written)
            break;
        std::copy_n(piece.bytes.begin(), piece.size, dst + written);
        written += piece.size;
        rest.remove_prefix(piece.consumed);
    }
    *pWriteSize = static_cast<int>(written);
    return rest.data();
}
