// Linked into every fuzzer. An input is an arbitrary URL, so a way to the network is a finding, not a
// request.
#include "fuzzing.h"

#include <curl/curl.h>
#include <sys/socket.h>

CURLcode curl_easy_perform(CURL*)
{
    Fail("no HTTP request is made", __FILE__, __LINE__);
}

int socket(int, int, int) noexcept
{
    Fail("no socket is opened", __FILE__, __LINE__);
}
