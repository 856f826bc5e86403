/*
 * Checks Money, a signed 64-bit count of ten-thousandths: conversion from reals with half-to-even
 * rounding, saturation at both ends, single rounding in multiplication and division, exact sums,
 * and an Error on overflow.
 */
#include "platform/values/Error.h"
#include "platform/values/Money.h"

#include <gtest/gtest.h>

using stumpex::Error;
using stumpex::Money;

namespace {

struct RealCase
{
    long double value;
    std::int64_t units;
};

class MoneyFromReal : public ::testing::TestWithParam<RealCase>
{
};

TEST_P(MoneyFromReal, RoundsToTheNearestTenThousandthHalvesToEven)
{
    EXPECT_EQ(Money::FromReal(GetParam().value).Units(), GetParam().units);
}

// 0.03125 scales to 312.5, which rounds to the even 312, while 0.09375 scales to 937.5, which
// rounds to 938. Values past the range clamp to the int64 limits.
INSTANTIATE_TEST_SUITE_P(Cases, MoneyFromReal,
                         ::testing::Values(RealCase{12.3456L, 123456}, RealCase{-12.3456L, -123456},
                                           RealCase{0.000049L, 0}, RealCase{0.000051L, 1},
                                           RealCase{0.03125L, 312}, RealCase{0.09375L, 938},
                                           RealCase{-0.03125L, -312},
                                           RealCase{922337203685477.5807L, 9223372036854775807LL},
                                           RealCase{1e30L, 9223372036854775807LL},
                                           RealCase{-1e30L, std::numeric_limits<std::int64_t>::min()}));

TEST(Money, FromScaledSeesExactHalvesAsHalves)
{
    // FromScaled takes a value already in units. NaN gives zero, and 2.5000001 is not a half, so
    // it rounds up to 3.
    EXPECT_EQ(Money::FromScaled(0.5L).Units(), 0);
    EXPECT_EQ(Money::FromScaled(1.5L).Units(), 2);
    EXPECT_EQ(Money::FromScaled(2.5L).Units(), 2);
    EXPECT_EQ(Money::FromScaled(-2.5L).Units(), -2);
    EXPECT_EQ(Money::FromScaled(-3.5L).Units(), -4);
    EXPECT_EQ(Money::FromScaled(2.5000001L).Units(), 3);
    EXPECT_EQ(Money::FromScaled(std::numeric_limits<long double>::quiet_NaN()).Units(), 0);
}

TEST(Money, MultiplyAndDivideRoundOnce)
{
    // 3.3333 x 3 stays 9.9999: the product is not rounded back up to 10.
    EXPECT_EQ(Money::FromUnits(33333).MultipliedBy(3.0L).Units(), 99999);
    EXPECT_EQ(Money::FromUnits(100000).DividedBy(3.0L).Units(), 33333);
    // 15 / 10 is 1.5, which rounds to 2, and 25 / 10 is 2.5, which also rounds to the even 2.
    EXPECT_EQ(Money::FromUnits(15).DividedBy(10.0L).Units(), 2);
    EXPECT_EQ(Money::FromUnits(25).DividedBy(10.0L).Units(), 2);
}

TEST(Money, SumsAreExactAndOverflowIsAnError)
{
    Money sum;
    // A real 0.1 is not exact in binary, but each addend rounds to 1000 units, so ten of them sum
    // to exactly 10000.
    for (int i = 0; i < 10; ++i)
        sum += Money::FromReal(0.1L);
    EXPECT_EQ(sum, Money::FromUnits(10000));
    EXPECT_THROW(Money::Max() + Money::FromUnits(1), Error);
    EXPECT_THROW(Money::Min() - Money::FromUnits(1), Error);
    // Negating Min overflows, because its magnitude is one more than Max.
    EXPECT_THROW(-Money::Min(), Error);
    EXPECT_EQ((Money::Max() - Money::Max()).Units(), 0);
}

TEST(Money, LargestValue)
{
    EXPECT_EQ(Money::Max().Units(), 9223372036854775807LL);
    // A double cannot keep all of Max's digits, so ToReal is only checked to within 0.01.
    EXPECT_NEAR(static_cast<double>(Money::Max().ToReal()), 922337203685477.5807, 0.01);
}

} // namespace
