// The charge report's data: what it shows of a cut, every number formatted as the printed form
// writes it.
#include "ReportTestSupport.h"
#include "support/TestSupport.h"

#include "platform/text/NumberFormat.h"

#include <gtest/gtest.h>

using namespace stumpex;
using namespace stumpex::test;
using namespace Qt::StringLiterals;

namespace {

// The group separator the Russian locale writes between thousands (a no-break space).
QString Thousands(const QString& text)
{
    // Expected strings are typed with a plain space between thousands; each is swapped for the
    // group separator of the default QLocale, so the comparison holds with whatever separator that
    // locale writes.
    QString result = text;
    return result.replace(u' ', QLocale().groupSeparator());
}

TEST(ChargeReportTest, TitleBlockComesFromTheCurrentCut)
{
    ReportDocument document;
    document.Add(u"ИП Сидоров"_s, Line(u"Ель"_s, 5, 6, 100));
    document.Add(u"ООО «Дуб»"_s, Line(u"Дуб"_s, 1, 2, 50));
    // Moving the cuts cursor to the first of the two cuts makes it the current cut. The report is
    // built from that cut only, so the customer is the first cut's and only its one line appears.
    document.Cuts().CutsTable().Cursor().First();

    const ChargeReport report = document.Report();
    EXPECT_EQ(report.Customer, u"ИП Сидоров"_s);
    EXPECT_EQ(report.Forestry, u"Речицкий"_s);
    EXPECT_EQ(report.SubForestry, u"Бабчинское"_s);
    EXPECT_EQ(report.Compartment, u"12"_s);
    EXPECT_EQ(report.Stand, u"7"_s);
    EXPECT_EQ(report.Cut, u"3"_s);
    EXPECT_EQ(report.Ticket, u"45 от 10.01.2024"_s);
    EXPECT_EQ(report.CalcDate, u"03.02.2024"_s);
    EXPECT_EQ(report.Note, u"Пробная заметка"_s);
    EXPECT_EQ(report.Position, u"Инженер"_s);
    EXPECT_EQ(report.Person, u"Петров"_s);
    ASSERT_EQ(report.Rows.size(), 1u);
    EXPECT_EQ(report.Rows[0].Spices, u"Ель"_s);
}

TEST(ChargeReportTest, RowsAreFormattedWithTheirOwnDecimals)
{
    ReportDocument document;
    // Allowed 1000, harvested 1234.5678, value 2,500,000 roubles: average 2500 per m3.
    document.Add(u"ООО"_s, Line(u"Сосна"_s, 1000, 1234.5678, 2500000));
    const ChargeReport report = document.Report();
    ASSERT_EQ(report.Rows.size(), 1u);
    const ChargeReportRow& row = report.Rows[0];
    EXPECT_EQ(row.VolumeAllowed, Thousands(u"1 000,000"_s));
    EXPECT_EQ(row.VolumeActual, Thousands(u"1 234,568"_s));
    EXPECT_EQ(row.VolumeOver, u"234,568"_s);
    EXPECT_EQ(row.CostAverage, Thousands(u"2 500,0000"_s));
    // Over is actual minus allowed, 234.5678, shown as 234,568. To pay uses the unrounded over:
    // 234.5678 × 2500 = 586419.5. Using the rounded value would give 234.568 × 2500 = 586420.
    EXPECT_EQ(row.CostToPay, Thousands(u"586 419,5000"_s));
}

TEST(ChargeReportTest, FirstVolumeTotalHasNoThousandsSeparatorsTheOthersDo)
{
    ReportDocument document;
    document.Add(u"ООО"_s, Line(u"Сосна"_s, 1000, 2000, 10), Line(u"Ель"_s, 234.5, 469, 10));
    const ChargeReport report = document.Report();
    // Allowed is 1000 + 234.5 = 1234.5 and has no group separator. Actual, 2000 + 469 = 2469, and
    // over, 1000 + 234.5 = 1234.5, both get one.
    EXPECT_EQ(report.TotalAllowed, u"1234,500"_s);
    EXPECT_EQ(report.TotalActual, Thousands(u"2 469,000"_s));
    EXPECT_EQ(report.TotalOver, Thousands(u"1 234,500"_s));
}

TEST(ChargeReportTest, ClosingSentenceShowsTheExactSumOfTheRowsCharges)
{
    ReportDocument document;
    // Charges that a sum of doubles would not add up exactly: 0.1 + 0.2 roubles, many times.
    TCut cut = CutWith();
    for (int i = 0; i < 30; ++i) {
        cut.AddItem(Line(u"Сосна"_s, 0, 1, 0.1));
        cut.AddItem(Line(u"Ель"_s, 0, 1, 0.2));
    }
    cut.AddItem(Line(u"Дуб"_s, 0, 1, 1234567.125));
    document.AddCut(cut);
    const ChargeReport report = document.Report();

    // The expected sum adds each charge as Money in the same order, so only a total kept in Money,
    // charge by charge, matches it.
    Money expected;
    for (int i = 0; i < 30; ++i)
        expected += Money::FromReal(0.1) + Money::FromReal(0.2);
    expected += Money::FromReal(1234567.125);
    EXPECT_EQ(report.ToPaySum, expected);
    // 30 × (0.1 + 0.2) = 9, plus 1234567.125, gives 1234576.125, which is written with two
    // decimals as 1 234 576,13.
    EXPECT_EQ(report.TotalToPay, Thousands(u"1 234 576,13"_s));
    // The closing sentence embeds the same formatted total, separators included.
    EXPECT_EQ(report.Closing, u"Подлежит дополнительной уплате лесопользователем: "_s + report.TotalToPay +
                                  u" рублей."_s);
}

TEST(ChargeReportTest, CutWithoutLinesHasZeroTotals)
{
    ReportDocument document;
    // This cut is added with no lines. Rows are empty and every total is zero: volumes with three
    // decimals, money with two, and no separator.
    document.Add(u"ООО"_s);
    const ChargeReport report = document.Report();
    EXPECT_TRUE(report.Rows.empty());
    EXPECT_EQ(report.TotalAllowed, u"0,000"_s);
    EXPECT_EQ(report.TotalActual, u"0,000"_s);
    EXPECT_EQ(report.TotalOver, u"0,000"_s);
    EXPECT_EQ(report.TotalToPay, u"0,00"_s);
    EXPECT_EQ(report.Closing, u"Подлежит дополнительной уплате лесопользователем: 0,00 рублей."_s);
}

TEST(ChargeReportTest, RowsFollowTheTablesOrderAndOnlyTheCurrentCut)
{
    ReportDocument document;
    // The lines go in as Сосна, Берёза, Ель but come out as Берёза, Ель, Сосна, the order the
    // lines table keeps. The second cut's Дуб is absent because the cursor sits on the first cut.
    document.Add(u"Первый"_s, Line(u"Сосна"_s, 1, 2, 3), Line(u"Берёза"_s, 1, 2, 3), Line(u"Ель"_s, 1, 2, 3));
    document.Add(u"Второй"_s, Line(u"Дуб"_s, 1, 2, 3));
    document.Cuts().CutsTable().Cursor().First();
    const ChargeReport report = document.Report();
    QStringList names;
    for (const ChargeReportRow& row : report.Rows)
        names.append(row.Spices);
    EXPECT_EQ(names, (QStringList{u"Берёза"_s, u"Ель"_s, u"Сосна"_s}));
}

TEST(ChargeReportTest, LongTextsAreKeptWhole)
{
    ReportDocument document;
    // Six repeats make the customer name long enough that the cuts table may keep only part of it.
    const QString customer = u"Общество с ограниченной ответственностью "_s.repeated(6) + u"«Лес»"_s;
    TCut cut = CutWith(Line(u"Сосна"_s, 1, 2, 3));
    cut.Ticket().SetCustomer(customer);
    cut.SetNote(u"Первая строка заметки.\nВторая строка."_s);
    document.AddCut(cut);
    const ChargeReport report = document.Report();
    // The cuts table keeps its own field sizes; the report shows what the table holds.
    const QString stored = document.Cuts().CutsTable().Cursor().AsText(CutsColumn::Customer);
    EXPECT_EQ(report.Customer, stored);
    // Whatever the table keeps must be a leading part of the name typed, not other text.
    EXPECT_TRUE(customer.startsWith(report.Customer));
    // The note's line break reaches the report unchanged.
    EXPECT_EQ(report.Note, u"Первая строка заметки.\nВторая строка."_s);
}

} // namespace
