/*
 * Checks ShrinkAroundCentre against a table of rectangles and percentages, covering odd sizes,
 * enlargement and results clamped to the int range.
 */
#include "stream/shrink.h"

#include <gtest/gtest.h>

#include <array>

TEST(Shrink, KeepsTheCentreRoundsTowardZeroAndDoesNotOverflow)
{
    const struct {
        PLUGIN_RECT_T element;
        int percent;
        // Expected x, y, width and height. The margin is halved before rounding: 101 at 33 percent
        // leaves 67.67, so x is 33, not (101 - 33) / 2 = 34.
        std::array<int, 4> video;
    } cases[] = {
        {{10, 20, 640, 360}, 100, {10, 20, 640, 360}},
        {{10, 20, 640, 360}, 50, {170, 110, 320, 180}},
        {{0, 0, 101, 99}, 33, {33, 33, 33, 32}},
        {{100, 100, 200, 99}, 120, {80, 91, 240, 118}},
        {{INT32_MAX, 0, INT32_MAX, INT32_MAX}, 50, {INT32_MAX, INT32_MAX / 4, INT32_MAX / 2, INT32_MAX / 2}},
        {{0, 0, INT32_MAX, 0}, INT32_MAX, {INT32_MIN, 0, INT32_MAX, 0}},
    };
    for (const auto& c : cases) {
        const auto [x, y, width, height] = ShrinkAroundCentre(c.element, c.percent);
        EXPECT_EQ((std::array {x, y, width, height}), c.video) << c.percent;
    }
}
