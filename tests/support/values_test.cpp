#include "support/c_string.h"
#include "support/exception_barrier.h"
#include "support/numbers.h"

#include <gtest/gtest.h>

TEST(SaturatingCast, IsDefinedForEveryDouble)
{
    EXPECT_EQ(SaturatingCast<int32_t>(-1.9), -1);
    EXPECT_EQ(SaturatingCast<int32_t>(NAN), 0);
    EXPECT_EQ(SaturatingCast<int32_t>(-INFINITY), INT32_MIN);
    EXPECT_EQ(SaturatingCast<int32_t>(2147483648.0), INT32_MAX);
    EXPECT_EQ(SaturatingCast<uint32_t>(-5.0), 0u);
    EXPECT_EQ(SaturatingCast<uint64_t>(18446744073709551616.0), UINT64_MAX);
    EXPECT_EQ(SaturatingCast<uint64_t>(18446744073709549568.0), 18446744073709549568u);
}

TEST(CopyToField, CutsTerminatesAndLeavesNothingBehind)
{
    char field[4];
    const char unterminated[3] = {'a', 'b', 'c'};
    CopyToField(field, unterminated);
    EXPECT_STREQ(field, "abc");
    CopyToField(field, field + 2);
    EXPECT_EQ(std::string(field, 4), std::string("c\0\0\0", 4));
}

TEST(CatchAll, TurnsAnyExceptionIntoTheFailureValue)
{
    EXPECT_EQ(CatchAll(-1, [] { return 5; }), 5);
    EXPECT_EQ(CatchAll(-1, []() -> int { throw std::bad_alloc(); }), -1);
    EXPECT_EQ(CatchAll(-1, []() -> int { throw 3; }), -1);
}
