#include "url_player/stall_probe.h"

#include "support/c_string.h"
#include "support/http_handle.h"
#include "support/log_components.h"
#include "url_player/log_source.h"

namespace {

constexpr size_t kEnoughBytes = 10240;

// Counts the bytes and drops them. Answering 0 ends the transfer.
size_t buffering_state_data_proc(void* buffer, size_t size, size_t nmemb, void* user_p)
{
    LOG_CALL(kUrlPlayerLog, "buffer = %p, size = %zu, nmemb = %zu, user_p = %p", buffer, size, nmemb, user_p);
    size_t& received = *static_cast<size_t*>(user_p);
    received += size * nmemb;
    if (received < kEnoughBytes)
        return size * nmemb;
    LOG_CALL(kUrlPlayerLog, "reach the threshold");
    return 0;
}

} // namespace

bool IsServerTrickling(const char* url, const char* userAgent, std::chrono::seconds limit)
{
    HttpHandle request(url);
    if (!request) {
        STDERR_LOG_ERROR(kPlayerSource, "curl init failed!");
        return false;
    }
    size_t received = 0;
    request.Set(CURLOPT_CONNECTTIMEOUT, static_cast<long>(limit.count()));
    request.Set(CURLOPT_TIMEOUT, static_cast<long>(limit.count()));
    if (!IsNullOrEmpty(userAgent))
        request.Set(CURLOPT_USERAGENT, userAgent);
    request.Set(CURLOPT_WRITEFUNCTION, buffering_state_data_proc);
    request.Set(CURLOPT_WRITEDATA, &received);
    const CURLcode result = request.Perform();
    LOG_CALL(kUrlPlayerLog, "curl_easy_perform return t_ret = %d, s_read_cnt = %zu", result, received);
    return result == CURLE_OPERATION_TIMEDOUT && received != 0;
}
