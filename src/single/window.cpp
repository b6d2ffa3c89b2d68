#include "single/window.h"

#include <algorithm>

namespace {

constexpr int64_t kFullScale = 10000;

struct Span {
    int32_t start;
    int32_t length;
};

std::optional<Span> Clip(int32_t start, int32_t length, int32_t limit)
{
    const int32_t first = std::max(start, 0);
    const int64_t end = std::min<int64_t>(int64_t {start} + length, limit);
    if (end <= first)
        return std::nullopt;
    return Span {first, static_cast<int32_t>(end - first)};
}

// `part` lies within `width` by `height`.
IKEL_PB_CTRL_RECT_T Scale(const HUV_Rect& part, int32_t width, int32_t height)
{
    const auto scale = [](int32_t value, int32_t whole) {
        return static_cast<int32_t>(value * kFullScale / whole);
    };
    return {scale(part.x, width), scale(part.y, height), scale(part.w, width), scale(part.h, height)};
}

} // namespace

std::optional<WindowPlacement> PlaceWindow(const HUV_Rect& window)
{
    const auto across = Clip(window.x, window.w, kPlaneWidth);
    const auto down = Clip(window.y, window.h, kPlaneHeight);
    if (!across || !down)
        return std::nullopt;

    // What is cut off is less than the window's size, so the differences fit.
    const HUV_Rect onPlane {across->start, down->start, across->length, down->length};
    const HUV_Rect inWindow {onPlane.x - window.x, onPlane.y - window.y, onPlane.w, onPlane.h};
    return WindowPlacement {
        onPlane, inWindow, Scale(onPlane, kPlaneWidth, kPlaneHeight), Scale(inWindow, window.w, window.h)};
}
