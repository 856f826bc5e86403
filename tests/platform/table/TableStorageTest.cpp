// The rows packed to their values and the texts of a table: every value comes back whatever its
// neighbours hold and however often a row is written anew, texts of any length, room taken in
// proportion to what the rows hold; and the scan that reads presented rows where they are stored.
#include "platform/table/DataTable.h"
#include "platform/table/TableRows.h"
#include "platform/table/TableScan.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace stumpex;
using namespace Qt::StringLiterals;

namespace {

// Two fields of every type, so that a value's place in a row depends on the fields before it.
std::vector<FieldDef> EveryType()
{
    return {{u"I1"_s, FieldType::Integer}, {u"T1"_s, FieldType::Text, 70000}, {u"D1"_s, FieldType::Double},
            {u"B1"_s, FieldType::Boolean}, {u"M1"_s, FieldType::Money},       {u"Day1"_s, FieldType::Date},
            {u"I2"_s, FieldType::Integer}, {u"B2"_s, FieldType::Boolean},     {u"D2"_s, FieldType::Double},
            {u"T2"_s, FieldType::Text, 20}, {u"M2"_s, FieldType::Money},      {u"Day2"_s, FieldType::Date}};
}

// Values that sit at the edges of what a packed row does: zero (no bytes), empty (null), the
// extremes of each type, a negative zero and a NaN (bits other than zero), texts of every length.
std::vector<std::vector<FieldValue>> Samples()
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const QString pair = u"лес "_s + QChar(0xD83C) + QChar(0xDF32);
    const QString longText(0x8000, u'ж'); // one past the shortest length mark
    using V = std::vector<FieldValue>;
    return {
        V(12, FieldValue{}),
        V{0, u""_s, 0.0, false, Money(), QDate(1899, 12, 30), 0, false, 0.0, u""_s, Money(), QDate(1899, 12, 30)},
        V{std::numeric_limits<std::int32_t>::min(), u"Сосна"_s, -0.0, true, Money::Max(), QDate(1, 1, 1),
          std::numeric_limits<std::int32_t>::max(), true, nan, pair, Money::FromUnits(-1), QDate(9999, 12, 31)},
        V{-1, longText, 1e308, FieldValue{}, Money::FromUnits(std::numeric_limits<std::int64_t>::min() + 1),
          QDate(7000000, 1, 1), FieldValue{}, false, -5e-324, u"Граб"_s, FieldValue{}, FieldValue{}},
        V{FieldValue{}, QString(65000, u'x'), FieldValue{}, true, Money::FromUnits(1), QDate(2025, 3, 4), 7,
          FieldValue{}, 2.5, FieldValue{}, Money::FromUnits(125000), QDate(1900, 2, 28)},
    };
}

RowValues Row(const DataTable& table, const std::vector<FieldValue>& values)
{
    RowValues row = table.NewRow();
    for (std::size_t field = 0; field < values.size(); ++field)
        row.Set(static_cast<int>(field), values[field]);
    return row;
}

// Equal as stored: a double by its bits, so that -0 and NaN are told apart from 0.
bool SameValue(const FieldValue& a, const FieldValue& b)
{
    if (const auto* x = std::get_if<double>(&a)) {
        const auto* y = std::get_if<double>(&b);
        return y != nullptr && std::bit_cast<std::uint64_t>(*x) == std::bit_cast<std::uint64_t>(*y);
    }
    return a == b;
}

std::string Shown(const FieldValue& value)
{
    if (value.index() == 0)
        return "<empty>";
    if (const auto* text = std::get_if<QString>(&value))
        return "text of " + std::to_string(text->size());
    if (const auto* date = std::get_if<QDate>(&value))
        return date->toString(Qt::ISODate).toStdString();
    if (const auto* money = std::get_if<Money>(&value))
        return std::to_string(money->Units());
    if (const auto* real = std::get_if<double>(&value))
        return std::to_string(std::bit_cast<std::uint64_t>(*real));
    if (const auto* flag = std::get_if<bool>(&value))
        return *flag ? "true" : "false";
    return std::to_string(std::get<std::int32_t>(value));
}

void ExpectRow(TableCursor& cursor, const std::vector<FieldValue>& expected, const std::string& where)
{
    for (std::size_t field = 0; field < expected.size(); ++field) {
        const FieldValue value = cursor.Value(static_cast<int>(field));
        EXPECT_TRUE(SameValue(value, expected[field]))
            << where << ", field " << field << ": " << Shown(value) << " instead of " << Shown(expected[field]);
        EXPECT_EQ(cursor.IsNull(static_cast<int>(field)), expected[field].index() == 0) << where << ", field " << field;
    }
}

} // namespace

TEST(TableStorage, EveryValueComesBackWhateverItsNeighboursHoldAndAfterEveryOverwrite)
{
    const auto samples = Samples();
    DataTable table(EveryType());
    for (const auto& sample : samples)
        table.Append(Row(table, sample));
    TableCursor cursor(table);
    cursor.First();
    for (std::size_t i = 0; i < samples.size(); ++i, cursor.Next())
        ExpectRow(cursor, samples[i], "row " + std::to_string(i));

    // Each row written anew with each other sample: more, fewer or other fields hold bytes now.
    for (std::size_t from = 0; from < samples.size(); ++from) {
        for (std::size_t to = 0; to < samples.size(); ++to) {
            table.Cursor().MoveTo(static_cast<int>(from));
            table.Overwrite(Row(table, samples[to]));
            TableCursor check(table);
            check.MoveTo(static_cast<int>(from));
            ExpectRow(check, samples[to], "row " + std::to_string(from) + " written as " + std::to_string(to));
        }
        table.Cursor().MoveTo(static_cast<int>(from));
        table.Overwrite(Row(table, samples[from]));
    }
    cursor.First();
    for (std::size_t i = 0; i < samples.size(); ++i, cursor.Next())
        ExpectRow(cursor, samples[i], "row " + std::to_string(i) + " at the end");
}

TEST(TableStorage, ARowReadWholeAgreesWithItsFieldsReadOneByOne)
{
    const auto samples = Samples();
    TableRows rows(EveryType());
    for (const auto& sample : samples) {
        DataTable maker(EveryType());
        rows.Add(Row(maker, sample));
    }
    std::vector<std::uint64_t> words(EveryType().size());
    for (std::uint32_t slot = 0; slot < rows.SlotCount(); ++slot) {
        const std::uint64_t nulls = rows.Unpack(slot, words.data());
        for (int field = 0; field < static_cast<int>(words.size()); ++field) {
            EXPECT_EQ((nulls >> field & 1U) != 0, rows.IsNull(slot, field)) << slot << "/" << field;
            if (rows.TypeOf(field) == FieldType::Text)
                EXPECT_EQ(rows.TextOf(words[static_cast<std::size_t>(field)]), rows.TextView(slot, field))
                    << slot << "/" << field;
            else
                EXPECT_EQ(words[static_cast<std::size_t>(field)], rows.Word(slot, field)) << slot << "/" << field;
        }
    }
}

TEST(TableStorage, TextsOfEveryLengthAndInManyBlocksReadBack)
{
    DataTable table({{u"Note"_s, FieldType::Text, 70000}});
    // Lengths around the short length mark, and far more texts than one block holds.
    std::vector<QString> texts{QString(0x7FFF, u'а'), QString(0x8000, u'б'), QString(0x8001, u'в'),
                               QString(69999, u'г')};
    for (int i = 0; i < 200000; ++i)
        texts.push_back(u"Проверка лесосеки № %1"_s.arg(i));
    for (const QString& text : texts) {
        RowValues row = table.NewRow();
        row.Set(0, text);
        table.Append(row);
    }
    TableCursor cursor(table);
    std::size_t i = 0;
    for (cursor.First(); !cursor.Eof(); cursor.Next(), ++i) {
        if (cursor.AsText(0) != texts[i]) {
            ADD_FAILURE() << "text " << i << " of " << texts[i].size() << " characters reads back as one of "
                          << cursor.AsText(0).size();
            break;
        }
    }
    EXPECT_EQ(i, texts.size());
}

// Texts that a cheap look at their length and ends cannot tell apart: the same length, the same
// first and last characters, another middle. Each row keeps its own text, whichever of the pair
// the field met first and however often the two take turns; and the table orders them by what
// they say, not by where they were stored.
TEST(TableStorage, TextsAlikeAtTheirEndsStayTwoTexts)
{
    struct Pair
    {
        const char* what;
        QString first;
        QString second;
    };
    // In each pair the first orders before the second.
    const std::vector<Pair> pairs{
        {"one letter in the middle", u"Сосна а Ель"_s, u"Сосна б Ель"_s},
        {"the shortest that has a middle", u"абвгXежзи"_s, u"абвгYежзи"_s},
        {"the longest looked up", u"Квартал "_s + QString(48, u'1') + u" выдел"_s,
         u"Квартал "_s + QString(47, u'1') + u"2 выдел"_s},
        {"a whole word in the middle", u"Лесхоз Западный участок"_s, u"Лесхоз Северный участок"_s},
    };
    for (const Pair& pair : pairs) {
        SCOPED_TRACE(pair.what);
        ASSERT_EQ(pair.first.size(), pair.second.size());
        ASSERT_NE(pair.first, pair.second);
        DataTable table({{u"ID"_s, FieldType::Integer}, {u"Name"_s, FieldType::Text, 100}});
        // The second first, then the two taking turns: a text found by its place alone would come
        // back as whichever of the two was stored there last.
        const std::vector<QString> order{pair.second, pair.first, pair.second, pair.first, pair.first, pair.second};
        for (std::size_t i = 0; i < order.size(); ++i) {
            RowValues row = table.NewRow();
            row.Set(0, static_cast<std::int32_t>(i));
            row.Set(1, order[i]);
            table.Append(row);
        }
        TableCursor cursor(table);
        std::size_t i = 0;
        for (cursor.First(); !cursor.Eof(); cursor.Next(), ++i) {
            ASSERT_LT(i, order.size());
            EXPECT_EQ(cursor.AsText(1), order[i]) << "row " << i;
        }
        EXPECT_EQ(i, order.size());

        table.SetIndexFieldNames(u"Name;ID"_s);
        std::vector<QString> sorted;
        for (cursor.First(); !cursor.Eof(); cursor.Next())
            sorted.push_back(cursor.AsText(1));
        EXPECT_EQ(sorted, (std::vector<QString>{pair.first, pair.first, pair.first, pair.second, pair.second,
                                                pair.second}));
    }
}

// A document's rows cost about what they hold: zeros and repeated names next to nothing, distinct
// values their width. Each figure has room to spare and still fails for a row kept in fixed slots
// (8 bytes a field) or a copy of every name.
TEST(TableStorage, RoomFollowsWhatTheRowsHold)
{
    std::vector<FieldDef> fields;
    for (int i = 0; i < 36; ++i)
        fields.push_back({u"F%1"_s.arg(i), i % 3 == 0 ? FieldType::Double : FieldType::Integer});
    constexpr int Count = 100000;
    DataTable maker(fields);
    RowValues zeros = maker.NewRow();
    for (int i = 0; i < 36; ++i)
        zeros.Set(i, i % 3 == 0 ? FieldValue(0.0) : FieldValue(0));
    RowValues full = maker.NewRow();
    for (int i = 0; i < 36; ++i)
        full.Set(i, i % 3 == 0 ? FieldValue(1.5) : FieldValue(i + 1));
    TableRows empty(fields);
    TableRows valued(fields);
    for (int i = 0; i < Count; ++i) {
        empty.Add(zeros);
        valued.Add(full);
    }
    const double zeroBytes = static_cast<double>(empty.MemoryBytes()) / Count;
    const double fullBytes = static_cast<double>(valued.MemoryBytes()) / Count;
    EXPECT_LT(zeroBytes, 40) << "a row of zeros";
    // 12 doubles and 24 integers: 192 bytes of values, the masks and the row's place beside them,
    // and the room of the last block; a field of 8 bytes each would take 288.
    EXPECT_GT(fullBytes, 192);
    EXPECT_LT(fullBytes, 270) << "a row of values";

    const std::vector<FieldDef> names{{u"Spices"_s, FieldType::Text, 20}};
    const QStringList species{u"Сосна"_s, u"Ель"_s,  u"Берёза"_s, u"Осина"_s,       u"Ольха черная"_s, u"Дуб"_s,
                              u"Граб"_s,  u"Ясень"_s, u"Клён"_s,   u"Липа"_s,        u"Ольха серая"_s,  u"Пихта"_s};
    DataTable nameMaker(names);
    TableRows repeated(names);
    TableRows distinct(names);
    for (int i = 0; i < Count; ++i) {
        RowValues row = nameMaker.NewRow();
        row.Set(0, species[i % species.size()]);
        repeated.Add(row);
        row.Set(0, u"Порода %1"_s.arg(i));
        distinct.Add(row);
    }
    // Twelve names repeated are twelve names; distinct ones take their characters each.
    EXPECT_LT(repeated.TextBytes(), std::size_t{4} << 10);
    EXPECT_GT(distinct.TextBytes(), std::size_t{Count} * 20);
}

TEST(TableStorage, ClearGivesEverythingBackAndForgetsTheRows)
{
    TableRows rows(EveryType());
    DataTable maker(EveryType());
    const auto samples = Samples();
    for (int i = 0; i < 10000; ++i)
        rows.Add(Row(maker, samples[static_cast<std::size_t>(i % 3)]));
    const std::uint64_t serial = rows.Serial(3);
    ASSERT_TRUE(rows.IsLive(3, serial));
    rows.Clear();
    EXPECT_EQ(rows.MemoryBytes(), 0u);
    EXPECT_EQ(rows.SlotCount(), 0u);
    EXPECT_EQ(rows.LiveCount(), 0);
    for (int i = 0; i < 4; ++i)
        rows.Add(Row(maker, samples[2]));
    EXPECT_FALSE(rows.IsLive(3, serial)) << "a new row in the same slot is another row";
    EXPECT_TRUE(rows.IsLive(3, rows.Serial(3)));
    EXPECT_EQ(rows.TextView(3, 9), rows.TextView(0, 9));
}

// Rows that fill their blocks to the last byte: rows of masks alone, then rows whose last value is
// a narrow one. Each comes back whole, and nothing is written past a block's room (which the
// sanitizer build would catch, the first blocks being taken from the C library).
TEST(TableStorage, RowsThatFillTheirBlocksExactlyComeBackWhole)
{
    std::vector<FieldDef> fields;
    for (int i = 0; i < 9; ++i) // nine fields: masks of two bytes each
        fields.push_back({u"F%1"_s.arg(i), i == 4 ? FieldType::Double : FieldType::Integer});
    DataTable maker(fields);
    TableRows rows(fields);
    // 4 bytes of masks: 256 of them fill the first block of 1 KiB.
    constexpr std::uint32_t Empty = 256;
    for (std::uint32_t i = 0; i < Empty; ++i)
        rows.Add(maker.NewRow());
    // Masks, a double and an integer: 16 bytes, 128 + 256 + 512 of them the next three blocks.
    constexpr std::uint32_t Valued = 896;
    for (std::uint32_t i = 0; i < Valued; ++i) {
        RowValues row = maker.NewRow();
        row.Set(4, 0.5 + i);
        row.Set(8, -static_cast<std::int32_t>(i) - 1);
        rows.Add(row);
    }
    ASSERT_EQ(rows.SlotCount(), Empty + Valued);
    for (std::uint32_t slot = 0; slot < Empty; ++slot) {
        for (int field = 0; field < 9; ++field)
            ASSERT_TRUE(rows.IsNull(slot, field)) << "row " << slot << ", field " << field;
    }
    for (std::uint32_t i = 0; i < Valued; ++i) {
        const std::uint32_t slot = Empty + i;
        for (int field = 0; field < 9; ++field)
            ASSERT_EQ(rows.IsNull(slot, field), field != 4 && field != 8) << "row " << slot << ", field " << field;
        ASSERT_EQ(std::bit_cast<double>(rows.Word(slot, 4)), 0.5 + i) << "row " << slot;
        ASSERT_EQ(static_cast<std::int64_t>(rows.Word(slot, 8)), -static_cast<std::int64_t>(i) - 1) << "row " << slot;
    }
}

TEST(TableScan, ReadsThePresentedRowsAsTheCursorDoesAndLeavesTheCursorAlone)
{
    DataTable cuts({{u"I1"_s, FieldType::Integer}});
    DataTable lines(EveryType());
    for (const int id : {1, 2}) {
        RowValues cut = cuts.NewRow();
        cut.Set(0, id);
        cuts.Append(cut);
    }
    lines.SetIndexFieldNames(u"I1;T2"_s);
    lines.SetMaster(&cuts.Cursor(), u"I1"_s);
    const auto samples = Samples();
    for (std::size_t i = 0; i < samples.size(); ++i) {
        std::vector<FieldValue> values = samples[i];
        values[0] = static_cast<std::int32_t>(1 + i % 2);
        lines.Append(Row(lines, values));
    }
    cuts.Cursor().First();
    lines.Cursor().Last();
    const Bookmark where = lines.Cursor().GetBookmark();

    TableCursor rows(lines);
    TableScan scan(rows);
    EXPECT_EQ(scan.Count(), rows.RecordCount());
    int count = 0;
    for (rows.First(); scan.Next(); rows.Next(), ++count) {
        ASSERT_FALSE(rows.Eof());
        EXPECT_EQ(scan.Integer(0), rows.AsInteger(0));
        EXPECT_EQ(scan.Text(1), rows.AsText(1));
        EXPECT_EQ(std::bit_cast<std::uint64_t>(scan.Real(2)), std::bit_cast<std::uint64_t>(rows.AsDouble(2)));
        EXPECT_EQ(scan.Boolean(3), rows.AsBoolean(3));
        EXPECT_EQ(scan.MoneyValue(4), rows.AsMoney(4));
        EXPECT_EQ(scan.Date(5), rows.AsDate(5));
        EXPECT_EQ(scan.IsNull(6), rows.IsNull(6));
        EXPECT_EQ(scan.Integer(6), rows.AsInteger(6));
        EXPECT_EQ(scan.Text(9), rows.AsText(9));
        EXPECT_EQ(scan.IsNull(11), rows.IsNull(11));
        EXPECT_EQ(scan.Day(11), rows.IsNull(11) ? 0 : QDate(1899, 12, 30).daysTo(rows.AsDate(11)));
    }
    EXPECT_TRUE(rows.Eof());
    EXPECT_EQ(count, 3) << "the lines of cut 1 only";
    EXPECT_EQ(lines.Cursor().GetBookmark().Serial, where.Serial);
    EXPECT_EQ(lines.Cursor().GetBookmark().Slot, where.Slot);
}

// A pass that looks at one field reads it alone: every field, of every type, empty or not, reads
// as the whole row gives it.
TEST(TableScan, OneFieldReadsAsTheWholeRowGivesIt)
{
    DataTable table(EveryType());
    for (const std::vector<FieldValue>& values : Samples())
        table.Append(Row(table, values));
    for (int field = 0; field < table.FieldCount(); ++field) {
        SCOPED_TRACE(field);
        const TableCursor rows(table);
        TableScan whole(rows);
        TableScan one(rows);
        int count = 0;
        while (whole.Next()) {
            ASSERT_TRUE(one.Next(field));
            ++count;
            EXPECT_EQ(one.IsNull(field), whole.IsNull(field));
            switch (table.Fields()[static_cast<std::size_t>(field)].Type) {
            case FieldType::Text:
                EXPECT_EQ(one.Text(field), whole.Text(field));
                break;
            case FieldType::Double:
                EXPECT_EQ(std::bit_cast<std::uint64_t>(one.Real(field)), std::bit_cast<std::uint64_t>(whole.Real(field)));
                break;
            default:
                EXPECT_EQ(one.Day(field), whole.Day(field)); // the stored word, whatever its type
                break;
            }
        }
        EXPECT_FALSE(one.Next(field));
        EXPECT_EQ(count, table.TotalCount());
    }
}

namespace {

// A row of a scan as values of its fields' types, empty where the scan says so.
std::vector<FieldValue> ScannedRow(const TableScan& scan, const std::vector<FieldDef>& fields)
{
    std::vector<FieldValue> values;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const int field = static_cast<int>(i);
        if (scan.IsNull(field)) {
            values.emplace_back();
            continue;
        }
        switch (fields[i].Type) {
        case FieldType::Integer:
            values.emplace_back(scan.Integer(field));
            break;
        case FieldType::Text:
            values.emplace_back(scan.Text(field).toString());
            break;
        case FieldType::Double:
            values.emplace_back(scan.Real(field));
            break;
        case FieldType::Boolean:
            values.emplace_back(scan.Boolean(field));
            break;
        case FieldType::Money:
            values.emplace_back(scan.MoneyValue(field));
            break;
        case FieldType::Date:
            values.emplace_back(scan.Date(field));
            break;
        }
    }
    return values;
}

} // namespace

// A snapshot is read after the table has moved on in each way it lets go of what the snapshot
// reads: rows written anew and deleted, many rows added (new blocks of rows and of texts), every
// row removed, the table itself gone. It gives the rows its cursor presented (the lines of one
// cut, in the table's order) with the values they had, every type and every edge of the samples.
TEST(TableSnapshot, ReadsTheRowsAsTheyStoodWhateverTheTableDoesAfter)
{
    const std::vector<FieldDef> fields = EveryType();
    const auto samples = Samples();
    for (const char* after : {"rows edited, deleted and added", "every row removed", "the table gone"}) {
        SCOPED_TRACE(after);
        DataTable cuts({{u"I1"_s, FieldType::Integer}});
        for (const int id : {1, 2}) {
            RowValues cut = cuts.NewRow();
            cut.Set(0, id);
            cuts.Append(cut);
        }
        auto lines = std::make_unique<DataTable>(fields);
        lines->SetIndexFieldNames(u"I1;T2;I2"_s);
        lines->SetMaster(&cuts.Cursor(), u"I1"_s);
        for (int i = 0; i < 400; ++i) {
            std::vector<FieldValue> values = samples[static_cast<std::size_t>(i) % samples.size()];
            values[0] = 1 + i % 2;
            values[6] = i;
            lines->Append(Row(*lines, values));
        }
        cuts.Cursor().First();

        std::vector<std::vector<FieldValue>> expected;
        std::unique_ptr<TableSnapshot> snapshot;
        {
            TableCursor presented(*lines);
            for (presented.First(); !presented.Eof(); presented.Next()) {
                std::vector<FieldValue> row;
                for (std::size_t field = 0; field < fields.size(); ++field)
                    row.push_back(presented.Value(static_cast<int>(field)));
                expected.push_back(row);
            }
            snapshot = std::make_unique<TableSnapshot>(presented);
        }
        ASSERT_EQ(expected.size(), 200u) << "the lines of cut 1";
        EXPECT_EQ(snapshot->Count(), 200);

        lines->Cursor().First();
        for (int i = 0; i < 60; ++i) {
            std::vector<FieldValue> values = samples[static_cast<std::size_t>(i + 2) % samples.size()];
            values[0] = 1;
            values[6] = -i;
            lines->Overwrite(Row(*lines, values));
            lines->Cursor().Next();
        }
        lines->Cursor().First();
        lines->Delete();
        lines->Delete();
        for (int i = 0; i < 20000; ++i) {
            RowValues row = lines->NewRow();
            row.Set(0, 1);
            row.Set(1, u"Добавлена после снимка %1"_s.arg(i));
            row.Set(9, u"после %1"_s.arg(i));
            lines->Append(row);
        }
        if (std::string(after) != "rows edited, deleted and added")
            lines->RemoveAll();
        if (std::string(after) == "the table gone")
            lines.reset();

        TableScan scan(*snapshot);
        EXPECT_EQ(scan.Count(), 200);
        std::size_t row = 0;
        for (; scan.Next(); ++row) {
            ASSERT_LT(row, expected.size());
            const std::vector<FieldValue> values = ScannedRow(scan, fields);
            for (std::size_t field = 0; field < fields.size(); ++field)
                EXPECT_TRUE(SameValue(values[field], expected[row][field]))
                    << "row " << row << ", field " << field << ": " << Shown(values[field]) << " instead of "
                    << Shown(expected[row][field]);
        }
        EXPECT_EQ(row, expected.size());
    }
}

namespace {

// The id and the text of each row a snapshot holds, and of each row the table presents now.
std::vector<std::pair<std::int32_t, QString>> SnapshotRows(const TableSnapshot& snapshot)
{
    std::vector<std::pair<std::int32_t, QString>> rows;
    TableScan scan(snapshot);
    while (scan.Next())
        rows.emplace_back(scan.Integer(0), scan.Text(1).toString());
    return rows;
}

std::vector<std::pair<std::int32_t, QString>> PresentedRows(DataTable& table)
{
    std::vector<std::pair<std::int32_t, QString>> rows;
    TableCursor cursor(table);
    for (cursor.First(); !cursor.Eof(); cursor.Next())
        rows.emplace_back(cursor.AsInteger(0), cursor.AsText(1));
    return rows;
}

void AppendRows(DataTable& table, int from, int count)
{
    for (int id = from; id < from + count; ++id) {
        RowValues row = table.NewRow();
        row.Set(0, id);
        row.Set(1, u"строка %1"_s.arg(id));
        table.Append(row);
    }
}

} // namespace

// Each snapshot fills the array the one before it gave back (or the one made ahead of the first):
// whatever the table did in between — rows edited, deleted, many added, a snapshot still out when
// the next is taken — each reads its own rows, not the places an earlier one left in the array.
TEST(TableSnapshot, SnapshotsThatShareTheTablesRoomReadTheirOwnRows)
{
    DataTable table({{u"ID"_s, FieldType::Integer}, {u"Name"_s, FieldType::Text, 40}});
    table.SetIndexFieldNames(u"ID"_s);
    AppendRows(table, 1000, 3000);

    EXPECT_FALSE(TableSnapshot::RoomReadyFor(table, 3000));
    std::function<void()> maker = TableSnapshot::RoomMaker(table);
    ASSERT_TRUE(maker);
    std::thread(maker).join();
    EXPECT_TRUE(TableSnapshot::RoomReadyFor(table, 3000));
    EXPECT_FALSE(TableSnapshot::RoomMaker(table)) << "ready already";

    auto first = std::make_unique<TableSnapshot>(TableCursor(table));
    const auto firstRows = PresentedRows(table);
    EXPECT_FALSE(TableSnapshot::RoomReadyFor(table, 1)) << "the first snapshot has the array";
    first.reset();
    EXPECT_TRUE(TableSnapshot::RoomReadyFor(table, 3000)) << "given back";

    struct Step
    {
        const char* what;
        std::function<void()> change;
    };
    const std::vector<Step> steps = {
        {"rows deleted (fewer than the array holds)",
         [&] {
             table.Cursor().MoveTo(10);
             for (int i = 0; i < 1200; ++i)
                 table.Delete();
         }},
        {"a row written anew, rows placed before the others",
         [&] {
             table.Cursor().First();
             RowValues row = table.NewRow();
             row.Set(0, 5);
             row.Set(1, u"переписана"_s);
             table.Overwrite(row);
             AppendRows(table, 1, 500);
         }},
        {"more rows than the array has room for", [&] { AppendRows(table, 100000, 9000); }},
    };
    std::unique_ptr<TableSnapshot> out; // the last one stays out while the next is taken
    std::vector<std::pair<std::int32_t, QString>> outRows;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        const auto expected = PresentedRows(table);
        auto snapshot = std::make_unique<TableSnapshot>(TableCursor(table));
        EXPECT_EQ(snapshot->Count(), static_cast<int>(expected.size()));
        EXPECT_EQ(SnapshotRows(*snapshot), expected);
        if (out) {
            EXPECT_EQ(SnapshotRows(*out), outRows) << "the snapshot still out";
        }
        out = std::move(snapshot);
        outRows = expected;
    }
    EXPECT_NE(outRows, firstRows);
    out.reset();
    EXPECT_TRUE(TableSnapshot::RoomReadyFor(table, outRows.size())) << "the largest array is kept";

    // The room goes with the rows; a snapshot out then keeps its own array until it goes.
    auto last = std::make_unique<TableSnapshot>(TableCursor(table));
    table.RemoveAll();
    EXPECT_FALSE(TableSnapshot::RoomReadyFor(table, 1));
    EXPECT_EQ(SnapshotRows(*last), outRows);
    last.reset();
    EXPECT_FALSE(TableSnapshot::RoomReadyFor(table, 1));
}
