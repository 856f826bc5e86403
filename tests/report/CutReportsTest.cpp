// The reports of many cuts: any cut read by its row with its own lines while the document's
// cursors stay put, and a cut whose sums overflow left out and named while the others go on.
#include "ReportTestSupport.h"
#include "support/TestSupport.h"

#include "data/SpicesItems.h"
#include "platform/text/WorkProgress.h"
#include "platform/values/Error.h"
#include "report/CutReports.h"

#include <gtest/gtest.h>

using namespace stumpex;
using namespace stumpex::test;
using namespace Qt::StringLiterals;

namespace {

// Adds a line to a cut straight into the document's lines table, past the cut's own sums: the way
// a hostile or damaged file can hold lines whose charges add up beyond what money holds.
void AddLineBehindTheCut(ReportDocument& document, std::int32_t cutID, const TSpicesItem& line)
{
    document.Cuts().DMCutsSpices().AddSpices(cutID, line);
}

TEST(CutReportsTest, AnyCutIsReadWithItsOwnLinesAndTheCursorsStayPut)
{
    ReportDocument document;
    document.Add(u"Первый"_s, Line(u"Сосна"_s, 1, 2, 10));
    document.Add(u"Второй"_s);
    document.Add(u"Третий"_s, Line(u"Дуб"_s, 1, 3, 30), Line(u"Береза"_s, 1, 2, 20), Line(u"Ель"_s, 2, 2, 5));
    TableCursor& cuts = document.Cuts().CutsTable().Cursor();
    TableCursor& lines = document.Cuts().DMCutsSpices().Spices().Cursor();
    cuts.MoveTo(2);
    lines.MoveTo(1);
    const QString lineBefore = lines.AsText(SpicesColumn::Spices);

    {
        const CutReportReader reader(document.Cuts());
        ASSERT_EQ(reader.CutCount(), 3);
        struct Case
        {
            int row;
            QString customer;
            QStringList spices;
        };
        const Case cases[] = {
            {2, u"Третий"_s, {u"Береза"_s, u"Дуб"_s, u"Ель"_s}},
            {0, u"Первый"_s, {u"Сосна"_s}},
            {1, u"Второй"_s, {}},
            {2, u"Третий"_s, {u"Береза"_s, u"Дуб"_s, u"Ель"_s}},
        };
        for (const Case& c : cases) {
            const ChargeReport report = reader.Report(c.row);
            EXPECT_EQ(report.Customer, c.customer) << c.row;
            QStringList spices;
            for (const ChargeReportRow& row : report.Rows)
                spices.append(row.Spices);
            EXPECT_EQ(spices, c.spices) << c.row;
        }
        EXPECT_EQ(reader.RowOfID(cuts.AsInteger(CutsColumn::ID)), 2);
        EXPECT_EQ(reader.RowOfID(999), -1);
        EXPECT_EQ(reader.CutTitle(0), u"лесосека № 3 (Первый)"_s);
    }
    EXPECT_EQ(cuts.RecNo(), 2);
    EXPECT_EQ(lines.RecordCount(), 3) << "the lines table shows the current cut's lines again";
    EXPECT_EQ(lines.RecNo(), 1);
    EXPECT_EQ(lines.AsText(SpicesColumn::Spices), lineBefore);
}

TEST(CutReportsTest, ACutWhoseChargesOverflowIsNamedAndTheOthersGoOn)
{
    ReportDocument document;
    document.Add(u"ООО «Альфа»"_s, Line(u"Сосна"_s, 1, 2, 10));
    // 900 trillion roubles a line: one fits, two are beyond what money holds.
    const std::int32_t big = document.Add(u"ЗАО «Перебор»"_s, Line(u"Дуб"_s, 1, 2, 9e14));
    AddLineBehindTheCut(document, big, *Line(u"Ель"_s, 1, 2, 9e14));
    document.Add(u"ИП Гамма"_s, Line(u"Ель"_s, 1, 3, 10));

    const CutReportReader reader(document.Cuts());
    // The cut alone: the error names it.
    try {
        (void)reader.Report(1);
        ADD_FAILURE() << "no error";
    } catch (const Error& error) {
        EXPECT_TRUE(error.Message().startsWith(u"Лесосека № 3 (ЗАО «Перебор»): "_s)) << error.Message().toStdString();
        EXPECT_TRUE(error.Message().contains(u"Денежная сумма выходит за допустимые пределы."_s));
    }

    // In a report of many cuts the others are made, in order, and the progress counts every cut.
    QStringList customers;
    std::vector<qint64> progress;
    const ProgressWatch watch([&](qint64 done, qint64 total) {
        EXPECT_EQ(total, 4);
        progress.push_back(done);
    });
    const std::vector<ReportOmission> omissions = ForEachReport(
        reader, {2, 1, 0, 1}, [&](const ChargeReport& report) { customers.append(report.Customer); });
    EXPECT_EQ(customers, (QStringList{u"ИП Гамма"_s, u"ООО «Альфа»"_s}));
    EXPECT_EQ(progress, (std::vector<qint64>{1, 2, 3, 4}));
    ASSERT_EQ(omissions.size(), 2u);
    EXPECT_EQ(omissions[0].Cut, u"лесосека № 3 (ЗАО «Перебор»)"_s);

    const QString all = OmissionsText(omissions);
    EXPECT_TRUE(all.startsWith(u"В отчет не вошли лесосеки (2):\n"_s)) << all.toStdString();
    EXPECT_EQ(all.count(u"ЗАО «Перебор»"_s), 2);
    const QString one = OmissionsText(omissions, 1);
    EXPECT_EQ(one.count(u"ЗАО «Перебор»"_s), 1);
    EXPECT_TRUE(one.endsWith(u"… и еще 1."_s)) << one.toStdString();
}

TEST(CutReportsTest, HowAMessageNamesACut)
{
    struct Case
    {
        QString number;
        QString customer;
        QString title;
    };
    const Case cases[] = {
        {u"3"_s, u"ООО «Лес»"_s, u"лесосека № 3 (ООО «Лес»)"_s},
        {u" 12а "_s, QString(), u"лесосека № 12а"_s},
        {QString(), u"ИП Иванов"_s, u"лесосека без номера (ИП Иванов)"_s},
        {u"  "_s, u" "_s, u"лесосека без номера"_s},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChargeReport::CutTitle(c.number, c.customer), c.title);
}

} // namespace
