#include "support/http_handle.h"

HttpHandle::HttpHandle(const char* url)
    : m_handle(curl_easy_init(), curl_easy_cleanup)
{
    if (m_handle
        && !(RestrictToHttp() && Set(CURLOPT_NOSIGNAL, 1L) == CURLE_OK && Set(CURLOPT_URL, url) == CURLE_OK))
        m_handle.reset();
}

bool HttpHandle::RestrictToHttp()
{
#if CURL_AT_LEAST_VERSION(7, 85, 0)
    return Set(CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK
        && Set(CURLOPT_REDIR_PROTOCOLS_STR, "http,https") == CURLE_OK;
#else
    constexpr long kProtocols = CURLPROTO_HTTP | CURLPROTO_HTTPS;
    return Set(CURLOPT_PROTOCOLS, kProtocols) == CURLE_OK
        && Set(CURLOPT_REDIR_PROTOCOLS, kProtocols) == CURLE_OK;
#endif
}
