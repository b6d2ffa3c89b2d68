/*
 * Works out which part of the picture to show and where on the screen, both in fractions of
 * IKEL_STREAM_RECT_FULL. PlaceVideo sends a video of known shape through FitPicture and the
 * platform's rectangle calculation, and any other through FillWindow. A placed result is then
 * clamped to the screen, with the unclamped display rectangle kept beside it. Nothing is stored
 * between calls.
 */
#include "url_player/video_placement.h"

#include "support/numbers.h"

#include <tvmedia/disp_rect_calc.h>

namespace {

using Result = VideoPlacement::Result;

constexpr int32_t kMinimumPixels = 16;

// Multiplies in 64 bits before dividing, so large pixel values do not overflow. 640 of 1280 pixels
// gives half of IKEL_STREAM_RECT_FULL.
uint32_t ToScreenUnits(int32_t pixels, int32_t resolution)
{
    return ClampTo<uint32_t>(int64_t {pixels} * IKEL_STREAM_RECT_FULL / resolution);
}

// The size is settled first because the origin's limit depends on it. A half-width rectangle
// starting at three quarters is moved back to start at one half.
void KeepOnScreen(uint32_t& origin, uint32_t& size, int32_t resolution)
{
    size = std::min(std::max(size, ToScreenUnits(kMinimumPixels, resolution)), IKEL_STREAM_RECT_FULL);
    origin = std::min(origin, IKEL_STREAM_RECT_FULL - size);
}

void CheckRectValid(IKEL_STREAM_RECT_T& rect, int32_t resW, int32_t resH)
{
    KeepOnScreen(rect.x, rect.w, resW);
    KeepOnScreen(rect.y, rect.h, resH);
}

_tag_rect ToDoubles(int32_t x, int32_t y, int32_t w, int32_t h)
{
    return {static_cast<double>(x), static_cast<double>(y), static_cast<double>(w), static_cast<double>(h)};
}

// The shape is the pixel ratio times the pixel aspect: 720 by 576 with 16/15 gives 1.25 * 1.067,
// about 4:3. The height must not be 0, which PlaceVideo checks beforehand.
VideoPlacement FitPicture(const STRM_RECT& window, int32_t resW, int32_t resH, const VIDEO_SIZE_T& video)
{
    const double aspect = static_cast<double>(video.i4Width) / video.i4Height * video.dfAspect;
    VideoPlacement placement {Result::Placed};
    const int result = disp_rect_calc(&placement.source, &placement.display, aspect,
        ToDoubles(window.i4X, window.i4Y, window.i4Width, window.i4Height), ToDoubles(0, 0, resW, resH));
    return result == DISP_RECT_OK ? placement : VideoPlacement {Result::InvalidRegion};
}

VideoPlacement FillWindow(const STRM_RECT& window, int32_t resW, int32_t resH)
{
    if (window.i4X < 0 || window.i4Y < 0 || window.i4Width < 1 || window.i4Height < 1)
        return {Result::InvalidWindow};
    if (window.i4X >= resW || window.i4Y >= resH) // wholly off the screen, as a fitted picture would be
        return {Result::InvalidRegion};
    // A window that runs over the right or bottom edge is still accepted here; CheckRectValid
    // pulls it in later.
    return {Result::Placed, {0, 0, IKEL_STREAM_RECT_FULL, IKEL_STREAM_RECT_FULL},
        {ToScreenUnits(window.i4X, resW), ToScreenUnits(window.i4Y, resH),
            ToScreenUnits(window.i4Width, resW), ToScreenUnits(window.i4Height, resH)}};
}

// The far edges are added in 64 bits to avoid overflow. On a 1280 wide screen, x = -10 with width
// 1300 reaches 1290 and covers it.
bool FillsScreen(const STRM_RECT& window, int32_t resW, int32_t resH)
{
    return window.i4X <= 0 && window.i4Y <= 0 && int64_t {window.i4X} + window.i4Width >= resW
        && int64_t {window.i4Y} + window.i4Height >= resH;
}

} // namespace

VideoPlacement PlaceVideo(const STRM_RECT& window, int32_t resW, int32_t resH, const VIDEO_SIZE_T& video)
{
    // Both resolutions are divisors further on, so zero must be turned away first.
    if (resW < 1 || resH < 1)
        return {Result::InvalidWindow};
    const bool shapeKnown = video.i4Width > 0 && video.i4Height > 0 && video.dfAspect > 0.0;
    VideoPlacement placement =
        shapeKnown ? FitPicture(window, resW, resH, video) : FillWindow(window, resW, resH);
    if (placement.result != Result::Placed)
        return placement;
    // Must be copied before CheckRectValid changes the display rectangle.
    placement.displayAsAsked = placement.display;
    placement.windowFillsScreen = FillsScreen(window, resW, resH);
    CheckRectValid(placement.source, resW, resH);
    CheckRectValid(placement.display, resW, resH);
    return placement;
}
