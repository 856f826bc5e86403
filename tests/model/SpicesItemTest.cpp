/*
 * Checks one species line: its over-volume, its average price per cubic metre and its charge, all
 * in Money units of 1/10000, plus the clamping setters, Init and Assign. The parameterized suite
 * feeds allowed and actual volumes and a price, then compares Over, PriceAverage and ToPay. The
 * other tests treat the valuation reached through Cost() as a separate part that Init leaves alone
 * and Assign copies.
 */
#include "model/SpicesItem.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace stumpex {
namespace {

// Expected values are raw Money units, so every rounding to four decimals shows exactly: 50000000
// is 5000.0000.
struct ChargeCase
{
    const char* name;
    double allowed;
    double actual;
    std::int64_t priceUnits;
    double over;
    std::int64_t priceAverageUnits;
    std::int64_t toPayUnits;
};

class SpicesItemCharge : public ::testing::TestWithParam<ChargeCase>
{
};

// Over is actual minus allowed, never below 0. PriceAverage is the price per allowed cubic metre,
// rounded to four decimals. ToPay multiplies Over by that rounded average and rounds again.
TEST_P(SpicesItemCharge, OverAveragePriceAndCharge)
{
    const ChargeCase& c = GetParam();
    TSpicesItem line;
    line.SetAllowed(c.allowed);
    line.SetActual(c.actual);
    line.SetPrice(Money::FromUnits(c.priceUnits));
    EXPECT_DOUBLE_EQ(line.Over(), c.over);
    EXPECT_EQ(line.PriceAverage().Units(), c.priceAverageUnits);
    EXPECT_EQ(line.ToPay().Units(), c.toPayUnits);
}

// The negligibleAllowed trace: the average is 3000000 / 10 = 300000 units, Over is 9.999999995,
// and 9.999999995 × 30.0000 = 299.99999985 rounds to 300.0000, which is 3000000 units. In
// noVolumes both volumes are 0 and the average comes out as 0 rather than a division by zero.
INSTANTIATE_TEST_SUITE_P(
    SpicesItem, SpicesItemCharge,
    ::testing::Values(ChargeCase{"plain", 100.0, 120.0, 50000000, 20.0, 500000, 10000000},
                      // Two roundings: the average 3.3333 first, then 3 x 3.3333 = 9.9999, not 10.
                      ChargeCase{"twoRoundings", 3.0, 6.0, 100000, 3.0, 33333, 99999},
                      // Nothing allowed: the average is taken over the harvested volume.
                      ChargeCase{"nothingAllowed", 0.0, 10.0, 3000000, 10.0, 300000, 3000000},
                      // A permit volume of 0.000000005 counts as none as well.
                      ChargeCase{"negligibleAllowed", 0.000000005, 10.0, 3000000, 10.0 - 0.000000005, 300000,
                                 3000000},
                      ChargeCase{"noVolumes", 0.0, 0.0, 3000000, 0.0, 0, 0},
                      ChargeCase{"underHarvested", 10.0, 5.0, 1000000, 0.0, 100000, 0},
                      // 0.0015 / 10 = 0.00015: a half of 1/10000, rounded to even.
                      ChargeCase{"averageHalfUp", 10.0, 10.0, 15, 0.0, 2, 0},
                      ChargeCase{"averageHalfDown", 10.0, 10.0, 25, 0.0, 2, 0},
                      // 0.0001 x 2.5 m3 over = 0.00025, rounded to even: 0.0002.
                      ChargeCase{"chargeHalfEven", 1.0, 3.5, 1, 2.5, 1, 2}),
    [](const ::testing::TestParamInfo<ChargeCase>& caseInfo) { return std::string(caseInfo.param.name); });

// A default line carries species 100100, has no valuation and has a tax factor of 1.
TEST(SpicesItemTest, NewLineIsAPineLineWithoutValuation)
{
    const TSpicesItem line;
    EXPECT_EQ(line.Actual(), 0.0);
    EXPECT_EQ(line.Allowed(), 0.0);
    EXPECT_EQ(line.ID(), 0);
    EXPECT_EQ(line.Price().Units(), 0);
    EXPECT_EQ(line.Spices(), QStringLiteral("Сосна"));
    EXPECT_EQ(line.SpicesID(), 100100);
    EXPECT_FALSE(line.Cost().HasValue());
    EXPECT_EQ(line.Cost().TaxesCoef(), 1.0);
}

// Negative and NaN inputs become 0, and infinity becomes the largest finite double. With a price
// of 0 the charge stays 0 even though Over is that huge value.
TEST(SpicesItemTest, SettersKeepVolumesAndPriceWithinRange)
{
    TSpicesItem line;
    line.SetAllowed(-5.0);
    line.SetActual(std::numeric_limits<double>::quiet_NaN());
    line.SetPrice(Money::FromUnits(-1));
    EXPECT_EQ(line.Allowed(), 0.0);
    EXPECT_EQ(line.Actual(), 0.0);
    EXPECT_EQ(line.Price().Units(), 0);

    line.SetActual(std::numeric_limits<double>::infinity());
    EXPECT_EQ(line.Actual(), std::numeric_limits<double>::max());
    // Arithmetic on the largest volumes stays defined.
    EXPECT_EQ(line.Over(), std::numeric_limits<double>::max());
    EXPECT_EQ(line.ToPay().Units(), 0);
}

// Init resets the volumes, ID, price and species, but the valuation survives. Its cost is volume 3
// × taxes 1.0000 = 3.0000, which is 30000 units.
TEST(SpicesItemTest, InitResetsTheLineButKeepsItsValuation)
{
    TSpicesItem line;
    line.SetActual(7.0);
    line.SetAllowed(5.0);
    line.SetID(42);
    line.SetPrice(Money::FromUnits(123));
    line.SetSpices(QStringLiteral("Береза"));
    line.SetSpicesID(302600);
    line.Cost().SetHasValue(true);
    line.Cost().Volume().SetBig(3.0);
    line.Cost().Taxes().SetBig(Money::FromUnits(10000));

    line.Init();
    EXPECT_EQ(line.Actual(), 0.0);
    EXPECT_EQ(line.Allowed(), 0.0);
    EXPECT_EQ(line.ID(), 0);
    EXPECT_EQ(line.Price().Units(), 0);
    EXPECT_EQ(line.Spices(), QStringLiteral("Сосна"));
    EXPECT_EQ(line.SpicesID(), 100100);
    EXPECT_TRUE(line.Cost().HasValue());
    EXPECT_EQ(line.Cost().Cost().Units(), 30000);
}

// Every scalar field and the valuation, including its tax factor 0.8, are compared. The matching
// ToPay shows that the volumes and the price arrived unchanged.
TEST(SpicesItemTest, AssignCopiesEveryFieldAndTheValuation)
{
    TSpicesItem source;
    source.SetActual(7.5);
    source.SetAllowed(5.25);
    source.SetID(42);
    source.SetPrice(Money::FromUnits(5000000));
    source.SetSpices(QStringLiteral("Береза"));
    source.SetSpicesID(302600);
    source.Cost().SetHasValue(true);
    source.Cost().SetTaxesCoef(0.8);
    source.Cost().Volume().SetSml(2.0);
    source.Cost().Taxes().SetSml(Money::FromUnits(50000));

    TSpicesItem copy;
    copy.Assign(source);
    EXPECT_EQ(copy.Actual(), 7.5);
    EXPECT_EQ(copy.Allowed(), 5.25);
    EXPECT_EQ(copy.ID(), 42);
    EXPECT_EQ(copy.Price(), source.Price());
    EXPECT_EQ(copy.Spices(), QStringLiteral("Береза"));
    EXPECT_EQ(copy.SpicesID(), 302600);
    EXPECT_TRUE(copy.Cost().HasValue());
    EXPECT_EQ(copy.Cost().TaxesCoef(), 0.8);
    EXPECT_EQ(copy.Cost().Cost().Units(), 80000); // 2 m3 x 5 x 0.8
    EXPECT_EQ(copy.ToPay(), source.ToPay());

    // The copy is independent of its source.
    source.Cost().Volume().SetSml(4.0);
    source.SetSpices(QStringLiteral("Ель"));
    EXPECT_EQ(copy.Cost().Volume().Sml(), 2.0);
    EXPECT_EQ(copy.Spices(), QStringLiteral("Береза"));
}

// Switching the valuation off zeroes its values. The big volume of 3 is gone, so turning the
// copy's valuation back on shows 0.
TEST(SpicesItemTest, AssignOfARemovedValuationCopiesZeros)
{
    TSpicesItem source;
    source.Cost().SetHasValue(true);
    source.Cost().Volume().SetBig(3.0);
    source.Cost().SetHasValue(false);

    TSpicesItem copy;
    copy.Assign(source);
    copy.Cost().SetHasValue(true);
    EXPECT_EQ(copy.Cost().Volume().Big(), 0.0);
}

} // namespace
} // namespace stumpex
