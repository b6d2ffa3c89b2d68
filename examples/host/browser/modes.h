// The three ways in which a browser plays a medium. Each opens it, runs the loop until the end, an error or
// Ctrl-C, and has torn everything down when it returns.
#pragma once

#include "main_loop.h"

#include <optional>

struct Request {
    std::string url;
    std::optional<double> seek; // where to start, in seconds
};

void PlayUrl(MainLoop& loop, const Request& request);    // the television fetches it
void PlayPushed(MainLoop& loop, const Request& request); // the page fetches it, and feeds the frames
void PlaySingle(MainLoop& loop, const Request& request); // the single-stream backend

using Mode = decltype(&PlayUrl);
