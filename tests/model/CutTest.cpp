/*
 * Checks the cut model against a fixed "today": the defaults of a new TCut and its location,
 * permit and characteristics, what Init resets, how the TInfo and TTicket setters clamp input, and
 * how the cut's totals come from its lines. SetUp swaps the date source and TearDown clears it, so
 * every default date equals Day unless a test installs its own provider. Lines are built by the
 * Line helper, handed to the cut as unique_ptr, and reached later by index through Items, which
 * throws Error outside 0..Count()-1.
 */
#include "model/Cut.h"

#include "platform/values/DayDate.h"
#include "platform/values/Error.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

using namespace stumpex;

namespace {

// Every test here sees the same "today".
class CutTest : public ::testing::Test
{
protected:
    // The one date the provider returns. The default calc, issue and inspection dates all equal
    // it, and the default permit year comes from it: 2024 gives 2023.
    inline static const QDate Day{2024, 3, 15};

    void SetUp() override
    {
        // Installed before each test body, so objects the test builds, including the parts of a
        // TCut, read Day rather than the clock.
        SetTodayProviderForTesting([] { return Day; });
    }
    // Passes an empty function so that neither the fixed day nor a provider a test installed
    // carries into later tests.
    void TearDown() override { SetTodayProviderForTesting({}); }

    // Builds one species line through its setters. The price goes through Money::FromReal, so 5000
    // is 5000.0000, and the expected unit totals below count in 1/10000. The species code defaults
    // to 100100, which is also the default main species.
    static std::unique_ptr<TSpicesItem> Line(double allowed, double actual, double price, int spices = 100100)
    {
        auto line = std::make_unique<TSpicesItem>();
        line->SetAllowed(allowed);
        line->SetActual(actual);
        line->SetPrice(Money::FromReal(price));
        line->SetSpicesID(spices);
        return line;
    }
};

// The permit year 2023 is Day's year minus one.
TEST_F(CutTest, ANewCutHasTheDefaultsOfEveryPart)
{
    const TCut cut;
    EXPECT_EQ(cut.ID(), 0);
    EXPECT_EQ(cut.CalcDate(), Day);
    EXPECT_TRUE(cut.Note().isEmpty());
    EXPECT_TRUE(cut.PersonName().isEmpty());
    EXPECT_TRUE(cut.PersonPosition().isEmpty());
    EXPECT_EQ(cut.Count(), 0);

    const TLocation& location = cut.Location();
    EXPECT_EQ(location.Compartment(), u"1");
    EXPECT_EQ(location.Cut(), u"1");
    EXPECT_EQ(location.Stand(), u"1");
    EXPECT_EQ(location.GPLHOID(), 4);
    EXPECT_EQ(location.ForestryID(), 3);
    EXPECT_EQ(location.SubForestryID(), 1);

    const TTicket& ticket = cut.Ticket();
    EXPECT_EQ(ticket.Customer(), u"Лесопользователь");
    EXPECT_EQ(ticket.IssueDate(), Day);
    EXPECT_EQ(ticket.Number(), u"1");
    EXPECT_EQ(ticket.Year(), 2023);

    const TInfo& info = cut.Info();
    EXPECT_EQ(info.Age(), 81);
    EXPECT_TRUE(info.AutoDiscount());
    EXPECT_FALSE(info.Building());
    EXPECT_EQ(info.CutKind(), 1);
    EXPECT_EQ(info.Discount(), 0.0);
    EXPECT_EQ(info.ForestCategory(), 3);
    EXPECT_EQ(info.ForestType(), 2);
    EXPECT_FALSE(info.HardAccessed());
    EXPECT_EQ(info.InspectionDate(), Day);
    EXPECT_EQ(info.MainSpices(), 100100);
    EXPECT_FALSE(info.Polluted());
    EXPECT_EQ(info.TaxesRank(), 1);
    EXPECT_EQ(info.UserCoefficient(), 1.0);
}

// Traces of the year rule: 2005 gives 2004, which is raised to 2010; 2011 gives 2010; 2030 gives
// 2029. The provider is swapped before each TTicket is built, and TearDown clears it afterwards.
TEST_F(CutTest, TheYearOfANewPermitIsTheYearBeforeButNeverBefore2010)
{
    SetTodayProviderForTesting([] { return QDate(2005, 6, 1); });
    EXPECT_EQ(TTicket().Year(), 2010);
    SetTodayProviderForTesting([] { return QDate(2011, 1, 1); });
    EXPECT_EQ(TTicket().Year(), 2010);
    SetTodayProviderForTesting([] { return QDate(2030, 12, 31); });
    EXPECT_EQ(TTicket().Year(), 2029);
}

// Init puts the ID, texts, dates, location codes, permit and characteristics back to their
// defaults. It keeps the line list and the three location names, while GPLHOID goes back to 4 and
// the compartment to "1".
TEST_F(CutTest, InitRestoresTheDefaultsButKeepsTheLinesAndTheLocationNames)
{
    TCut cut;
    cut.AddItem(Line(10, 12, 100));
    cut.SetID(7);
    cut.SetNote(QStringLiteral("заметка"));
    cut.SetPersonName(QStringLiteral("Иванов"));
    cut.SetCalcDate(QDate(2020, 1, 1));
    cut.Location().SetGPLHO(QStringLiteral("Гомельское ГПЛХО"));
    cut.Location().SetForestry(QStringLiteral("Лесхоз"));
    cut.Location().SetSubForestry(QStringLiteral("Лесничество"));
    cut.Location().SetGPLHOID(9);
    cut.Location().SetCompartment(QStringLiteral("17"));
    cut.Ticket().SetCustomer(QStringLiteral("ООО Лес"));
    cut.Info().SetAge(120);
    cut.Info().SetAutoDiscount(false);

    cut.Init();

    EXPECT_EQ(cut.Count(), 1);
    EXPECT_EQ(cut.Items(0).Actual(), 12.0);
    EXPECT_EQ(cut.ID(), 0);
    EXPECT_TRUE(cut.Note().isEmpty());
    EXPECT_TRUE(cut.PersonName().isEmpty());
    EXPECT_EQ(cut.CalcDate(), Day);
    EXPECT_EQ(cut.Location().GPLHO(), u"Гомельское ГПЛХО");
    EXPECT_EQ(cut.Location().Forestry(), u"Лесхоз");
    EXPECT_EQ(cut.Location().SubForestry(), u"Лесничество");
    EXPECT_EQ(cut.Location().GPLHOID(), 4);
    EXPECT_EQ(cut.Location().Compartment(), u"1");
    EXPECT_EQ(cut.Ticket().Customer(), u"Лесопользователь");
    EXPECT_EQ(cut.Info().Age(), 81);
    EXPECT_TRUE(cut.Info().AutoDiscount());
}

// A table-driven test: each case names a setter and a reader, a fresh TInfo takes the value, and
// the reader's result is compared. The integer readers go through lambdas that convert to int, so
// get is a plain function pointer. The cases pin Age to 1..1000, CutKind to 1..38, ForestCategory
// to 0..3, ForestType to at most 31, TaxesRank to 1..5 and MainSpices to at most 999999, with too
// small codes becoming 100100.
TEST_F(CutTest, SettersKeepTheCharacteristicsWithinTheirLimits)
{
    struct Case
    {
        const char* what;
        int value;
        int expected;
        void (TInfo::*set)(int);
        int (*get)(const TInfo&);
    };
    const auto age = [](const TInfo& i) { return int(i.Age()); };
    const auto cutKind = [](const TInfo& i) { return int(i.CutKind()); };
    const auto category = [](const TInfo& i) { return int(i.ForestCategory()); };
    const auto type = [](const TInfo& i) { return int(i.ForestType()); };
    const auto rank = [](const TInfo& i) { return int(i.TaxesRank()); };
    const auto spices = [](const TInfo& i) { return int(i.MainSpices()); };
    const Case cases[] = {
        {"Age 0", 0, 1, &TInfo::SetAge, age},
        {"Age 1000", 1000, 1000, &TInfo::SetAge, age},
        {"Age 2000", 2000, 1000, &TInfo::SetAge, age},
        {"Age 70000 (beyond 16 bits)", 70000, 1000, &TInfo::SetAge, age},
        {"Age -5", -5, 1, &TInfo::SetAge, age},
        {"CutKind 0", 0, 1, &TInfo::SetCutKind, cutKind},
        {"CutKind 38", 38, 38, &TInfo::SetCutKind, cutKind},
        {"CutKind 50", 50, 38, &TInfo::SetCutKind, cutKind},
        {"CutKind 300 (beyond a byte)", 300, 38, &TInfo::SetCutKind, cutKind},
        {"ForestCategory 0", 0, 0, &TInfo::SetForestCategory, category},
        {"ForestCategory 7", 7, 3, &TInfo::SetForestCategory, category},
        {"ForestCategory -1", -1, 0, &TInfo::SetForestCategory, category},
        {"ForestType 0", 0, 0, &TInfo::SetForestType, type},
        {"ForestType 40", 40, 31, &TInfo::SetForestType, type},
        {"TaxesRank 0", 0, 1, &TInfo::SetTaxesRank, rank},
        {"TaxesRank 9", 9, 5, &TInfo::SetTaxesRank, rank},
        {"TaxesRank 261 (5 after wrapping a byte)", 261, 5, &TInfo::SetTaxesRank, rank},
        {"MainSpices 5", 5, 100100, &TInfo::SetMainSpices, spices},
        {"MainSpices 1000000", 1000000, 999999, &TInfo::SetMainSpices, spices},
        {"MainSpices 200300", 200300, 200300, &TInfo::SetMainSpices, spices},
    };
    // A new TInfo per case, so no earlier setter call affects the next check.
    for (const Case& c : cases) {
        TInfo info;
        (info.*c.set)(c.value);
        EXPECT_EQ(c.get(info), c.expected) << c.what;
    }

    struct RealCase
    {
        const char* what;
        double value;
        double expected;
        void (TInfo::*set)(double);
        double (TInfo::*get)() const;
    };
    // Discount is kept within 0..49.9 and UserCoefficient at or above 0. NaN becomes 0 for both,
    // and infinity becomes the largest finite double.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const RealCase reals[] = {
        {"Discount 75", 75, 49.9, &TInfo::SetDiscount, &TInfo::Discount},
        {"Discount 49.9", 49.9, 49.9, &TInfo::SetDiscount, &TInfo::Discount},
        {"Discount -3", -3, 0, &TInfo::SetDiscount, &TInfo::Discount},
        {"Discount NaN", nan, 0, &TInfo::SetDiscount, &TInfo::Discount},
        {"UserCoefficient -1", -1, 0, &TInfo::SetUserCoefficient, &TInfo::UserCoefficient},
        {"UserCoefficient 2.5", 2.5, 2.5, &TInfo::SetUserCoefficient, &TInfo::UserCoefficient},
        {"UserCoefficient infinity", inf, std::numeric_limits<double>::max(), &TInfo::SetUserCoefficient,
         &TInfo::UserCoefficient},
        {"UserCoefficient NaN", nan, 0, &TInfo::SetUserCoefficient, &TInfo::UserCoefficient},
    };
    for (const RealCase& c : reals) {
        TInfo info;
        (info.*c.set)(c.value);
        EXPECT_EQ((info.*c.get)(), c.expected) << c.what;
    }

    // Years below 2010, down to INT_MIN, become 2010. There is no upper limit, so INT_MAX is kept.
    TTicket ticket;
    for (const auto& [value, expected] :
         {std::pair{2005, 2010}, std::pair{2010, 2010}, std::pair{2024, 2024},
          std::pair{std::numeric_limits<int>::max(), std::numeric_limits<int>::max()},
          std::pair{std::numeric_limits<int>::min(), 2010}}) {
        ticket.SetYear(value);
        EXPECT_EQ(ticket.Year(), expected) << value;
    }
}

// The charges are 1000.0000 + 0 + 9.9999 = 1009.9999, which is 10099999 units at four decimals.
// Over adds each line's excess alone, 20 + 0 + 3, so the 5 m3 shortfall of line two cancels
// nothing.
TEST_F(CutTest, TotalsAddUpTheLinesAndAShortfallDoesNotOffsetAnExcess)
{
    TCut cut;
    cut.AddItem(Line(100, 120, 5000)); // 20 m3 over at 50.0000
    cut.AddItem(Line(30, 25, 900));    // 5 m3 under: nothing to pay
    cut.AddItem(Line(3, 6, 10));       // 3 over at 3.3333: 9.9999
    EXPECT_DOUBLE_EQ(cut.Allowed(), 133.0);
    EXPECT_DOUBLE_EQ(cut.Actual(), 151.0);
    EXPECT_DOUBLE_EQ(cut.Over(), 23.0) << "not Actual - Allowed = 18";
    EXPECT_EQ(cut.ToPay(), Money::FromUnits(10099999));
}

// With zero prices only the volumes matter: 20 over and 5 under give 20.
TEST_F(CutTest, OverOfAnExcessAndAShortfallIsTheExcessAlone)
{
    TCut cut;
    cut.AddItem(Line(100, 120, 0));
    cut.AddItem(Line(50, 45, 0));
    EXPECT_DOUBLE_EQ(cut.Over(), 20.0);
}

TEST_F(CutTest, ACutWithoutLinesHasZeroTotals)
{
    const TCut cut;
    EXPECT_EQ(cut.Actual(), 0.0);
    EXPECT_EQ(cut.Allowed(), 0.0);
    EXPECT_EQ(cut.Over(), 0.0);
    EXPECT_EQ(cut.ToPay(), Money::Zero());
}

// Distinct species codes make the order visible after deleting index 1. Setting the last line's
// actual volume to 9 makes the sum 1 + 1 + 9, and Clear then zeroes both the count and the totals.
TEST_F(CutTest, LinesKeepTheirOrderAndDeleteMovesLaterLinesUp)
{
    TCut cut;
    for (int spices : {100100, 200200, 300300, 400400})
        cut.AddItem(Line(1, 1, 1, spices));
    cut.AddItem(nullptr);
    ASSERT_EQ(cut.Count(), 4) << "a null line is not added";

    cut.DeleteItem(1);
    ASSERT_EQ(cut.Count(), 3);
    EXPECT_EQ(cut.Items(0).SpicesID(), 100100);
    EXPECT_EQ(cut.Items(1).SpicesID(), 300300);
    EXPECT_EQ(cut.Items(2).SpicesID(), 400400);

    cut.Items(2).SetActual(9);
    EXPECT_DOUBLE_EQ(cut.Actual(), 11.0) << "Items gives the line itself, not a copy";

    cut.Clear();
    EXPECT_EQ(cut.Count(), 0);
    EXPECT_EQ(cut.Actual(), 0.0);
}

// Indices -1, Count() and 100 throw Error through the const Items, the non-const Items and
// DeleteItem, and the list keeps both lines in order. The message reports the bad index and the
// line count.
TEST_F(CutTest, AnIndexOutsideTheListIsAnErrorAndChangesNothing)
{
    TCut cut;
    cut.AddItem(Line(1, 2, 3, 100100));
    cut.AddItem(Line(1, 2, 3, 200200));
    const TCut& view = cut;
    for (int index : {-1, 2, 100}) {
        EXPECT_THROW(cut.Items(index), Error) << index;
        EXPECT_THROW(view.Items(index), Error) << index;
        EXPECT_THROW(cut.DeleteItem(index), Error) << index;
        ASSERT_EQ(cut.Count(), 2);
    }
    EXPECT_EQ(cut.Items(0).SpicesID(), 100100);
    EXPECT_EQ(cut.Items(1).SpicesID(), 200200);
    try {
        cut.Items(5);
        ADD_FAILURE() << "no error";
    } catch (const Error& error) {
        EXPECT_EQ(error.Message(), QStringLiteral("Нет строки породы с индексом 5: строк в лесосеке 2."));
    }
}

} // namespace
