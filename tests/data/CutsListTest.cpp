// The list of cuts as it is exported: the columns of the main window, written to CSV and to an
// Excel workbook, by the window's code path and by stumpex-cli alike.
#include "data/CutItems.h"
#include "data/CutsList.h"
#include "model/Cut.h"
#include "platform/values/Error.h"
#include "support/TestSupport.h"
#include "support/XlsReadBack.h"
#include "support/XlsxReadBack.h"

#include <QAbstractTableModel>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>

#include <gtest/gtest.h>

#include <memory>

using namespace stumpex;
using namespace stumpex::test;
using namespace Qt::StringLiterals;

namespace {

// Starts the command-line tool from its build-time path and waits up to a minute. A timeout or an
// abnormal exit returns -1, which matches no expected code, so the caller's assertion fails.
// Otherwise it returns the tool's exit code. Standard error is read only when err is given, after
// the process has finished.
int RunCli(const QStringList& arguments, QString* err = nullptr)
{
    QProcess process;
    process.start(QStringLiteral(STUMPEX_CLI_PATH), arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return -1;
    if (err)
        *err = QString::fromUtf8(process.readAllStandardError());
    return process.exitCode();
}

// Builds a cut with one oak line. Ticket number, dates, year and the location above the
// compartment are fixed, so the two cuts differ only in customer, compartment, calculation date
// and the line's overrun and price. The inspection date is one day before the calculation date,
// which gives the 19.05.2026 expected beside 20.05.2026.
std::unique_ptr<TCut> Cut(const QString& customer, const QString& compartment, const QDate& calcDate,
                          double over, double price)
{
    auto cut = std::make_unique<TCut>();
    cut->Ticket().SetCustomer(customer);
    cut->Ticket().SetNumber(u"АБ-17"_s);
    cut->Ticket().SetIssueDate(QDate(2025, 3, 4));
    cut->Ticket().SetYear(2025);
    cut->Location().SetGPLHO(u"Гродненское ГПЛХО"_s);
    cut->Location().SetForestry(u"Новогрудский лесхоз"_s);
    cut->Location().SetSubForestry(u"Любчанское лесничество"_s);
    cut->Location().SetCompartment(compartment);
    cut->Location().SetStand(u"7а"_s);
    cut->Location().SetCut(u"3"_s);
    cut->SetCalcDate(calcDate);
    cut->Info().SetInspectionDate(calcDate.addDays(-1));
    auto line = std::make_unique<TSpicesItem>();
    line->SetSpices(u"Дуб"_s);
    line->SetAllowed(10);
    // Actual exceeds allowed by over. The tests expect the extra charge to be price divided by
    // allowed times over: 1000 / 10 x 2 = 200 for the first cut, and 123.45 / 10 x 0.5 = 6.1725
    // for the second.
    line->SetActual(10 + over);
    line->SetPrice(Money::FromReal(price));
    cut->AddItem(std::move(line));
    return cut;
}

// Two cuts whose texts carry what a writer must get right: Cyrillic, quotes and the separator.
class CutsListExport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The same document serves both export routes. The window route reads FDocument in memory,
        // while the command-line tool is handed the file saved at FDocumentPath.
        FDocument.NewFile();
        FDocument.AddCut(*Cut(u"ООО «Бор»; цех \"Восток\""_s, u"12"_s, QDate(2026, 5, 20), 2, 1000));
        FDocument.AddCut(*Cut(u"ИП Ёлкин"_s, u"101"_s, QDate(2026, 6, 1), 0.5, 123.45));
        FDocumentPath = FTemp.Path(u"Акт проверки.stx"_s);
        FDocument.SaveToFile(FDocumentPath);
    }

    TempFolder FTemp;
    TDMCuts FDocument;
    QString FDocumentPath;
};

// The cells each cut must give, in the order of the list's columns.
const QStringList ExpectedTitles{u"Лесопользователь"_s, u"ГПЛХО"_s,  u"Лесхоз"_s,    u"Лесничество"_s, u"Квартал"_s,
                                 u"Выдел"_s,            u"Лесосека"_s, u"Номер"_s,   u"Дата"_s,        u"Год"_s,
                                 u"Дата осв."_s,        u"Дата расчета"_s, u"Доначислено"_s};

TEST_F(CutsListExport, CsvQuotesEveryCellAndReadsBackCellForCell)
{
    const QString path = FTemp.Path(u"Экспорт доначислений.csv"_s);
    ExportList(FDocument.DSCuts(), CutsListColumns(), path, ListFormat::Csv);
    const QByteArray bytes = FTemp.Read(u"Экспорт доначислений.csv"_s);
    // The mark is three bytes, and mid(3) drops them before decoding so the first title compares
    // cleanly.
    ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF")) << "UTF-8 with a byte-order mark";
    const QString text = QString::fromUtf8(bytes.mid(3));
    // Each row ends in CRLF, the last one too, so splitting two cuts and a title row gives four
    // pieces, the last of them empty.
    const QStringList lines = text.split(u"\r\n"_s);
    ASSERT_EQ(lines.size(), 4) << "titles, two cuts, and the end of the last line";
    EXPECT_EQ(lines[3], QString());

    // Rebuilds an expected row: every cell in double quotes, inner quotes doubled, cells joined by
    // semicolons. The semicolon inside the first customer's name therefore stays within its cell.
    auto quoted = [](const QStringList& cells) {
        QStringList out;
        for (QString cell : cells)
            out << u'"' + cell.replace(u'"', u"\"\""_s) + u'"';
        return out.join(u';');
    };
    EXPECT_EQ(lines[0], quoted(ExpectedTitles));
    // Money and dates as the grid shows them in the Russian locale.
    EXPECT_EQ(lines[1], quoted({u"ООО «Бор»; цех \"Восток\""_s, u"Гродненское ГПЛХО"_s, u"Новогрудский лесхоз"_s,
                                u"Любчанское лесничество"_s, u"12"_s, u"7а"_s, u"3"_s, u"АБ-17"_s, u"04.03.2025"_s,
                                u"2025"_s, u"19.05.2026"_s, u"20.05.2026"_s, u"200,00"_s}));
    EXPECT_TRUE(lines[2].startsWith(u"\"ИП Ёлкин\";"_s)) << lines[2].toStdString();
    // The CSV shows the extra charge rounded to two places with a decimal comma, so 6.1725 appears
    // as 6,17.
    EXPECT_TRUE(lines[2].endsWith(u";\"6,17\""_s)) << lines[2].toStdString(); // 123.45 / 10 x 0.5
}

TEST_F(CutsListExport, WorkbookKeepsTextsNumbersAndDates)
{
    SKIP_WITHOUT_XLRD();
    const QString path = FTemp.Path(u"Экспорт доначислений.xls"_s);
    ExportList(FDocument.DSCuts(), CutsListColumns(), path, ListFormat::Xls);
    // Each cell comes back as an array: element 0 is the type, 1 the value, 2 the number format.
    const QJsonArray sheets = RunXlsReader({u"cells"_s, path}).value(u"sheets"_s).toArray();
    ASSERT_EQ(sheets.size(), 1);
    const QJsonArray rows = sheets[0].toObject().value(u"rows"_s).toArray();
    // One title row plus the two cuts.
    ASSERT_EQ(rows.size(), 3);

    auto cell = [&](int row, int column) { return rows[row].toArray()[column].toArray(); };
    for (int column = 0; column < ExpectedTitles.size(); ++column)
        EXPECT_EQ(cell(0, column)[1].toString(), ExpectedTitles[column]);
    EXPECT_EQ(cell(1, 0)[0].toString(), u"text"_s);
    EXPECT_EQ(cell(1, 0)[1].toString(), u"ООО «Бор»; цех \"Восток\""_s);
    EXPECT_EQ(cell(2, 0)[1].toString(), u"ИП Ёлкин"_s);
    // Column 4 is the compartment. It must stay text even though it holds only digits.
    EXPECT_EQ(cell(1, 4)[1].toString(), u"12"_s) << "a compartment is text, not a number";
    EXPECT_EQ(cell(1, 8)[0].toString(), u"date"_s);
    EXPECT_EQ(cell(1, 8)[1].toString(), u"2025-03-04"_s);
    EXPECT_EQ(cell(1, 11)[1].toString(), u"2026-05-20"_s);
    EXPECT_EQ(cell(1, 9)[0].toString(), u"number"_s);
    EXPECT_EQ(cell(1, 9)[1].toDouble(), 2025.0);
    EXPECT_EQ(cell(1, 12)[0].toString(), u"number"_s);
    EXPECT_DOUBLE_EQ(cell(1, 12)[1].toDouble(), 200.0);
    // The workbook keeps the full 6.1725. Only its format, #,##0.00, shows two places, unlike the
    // CSV, which writes the rounded text.
    EXPECT_DOUBLE_EQ(cell(2, 12)[1].toDouble(), 6.1725);
    EXPECT_EQ(cell(2, 12)[2].toString(), u"#,##0.00"_s);
}

TEST_F(CutsListExport, CommandLineWritesTheVeryFilesOfTheWindow)
{
    // For each format the same list is written both ways and the files are compared byte for byte.
    // The tool is given no format, only the output name, whose extension decides it.
    for (const auto& [name, format] : {std::pair{u"список.csv"_s, ListFormat::Csv}, std::pair{u"список.xls"_s, ListFormat::Xls}}) {
        const QString byWindow = FTemp.Path(u"окно-"_s + name);
        const QString byCli = FTemp.Path(u"cli-"_s + name);
        ExportList(FDocument.DSCuts(), CutsListColumns(), byWindow, format);
        ASSERT_EQ(RunCli({u"export"_s, FDocumentPath, byCli}), 0) << name.toStdString();
        EXPECT_EQ(FTemp.Read(u"окно-"_s + name), FTemp.Read(u"cli-"_s + name)) << name.toStdString();
    }
}

TEST_F(CutsListExport, Excel2007WorkbookGivesEveryCellTypedUnderFrozenTitles)
{
    SKIP_WITHOUT_OPENPYXL();
    const QString path = FTemp.Path(u"Экспорт доначислений.xlsx"_s);
    ExportList(FDocument.DSCuts(), CutsListColumns(), path, ListFormat::Xlsx);
    const QJsonArray sheets = RunXlsxReader(path).value(u"sheets"_s).toArray();
    ASSERT_EQ(sheets.size(), 1);
    const QJsonObject sheet = sheets[0].toObject();
    // Freezing at A2 keeps the title row fixed above the cuts.
    EXPECT_EQ(sheet.value(u"freeze"_s).toString(), u"A2"_s);

    // An expected cell is type, value, number format and a flag. The flag is true only for the
    // title row.
    const auto text = [](const QString& value) { return QJsonArray{u"text"_s, value, u"General"_s, false}; };
    const auto date = [](const char* iso) { return QJsonArray{u"date"_s, QString::fromLatin1(iso), u"DD.MM.YYYY"_s, false}; };
    const auto number = [](double value, const QString& format) { return QJsonArray{u"number"_s, value, format, false}; };
    QJsonArray titles;
    for (const QString& title : ExpectedTitles)
        titles.append(QJsonArray{u"text"_s, title, u"General"_s, true});
    const QJsonArray expected{
        titles,
        QJsonArray{text(u"ООО «Бор»; цех \"Восток\""_s), text(u"Гродненское ГПЛХО"_s), text(u"Новогрудский лесхоз"_s),
                   text(u"Любчанское лесничество"_s), text(u"12"_s), text(u"7а"_s), text(u"3"_s), text(u"АБ-17"_s),
                   date("2025-03-04"), number(2025, u"General"_s), date("2026-05-19"), date("2026-05-20"),
                   number(200, u"#,##0.00"_s)},
        QJsonArray{text(u"ИП Ёлкин"_s), text(u"Гродненское ГПЛХО"_s), text(u"Новогрудский лесхоз"_s),
                   text(u"Любчанское лесничество"_s), text(u"101"_s), text(u"7а"_s), text(u"3"_s), text(u"АБ-17"_s),
                   date("2025-03-04"), number(2025, u"General"_s), date("2026-05-31"), date("2026-06-01"),
                   number(6.1725, u"#,##0.00"_s)},
    };
    const QJsonArray rows = sheet.value(u"rows"_s).toArray();
    // Row and cell counts are checked first. Cells are then compared as compact JSON, so a
    // mismatch names its row and column and shows both sides.
    ASSERT_EQ(rows.size(), expected.size());
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const QJsonArray row = rows[r].toArray();
        ASSERT_EQ(row.size(), expected[r].toArray().size()) << "row " << r;
        for (qsizetype c = 0; c < row.size(); ++c)
            EXPECT_EQ(QJsonDocument(row[c].toArray()).toJson(QJsonDocument::Compact),
                      QJsonDocument(expected[r].toArray()[c].toArray()).toJson(QJsonDocument::Compact))
                << "cell (" << r << ", " << c << ")";
    }
    // The widths of the list's columns: "Лесопользователь" at 200 pixels is the widest.
    const QJsonArray widths = sheet.value(u"widths"_s).toArray();
    ASSERT_EQ(widths.size(), 13);
    // The widths read back are multiplied by 7 to compare with the list's pixel widths. A
    // tolerance of 7 pixels allows for rounding.
    EXPECT_NEAR(widths[0].toDouble() * 7, 200, 7);
    EXPECT_NEAR(widths[12].toDouble() * 7, 80, 7);
}

TEST_F(CutsListExport, CommandLineWritesTheSameExcel2007CellsAsTheWindow)
{
    SKIP_WITHOUT_OPENPYXL();
    const QString byWindow = FTemp.Path(u"окно.xlsx"_s);
    const QString byCli = FTemp.Path(u"cli.xlsx"_s);
    ExportList(FDocument.DSCuts(), CutsListColumns(), byWindow, ListFormat::Xlsx);
    ASSERT_EQ(RunCli({u"export"_s, FDocumentPath, byCli}), 0);
    // The workbooks carry the time they were made, so their cells are compared, not their bytes.
    const QJsonObject window = RunXlsxReader(byWindow);
    // Requiring three rows in the window's workbook keeps the next comparison from passing on two
    // empty readings.
    EXPECT_EQ(window.value(u"sheets"_s).toArray()[0].toObject().value(u"rows"_s).toArray().size(), 3);
    EXPECT_EQ(RunXlsxReader(byCli), window);
}

TEST_F(CutsListExport, CommandLineRefusesAnUnknownFormatAndAMissingDocument)
{
    QString err;
    // An unknown extension exits with 2 and lists the accepted ones. A missing document exits with
    // 1 and names it.
    EXPECT_EQ(RunCli({u"export"_s, FDocumentPath, FTemp.Path(u"список.txt"_s)}, &err), 2);
    EXPECT_TRUE(err.contains(u".csv, .xls или .xlsx"_s)) << err.toStdString();
    EXPECT_EQ(RunCli({u"export"_s, FTemp.Path(u"нет.stx"_s), FTemp.Path(u"список.csv"_s)}, &err), 1);
    EXPECT_TRUE(err.contains(u"нет.stx"_s)) << err.toStdString();
    // The run against the missing document asked for список.csv, and it must leave no such file.
    EXPECT_FALSE(QFile::exists(FTemp.Path(u"список.csv"_s)));
}

TEST_F(CutsListExport, AFailedExportNamesTheFileAndLeavesTheDocumentAlone)
{
    // The folder does not exist, so writing fails. The thrown Error has to name the file.
    const QString missingFolder = FTemp.Path(u"нет такой папки/список.csv"_s);
    try {
        ExportList(FDocument.DSCuts(), CutsListColumns(), missingFolder, ListFormat::Csv);
        ADD_FAILURE() << "no error";
    } catch (const Error& error) {
        EXPECT_TRUE(error.Message().contains(u"список.csv"_s)) << error.Message().toStdString();
    }
    // The document is untouched: it still has two cuts and is not marked changed.
    EXPECT_EQ(FDocument.CutsTable().Cursor().RecordCount(), 2);
    EXPECT_FALSE(FDocument.Changed());
}

// A list longer than a worksheet holds is refused before a single cell of it is read, and no file
// is made; the same list goes to CSV.
TEST(CutsListLimits, AWorkbookTooLongIsRefusedBeforeTheListIsBuilt)
{
    // A model of many rows that counts what is read from it.
    class CountingModel : public QAbstractTableModel
    {
    public:
        // The model never stores cells. It only reports its row count, so a large list costs
        // nothing until it is read.
        explicit CountingModel(int rows) : FRows(rows) {}
        int rowCount(const QModelIndex& = QModelIndex()) const override { return FRows; }
        int columnCount(const QModelIndex& = QModelIndex()) const override { return 1; }
        QVariant data(const QModelIndex& index, int role) const override
        {
            // Only display and edit reads are counted, so the tests see whether the exporter
            // touched any cell.
            if (role == Qt::DisplayRole || role == Qt::EditRole)
                ++Reads;
            // Each cell's value is simply its row number.
            return index.row();
        }
        QVariant headerData(int, Qt::Orientation orientation, int role) const override
        {
            return orientation == Qt::Horizontal && role == Qt::DisplayRole ? QVariant(u"ID"_s) : QVariant();
        }
        mutable int Reads = 0;

    private:
        int FRows;
    };
    // A single column mapped to the model's ID header is enough to test the limit.
    const std::vector<GridColumn> columns{{u"ID"_s, u"Номер"_s, 50, QString(), FooterKind::None, QString()}};
    TempFolder temp;
    // 65,536 rows is refused for .xls while 65,535 is written below, so the limit falls between
    // these two counts.
    CountingModel tooLong(65536);
    try {
        ExportList(tooLong, columns, temp.Path(u"список.xls"_s), ListFormat::Xls);
        ADD_FAILURE() << "no error";
    } catch (const Error& error) {
        // Only the start of the message is checked, since the rest of the count may be formatted
        // in different ways.
        EXPECT_TRUE(error.Message().startsWith(u"В списке 65"_s)) << error.Message().toStdString();
        EXPECT_TRUE(error.Message().endsWith(u"Экспортируйте список в книгу Excel 2007 (.xlsx) или в CSV."_s)) << error.Message().toStdString();
    }
    // Zero reads shows the refusal comes from the row count alone. The empty folder shows no
    // partial file was left.
    EXPECT_EQ(tooLong.Reads, 0);
    EXPECT_TRUE(FilesIn(temp.Path()).isEmpty());

    // CSV has no such limit, and every row is read at least once.
    ExportList(tooLong, columns, temp.Path(u"список.csv"_s), ListFormat::Csv);
    EXPECT_GE(tooLong.Reads, 65536);
    CountingModel fits(65535);
    ExportList(fits, columns, temp.Path(u"список.xls"_s), ListFormat::Xls);
    // Only the CSV and the .xls of the fitting list exist. The refused workbook left nothing
    // behind.
    EXPECT_EQ(FilesIn(temp.Path()), (QStringList{u"список.csv"_s, u"список.xls"_s}));
}

} // namespace
