/*
 * Checks how a window and a picture become two rectangles, the part of the picture to show and its
 * place on the screen, both in units of 10000 to the full width or height. The VideoPlacement
 * tests call PlaceVideo and disp_rect_calc directly with tables of numbers. The PlayerDisplay
 * tests go through a player's SetDisplayRectangle and read the arguments that reach the stream,
 * source first and then display, along with the subtitle switch that follows from the window.
 */
#include "url_player/player_fixture.h"

#include "url_player/video_placement.h"

#include <tvmedia/disp_rect_calc.h>

#include <cmath>

namespace {

using PlayerDisplay = PlayerTest;

constexpr VIDEO_SIZE_T kUnknown {};
constexpr VIDEO_SIZE_T kWide {0, 1920, 1080, 1.0};

Numbers ToNumbers(const IKEL_STREAM_RECT_T& rect)
{
    return {double(rect.x), double(rect.y), double(rect.w), double(rect.h)};
}

TEST(VideoPlacement, FitsAKnownPictureAndStretchesAnyOther)
{
    const Numbers whole {0, 0, 10000, 10000};
    // A picture of 640 by 480 in a 16:9 window keeps the full height and takes 4/3 divided by 16/9
    // = 0.75 of the width, so 7500 with (10000 - 7500) / 2 = 1250 on each side. A window 1280 wide
    // at x = -320 loses its left quarter, so the source starts at 2500 and both widths are 7500.
    const struct {
        STRM_RECT window;
        // With an unknown picture the window is not cropped: a negative origin is refused, and the
        // 4 by 2 window grows to the worth of 16 pixels, 16 * 10000 / 1280 = 125 and 16 * 10000 /
        // 720 = 222, and moves back inside, to 10000 - 125 = 9875. A top of 429497 times 10000
        // exceeds 32 bits and would wrap to 2704, seemingly on the screen.
        VIDEO_SIZE_T video;
        Numbers display; // none: refused
        Numbers source;
    } cases[] = {
        {{0, 0, 1280, 720, 0, 0}, {0, 640, 480, 1.0}, {1250, 0, 7500, 10000}, whole},
        {{0, 0, 1280, 720, 0, 0}, {0, 720, 576, 1.4222222222222223}, whole, whole},
        {{0, 0, 1280, 720, 0, 0}, {0, 1920, 800, 1.0}, {0, 1296, 10000, 7407}, whole},
        {{960, 540, 640, 360, 0, 0}, kWide, {7500, 7500, 2500, 2500}, {0, 0, 5000, 5000}},
        {{-320, 0, 1280, 720, 0, 0}, kWide, {0, 0, 7500, 10000}, {2500, 0, 7500, 10000}},
        {{1300, 0, 200, 100, 0, 0}, kWide, {}, {}},
        {{0, 0, 0, 100, 0, 0}, kWide, {}, {}},
        {{100, 50, 640, 360, 0, 0}, {0, 640, 480, NAN}, {781, 694, 5000, 5000}, whole},
        {{1270, 710, 4, 2, 0, 0}, kUnknown, {9875, 9778, 125, 222}, whole},
        {{-1, 0, 100, 100, 0, 0}, kUnknown, {}, {}},
        {{1300, 0, 200, 100, 0, 0}, kUnknown, {}, {}},
        {{1280, 0, 200, 100, 0, 0}, kUnknown, {}, {}},
        {{0, 720, 200, 100, 0, 0}, kUnknown, {}, {}},
        {{INT32_MAX, 429497, 640, INT32_MAX, 0, 0}, kUnknown, {}, {}},
        {{0, 0, 640, INT32_MAX, 0, 0}, kUnknown, {0, 0, 5000, 10000}, whole},
        {{0, 0, 429497, 360, 0, 0}, kUnknown, {0, 0, 10000, 5000}, whole},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(&c - cases);
        const VideoPlacement placement = PlaceVideo(c.window, 1280, 720, c.video);
        const bool placed = placement.result == VideoPlacement::Result::Placed;
        EXPECT_EQ(placed ? ToNumbers(placement.display) : Numbers(), c.display);
        EXPECT_EQ(placed ? ToNumbers(placement.source) : Numbers(), c.source);
    }
}

TEST(VideoPlacement, ExtremeNumbersStayOnTheScreen)
{
    const int32_t extremes[] = {INT32_MIN, -1, 0, 1, 720, INT32_MAX};
    for (const VIDEO_SIZE_T& video : {kUnknown, kWide, VIDEO_SIZE_T {0, 65535, 1, INFINITY}}) {
        for (int i = 0; i < 6 * 6 * 6; ++i) {
            // i is read as three base-6 digits, so that every combination of the six extremes
            // occurs: 47 gives INT32_MAX, -1 and -1.
            const int32_t origin = extremes[i % 6], size = extremes[i / 6 % 6], resolution = extremes[i / 36];
            const VideoPlacement placement =
                PlaceVideo({origin, origin, size, size, 0, 0}, resolution, resolution, video);
            // The rectangles are checked whatever the result says, and the sums are widened first
            // because a 32-bit x + w could wrap below 10000.
            for (const IKEL_STREAM_RECT_T& rect : {placement.source, placement.display})
                EXPECT_LE(std::max(uint64_t {rect.x} + rect.w, uint64_t {rect.y} + rect.h), 10000u);
        }
    }
}

TEST(VideoPlacement, TheExportedCalculationWritesNothingForBadInput)
{
    const _tag_rect screen {0, 0, 100, 100};
    const _tag_rect nothing {1e17, 0, 1, 100}; // whose width is lost to the rounding of its right edge
    const struct {
        double aspect;
        _tag_rect window;
        _tag_rect screen;
        int result;
    } cases[] = {
        {NAN, screen, screen, -1}, {-1, screen, screen, -1}, {0, screen, screen, -1},
        {1, {NAN, 0, 10, 10}, screen, -1}, {1, {100, 0, 10, 10}, screen, -1}, {1, screen, {0, 0, 100, 0}, -1},
        {1, nothing, nothing, -1}, {1, {0, 0, 1e-320, 1e-320}, {0, 0, 1e-320, 1e-320}, -1},
        {1, {0, 0, 1e-320, 1e-320}, screen, -1},
        {1, {50, 50, 1e-3, 1e-3}, screen, -1},   // on the screen, but less than a unit of it
        {1, {-1e9, -1e9, 2e9, 2e9}, screen, -2}, // what shows is less than a unit of the picture
    };
    for (const auto& c : cases) {
        // Distinct values to start with, so that a write to either rectangle shows even when the
        // call fails.
        IKEL_STREAM_RECT_T source {1, 2, 3, 4}, display {1, 2, 3, 4};
        EXPECT_EQ(disp_rect_calc(&source, &display, c.aspect, c.window, c.screen), c.result) << &c - cases;
        EXPECT_THAT(ToNumbers(source), ElementsAre(1, 2, 3, 4)) << &c - cases;
        EXPECT_THAT(ToNumbers(display), ElementsAre(1, 2, 3, 4)) << &c - cases;
    }
    IKEL_STREAM_RECT_T rect {};
    EXPECT_EQ(disp_rect_calc(nullptr, &rect, 1, screen, screen), -1);
    EXPECT_EQ(disp_rect_calc(&rect, nullptr, 1, screen, screen), -1);
}

TEST_F(PlayerDisplay, SubtitlesShowOnAFullScreenAndHideInAWindow)
{
    ChangeMedium([](desktop::Medium& medium) { medium.subtitles = TracksIn({"eng"}); });
    desktop::ChangeTelevision([](desktop::Television& television) { television.subtitlesOn = true; });
    // The fourth window reaches 10 pixels past the screen on all sides. The 1920 by 1080 picture
    // fits it at 1300 by 731.25 with its top at -5.625, so 5.625 / 731.25 = 0.00769 is cut off,
    // which gives 76 on both axes, and 720 / 731.25 gives 9846. Since the window covers the
    // screen, the subtitles show.
    const struct {
        STRM_RECT window;
        Numbers rectangles;
        Numbers subtitles;
    } cases[] = {{{0, 0, 1280, 720, 0, 0}, {0, 0, 10000, 10000, 0, 0, 10000, 10000}, {1}},
        {{960, 540, 640, 360, 0, 0}, {0, 0, 5000, 5000, 7500, 7500, 2500, 2500}, {0}},
        {{-320, 0, 1280, 720, 0, 0}, {2500, 0, 7500, 10000, 0, 0, 7500, 10000}, {0}},
        {{-10, -10, 1300, 740, 0, 0}, {76, 76, 9846, 9846, 0, 0, 10000, 10000}, {1}},
        {{1300, 0, 200, 100, 0, 0}, {}, {}}};
    for (auto c : cases) {
        Start();
        player->SetDisplayRectangle(&c.window);
        EXPECT_EQ(LastArguments("IKelStream_SetDisplayRectangle"), c.rectangles);
        EXPECT_EQ(ArgumentsOf("IKelStream_SetSubTitleShowHide"), c.subtitles);
    }
}

TEST_F(PlayerDisplay, AFullScreenShowsSubtitlesOnlyWhileTheyAreOn)
{
    ChangeMedium([](desktop::Medium& medium) { medium.subtitles = TracksIn({"eng"}); });
    for (const bool on : {false, true}) {
        desktop::ChangeTelevision([&](desktop::Television& television) { television.subtitlesOn = on; });
        Start();
        for (STRM_RECT window : {STRM_RECT {0, 0, 640, 360, 0, 0}, STRM_RECT {0, 0, 1280, 720, 0, 0}})
            player->SetDisplayRectangle(&window);
        // The switch is sent for the full screen even while subtitles are off, as a second 0.
        EXPECT_THAT(ArgumentsOf("IKelStream_SetSubTitleShowHide"), ElementsAre(0, on)) << on;
    }
}

// Whether the window fills the screen, not whether the picture does.
TEST_F(PlayerDisplay, APictureWithBarsGetsItsSubtitlesBackOnAFullScreen)
{
    desktop::ChangeTelevision([](desktop::Television& television) { television.subtitlesOn = true; });
    // On the 16:9 screen the first leaves bars above and below, the second at the sides.
    for (const auto& [width, height] : {std::pair {1920, 800}, std::pair {1440, 1080}}) {
        ChangeMedium([&](desktop::Medium& medium) {
            medium.width = width;
            medium.height = height;
            medium.subtitles = TracksIn({"eng"});
        });
        Start();
        for (STRM_RECT window : {STRM_RECT {0, 0, 640, 360, 0, 0}, STRM_RECT {0, 0, 1280, 720, 0, 0}})
            player->SetDisplayRectangle(&window);
        EXPECT_THAT(ArgumentsOf("IKelStream_SetSubTitleShowHide"), ElementsAre(0, 1)) << width;
    }
}

TEST_F(PlayerDisplay, AWindowBeforeTheOpenOrAfterAnAbortIsDropped)
{
    STRM_RECT window {0, 0, 1280, 720, 0, 0};
    Create();
    player->SetDisplayRectangle(&window);
    Init();
    player->Abort();
    player->SetDisplayRectangle(&window);
    EXPECT_EQ(CallCount("IKelStream_SetDisplayRectangle"), 0u);
}

} // namespace
