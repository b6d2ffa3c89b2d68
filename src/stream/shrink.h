#pragma once

#include "support/numbers.h"

#include <tvmedia/requests.h>

// The video's window in its element: `percent` of the element's size, around the same centre.
constexpr PLUGIN_RECT_T ShrinkAroundCentre(const PLUGIN_RECT_T& element, int32_t percent)
{
    const int64_t margin = 100 - int64_t {percent};
    return {
        ClampTo<int32_t>(element.i4X + margin * element.i4Width / 200),
        ClampTo<int32_t>(element.i4Y + margin * element.i4Height / 200),
        ClampTo<int32_t>(int64_t {percent} * element.i4Width / 100),
        ClampTo<int32_t>(int64_t {percent} * element.i4Height / 100),
    };
}
