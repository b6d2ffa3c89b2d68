// From a page's video window to the platform player's. Defined for every value that a page can send.
#pragma once

#include <tvmedia/requests.h>

#include <optional>

constexpr int32_t kPushWindowFull = 10000; // the screen's width or height, once scaled
constexpr int32_t kPushWindowMinimum = 17; // browser pixels

// Cuts a window in browser pixels to the screen and makes it no smaller than the minimum. Empty when none of
// it is on the screen, or the screen has no size.
std::optional<PLUGIN_RECT_T> FitPushWindow(const PLUGIN_RECT_T& window, int32_t screenW, int32_t screenH);

// What FitPushWindow has answered for that screen, in 1/10000 of it.
PLUGIN_RECT_T ScalePushWindow(const PLUGIN_RECT_T& fitted, int32_t screenW, int32_t screenH);
