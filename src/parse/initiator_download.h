#pragma once

#include "support/c_string.h"

// The body of a successful GET, made with the manager's proxy and user agent, if it is shorter than
// kInitiatorBlockSize. Follows no redirect. Logs why there is none.
OptionalString DownloadInitiator(const char* url);
