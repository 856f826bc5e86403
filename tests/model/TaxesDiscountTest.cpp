// The Russian locale is pinned by the test runner, so factors print with a decimal comma.
#include "model/TaxesDiscount.h"

#include "platform/values/Error.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace stumpex {
namespace {

// The factors of the tables below as "%1.4f" writes them with a decimal comma.
QString Printed(double factor)
{
    struct Text
    {
        double factor;
        const char16_t* text;
    };
    // The lookup compares doubles exactly, so a factor passed in must be the same literal as one
    // listed here; every factor in the parameter tables below is. Any other factor fails the test
    // and yields an empty string.
    static const Text texts[] = {{0.5, u"0,5000"},  {0.6, u"0,6000"}, {0.7, u"0,7000"},  {0.8, u"0,8000"},
                                 {0.85, u"0,8500"}, {0.9, u"0,9000"}, {0.95, u"0,9500"}, {1.0, u"1,0000"}};
    for (const Text& t : texts)
        if (t.factor == factor)
            return QString::fromUtf16(t.text);
    ADD_FAILURE() << "no text for the factor " << factor;
    return QString();
}

// Forest type 2 has neither an access factor nor the conifer surcharge, so a discount
// built on it shows one factor alone.
TTaxesDiscount Neutral()
{
    TTaxesDiscount discount;
    discount.SetForestType(2);
    return discount;
}

// The defaults, forest type 3 and species 100100, trigger the 1.1 conifer surcharge, so a fresh
// object is not neutral.
TEST(TaxesDiscountTest, NewObjectGivesTheConiferSurchargeAlone)
{
    const TTaxesDiscount discount;
    EXPECT_EQ(discount.Age(), 81);
    EXPECT_EQ(discount.CutKind(), 0);
    EXPECT_EQ(discount.ForestCategory(), 3);
    EXPECT_EQ(discount.ForestType(), 3);
    EXPECT_EQ(discount.MainSpices(), 100100);
    EXPECT_EQ(discount.Spices(), 100100);
    EXPECT_EQ(discount.UserCoefficient(), 1.0);
    EXPECT_DOUBLE_EQ(discount.Coefficient(), 1.1);
    EXPECT_EQ(discount.Info(), QStringLiteral("Надбавка на хвойные породы К=1,1000. "));
}

TEST(TaxesDiscountTest, NothingToExplainGivesAnEmptyInfo)
{
    const TTaxesDiscount discount = Neutral();
    EXPECT_EQ(discount.Coefficient(), 1.0);
    EXPECT_TRUE(discount.Info().isEmpty());
}

// The pieces multiply in a fixed order: cut kind, pollution, hard access, damage, construction,
// conifer surcharge, user coefficient. Info lists the pieces that apply in the same order. A
// damage of 10% gives 1 − 10/100 = 0.9.
TEST(TaxesDiscountTest, AllDiscountsTogether)
{
    TTaxesDiscount discount;
    discount.SetCutKind(2);
    discount.SetPolluted(true);
    discount.SetSpices(100100);
    discount.SetForestType(3);
    discount.SetDiscount(10.0);
    discount.SetBuilding(true);
    EXPECT_DOUBLE_EQ(discount.Coefficient(), 0.05544); // 0.8 x 0.7 x 1 x 0.9 x 0.1 x 1.1 x 1
    EXPECT_EQ(discount.Info(), QStringLiteral("Скидка на вид рубки К=0,8000. "
                                              "Скидка на загрязенение 15-40 Ки К=0,7000."
                                              "Скидка на поврежденную древесину К=0,9000. "
                                              "Скидка строительство К=0,1000. "
                                              "Надбавка на хвойные породы К=1,1000. "));
}

// A damage of 20% gives 0.8. The user factor 1.5 is written because it is not 1. Forest type 8
// adds no surcharge, so the conifer factor is 1.
TEST(TaxesDiscountTest, EveryPieceInItsOrder)
{
    TTaxesDiscount discount;
    discount.SetCutKind(5);
    discount.SetPolluted(true);
    discount.SetHardAccessed(true);
    discount.SetForestType(8);
    discount.SetSpices(100101);
    discount.SetDiscount(20.0);
    discount.SetBuilding(true);
    discount.SetUserCoefficient(1.5);
    EXPECT_DOUBLE_EQ(discount.Coefficient(), 0.9 * 0.7 * 0.85 * 0.8 * 0.1 * 1.0 * 1.5);
    EXPECT_EQ(discount.Info(), QStringLiteral("Скидка на вид рубки К=0,9000. "
                                              "Скидка на загрязенение 15-40 Ки К=0,7000."
                                              "Скидка труднодоступный К=0,8500. "
                                              "Скидка на поврежденную древесину К=0,8000. "
                                              "Скидка строительство К=0,1000. "
                                              "Коэффициент пользователя К=1,5000. "));
}

// One cut-kind case: the stand data that decide ripeness and the single factor expected. Forest
// type 2 in Neutral removes every other piece.
struct CutKindCase
{
    const char* name;
    int cutKind;
    int age;
    int mainSpices;
    int forestCategory;
    int spices;
    double factor;
};

class TaxesDiscountCutKind : public ::testing::TestWithParam<CutKindCase>
{
};

// The cut-kind piece is written only when its factor lowers the price, so a factor of 1 leaves
// Info empty. The factor text comes from Printed, matching the decimal-comma locale.
TEST_P(TaxesDiscountCutKind, FactorAndItsPiece)
{
    const CutKindCase& c = GetParam();
    TTaxesDiscount discount = Neutral();
    discount.SetCutKind(static_cast<std::uint8_t>(c.cutKind));
    discount.SetAge(static_cast<std::uint16_t>(c.age));
    discount.SetMainSpices(c.mainSpices);
    discount.SetForestCategory(static_cast<std::uint8_t>(c.forestCategory));
    discount.SetSpices(c.spices);
    EXPECT_DOUBLE_EQ(discount.Coefficient(), c.factor);
    if (c.factor < 1.0)
        EXPECT_EQ(discount.Info(), QStringLiteral("Скидка на вид рубки К=%1. ").arg(Printed(c.factor)));
    else
        EXPECT_TRUE(discount.Info().isEmpty());
}

// Kinds 1 to 6 have fixed factors whatever the age. Kinds 0, 7 and 255 depend on ripeness, giving
// 0.6 below the ripe age and 1.0 from it, except species 302633, which keeps 1.0 while unripe.
INSTANTIATE_TEST_SUITE_P(
    TaxesDiscount, TaxesDiscountCutKind,
    ::testing::Values(
        CutKindCase{"kind1", 1, 1, 100100, 3, 202000, 1.0},
        CutKindCase{"kind2", 2, 1, 100100, 3, 202000, 0.8},
        CutKindCase{"kind3", 3, 1, 100100, 3, 202000, 0.85},
        CutKindCase{"kind4", 4, 1, 100100, 3, 202000, 0.95},
        CutKindCase{"kind5", 5, 1, 100100, 3, 202000, 0.9},
        CutKindCase{"kind6", 6, 1, 100100, 3, 202000, 0.8},
        // Other kinds depend on ripeness: main species 100100 in category 3 is ripe from 81 years.
        CutKindCase{"ripeAtTheAge", 0, 81, 100100, 3, 202000, 1.0},
        CutKindCase{"unripe", 7, 80, 100100, 3, 202000, 0.6},
        CutKindCase{"unripeKind255", 255, 80, 100100, 3, 202000, 0.6},
        CutKindCase{"unripeButSpices302633", 7, 80, 100100, 3, 302633, 1.0},
        // Category 1 of main species 202000 ripens at 141 years, category 0 of 100100 at 101.
        CutKindCase{"oldStand", 0, 300, 202000, 1, 202000, 1.0},
        CutKindCase{"category1Unripe", 0, 140, 202000, 1, 202000, 0.6},
        CutKindCase{"category0Unripe", 0, 100, 100100, 0, 202000, 0.6},
        CutKindCase{"category0Ripe", 0, 101, 100100, 0, 202000, 1.0},
        CutKindCase{"category2", 0, 80, 202200, 2, 202000, 0.6},
        CutKindCase{"category2Ripe", 0, 81, 202200, 2, 202000, 1.0},
        CutKindCase{"row302600", 0, 60, 302600, 3, 202000, 0.6},
        CutKindCase{"row304110", 0, 51, 511800, 3, 202000, 1.0},
        CutKindCase{"row41", 0, 50, 822100, 1, 202000, 0.6},
        CutKindCase{"row5", 0, 5, 504400, 1, 202000, 1.0},
        // A category above 3 is read as 3.
        CutKindCase{"categoryAbove3Ripe", 0, 81, 100100, 9, 202000, 1.0},
        CutKindCase{"categoryAbove3Unripe", 0, 80, 100100, 9, 202000, 0.6}),
    [](const ::testing::TestParamInfo<CutKindCase>& caseInfo) { return std::string(caseInfo.param.name); });

// The hard-access factor depends on both forest type and species: type 8 gives 0.85 with 100200
// but 0.7 with 304110 or 100300.
struct AccessCase
{
    int forestType;
    int spices;
    double factor;
};

class TaxesDiscountHardAccess : public ::testing::TestWithParam<AccessCase>
{
};

// The total must equal the access factor alone. That holds because cut kind 0 at the default age
// 81 with main species 100100 in category 3 is ripe, and the other pieces stay at their defaults.
TEST_P(TaxesDiscountHardAccess, FactorIsPrintedEvenWhenItIsOne)
{
    const AccessCase& c = GetParam();
    TTaxesDiscount discount;
    discount.SetHardAccessed(true);
    discount.SetForestType(static_cast<std::uint8_t>(c.forestType));
    discount.SetSpices(c.spices);
    // Hard access also switches the conifer surcharge off (forest types 1 and 3 included).
    EXPECT_DOUBLE_EQ(discount.Coefficient(), c.factor);
    EXPECT_EQ(discount.Info(), QStringLiteral("Скидка труднодоступный К=%1. ").arg(Printed(c.factor)));
}

INSTANTIATE_TEST_SUITE_P(
    TaxesDiscount, TaxesDiscountHardAccess,
    ::testing::Values(AccessCase{7, 100100, 0.8}, AccessCase{10, 100101, 0.8}, AccessCase{25, 100200, 0.8},
                      AccessCase{7, 302600, 0.6}, AccessCase{25, 202000, 0.6}, AccessCase{8, 100200, 0.85},
                      AccessCase{8, 304110, 0.7}, AccessCase{8, 100300, 0.7}, AccessCase{26, 100100, 1.0},
                      AccessCase{28, 302600, 0.5}, AccessCase{29, 304110, 0.5}, AccessCase{29, 202000, 1.0},
                      AccessCase{2, 100100, 1.0}, AccessCase{3, 100100, 1.0}, AccessCase{1, 100508, 1.0}),
    [](const ::testing::TestParamInfo<AccessCase>& caseInfo) {
        // Builds names such as type7_spices100100, since each generated test name must be unique
        // and may contain only letters, digits and underscores.
        return "type" + std::to_string(caseInfo.param.forestType) + "_spices" +
               std::to_string(caseInfo.param.spices);
    });

// The 1.1 surcharge needs forest type 1 or 3 and a matching species: 202000 in type 3 gets none,
// and 100100 in types 2 and 4 gets none. Info is empty exactly when the factor is 1.
TEST(TaxesDiscountTest, ConiferSurchargeNeedsAConiferInForestType1Or3)
{
    struct Case
    {
        int spices;
        int forestType;
        double factor;
    };
    for (const Case& c : {Case{100100, 1, 1.1}, Case{100508, 3, 1.1}, Case{100300, 1, 1.1},
                          Case{202000, 3, 1.0}, Case{100100, 2, 1.0}, Case{100100, 4, 1.0}}) {
        // Folds the case into one traced number: species 100100 with type 1 gives 10010001.
        SCOPED_TRACE(c.spices * 100 + c.forestType);
        TTaxesDiscount discount;
        discount.SetSpices(c.spices);
        discount.SetForestType(static_cast<std::uint8_t>(c.forestType));
        EXPECT_DOUBLE_EQ(discount.Coefficient(), c.factor);
        EXPECT_EQ(discount.Info().isEmpty(), c.factor == 1.0);
    }
}

// Kind 1 has no cut-kind discount, so the construction factor 0.1 stands alone. Kind 6 adds its
// own 0.8, giving 0.8 × 0.1 = 0.08, and the construction piece still reads 0,1000.
TEST(TaxesDiscountTest, ConstructionDiscountOnlyForCutKinds1To6)
{
    for (int cutKind : {1, 6}) {
        SCOPED_TRACE(cutKind);
        TTaxesDiscount discount = Neutral();
        discount.SetCutKind(static_cast<std::uint8_t>(cutKind));
        discount.SetBuilding(true);
        EXPECT_DOUBLE_EQ(discount.Coefficient(), cutKind == 6 ? 0.08 : 0.1);
        EXPECT_TRUE(discount.Info().endsWith(QStringLiteral("Скидка строительство К=0,1000. ")));
    }
    // Kind 9 of a ripe stand: no discount at all, but the piece is still written with 1,0000.
    TTaxesDiscount discount = Neutral();
    discount.SetCutKind(9);
    discount.SetBuilding(true);
    EXPECT_EQ(discount.Coefficient(), 1.0);
    EXPECT_EQ(discount.Info(), QStringLiteral("Скидка строительство К=1,0000. "));
}

TEST(TaxesDiscountTest, PollutionPieceHasNoTrailingBlank)
{
    // Pollution alone gives 0.7. Its text has no trailing blank, so in a combined Info the next
    // piece follows the period directly, as AllDiscountsTogether expects.
    TTaxesDiscount discount = Neutral();
    discount.SetPolluted(true);
    EXPECT_DOUBLE_EQ(discount.Coefficient(), 0.7);
    EXPECT_EQ(discount.Info(), QStringLiteral("Скидка на загрязенение 15-40 Ки К=0,7000."));
}

TEST(TaxesDiscountTest, DamageDiscountIsLimitedTo49point9Percent)
{
    // 60% is held at 49.9, so the factor is 1 − 0.499 = 0.501. A negative or NaN discount becomes
    // 0 and drops the piece.
    TTaxesDiscount discount = Neutral();
    discount.SetDiscount(60.0);
    EXPECT_EQ(discount.Discount(), 49.9);
    EXPECT_DOUBLE_EQ(discount.Coefficient(), 0.501);
    EXPECT_EQ(discount.Info(), QStringLiteral("Скидка на поврежденную древесину К=0,5010. "));

    discount.SetDiscount(-5.0);
    EXPECT_EQ(discount.Discount(), 0.0);
    EXPECT_EQ(discount.Coefficient(), 1.0);
    EXPECT_TRUE(discount.Info().isEmpty());

    discount.SetDiscount(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(discount.Discount(), 0.0);
}

TEST(TaxesDiscountTest, UserCoefficientIsExplainedWhenItIsNotExactlyOne)
{
    // Info prints four decimals, so 1.00001 shows as 1,0000 yet is still written because it is not
    // exactly 1. A negative coefficient becomes 0 and zeroes the whole product.
    TTaxesDiscount discount = Neutral();
    discount.SetUserCoefficient(1.00001);
    EXPECT_DOUBLE_EQ(discount.Coefficient(), 1.00001);
    EXPECT_EQ(discount.Info(), QStringLiteral("Коэффициент пользователя К=1,0000. "));

    discount.SetUserCoefficient(-2.0);
    EXPECT_EQ(discount.UserCoefficient(), 0.0);
    EXPECT_EQ(discount.Coefficient(), 0.0);
    EXPECT_EQ(discount.Info(), QStringLiteral("Коэффициент пользователя К=0,0000. "));

    discount.SetUserCoefficient(std::numeric_limits<double>::infinity());
    EXPECT_EQ(discount.UserCoefficient(), std::numeric_limits<double>::max());
}

TEST(TaxesDiscountTest, SpeciesCodesAreKeptInTheirRange)
{
    // Codes below the range become 100100 and codes above it become 999999, as in TInfo.
    TTaxesDiscount discount;
    discount.SetMainSpices(5);
    discount.SetSpices(1000000);
    EXPECT_EQ(discount.MainSpices(), 100100);
    EXPECT_EQ(discount.Spices(), 999999);
}

TEST(TaxesDiscountTest, UnknownMainSpeciesFailsOnlyWhenRipenessIsNeeded)
{
    // Cut kind 3 has a fixed factor and never needs ripeness, so the unknown main species 999999
    // causes no error: the factor is 0.85.
    TTaxesDiscount discount = Neutral();
    discount.SetMainSpices(999999);
    discount.SetCutKind(3);
    EXPECT_DOUBLE_EQ(discount.Coefficient(), 0.85);
    EXPECT_EQ(discount.Info(), QStringLiteral("Скидка на вид рубки К=0,8500. "));

    discount.SetCutKind(0);
    // Ripeness is asked before the exception for species 302633.
    discount.SetSpices(302633);
    // Kind 0 does need ripeness, so Coefficient and Info each throw the same Error. The stored
    // main species stays 999999.
    for (int call = 0; call < 2; ++call) {
        SCOPED_TRACE(call);
        try {
            if (call == 0)
                discount.Coefficient();
            else
                discount.Info();
            ADD_FAILURE() << "no error for an unknown main species";
        } catch (const Error& error) {
            EXPECT_EQ(error.Message(), QStringLiteral("Неизвестный код породы 999999"));
        }
    }
    EXPECT_EQ(discount.MainSpices(), 999999);
}

} // namespace
} // namespace stumpex
