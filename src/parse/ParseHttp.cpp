#include "parse/host_text.h"
#include "support/c_string.h"
#include "support/exception_barrier.h"
#include "support/log_components.h"

#include <tvmedia/parsers.h>

namespace {

// The stream middleware's profile for progressive files.
constexpr uint32_t kMebibyte = 1024 * 1024;
constexpr uint32_t kPlayFlags = 0x7;
constexpr uint32_t kReservedWord = 1;
constexpr uint32_t kBufferSizeInBytes = 1;
constexpr uint32_t kBufferSize = 20 * kMebibyte;
constexpr uint32_t kKeepThreshold = 1 * kMebibyte;
constexpr uint32_t kRebufferThreshold = 16 * kMebibyte;

void FillProfile(IKEL_STREAM_HTTP_INFO_T& http, size_t urlLength)
{
    http.u4PlayFlag = kPlayFlags;
    http.u4URI_len = static_cast<uint32_t>(urlLength);
    http.u4Reserved = kReservedWord;
    http.eBufSizeType = kBufferSizeInBytes;
    http.u4Bytes = kBufferSize;
    http.u4KeepBufThreshold = kKeepThreshold;
    http.u4ReBufThreshold = kRebufferThreshold;
    LOG_CALL(kParserLog,
        "#########u4PlayFlag = %u, u4URI_len =%u, eBufSizeType =%u, u4Bytes =%u, u4KeepBufThreshold =%u, "
        "u4ReBufThreshold =%u,############",
        http.u4PlayFlag, http.u4URI_len, http.eBufSizeType, http.u4Bytes, http.u4KeepBufThreshold,
        http.u4ReBufThreshold);
}

} // namespace

ParseHttp::ParseHttp()
{
    LOG_CALL(kParserLog, "Enter");
}

ParseHttp::~ParseHttp()
{
    LOG_CALL(kParserLog, "Enter");
}

int ParseHttp::PrePlaybackParam(char** ppUrl, PLAYBACK_PARAM_T* ptPlaybackParam, const char* url, const char*)
{
    TRACE_CALL(kParserLog);
    if (!HOST_REQUIRES(kParserLog, ppUrl && ptPlaybackParam))
        return PARSE_FAILED;
    ptPlaybackParam->eProtocol = PLAYBACK_TYPE_COMMON;
    if (!HOST_REQUIRES(kParserLog, url) || !CatchAll(false, [&] { return ReplaceUrl(ppUrl, url); }))
        return PARSE_FAILED;
    FillProfile(ptPlaybackParam->uProtocolParam.tHTTPParam, strlen(*ppUrl));
    return PARSE_OK;
}

int ParseHttp::FreePlaybackParam(char** ppUrl, PLAYBACK_PARAM_T*)
{
    TRACE_CALL(kParserLog);
    if (HOST_REQUIRES(kParserLog, ppUrl))
        ReleaseTexts({ppUrl});
    return PARSE_OK;
}
