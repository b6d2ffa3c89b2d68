#pragma once

#include <chrono>

// Fetches the start of a URL and answers whether the server is there but too slow to play from: within the
// time limit it sent something, though less than 10 KiB. The user agent may be NULL.
bool IsServerTrickling(const char* url, const char* userAgent, std::chrono::seconds limit);
