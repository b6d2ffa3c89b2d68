#include "player/volume_scaler.h"

#include "common/waiting.h"
#include "support/log_components.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

void Turn(uint16_t volume)
{
    desktop::ChangeTelevision([&](desktop::Television& television) { television.volume = volume; });
}

int Volume()
{
    return desktop::GetTelevision().volume;
}

TEST(VolumeScaler, EveryFactorScalesTheViewersVolume)
{
    const struct {
        std::vector<double> factors;
        int volume; // from 40
    } cases[] = {{{0.5, 0.8}, 32}, {{0.333}, 13}, {{0.0, 1.0}, 40}, {{0.5, 0.99995}, 40}, {{3.0}, 100},
        {{INFINITY, 0.5}, 20}, {{0.5, -1.0}, 20}, {{0.5, NAN}, 20}};
    for (const auto& c : cases) {
        Turn(40);
        VolumeScaler scaler(kUrlPlayerLog);
        for (const double factor : c.factors)
            EXPECT_EQ(scaler.Scale(factor), factor >= 0);
        EXPECT_EQ(Volume(), c.volume) << testing::PrintToString(c.factors);
    }
}

TEST(VolumeScaler, FactorOneLeavesAnUnscaledSetAlone)
{
    VolumeScaler scaler(kUrlPlayerLog);
    for (const double factor : {1.00005, 0.5, 1.0, 1.0})
        scaler.Scale(factor);
    EXPECT_EQ(ArgumentsOf("tvap_volctrl_setVolume"), (std::vector<double> {20, 40}));
}

TEST(VolumeScaler, ARestoreRespectsWhatTheViewerDidMeanwhile)
{
    const struct {
        std::vector<double> factors; // of 40
        std::optional<uint16_t> turnedTo;
        int leftAlone;
        int carried;
    } cases[] = {{{}, {}, 40, 40}, {{0.5}, {}, 40, 40}, {{0.5}, 25, 25, 45}, {{0.1, 0.9}, 20, 20, 24},
        {{0.1}, 90, 90, 100}, {{2.0}, 10, 10, 0}};
    for (const auto& c : cases) {
        for (const bool carry : {false, true}) {
            Turn(40);
            VolumeScaler scaler(kUrlPlayerLog);
            for (const double factor : c.factors)
                scaler.Scale(factor);
            if (c.turnedTo)
                Turn(*c.turnedTo);
            EXPECT_TRUE(carry ? scaler.RestoreCarryingTurn() : scaler.RestoreUnlessTurned());
            EXPECT_EQ(Volume(), carry ? c.carried : c.leftAlone) << testing::PrintToString(c.factors);
        }
    }
}

TEST(VolumeScaler, AFailedWriteDoesNotSpoilTheRestore)
{
    VolumeScaler scaler(kMseLog);
    desktop::SetNextResult("tvap_volctrl_setVolume", 1);
    EXPECT_FALSE(scaler.Scale(0.5));
    EXPECT_TRUE(scaler.RestoreCarryingTurn());
    EXPECT_EQ(Volume(), 40);
}

} // namespace
