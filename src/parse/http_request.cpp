#include "parse/http_request.h"

#include "support/c_string.h"
#include "support/log_components.h"

#include <algorithm>

namespace {

// Leaving out the header lines is not enough: libcurl's own remarks quote redirect targets, user names, the
// environment's proxy and, over HTTP/2, the whole request. So only those known to be harmless get through.
constexpr std::string_view kHarmlessRemarks[] = {"Trying ", "Connected to ", "connect to ",
    "Failed to connect ", "Could not resolve ", "SSL connection using ", "SSL certificate ",
    "Connection timed out ", "Operation timed out ", "Closing connection"};

int OnTrace(CURL*, curl_infotype type, char* data, size_t size, void*)
{
    if (type != CURLINFO_TEXT)
        return 0;
    std::string_view remark(data, size);
    remark.remove_prefix(std::min(remark.find_first_not_of(' '), size));
    remark = remark.substr(0, remark.find('\n'));
    if (std::any_of(std::begin(kHarmlessRemarks), std::end(kHarmlessRemarks),
            [&](std::string_view start) { return StartsWith(remark, start); }))
        PrintToStderr("* %.*s", static_cast<int>(remark.size()), remark.data());
    return 0;
}

} // namespace

void HttpRequest::TraceConnection()
{
    Require(CURLOPT_DEBUGFUNCTION, OnTrace);
    Require(CURLOPT_VERBOSE, 1L);
}

bool HttpRequest::CheckOptions() const
{
    if (m_refusal != CURLE_OK)
        LOG_ERROR(kParserLog, "error code = %d,erros msg=%s", m_refusal, curl_easy_strerror(m_refusal));
    return m_refusal == CURLE_OK;
}
