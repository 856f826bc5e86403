// Excel 2007 workbooks read back with openpyxl: every cell with its type, number format and
// weight, the frozen row of titles and the column widths; lists beyond the old row limit; and a
// failure that leaves the old file as it was.
#include "platform/sheet/SheetRows.h"
#include "platform/sheet/XlsWriter.h"
#include "platform/sheet/XlsxWriter.h"
#include "platform/values/Error.h"
#include "support/PythonReader.h"
#include "support/TestSupport.h"
#include "support/XlsxReadBack.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace stumpex;
using stumpex::test::PythonHasModule;
using stumpex::test::RunPythonJson;
using stumpex::test::RunXlsxReader;
using stumpex::test::TempFolder;
using namespace Qt::StringLiterals;

namespace {

// Builds a text cell whose value and the text the grid shows are one and the same string.
SheetCell Text(const QString& text)
{
    return {text, text};
}

// Builds a number cell that also carries the text the grid shows for it. The tests expect that
// text back when the value is not finite, for example NaN shown as "НЕ ЧИСЛО".
SheetCell Number(double value, const QString& shown)
{
    return {value, shown};
}

// Builds a date cell whose shown text is day.month.year, so 4 March 2025 gives "04.03.2025". For
// 30 December 1899 the workbook gets "30.12.1899" as text instead of a date.
SheetCell Date(const QDate& date)
{
    return {date, date.toString(u"dd.MM.yyyy"_s)};
}

// Builds the [kind, value, format, bold] array that the reader gives for each cell. Bold defaults
// to false because only the title row is expected bold.
QJsonValue Cell(const QString& kind, const QJsonValue& value, const QString& format, bool bold = false)
{
    return QJsonArray{kind, value, format, bold};
}

// Wraps the value in an array because QJsonDocument holds only an object or an array. Comparing
// the compact text compares kind and value together, so 2025 and "2025" differ, and a mismatch
// prints as readable JSON.
QString Json(const QJsonValue& value)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact));
}

// Uses EXPECT rather than ASSERT because gtest's ASSERT macros return void and can't leave a
// function that returns a value.
QJsonObject OnlySheet(const QString& fileName)
{
    const QJsonArray sheets = RunXlsxReader(fileName).value(u"sheets"_s).toArray();
    EXPECT_EQ(sheets.size(), 1);
    return sheets.first().toObject();
}

} // namespace

TEST(XlsxWriter, EveryCellComesBackWithItsTypeAndFormatUnderBoldFrozenTitles)
{
    SKIP_WITHOUT_OPENPYXL();
    const QString money = u"#,##0.00"_s;
    const QString volume = u"#,##0.###"_s;
    Sheet sheet;
    sheet.Name = u"Лесосеки: 2025/26"_s;
    // Each column is {title, number format, width in pixels}. The year column has width 0 and no
    // format, so its numbers come back as General and its width is left out of the check below.
    sheet.Columns = {{u"Лесопользователь"_s, {}, 200}, {u"Дата"_s, {}, 68}, {u"Год"_s, {}, 0},
                     {u"Доначислено"_s, money, 80}, {u"Превышение"_s, volume, 80}};
    const double nan = std::numeric_limits<double>::quiet_NaN();
    sheet.Rows = {
        {Text(u"ООО «Бор»; \"кавычки\"\nвторая строка"_s), Date(QDate(2025, 3, 4)), Number(2025, u"2025"_s),
         Number(1234567.89, u"1 234 567,89"_s), Number(2.125, u"2,125"_s)},
        // An empty cell stays empty; a date before 1900 and a number that isn't finite keep the
        // text the grid shows.
        {SheetCell{}, Date(QDate(1899, 12, 30)), Number(nan, u"НЕ ЧИСЛО"_s), Number(-0.5, u"-0,50"_s),
         Number(0, u"0"_s)},
        {Text(u"ИП Дубов"_s), Date(QDate(1900, 3, 1)), Number(1999, u"1999"_s), Number(0.01, u"0,01"_s),
         Number(1e-3, u"0,001"_s)},
    };
    TempFolder temp;
    const QString path = temp.Path(u"Экспорт доначислений.xlsx"_s);
    // Takes the sheet's first row as bold titles and freezes the sheet below them, which is why
    // the sheet reads back frozen at A2.
    WriteXlsx(sheet, path);

    const QJsonObject read = OnlySheet(path);
    EXPECT_EQ(read.value(u"name"_s).toString(), u"Лесосеки_ 2025_26"_s);
    EXPECT_EQ(read.value(u"freeze"_s).toString(), u"A2"_s) << "the titles stay in view";

    // The expected formats come from ExcelNumberFormat itself, so the test checks that the writer
    // and that function agree, not a literal Excel format string.
    const QString moneyFormat = ExcelNumberFormat(money);
    const QString volumeFormat = ExcelNumberFormat(volume);
    const QString general = u"General"_s;
    const QString dateFormat = u"DD.MM.YYYY"_s;
    // The expected rows start with the title row in bold General text. The empty cell reads back
    // as a JSON null, and the date before 1900 and the NaN read back as the text the grid shows,
    // in General format.
    const std::vector<std::vector<QJsonValue>> expected{
        {Cell(u"text"_s, u"Лесопользователь"_s, general, true), Cell(u"text"_s, u"Дата"_s, general, true),
         Cell(u"text"_s, u"Год"_s, general, true), Cell(u"text"_s, u"Доначислено"_s, general, true),
         Cell(u"text"_s, u"Превышение"_s, general, true)},
        {Cell(u"text"_s, u"ООО «Бор»; \"кавычки\"\nвторая строка"_s, general),
         Cell(u"date"_s, u"2025-03-04"_s, dateFormat), Cell(u"number"_s, 2025, general),
         Cell(u"number"_s, 1234567.89, moneyFormat), Cell(u"number"_s, 2.125, volumeFormat)},
        {QJsonValue(), Cell(u"text"_s, u"30.12.1899"_s, general), Cell(u"text"_s, u"НЕ ЧИСЛО"_s, general),
         Cell(u"number"_s, -0.5, moneyFormat), Cell(u"number"_s, 0, volumeFormat)},
        {Cell(u"text"_s, u"ИП Дубов"_s, general), Cell(u"date"_s, u"1900-03-01"_s, dateFormat),
         Cell(u"number"_s, 1999, general), Cell(u"number"_s, 0.01, moneyFormat),
         Cell(u"number"_s, 1e-3, volumeFormat)},
    };
    const QJsonArray rows = read.value(u"rows"_s).toArray();
    // ASSERT here so that the indexing in the loop stays within the rows that were read.
    ASSERT_EQ(rows.size(), static_cast<qsizetype>(expected.size()));
    for (std::size_t r = 0; r < expected.size(); ++r) {
        const QJsonArray row = rows[static_cast<qsizetype>(r)].toArray();
        ASSERT_EQ(row.size(), static_cast<qsizetype>(expected[r].size())) << "row " << r;
        for (std::size_t c = 0; c < expected[r].size(); ++c)
            EXPECT_EQ(Json(row[static_cast<qsizetype>(c)]), Json(expected[r][c])) << "cell (" << r << ", " << c << ")";
    }

    // Widths in characters of the default font, 7 pixels each: within one character of the grid's.
    const QJsonArray widths = read.value(u"widths"_s).toArray();
    // One width per column, all five, including the one given 0 pixels.
    ASSERT_EQ(widths.size(), 5);
    for (int column : {0, 1, 3, 4}) {
        const int pixels = sheet.Columns[static_cast<std::size_t>(column)].Width;
        // The read width counts characters of 7 pixels each and may be off by up to one character.
        // For example, 200 pixels should read back near 28.6 characters.
        EXPECT_NEAR(widths[column].toDouble() * 7, pixels, 7) << "column " << column;
    }
    // Widths keep their order: the 200-pixel column stays wider than the 80-pixel one.
    EXPECT_GT(widths[0].toDouble(), widths[3].toDouble());
}

// A workbook keeps texts as texts: what would start a formula in a CSV file is written as it
// stands (no apostrophe) and is no formula; negative numbers stay numbers.
TEST(XlsxWriter, TextsThatLookLikeFormulasStayTextsAsTheyStand)
{
    SKIP_WITHOUT_OPENPYXL();
    Sheet sheet;
    sheet.Columns = {{u"Текст"_s, {}, 0}, {u"Число"_s, {}, 0}};
    // Each text begins with =, -, @, + or a tab followed by =, the starts a CSV reader would take
    // as a formula.
    const QString texts[] = {u"=1+2"_s, u"-2+3"_s, u"@SUM(A1)"_s, u"+7"_s, u"\t=1"_s};
    const double numbers[] = {-5, -0.5, 3, 0, 1};
    for (int i = 0; i < 5; ++i)
        sheet.Rows.push_back({Text(texts[i]), Number(numbers[i], QString::number(numbers[i]))});
    TempFolder temp;
    const QString path = temp.Path(u"формулы.xlsx"_s);
    WriteXlsx(sheet, path);
    const QJsonArray rows = OnlySheet(path).value(u"rows"_s).toArray();
    // Six rows: the titles plus the five written.
    ASSERT_EQ(rows.size(), 6);
    for (int i = 0; i < 5; ++i) {
        // i + 1 skips the title row.
        const QJsonArray row = rows[i + 1].toArray();
        EXPECT_EQ(Json(row[0]), Json(Cell(u"text"_s, texts[i], u"General"_s))) << "row " << i + 1;
        EXPECT_EQ(Json(row[1]), Json(Cell(u"number"_s, numbers[i], u"General"_s))) << "row " << i + 1;
    }
}

TEST(XlsxWriter, AListBeyondTheOldRowLimitIsWrittenWhole)
{
    SKIP_WITHOUT_OPENPYXL();
    Sheet sheet;
    sheet.Columns = {{u"Номер"_s, {}, 0}, {u"Лесосека"_s, {}, 0}};
    // From the comment's 70,000, MaxXlsRows is 65,536, so the list runs 4,464 rows past the limit
    // of the older format.
    const int count = MaxXlsRows + 4464; // 70,000 rows
    for (int i = 1; i <= count; ++i)
        sheet.Rows.push_back({Number(i, QString::number(i)), Text(u"Лесосека %1"_s.arg(i))});
    TempFolder temp;
    const QString path = temp.Path(u"большой.xlsx"_s);
    WriteXlsx(sheet, path);
    const QJsonArray rows = OnlySheet(path).value(u"rows"_s).toArray();
    // One more row than the data because the title row comes first.
    ASSERT_EQ(rows.size(), count + 1);
    for (int i = 1; i <= count; ++i) {
        const QJsonArray row = rows[i].toArray();
        // Stops at the first wrong row so that a broken file reports one failure, not tens of
        // thousands.
        if (row[0].toArray()[1].toInt() != i || row[1].toArray()[1].toString() != u"Лесосека %1"_s.arg(i)) {
            ADD_FAILURE() << "row " << i << " reads " << Json(row).toStdString();
            break;
        }
    }
}

// Texts the markup must protect come back as they were; several lists make a workbook of several
// sheets, a repeated name made unique.
TEST(XlsxWriter, TextsComeBackAsTheyWereAndSeveralListsMakeSeveralSheets)
{
    SKIP_WITHOUT_OPENPYXL();
    // One character outside the Basic Multilingual Plane, held as two UTF-16 units. Both must come
    // back together.
    const QString pair = u"ель "_s + QChar(0xD83C) + QChar(0xDF32);
    // The texts cover XML's special characters, leading and trailing spaces, all three kinds of
    // line break plus a tab, text shaped like the workbook's _xHHHH_ escape, CDATA markers, and a
    // control character.
    const QStringList texts{u"a & b < c > d \"e\" 'f'"_s, u"  с пробелами  "_s,
                            u"строка\nвторая\r\nтретья\rчетвёртая\tтаб"_s, pair, u"_x0041_ и _x00_"_s,
                            u"]]> <![CDATA["_s, u"управляющий \x01 знак"_s};
    Sheet first;
    first.Name = u"Доначисления"_s;
    first.Columns = {{u"Текст"_s, {}, 0}, {u"Число"_s, u"#,##0.00"_s, 0}};
    for (const QString& text : texts)
        first.Rows.push_back({Text(text), Number(texts.indexOf(text) + 0.5, QString())});
    Sheet second;
    second.Name = u"Доначисления"_s;
    second.Columns = {{u"Только числа"_s, u"0.000"_s, 0}};
    // 1/3 needs every digit of a double to survive, and -2e-9 needs its exponent to survive under
    // the "0.000" format.
    second.Rows = {{Number(1.0 / 3, QString())}, {Number(-2e-9, QString())}};
    Sheet third;
    // An unnamed sheet with titles and no rows.
    third.Columns = {{u"Пустой лист"_s, {}, 0}};

    TempFolder temp;
    const QString path = temp.Path(u"книга.xlsx"_s);
    const SheetCellRows a(first), b(second), c(third);
    // The pointers set the order of the sheets in the workbook.
    WriteXlsx(std::vector<const SheetRows*>{&a, &b, &c}, path);

    const QJsonArray sheets = RunXlsxReader(path).value(u"sheets"_s).toArray();
    ASSERT_EQ(sheets.size(), 3);
    EXPECT_EQ(sheets[0].toObject().value(u"name"_s).toString(), u"Доначисления"_s);
    // The second sheet repeats the first sheet's name, so it gets " (2)".
    EXPECT_EQ(sheets[1].toObject().value(u"name"_s).toString(), u"Доначисления (2)"_s);
    EXPECT_EQ(sheets[2].toObject().value(u"name"_s).toString(), u"Лист1"_s);
    const QJsonArray rows = sheets[0].toObject().value(u"rows"_s).toArray();
    ASSERT_EQ(rows.size(), texts.size() + 1);
    for (qsizetype i = 0; i < texts.size(); ++i) {
        const QJsonArray row = rows[i + 1].toArray();
        EXPECT_EQ(row[0].toArray()[1].toString(), texts[i]) << "text " << i;
        // Exact equality: the number must come back as the same double, not a rounded one.
        EXPECT_EQ(row[1].toArray()[1].toDouble(), i + 0.5) << "number " << i;
        EXPECT_EQ(row[1].toArray()[2].toString(), ExcelNumberFormat(u"#,##0.00"_s)) << "number " << i;
    }
    const QJsonArray numbers = sheets[1].toObject().value(u"rows"_s).toArray();
    ASSERT_EQ(numbers.size(), 3);
    EXPECT_EQ(numbers[1].toArray()[0].toArray()[1].toDouble(), 1.0 / 3) << "every digit a double has";
    EXPECT_EQ(numbers[2].toArray()[0].toArray()[1].toDouble(), -2e-9);
    EXPECT_EQ(numbers[2].toArray()[0].toArray()[2].toString(), u"0.000"_s);
    // A sheet with no rows still holds its title row.
    EXPECT_EQ(sheets[2].toObject().value(u"rows"_s).toArray().size(), 1) << "the titles alone";
}

// Numbers that are no numbers of Excel (infinite, not a number) keep the text the grid shows.
TEST(XlsxWriter, AnInfiniteNumberBecomesTheTextTheGridShows)
{
    SKIP_WITHOUT_OPENPYXL();
    Sheet sheet;
    sheet.Columns = {{u"Превышение"_s, u"#,##0.###"_s, 0}};
    sheet.Rows = {{Number(std::numeric_limits<double>::infinity(), u"∞"_s)},
                  {Number(-std::numeric_limits<double>::infinity(), u"-∞"_s)},
                  {Number(std::numeric_limits<double>::quiet_NaN(), u"нет данных"_s)},
                  {Number(2.5, u"2,5"_s)}};
    TempFolder temp;
    const QString path = temp.Path(u"бесконечность.xlsx"_s);
    WriteXlsx(sheet, path);
    const QJsonArray rows = OnlySheet(path).value(u"rows"_s).toArray();
    ASSERT_EQ(rows.size(), 5);
    const QString texts[] = {u"∞"_s, u"-∞"_s, u"нет данных"_s};
    for (int r = 0; r < 3; ++r) {
        // Each of the three non-finite values reads back as a text cell holding the grid's text.
        const QJsonArray cell = rows[r + 1].toArray().first().toArray();
        EXPECT_EQ(cell.at(0).toString(), u"text"_s) << r;
        EXPECT_EQ(cell.at(1).toString(), texts[r]) << r;
    }
    // The finite value after them is still written as a number.
    EXPECT_EQ(rows[4].toArray().first().toArray().at(0).toString(), u"number"_s);
    EXPECT_EQ(rows[4].toArray().first().toArray().at(1).toDouble(), 2.5);
}

// The last row a workbook holds is written; one more is refused before anything is written.
TEST(XlsxWriter, TheRowLimitIsExactlyTheWorkbooksLastRow)
{
    // Needs only Python's zipfile, not openpyxl, because the sheet's XML is read directly.
    if (!PythonHasModule(u"zipfile"_s))
        GTEST_SKIP() << "/usr/bin/python3 is missing";
    Sheet sheet;
    sheet.Columns = {{u"№"_s, {}, 0}};
    // About a million rows, so reserving spares the repeated growth.
    sheet.Rows.reserve(MaxXlsxRows);
    // MaxXlsxRows data rows plus the title row is one row more than a workbook holds.
    for (int r = 1; r <= MaxXlsxRows; ++r)
        sheet.Rows.push_back({Number(r, {})});
    TempFolder temp;
    const QString path = temp.Write(u"список.xlsx"_s, "the old export");
    try {
        WriteXlsx(sheet, path);
        ADD_FAILURE() << "a row beyond the workbook's last was written";
    } catch (const Error& error) {
        // The message names 1 048 575, the data rows that fit beneath the titles. The digits may
        // be grouped with no-break spaces or plain spaces.
        EXPECT_TRUE(error.Message().contains(u"1\u00A0048\u00A0575"_s) || error.Message().contains(u"1 048 575"_s))
            << error.Message().toStdString();
    }
    // The refusal came before anything was written, so the old file is unchanged.
    EXPECT_EQ(temp.Read(u"список.xlsx"_s), QByteArray("the old export"));

    // Now the titles plus 1,048,575 data rows fill the sheet to its last row, 1,048,576.
    sheet.Rows.pop_back();
    // Python reads only the last 2000 characters of the XML to find the last value, because the
    // whole sheet is large.
    WriteXlsx(sheet, path);
    // The sheet's own account of its extent and its last row, read from the workbook's XML.
    const QJsonObject read = RunPythonJson(R"PY(
import json, re, sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as book:
    xml = book.read("xl/worksheets/sheet1.xml").decode("utf-8")
dimension = re.search(r'<dimension ref="([^"]+)"', xml)
rows = re.findall(r'<row r="(\d+)"', xml)
last = re.findall(r'<v>([^<]*)</v>', xml[-2000:])
print(json.dumps({"dimension": dimension.group(1) if dimension else "", "rows": len(rows),
                  "lastRow": int(rows[-1]) if rows else 0, "lastValue": last[-1] if last else ""}))
)PY",
                                           {path}, 120000);
    // The declared extent reaches the workbook's last row.
    EXPECT_EQ(read.value(u"dimension"_s).toString(), u"A1:A1048576"_s);
    // Counts every <row> element, so each row must be written, the title row included.
    EXPECT_EQ(read.value(u"rows"_s).toInt(), MaxXlsxRows);
    EXPECT_EQ(read.value(u"lastRow"_s).toInt(), MaxXlsxRows);
    // The last value is the last number written, MaxXlsxRows − 1.
    EXPECT_EQ(read.value(u"lastValue"_s).toString(), u"1048575"_s);
}

// Needs no Python at all, because each check looks only at the file's bytes or the folder's
// entries.
TEST(XlsxWriter, AFailureLeavesTheOldFileAsItWasAndNoTemporaryFile)
{
    TempFolder temp;
    const QByteArray old("the old export");
    const QString path = temp.Write(u"список.xlsx"_s, old);

    Sheet tooLong;
    tooLong.Columns = {{u"Примечание"_s, {}, 0}};
    // One character more than a cell can hold.
    tooLong.Rows = {{Text(QString(MaxXlsxTextLength + 1, u'я'))}};
    Sheet ragged;
    ragged.Columns = {{u"А"_s, {}, 0}, {u"Б"_s, {}, 0}};
    // One cell under two titles.
    ragged.Rows = {{Text(u"одна ячейка"_s)}};
    for (const Sheet* sheet : {&tooLong, &ragged}) {
        try {
            WriteXlsx(*sheet, path);
            ADD_FAILURE() << "no error for a sheet the workbook can't hold";
        } catch (const Error& error) {
            EXPECT_FALSE(error.Message().isEmpty());
        }
        // Checked after each refused sheet, not only at the end.
        EXPECT_EQ(temp.Read(u"список.xlsx"_s), old);
    }

    Sheet fine;
    fine.Columns = {{u"А"_s, {}, 0}};
    fine.Rows = {{Text(u"текст"_s)}};
    // The folder doesn't exist, so writing fails at the file, not at the check.
    const QString missing = temp.Path(u"нет папки/список.xlsx"_s);
    try {
        WriteXlsx(fine, missing);
        ADD_FAILURE() << "no error for a missing folder";
    } catch (const Error& error) {
        // The message names the file that couldn't be written.
        EXPECT_TRUE(error.Message().contains(u"список.xlsx"_s)) << error.Message().toStdString();
    }
    // Hidden entries are listed too, so a temporary file left behind, dotted or not, would show up
    // here.
    EXPECT_EQ(QDir(temp.Path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"список.xlsx"_s});

    // And a sheet that fits replaces the old file whole.
    WriteXlsx(fine, path);
    // "PK\x03\x04" is the signature that opens a zip file, so the plain old text was replaced by a
    // workbook.
    EXPECT_TRUE(temp.Read(u"список.xlsx"_s).startsWith("PK\x03\x04"));
}

// A workbook of sheets made already is checked whole before its file is touched: no sheet at all,
// or a later sheet the format can't hold, leaves the old file as it was.
TEST(XlsxWriter, SheetsMadeAlreadyAreCheckedWholeBeforeTheFileIsTouched)
{
    Sheet fine;
    fine.Name = u"Лесосеки"_s;
    fine.Columns = {{u"А"_s, {}, 0}};
    fine.Rows = {{Text(u"текст"_s)}};
    Sheet ragged;
    ragged.Name = u"Итоги"_s;
    ragged.Columns = {{u"А"_s, {}, 0}, {u"Б"_s, {}, 0}};
    ragged.Rows = {{Text(u"одна ячейка"_s)}};
    Sheet wide;
    // One column more than a workbook holds, with no rows.
    wide.Columns.assign(MaxXlsxColumns + 1, SheetColumn{u"С"_s, {}, 0});

    const struct
    {
        const char* what;
        std::vector<Sheet> sheets;
        QString message; // a part of the message
    } cases[] = {
        {"no sheet", {}, u"хотя бы один лист"_s},
        {"a ragged second sheet", {fine, ragged}, u"ячеек"_s},
        {"too many columns on the second sheet", {fine, wide}, u"столбцов"_s},
    };
    TempFolder temp;
    const QByteArray old("the old export");
    const QString path = temp.Write(u"сводка.xlsx"_s, old);
    for (const auto& c : cases) {
        try {
            // The failing sheet is the second one in each list, so an error is raised only after
            // the first sheet has been accepted.
            WriteXlsx(c.sheets, path);
            ADD_FAILURE() << c.what << ": written";
        } catch (const Error& error) {
            EXPECT_TRUE(error.Message().contains(c.message)) << c.what << ": " << error.Message().toStdString();
        }
        // The old file must still be there, unchanged, after every case.
        EXPECT_EQ(temp.Read(u"сводка.xlsx"_s), old) << c.what;
    }
}

TEST(XlsxWriter, EveryCellNamesItsPlaceAcrossEmptyCellsAndRows)
{
    if (!PythonHasModule(u"zipfile"_s))
        GTEST_SKIP() << "/usr/bin/python3 is missing";
    // Empty cells at the start, between and at the end of rows, a row with no cell at all, and a
    // column past Z: a reader that takes a cell's place only from its reference finds each one.
    Sheet sheet;
    // Columns 3, 8, 13, 18 and 23 get an empty title, so the title row itself has gaps. The 28
    // columns run past Z to AA and AB.
    for (int column = 0; column < 28; ++column)
        sheet.Columns.push_back({column % 5 == 3 ? QString() : u"С%1"_s.arg(column), {}, 0});
    // Odd columns get numbers and even columns get texts. Every other cell stays a default, empty
    // SheetCell.
    const auto row = [&](const std::vector<int>& filled) {
        std::vector<SheetCell> cells(sheet.Columns.size());
        for (int column : filled)
            cells[static_cast<std::size_t>(column)] =
                column % 2 ? Number(column, QString::number(column)) : Text(u"т%1"_s.arg(column));
        return cells;
    };
    // These become sheet rows 2 to 5. Row 3 has no filled cell, and row 4 ends at column 27, AB.
    sheet.Rows = {row({0, 1, 2}), row({}), row({1, 3, 27}), row({26})};
    TempFolder temp;
    const QString path = temp.Path(u"места.xlsx"_s);
    WriteXlsx(sheet, path);
    // The pattern takes only <c> tags, since the lookahead rules out <col> and <cols>, and reads
    // each tag's r reference in document order.
    const QJsonObject read = RunPythonJson(R"PY(
import json, re, sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as book:
    xml = book.read("xl/worksheets/sheet1.xml").decode("utf-8")
cells = re.findall(r'<c(?=[ >/])([^>]*)>', xml)
refs = []
for c in cells:
    m = re.search(r'\br="([A-Z]+\d+)"', c)
    refs.append(m.group(1) if m else "")
print(json.dumps({"refs": refs}))
)PY",
                                           {path}, 60000);
    QStringList refs;
    for (const QJsonValue& ref : read.value(u"refs"_s).toArray())
        refs << ref.toString();
    QStringList expected;
    // Column 26 becomes "A" plus 'A', giving AA, and column 27 becomes AB. Columns with empty
    // titles have no cell in row 1.
    for (int column = 0; column < 28; ++column)
        if (column % 5 != 3)
            expected << QString::fromLatin1(column < 26 ? QByteArray(1, char('A' + column))
                                                        : QByteArray("A") + char('A' + column - 26)) +
                            u"1"_s;
    // Row 3 contributes nothing, and row 4's gap between B and D stays unfilled.
    expected << u"A2"_s << u"B2"_s << u"C2"_s << u"B4"_s << u"D4"_s << u"AB4"_s << u"AA5"_s;
    // The list is compared in order, so the cells must be written left to right and row after row.
    EXPECT_EQ(refs, expected);
}
