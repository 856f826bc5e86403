// The summary of many documents: its three tables worked out by hand for a small set of documents,
// documents that can't be read left out whole, folders, repeats and the exact sums.
#include "SummaryTestSupport.h"

#include "data/CutItems.h"
#include "data/CutsSummary.h"
#include "data/SummaryExport.h"
#include "platform/text/NumberFormat.h"
#include "platform/text/WorkProgress.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <limits>
#include <tuple>

using namespace stumpex;
using namespace stumpex::test;
using namespace Qt::StringLiterals;

namespace {

// The charges of one document as they are billed, each cut in whole kopecks, read on its own.
Money DocumentTotal(const QString& fileName)
{
    // Reads the document again, separately from the summary, so the grand total can be checked
    // against an independent sum. Money units are hundredths of a kopeck: 10'000'000 units show as
    // 1 000,00.
    TDMCuts document;
    document.LoadFromFile(fileName);
    Money total;
    TableCursor rows(document.CutsTable());
    for (rows.First(); !rows.Eof(); rows.Next()) {
        const std::int64_t units = rows.AsMoney(CutsColumn::ToPay).Units();
        // Adding half a kopeck (50 units) away from zero and then truncating with /100*100 rounds
        // half away from zero. For example, 2'505'050 becomes 2'505'100, which divides to 25'051
        // and gives back 2'505'100. A negative amount such as -12'351 becomes -12'401, which
        // divides to -124 and gives -12'400.
        total += Money::FromUnits((units + (units >= 0 ? 50 : -50)) / 100 * 100);
    }
    return total;
}

// One expected row of the Totals table, one per forestry and sub-forestry pair; ToPay is in money
// units.
struct TotalsRow
{
    QString Forestry;
    QString SubForestry;
    int Cuts;
    double Over;
    std::int64_t ToPay;
};

// One expected row of the Species table; Code is compared with the SpicesID column.
struct SpeciesRow
{
    QString Spices;
    std::int32_t Code;
    double Allowed;
    double Actual;
    double Over;
    std::int64_t ToPay;
};

// FTemp is declared before FDocs. Members are built in declaration order, so the folder exists
// before FDocs is handed a reference to it.
class CutsSummaryTest : public ::testing::Test
{
protected:
    TempFolder FTemp;
    SummaryFixture FDocs{FTemp};
};

TEST_F(CutsSummaryTest, ATableOfDocumentsGivesTheRowsAndTotalsWorkedOutByHand)
{
    // This document exists only to be cut short. Dropping its last 10 bytes below makes a file
    // that breaks off in the middle of its one cut.
    const QByteArray whole = Document(2, {SummaryCut(1, u"Речицкий"_s, u"Бабчинское"_s, 1, 10000, u"X"_s)},
                                      {SummaryLine(1, u"Сосна"_s, 100100, 1, 2, 10000)});
    const QString blank = FTemp.Write(u"без лесосек.stx"_s, Document(2, {}, {}));
    // An empty file opens in the window as a document without cuts; a file of another kind is
    // refused there.
    const QString empty = FTemp.Write(u"пустой.stx"_s, QByteArray());
    // Begins with the ZIP local-file signature, so it reads as a file of another kind rather than
    // as a damaged document.
    const QString foreign = FTemp.Write(u"книга.stx"_s, "PK\x03\x04 not a document");
    const QString damaged = FTemp.Write(u"обрыв.stx"_s, whole.left(whole.size() - 10));
    // The path is built but nothing is ever written there.
    const QString missing = FTemp.Path(u"нет.stx"_s);

    // Good and bad inputs are interleaved so the test shows that both Documents() and Skipped()
    // keep the order given.
    const auto summary = BuildSummary({FDocs.Spring, damaged, empty, FDocs.Summer, missing, foreign, blank});

    // Documents read, in the order given, with what each brought; the damaged and the missing one
    // left out with the reason the window would give.
    ASSERT_EQ(summary->Documents().size(), 4u);
    // Documents() holds the read files only: Spring, empty, Summer, blank. An empty file and a
    // file without cuts both give 0 cuts and 0 to pay.
    const struct
    {
        QString file;
        int cuts;
        std::int64_t toPay;
    } documents[] = {{FDocs.Spring, 2, 12'505'100}, {empty, 0, 0}, {FDocs.Summer, 2, 3'333'300}, {blank, 0, 0}};
    for (std::size_t i = 0; i < std::size(documents); ++i) {
        EXPECT_EQ(summary->Documents()[i].FileName, documents[i].file);
        EXPECT_EQ(summary->Documents()[i].Cuts, documents[i].cuts) << i;
        EXPECT_EQ(summary->Documents()[i].ToPay, Money::FromUnits(documents[i].toPay)) << i;
    }
    // Skipped in input order: damaged, missing, foreign. Reasons are matched with contains, so the
    // message may carry more text around the phrase.
    const struct
    {
        QString file;
        QString reason;
    } skipped[] = {{damaged, u"повреждён"_s},
                   {missing, u"Не удается открыть файл"_s},
                   {foreign, u"не является документом Таксомера"_s}};
    ASSERT_EQ(summary->Skipped().size(), std::size(skipped));
    for (std::size_t i = 0; i < std::size(skipped); ++i) {
        EXPECT_EQ(summary->Skipped()[i].FileName, skipped[i].file);
        EXPECT_TRUE(summary->Skipped()[i].Reason.contains(skipped[i].reason))
            << summary->Skipped()[i].Reason.toStdString();
    }

    // Every cut in document order, then the file's own order; the damaged file adds none of the
    // cut it held before the damage. Each charge as it is billed, in whole kopecks (250.5050 is
    // 250.51, 0.0001 is 0).
    const std::vector<std::tuple<QString, int, std::int32_t, QString, std::int64_t>> cuts{
        {u"весна.stx"_s, 0, 1, u"ООО «Бор»"_s, 10'000'000},
        {u"весна.stx"_s, 0, 2, u"ИП Ёлкин"_s, 2'505'100},
        {u"лето.stx"_s, 2, 7, u"ОАО «Древмаркет»"_s, 3'333'300},
        {u"лето.stx"_s, 2, 3, u"ООО «Бор»"_s, 0},
    };
    DataTable& table = summary->Cuts();
    ASSERT_EQ(table.TotalCount(), static_cast<int>(cuts.size()));
    // Customer, ToPay and CalcDate are found by field name. Document, DocumentNo and ID use the
    // SummaryCutsColumn constants.
    const int customer = table.FieldIndex(u"Customer");
    const int toPay = table.FieldIndex(u"ToPay");
    const int calcDate = table.FieldIndex(u"CalcDate");
    TableCursor row(table);
    row.First();
    // DocumentNo is the position in Documents(), not in the input list. лето is input 3 but
    // document 2, because the damaged file before it was dropped.
    for (const auto& [name, documentNo, id, who, units] : cuts) {
        EXPECT_EQ(row.AsText(SummaryCutsColumn::Document), name);
        EXPECT_EQ(row.AsInteger(SummaryCutsColumn::DocumentNo), documentNo);
        EXPECT_EQ(row.AsInteger(SummaryCutsColumn::ID), id);
        EXPECT_EQ(row.AsText(customer), who);
        EXPECT_EQ(row.AsMoney(toPay), Money::FromUnits(units)) << id;
        EXPECT_EQ(row.AsDate(calcDate), QDate(2024, 1, 11)) << id;
        row.Next();
    }

    // Rows sort by forestry, then sub-forestry. Бабчинское gathers cuts from both files: весна cut
    // 1 at 10'000'000 and лето cut 3 at 0. That gives 2 cuts and 20.001 over.
    const std::vector<TotalsRow> totals{
        {u"Гомельский"_s, u"Ченковское"_s, 1, 3.0, 3'333'300},
        {u"Речицкий"_s, u"Бабчинское"_s, 2, 20.001, 10'000'000},
        {u"Речицкий"_s, u"Холмечское"_s, 1, 5.5, 2'505'100},
    };
    ASSERT_EQ(summary->Totals().TotalCount(), static_cast<int>(totals.size()));
    TableCursor total(summary->Totals());
    total.First();
    for (const TotalsRow& expected : totals) {
        EXPECT_EQ(total.AsText(SummaryTotalsColumn::Forestry), expected.Forestry);
        EXPECT_EQ(total.AsText(SummaryTotalsColumn::SubForestry), expected.SubForestry);
        EXPECT_EQ(total.AsInteger(SummaryTotalsColumn::Cuts), expected.Cuts) << expected.SubForestry.toStdString();
        // Volumes are doubles and compared within 1e-9; money is compared exactly.
        EXPECT_NEAR(total.AsDouble(SummaryTotalsColumn::Over), expected.Over, 1e-9);
        EXPECT_EQ(total.AsMoney(SummaryTotalsColumn::ToPay), Money::FromUnits(expected.ToPay));
        total.Next();
    }

    // Species sort by name. Their charges add up to the grand total: 0 + 2'005'100 + 13'833'300 =
    // 15'838'400.
    const std::vector<SpeciesRow> species{
        // A species' charge is the sum of its lines, rounded to the kopeck once.
        {u"Дуб"_s, 100500, 1.0, 1.001, 0.001, 0},
        {u"Ель"_s, 100200, 10.0, 14.0, 4.0, 2'005'100},
        {u"Сосна"_s, 100100, 108.0, 132.5, 24.5, 13'833'300},
    };
    ASSERT_EQ(summary->Species().TotalCount(), static_cast<int>(species.size()));
    TableCursor kind(summary->Species());
    kind.First();
    for (const SpeciesRow& expected : species) {
        EXPECT_EQ(kind.AsText(SummarySpeciesColumn::Spices), expected.Spices);
        EXPECT_EQ(kind.AsInteger(SummarySpeciesColumn::SpicesID), expected.Code);
        EXPECT_NEAR(kind.AsDouble(SummarySpeciesColumn::Allowed), expected.Allowed, 1e-9);
        EXPECT_NEAR(kind.AsDouble(SummarySpeciesColumn::Actual), expected.Actual, 1e-9);
        EXPECT_NEAR(kind.AsDouble(SummarySpeciesColumn::Over), expected.Over, 1e-9);
        EXPECT_EQ(kind.AsMoney(SummarySpeciesColumn::ToPay), Money::FromUnits(expected.ToPay))
            << expected.Spices.toStdString();
        kind.Next();
    }

    // The grand total is every document's billed total added up.
    EXPECT_EQ(summary->GrandTotal(), Money::FromUnits(15'838'400));
    // 12'505'100 from весна plus 3'333'300 from лето gives 15'838'400.
    EXPECT_EQ(summary->GrandTotal(), DocumentTotal(FDocs.Spring) + DocumentTotal(FDocs.Summer));
    EXPECT_EQ(summary->CutCount(), 4);
}

TEST_F(CutsSummaryTest, ChargesAddUpExactlyWhereRealNumbersWouldDrift)
{
    // Ten thousand charges of 0.1 make 1000 exactly; summed as doubles they would not.
    std::vector<CutRecord> cuts;
    // Each charge is 1000 units (0,10), already a whole kopeck, so billing leaves it unchanged.
    // 10000 of them make 10'000'000 units.
    for (int i = 1; i <= 10000; ++i)
        cuts.push_back(SummaryCut(i, u"Речицкий"_s, u"Бабчинское"_s, 0.1, 1000, u"X"_s));
    const QString many = FTemp.Write(u"много.stx"_s, Document(2, cuts, {}));
    const auto summary = BuildSummary({many});
    EXPECT_EQ(summary->GrandTotal(), Money::FromUnits(10'000'000));
    TableCursor total(summary->Totals());
    total.First();
    // Every cut shares one district, so the first Totals row is the only one.
    EXPECT_EQ(total.AsMoney(SummaryTotalsColumn::ToPay), Money::FromUnits(10'000'000));
    EXPECT_EQ(total.AsInteger(SummaryTotalsColumn::Cuts), 10000);
}

TEST_F(CutsSummaryTest, ADocumentWhoseChargesLeaveTheMoneyRangeIsLeftOutWhole)
{
    // Each of its cuts fits; together they do not. None of its cuts or lines may reach the tables.
    // Whole kopecks, so that rounding to them keeps the sum past the range.
    const std::int64_t half = std::numeric_limits<std::int64_t>::max() / 2 + 97;
    const QString rich = FTemp.Write(
        u"богатый.stx"_s,
        Document(2,
                 {SummaryCut(1, u"Лидский"_s, u"Белицкое"_s, 1, half, u"X"_s),
                  SummaryCut(2, u"Лидский"_s, u"Белицкое"_s, 1, half, u"X"_s)},
                 {SummaryLine(1, u"Граб"_s, 202200, 1, 2, 1)}));
    // Spring is read first and keeps its two cuts; only the second document is dropped.
    const auto summary = BuildSummary({FDocs.Spring, rich});
    ASSERT_EQ(summary->Skipped().size(), 1u);
    EXPECT_EQ(summary->Skipped()[0].FileName, rich);
    // The reason names the file.
    EXPECT_TRUE(summary->Skipped()[0].Reason.contains(u"богатый.stx"_s)) << summary->Skipped()[0].Reason.toStdString();
    EXPECT_EQ(summary->Documents().size(), 1u);
    EXPECT_EQ(summary->Cuts().TotalCount(), 2);
    EXPECT_EQ(summary->Totals().TotalCount(), 2) << "only the two districts of the first document";
    EXPECT_EQ(summary->Species().TotalCount(), 2) << "Ель and Сосна, no Граб";
    EXPECT_EQ(summary->GrandTotal(), Money::FromUnits(12'505'100));
}

TEST_F(CutsSummaryTest, AFolderGivesItsDocumentsByNameAndAFileIsReadOnce)
{
    const QString folder = FTemp.Path(u"квартал"_s);
    QDir().mkpath(folder + u"/вложенная"_s);
    // Upper-case extension and upper-case first letter. These check that the extension match and
    // the name order both ignore letter case.
    ASSERT_TRUE(QFile::copy(FDocs.Summer, folder + u"/Б-лето.STX"_s));
    ASSERT_TRUE(QFile::copy(FDocs.Spring, folder + u"/а-весна.stx"_s));
    // Lies in a subfolder, which the listing does not descend into.
    ASSERT_TRUE(QFile::copy(FDocs.Spring, folder + u"/вложенная/в.stx"_s));
    FTemp.Write(u"квартал/заметки.txt"_s, "не документ");
    // An existing folder with no documents is reported as a problem rather than silently giving
    // nothing.
    const QString none = FTemp.Path(u"пустая"_s);
    QDir().mkpath(none);

    const SummarySources sources = ListSummaryDocuments({folder, none, FDocs.Spring});
    // Explicit files follow the folder's documents in argument order.
    EXPECT_EQ(sources.Files,
              QStringList({folder + u"/а-весна.stx"_s, folder + u"/Б-лето.STX"_s, FDocs.Spring}))
        << "the folder's documents by name, letter case aside; no subfolder, no other file";
    ASSERT_EQ(sources.Problems.size(), 1u);
    EXPECT_EQ(sources.Problems[0].FileName, none);
    EXPECT_TRUE(sources.Problems[0].Reason.contains(u"нет документов"_s)) << sources.Problems[0].Reason.toStdString();

    // The same file named twice, once through "..", counts once; the repeat is told.
    const QString again = folder + u"/../весна.stx"_s;
    const auto summary = BuildSummary({FDocs.Spring, folder, again});
    ASSERT_EQ(summary->Documents().size(), 3u) << "весна, а-весна (a copy is another file), Б-лето";
    // 28'343'500 units. а-весна has the same content as весна but is a separate file, so its
    // charges count again.
    EXPECT_EQ(summary->GrandTotal(), Money::FromUnits(12'505'100 * 2 + 3'333'300));
    ASSERT_EQ(summary->Skipped().size(), 1u);
    EXPECT_EQ(summary->Skipped()[0].FileName, again);
    EXPECT_TRUE(summary->Skipped()[0].Reason.contains(u"уже учтен"_s));
}

TEST_F(CutsSummaryTest, ProgressOnlyMovesForwardAndReachesTheEnd)
{
    // The inner block ends the watch's lifetime before the reports are checked.
    std::vector<std::pair<qint64, qint64>> reports;
    {
        const ProgressWatch watch([&](qint64 done, qint64 total) { reports.emplace_back(done, total); });
        std::vector<int> started;
        BuildSummary({FDocs.Spring, FDocs.Summer, FTemp.Path(u"нет.stx"_s)},
                     [&](int index, int count, const QString&) {
                         EXPECT_EQ(count, 3);
                         started.push_back(index);
                     });
        EXPECT_EQ(started, (std::vector<int>{0, 1, 2}));
    }
    ASSERT_FALSE(reports.empty());
    // Every report must carry the same total; done must never go back and must finish equal to
    // that total.
    const qint64 whole = reports.front().second;
    for (std::size_t i = 0; i < reports.size(); ++i) {
        EXPECT_EQ(reports[i].second, whole) << i;
        if (i > 0) {
            EXPECT_GE(reports[i].first, reports[i - 1].first) << i;
        }
    }
    EXPECT_EQ(reports.back().first, whole);
}

TEST_F(CutsSummaryTest, TheWorkbookSheetsCarrySubtotalsAndTotalRows)
{
    const auto summary = BuildSummary({FDocs.Spring, FDocs.Summer});
    const Sheet totals = SummaryTotalsSheet(*summary);
    EXPECT_EQ(totals.Name, u"Итоги"_s);
    const auto texts = [](const std::vector<SheetCell>& cells) {
        QStringList out;
        for (const SheetCell& cell : cells)
            out << cell.Text;
        return out;
    };
    // Each forestry ends with its own subtotal row, for example Речицкий: 2+1 cuts, 20.001+5.5
    // over, 1000,00+250,51 to pay. Then come the grand row, a blank row and the rounding note.
    // Over is shown without trailing zeros, and thousands are separated by a non-breaking space.
    const std::vector<QStringList> expected{
        {u"Гомельский"_s, u"Ченковское"_s, u"1"_s, u"3"_s, u"333,33"_s},
        {u"Гомельский"_s, u"Итого по лесхозу"_s, u"1"_s, u"3"_s, u"333,33"_s},
        {u"Речицкий"_s, u"Бабчинское"_s, u"2"_s, u"20,001"_s, u"1\u00A0000,00"_s},
        {u"Речицкий"_s, u"Холмечское"_s, u"1"_s, u"5,5"_s, u"250,51"_s},
        {u"Речицкий"_s, u"Итого по лесхозу"_s, u"3"_s, u"25,501"_s, u"1\u00A0250,51"_s},
        {u"Итого"_s, QString(), u"4"_s, u"28,501"_s, u"1\u00A0583,84"_s},
        {QString(), QString(), QString(), QString(), QString()},
        {SummaryRoundingNote, QString(), QString(), QString(), QString()},
    };
    ASSERT_EQ(totals.Rows.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(texts(totals.Rows[i]), expected[i]) << i;
    // The grand total row holds the sum of the billed charges as a number, not only as text.
    EXPECT_EQ(std::get<double>(totals.Rows[totals.Rows.size() - 3][SummaryTotalsColumn::ToPay].Value), 1583.84);

    const Sheet species = SummarySpeciesSheet(*summary);
    EXPECT_EQ(species.Name, u"Породы"_s);
    // Дуб, Ель, Сосна and the grand row.
    ASSERT_EQ(species.Rows.size(), 4u);
    // Volumes with all three decimals.
    EXPECT_EQ(texts(species.Rows[1]),
              (QStringList{u"Ель"_s, u"100200"_s, u"10,000"_s, u"14,000"_s, u"4,000"_s, u"200,51"_s}));
    // 1+10+108 allowed, 1.001+14+132.5 actual, 4+24.5+0.001 over.
    EXPECT_EQ(texts(species.Rows.back()),
              (QStringList{u"Итого"_s, QString(), u"119,000"_s, u"147,501"_s, u"28,501"_s, u"1\u00A0583,84"_s}));

    const SummaryCutsRows cuts(*summary);
    EXPECT_EQ(cuts.Name(), u"Лесосеки"_s);
    // Only the first and last titles are checked; 14 is the full column count.
    ASSERT_EQ(cuts.Columns().size(), 14u);
    EXPECT_EQ(cuts.Columns()[0].Title, u"Документ"_s);
    EXPECT_EQ(cuts.Columns()[13].Title, u"Доначислено"_s);
    EXPECT_EQ(cuts.RowCount(), 4u) << "no total row: the list export has none";
}

TEST(InKopecks, RoundsToTheKopeckAsTheFormatShowsIt)
{
    // Units are hundredths of a kopeck. Exactly 50 rounds away from zero, and anything short of it
    // rounds toward zero.
    const struct
    {
        std::int64_t units;
        std::int64_t billed;
    } cases[] = {
        {0, 0},         {49, 0},           {50, 100},         {-49, 0},     {-50, -100},
        {12'345, 12'300}, {12'350, 12'400}, {2'505'050, 2'505'100}, {100, 100}, {-12'351, -12'400},
        {std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::max() / 100 * 100},
        {std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::min() / 100 * 100},
    };
    for (const auto& c : cases) {
        const Money billed = InKopecks(Money::FromUnits(c.units));
        EXPECT_EQ(billed.Units(), c.billed) << c.units;
        // The rounded amount reads as the amount shown.
        EXPECT_EQ(FormatPattern(billed, u"#,##0.00"), FormatPattern(Money::FromUnits(c.units), u"#,##0.00")) << c.units;
    }
}

TEST_F(CutsSummaryTest, TheRowsAsShownAddUpToEveryTotal)
{
    // Three charges of half a kopeck show 0,01 each: their total is 0,03, where the exact sum
    // 0,015 would show 0,02. Likewise 1,0049 + 0,0049 show 1,00 + 0,00.
    const QString small = FTemp.Write(
        u"копейки.stx"_s,
        Document(2,
                 {SummaryCut(1, u"Лесхоз 1"_s, u"А"_s, 1, 50, u"X"_s), SummaryCut(2, u"Лесхоз 1"_s, u"А"_s, 1, 50, u"X"_s),
                  SummaryCut(3, u"Лесхоз 1"_s, u"А"_s, 1, 50, u"X"_s),
                  SummaryCut(4, u"Лесхоз 1"_s, u"Б"_s, 1, 10'049, u"X"_s),
                  SummaryCut(5, u"Лесхоз 1"_s, u"Б"_s, 1, 49, u"X"_s)},
                 {SummaryLine(1, u"Сосна"_s, 100100, 1, 2, 50), SummaryLine(2, u"Сосна"_s, 100100, 1, 2, 50),
                  SummaryLine(3, u"Сосна"_s, 100100, 1, 2, 50), SummaryLine(4, u"Ель"_s, 100200, 1, 2, 10'049),
                  SummaryLine(5, u"Ель"_s, 100200, 1, 2, 49)}));
    // Cut by cut: А gets 50→100 three times, which is 300. Б gets 10'049→10'000 and 49→0, which is
    // 10'000. Together that is 10'300, or 1,03.
    const auto summary = BuildSummary({small});
    EXPECT_EQ(summary->GrandTotal(), Money::FromUnits(10'300));
    ASSERT_EQ(summary->Documents().size(), 1u);
    EXPECT_EQ(summary->Documents()[0].ToPay, Money::FromUnits(10'300));

    const auto texts = [](const Sheet& sheet) {
        std::vector<QStringList> rows;
        for (const std::vector<SheetCell>& cells : sheet.Rows) {
            QStringList row;
            for (const SheetCell& cell : cells)
                row << cell.Text;
            rows.push_back(row);
        }
        return rows;
    };
    const Sheet totals = SummaryTotalsSheet(*summary);
    // The Over column shows 3 and 2 because each cut's over volume is 1.
    const std::vector<QStringList> expected{
        {u"Лесхоз 1"_s, u"А"_s, u"3"_s, u"3"_s, u"0,03"_s},
        {u"Лесхоз 1"_s, u"Б"_s, u"2"_s, u"2"_s, u"1,00"_s},
        {u"Лесхоз 1"_s, u"Итого по лесхозу"_s, u"5"_s, u"5"_s, u"1,03"_s},
        {u"Итого"_s, QString(), u"5"_s, u"5"_s, u"1,03"_s},
        {QString(), QString(), QString(), QString(), QString()},
        {SummaryRoundingNote, QString(), QString(), QString(), QString()},
    };
    EXPECT_EQ(texts(totals), expected);
    // The numbers behind the texts add up too, so that a spreadsheet's own sum finds the total.
    EXPECT_EQ(std::get<double>(totals.Rows[3][SummaryTotalsColumn::ToPay].Value), 1.03);

    // Each cut's charge in the list is the billed one, and the list adds up to the total.
    Money listed;
    // The loop sums the billed per-cut charges the list shows.
    TableCursor cut(summary->Cuts());
    const int toPay = summary->Cuts().FieldIndex(u"ToPay");
    for (cut.First(); !cut.Eof(); cut.Next())
        listed += cut.AsMoney(toPay);
    EXPECT_EQ(listed, summary->GrandTotal());

    // A species' charge is rounded once; the species' total is the sum of its rows as shown.
    const Sheet species = SummarySpeciesSheet(*summary);
    ASSERT_EQ(species.Rows.size(), 3u);
    // Ель: 10'049+49 = 10'098 units, rounded once to 10'100.
    EXPECT_EQ(species.Rows[0][SummarySpeciesColumn::ToPay].Text, u"1,01"_s) << "Ель: 1,0098";
    // Сосна: 3×50 = 150 units, rounded once to 200.
    EXPECT_EQ(species.Rows[1][SummarySpeciesColumn::ToPay].Text, u"0,02"_s) << "Сосна: 0,015";
    // The grand row adds the shown 1,01 and 0,02. Rounding the raw 10'248 would give 1,02 instead.
    EXPECT_EQ(species.Rows[2][SummarySpeciesColumn::ToPay].Text, u"1,03"_s);
}

TEST_F(CutsSummaryTest, NumbersInNamesOrderByTheirValue)
{
    const struct
    {
        QString first;
        QString second;
    } ordered[] = {
        {u"Лесхоз 2"_s, u"Лесхоз 10"_s}, {u"Лесхоз 9"_s, u"Лесхоз 11"_s}, {u"лесхоз 1"_s, u"Лесхоз 2"_s},
        {u"Ёлки"_s, u"Елово"_s},         {u"Ёлки"_s, u"Жуковский"_s},     {u"10"_s, u"100"_s},
    };
    for (const auto& c : ordered) {
        EXPECT_LT(CompareSummaryNames(c.first, c.second), 0) << c.first.toStdString() << " " << c.second.toStdString();
        EXPECT_GT(CompareSummaryNames(c.second, c.first), 0) << c.first.toStdString() << " " << c.second.toStdString();
    }

    // The totals and the documents of a folder follow that order.
    std::vector<CutRecord> cuts;
    int id = 0;
    // Cuts are added in descending order so that any sorted output cannot come from insertion
    // order. This gives 3 forestries × 2 districts = 6 cuts.
    for (const QString& forestry : {u"Лесхоз 10"_s, u"Лесхоз 2"_s, u"Лесхоз 1"_s})
        for (const QString& district : {u"Участок 12"_s, u"Участок 3"_s})
            cuts.push_back(SummaryCut(++id, forestry, district, 1, 100, u"X"_s));
    const QString folder = FTemp.Path(u"номера"_s);
    QDir().mkpath(folder);
    // Written as 10, 2, 1; listed as 1, 2, 10.
    for (const QString& name : {u"10.stx"_s, u"2.stx"_s, u"1.stx"_s})
        FTemp.Write(u"номера/"_s + name, Document(2, cuts, {}));
    EXPECT_EQ(ListSummaryDocuments({folder}).Files,
              QStringList({folder + u"/1.stx"_s, folder + u"/2.stx"_s, folder + u"/10.stx"_s}));

    // All three files hold the same cuts, so one is enough to check the Totals order.
    const auto summary = BuildSummary({folder + u"/1.stx"_s});
    QStringList order;
    TableCursor total(summary->Totals());
    for (total.First(); !total.Eof(); total.Next())
        order << total.AsText(SummaryTotalsColumn::Forestry) + u" / "_s + total.AsText(SummaryTotalsColumn::SubForestry);
    EXPECT_EQ(order, QStringList({u"Лесхоз 1 / Участок 3"_s, u"Лесхоз 1 / Участок 12"_s, u"Лесхоз 2 / Участок 3"_s,
                                  u"Лесхоз 2 / Участок 12"_s, u"Лесхоз 10 / Участок 3"_s,
                                  u"Лесхоз 10 / Участок 12"_s}));
}

} // namespace
