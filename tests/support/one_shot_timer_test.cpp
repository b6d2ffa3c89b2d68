#include "support/one_shot_timer.h"

#include "common/waiting.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

TEST(OneShotTimer, OnlyTheLatestTimerFiresAndItIsDeletedOnce)
{
    static std::atomic<int> sum;
    const auto add = [](sigval value) { sum += value.sival_int; };
    OneShotTimer timer;
    ASSERT_EQ(timer.Create(add, 100), 0);
    ASSERT_EQ(timer.Arm(1s), 0);
    ASSERT_EQ(timer.Create(add, 7), 0);
    ASSERT_EQ(timer.Arm(2s), 0);

    ASSERT_TRUE(Eventually([] { return sum != 0; }));
    EXPECT_EQ(sum, 7);
    EXPECT_EQ(timer.Delete(), 0);
    EXPECT_EQ(timer.Delete(), std::nullopt);
    EXPECT_EQ(timer.Arm(1s), -1);
}
