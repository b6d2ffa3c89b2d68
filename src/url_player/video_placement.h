// From a page's window to the middleware's two rectangles. Pure, and defined for every input.
#pragma once

#include "player/IPlaybackBase.h"

#include <tvplatform/stream_middleware.h>

struct VideoPlacement {
    enum class Result { Placed, InvalidRegion, InvalidWindow };

    Result result;
    // Once placed, both lie within IKEL_STREAM_RECT_FULL.
    IKEL_STREAM_RECT_T source {};
    IKEL_STREAM_RECT_T display {};
    IKEL_STREAM_RECT_T displayAsAsked {}; // before it was made large enough and pulled onto the screen
    bool windowFillsScreen = false;       // the window, whatever part of it the picture fills
};

// The window is in the pixels of a browser of resW by resH, whatever resolution it names itself. A picture
// whose size and pixel aspect are known keeps its shape and is cut at the screen's edges. Any other fills
// the window.
VideoPlacement PlaceVideo(const STRM_RECT& window, int32_t resW, int32_t resH, const VIDEO_SIZE_T& video);
