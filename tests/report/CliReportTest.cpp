// stumpex-cli report: every cut's report of a document in one PDF (or RTF), one cut by --cut,
// and clear failures that leave nothing behind.
#include "PdfText.h"
#include "ReportTestSupport.h"
#include "support/TestSupport.h"

#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

using namespace stumpex;
using namespace stumpex::test;
using namespace Qt::StringLiterals;

namespace {

// Holds one run's outcome. When the process does not finish normally, status stays -1 and err
// stays empty, so any expected exit code then fails.
struct CliRun
{
    int status = -1;
    QString err;
};

CliRun RunCli(const QStringList& arguments)
{
    QProcess process;
    // The program's path comes from the STUMPEX_CLI_PATH macro.
    process.start(QStringLiteral(STUMPEX_CLI_PATH), arguments);
    CliRun run;
    // Waits at most 120000 ms, two minutes. A run that times out or crashes returns the default
    // CliRun.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.status = process.exitCode();
    // Only standard error is kept: the tests check messages there and read the report from the
    // output file.
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

class CliReportTest : public ::testing::Test
{
protected:
    // A saved document of three cuts; the second has no lines.
    QString SaveDocument()
    {
        FDocument.Add(u"ООО «Альфа»"_s, Line(u"Сосна"_s, 10, 15, 1000));
        // The ID that Add returns for the lineless second cut is kept for --cut, which takes a
        // cut's ID rather than its row.
        FSecondID = FDocument.Add(u"ИП Бета"_s);
        FDocument.Add(u"ЗАО «Гамма»"_s, Line(u"Дуб"_s, 1, 3, 300), Line(u"Ель"_s, 2, 2, 10));
        const QString path = FTemp.Path(u"Документ.stx"_s);
        // The document is saved in the temporary folder under a Cyrillic name, so the command line
        // also gets a non-ASCII path.
        FDocument.Cuts().SaveToFile(path);
        return path;
    }

    ReportDocument FDocument;
    std::int32_t FSecondID = 0;
    TempFolder FTemp;
};

TEST_F(CliReportTest, WritesEveryCutOnItsOwnPagesInTableOrder)
{
    const QString document = SaveDocument();
    const QString output = FTemp.Path(u"Отчет.pdf"_s);
    const CliRun run = RunCli({u"report"_s, document, output});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    const std::optional<QString> text = PdfTextOfFile(output);
    if (!text)
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    // pdftotext separates pages with a form feed, so splitting on it yields the PDF's pages, one
    // expected per cut.
    const QStringList pages = text->split(u'\f', Qt::SkipEmptyParts);
    ASSERT_EQ(pages.size(), 3) << text->toStdString();
    const QString customers[] = {u"ООО «Альфа»"_s, u"ИП Бета"_s, u"ЗАО «Гамма»"_s};
    // For the first cut, over is 15 − 10 = 5 at 1000 / 10 = 100 a unit, giving 500. The second cut
    // has no lines, giving 0. For the third, Дуб gives 2 × 300 = 600 and Ель has no over, giving
    // 600.
    const QString sums[] = {u"лесопользователем: 500,00 рублей."_s, u"лесопользователем: 0,00 рублей."_s,
                            u"лесопользователем: 600,00 рублей."_s};
    for (int i = 0; i < 3; ++i) {
        QString missing;
        // These texts must appear on the page in this order. On failure, missing holds the text
        // reported absent and is printed with the page.
        EXPECT_GE(FindInOrder(pages[i], {u"РАСЧЕТ"_s, u"Лесопользователь:"_s, customers[i], u"Лесхоз:"_s,
                                          u"Речицкий"_s, u"Дата расчета:"_s, u"03.02.2024"_s, u"ИТОГО:"_s, sums[i],
                                          u"Расчет выполнил"_s},
                              &missing),
                  0)
            << "page " << i + 1 << " lacks " << missing.toStdString() << "\n" << pages[i].toStdString();
    }
}

TEST_F(CliReportTest, CutOptionWritesThatCutOnly)
{
    const QString document = SaveDocument();
    const QString output = FTemp.Path(u"Один.pdf"_s);
    const CliRun run = RunCli({u"report"_s, document, u"--cut"_s, QString::number(FSecondID), output});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    const std::optional<QString> text = PdfTextOfFile(output);
    if (!text)
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    // --cut with the second cut's ID gives only that cut: the other customers do not appear.
    EXPECT_TRUE(text->contains(u"ИП Бета"_s));
    EXPECT_FALSE(text->contains(u"Альфа"_s));
    EXPECT_FALSE(text->contains(u"Гамма"_s));
}

TEST_F(CliReportTest, RtfOutputHoldsEveryCut)
{
    const QString document = SaveDocument();
    const QString output = FTemp.Path(u"Отчет.rtf"_s);
    const CliRun run = RunCli({u"report"_s, document, output});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    const QByteArray rtf = FTemp.Read(u"Отчет.rtf"_s);
    ASSERT_TRUE(rtf.startsWith("{\\rtf1"));
    // Three cuts give two page breaks between them.
    EXPECT_EQ(rtf.count("\\page"), 2);
}

TEST_F(CliReportTest, FailuresAreReportedAndLeaveNoFile)
{
    const QString document = SaveDocument();
    // These bytes do not form a saved document.
    const QString damaged = FTemp.Write(u"Испорчен.stx"_s, QByteArray("STX1 not a document"));
    struct Case
    {
        const char* name;
        QStringList arguments;
        QString output;
        int status;
        QString message;
    };
    const QString output = FTemp.Path(u"Отчет.pdf"_s);
    // A path inside a folder that does not exist.
    const QString unwritable = FTemp.Path(u"нет такой папки/Отчет.pdf"_s);
    // Exit code 1 marks a failure while running: unknown cut, unreadable document or unwritable
    // output. Exit code 2 marks a wrong command line. An empty message means only that standard
    // error is non-empty is checked.
    const Case cases[] = {
        {"unknown cut", {u"report"_s, document, output, u"--cut"_s, u"999"_s}, output, 1, u"нет лесосеки с идентификатором 999"_s},
        {"damaged document", {u"report"_s, damaged, output}, output, 1, QString()},
        {"missing document", {u"report"_s, FTemp.Path(u"нет.stx"_s), output}, output, 1, QString()},
        {"unwritable output", {u"report"_s, document, unwritable}, unwritable, 1, u"Не удается записать файл"_s},
        {"wrong extension", {u"report"_s, document, FTemp.Path(u"Отчет.txt"_s)}, FTemp.Path(u"Отчет.txt"_s), 2, u".pdf или .rtf"_s},
        {"cut id not a number", {u"report"_s, document, output, u"--cut"_s, u"пять"_s}, output, 2, u"целым числом"_s},
        {"missing output", {u"report"_s, document}, output, 2, u"Использование"_s},
    };
    for (const Case& c : cases) {
        const CliRun run = RunCli(c.arguments);
        EXPECT_EQ(run.status, c.status) << c.name << ": " << run.err.toStdString();
        EXPECT_FALSE(run.err.trimmed().isEmpty()) << c.name;
        if (!c.message.isEmpty()) {
            EXPECT_TRUE(run.err.contains(c.message)) << c.name << ": " << run.err.toStdString();
        }
        // No case may leave its output file behind.
        EXPECT_FALSE(QFileInfo::exists(c.output)) << c.name;
    }
}

// A cut whose charges add up beyond what money holds (a damaged or hostile document) is left out
// and named; the others are written, and the run says it did not fully succeed.
TEST_F(CliReportTest, ACutThatOverflowsIsNamedAndTheOthersAreWritten)
{
    FDocument.Add(u"ООО «Альфа»"_s, Line(u"Сосна"_s, 10, 15, 1000));
    const std::int32_t big = FDocument.Add(u"ЗАО «Перебор»"_s, Line(u"Дуб"_s, 1, 2, 9e14));
    // A second 9e14 line goes straight into the lines table for that cut, so its charges add up
    // beyond what money holds.
    FDocument.Cuts().DMCutsSpices().AddSpices(big, *Line(u"Ель"_s, 1, 2, 9e14));
    FDocument.Add(u"ИП Гамма"_s, Line(u"Ель"_s, 1, 3, 10));
    const QString document = FTemp.Path(u"Перебор.stx"_s);
    FDocument.Cuts().SaveToFile(document);

    // In both formats the run exits with 1 yet still writes the file holding the other two cuts.
    for (const QString& name : {u"Отчет.pdf"_s, u"Отчет.rtf"_s}) {
        const QString output = FTemp.Path(name);
        const CliRun run = RunCli({u"report"_s, document, output});
        EXPECT_EQ(run.status, 1) << name.toStdString();
        EXPECT_TRUE(run.err.contains(u"В отчет не вошли лесосеки (1):"_s)) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(u"Лесосека № 3 (ЗАО «Перебор»): Денежная сумма выходит за допустимые пределы."_s))
            << run.err.toStdString();
        ASSERT_TRUE(QFileInfo::exists(output)) << name.toStdString();
    }
    const std::optional<QString> text = PdfTextOfFile(FTemp.Path(u"Отчет.pdf"_s));
    if (!text)
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    const QStringList pages = text->split(u'\f', Qt::SkipEmptyParts);
    // Two pages: the overflowing cut is left out, and its customer appears nowhere in the text.
    ASSERT_EQ(pages.size(), 2) << text->toStdString();
    EXPECT_TRUE(pages[0].contains(u"ООО «Альфа»"_s));
    EXPECT_TRUE(pages[1].contains(u"ИП Гамма"_s));
    EXPECT_FALSE(text->contains(u"Перебор"_s));

    // That cut alone: nothing to write, the old file stays, the message names the cut.
    const QString old = FTemp.Write(u"Старый.pdf"_s, QByteArray("old bytes"));
    // With --cut naming only the overflowing cut there is nothing to write, so the file's earlier
    // bytes must remain.
    const CliRun alone = RunCli({u"report"_s, document, u"--cut"_s, QString::number(big), old});
    EXPECT_EQ(alone.status, 1);
    EXPECT_TRUE(alone.err.startsWith(u"Лесосека № 3 (ЗАО «Перебор»): Денежная сумма"_s)) << alone.err.toStdString();
    EXPECT_EQ(FTemp.Read(u"Старый.pdf"_s), QByteArray("old bytes"));
}

TEST_F(CliReportTest, AnExistingOutputSurvivesAFailedRun)
{
    const QString document = SaveDocument();
    const QString output = FTemp.Write(u"Старый.pdf"_s, QByteArray("old bytes"));
    // Cut 999 does not exist, and the failed run must leave the file's old bytes in place.
    const CliRun run = RunCli({u"report"_s, document, u"--cut"_s, u"999"_s, output});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(FTemp.Read(u"Старый.pdf"_s), QByteArray("old bytes"));
}

} // namespace
