/*
 * Checks the XLS export end to end. Most tests write a sheet to a temporary file and read it back
 * through the xlrd-based reader that RunXlsReader runs, then compare its JSON (cell kind, value,
 * format, boldness, sheet name and column widths) with what the sheet should give; those tests
 * skip when xlrd is absent. Other tests walk the workbook stream's records directly, for what the
 * reader ignores: the string table's counts and lookup index, the used range, and the compound
 * file's DIFAT sectors. Parameterized suites cover sheet names, limits that must be refused before
 * the old file is touched, grid-to-Excel number patterns, and compound streams at the sizes where
 * their layout changes.
 */
#include "platform/sheet/XlsWriter.h"
#include "platform/sheet/CompoundFile.h"
#include "platform/values/Error.h"
#include "support/TestSupport.h"
#include "support/XlsReadBack.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QtEndian>

#include <map>
#include <optional>
#include <string>

using stumpex::Error;
using stumpex::Sheet;
using stumpex::SheetCell;
using stumpex::SheetColumn;
using stumpex::XlsBytes;
using stumpex::test::TempFolder;
using stumpex::test::HasXlrd;
using stumpex::test::RunXlsReader;
using namespace Qt::StringLiterals;

namespace {

// The only sheet of the workbook written for the sheet, as xlrd reads it.
QJsonObject ReadBack(const Sheet& sheet, const TempFolder& temp)
{
    // The file always has the same name in the folder, so each call replaces the previous one. The
    // reader's cells mode lists every sheet, and exactly one is expected.
    const QString path = temp.Path(u"Экспорт доначислений.xls"_s);
    stumpex::WriteXls(sheet, path);
    const QJsonArray sheets = RunXlsReader({u"cells"_s, path}).value(u"sheets"_s).toArray();
    EXPECT_EQ(sheets.size(), 1);
    return sheets.first().toObject();
}

// What xlrd must report for a cell, in the same shape as the script prints it.
QJsonValue Cell(const QString& kind, const QJsonValue& value, const QString& format, bool bold = false)
{
    // Same shape as the reader's output: kind, value, format, bold. Titles pass bold as true.
    return QJsonArray{kind, value, format, bold};
}

// Compares the read-back rows with the expected ones and reports the first few differences
// (a large sheet would otherwise drown the output).
void ExpectRows(const QJsonObject& read, const std::vector<std::vector<QJsonValue>>& expected)
{
    // Row count and each row's length must match before any cell is compared. An empty cell is
    // expected as QJsonValue(), so the reader must report null there.
    const QJsonArray rows = read.value(u"rows"_s).toArray();
    ASSERT_EQ(rows.size(), static_cast<qsizetype>(expected.size()));
    int differences = 0;
    for (std::size_t r = 0; r < expected.size(); ++r) {
        const QJsonArray row = rows[r].toArray();
        ASSERT_EQ(row.size(), static_cast<qsizetype>(expected[r].size())) << "row " << r;
        for (std::size_t c = 0; c < expected[r].size(); ++c) {
            if (row[c] == expected[r][c])
                continue;
            // Every mismatch is counted, but only the first five are reported. The final check
            // still fails when later ones went unprinted.
            if (++differences <= 5)
                ADD_FAILURE()
                    << "cell (" << r << ", " << c << "): read "
                    << QJsonDocument(QJsonArray{row[c]}).toJson(QJsonDocument::Compact).toStdString()
                    << ", expected "
                    << QJsonDocument(QJsonArray{expected[r][c]}).toJson(QJsonDocument::Compact).toStdString();
        }
    }
    EXPECT_EQ(differences, 0);
}

SheetCell Text(const QString& text)
{
    return {text, text};
}

SheetCell Number(double value)
{
    // The shown text is QString::number's form, e.g. 1234.5 gives "1234.5", while the reader
    // reports the value and the column's format.
    return {value, QString::number(value)};
}

SheetCell Date(const QDate& date)
{
    // Shown as day.month.year. The reader reports the date in ISO form with DateFormat.
    return {date, date.toString(u"dd.MM.yyyy"_s)};
}

// The format the reader gives titles and cells of columns without a pattern. DateFormat is the one
// every date cell here reads back with.
const QString General = u"General"_s;
const QString DateFormat = u"DD.MM.YYYY"_s;

// ---- A small sheet, every kind of cell ----

TEST(XlsWriter, SmallSheetReadsBackCellByCell)
{
    SKIP_WITHOUT_XLRD();
    Sheet sheet;
    sheet.Name = u"Доначисления"_s;
    // The last column has no title, so the title row reads back with a null cell there while the
    // rows below still hold texts.
    sheet.Columns = {{u"Лесопользователь"_s, {}},
                     {u"Доначислено"_s, u"#,##0.00"_s},
                     {u"Объем"_s, u"0.000"_s},
                     {u"Год"_s, {}},
                     {u"Дата"_s, {}},
                     {{}, {}}};
    // Covers a text with quotes and a semicolon, a negative cent, 1e15, the leap day 2024-02-29,
    // 1900-03-01, the last date 9999-12-31, an empty text and a text with a newline.
    sheet.Rows = {
        {Text(u"ООО \"Лес\"; ёлки"_s), Number(1234.5), Number(0.125), Number(2024), Date(QDate(2024, 2, 29)),
         Text(u"без заголовка"_s)},
        {{std::monostate{}, {}},
         Number(-0.01),
         {std::monostate{}, {}},
         Number(1e15),
         Date(QDate(1900, 3, 1)),
         Text({})},
        {Text(u"x"_s), Number(0), Number(123456789.987654321), Number(-7), Date(QDate(9999, 12, 31)),
         Text(u"две\nстроки"_s)},
    };
    TempFolder temp;
    const QJsonObject read = ReadBack(sheet, temp);
    EXPECT_EQ(read.value(u"name"_s).toString(), u"Доначисления"_s);
    // Titles come back bold in General. A number takes its column's pattern, or General when the
    // column has none. Text({}) reads back as null just like a monostate cell.
    ExpectRows(
        read,
        {
            {Cell(u"text"_s, u"Лесопользователь"_s, General, true),
             Cell(u"text"_s, u"Доначислено"_s, General, true), Cell(u"text"_s, u"Объем"_s, General, true),
             Cell(u"text"_s, u"Год"_s, General, true), Cell(u"text"_s, u"Дата"_s, General, true),
             QJsonValue()},
            {Cell(u"text"_s, u"ООО \"Лес\"; ёлки"_s, General), Cell(u"number"_s, 1234.5, u"#,##0.00"_s),
             Cell(u"number"_s, 0.125, u"0.000"_s), Cell(u"number"_s, 2024, General),
             Cell(u"date"_s, u"2024-02-29"_s, DateFormat), Cell(u"text"_s, u"без заголовка"_s, General)},
            {QJsonValue(), Cell(u"number"_s, -0.01, u"#,##0.00"_s), QJsonValue(),
             Cell(u"number"_s, 1e15, General), Cell(u"date"_s, u"1900-03-01"_s, DateFormat), QJsonValue()},
            {Cell(u"text"_s, u"x"_s, General), Cell(u"number"_s, 0, u"#,##0.00"_s),
             Cell(u"number"_s, 123456789.987654321, u"0.000"_s), Cell(u"number"_s, -7, General),
             Cell(u"date"_s, u"9999-12-31"_s, DateFormat), Cell(u"text"_s, u"две\nстроки"_s, General)},
        });
}

// A workbook keeps texts as texts: what would start a formula in a CSV file is written as it
// stands (no apostrophe), and negative numbers stay numbers.
TEST(XlsWriter, TextsThatLookLikeFormulasStayTextsAsTheyStand)
{
    SKIP_WITHOUT_XLRD();
    Sheet sheet;
    sheet.Columns = {{u"Текст"_s, {}}, {u"Число"_s, {}}};
    // Each text starts with one of the signs the CSV writer guards (=, -, @, +, tab), next to
    // negative numbers and zero.
    sheet.Rows = {{Text(u"=1+2"_s), Number(-5)}, {Text(u"-2+3"_s), Number(-0.5)}, {Text(u"@SUM(A1)"_s), Number(3)},
                  {Text(u"+7"_s), Number(0)}, {Text(u"\t=1"_s), Number(1)}};
    TempFolder temp;
    ExpectRows(ReadBack(sheet, temp),
               {{Cell(u"text"_s, u"Текст"_s, General, true), Cell(u"text"_s, u"Число"_s, General, true)},
                {Cell(u"text"_s, u"=1+2"_s, General), Cell(u"number"_s, -5, General)},
                {Cell(u"text"_s, u"-2+3"_s, General), Cell(u"number"_s, -0.5, General)},
                {Cell(u"text"_s, u"@SUM(A1)"_s, General), Cell(u"number"_s, 3, General)},
                {Cell(u"text"_s, u"+7"_s, General), Cell(u"number"_s, 0, General)},
                {Cell(u"text"_s, u"\t=1"_s, General), Cell(u"number"_s, 1, General)}});
}

TEST(XlsWriter, ColumnsAreAsWideAsTheirLongestText)
{
    SKIP_WITHOUT_XLRD();
    Sheet sheet;
    sheet.Columns = {{u"Лесопользователь"_s, {}}, {u"Год"_s, {}}, {u"Примечание"_s, {}}};
    // A 36-character customer, a four-digit year and a 500-character note, which tests the cap and
    // still comes out wider than the customer.
    sheet.Rows = {{Text(u"ГЛХУ «Гомельский лесхоз», филиал № 2"_s), Number(2024), Text(QString(500, u'я'))}};
    TempFolder temp;
    const QJsonArray widths = ReadBack(sheet, temp).value(u"widths"_s).toArray();
    ASSERT_EQ(widths.size(), 3);
    const int customer = widths[0].toInt();
    const int year = widths[1].toInt();
    const int note = widths[2].toInt();
    // In 1/256 of a character: the customer's 36 characters fit, the year's column stays narrow,
    // a very long note doesn't make a column wider than a screen.
    EXPECT_GE(customer, 36 * 256);
    EXPECT_LE(customer, 42 * 256);
    EXPECT_GE(year, 4 * 256);
    EXPECT_LE(year, 10 * 256);
    EXPECT_LE(note, 80 * 256);
    EXPECT_GT(note, customer);
}

// Values the format can't hold as numbers or dates keep the text the grid shows.
TEST(XlsWriter, ValuesWithoutAnExcelNumberBecomeTheirText)
{
    SKIP_WITHOUT_XLRD();
    Sheet sheet;
    sheet.Columns = {{u"Значение"_s, u"#,##0.00"_s}};
    // NaN and infinity fall back to their shown text, and so does 1899-12-30. An invalid date with
    // empty text gives no cell. 1900-01-15 is still written as a date serial.
    sheet.Rows = {
        {{std::numeric_limits<double>::quiet_NaN(), u"нет данных"_s}},
        {{std::numeric_limits<double>::infinity(), u"∞"_s}},
        {{QDate(1899, 12, 30), u"30.12.1899"_s}},
        {{QDate(), {}}},
        {{QDate(1900, 1, 15), u"15.01.1900"_s}},
    };
    TempFolder temp;
    ExpectRows(ReadBack(sheet, temp), {
                                          {Cell(u"text"_s, u"Значение"_s, General, true)},
                                          {Cell(u"text"_s, u"нет данных"_s, General)},
                                          {Cell(u"text"_s, u"∞"_s, General)},
                                          {Cell(u"text"_s, u"30.12.1899"_s, General)},
                                          {QJsonValue()},
                                          // Before March 1900 Excel's day count is its own; the
                                          // reader declines to convert it, the serial shows it right.
                                          {Cell(u"early date"_s, 15, DateFormat)},
                                      });
}

// name becomes the test's suffix; given goes into Sheet::Name; written is the name the reader must
// report.
struct SheetNameCase
{
    const char* name;
    QString given;
    QString written;
};

void PrintTo(const SheetNameCase& c, std::ostream* os)
{
    *os << c.name;
}

class XlsSheetName : public ::testing::TestWithParam<SheetNameCase>
{
};

// Only the name matters here, so the sheet has one titled column and no rows.
TEST_P(XlsSheetName, IsMadeAcceptableToExcel)
{
    SKIP_WITHOUT_XLRD();
    Sheet sheet;
    sheet.Name = GetParam().given;
    sheet.Columns = {{u"A"_s, {}}};
    TempFolder temp;
    EXPECT_EQ(ReadBack(sheet, temp).value(u"name"_s).toString(), GetParam().written);
}

INSTANTIATE_TEST_SUITE_P(
    Names, XlsSheetName,
    ::testing::Values(SheetNameCase{"Empty", {}, u"Лист1"_s},
                      SheetNameCase{"ForbiddenCharacters", u"Лес/2024: [1]?*\\'"_s, u"Лес_2024_ _1____"_s},
                      SheetNameCase{"TooLong", QString(40, u'Ж'), QString(31, u'Ж')},
                      SheetNameCase{"Apostrophes", u"'Лес'"_s, u"Лес"_s}),
    [](const ::testing::TestParamInfo<SheetNameCase>& param) { return std::string(param.param.name); });

TEST(XlsWriter, SheetWithoutColumnsIsStillAWorkbook)
{
    SKIP_WITHOUT_XLRD();
    TempFolder temp;
    // Without columns there is not even a title row, yet the workbook still holds one sheet under
    // the given name.
    const QJsonObject read = ReadBack(Sheet{u"Пусто"_s, {}, {}}, temp);
    EXPECT_EQ(read.value(u"name"_s).toString(), u"Пусто"_s);
    EXPECT_TRUE(read.value(u"rows"_s).toArray().isEmpty());
}

// ---- Large sheets: strings beyond one record, streams beyond the header's allocation table ----

QString DistinctText(int row, int column)
{
    // Cyrillic, different in every cell; every 97th cell long enough to span several records.
    QString text = u"Лесосека №%1, выдел %2 — ёлка"_s.arg(row).arg(column);
    // (row*10+column) % 97 == 0 selects roughly one cell in 97. Those cells get 9000 + row % 7
    // copies of one of 32 consecutive characters from 'а'. For example, row 0, column 0 gets 9000
    // copies of 'а'.
    if ((row * 10 + column) % 97 == 0)
        text += QString(9000 + row % 7, QChar(u'а' + row % 32));
    return text;
}

// 5000 rows of 10 distinct texts; the expected read-back goes into `expected` when given.
Sheet ThousandsOfTexts(std::vector<std::vector<QJsonValue>>* expected = nullptr)
{
    constexpr int Rows = 5000;
    constexpr int Columns = 10;
    Sheet sheet;
    sheet.Name = u"Тексты"_s;
    for (int c = 0; c < Columns; ++c)
        sheet.Columns.push_back({u"Столбец %1"_s.arg(c + 1), {}});
    if (expected != nullptr) {
        // The title row goes first, so expected's indexes match the read-back rows, where titles
        // are row 0.
        expected->assign(1, {});
        for (int c = 0; c < Columns; ++c)
            expected->front().push_back(Cell(u"text"_s, sheet.Columns[c].Title, General, true));
    }
    for (int r = 0; r < Rows; ++r) {
        sheet.Rows.emplace_back();
        if (expected != nullptr)
            expected->emplace_back();
        for (int c = 0; c < Columns; ++c) {
            const QString text = DistinctText(r, c);
            sheet.Rows.back().push_back(Text(text));
            if (expected != nullptr)
                expected->back().push_back(Cell(u"text"_s, text, General));
        }
    }
    return sheet;
}

struct Record
{
    qsizetype offset;
    quint16 type;
    quint16 size;
};

// The records of a workbook stream in order.
std::vector<Record> Records(const QByteArray& stream)
{
    // A record is a 16-bit little-endian type, a 16-bit length and that many bytes. The walk stops
    // when fewer than four bytes remain, then checks that it ended exactly at the stream's end.
    std::vector<Record> records;
    qsizetype at = 0;
    while (at + 4 <= stream.size()) {
        const auto type = qFromLittleEndian<quint16>(stream.constData() + at);
        const auto size = qFromLittleEndian<quint16>(stream.constData() + at + 2);
        records.push_back({at, type, size});
        at += 4 + size;
    }
    EXPECT_EQ(at, stream.size()) << "the last record runs past the stream";
    return records;
}

// The record types these tests look for, as their names give: the string table, its continuation,
// its lookup index, and a cell that refers to a string by index.
constexpr quint16 SstType = 0x00FC;
constexpr quint16 ContinueType = 0x003C;
constexpr quint16 ExtSstType = 0x00FF;
constexpr quint16 LabelSstType = 0x00FD;

TEST(XlsWriter, ThousandsOfDistinctTextsGoIntoContinueRecords)
{
    SKIP_WITHOUT_XLRD();
    std::vector<std::vector<QJsonValue>> expected;
    const Sheet sheet = ThousandsOfTexts(&expected);

    const std::vector<Record> records = Records(stumpex::XlsWorkbookStream(sheet));
    const auto sst =
        std::find_if(records.begin(), records.end(), [](const Record& r) { return r.type == SstType; });
    ASSERT_NE(sst, records.end());
    // Counts CONTINUE records from the string table onwards. More than 100 of them shows the table
    // was split across records.
    EXPECT_GT(std::count_if(sst, records.end(), [](const Record& r) { return r.type == ContinueType; }), 100)
        << "the string table fits one record";

    TempFolder temp;
    ExpectRows(ReadBack(sheet, temp), expected);
}

// The reader above ignores the string table's counts and lookup index; Excel relies on them.
TEST(XlsWriter, StringTableCountsAndLookupIndexPointAtTheStrings)
{
    const Sheet sheet = ThousandsOfTexts();
    // The table lists the titles first, then the texts row by row.
    QStringList strings;
    // Every title and every text is distinct here, so this list is also the table's list of
    // distinct strings.
    for (const SheetColumn& column : sheet.Columns)
        strings += column.Title;
    for (const auto& row : sheet.Rows)
        for (const SheetCell& cell : row)
            strings += cell.Text;

    const QByteArray stream = stumpex::XlsWorkbookStream(sheet);
    const std::vector<Record> records = Records(stream);
    const char* data = stream.constData();
    const auto find = [&](quint16 type) {
        return std::find_if(records.begin(), records.end(),
                            [type](const Record& r) { return r.type == type; });
    };
    const auto sst = find(SstType);
    const auto extSst = find(ExtSstType);
    ASSERT_NE(sst, records.end());
    ASSERT_NE(extSst, records.end());
    const auto labels =
        std::count_if(records.begin(), records.end(), [](const Record& r) { return r.type == LabelSstType; });
    // After the 4-byte record header come two 32-bit counts. The first is the number of string
    // references, one per label cell. The second is the number of distinct strings.
    EXPECT_EQ(qFromLittleEndian<quint32>(data + sst->offset + 4), static_cast<quint32>(labels));
    EXPECT_EQ(qFromLittleEndian<quint32>(data + sst->offset + 8), static_cast<quint32>(strings.size()));

    // The lookup index holds a 16-bit strings-per-bucket value, then 8-byte entries. (size - 2) /
    // 8 gives the bucket count, which must cover every string within 128 buckets. With 50010
    // strings, that takes a bucket size of at least 391.
    const quint16 bucketSize = qFromLittleEndian<quint16>(data + extSst->offset + 4);
    const qsizetype buckets = (extSst->size - 2) / 8;
    EXPECT_GE(bucketSize, 8);
    EXPECT_EQ(buckets, (strings.size() + bucketSize - 1) / bucketSize);
    EXPECT_LE(buckets, 128);
    for (qsizetype b = 0; b < buckets; ++b) {
        // Each entry holds the absolute position of its bucket's first string and that string's
        // offset inside its holding record. Position minus offset must land on the header of a
        // string-table or CONTINUE record.
        const char* entry = data + extSst->offset + 6 + 8 * b;
        const auto position = qFromLittleEndian<quint32>(entry);
        const auto inRecord = qFromLittleEndian<quint16>(entry + 4);
        const auto holder = std::find_if(records.begin(), records.end(),
                                         [&](const Record& r) { return r.offset == position - inRecord; });
        ASSERT_NE(holder, records.end()) << "bucket " << b << " points at no record";
        EXPECT_TRUE(holder->type == SstType || holder->type == ContinueType) << "bucket " << b;
        // The string's 16-bit length and its flags byte must lie inside that record. The flags
        // byte is expected to be 0x01.
        ASSERT_LE(position + 3, holder->offset + 4 + holder->size) << "bucket " << b;
        const QString& first = strings[b * bucketSize];
        EXPECT_EQ(qFromLittleEndian<quint16>(data + position), first.size()) << "bucket " << b;
        EXPECT_EQ(data[position + 2], 0x01) << "bucket " << b;
        // A long string runs on into the next record, so only the whole UTF-16 units left before
        // this record ends are compared: (end - position - 3) / 2.
        const qsizetype shown =
            std::min<qsizetype>(first.size(), (holder->offset + 4 + holder->size - position - 3) / 2);
        const QString start =
            QString::fromUtf16(reinterpret_cast<const char16_t*>(data + position + 3), shown);
        EXPECT_EQ(start, first.first(shown)) << "bucket " << b;
    }
}

// Excel takes the used range from the DIMENSIONS record; the reader above counts the cells itself.
TEST(XlsWriter, UsedRangeCoversTitlesAndRows)
{
    // Pairs of (rows, columns). Without columns no row is used, not even for titles; otherwise
    // titles add one row. So 0x3 expects 1 row and 5000x10 expects 5001.
    for (const auto& [rows, columns] : {std::pair{0, 0}, {0, 3}, {2, 1}, {5000, 10}}) {
        Sheet sheet;
        sheet.Columns.assign(columns, SheetColumn{u"Столбец"_s, {}, 0});
        sheet.Rows.assign(rows, std::vector<SheetCell>(columns, Number(1)));
        const QByteArray stream = stumpex::XlsWorkbookStream(sheet);
        const std::vector<Record> records = Records(stream);
        const auto dimensions =
            std::find_if(records.begin(), records.end(), [](const Record& r) { return r.type == 0x0200; });
        ASSERT_NE(dimensions, records.end());
        const char* data = stream.constData() + dimensions->offset + 4;
        // The checks below read the record body as four fields: first row (32-bit), row past the
        // last (32-bit), first column (16-bit), column past the last (16-bit).
        const int usedRows = columns == 0 ? 0 : rows + 1;
        EXPECT_EQ(qFromLittleEndian<quint32>(data), 0u);
        EXPECT_EQ(qFromLittleEndian<quint32>(data + 4), static_cast<quint32>(usedRows))
            << rows << "x" << columns;
        EXPECT_EQ(qFromLittleEndian<quint16>(data + 8), 0u);
        EXPECT_EQ(qFromLittleEndian<quint16>(data + 10), columns) << rows << "x" << columns;
    }
}

// Reads a 32-bit little-endian field of the compound file's header. DifatSectorCount is the offset
// of its DIFAT sector count.
quint32 HeaderField(const QByteArray& file, qsizetype offset)
{
    return qFromLittleEndian<quint32>(file.constData() + offset);
}

constexpr qsizetype DifatSectorCount = 0x48;

TEST(XlsWriter, WorkbookBeyondTheHeadersAllocationTableReadsBack)
{
    SKIP_WITHOUT_XLRD();
    // Over 7 MB, mostly long distinct texts: the allocation table needs more than the 109
    // sectors the header can list.
    constexpr int Rows = 3000;
    Sheet sheet;
    sheet.Name = u"Много"_s;
    sheet.Columns = {{u"Доначислено"_s, u"#,##0.00"_s},
                     {u"Год"_s, {}},
                     {u"Дата"_s, {}},
                     {u"Лесопользователь"_s, {}},
                     {u"Примечание"_s, {}}};
    std::vector<std::vector<QJsonValue>> expected(1);
    for (const SheetColumn& column : sheet.Columns)
        expected[0].push_back(Cell(u"text"_s, column.Title, General, true));
    const QDate first(2000, 1, 1);
    for (int r = 0; r < Rows; ++r) {
        // Amounts step by 1000.25, years cycle through 2000-2029, and dates are three days apart,
        // so every row differs.
        const double toPay = r * 1000.25;
        const QDate date = first.addDays(r * 3);
        // 700 and 720 fixed characters around distinct texts push the file past the size checked
        // below.
        const QString customer = DistinctText(r, 3) + QString(700, u'ф');
        const QString note = QString(720, u'щ') + DistinctText(r, 4);
        sheet.Rows.push_back({Number(toPay), Number(2000 + r % 30), Date(date), Text(customer), Text(note)});
        expected.push_back({Cell(u"number"_s, toPay, u"#,##0.00"_s),
                            Cell(u"number"_s, 2000 + r % 30, General),
                            Cell(u"date"_s, date.toString(Qt::ISODate), DateFormat),
                            Cell(u"text"_s, customer, General), Cell(u"text"_s, note, General)});
    }

    const QByteArray file = XlsBytes(sheet);
    // 109 table sectors of 128 four-byte entries, each entry mapping one 512-byte sector: anything
    // larger needs at least one DIFAT sector.
    ASSERT_GT(file.size(), 109 * 128 * 512);
    EXPECT_GE(HeaderField(file, DifatSectorCount), 1u);

    TempFolder temp;
    ExpectRows(ReadBack(sheet, temp), expected);
}

TEST(XlsWriter, LastRowExcelHoldsIsWritten)
{
    SKIP_WITHOUT_XLRD();
    Sheet sheet;
    sheet.Columns = {{u"№"_s, {}}};
    // MaxXlsRows - 1 data rows plus the title row fill the sheet, so the reader sees 65536 rows
    // and the last one holds 65535.
    for (int r = 0; r < stumpex::MaxXlsRows - 1; ++r)
        sheet.Rows.push_back({Number(r + 1)});
    TempFolder temp;
    const QJsonArray rows = ReadBack(sheet, temp).value(u"rows"_s).toArray();
    ASSERT_EQ(rows.size(), 65536);
    EXPECT_EQ(rows.last().toArray().first(), Cell(u"number"_s, 65535, General));
}

// ---- What the format can't hold is refused before anything is written ----

struct LimitCase
{
    const char* name;
    std::function<Sheet()> sheet;
    // The sheet is built by a function, so each case makes its own sheet only when it runs.
    QString mentioned; // a part of the message that tells the user what went wrong
};

void PrintTo(const LimitCase& c, std::ostream* os)
{
    *os << c.name;
}

class XlsLimit : public ::testing::TestWithParam<LimitCase>
{
};

TEST_P(XlsLimit, IsRefusedWithAMessageAndLeavesTheOldFile)
{
    TempFolder temp;
    // An old file is planted first. After the refusal it must still hold its old bytes, which
    // shows nothing was written before the check.
    const QString path = temp.Write(u"old.xls"_s, "old workbook");
    try {
        stumpex::WriteXls(GetParam().sheet(), path);
        FAIL() << "the sheet was written";
    } catch (const Error& error) {
        EXPECT_TRUE(error.Message().contains(GetParam().mentioned)) << error.what();
    }
    EXPECT_EQ(temp.Read(u"old.xls"_s), QByteArray("old workbook"));
}

Sheet RowsSheet(int rows)
{
    Sheet sheet;
    sheet.Columns = {{u"№"_s, {}}};
    sheet.Rows.assign(rows, {Number(1)});
    return sheet;
}

Sheet ColumnsSheet(int columns)
{
    Sheet sheet;
    sheet.Columns.assign(columns, SheetColumn{u"Столбец"_s, {}, 0});
    return sheet;
}

Sheet LongTextSheet(const QString& title, const SheetCell& cell)
{
    Sheet sheet;
    sheet.Columns = {{u"Номер"_s, {}}, {title, {}}};
    sheet.Rows = {{Number(1), Text(u"короткий"_s)}, {Number(2), cell}};
    return sheet;
}

QString TooLongText()
{
    return QString(stumpex::MaxXlsTextLength + 1, u'ж');
}

// One row more than fits counting the title, one column past the limit, and a text one character
// over the limit in the second data row. The same over-long text also comes as the shown text of a
// date that falls back to text, and as column 2's title.
INSTANTIATE_TEST_SUITE_P(
    Limits, XlsLimit,
    ::testing::Values(LimitCase{"RowsBeyondExcels", [] { return RowsSheet(stumpex::MaxXlsRows); }, u"CSV"_s},
                      LimitCase{"ColumnsBeyondExcels",
                                [] { return ColumnsSheet(stumpex::MaxXlsColumns + 1); }, u"столбцов"_s},
                      LimitCase{"LongText",
                                [] { return LongTextSheet(u"Примечание"_s, Text(TooLongText())); },
                                u"строке 2, столбце «Примечание»"_s},
                      LimitCase{"LongTextOfADateShownAsText",
                                [] {
                                    return LongTextSheet(u"Дата"_s, {QDate(1800, 1, 1), TooLongText()});
                                },
                                u"строке 2, столбце «Дата»"_s},
                      LimitCase{"LongTitle", [] { return LongTextSheet(TooLongText(), Number(3)); },
                                u"Заголовок столбца 2"_s}),
    [](const ::testing::TestParamInfo<LimitCase>& param) { return std::string(param.param.name); });

TEST(XlsWriter, LongestTextACellTakesIsWritten)
{
    SKIP_WITHOUT_XLRD();
    // Exactly MaxXlsTextLength characters, the length the LongText limit case exceeds by one, must
    // read back whole.
    const QString longest(stumpex::MaxXlsTextLength, u'ж');
    TempFolder temp;
    ExpectRows(ReadBack(LongTextSheet(u"Примечание"_s, Text(longest)), temp),
               {{Cell(u"text"_s, u"Номер"_s, General, true), Cell(u"text"_s, u"Примечание"_s, General, true)},
                {Cell(u"number"_s, 1, General), Cell(u"text"_s, u"короткий"_s, General)},
                {Cell(u"number"_s, 2, General), Cell(u"text"_s, longest, General)}});
}

// ---- Number formats ----

struct FormatCase
{
    QString grid;
    QString excel;
};

void PrintTo(const FormatCase& c, std::ostream* os)
{
    *os << c.grid.toStdString();
}

class ExcelFormat : public ::testing::TestWithParam<FormatCase>
{
};

TEST_P(ExcelFormat, FromGridPattern)
{
    EXPECT_EQ(stumpex::ExcelNumberFormat(GetParam().grid), GetParam().excel);
}

// Empty stays empty, and Excel-style patterns pass unchanged. A grid comma among the digits
// becomes #,##0 grouping, e.g. "0,00" gives "#,000". Single-quoted texts become double-quoted. A
// 300-digit pattern gives no format.
INSTANTIATE_TEST_SUITE_P(
    Patterns, ExcelFormat,
    ::testing::Values(FormatCase{{}, {}}, FormatCase{u"#,##0.00"_s, u"#,##0.00"_s},
                      FormatCase{u"0.000"_s, u"0.000"_s}, FormatCase{u"#,##0.###"_s, u"#,##0.###"_s},
                      FormatCase{u"#,##0.0000"_s, u"#,##0.0000"_s},
                      // a comma anywhere among the digits groups thousands in a grid pattern
                      FormatCase{u",0.###;(,0)"_s, u"#,##0.###;(#,##0)"_s}, FormatCase{u"0,00"_s, u"#,000"_s},
                      FormatCase{u"0.00,"_s, u"#,##0.00"_s},
                      // quoted texts keep their commas and semicolons and take double quotes
                      FormatCase{u"'руб.; коп,' #,##0.00"_s, u"\"руб.; коп,\" #,##0.00"_s},
                      FormatCase{u"0.00 \"м3\";-0.00 \"м3\""_s, u"0.00 \"м3\";-0.00 \"м3\""_s},
                      FormatCase{QString(300, u'0'), {}}));

// ---- The compound document on its own, at the sizes where its layout changes ----

class CompoundStream : public ::testing::TestWithParam<qsizetype>
{
};

TEST_P(CompoundStream, ReadsBackWhole)
{
    SKIP_WITHOUT_XLRD();
    const qsizetype size = GetParam();
    // The bytes are random but seeded by the size, so a failing size reproduces the same stream.
    QByteArray stream(size, Qt::Uninitialized);
    QRandomGenerator random(static_cast<quint32>(size));
    for (char& byte : stream)
        byte = static_cast<char>(random.bounded(256));

    TempFolder temp;
    // The compound file is built alone, with one stream named Workbook. The reader's stream mode
    // reports that stream's size and MD5.
    const QString path = temp.Write(u"stream.cfb"_s, stumpex::CompoundFileWithStream(u"Workbook"_s, stream));
    const QJsonObject read = RunXlsReader({u"stream"_s, path, u"Workbook"_s});
    // Streams under the mini-stream cutoff come back padded with zeros to it.
    QByteArray stored = stream;
    if (stored.size() < 4096)
        stored.append(4096 - stored.size(), '\0');
    EXPECT_EQ(read.value(u"size"_s).toInteger(), stored.size());
    EXPECT_EQ(read.value(u"md5"_s).toString(),
              QString::fromLatin1(QCryptographicHash::hash(stored, QCryptographicHash::Md5).toHex()));
}

// Sector counts: 13842 stream sectors are the most whose allocation table the header lists
// alone (109 table sectors); 29970 the most that one extra DIFAT sector serves.
INSTANTIATE_TEST_SUITE_P(Sizes, CompoundStream,
                         ::testing::Values(0, 1, 4095, 4096, 4097, 127 * 512, 127 * 512 + 1, 13842 * 512,
                                           13842 * 512 + 1, 29970 * 512, 29970 * 512 + 1));

TEST(CompoundFile, DifatSectorsAppearExactlyWhereTheHeaderRunsOut)
{
    // Reads the header's DIFAT sector count for a stream of the given size filled with 'x'.
    const auto difatSectors = [](qsizetype size) {
        return HeaderField(stumpex::CompoundFileWithStream(u"Workbook"_s, QByteArray(size, 'x')),
                           DifatSectorCount);
    };
    // At the two sizes named in the comment above, the count steps from 0 to 1 and from 1 to 2 one
    // byte later.
    EXPECT_EQ(difatSectors(13842 * 512), 0u);
    EXPECT_EQ(difatSectors(13842 * 512 + 1), 1u);
    EXPECT_EQ(difatSectors(29970 * 512), 1u);
    EXPECT_EQ(difatSectors(29970 * 512 + 1), 2u);
}

} // namespace
