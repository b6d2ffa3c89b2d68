// Where a picture goes on the screen.
#pragma once

#include <tvmedia/export.h>
#include <tvplatform/stream_middleware.h>

struct _tag_rect {
    double x;
    double y;
    double w;
    double h;
};
TV_PIN_SIZE(_tag_rect, 32);

constexpr int DISP_RECT_OK = 0;
constexpr int DISP_RECT_INVALID = -1; // bad input, or the picture lies wholly off the screen
constexpr int DISP_RECT_NO_PICTURE = -2;

// Centres a picture of the display aspect `aspect` in `window`, cuts it to `screen` (both in the same unit),
// and writes the part of the picture that is left and the part of the screen that it covers. Writes nothing
// unless it answers DISP_RECT_OK. Any thread may call; no pointer is kept.
extern "C" TVMEDIA_API int disp_rect_calc(
    IKEL_STREAM_RECT_T* src, IKEL_STREAM_RECT_T* disp, double aspect, _tag_rect window, _tag_rect screen);
