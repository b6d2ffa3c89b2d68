// From a page's video window to the engine's rectangles. Pure, and defined for every window.
#pragma once

#include <tvmedia/single_stream.h>

#include <optional>

constexpr int32_t kPlaneWidth = 1152;
constexpr int32_t kPlaneHeight = 648;

struct WindowPlacement {
    HUV_Rect onPlane;            // what of the window is on the plane, in the plane's pixels
    HUV_Rect inWindow;           // the same part, counted from the window's own corner
    IKEL_PB_CTRL_RECT_T display; // onPlane in 1/10000 of the plane
    IKEL_PB_CTRL_RECT_T source;  // inWindow in 1/10000 of the window
};

// None for a window that is empty or wholly off the plane.
std::optional<WindowPlacement> PlaceWindow(const HUV_Rect& window);
