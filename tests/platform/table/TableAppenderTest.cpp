// Rows appended in bulk, as a file being read appends them, and the order check that trusts rows
// arriving in order.
#include "platform/table/DataTable.h"
#include "platform/table/TableAppender.h"
#include "platform/table/TableScan.h"
#include "platform/values/Error.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <cmath>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

using namespace stumpex;
using namespace Qt::StringLiterals;

namespace {

std::vector<FieldDef> LineFields()
{
    return {{u"ID"_s, FieldType::Integer},           {u"Spices"_s, FieldType::Text, 5},
            {u"VolumeAllowed"_s, FieldType::Double}, {u"Cost"_s, FieldType::Money},
            {u"TicketDate"_s, FieldType::Date},      {u"HasValue"_s, FieldType::Boolean}};
}
constexpr int Id = 0;
constexpr int Name = 1;
constexpr int Volume = 2;
constexpr int CostField = 3;
constexpr int DateField = 4;
constexpr int Flag = 5;

// Every field of every row the cursor presents, as the table gives it back.
std::vector<std::vector<FieldValue>> Rows(DataTable& table)
{
    std::vector<std::vector<FieldValue>> rows;
    TableCursor cursor(table);
    for (cursor.First(); !cursor.Eof(); cursor.Next()) {
        std::vector<FieldValue> row;
        for (int field = 0; field < table.FieldCount(); ++field)
            row.push_back(cursor.Value(field));
        rows.push_back(row);
    }
    return rows;
}

// One row of varied values, some of them empty; the same through both ways of appending.
struct Sample
{
    std::int32_t id;
    std::optional<QString> name;
    std::optional<double> volume;
    Money cost;
    QDate date;
    bool flag;
};

std::vector<Sample> Samples(int count)
{
    const QString names[] = {u"ёж"_s, u"ель"_s, u"Сосна"_s, u"сосна"_s, u"Берёза"_s, QString()};
    const double volumes[] = {1.5, -0.0, 0.0, -2.25, std::nan(""), 1e300};
    std::vector<Sample> samples;
    for (int i = 0; i < count; ++i) {
        Sample s{(i * 37) % 11, std::nullopt, std::nullopt, Money::FromUnits((i % 5 - 2) * 12345), QDate(), i % 3 == 0};
        if (i % 7 != 0)
            s.name = names[i % 6];
        if (i % 5 != 0)
            s.volume = volumes[i % 6];
        if (i % 4 != 0)
            s.date = QDate(1899, 12, 30).addDays(i % 4 * 40000 - 60000);
        samples.push_back(s);
    }
    return samples;
}

void AppendOneByOne(DataTable& table, const std::vector<Sample>& samples)
{
    for (const Sample& s : samples) {
        RowValues row = table.NewRow();
        row.Set(Id, s.id);
        if (s.name)
            row.Set(Name, *s.name);
        if (s.volume)
            row.Set(Volume, *s.volume);
        row.Set(CostField, s.cost);
        row.Set(DateField, s.date);
        row.Set(Flag, s.flag);
        table.Append(row);
    }
}

void AppendInBulk(DataTable& table, const std::vector<Sample>& samples)
{
    TableAppender rows(table, samples.size());
    for (const Sample& s : samples) {
        rows.BeginRow();
        rows.SetInteger(Id, s.id);
        if (s.name)
            rows.SetText(Name, *s.name);
        if (s.volume)
            rows.SetDouble(Volume, *s.volume);
        rows.SetMoney(CostField, s.cost);
        rows.SetDate(DateField, s.date);
        rows.SetBoolean(Flag, s.flag);
        rows.EndRow();
    }
}

// Compares FieldValues with NaN equal to itself.
bool Same(const std::vector<std::vector<FieldValue>>& a, const std::vector<std::vector<FieldValue>>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t r = 0; r < a.size(); ++r) {
        for (std::size_t f = 0; f < a[r].size(); ++f) {
            const auto* x = std::get_if<double>(&a[r][f]);
            const auto* y = std::get_if<double>(&b[r][f]);
            if (x && y && std::isnan(*x) && std::isnan(*y))
                continue;
            if (a[r][f] != b[r][f])
                return false;
        }
    }
    return true;
}

TEST(TableAppender, RowsReadBackAsAppendedOneByOneInEveryOrder)
{
    const std::vector<Sample> samples = Samples(300);
    for (const QString& index : {QString(), u"ID;Spices"_s, u"VolumeAllowed;Spices"_s, u"HasValue;Cost;TicketDate"_s}) {
        DataTable oneByOne(LineFields());
        DataTable bulk(LineFields());
        oneByOne.SetIndexFieldNames(index);
        bulk.SetIndexFieldNames(index);
        AppendOneByOne(oneByOne, samples);
        AppendInBulk(bulk, samples);
        EXPECT_TRUE(Same(Rows(bulk), Rows(oneByOne))) << index.toStdString();
        EXPECT_EQ(bulk.TotalCount(), 300);
        EXPECT_EQ(bulk.MaxInteger(Id), oneByOne.MaxInteger(Id));
        // The last row appended is current, as after a single append.
        EXPECT_EQ(bulk.Cursor().AsInteger(Id), samples.back().id) << index.toStdString();
        EXPECT_EQ(bulk.Cursor().AsMoney(CostField), samples.back().cost);
    }
}

TEST(TableAppender, TextIsCutAndAnInvalidDateIsEmpty)
{
    DataTable table(LineFields());
    {
        TableAppender rows(table, 1);
        rows.BeginRow();
        rows.SetText(Name, u"Лиственница"_s);
        rows.SetDate(DateField, QDate());
        rows.EndRow();
    }
    EXPECT_EQ(table.Cursor().AsText(Name), u"Листв"_s);
    EXPECT_TRUE(table.Cursor().IsNull(DateField));
    EXPECT_TRUE(table.Cursor().IsNull(Id));
    EXPECT_FALSE(table.Cursor().IsNull(Name));
}

// Stored bytes decoded as Latin-1, counting the calls per bytes; the bytes "BOM" alone decode to nothing.
std::map<QByteArray, int> Decodings;
void DecodeLatin1(QByteArrayView stored, QString& into)
{
    ++Decodings[stored.toByteArray()];
    into = stored == "BOM" ? QString() : QString::fromLatin1(stored);
}

TEST(TableAppender, StoredTextsAreDecodedOnceByTheirBytesAndReadBackAsDecoded)
{
    const std::vector<FieldDef> fields{{u"Name"_s, FieldType::Text, 100}, {u"Short"_s, FieldType::Text, 5}};
    const QByteArray longText(70, 'x');
    // Texts that repeat, texts whose first and last eight bytes and length agree, a text longer
    // than any remembered, an empty one, one that decodes to nothing, one longer than its field.
    const std::vector<QByteArray> names{"Sosna", "Eli", "Sosna", "AAAAAAAAxBBBBBBBB", "AAAAAAAAyBBBBBBBB",
                                        "AAAAAAAAxBBBBBBBB", longText, "", "BOM", "Listvennica", "Eli",
                                        longText, "Sosna", "AAAAAAAAyBBBBBBBB", "", "BOM", "Listvennica"};
    DataTable stored(fields);
    DataTable typed(fields);
    Decodings.clear();
    {
        TableAppender rows(stored, names.size());
        for (const QByteArray& name : names) {
            rows.BeginRow();
            rows.SetStoredText(0, name, &DecodeLatin1);
            rows.SetStoredText(1, name, &DecodeLatin1);
            rows.EndRow();
        }
    }
    // A short text met again is not decoded again (once per field); a long one is, each time;
    // no bytes need no decoding.
    EXPECT_EQ(Decodings["Sosna"], 2);
    EXPECT_EQ(Decodings["Listvennica"], 2);
    EXPECT_EQ(Decodings[longText], 4);
    EXPECT_EQ(Decodings.count(""), 0U);
    {
        TableAppender rows(typed, names.size());
        for (const QByteArray& name : names) {
            QString text;
            DecodeLatin1(name, text);
            rows.BeginRow();
            rows.SetText(0, text);
            rows.SetText(1, text);
            rows.EndRow();
        }
    }
    EXPECT_TRUE(Same(Rows(stored), Rows(typed)));
    TableCursor cursor(stored);
    std::size_t i = 0;
    for (cursor.First(); !cursor.Eof(); cursor.Next(), ++i) {
        const QString expected = names[i] == "BOM" ? QString() : QString::fromLatin1(names[i]);
        EXPECT_EQ(cursor.AsText(0), expected) << i;
        EXPECT_EQ(cursor.AsText(1), expected.left(5)) << i;
        // An empty text is a value, not an empty field, as when it is set as a string.
        EXPECT_FALSE(cursor.IsNull(0)) << i;
    }
    EXPECT_EQ(i, names.size());
}

TEST(TableAppender, ViewsHearOnceWhenTheAppenderIsDone)
{
    DataTable table(LineFields());
    QSignalSpy rowsChanged(&table, &DataTable::RowsChanged);
    QSignalSpy currentChanged(&table, &DataTable::CurrentChanged);
    {
        TableAppender rows(table, 3);
        for (int i = 0; i < 3; ++i) {
            rows.BeginRow();
            rows.SetInteger(Id, i);
            rows.EndRow();
        }
        EXPECT_EQ(rowsChanged.count(), 0);
    }
    EXPECT_EQ(rowsChanged.count(), 1);
    EXPECT_EQ(currentChanged.count(), 1);
    // An appender that appends nothing says nothing.
    { TableAppender none(table, 10); }
    EXPECT_EQ(rowsChanged.count(), 1);
}

// An edit in progress is dropped before the appended rows come in, as Append drops it: a row
// being inserted never becomes a row, and an edited row keeps its old values.
TEST(TableAppender, AnEditInProgressIsDroppedNotPosted)
{
    DataTable table(LineFields());
    {
        TableAppender first(table, 1);
        first.BeginRow();
        first.SetInteger(Id, 1);
        first.EndRow();
    }
    for (const bool inserting : {true, false}) {
        SCOPED_TRACE(inserting ? "insert" : "edit");
        table.Cursor().First();
        if (inserting)
            table.Insert();
        else
            table.Edit();
        table.SetEditValue(Id, std::int32_t{99});
        ASSERT_TRUE(table.Modified());
        const int before = table.TotalCount();
        {
            TableAppender rows(table, 1);
            rows.BeginRow();
            rows.SetInteger(Id, 100 + before);
            rows.EndRow();
        }
        EXPECT_EQ(table.State(), TableState::Browse);
        EXPECT_FALSE(table.Modified());
        EXPECT_EQ(table.TotalCount(), before + 1);
        EXPECT_EQ(table.Cursor().AsInteger(Id), 100 + before);
        table.Cursor().First();
        EXPECT_EQ(table.Cursor().AsInteger(Id), 1);
        EXPECT_EQ(table.MaxInteger(Id), 100 + before);
    }
}

TEST(TableAppender, AnUnfinishedRowOrAWrongTypeLeavesNoRow)
{
    DataTable table(LineFields());
    table.SetIndexFieldNames(u"ID"_s);
    try {
        TableAppender rows(table, 5);
        rows.BeginRow();
        rows.SetInteger(Id, 1);
        rows.EndRow();
        rows.BeginRow();
        rows.SetInteger(Id, 2);
        rows.SetDouble(Id, 2.5); // a double into an integer field
        FAIL() << "the wrong type was taken";
    } catch (const Error& error) {
        EXPECT_TRUE(error.Message().contains(u"«ID»"_s)) << error.Message().toStdString();
    }
    EXPECT_EQ(table.TotalCount(), 1);
    EXPECT_EQ(table.Cursor().RecordCount(), 1);
    EXPECT_EQ(table.Cursor().AsInteger(Id), 1);
    EXPECT_EQ(table.MaxInteger(Id), 1);

    TableAppender rows(table, 1);
    EXPECT_THROW(rows.SetInteger(Id, 3), Error); // no row begun
    EXPECT_THROW(rows.EndRow(), Error);
    rows.BeginRow();
    EXPECT_THROW(rows.BeginRow(), Error); // the row before is not ended
    EXPECT_THROW(rows.SetText(99, u"x"_s), Error);
    // Just past the last field, below it, and a field of every other type.
    EXPECT_THROW(rows.SetInteger(table.FieldCount(), 1), Error);
    EXPECT_THROW(rows.SetInteger(63, 1), Error);
    EXPECT_THROW(rows.SetInteger(-1, 1), Error);
    for (int field = 0; field < table.FieldCount(); ++field) {
        const FieldType type = table.Fields()[static_cast<std::size_t>(field)].Type;
        if (type != FieldType::Integer) {
            EXPECT_THROW(rows.SetInteger(field, 1), Error) << field;
        }
        if (type != FieldType::Double) {
            EXPECT_THROW(rows.SetDouble(field, 1.0), Error) << field;
        }
        if (type != FieldType::Money) {
            EXPECT_THROW(rows.SetMoney(field, Money::FromUnits(1)), Error) << field;
        }
        if (type != FieldType::Boolean) {
            EXPECT_THROW(rows.SetBoolean(field, true), Error) << field;
        }
        if (type != FieldType::Text) {
            EXPECT_THROW(rows.SetText(field, u"x"_s), Error) << field;
        }
        if (type != FieldType::Date) {
            EXPECT_THROW(rows.SetDate(field, QDate(2025, 1, 1)), Error) << field;
        }
    }
}

// Rows that arrive in the table's order are taken as they are; one pair out of place anywhere
// makes them sorted. Equal texts in strings of their own count as equal, and texts the collator
// finds alike ("Сосна", "сосна") still have their order.
TEST(TableAppender, RowsInOrderAreTrustedAndRowsOutOfOrderAreSorted)
{
    DataTable reference(LineFields());
    reference.SetIndexFieldNames(u"Spices;VolumeAllowed;ID"_s);
    std::vector<Sample> samples = Samples(200);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i].id = static_cast<std::int32_t>(i); // every key distinct
    AppendOneByOne(reference, samples);
    std::vector<Sample> inOrder;
    for (const auto& row : Rows(reference)) {
        Sample s = samples[static_cast<std::size_t>(std::get<std::int32_t>(row[Id]))];
        if (s.name)
            s.name = QString(s.name->constData(), s.name->size()); // a string of its own
        inOrder.push_back(s);
    }
    const auto expected = Rows(reference);

    std::vector<std::pair<std::size_t, std::size_t>> swaps{{0, 0}, {0, 199}, {0, 1}, {100, 101}, {198, 199}};
    // Also the pair "Сосна" / "сосна", which differ only by letter case.
    for (std::size_t i = 0; i + 1 < inOrder.size(); ++i) {
        if (inOrder[i].name && inOrder[i + 1].name && *inOrder[i].name != *inOrder[i + 1].name &&
            inOrder[i].name->compare(*inOrder[i + 1].name, Qt::CaseInsensitive) == 0) {
            swaps.emplace_back(i, i + 1);
            break;
        }
    }
    ASSERT_EQ(swaps.size(), 6u) << "the samples lack two names alike but for letter case";
    for (const auto& [a, b] : swaps) {
        std::vector<Sample> arriving = inOrder;
        std::swap(arriving[a], arriving[b]);
        DataTable table(LineFields());
        table.SetIndexFieldNames(u"Spices;VolumeAllowed;ID"_s);
        AppendInBulk(table, arriving);
        EXPECT_TRUE(Same(Rows(table), expected)) << a << " and " << b << " swapped";
    }
}

// Rows copied from other tables come value for value, empty values and texts included, whichever
// table each comes from (the texts of two tables stand at the same places in each).
TEST(TableAppender, CopiedRowsComeValueForValueFromEveryTableTheyAreCopiedFrom)
{
    DataTable first(LineFields());
    DataTable second(LineFields());
    const std::vector<Sample> samples = Samples(400);
    AppendInBulk(first, samples);
    std::vector<Sample> others = Samples(400);
    for (Sample& other : others)
        if (other.name)
            other.name = other.name->toUpper() + u"!"_s;
    AppendInBulk(second, others);

    DataTable copy(LineFields());
    {
        TableAppender to(copy, 0);
        for (DataTable* from : {&first, &second, &first}) {
            const TableCursor rows(*from);
            TableScan row(rows);
            while (row.Next())
                to.CopyRow(row);
        }
    }
    std::vector<std::vector<FieldValue>> expected = Rows(first);
    const std::vector<std::vector<FieldValue>> fromSecond = Rows(second);
    expected.insert(expected.end(), fromSecond.begin(), fromSecond.end());
    const std::vector<std::vector<FieldValue>> firstAgain = Rows(first);
    expected.insert(expected.end(), firstAgain.begin(), firstAgain.end());
    EXPECT_TRUE(Same(Rows(copy), expected));
}

} // namespace
