#pragma once

#include "support/http_handle.h"

// A request of the parsers. It remembers the first option that libcurl refused, so that a list of options
// needs one check.
class HttpRequest : public HttpHandle {
public:
    using HttpHandle::HttpHandle;

    template<typename Value>
    void Require(CURLoption option, Value value)
    {
        if (m_refusal == CURLE_OK)
            m_refusal = Set(option, value);
    }

    // Has libcurl tell standard error how the connection goes, but nothing of what is sent over it.
    void TraceConnection();

    // False, with an error line, when an option was refused.
    bool CheckOptions() const;

private:
    CURLcode m_refusal = CURLE_OK;
};

constexpr bool IsSuccessStatus(long status)
{
    return status >= 200 && status <= 299;
}
