// How long a request may block the host's thread, as libcurl is told it. Waiting that long would take the
// test as long.
#include <tvmedia/parsers.h>
#include <tvmedia/stream_manager.h>

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <cstdarg>
#include <map>
#include <optional>

namespace {

// The whole-number options of the latest requests.
std::map<CURLoption, long> g_numbers;

} // namespace

extern "C" CURLcode __real_curl_easy_setopt(CURL* handle, CURLoption option, ...);

extern "C" CURLcode __wrap_curl_easy_setopt(CURL* handle, CURLoption option, ...)
{
    va_list arguments;
    va_start(arguments, option);
    CURLcode code = CURLE_OK;
    if (option < CURLOPTTYPE_OBJECTPOINT) {
        const long number = va_arg(arguments, long);
        g_numbers[option] = number;
        code = __real_curl_easy_setopt(handle, option, number);
    } else if (option >= CURLOPTTYPE_OFF_T && option < CURLOPTTYPE_BLOB) {
        code = __real_curl_easy_setopt(handle, option, va_arg(arguments, curl_off_t));
    } else {
        code = __real_curl_easy_setopt(handle, option, va_arg(arguments, void*));
    }
    va_end(arguments);
    return code;
}

// No request leaves the machine.
extern "C" CURLcode __wrap_curl_easy_perform(CURL*)
{
    return CURLE_OPERATION_TIMEDOUT;
}

namespace {

// In seconds, whichever of the two options gave it.
std::optional<long> LimitOf(CURLoption seconds, CURLoption milliseconds)
{
    constexpr long kMillisecondsPerSecond = 1000;
    if (g_numbers.count(milliseconds))
        return g_numbers[milliseconds] / kMillisecondsPerSecond;
    if (g_numbers.count(seconds))
        return g_numbers[seconds];
    return std::nullopt;
}

void ExpectLimits(long seconds)
{
    EXPECT_EQ(LimitOf(CURLOPT_TIMEOUT, CURLOPT_TIMEOUT_MS), seconds);
    EXPECT_EQ(LimitOf(CURLOPT_CONNECTTIMEOUT, CURLOPT_CONNECTTIMEOUT_MS), seconds);
}

} // namespace

TEST(ParserTimeLimits, TheProbeBlocksForAtMost20Seconds)
{
    g_numbers.clear();
    std::string type;
    EXPECT_EQ(ParseBasic::PreParseContentType("http://cdn.test/a.m3u8", nullptr, type), 1);
    ExpectLimits(20);
}

TEST(ParserTimeLimits, TheDownloadBlocksForAtMost30Seconds)
{
    const ZEP_STRM_MGR_INIT_T init {};
    ASSERT_EQ(vStrmMgr_Init(&init), 0);
    g_numbers.clear();
    EXPECT_EQ(ParseMss().download_webinitiator_content("http://cdn.test/init.xml"), nullptr);
    ExpectLimits(30);
    vStrmMgr_Uninit();
}
