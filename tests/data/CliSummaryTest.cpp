// stumpex-cli summary: many documents in one workbook, read back by an independent reader; the
// documents that can't be read, --strict, folders and the text form.
#include "CliRun.h"
#include "SummaryTestSupport.h"
#include "data/SummaryExport.h"
#include "support/XlsxReadBack.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>

using namespace stumpex;
using namespace stumpex::test;
using namespace Qt::StringLiterals;

namespace {

// Each helper builds a cell as [kind, value, format, bold], the shape the workbook reader reports
// cells in.
QJsonArray Text(const QString& value, bool bold = false)
{
    return {u"text"_s, value, u"General"_s, bold};
}

QJsonArray Number(double value, const QString& format = u"General"_s, bool bold = false)
{
    return {u"number"_s, value, format, bold};
}

// Dates are always compared as ISO text with the DD.MM.YYYY format and no bold.
QJsonArray Date(const char* iso)
{
    return {u"date"_s, QString::fromLatin1(iso), u"DD.MM.YYYY"_s, false};
}

// Compares a sheet cell by cell; numbers to the precision of their sums.
void ExpectRows(const QJsonObject& sheet, const std::vector<QJsonArray>& expected)
{
    const QJsonArray rows = sheet.value(u"rows"_s).toArray();
    ASSERT_EQ(rows.size(), static_cast<qsizetype>(expected.size())) << sheet.value(u"name"_s).toString().toStdString();
    for (std::size_t r = 0; r < expected.size(); ++r) {
        const QJsonArray row = rows[static_cast<qsizetype>(r)].toArray();
        ASSERT_EQ(row.size(), expected[r].size()) << "row " << r;
        for (qsizetype c = 0; c < row.size(); ++c) {
            const QJsonArray want = expected[r][c].toArray();
            const QJsonArray got = row[c].toArray();
            // An empty expected cell means the reader must report no cell at all (null).
            if (want.isEmpty()) {
                EXPECT_TRUE(row[c].isNull()) << "row " << r << " cell " << c;
                continue;
            }
            // A number cell of the expected four-element shape is compared to within 1e-9, so
            // binary rounding of sums passes. Any other shape falls through to an exact
            // comparison, which prints both cells.
            if (want[0] == u"number"_s && got.size() == 4) {
                EXPECT_EQ(got[0], want[0]);
                EXPECT_NEAR(got[1].toDouble(), want[1].toDouble(), 1e-9) << "row " << r << " cell " << c;
                EXPECT_EQ(got[2], want[2]) << "row " << r << " cell " << c;
                EXPECT_EQ(got[3], want[3]) << "row " << r << " cell " << c;
                continue;
            }
            EXPECT_EQ(QJsonDocument(got).toJson(QJsonDocument::Compact),
                      QJsonDocument(want).toJson(QJsonDocument::Compact))
                << "row " << r << " cell " << c;
        }
    }
}

class CliSummaryTest : public ::testing::Test
{
protected:
    TempFolder FTemp;
    SummaryFixture FDocs{FTemp};
};

TEST_F(CliSummaryTest, AWorkbookOfThreeSheetsReadsBackCellForCell)
{
    SKIP_WITHOUT_OPENPYXL();
    const QString blank = FTemp.Write(u"без лесосек.stx"_s, Document(2, {}, {}));
    const QString out = FTemp.Path(u"Сводка.xlsx"_s);
    const CliRun run = RunCli({u"summary"_s, out, FDocs.Spring, FDocs.Summer, blank});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
    // The total is 1000 + 250.51 + 333.33 + 0 = 1583.84. The document with no cuts still counts
    // among the three.
    EXPECT_EQ(QString::fromUtf8(run.out), u"Документов: 3\nЛесосек: 4\nДоначислено всего: 1\u00A0583,84\n"_s);

    const QJsonArray sheets = RunXlsxReader(out).value(u"sheets"_s).toArray();
    ASSERT_EQ(sheets.size(), 3);
    EXPECT_EQ(sheets[0].toObject().value(u"name"_s).toString(), u"Лесосеки"_s);
    EXPECT_EQ(sheets[1].toObject().value(u"name"_s).toString(), u"Итоги"_s);
    EXPECT_EQ(sheets[2].toObject().value(u"name"_s).toString(), u"Породы"_s);
    // Every sheet freezes its title row.
    for (const auto& sheet : sheets)
        EXPECT_EQ(sheet.toObject().value(u"freeze"_s).toString(), u"A2"_s);

    QJsonArray titles;
    for (const QString& title : {u"Документ"_s, u"Лесопользователь"_s, u"ГПЛХО"_s, u"Лесхоз"_s, u"Лесничество"_s,
                                 u"Квартал"_s, u"Выдел"_s, u"Лесосека"_s, u"Номер"_s, u"Дата"_s, u"Год"_s,
                                 u"Дата осв."_s, u"Дата расчета"_s, u"Доначислено"_s})
        titles.append(Text(title, true));
    // Every cut row shares the same fixed fields; only the document, customer, forestry, district,
    // inspection date and charge vary.
    const auto cut = [](const QString& document, const QString& customer, const QString& forestry,
                        const QString& district, const char* inspected, double toPay) {
        return QJsonArray{Text(document), Text(customer), Text(u"Гомельское"_s), Text(forestry), Text(district),
                          Text(u"12"_s), Text(u"7"_s), Text(u"3"_s), Text(u"45"_s), Date("2024-01-10"),
                          Number(2023), Date(inspected), Date("2024-01-11"), Number(toPay, u"#,##0.00"_s)};
    };
    // The version-1 document has no inspection date of its own: it is read as its calculation date.
    ExpectRows(sheets[0].toObject(),
               {titles,
                cut(u"весна.stx"_s, u"ООО «Бор»"_s, u"Речицкий"_s, u"Бабчинское"_s, "2024-01-12", 1000),
                cut(u"весна.stx"_s, u"ИП Ёлкин"_s, u"Речицкий"_s, u"Холмечское"_s, "2024-01-12", 250.51),
                cut(u"лето.stx"_s, u"ОАО «Древмаркет»"_s, u"Гомельский"_s, u"Ченковское"_s, "2024-01-11", 333.33),
                cut(u"лето.stx"_s, u"ООО «Бор»"_s, u"Речицкий"_s, u"Бабчинское"_s, "2024-01-11", 0)});

    // An empty name stands for a null cell, as in the grand total's blank district.
    const auto totals = [](const QString& forestry, const QString& district, int cuts, double over, double toPay) {
        return QJsonArray{forestry.isEmpty() ? QJsonArray() : Text(forestry),
                          district.isEmpty() ? QJsonArray() : Text(district), Number(cuts, u"#,##0"_s),
                          Number(over, u"#,##0.###"_s), Number(toPay, u"#,##0.00"_s)};
    };
    // Rows go by enterprise and then by district, each enterprise followed by its subtotal.
    // Речицкий's over is 20.001 + 5.5 = 25.501 and its charge is 1000 + 250.51 = 1250.51; adding
    // Гомельский gives 28.501 and 1583.84.
    ExpectRows(sheets[1].toObject(),
               {QJsonArray{Text(u"Лесхоз"_s, true), Text(u"Лесничество"_s, true), Text(u"Лесосек"_s, true),
                           Text(u"Превышение"_s, true), Text(u"Доначислено"_s, true)},
                totals(u"Гомельский"_s, u"Ченковское"_s, 1, 3, 333.33),
                totals(u"Гомельский"_s, u"Итого по лесхозу"_s, 1, 3, 333.33),
                totals(u"Речицкий"_s, u"Бабчинское"_s, 2, 20.001, 1000),
                totals(u"Речицкий"_s, u"Холмечское"_s, 1, 5.5, 250.51),
                totals(u"Речицкий"_s, u"Итого по лесхозу"_s, 3, 25.501, 1250.51),
                totals(u"Итого"_s, QString(), 4, 28.501, 1583.84),
                QJsonArray{QJsonArray(), QJsonArray(), QJsonArray(), QJsonArray(), QJsonArray()},
                QJsonArray{Text(SummaryRoundingNote), QJsonArray(), QJsonArray(), QJsonArray(), QJsonArray()}});

    // A code of 0 leaves the code cell empty, which only the total row uses.
    const auto species = [](const QString& name, int code, double allowed, double actual, double over, double toPay) {
        return QJsonArray{Text(name), code ? Number(code) : QJsonArray(), Number(allowed, u"#,##0.000"_s),
                          Number(actual, u"#,##0.000"_s), Number(over, u"#,##0.000"_s), Number(toPay, u"#,##0.00"_s)};
    };
    // The species sums have to agree with the totals sheet: allowed 1 + 10 + 108 = 119, over 0.001
    // + 4 + 24.5 = 28.501, and charge 0 + 200.51 + 1383.33 = 1583.84.
    ExpectRows(sheets[2].toObject(),
               {QJsonArray{Text(u"Порода"_s, true), Text(u"Код"_s, true), Text(u"Разрешено"_s, true),
                           Text(u"Заготовлено"_s, true), Text(u"Превышение"_s, true), Text(u"К оплате"_s, true)},
                species(u"Дуб"_s, 100500, 1, 1.001, 0.001, 0), species(u"Ель"_s, 100200, 10, 14, 4, 200.51),
                species(u"Сосна"_s, 100100, 108, 132.5, 24.5, 1383.33),
                species(u"Итого"_s, 0, 119, 147.501, 28.501, 1583.84)});
}

TEST_F(CliSummaryTest, TheTextFormHoldsTheListOfCutsOnly)
{
    const QString out = FTemp.Path(u"Сводка.csv"_s);
    const CliRun run = RunCli({u"summary"_s, out, FDocs.Summer});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    const QByteArray bytes = FTemp.Read(u"Сводка.csv"_s);
    // The CSV form starts with a UTF-8 byte-order mark, which is stripped before the lines are
    // split.
    ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    const QStringList lines = QString::fromUtf8(bytes.mid(3)).split(u"\r\n"_s);
    // The trailing CRLF leaves an empty last piece, so a title and two cuts split into four.
    ASSERT_EQ(lines.size(), 4) << "titles, two cuts and the end of the last line";
    EXPECT_TRUE(lines[0].startsWith(u"\"Документ\";\"Лесопользователь\";\"ГПЛХО\";"_s)) << lines[0].toStdString();
    // Every field is quoted and separated by semicolons, dates are DD.MM.YYYY and money uses a
    // decimal comma.
    EXPECT_EQ(lines[1], u"\"лето.stx\";\"ОАО «Древмаркет»\";\"Гомельское\";\"Гомельский\";\"Ченковское\";\"12\";"
                        u"\"7\";\"3\";\"45\";\"10.01.2024\";\"2023\";\"11.01.2024\";\"11.01.2024\";\"333,33\""_s);
    EXPECT_TRUE(lines[2].endsWith(u";\"0,00\""_s)) << lines[2].toStdString();
}

TEST_F(CliSummaryTest, AnUnreadableDocumentIsNamedLeftOutAndFailsTheRun)
{
    const QByteArray whole = FTemp.Read(u"весна.stx"_s);
    // Cutting 40 bytes off the end leaves spring unreadable, while summer stays intact.
    const QString damaged = FTemp.Write(u"обрыв.stx"_s, whole.left(whole.size() - 40));
    const QString out = FTemp.Path(u"Сводка.csv"_s);
    const CliRun run = RunCli({u"summary"_s, out, damaged, FDocs.Summer});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.err.contains(u"Пропущен «%1»: "_s.arg(damaged))) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(u"повреждён"_s)) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(u"Пропущено документов: 1"_s)) << run.err.toStdString();
    // What could be read is written.
    const QStringList lines = QString::fromUtf8(FTemp.Read(u"Сводка.csv"_s).mid(3)).split(u"\r\n"_s);
    // The output holds the title, summer's two cuts and the empty piece after the last CRLF.
    EXPECT_EQ(lines.size(), 4);
    EXPECT_TRUE(run.out.contains("Документов: 1")) << run.out.toStdString();
}

TEST_F(CliSummaryTest, StrictOrNothingReadWritesNothingAndKeepsAnOlderFile)
{
    const QString missing = FTemp.Path(u"нет.stx"_s);
    const QString out = FTemp.Write(u"Сводка.xlsx"_s, "старая сводка");
    const struct
    {
        QStringList arguments;
        QString says;
    } cases[] = {
        {{u"summary"_s, u"--strict"_s, out, FDocs.Spring, missing}, u"--strict"_s},
        {{u"summary"_s, out, FDocs.Spring, u"--strict"_s, missing}, u"--strict"_s},
        {{u"summary"_s, out, missing}, u"Ни один документ не прочитан"_s},
        {{u"summary"_s, out, FTemp.Path(u"пустая папка"_s)}, u"Ни один документ не прочитан"_s},
    };
    // The folder must exist before the loop, so the last case reads an empty folder and not a
    // missing path.
    QDir().mkpath(FTemp.Path(u"пустая папка"_s));
    for (const auto& c : cases) {
        const CliRun run = RunCli(c.arguments);
        EXPECT_EQ(run.status, 1) << c.arguments.join(u' ').toStdString();
        EXPECT_TRUE(run.err.contains(c.says)) << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
        // Each failure leaves the old file's bytes exactly as they were.
        EXPECT_EQ(FTemp.Read(u"Сводка.xlsx"_s), QByteArray("старая сводка"));
    }
    // All read: --strict changes nothing.
    const CliRun run = RunCli({u"summary"_s, u"--strict"_s, out, FDocs.Spring});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    // With everything read, --strict lets the summary replace the old file.
    EXPECT_NE(FTemp.Read(u"Сводка.xlsx"_s), QByteArray("старая сводка"));
}

TEST_F(CliSummaryTest, AFolderArgumentReadsItsDocumentsByName)
{
    const QString folder = FTemp.Path(u"квартал"_s);
    QDir().mkpath(folder);
    // The files are copied in the reverse of their name order, so the order in the output comes
    // from sorting by name and not from creation.
    ASSERT_TRUE(QFile::copy(FDocs.Summer, folder + u"/2-лето.stx"_s));
    ASSERT_TRUE(QFile::copy(FDocs.Spring, folder + u"/1-весна.stx"_s));
    const QString out = FTemp.Path(u"Сводка.csv"_s);
    const CliRun run = RunCli({u"summary"_s, out, folder});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    QStringList documents;
    // The first line holds the titles; the first field of each remaining line, quotes included,
    // names the document.
    for (const QString& line : QString::fromUtf8(FTemp.Read(u"Сводка.csv"_s).mid(3)).split(u"\r\n"_s).mid(1))
        if (!line.isEmpty())
            documents << line.section(u';', 0, 0);
    EXPECT_EQ(documents, QStringList({u"\"1-весна.stx\""_s, u"\"1-весна.stx\""_s, u"\"2-лето.stx\""_s,
                                      u"\"2-лето.stx\""_s}));
}

TEST_F(CliSummaryTest, AWrongCommandLineIsAUsageError)
{
    const struct
    {
        QStringList arguments;
        QString says;
    } cases[] = {
        {{u"summary"_s}, u"stumpex-cli summary"_s},
        {{u"summary"_s, FTemp.Path(u"Сводка.xlsx"_s)}, u"stumpex-cli summary"_s},
        {{u"summary"_s, FTemp.Path(u"Сводка.xls"_s), FDocs.Spring}, u".xlsx или .csv"_s},
        {{u"summary"_s, FDocs.Spring, FDocs.Summer}, u".xlsx или .csv"_s},
    };
    for (const auto& c : cases) {
        const CliRun run = RunCli(c.arguments);
        EXPECT_EQ(run.status, 2) << c.arguments.join(u' ').toStdString();
        EXPECT_TRUE(run.err.contains(c.says)) << run.err.toStdString();
    }
    // The document has to keep its leading STX1 bytes, which proves it was never overwritten.
    EXPECT_EQ(FTemp.Read(u"весна.stx"_s).left(4), QByteArray("STX1")) << "a document is never taken for the output";
}

TEST_F(CliSummaryTest, AnEmptyFileIsNoDocumentWithOrWithoutStrict)
{
    const QString empty = FTemp.Write(u"пустой.stx"_s, QByteArray());
    const QString out = FTemp.Write(u"Сводка.csv"_s, "старая сводка");
    const struct
    {
        bool strict;
        QString says;
        bool written;
    } cases[] = {{false, u"сводка записана без них"_s, true}, {true, u"с --strict сводка не записана"_s, false}};
    for (const auto& c : cases) {
        // The old content is restored each pass, so the strict case sees it even after the other
        // case has written the file.
        FTemp.Write(u"Сводка.csv"_s, "старая сводка");
        QStringList arguments{u"summary"_s};
        if (c.strict)
            arguments << u"--strict"_s;
        arguments << out << FDocs.Spring << empty;
        const CliRun run = RunCli(arguments);
        // Both modes exit with 1; they differ in whether the rest of the documents is written.
        EXPECT_EQ(run.status, 1) << c.strict;
        EXPECT_TRUE(run.err.contains(u"Пропущен «%1»: Файл «%1» не является документом Таксомера."_s.arg(empty)))
            << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(c.says)) << run.err.toStdString();
        const QByteArray bytes = FTemp.Read(u"Сводка.csv"_s);
        if (c.written)
            EXPECT_EQ(QString::fromUtf8(bytes).count(u"\"весна.stx\""_s), 2) << bytes.toStdString();
        else
            EXPECT_EQ(bytes, QByteArray("старая сводка"));
    }
}

TEST_F(CliSummaryTest, APipeInAFolderIsNamedAmongTheSkipped)
{
    const QString folder = FTemp.Path(u"общая"_s);
    QDir().mkpath(folder);
    ASSERT_TRUE(QFile::copy(FDocs.Spring, folder + u"/1-весна.stx"_s));
    const QString pipe = folder + u"/2-труба.stx"_s;
    // A FIFO in the folder must be skipped as not a regular file. Reading it would block until
    // RunProgram's sixty-second wait gave up.
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0) << std::strerror(errno);
    const QString out = FTemp.Path(u"Сводка.csv"_s);
    // Read, the pipe would wait for a writer for ever: the run would not end.
    const CliRun run = RunCli({u"summary"_s, out, folder});
    EXPECT_EQ(run.status, 1) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(u"Пропущен «%1»: "_s.arg(pipe))) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(u"не обычный файл"_s)) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains("Документов: 1")) << run.out.toStdString();
}

TEST_F(CliSummaryTest, MoreCutsThanAWorksheetHoldsAreRefusedBeforeAnyDocumentIsRead)
{
    // Two documents whose headers announce 600 000 cuts each, as long as such documents would be
    // but with nothing written in them (sparse files take no room on the disk): read, every cut
    // would be a record of zeros.
    const auto announcing = [&](const QString& name, qint32 cuts) {
        QByteArray head("STX1");
        // Each value is appended as four bytes, least significant first.
        const auto number = [&head](qint32 value) {
            for (int shift = 0; shift < 32; shift += 8)
                head.append(static_cast<char>(value >> shift & 0xFF));
        };
        number(0);
        number(2);
        head.append(20, '\0');
        head.append("TBL1");
        number(cuts);
        const QString path = FTemp.Write(name, head);
        QFile file(path);
        // Resizing extends the file with zeros to the length that many records would take, without
        // writing them.
        EXPECT_TRUE(file.resize(head.size() + qint64(cuts) * 200));
        return path;
    };
    const QString first = announcing(u"первый.stx"_s, 600'000);
    const QString second = announcing(u"второй.stx"_s, 600'000);
    const QString out = FTemp.Path(u"Сводка.xlsx"_s);
    const CliRun run = RunCli({u"summary"_s, out, first, second, FDocs.Spring});
    EXPECT_EQ(run.status, 1);
    // The row limit is printed with no-break spaces between digit groups.
    EXPECT_TRUE(run.err.contains(u"не более 1\u00A0048\u00A0575 строк"_s)) << run.err.toStdString();
    // 600 000 × 2 + 2 cuts of spring = 1 200 002. The count comes from the headers alone, so no
    // progress line for a document appears.
    EXPECT_TRUE(run.err.contains(u"1\u00A0200\u00A0002 лесосек: сводка не построена"_s)) << run.err.toStdString();
    EXPECT_FALSE(run.err.contains(u"Документ 1 из"_s)) << "no document was read";
    // The refusal comes before any output is created.
    EXPECT_FALSE(QFile::exists(out));
}

TEST_F(CliSummaryTest, TheRowsOfEitherFormAddUpToThePrintedTotal)
{
    SKIP_WITHOUT_OPENPYXL();
    // Half a kopeck three times: the rows show 0,01 each, the total is their sum.
    const QString halves = FTemp.Write(u"полкопейки.stx"_s,
                                       Document(2,
                                                {SummaryCut(1, u"Речицкий"_s, u"Бабчинское"_s, 1, 50, u"X"_s),
                                                 SummaryCut(2, u"Речицкий"_s, u"Бабчинское"_s, 1, 50, u"X"_s),
                                                 SummaryCut(3, u"Речицкий"_s, u"Холмечское"_s, 1, 50, u"X"_s)},
                                                {}));
    const QString csv = FTemp.Path(u"Сводка.csv"_s);
    const CliRun run = RunCli({u"summary"_s, csv, halves});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    // Each half-kopeck rounds to 0,01 on its row, and the total is the sum of the rounded rows,
    // 0,03. Rounding the exact sum of 0,015 would give 0,02 instead.
    EXPECT_TRUE(run.out.contains("Доначислено всего: 0,03")) << run.out.toStdString();
    const QStringList lines = QString::fromUtf8(FTemp.Read(u"Сводка.csv"_s).mid(3)).split(u"\r\n"_s);
    // The output holds the title, three cuts and the empty piece after the last CRLF.
    ASSERT_EQ(lines.size(), 5);
    for (int line = 1; line <= 3; ++line)
        EXPECT_TRUE(lines[line].endsWith(u";\"0,01\""_s)) << lines[line].toStdString();

    const QString xlsx = FTemp.Path(u"Сводка.xlsx"_s);
    ASSERT_EQ(RunCli({u"summary"_s, xlsx, halves}).status, 0);
    const QJsonArray sheets = RunXlsxReader(xlsx).value(u"sheets"_s).toArray();
    ASSERT_EQ(sheets.size(), 3);
    double listed = 0;
    const QJsonArray list = sheets[0].toObject().value(u"rows"_s).toArray();
    ASSERT_EQ(list.size(), 4);
    for (qsizetype row = 1; row < list.size(); ++row)
        listed += list[row].toArray().last().toArray().at(1).toDouble();
    EXPECT_NEAR(listed, 0.03, 1e-12) << "the list's values are the charges as billed";
    const QJsonArray totals = sheets[1].toObject().value(u"rows"_s).toArray();
    ASSERT_EQ(totals.size(), 7) << "titles, two districts, the enterprise, the total, an empty row, the note";
    // totals[1] is Бабчинское with two cuts at 0,01, and totals[4] is the grand total of all
    // three.
    EXPECT_NEAR(totals[1].toArray()[4].toArray()[1].toDouble(), 0.02, 1e-12);
    EXPECT_NEAR(totals[4].toArray()[4].toArray()[1].toDouble(), 0.03, 1e-12);
    EXPECT_TRUE(totals[6].toArray()[0].toArray()[1].toString().contains(u"округлены до копейки"_s));
}

} // namespace
