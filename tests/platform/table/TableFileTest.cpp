/*
 * Checks that TableFile saves a DataTable to a path or any QIODevice and loads it back, using
 * helpers that build rows by position, read back the rows the cursor presents, and keep bytes in a
 * QBuffer. Le16 and Le32 let tests spell files byte by byte, little-endian, to pin down the layout
 * and to supply damaged or cut input. Loads are expected to match fields by name, replace the
 * table's rows, name the file in errors, keep rows read whole before a failure, and signal
 * RowsChanged once.
 */
#include "platform/table/TableFile.h"
#include "platform/table/DataTable.h"
#include "platform/values/Error.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QBuffer>

#include <limits>
#include <string>
#include <vector>

using stumpex::DataTable;
using stumpex::Error;
using stumpex::FieldDef;
using stumpex::FieldType;
using stumpex::FieldValue;
using stumpex::Money;
using stumpex::RowValues;
using stumpex::TableCursor;
using stumpex::test::TempFolder;
namespace TableFile = stumpex::TableFile;
using namespace Qt::StringLiterals;

namespace {

// One field of each of the six types; Name holds at most 20 characters, enough for the longest
// sample text of 18.
std::vector<FieldDef> AllTypes()
{
    return {{u"ID"_s, FieldType::Integer},    {u"Name"_s, FieldType::Text, 20},
            {u"Volume"_s, FieldType::Double}, {u"Cost"_s, FieldType::Money},
            {u"Issued"_s, FieldType::Date},   {u"HasValue"_s, FieldType::Boolean}};
}

// Sets fields 0, 1, 2… from values in order; fields past the end of values keep what NewRow gave
// them, which the layout test shows saving as empty.
RowValues Row(const DataTable& table, std::vector<FieldValue> values)
{
    RowValues row = table.NewRow();
    for (std::size_t i = 0; i < values.size(); ++i)
        row.Set(static_cast<int>(i), values[i]);
    return row;
}

// Rows with every type, its extremes, empty values and Cyrillic text.
std::vector<std::vector<FieldValue>> SampleRows()
{
    // Row 0 is ordinary, rows 1 and 2 hold the lowest and highest integer and money and a null
    // text, and row 3 has every field empty.
    return {
        {7, u"Сосна обыкновенная"_s, 12.375, Money::FromUnits(1234567), QDate(2023, 3, 15), true},
        {std::numeric_limits<std::int32_t>::min(), u"Ёлка"_s, -1e-300, Money::Min(), QDate(1812, 9, 7),
         false},
        {std::numeric_limits<std::int32_t>::max(), QString(), 1e300, Money::Max(), QDate(1899, 12, 30), true},
        {std::monostate{}, std::monostate{}, std::monostate{}, std::monostate{}, std::monostate{},
         std::monostate{}},
    };
}

// Appends the first rows samples, capped at the four there are; the truncation test calls it with
// 0 to 4 rows.
void Fill(DataTable& table, std::size_t rows = 4)
{
    const auto samples = SampleRows();
    for (std::size_t i = 0; i < rows && i < samples.size(); ++i)
        table.Append(Row(table, samples[i]));
}

// Every row the table presents, field by field.
std::vector<std::vector<FieldValue>> Contents(const DataTable& table)
{
    std::vector<std::vector<FieldValue>> rows;
    // Goes through RecordCount and ValueAt, so only rows the cursor presents count, in its order:
    // with a master set, that is the linked rows alone.
    for (int row = 0; row < table.Cursor().RecordCount(); ++row) {
        std::vector<FieldValue> values;
        for (int field = 0; field < table.FieldCount(); ++field)
            values.push_back(table.Cursor().ValueAt(row, field));
        rows.push_back(std::move(values));
    }
    return rows;
}

QByteArray Saved(DataTable& table)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    TableFile::Save(table, buffer);
    return buffer.data();
}

void LoadBytes(DataTable& table, const QByteArray& bytes, const QString& name = u"test.cds"_s)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    // The name is what error messages show; LoadError passes one that its callers look for.
    TableFile::Load(table, buffer, name);
}

QString LoadError(DataTable& table, const QByteArray& bytes)
{
    try {
        LoadBytes(table, bytes, u"Породы.cds"_s);
    } catch (const Error& error) {
        return error.Message();
    }
    return u"<no error>"_s;
}

QByteArray Le16(std::uint16_t value)
{
    // Low byte first: Le16(0x0102) is the bytes 02 01.
    return QByteArray(1, static_cast<char>(value & 0xFF)) + QByteArray(1, static_cast<char>(value >> 8));
}

QByteArray Le32(std::uint32_t value)
{
    QByteArray bytes;
    for (int i = 0; i < 4; ++i)
        bytes.append(static_cast<char>((value >> (8 * i)) & 0xFF));
    return bytes;
}

// A header and schema by hand: one integer field "ID".
QByteArray OneIntegerHeader()
{
    // Magic, version 1, one field, type code 1 with size 0, a two-byte name; the row count is left
    // for the caller to add.
    return "STBL" + Le16(1) + Le16(1) + QByteArray(1, 1) + Le32(0) + Le16(2) + "ID";
}

TEST(TableFile, WritesTheDocumentedLayout)
{
    DataTable table({{u"ID"_s, FieldType::Integer}, {u"Name"_s, FieldType::Text, 10}});
    table.Append(Row(table, {7, u"Ёж"_s}));
    table.Append(table.NewRow());
    // Each field is a type byte, a 32-bit size and a 16-bit name length before its name; each row
    // starts with a byte read here as one bit per empty field, 0 for none and 3 for both, then
    // only the values present, text as a 32-bit byte count and UTF-8.
    const QByteArray expected = "STBL" + Le16(1) + Le16(2) +                     // magic, version, fields
                                QByteArray(1, 1) + Le32(0) + Le16(2) + "ID" +    // integer
                                QByteArray(1, 6) + Le32(10) + Le16(4) + "Name" + // text of 10
                                Le32(2) +                                        // rows
                                QByteArray(1, 0) + Le32(7) + Le32(4) + "\xD0\x81\xD0\xB6" + // 7, "Ёж"
                                QByteArray(1, 3);                                           // both empty
    EXPECT_EQ(Saved(table).toHex(' ').toStdString(), expected.toHex(' ').toStdString());
}

TEST(TableFile, EveryTypeComesBackAsSaved)
{
    TempFolder folder;
    DataTable table(AllTypes());
    Fill(table);
    const QString path = folder.Path(u"Таблица.cds"_s);
    TableFile::Save(table, path);

    DataTable again(AllTypes());
    again.Append(Row(again, {99})); // replaced by the file's rows
    TableFile::Load(again, path);
    EXPECT_EQ(Contents(again), SampleRows());
    EXPECT_EQ(again.Cursor().RecNo(), 0);
    // The maximum comes from the loaded rows, here row 2's largest int32, not from the 99 that was
    // replaced.
    EXPECT_EQ(again.MaxInteger(0), std::numeric_limits<std::int32_t>::max());
}

TEST(TableFile, SavesTheTableOrderAndEveryRowOfALinkedDetail)
{
    DataTable cuts({{u"ID"_s, FieldType::Integer}});
    for (const int id : {1, 2})
        cuts.Append(Row(cuts, {id}));
    DataTable lines(AllTypes());
    for (const auto& [id, name] : std::vector<std::pair<int, QString>>{
             {2, u"Дуб"_s}, {1, u"Сосна"_s}, {1, u"Граб"_s}, {2, u"Береза"_s}})
        lines.Append(Row(lines, {id, name}));
    lines.SetIndexFieldNames(u"ID;Name"_s);
    // The detail presents only rows whose ID matches the current cut; with cut 1 current, that is
    // Граб and Сосна in name order.
    lines.SetMaster(&cuts.Cursor(), u"ID"_s);
    cuts.Cursor().First();
    lines.Cursor().Last(); // "Сосна"
    const QByteArray bytes = Saved(lines);

    // Saving leaves the link, the filtered count and the current row as they were.
    EXPECT_EQ(lines.Master(), &cuts.Cursor());
    EXPECT_EQ(lines.Cursor().RecordCount(), 2);
    EXPECT_EQ(lines.Cursor().AsText(1), u"Сосна"_s);

    DataTable plain(AllTypes()); // no order of its own: the file's order shows
    LoadBytes(plain, bytes);
    std::vector<QString> names;
    for (const auto& row : Contents(plain))
        names.push_back(std::get<QString>(row[1]));
    // Index order ID;Name across all four rows: ID 1 with Граб before Сосна, then ID 2 with Береза
    // before Дуб.
    EXPECT_EQ(names, (std::vector<QString>{u"Граб"_s, u"Сосна"_s, u"Береза"_s, u"Дуб"_s}));
}

TEST(TableFile, MatchesFieldsByNameSkipsOthersAndCutsLongTexts)
{
    // Extra and Note have no match in the narrow table; NAME and id differ from Name and ID only
    // by letter case.
    DataTable wide({{u"Extra"_s, FieldType::Money},
                    {u"NAME"_s, FieldType::Text, 40},
                    {u"id"_s, FieldType::Integer},
                    {u"Note"_s, FieldType::Text, 40}});
    wide.Append(Row(wide, {Money::FromUnits(5), u"Сосна обыкновенная, спелая"_s, 3, u"лишнее"_s}));
    const QByteArray bytes = Saved(wide);

    DataTable narrow({{u"ID"_s, FieldType::Integer}, {u"Name"_s, FieldType::Text, 5}});
    LoadBytes(narrow, bytes);
    ASSERT_EQ(narrow.TotalCount(), 1);
    EXPECT_EQ(narrow.Cursor().AsInteger(0), 3);
    // The 26-character text is cut to the narrow field's 5.
    EXPECT_EQ(narrow.Cursor().AsText(1), u"Сосна"_s);
}

TEST(TableFile, SchemaThatDoesNotFitNamesTheFieldAndKeepsTheRows)
{
    DataTable source({{u"ID"_s, FieldType::Integer}, {u"Cost"_s, FieldType::Double}});
    source.Append(Row(source, {1, 2.5}));
    const QByteArray bytes = Saved(source);
    // A Cost of the wrong type and a Name the file lacks give the same message naming the field.
    for (const FieldDef& wanted :
         {FieldDef{u"Cost"_s, FieldType::Money}, FieldDef{u"Name"_s, FieldType::Text, 5}}) {
        DataTable table({{u"ID"_s, FieldType::Integer}, wanted});
        table.Append(Row(table, {42}));
        EXPECT_EQ(LoadError(table, bytes),
                  u"В файле таблицы «Породы.cds» нет поля «%1» нужного типа."_s.arg(wanted.Name));
        // The refused load leaves the row appended before it.
        ASSERT_EQ(table.TotalCount(), 1);
        EXPECT_EQ(table.Cursor().AsInteger(0), 42);
    }
}

// Cut short anywhere, the file gives an error naming it; a cut in the header keeps the table
// as it was, a cut among the rows keeps every complete row before it.
TEST(TableFile, TruncatedAtEveryLengthKeepsWhatWasWholeAndNeverCrashes)
{
    std::vector<qsizetype> rowEnds; // size of the file holding the first k rows
    QByteArray full;
    // Saves 0 to 4 rows in turn; full ends as the four-row file, and rowEnds[k] is where its k-th
    // row ends, since the header differs only in the count's value.
    for (std::size_t rows = 0; rows <= SampleRows().size(); ++rows) {
        DataTable table(AllTypes());
        Fill(table, rows);
        full = Saved(table);
        rowEnds.push_back(full.size());
    }
    const auto samples = SampleRows();
    // Every proper prefix, from no bytes up to one short of the whole file.
    for (qsizetype length = 0; length < full.size(); ++length) {
        DataTable table(AllTypes());
        // A row present beforehand shows whether a failed load touched the table.
        table.Append(Row(table, {-1, u"до чтения"_s}));
        const QString message = LoadError(table, full.left(length));
        ASSERT_TRUE(message.contains(u"«Породы.cds»"_s)) << length << ": " << message.toStdString();
        const auto contents = Contents(table);
        // Cut before the row count is complete: the table must still hold only its old row.
        if (length < rowEnds[0]) {
            ASSERT_EQ(contents.size(), 1U) << length;
            ASSERT_EQ(std::get<std::int32_t>(contents[0][0]), -1) << length;
            continue;
        }
        // whole counts rows ending at or before the cut: a length of rowEnds[2] + 3 gives 2, so
        // exactly samples 0 and 1 must remain.
        std::size_t whole = 0;
        while (whole + 1 < rowEnds.size() && rowEnds[whole + 1] <= length)
            ++whole;
        ASSERT_EQ(contents,
                  std::vector(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(whole)))
            << length;
    }
    DataTable table(AllTypes());
    LoadBytes(table, full);
    EXPECT_EQ(Contents(table), samples);
}

// One damaged file: a label for failure output, its bytes, and a fragment the message must
// contain.
struct DamageCase
{
    const char* name;
    QByteArray bytes;
    const char* says; // part of the message
};

TEST(TableFile, DamagedFilesAreRefusedQuicklyWithAReason)
{
    // Besides a wrong magic, an empty file, version 2 and type code 9, each case claims a count or
    // length far beyond the bytes present, or leaves bytes after the last row.
    const std::vector<DamageCase> cases = {
        {"not a table", "STX1" + Le16(1), "это не файл таблицы"},
        {"empty", QByteArray(), "это не файл таблицы"},
        {"unknown version", "STBL" + Le16(2) + Le16(0) + Le32(0), "версии формата (2)"},
        {"huge field count", "STBL" + Le16(1) + Le16(0xFFFF) + QByteArray(20, 1), "полей больше"},
        {"unknown field type", "STBL" + Le16(1) + Le16(1) + QByteArray(1, 9) + Le32(0) + Le16(2) + "ID",
         "неизвестный тип поля (9)"},
        {"huge name", "STBL" + Le16(1) + Le16(1) + QByteArray(1, 1) + Le32(0) + Le16(0xFFFF) + "ID",
         "обрывается"},
        {"huge row count", OneIntegerHeader() + Le32(0xFFFFFFFF) + QByteArray(1, 0) + Le32(5), "обрывается"},
        {"huge text",
         "STBL" + Le16(1) + Le16(2) + QByteArray(1, 1) + Le32(0) + Le16(2) + "ID" + QByteArray(1, 6) +
             Le32(5) + Le16(4) + "Name" + Le32(1) + QByteArray(1, 0) + Le32(1) + Le32(0xFFFFFFFF) + "abc",
         "текст длиннее"},
        {"bytes after the rows", OneIntegerHeader() + Le32(1) + QByteArray(1, 0) + Le32(5) + "x",
         "лишние данные"},
    };
    for (const DamageCase& c : cases) {
        DataTable table({{u"ID"_s, FieldType::Integer}});
        const QString message = LoadError(table, c.bytes);
        // Every message starts with the same words and the file's name, whatever the cause.
        EXPECT_TRUE(message.startsWith(u"Файл таблицы «Породы.cds»"_s))
            << c.name << ": " << message.toStdString();
        EXPECT_TRUE(message.contains(QString::fromUtf8(c.says))) << c.name << ": " << message.toStdString();
    }
    // Rows of no bytes at all would make a count of billions cost nothing to claim.
    DataTable noFields({});
    EXPECT_TRUE(
        LoadError(noFields, "STBL" + Le16(1) + Le16(0) + Le32(0xFFFFFFFF)).contains(u"строки без полей"_s));
    EXPECT_EQ(noFields.TotalCount(), 0);
}

TEST(TableFile, RowsBeforeADamageStay)
{
    // Row count 3: row 1 is 5, row 2 has its one field empty, row 3 holds two of its four integer
    // bytes.
    const QByteArray bytes = OneIntegerHeader() + Le32(3) + QByteArray(1, 0) + Le32(5) + QByteArray(1, 1) +
                             QByteArray(1, 0) + "\x01\x02";
    DataTable table({{u"ID"_s, FieldType::Integer}});
    EXPECT_TRUE(LoadError(table, bytes).contains(u"обрывается"_s));
    // The two whole rows stay, with the cursor on the first.
    ASSERT_EQ(table.TotalCount(), 2);
    EXPECT_EQ(table.Cursor().RecNo(), 0);
    EXPECT_EQ(table.Cursor().AsInteger(0), 5);
    table.Cursor().Next();
    EXPECT_TRUE(table.Cursor().IsNull(0));
}

TEST(TableFile, MissingFileNamesIt)
{
    TempFolder folder;
    DataTable table({{u"ID"_s, FieldType::Integer}});
    const QString path = folder.Path(u"нет.cds"_s);
    try {
        TableFile::Load(table, path);
        FAIL() << "a missing file was read";
    } catch (const Error& error) {
        // The message carries the full path, not only the file name.
        EXPECT_TRUE(error.Message().contains(path)) << error.what();
    }
}

TEST(TableFile, FailedSaveNamesTheFileAndLeavesTheOldOne)
{
    TempFolder folder;
    // An existing file that the failed save must leave byte for byte.
    const QString path = folder.Write(u"Породы.cds"_s, "old contents");
    DataTable table(AllTypes());
    Fill(table, 1);
    table.Append(Row(table, {1, u"x"_s, 1.0, Money(), QDate(7000000, 1, 1)})); // no day number for it
    try {
        TableFile::Save(table, path);
        FAIL() << "a date beyond the file's range was written";
    } catch (const Error& error) {
        EXPECT_TRUE(error.Message().contains(path)) << error.what();
    }
    // The bad date comes after a good row, yet the file still holds its old bytes.
    EXPECT_EQ(folder.Read(u"Породы.cds"_s), QByteArray("old contents"));

    // Opening for writing fails here, and that message too must carry the path.
    const QString nowhere = folder.Path(u"нет/такой/папки.cds"_s);
    try {
        TableFile::Save(table, nowhere);
        FAIL() << "a file was written into a missing folder";
    } catch (const Error& error) {
        EXPECT_TRUE(error.Message().contains(nowhere)) << error.what();
    }

    QBuffer readOnly;
    readOnly.open(QIODevice::ReadOnly);
    EXPECT_THROW(TableFile::Save(table, readOnly), Error);
}

TEST(TableFile, LoadingTellsTheViewsOnce)
{
    DataTable source(AllTypes());
    Fill(source);
    const QByteArray bytes = Saved(source);
    DataTable table(AllTypes());
    int resets = 0;
    QObject::connect(&table, &DataTable::RowsChanged, [&resets] { ++resets; });
    LoadBytes(table, bytes);
    // Four rows loaded give one RowsChanged, not one per row.
    EXPECT_EQ(resets, 1);
}

} // namespace
