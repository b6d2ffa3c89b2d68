// The window calculations of the URL player, the push player and the single-stream backend, and the shrinking
// that comes before the first two.
#include "fuzzing.h"

#include "push_player/push_window.h"
#include "single/window.h"
#include "stream/shrink.h"
#include "url_player/video_placement.h"

#include <tvmedia/disp_rect_calc.h>

#include <fuzzer/FuzzedDataProvider.h>

#include <cstring>

namespace {

// Source and display rectangles are checked against a whole of 10000 by 10000, whatever the screen
// measures in pixels.
constexpr int64_t kFull = 10000;

// As often a number of the screen's order as any at all.
int32_t Pixels(FuzzedDataProvider& input)
{
    return input.ConsumeBool() ? input.ConsumeIntegralInRange(-2000, 4000) : input.ConsumeIntegral<int32_t>();
}

// Any bits, so also infinities, NaN and the smallest fractions.
double Real(FuzzedDataProvider& input)
{
    // Sixteenths are exact in binary, so 40 becomes 2.5 without rounding.
    if (input.ConsumeBool())
        return Pixels(input) / 16.0;
    const auto bits = input.ConsumeIntegral<uint64_t>();
    double real = 0;
    // Copying the bytes reinterprets them without breaking the aliasing rules, as a pointer cast
    // would.
    memcpy(&real, &bits, sizeof real);
    return real;
}

// For any record of x, y, width and height.
template<typename Rect>
bool LiesWithin(const Rect& rect, int64_t width, int64_t height)
{
    // Needs exactly four accessible members in this order. Their names may differ, and 32-bit
    // ones, signed or not, widen to int64_t, so the sum below cannot overflow.
    const auto [x, y, w, h] = rect;
    const auto fits = [](int64_t start, int64_t length, int64_t whole) {
        // The end is exclusive: start 9000 with length 1000 just fits 10000, and so does an empty
        // piece at 10000.
        return start >= 0 && length >= 0 && start + length <= whole;
    };
    return fits(x, w, width) && fits(y, h, height);
}

// True when at least one pixel is shared. Touching is not enough: start -10 with length 10 ends at
// 0, and 0 < 0 fails. An empty or negative length, or a screen without size, fails the same way.
bool Overlaps(const PLUGIN_RECT_T& window, int32_t width, int32_t height)
{
    const auto overlaps = [](int64_t start, int64_t length, int64_t whole) {
        return std::max<int64_t>(start, 0) < std::min(start + length, whole);
    };
    return overlaps(window.i4X, window.i4Width, width) && overlaps(window.i4Y, window.i4Height, height);
}

void CheckShrink(const PLUGIN_RECT_T& element, int32_t percent)
{
    // Called for every percentage and element, so extreme values are exercised even where no
    // result is checked.
    const PLUGIN_RECT_T video = ShrinkAroundCentre(element, percent);
    if (percent >= 0 && percent <= 100 && LiesWithin(element, INT32_MAX, INT32_MAX)) {
        // Moves the video into the element's own coordinates: element x 100 and video x 150 give
        // 50, to be held against the element's width.
        const PLUGIN_RECT_T inside {
            video.i4X - element.i4X, video.i4Y - element.i4Y, video.i4Width, video.i4Height};
        CHECK(LiesWithin(inside, element.i4Width, element.i4Height));
    }
    CHECK(percent != 100 || memcmp(&video, &element, sizeof video) == 0);
}

void CheckUrlPlayer(const PLUGIN_RECT_T& window, int32_t width, int32_t height, const VIDEO_SIZE_T& video)
{
    const VideoPlacement placement = PlaceVideo(
        {window.i4X, window.i4Y, window.i4Width, window.i4Height, width, height}, width, height, video);
    if (placement.result == VideoPlacement::Result::Placed)
        CHECK(LiesWithin(placement.source, kFull, kFull) && LiesWithin(placement.display, kFull, kFull));
}

// It is exported, so it gets more than the player would pass.
void CheckDispRectCalc(FuzzedDataProvider& input)
{
    const double aspect = Real(input);
    const _tag_rect window {Real(input), Real(input), Real(input), Real(input)};
    const _tag_rect screen {Real(input), Real(input), Real(input), Real(input)};
    // No valid result can hold this value, since coordinates end at 10000, so a failed call that
    // wrote x would show.
    constexpr IKEL_STREAM_RECT_T kUnwritten {UINT32_MAX, UINT32_MAX, UINT32_MAX, UINT32_MAX};
    IKEL_STREAM_RECT_T source = kUnwritten;
    IKEL_STREAM_RECT_T display = kUnwritten;
    if (disp_rect_calc(&source, &display, aspect, window, screen) == DISP_RECT_OK)
        CHECK(LiesWithin(source, kFull, kFull) && LiesWithin(display, kFull, kFull));
    else
        CHECK(source.x == kUnwritten.x && display.x == kUnwritten.x);
}

void CheckPushPlayer(const PLUGIN_RECT_T& window, int32_t width, int32_t height)
{
    const std::optional<PLUGIN_RECT_T> fitted = FitPushWindow(window, width, height);
    // One direction only: a visible window must be fitted, but an invisible one may be too.
    CHECK(fitted || !Overlaps(window, width, height));
    if (!fitted)
        return;
    CHECK(fitted->i4Width >= kPushWindowMinimum && fitted->i4Height >= kPushWindowMinimum);
    const PLUGIN_RECT_T scaled = ScalePushWindow(*fitted, width, height);
    // Required for every screen that gave a fit, even a tiny one. The position is checked only
    // from the minimum size up.
    CHECK(scaled.i4Width > 0 && scaled.i4Width <= kFull && scaled.i4Height > 0 && scaled.i4Height <= kFull);
    // The size is rounded up by one unit.
    if (width >= kPushWindowMinimum && height >= kPushWindowMinimum)
        CHECK(LiesWithin(scaled, kFull + 1, kFull + 1));
}

void CheckSingleStream(const PLUGIN_RECT_T& window)
{
    const auto placement = PlaceWindow({window.i4X, window.i4Y, window.i4Width, window.i4Height});
    // Stricter than for the push player: a placement exists exactly when the window overlaps the
    // plane.
    CHECK(placement.has_value() == Overlaps(window, kPlaneWidth, kPlaneHeight));
    if (!placement)
        return;
    CHECK(LiesWithin(placement->onPlane, kPlaneWidth, kPlaneHeight));
    // This part is relative to the window, hence the window's own size as its limit.
    CHECK(LiesWithin(placement->inWindow, window.i4Width, window.i4Height));
    CHECK(LiesWithin(placement->display, kFull, kFull) && LiesWithin(placement->source, kFull, kFull));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    // Braces evaluate left to right, so an input always replays the same. Plain function arguments
    // have no fixed order. Once the bytes run out, Pixels gives INT32_MIN.
    const PLUGIN_RECT_T window {Pixels(input), Pixels(input), Pixels(input), Pixels(input)};
    const int32_t width = Pixels(input);
    const int32_t height = Pixels(input);

    CheckSingleStream(window);
    CheckPushPlayer(window, width, height);
    CheckShrink(window, Pixels(input));
    CheckUrlPlayer(window, width, height, {0, Pixels(input), Pixels(input), Real(input)});
    CheckDispRectCalc(input);
    return 0;
}
