#include <tvmedia/disp_rect_calc.h>

#include "support/numbers.h"

namespace {

struct disp_box {
    double left;
    double top;
    double right;
    double bottom;
};

constexpr disp_box kUnitBox {0.0, 0.0, 1.0, 1.0};
constexpr double kSameAspectTolerance = 0.0002;

disp_box disp_box_from_points(double x1, double y1, double x2, double y2)
{
    return {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}

double disp_box_width(disp_box box)
{
    return box.right - box.left;
}

double disp_box_height(disp_box box)
{
    return box.bottom - box.top;
}

disp_box disp_box_scale(disp_box box, double sx, double sy)
{
    return {box.left * sx, box.top * sy, box.right * sx, box.bottom * sy};
}

// Boxes that only share an edge do not intersect.
int disp_box_intersect(disp_box& out, disp_box a, disp_box b)
{
    const disp_box common {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
        std::min(a.bottom, b.bottom)};
    if (!(common.left < common.right && common.top < common.bottom))
        return -1;
    out = common;
    return 0;
}

// The box in coordinates in which `ref` is the unit box.
disp_box disp_box_relative(disp_box box, disp_box ref)
{
    const disp_box moved = disp_box_from_points(
        box.left - ref.left, box.top - ref.top, box.right - ref.left, box.bottom - ref.top);
    return disp_box_scale(moved, 1.0 / disp_box_width(ref), 1.0 / disp_box_height(ref));
}

disp_box disp_box_fit_aspect(disp_box box, double aspect)
{
    const double width = disp_box_width(box);
    const double height = disp_box_height(box);
    const double ratio = width / height;
    if (std::fabs(ratio - aspect) < kSameAspectTolerance)
        return box;
    if (ratio > aspect) {
        const double bar = (width - height * aspect) / 2;
        return {box.left + bar, box.top, box.right - bar, box.bottom};
    }
    const double bar = (height - width / aspect) / 2;
    return {box.left, box.top + bar, box.right, box.bottom - bar};
}

int disp_rect_calc_norm(disp_box& src, disp_box& disp, double aspect, disp_box window, disp_box screen)
{
    const disp_box placed = disp_box_relative(disp_box_fit_aspect(window, aspect), screen);
    if (disp_box_intersect(disp, kUnitBox, placed) != 0)
        return DISP_RECT_INVALID;
    if (disp_box_intersect(src, kUnitBox, disp_box_relative(disp, placed)) != 0)
        return DISP_RECT_NO_PICTURE;
    return DISP_RECT_OK;
}

disp_box ToBox(_tag_rect rect)
{
    return disp_box_from_points(rect.x, rect.y, rect.x + rect.w, rect.y + rect.h);
}

// A box whose size rounds to nothing, or whose reciprocal does not exist, makes every later step meaningless.
bool IsUsable(disp_box box)
{
    const double width = disp_box_width(box);
    const double height = disp_box_height(box);
    return width > 0.0 && height > 0.0 && std::isfinite(1.0 / width) && std::isfinite(1.0 / height)
        && std::isfinite(box.right) && std::isfinite(box.bottom) && std::isfinite(box.left)
        && std::isfinite(box.top);
}

IKEL_STREAM_RECT_T ToStreamRect(disp_box normalised)
{
    const disp_box box = disp_box_scale(normalised, IKEL_STREAM_RECT_FULL, IKEL_STREAM_RECT_FULL);
    return {SaturatingCast<uint32_t>(box.left), SaturatingCast<uint32_t>(box.top),
        SaturatingCast<uint32_t>(disp_box_width(box)), SaturatingCast<uint32_t>(disp_box_height(box))};
}

bool IsEmpty(const IKEL_STREAM_RECT_T& rect)
{
    return rect.w == 0 || rect.h == 0;
}

} // namespace

int disp_rect_calc(
    IKEL_STREAM_RECT_T* src, IKEL_STREAM_RECT_T* disp, double aspect, _tag_rect window, _tag_rect screen)
{
    const disp_box windowBox = ToBox(window);
    const disp_box screenBox = ToBox(screen);
    if (!src || !disp || !(aspect > 0.0) || !IsUsable(windowBox) || !IsUsable(screenBox))
        return DISP_RECT_INVALID;
    disp_box source {};
    disp_box display {};
    if (const int result = disp_rect_calc_norm(source, display, aspect, windowBox, screenBox);
        result != DISP_RECT_OK)
        return result;
    // Less than a unit of the screen, or of the picture, cannot be shown.
    const IKEL_STREAM_RECT_T shownPart = ToStreamRect(source);
    const IKEL_STREAM_RECT_T screenPart = ToStreamRect(display);
    if (IsEmpty(screenPart))
        return DISP_RECT_INVALID;
    if (IsEmpty(shownPart))
        return DISP_RECT_NO_PICTURE;
    *src = shownPart;
    *disp = screenPart;
    return DISP_RECT_OK;
}
