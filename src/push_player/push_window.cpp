#include "push_player/push_window.h"

#include "support/numbers.h"

namespace {

// A window along one axis.
struct Span {
    int64_t start;
    int64_t length;
};

std::optional<Span> Fit(const Span& span, int64_t screen)
{
    const int64_t end = span.start + span.length;
    if (screen < 1 || end < 1 || span.start >= screen)
        return std::nullopt;

    Span fitted = span.start < 0 ? Span {0, end} : span;
    if (end > screen)
        fitted.length = screen - span.start; // too long if it hangs off both edges, until Scale caps it
    if (fitted.length < kPushWindowMinimum)
        fitted = {std::min(fitted.start, screen - kPushWindowMinimum), kPushWindowMinimum};
    return fitted;
}

// The added unit keeps the truncation from leaving a gap between the video and its element's edge.
Span Scale(const Span& span, int64_t screen)
{
    return {span.start * kPushWindowFull / screen,
        std::min<int64_t>(span.length * kPushWindowFull / screen + 1, kPushWindowFull)};
}

PLUGIN_RECT_T Rectangle(const Span& across, const Span& down)
{
    return {ClampTo<int32_t>(across.start), ClampTo<int32_t>(down.start), ClampTo<int32_t>(across.length),
        ClampTo<int32_t>(down.length)};
}

} // namespace

std::optional<PLUGIN_RECT_T> FitPushWindow(const PLUGIN_RECT_T& window, int32_t screenW, int32_t screenH)
{
    const std::optional<Span> across = Fit({window.i4X, window.i4Width}, screenW);
    const std::optional<Span> down = Fit({window.i4Y, window.i4Height}, screenH);
    if (!across || !down)
        return std::nullopt;
    return Rectangle(*across, *down);
}

PLUGIN_RECT_T ScalePushWindow(const PLUGIN_RECT_T& fitted, int32_t screenW, int32_t screenH)
{
    return Rectangle(
        Scale({fitted.i4X, fitted.i4Width}, screenW), Scale({fitted.i4Y, fitted.i4Height}, screenH));
}
