#include "model/CostItem.h"

#include "platform/values/Error.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace stumpex {
namespace {

constexpr double LargestDouble = std::numeric_limits<double>::max();

Money Units(std::int64_t units)
{
    return Money::FromUnits(units);
}

void SetRates(TTaxes& taxes, std::int64_t big, std::int64_t med, std::int64_t sml, std::int64_t fireWood,
              std::int64_t crown)
{
    taxes.SetBig(Units(big));
    taxes.SetMed(Units(med));
    taxes.SetSml(Units(sml));
    taxes.SetFireWood(Units(fireWood));
    taxes.SetCrown(Units(crown));
}

void SetVolumes(TVolume& volume, double big, double med, double sml, double fireWood, double crown)
{
    volume.SetBig(big);
    volume.SetMed(med);
    volume.SetSml(sml);
    volume.SetFireWood(fireWood);
    volume.SetCrown(crown);
}

// A valued item with distinct numbers in every slot, so that a mixed-up assortment shows.
void FillValued(TCostItem& item)
{
    item.SetHasValue(true);
    SetRates(item.Taxes(), 100000, 200000, 300000, 40000, 50000);
    SetVolumes(item.Volume(), 1.0, 2.0, 3.0, 4.0, 5.0);
    item.SetTaxesCoef(0.9);
}

void ExpectAllZero(const TCostItem& item)
{
    const TTaxes& t = item.Taxes();
    const TVolume& v = item.Volume();
    EXPECT_EQ(t.Big().Units(), 0);
    EXPECT_EQ(t.Med().Units(), 0);
    EXPECT_EQ(t.Sml().Units(), 0);
    EXPECT_EQ(t.FireWood().Units(), 0);
    EXPECT_EQ(t.Crown().Units(), 0);
    EXPECT_EQ(v.Big(), 0.0);
    EXPECT_EQ(v.Med(), 0.0);
    EXPECT_EQ(v.Sml(), 0.0);
    EXPECT_EQ(v.FireWood(), 0.0);
    EXPECT_EQ(v.Crown(), 0.0);
}

TEST(CostItemTest, NewItemHasNoValuationButVisibleParts)
{
    const TCostItem item;
    EXPECT_FALSE(item.HasValue());
    EXPECT_TRUE(item.Taxes().HasValue());
    EXPECT_TRUE(item.Volume().HasValue());
    EXPECT_EQ(item.TaxesCoef(), 1.0);
    ExpectAllZero(item);
    EXPECT_EQ(item.Cost().Units(), 0);
}

TEST(CostItemTest, SettersReplaceOutOfRangeValuesByTheNearerEnd)
{
    TTaxes taxes;
    taxes.SetMed(Units(-1));
    taxes.SetCrown(Money::Min());
    taxes.SetBig(Money::Max());
    EXPECT_EQ(taxes.Med().Units(), 0);
    EXPECT_EQ(taxes.Crown().Units(), 0);
    EXPECT_EQ(taxes.Big(), Money::Max());

    TVolume volume;
    volume.SetBig(-5.0);
    volume.SetMed(std::numeric_limits<double>::infinity());
    volume.SetSml(-std::numeric_limits<double>::infinity());
    volume.SetFireWood(std::numeric_limits<double>::quiet_NaN());
    volume.SetCrown(LargestDouble);
    EXPECT_EQ(volume.Big(), 0.0);
    EXPECT_EQ(volume.Med(), LargestDouble);
    EXPECT_EQ(volume.Sml(), 0.0);
    EXPECT_EQ(volume.FireWood(), 0.0);
    EXPECT_EQ(volume.Crown(), LargestDouble);

    TCostItem item;
    item.SetTaxesCoef(3e9);
    EXPECT_EQ(item.TaxesCoef(), 2147483647.0);
    item.SetTaxesCoef(-0.5);
    EXPECT_EQ(item.TaxesCoef(), 0.0);
    item.SetTaxesCoef(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(item.TaxesCoef(), 0.0);
    item.SetTaxesCoef(0.95);
    EXPECT_EQ(item.TaxesCoef(), 0.95);
}

struct AssortmentCostCase
{
    const char* name;
    double volume;
    std::int64_t rateUnits;
    double coefficient;
    std::int64_t expectedUnits;
};

class CostItemAssortmentCost : public ::testing::TestWithParam<AssortmentCostCase>
{
};

// Each case is valued in every one of the five slots in turn, so that every assortment is
// seen to take part in the cost with its own volume and rate.
TEST_P(CostItemAssortmentCost, ValuesEveryAssortmentAlike)
{
    const AssortmentCostCase& c = GetParam();
    for (int slot = 0; slot < 5; ++slot) {
        SCOPED_TRACE(slot);
        TCostItem item;
        item.SetHasValue(true);
        item.SetTaxesCoef(c.coefficient);
        const Money rate = Units(c.rateUnits);
        switch (slot) {
        case 0:
            item.Volume().SetBig(c.volume);
            item.Taxes().SetBig(rate);
            break;
        case 1:
            item.Volume().SetMed(c.volume);
            item.Taxes().SetMed(rate);
            break;
        case 2:
            item.Volume().SetSml(c.volume);
            item.Taxes().SetSml(rate);
            break;
        case 3:
            item.Volume().SetFireWood(c.volume);
            item.Taxes().SetFireWood(rate);
            break;
        default:
            item.Volume().SetCrown(c.volume);
            item.Taxes().SetCrown(rate);
            break;
        }
        EXPECT_EQ(item.Cost().Units(), c.expectedUnits);
    }
}

INSTANTIATE_TEST_SUITE_P(
    CostItem, CostItemAssortmentCost,
    ::testing::Values(
        // 10 m3 x 12.3456 x 0.95 is 117.2832 exactly, although 0.95 is not exact as a double.
        AssortmentCostCase{"coefficient", 10.0, 123456, 0.95, 1172832},
        // The product is rounded half to even: 0.00005 goes down, 0.00015 up.
        AssortmentCostCase{"halfDown", 0.5, 1, 1.0, 0}, AssortmentCostCase{"halfUp", 1.5, 1, 1.0, 2},
        AssortmentCostCase{"halfEvenAgain", 2.5, 1, 1.0, 2},
        // The volume is taken to 1/10000 m3 first: 2.00004 counts as 2.0000, 2.00006 as 2.0001.
        AssortmentCostCase{"volumeDown", 2.00004, 10000, 1.0, 20000},
        AssortmentCostCase{"volumeUp", 2.00006, 10000, 1.0, 20001},
        // 0.03125 and 0.15625 are exact doubles with a half in the fifth decimal: volumes round
        // halves up (half to even would give 0.0312 and 0.1562).
        AssortmentCostCase{"volumeHalfUpOdd", 0.03125, 10000, 1.0, 313},
        AssortmentCostCase{"volumeHalfUpEven", 0.15625, 10000, 1.0, 1563},
        // The rounded volume, not the raw one, meets the rate: 0.00004 m3 of anything costs 0.
        AssortmentCostCase{"tinyVolume", 0.00004, 1000000000, 1.0, 0},
        AssortmentCostCase{"zeroCoefficient", 10.0, 123456, 0.0, 0},
        AssortmentCostCase{"largestVolumeFree", LargestDouble, 0, 1.0, 0}),
    [](const ::testing::TestParamInfo<AssortmentCostCase>& caseInfo) {
        return std::string(caseInfo.param.name);
    });

TEST(CostItemTest, CoefficientIsAppliedAndRoundedPerAssortment)
{
    // Five assortments of 0.5 m3 at 0.0001 cost 0.00005 each, rounded to 0 one by one; rounding
    // the sum (0.00025) instead would give 0.0002.
    TCostItem item;
    item.SetHasValue(true);
    SetRates(item.Taxes(), 1, 1, 1, 1, 1);
    SetVolumes(item.Volume(), 0.5, 0.5, 0.5, 0.5, 0.5);
    EXPECT_EQ(item.Cost().Units(), 0);

    // 1 x 10 + 2 x 20 + 3 x 30 + 4 x 4 + 5 x 5 = 181, each times 0.9: 9 + 36 + 81 + 14.4 + 22.5.
    TCostItem valued;
    FillValued(valued);
    EXPECT_EQ(valued.Cost().Units(), 1629000);
}

TEST(CostItemTest, CostBeyondTheRangeOfMoneyIsAnError)
{
    TCostItem item;
    item.SetHasValue(true);
    item.Volume().SetBig(LargestDouble);
    item.Taxes().SetBig(Units(1));
    EXPECT_THROW(item.Cost(), Error);

    // Each assortment fits, the sum does not.
    TCostItem sum;
    sum.SetHasValue(true);
    SetRates(sum.Taxes(), 10000, 10000, 0, 0, 0);
    const double half = 600000000000000.0; // 6e14 m3 at 1.0000: 6e18 units each
    SetVolumes(sum.Volume(), half, half, 0, 0, 0);
    EXPECT_THROW(sum.Cost(), Error);
}

TEST(CostItemTest, TimberAndTotalAddTheReportedVolumes)
{
    TVolume volume;
    SetVolumes(volume, 1.25, 2.5, 4.0, 8.0, 16.0);
    EXPECT_DOUBLE_EQ(volume.Timber(), 7.75);
    EXPECT_DOUBLE_EQ(volume.Total(), 31.75);
    volume.SetHasValue(false);
    EXPECT_EQ(volume.Timber(), 0.0);
    EXPECT_EQ(volume.Total(), 0.0);
}

TEST(CostItemTest, AverageCostPerCubicMetre)
{
    TCostItem item;
    item.SetHasValue(true);
    EXPECT_EQ(item.AverageCost().Units(), 0); // no volume at all: 0, not a division by zero

    SetVolumes(item.Volume(), 1.0, 1.0, 1.0, 0.0, 0.0);
    SetRates(item.Taxes(), 100000, 0, 0, 0, 0);
    EXPECT_EQ(item.AverageCost().Units(), 33333); // 10 / 3 = 3.3333

    // The quotient is rounded half to even: 0.0001 / 2 m3 gives 0, 0.0003 / 2 m3 gives 0.0002.
    SetVolumes(item.Volume(), 1.0, 0.0, 0.0, 0.0, 1.0);
    SetRates(item.Taxes(), 1, 0, 0, 0, 0);
    EXPECT_EQ(item.AverageCost().Units(), 0);
    SetRates(item.Taxes(), 3, 0, 0, 0, 0);
    EXPECT_EQ(item.AverageCost().Units(), 2);
}

TEST(CostItemTest, ClearingTheFlagHidesEverythingUntilItIsSetAgain)
{
    TCostItem item;
    FillValued(item);
    const Money cost = item.Cost();
    ASSERT_GT(cost.Units(), 0);

    item.SetHasValue(false);
    EXPECT_FALSE(item.Taxes().HasValue());
    EXPECT_FALSE(item.Volume().HasValue());
    ExpectAllZero(item);
    EXPECT_EQ(item.Cost().Units(), 0);
    EXPECT_EQ(item.AverageCost().Units(), 0);

    item.SetHasValue(true);
    EXPECT_EQ(item.Cost(), cost);
    EXPECT_EQ(item.Taxes().Sml().Units(), 300000);
    EXPECT_EQ(item.Volume().Crown(), 5.0);
}

TEST(CostItemTest, AssignCopiesTheValuation)
{
    TCostItem source;
    FillValued(source);
    TCostItem copy;
    copy.Assign(source);
    EXPECT_TRUE(copy.HasValue());
    EXPECT_EQ(copy.TaxesCoef(), 0.9);
    EXPECT_EQ(copy.Taxes().FireWood().Units(), 40000);
    EXPECT_EQ(copy.Volume().Med(), 2.0);
    EXPECT_EQ(copy.Cost(), source.Cost());
    EXPECT_TRUE(copy.Taxes().SameValue(source.Taxes()));
}

TEST(CostItemTest, AssignFromAHiddenValuationCopiesZeros)
{
    TCostItem source;
    FillValued(source);
    source.SetHasValue(false);

    TCostItem copy;
    FillValued(copy);
    copy.Assign(source);
    EXPECT_FALSE(copy.HasValue());
    EXPECT_FALSE(copy.Taxes().HasValue());
    EXPECT_FALSE(copy.Volume().HasValue());
    EXPECT_EQ(copy.TaxesCoef(), 0.9);

    // The zeros were stored, not merely hidden: showing them again reveals nothing.
    copy.SetHasValue(true);
    ExpectAllZero(copy);
    EXPECT_EQ(copy.Cost().Units(), 0);
}

TEST(CostItemTest, AssignKeepsTheItemFlagApartFromThePartFlags)
{
    // A new item: own flag false, parts visible. Its copy has the same three flags.
    TCostItem source;
    SetVolumes(source.Volume(), 1.0, 0, 0, 0, 0);
    TCostItem copy;
    copy.SetHasValue(true);
    copy.Assign(source);
    EXPECT_FALSE(copy.HasValue());
    EXPECT_TRUE(copy.Taxes().HasValue());
    EXPECT_TRUE(copy.Volume().HasValue());
    EXPECT_EQ(copy.Volume().Big(), 1.0);
}

TEST(CostItemTest, SameValueComparesEveryRateExactly)
{
    TTaxes reference;
    SetRates(reference, 401200, 255000, 100000, 23500, 23500);
    for (int slot = 0; slot < 5; ++slot) {
        SCOPED_TRACE(slot);
        TTaxes other;
        other.Assign(reference);
        EXPECT_TRUE(other.SameValue(reference));
        const Money oneUnit = Units(1);
        switch (slot) {
        case 0:
            other.SetBig(other.Big() + oneUnit);
            break;
        case 1:
            other.SetMed(other.Med() + oneUnit);
            break;
        case 2:
            other.SetSml(other.Sml() + oneUnit);
            break;
        case 3:
            other.SetFireWood(other.FireWood() + oneUnit);
            break;
        default:
            other.SetCrown(other.Crown() + oneUnit);
            break;
        }
        EXPECT_FALSE(other.SameValue(reference));
        EXPECT_FALSE(reference.SameValue(other));
    }
}

TEST(CostItemTest, SameValueComparesOwnStoredRatesWithTheReportedOnes)
{
    TTaxes stored;
    SetRates(stored, 10000, 0, 0, 0, 0);
    TTaxes hidden;
    hidden.Assign(stored);
    hidden.SetHasValue(false);

    // The other side counts as it reports itself: hidden rates are zeros.
    EXPECT_FALSE(stored.SameValue(hidden));
    // This side counts with what it stores, whatever its flag says.
    EXPECT_TRUE(hidden.SameValue(stored));
}

TEST(CostItemTest, TaxesAssignTakesTheSourceFlagFirst)
{
    TTaxes source;
    SetRates(source, 1, 2, 3, 4, 5);
    source.SetHasValue(false);
    TTaxes copy;
    SetRates(copy, 9, 9, 9, 9, 9);
    copy.Assign(source);
    EXPECT_FALSE(copy.HasValue());
    copy.SetHasValue(true);
    EXPECT_EQ(copy.Big().Units(), 0);
    EXPECT_EQ(copy.Crown().Units(), 0);
}

} // namespace
} // namespace stumpex
