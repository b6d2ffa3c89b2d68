#include "support/log_components.h"

#include <tvmedia/hls_codecs.h>

#define ZLIB_CONST
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <mutex>

unsigned char output_buf[12288];

namespace {

constexpr int kSucceeded = 0;
constexpr int kFailed = -1;

constexpr int kWriteGzip = MAX_WBITS + 16;
constexpr int kReadGzipOrZlib = MAX_WBITS + 32;
constexpr int kMemoryLevel = 8;

constexpr const char* kSourceName = "hlsZlibUtil";

std::mutex outputBufMutex;

// True for Z_OK; prints any other code. zlib's errors end no line, so they need a flush to appear.
bool Succeeded(int code, int line)
{
    if (code == Z_OK)
        return true;
    printf("%s[%d] %s", kSourceName, line, zError(code));
    fflush(stdout);
    return false;
}

void PrintInflateError(const z_stream& stream, int code)
{
    if (code == Z_NEED_DICT)
        code = Z_DATA_ERROR;
    printf("%s[%d] %s(%d)", kSourceName, __LINE__, stream.msg ? stream.msg : zError(code), code);
    fflush(stdout);
}

bool hlsDeflateInit(z_stream& stream, int level)
{
    return deflateInit2(&stream, level, Z_DEFLATED, kWriteGzip, kMemoryLevel, Z_DEFAULT_STRATEGY) == Z_OK;
}

void hlsDeflateEnd(z_stream& stream)
{
    deflateEnd(&stream);
}

bool hlsInflateInit(z_stream& stream)
{
    return Succeeded(inflateInit2(&stream, kReadGzipOrZlib), __LINE__);
}

void hlsInflateEnd(z_stream& stream)
{
    Succeeded(inflateEnd(&stream), __LINE__);
}

z_stream StreamReading(const char* src, int srcSize)
{
    z_stream stream {};
    stream.next_in = reinterpret_cast<const Bytef*>(src);
    stream.avail_in = srcSize;
    return stream;
}

// Runs `deflate` or `inflate` once and appends its output to `dst`. Answers its code, or Z_BUF_ERROR when the
// output does not fit.
int Step(int (*codec)(z_streamp, int), z_stream& stream, int flush, char* dst, int& written)
{
    const std::lock_guard lock(outputBufMutex);
    stream.next_out = output_buf;
    stream.avail_out = sizeof output_buf;
    const int code = codec(&stream, flush);
    if (code != Z_OK && code != Z_STREAM_END)
        return code;

    const int produced = static_cast<int>(sizeof output_buf - stream.avail_out);
    if (produced > HLS_CODEC_BUFFER_SIZE - written)
        return Z_BUF_ERROR;
    memcpy(dst + written, output_buf, produced);
    written += produced;
    return code;
}

bool DeflateAll(z_stream& stream, char* dst, int& written)
{
    int code = Z_OK;
    while (code == Z_OK)
        code = Step(deflate, stream, Z_FINISH, dst, written);
    return code == Z_STREAM_END;
}

// A stream that was cut short ends in Z_BUF_ERROR once its input is used up.
bool InflateMember(z_stream& stream, char* dst, int& written)
{
    int code = Z_OK;
    while (code == Z_OK)
        code = Step(inflate, stream, Z_NO_FLUSH, dst, written);
    if (code != Z_STREAM_END && code != Z_BUF_ERROR)
        PrintInflateError(stream, code);
    return code == Z_STREAM_END;
}

bool InflateAll(z_stream& stream, char* dst, int& written)
{
    while (InflateMember(stream, dst, written)) {
        if (!stream.avail_in)
            return true;
        if (!Succeeded(inflateReset(&stream), __LINE__))
            break;
    }
    return false;
}

} // namespace

int hlsDeflate(const char* src, int srcSize, char* dst, int* pWriteSize, int level)
{
    if (!HOST_REQUIRES(kParserLog, src && srcSize >= 0 && dst && pWriteSize))
        return kFailed;
    *pWriteSize = 0;
    z_stream stream = StreamReading(src, srcSize);
    if (!hlsDeflateInit(stream, level))
        return kFailed;
    const bool complete = DeflateAll(stream, dst, *pWriteSize);
    hlsDeflateEnd(stream);
    return complete ? kSucceeded : kFailed;
}

int hlsInflate(const char* src, int srcSize, char* dst, int* pWriteSize)
{
    if (!HOST_REQUIRES(kParserLog, src && srcSize >= 0 && dst && pWriteSize))
        return kFailed;
    *pWriteSize = 0;
    z_stream stream = StreamReading(src, srcSize);
    if (!hlsInflateInit(stream))
        return kFailed;
    const bool complete = InflateAll(stream, dst, *pWriteSize);
    hlsInflateEnd(stream);
    return complete ? kSucceeded : kFailed;
}
