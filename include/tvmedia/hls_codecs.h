// The codecs of which the HLS information tag is made.
//
// Any thread may call. The buffers are the caller's, sizes count bytes, and no function writes a terminator.
// A call with a NULL pointer writes nothing.
#pragma once

#include <tvmedia/export.h>

// The room that hlsDeflate and hlsInflate take `dst` to have.
constexpr int HLS_CODEC_BUFFER_SIZE = 8192;

extern "C" {

// These four convert until the source ends or the next piece would not fit, set *pWriteSize, and return the
// position in `src` at which they stopped.
TVMEDIA_API const char* hlsBase64_Encode(
    const char* src, int srcSize, char* dst, int dstSize, int* pWriteSize);

// Also stops at a group of four that is incomplete, holds a NUL or has more than two "=". A character outside
// the alphabet is not refused: it garbles its group.
TVMEDIA_API const char* hlsBase64_Decode(
    const char* src, int srcSize, char* dst, int dstSize, int* pWriteSize);

// Percent-encoding (RFC 3986). Decoding keeps "+", and a "%" that two hexadecimal digits do not follow.
TVMEDIA_API const char* hlsURL_Encode(const char* src, int srcSize, char* dst, int dstSize, int* pWriteSize);
TVMEDIA_API const char* hlsURL_Decode(const char* src, int srcSize, char* dst, int dstSize, int* pWriteSize);

// From base64's "+" and "/" to the URL-safe "-" and "_", and back. They write `srcSize` bytes, or none if
// those would not fit.
TVMEDIA_API void hlsURL_simple_encode(const char* src, int srcSize, char* dst, int dstSize);
TVMEDIA_API void hlsURL_simple_decode(const char* src, int srcSize, char* dst, int dstSize);

// Makes one gzip member, at one of zlib's levels. Returns 0, or -1, also when the result would not fit.
TVMEDIA_API int hlsDeflate(const char* src, int srcSize, char* dst, int* pWriteSize, int level);

// Reads complete gzip or zlib streams, one after the other. Returns 0, or -1, also when the result would not
// fit.
TVMEDIA_API int hlsInflate(const char* src, int srcSize, char* dst, int* pWriteSize);

// The scratch area on which hlsDeflate and hlsInflate take turns. The host must leave it alone.
extern TVMEDIA_API unsigned char output_buf[12288];
}
