// The content-type probe.
#include "parse/http_request.h"
#include "support/c_string.h"
#include "support/exception_barrier.h"
#include "support/log_components.h"

#include <tvmedia/parsers.h>
#include <tvplatform/browser_log.h>

namespace {

constexpr long kMostRedirects = 10;
constexpr long kTimeoutSeconds = 20;

bool MaskAsksForCalls()
{
    return __atomic_load_n(&ePbcCal, __ATOMIC_RELAXED) & __atomic_load_n(&gbLogLevel, __ATOMIC_RELAXED);
}

// Notes whether the latest answer names a type. When it does not, libcurl goes on reporting a redirect's.
size_t OnHeaderLine(char* data, size_t size, size_t nmemb, void* userdata)
{
    const std::string_view line(data, size * nmemb);
    bool& hasType = *static_cast<bool*>(userdata);
    if (StartsWith(line, "HTTP/"))
        hasType = false;
    else if (StartsWithNoCase(line, "Content-Type:"))
        hasType = true;
    return line.size();
}

bool SetUpProbe(HttpRequest& request, const char* userAgent, bool& hasType)
{
    if (userAgent)
        request.Require(CURLOPT_USERAGENT, userAgent);
    request.Require(CURLOPT_FOLLOWLOCATION, 1L);
    request.Require(CURLOPT_MAXREDIRS, kMostRedirects);
    if (MaskAsksForCalls())
        request.TraceConnection();
    request.Require(CURLOPT_CONNECTTIMEOUT, kTimeoutSeconds);
    request.Require(CURLOPT_TIMEOUT, kTimeoutSeconds);
    request.Require(CURLOPT_NOBODY, 1L);
    request.Require(CURLOPT_HEADERFUNCTION, OnHeaderLine);
    request.Require(CURLOPT_HEADERDATA, &hasType);
    return request.CheckOptions();
}

// The type of an error page, or of a redirect that led nowhere, says nothing about the medium.
const char* TypeOfSuccessfulAnswer(HttpRequest& request)
{
    long status = 0;
    const char* type = nullptr;
    if (request.Get(CURLINFO_RESPONSE_CODE, &status) == CURLE_OK && IsSuccessStatus(status))
        request.Get(CURLINFO_CONTENT_TYPE, &type);
    return type;
}

bool Probe(const char* url, const char* userAgent, std::string& contentType)
{
    bool hasType = false;
    HttpRequest request(url);
    if (!request) {
        LOG_ERROR(kParserLog, "init curl error");
        return false;
    }
    if (!SetUpProbe(request, userAgent, hasType))
        return false;
    request.Perform();
    if (const char* type = hasType ? TypeOfSuccessfulAnswer(request) : nullptr) {
        LOG_CALL(kParserLog, "content type = (%s) from head", type);
        contentType = type;
    }
    LOG_CALL(kParserLog, "Leave, content type = %s", contentType.c_str());
    return true;
}

} // namespace

int ParseBasic::PreParseContentType(const char* url, const char* userAgent, std::string& contentType)
{
    LOG_CALL(kParserLog, "Enter");
    if (!url) {
        LOG_ERROR(kParserLog, "Leave, url == NULL");
        return 0;
    }
    return CatchAll(false, [&] { return Probe(url, userAgent, contentType); });
}

size_t ParseBasic::OnWriteData(void* buffer, size_t size, size_t nmemb, void* userdata)
{
    if (!userdata || !buffer) {
        LOG_ERROR(kParserLog, "%s", userdata ? "buffer==NULL" : "str==NULL");
        return 0;
    }
    return CatchAll(size_t {0}, [&] {
        static_cast<std::string*>(userdata)->append(static_cast<const char*>(buffer), size * nmemb);
        return size * nmemb;
    });
}
