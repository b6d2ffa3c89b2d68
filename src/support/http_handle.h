#pragma once

#include <curl/curl.h>

#include <memory>

// A libcurl handle that is safe with a page's URL and on the browser's threads: it speaks http and https
// only, in redirects too, and uses no signals.
class HttpHandle {
public:
    explicit HttpHandle(const char* url);

    // False when libcurl gave no handle, or refused the URL or a restriction.
    explicit operator bool() const { return m_handle != nullptr; }

    template<typename Value>
    CURLcode Set(CURLoption option, Value value)
    {
        return curl_easy_setopt(m_handle.get(), option, value);
    }

    template<typename Value>
    CURLcode Get(CURLINFO info, Value* value)
    {
        return curl_easy_getinfo(m_handle.get(), info, value);
    }

    CURLcode Perform() { return curl_easy_perform(m_handle.get()); }

private:
    bool RestrictToHttp();

    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> m_handle;
};
