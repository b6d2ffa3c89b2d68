#include "parse/initiator_download.h"

#include "manager/user_agent.h"
#include "parse/http_request.h"
#include "parse/initiator_document.h"
#include "support/log_components.h"

#include <tvmedia/parsers.h>
#include <tvmedia/settings.h>

namespace {

constexpr long kTimeoutSeconds = 30;

// Taking nothing makes libcurl end the transfer.
size_t OnWriteInitiatorData(void* data, size_t size, size_t nmemb, void* userdata)
{
    const size_t room = kInitiatorBlockSize - static_cast<const std::string*>(userdata)->size();
    return size * nmemb < room ? ParseBasic::OnWriteData(data, size, nmemb, userdata) : 0;
}

// libcurl copies both texts.
void ApplyManagerSettings(HttpRequest& request)
{
    char proxy[ZEP_PROXY_SIZE] = {};
    if (vStrmMgr_GetProxy(proxy)) {
        LOG_CALL(kParserLog, "proxy url = %s", LoggableUrl(proxy).c_str());
        request.Require(CURLOPT_PROXY, proxy);
    }
    if (const OptionalString userAgent = CopyUserAgent()) {
        LOG_CALL(kParserLog, "useragent url = %s", userAgent->c_str());
        request.Require(CURLOPT_USERAGENT, userAgent->c_str());
    }
}

bool SetUpDownload(HttpRequest& request, std::string& body)
{
    if (!request) {
        LOG_ERROR(kParserLog, "Leave,init libcurl fail");
        return false;
    }
    request.Require(CURLOPT_TIMEOUT, kTimeoutSeconds);
    request.Require(CURLOPT_CONNECTTIMEOUT, kTimeoutSeconds);
    request.Require(CURLOPT_WRITEFUNCTION, OnWriteInitiatorData);
    request.Require(CURLOPT_WRITEDATA, &body);
    request.TraceConnection();
    ApplyManagerSettings(request);
    return request.CheckOptions();
}

bool Succeeded(const char* function, CURLcode code)
{
    if (code != CURLE_OK) {
        LOG_ERROR(kParserLog, "%s error = %d", function, code);
        LOG_ERROR(kParserLog, "Leave,%s error", function);
    }
    return code == CURLE_OK;
}

} // namespace

OptionalString DownloadInitiator(const char* url)
{
    std::string body;
    long status = 0;
    HttpRequest request(url);
    if (!SetUpDownload(request, body) || !Succeeded("curl_easy_perform", request.Perform())
        || !Succeeded("curl_easy_getinfo", request.Get(CURLINFO_RESPONSE_CODE, &status)))
        return std::nullopt;
    if (!IsSuccessStatus(status)) {
        LOG_ERROR(kParserLog, "response code error = %ld", status);
        LOG_ERROR(kParserLog, "response code error");
        return std::nullopt;
    }
    return body;
}
