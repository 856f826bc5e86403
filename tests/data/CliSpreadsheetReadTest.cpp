// A third spreadsheet program reads what the command line writes: Gnumeric's ssconvert takes a
// list and a summary apart cell by cell, with no complaint and no row missing.
#include "CliRun.h"
#include "SummaryTestSupport.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace stumpex;
using namespace stumpex::test;
using namespace Qt::StringLiterals;

namespace {

class CliSpreadsheetReadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FConverter = QStandardPaths::findExecutable(u"ssconvert"_s);
        if (FConverter.isEmpty())
            GTEST_SKIP() << "ssconvert (Debian package gnumeric) is not installed";
    }

    // ssconvert with its settings and caches kept in the test's own folder; every sheet of the
    // workbook to a CSV file of its own ("книга.csv.0", "книга.csv.1" …).
    CliRun Convert(const QString& workbook, const QString& csv)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        const QString home = FTemp.Path(u"дом"_s);
        QDir().mkpath(home);
        environment.insert(u"HOME"_s, home);
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"})
            environment.insert(QString::fromLatin1(name), home);
        environment.remove(u"DISPLAY"_s);
        return RunProgram(FConverter, {u"-S"_s, workbook, csv}, environment);
    }

    // What the program said besides its usual notes on the environment, line by line.
    static QStringList Complaints(const QString& err)
    {
        QStringList complaints;
        for (const QString& line : err.split(u'\n', Qt::SkipEmptyParts))
            if (line.contains(u"Invalid"_s, Qt::CaseInsensitive) || line.contains(u"rror"_s) ||
                line.contains(u"CRITICAL"_s) || line.contains(u"WARNING"_s, Qt::CaseInsensitive))
                complaints << line;
        return complaints;
    }

    QStringList Lines(const QString& name)
    {
        QStringList lines = QString::fromUtf8(FTemp.Read(name)).split(u'\n');
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        return lines;
    }

    TempFolder FTemp;
    SummaryFixture FDocs{FTemp};
    QString FConverter;
};

TEST_F(CliSpreadsheetReadTest, AListAndASummaryComeBackWithEveryRowAndCell)
{
    // Fifty cuts, some texts empty, so that cells are missing in the middle of rows.
    std::vector<CutRecord> cuts;
    for (int i = 1; i <= 50; ++i)
        cuts.push_back(SummaryCut(i, i % 7 ? u"Речицкий"_s : QString(), u"Участок %1"_s.arg(i), i * 0.5, i * 10'000,
                                  i % 3 ? u"Заказчик %1"_s.arg(i) : QString()));
    const QString document = FTemp.Write(u"пятьдесят.stx"_s, Document(2, cuts, {}));

    const QString list = FTemp.Path(u"список.xlsx"_s);
    ASSERT_EQ(RunCli({u"export"_s, document, list}).status, 0);
    const CliRun listRun = Convert(list, FTemp.Path(u"список.csv"_s));
    ASSERT_EQ(listRun.status, 0) << listRun.err.toStdString();
    EXPECT_EQ(Complaints(listRun.err), QStringList()) << listRun.err.toStdString();
    const QStringList listLines = Lines(u"список.csv.0"_s);
    ASSERT_EQ(listLines.size(), 51) << listLines.join(u'\n').toStdString();
    EXPECT_TRUE(listLines[0].startsWith(u"Лесопользователь,ГПЛХО,Лесхоз"_s)) << listLines[0].toStdString();
    // The last cut in its columns.
    EXPECT_TRUE(listLines[50].startsWith(u"\"Заказчик 50\",Гомельское,Речицкий,\"Участок 50\""_s))
        << listLines[50].toStdString();
    // Cut 21 has neither customer nor enterprise: its later cells stay in their columns.
    EXPECT_TRUE(listLines[21].startsWith(u",Гомельское,,\"Участок 21\""_s)) << listLines[21].toStdString();

    const QString summary = FTemp.Path(u"сводка.xlsx"_s);
    ASSERT_EQ(RunCli({u"summary"_s, summary, document, FDocs.Spring, FDocs.Summer}).status, 0);
    const CliRun summaryRun = Convert(summary, FTemp.Path(u"сводка.csv"_s));
    ASSERT_EQ(summaryRun.status, 0) << summaryRun.err.toStdString();
    EXPECT_EQ(Complaints(summaryRun.err), QStringList()) << summaryRun.err.toStdString();
    EXPECT_EQ(Lines(u"сводка.csv.0"_s).size(), 1 + 54) << "titles and every cut";
    const QStringList totals = Lines(u"сводка.csv.1"_s);
    ASSERT_GE(totals.size(), 3);
    EXPECT_TRUE(totals.last().contains(u"округлены до копейки"_s)) << totals.last().toStdString();
    EXPECT_EQ(Lines(u"сводка.csv.2"_s).size(), 1 + 4) << "titles, Дуб, Ель, Сосна and the total";
}

// Line breaks and tabs in a text come back as they are, not as Excel's "_x000A_" codes, which
// this reader shows as they stand.
TEST_F(CliSpreadsheetReadTest, ALineBreakAndATabInATextComeBackAsTheyAre)
{
    const QString customer = u"ООО «Лес»\nфилиал\tN 2"_s;
    const QString document =
        FTemp.Write(u"перенос.stx"_s, Document(2, {SummaryCut(1, u"Речицкий"_s, u"Участок"_s, 1, 100, customer)}, {}));
    const QString list = FTemp.Path(u"перенос.xlsx"_s);
    ASSERT_EQ(RunCli({u"export"_s, document, list}).status, 0);
    const CliRun run = Convert(list, FTemp.Path(u"перенос.csv"_s));
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    const QString csv = QString::fromUtf8(FTemp.Read(u"перенос.csv.0"_s));
    EXPECT_TRUE(csv.contains(u'"' + customer + u'"')) << csv.toStdString();
    EXPECT_FALSE(csv.contains(u"_x000"_s)) << csv.toStdString();
}

} // namespace
