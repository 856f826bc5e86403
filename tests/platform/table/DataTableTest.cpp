/*
 * Tests for DataTable and TableCursor, driven through gtest and QSignalSpy. They cover schema
 * checks, typed values and empty marks, text cutting, ordering by an index key, cursor moves,
 * delete and overwrite, bookmarks, the largest integer, master-detail links, second cursors and
 * the view signals. Each test builds its own tables from the field lists below and fills them with
 * Line, AddLine or AddCut. It reads back through a cursor either by walking it (Walk) or by
 * position without moving it (Presented). Signal spies are connected just before the action under
 * test, so only that action's signals are counted. In the master-detail fixtures the detail
 * presents only rows whose link fields match the master's current row.
 */
#include "platform/table/DataTable.h"
#include "platform/values/Error.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <cmath>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

using stumpex::Bookmark;
using stumpex::ControlsFreeze;
using stumpex::DataTable;
using stumpex::Error;
using stumpex::FieldDef;
using stumpex::FieldType;
using stumpex::FieldValue;
using stumpex::MasterLinkSuspension;
using stumpex::Money;
using stumpex::RowValues;
using stumpex::TableCursor;
using namespace Qt::StringLiterals;

namespace {

// Species lines as the document keeps them, cut down to what the table's behaviour needs.
std::vector<FieldDef> LineFields()
{
    // Six fields, one per FieldType. Spices is text of width 20, the length
    // LongTextKeepsItsFirstCharacters expects longer text to be cut to.
    return {{u"ID"_s, FieldType::Integer},           {u"Spices"_s, FieldType::Text, 20},
            {u"VolumeAllowed"_s, FieldType::Double}, {u"Cost"_s, FieldType::Money},
            {u"TicketDate"_s, FieldType::Date},      {u"HasValue"_s, FieldType::Boolean}};
}
// Field positions in the order LineFields lists them, passed wherever a field index is taken.
constexpr int Id = 0;
constexpr int Name = 1;
constexpr int Volume = 2;
constexpr int CostField = 3;
constexpr int DateField = 4;
constexpr int Flag = 5;

// Starts from NewRow, so every field but ID and Spices stays empty. Either value may be
// std::monostate for an empty field, or a value of the wrong type to test refusal.
RowValues Line(const DataTable& table, FieldValue id, FieldValue name)
{
    RowValues row = table.NewRow();
    row.Set(Id, std::move(id));
    row.Set(Name, std::move(name));
    return row;
}

// In a table without a master the appended row becomes the table cursor's current row, as
// AppendedRowIsCurrentAtItsPlace checks.
void AddLine(DataTable& table, std::int32_t id, const QString& name)
{
    table.Append(Line(table, id, name));
}

// The master table for the link tests; its ID field has the same type as the lines' ID, which
// SetMaster requires (see WrongLinksAreRefused).
std::vector<FieldDef> CutFields()
{
    return {{u"ID"_s, FieldType::Integer}, {u"Customer"_s, FieldType::Text, 30}};
}

// Only the ID is set; Customer stays empty.
void AddCut(DataTable& cuts, std::int32_t id)
{
    RowValues row = cuts.NewRow();
    row.Set(0, id);
    cuts.Append(row);
}

// Every presented row, read by walking a cursor from the first row to the end.
std::vector<std::string> Walk(TableCursor& cursor, int field)
{
    std::vector<std::string> seen;
    // Walking really moves the cursor: afterwards Eof holds and, as WalksForwardAndBackOnceEach
    // shows, the cursor stays on the last presented row.
    cursor.First();
    while (!cursor.Eof()) {
        const FieldValue value = cursor.Value(field);
        // Only text and 32-bit integers are spelled out; every other alternative, the empty
        // monostate included, reads as "<null>", so Walk suits the ID and Spices fields.
        if (const auto* text = std::get_if<QString>(&value))
            seen.push_back(text->toStdString());
        else if (const auto* number = std::get_if<std::int32_t>(&value))
            seen.push_back(std::to_string(*number));
        else
            seen.push_back("<null>");
        cursor.Next();
    }
    return seen;
}

std::string CurrentName(const TableCursor& cursor)
{
    return cursor.HasCurrent() ? cursor.AsText(Name).toStdString() : "<none>";
}

// The presented rows read by position, without moving any cursor.
std::vector<std::string> Presented(const TableCursor& cursor, int field)
{
    std::vector<std::string> seen;
    // RecordCount and ValueAt count presented rows only, so under a master link this lists just
    // the current master row's lines, in index order.
    for (int i = 0; i < cursor.RecordCount(); ++i) {
        const FieldValue value = cursor.ValueAt(i, field);
        if (const auto* text = std::get_if<QString>(&value))
            seen.push_back(text->toStdString());
        else if (const auto* number = std::get_if<std::int32_t>(&value))
            seen.push_back(std::to_string(*number));
        else
            seen.push_back("<null>");
    }
    return seen;
}

using Names = std::vector<std::string>;

// ---- Fields and values ----

TEST(DataTableFields, FoundByNameWhateverTheLetterCase)
{
    // Both lookups ignore letter case. FindField answers -1 for an unknown name, while FieldIndex
    // throws an Error whose message quotes the name in «».
    DataTable table(LineFields());
    EXPECT_EQ(table.FindField(u"spices"), Name);
    EXPECT_EQ(table.FieldIndex(u"HASVALUE"), Flag);
    EXPECT_EQ(table.FindField(u"Nothing"), -1);
    try {
        table.FieldIndex(u"Порода");
        FAIL() << "an unknown field was found";
    } catch (const Error& error) {
        EXPECT_TRUE(error.Message().contains(u"«Порода»"_s)) << error.what();
    }
}

TEST(DataTableFields, SchemaThatCannotBeKeptIsRefused)
{
    // Four schemas are refused: two names equal but for case, an empty name, a text field of width
    // 0, and 65 fields. As the next test shows, 64 fields are still accepted.
    EXPECT_THROW(DataTable({{u"ID"_s, FieldType::Integer}, {u"id"_s, FieldType::Double}}), Error);
    EXPECT_THROW(DataTable({{QString(), FieldType::Integer}}), Error);
    EXPECT_THROW(DataTable({{u"Name"_s, FieldType::Text, 0}}), Error);
    std::vector<FieldDef> tooMany;
    for (int i = 0; i < 65; ++i)
        tooMany.push_back({u"F"_s + QString::number(i), FieldType::Integer});
    EXPECT_THROW(DataTable{tooMany}, Error);
}

TEST(DataTableFields, SixtyFourFieldsKeepTheirOwnEmptyMarks)
{
    // Even positions are integers and odd ones are text of width 5, so field 62 is an integer and
    // 63 a text. Only those two are set, and each of the 64 fields must keep its own empty mark.
    std::vector<FieldDef> fields;
    for (int i = 0; i < 64; ++i)
        fields.push_back({u"F"_s + QString::number(i), i % 2 == 0 ? FieldType::Integer : FieldType::Text, 5});
    DataTable table(fields);
    RowValues row = table.NewRow();
    row.Set(63, u"last"_s);
    row.Set(62, 62);
    table.Append(row);
    EXPECT_FALSE(table.Cursor().IsNull(63));
    EXPECT_FALSE(table.Cursor().IsNull(62));
    EXPECT_TRUE(table.Cursor().IsNull(61));
    EXPECT_TRUE(table.Cursor().IsNull(0));
    EXPECT_EQ(table.Cursor().AsText(63), u"last"_s);
    EXPECT_EQ(table.Cursor().AsInteger(62), 62);
}

TEST(DataTableValues, EveryTypeReadsBackAsStored)
{
    DataTable table(LineFields());
    // Covers a negative integer, non-Latin text, a fractional real, a negative money amount, a
    // date before 1900 and true, then compares CurrentValues field by field with what was
    // appended.
    RowValues row = Line(table, -7, u"Сосна"_s);
    row.Set(Volume, 12.375);
    row.Set(CostField, Money::FromUnits(-123456789));
    row.Set(DateField, QDate(1899, 12, 29));
    row.Set(Flag, true);
    table.Append(row);
    const TableCursor& cursor = table.Cursor();
    EXPECT_EQ(cursor.AsInteger(Id), -7);
    EXPECT_EQ(cursor.AsText(u"spices"), u"Сосна"_s);
    EXPECT_EQ(cursor.AsDouble(Volume), 12.375);
    EXPECT_EQ(cursor.AsMoney(u"Cost"), Money::FromUnits(-123456789));
    EXPECT_EQ(cursor.AsDate(DateField), QDate(1899, 12, 29));
    EXPECT_TRUE(cursor.AsBoolean(Flag));
    EXPECT_EQ(cursor.AsDouble(Id), -7.0); // a whole number reads as a real one too
    const RowValues back = cursor.CurrentValues();
    for (int field = 0; field < table.FieldCount(); ++field)
        EXPECT_EQ(back.Value(field), row.Value(field)) << field;
}

TEST(DataTableValues, EmptyFieldsReadAsZeroesAndAreNull)
{
    DataTable table(LineFields());
    // NewRow starts with every field empty, and an invalid QDate keeps the date empty too. So all
    // six fields are null and Value gives std::monostate. The typed readers give 0, an empty
    // string, 0.0, a default Money, an invalid date and false.
    RowValues row = table.NewRow();
    row.Set(DateField, QDate()); // an invalid date is no date
    table.Append(row);
    const TableCursor& cursor = table.Cursor();
    for (int field = 0; field < table.FieldCount(); ++field) {
        EXPECT_TRUE(cursor.IsNull(field)) << field;
        EXPECT_TRUE(std::holds_alternative<std::monostate>(cursor.Value(field))) << field;
    }
    EXPECT_EQ(cursor.AsInteger(Id), 0);
    EXPECT_EQ(cursor.AsText(Name), QString());
    EXPECT_EQ(cursor.AsDouble(Volume), 0.0);
    EXPECT_EQ(cursor.AsMoney(CostField), Money());
    EXPECT_FALSE(cursor.AsDate(DateField).isValid());
    EXPECT_FALSE(cursor.AsBoolean(Flag));
}

TEST(DataTableValues, EmptyTextIsNotNull)
{
    DataTable table(LineFields());
    // An empty but non-null QString is stored as a value, unlike std::monostate.
    AddLine(table, 1, QString());
    EXPECT_FALSE(table.Cursor().IsNull(Name));
}

TEST(DataTableValues, WrongValuesAreRefusedAndNothingIsStored)
{
    DataTable table(LineFields());
    AddLine(table, 1, u"Сосна"_s);
    // A text in the integer ID field is refused with an Error naming «ID». RowValues(3) has three
    // fields where the table has six, and Overwrite refuses the same wrong row. The table keeps
    // its single row and its current row.
    RowValues wrongType = Line(table, u"один"_s, u"Граб"_s);
    try {
        table.Append(wrongType);
        FAIL() << "a text went into an integer field";
    } catch (const Error& error) {
        EXPECT_TRUE(error.Message().contains(u"«ID»"_s)) << error.what();
    }
    EXPECT_THROW(table.Append(RowValues(3)), Error);
    EXPECT_THROW(table.Overwrite(wrongType), Error);
    EXPECT_EQ(table.TotalCount(), 1);
    EXPECT_EQ(CurrentName(table.Cursor()), "Сосна");

    // A whole number is accepted by a real field.
    RowValues row = table.NewRow();
    row.Set(Volume, 3);
    table.Append(row);
    EXPECT_EQ(table.Cursor().AsDouble(Volume), 3.0);
}

TEST(DataTableValues, ReadingTheWrongTypeOrWithoutARowIsAnError)
{
    DataTable table(LineFields());
    // With no rows every reader throws. After one row, reading through a type that does not match
    // the field throws. So do field 6 (past the last of six), an unknown name, and position 1 of a
    // one-row table.
    EXPECT_THROW(table.Cursor().AsInteger(Id), Error);
    EXPECT_THROW(table.Cursor().CurrentValues(), Error);
    AddLine(table, 1, u"Сосна"_s);
    EXPECT_THROW(table.Cursor().AsInteger(Name), Error);
    EXPECT_THROW(table.Cursor().AsText(Id), Error);
    EXPECT_THROW(table.Cursor().AsMoney(Volume), Error);
    EXPECT_THROW(table.Cursor().Value(6), Error);
    EXPECT_THROW(table.Cursor().AsInteger(u"Нет"), Error);
    EXPECT_THROW(table.Cursor().ValueAt(1, Id), Error);
}

// One text to store in the 20-wide Spices field, and the text expected back.
struct CutCase
{
    const char* name;
    QString text;
    QString kept;
};

TEST(DataTableValues, LongTextKeepsItsFirstCharacters)
{
    const std::vector<CutCase> cases = {
        {"25 characters", u"Сосна обыкновенная (Pinus)"_s, u"Сосна обыкновенная ("_s},
        {"exactly 20", u"12345678901234567890"_s, u"12345678901234567890"_s},
        // A character of two code units at the border is not split in half.
        {"pair at the border", u"1234567890123456789"_s + QString::fromUcs4(U"\U0001F332"),
         u"1234567890123456789"_s},
    };
    // Each case gets a fresh table and is checked after Append and again after Overwrite, so both
    // paths must cut text alike. The border case has 19 characters plus one of two UTF-16 code
    // units, 21 units in all. Cutting at 20 would split the pair, so only the 19 are kept.
    for (const CutCase& c : cases) {
        DataTable table(LineFields());
        AddLine(table, 1, c.text);
        EXPECT_EQ(table.Cursor().AsText(Name), c.kept) << c.name;
        table.Overwrite(Line(table, 1, c.text));
        EXPECT_EQ(table.Cursor().AsText(Name), c.kept) << c.name;
    }
}

// ---- Order ----

TEST(DataTableOrder, WithoutIndexRowsStayInTheOrderOfAppending)
{
    // With no index the presented order is the append order: Сосна, Граб, Бук.
    DataTable table(LineFields());
    for (const QString& name : {u"Сосна"_s, u"Граб"_s, u"Бук"_s})
        AddLine(table, 1, name);
    EXPECT_EQ(Walk(table.Cursor(), Name), (Names{"Сосна", "Граб", "Бук"}));
}

TEST(DataTableOrder, ByIdThenNameAsTheUserSortsThem)
{
    DataTable table(LineFields());
    table.SetIndexFieldNames(u"ID;Spices"_s);
    // Ids compare as numbers; names by the Russian collation, where "ё" goes with "е" and
    // letter case comes after the letter itself ("сосна" before "Тис").
    const std::vector<std::pair<std::int32_t, QString>> lines = {
        {10, u"Сосна"_s}, {9, u"Дуб"_s}, {1, u"Тис"_s},  {1, u"жук"_s},   {1, u"Граб"_s},
        {1, u"ель"_s},    {1, u"ёж"_s},  {-1, u"Ива"_s}, {1, u"сосна"_s}, {1, u"Граб"_s},
    };
    for (const auto& [id, name] : lines)
        AddLine(table, id, name);
    table.Append(Line(table, 1, std::monostate{})); // empty before any value
    // Traced: ID -1 comes first. Then come the nine rows of ID 1: the empty name leads, followed
    // by Граб twice, ёж, ель, жук, сосна and Тис. Last come ID 9 and ID 10.
    EXPECT_EQ(Walk(table.Cursor(), Name),
              (Names{"Ива", "<null>", "Граб", "Граб", "ёж", "ель", "жук", "сосна", "Тис", "Дуб", "Сосна"}));
    EXPECT_EQ(Walk(table.Cursor(), Id), (Names{"-1", "1", "1", "1", "1", "1", "1", "1", "1", "9", "10"}));
}

TEST(DataTableOrder, EqualKeysKeepTheOrderOfAppending)
{
    DataTable table(LineFields());
    table.SetIndexFieldNames(u"ID"_s);
    for (const auto& [id, name] : std::vector<std::pair<int, QString>>{
             {2, u"a"_s}, {1, u"b"_s}, {2, u"c"_s}, {1, u"d"_s}, {2, u"e"_s}})
        AddLine(table, id, name);
    // Under the key ID the rows with ID 1 (b, d) come before those with ID 2 (a, c, e), each group
    // in the order it was appended.
    EXPECT_EQ(Walk(table.Cursor(), Name), (Names{"b", "d", "a", "c", "e"}));
}

TEST(DataTableOrder, AppendedRowIsCurrentAtItsPlace)
{
    DataTable table(LineFields());
    // Indexed by name: Граб, Дуб, Сосна, Ясень. Вяз sorts before all of them, so it becomes
    // current at position 0 though the cursor had just been put on First. Ель then lands at
    // position 3, between Дуб and Сосна, and Next from it reaches Сосна.
    table.SetIndexFieldNames(u"Spices"_s);
    for (const QString& name : {u"Сосна"_s, u"Граб"_s, u"Ясень"_s, u"Дуб"_s})
        AddLine(table, 1, name);
    table.Cursor().First();
    AddLine(table, 1, u"Вяз"_s);
    EXPECT_EQ(CurrentName(table.Cursor()), "Вяз");
    EXPECT_EQ(table.Cursor().RecNo(), 0);
    AddLine(table, 1, u"Ель"_s);
    EXPECT_EQ(table.Cursor().RecNo(), 3);
    table.Cursor().Next();
    EXPECT_EQ(CurrentName(table.Cursor()), "Сосна");
}

TEST(DataTableOrder, ManyAppendsBetweenReadsAreMergedIntoPlace)
{
    DataTable table(LineFields());
    table.SetIndexFieldNames(u"ID"_s);
    std::vector<int> expected;
    // Rounds of few and of many appends, in and out of order, each followed by a read.
    int round = 0;
    // Batches of 1 to 200 appends, each followed by a full read, check that rows appended since
    // the last read reach their places however many arrived.
    for (const int batch : {1, 3, 50, 2, 200, 9}) {
        for (int i = 0; i < batch; ++i) {
            // Scatters ids over 0 to 96. For example, round 0 and i = 1 give 7919 % 97 = 62, and
            // each later round shifts every id by 31 before the modulo.
            const int id = (i * 7919 + round * 31) % 97;
            AddLine(table, id, QString::number(id));
            expected.push_back(id);
        }
        ++round;
        // expected is kept in the order the table must present. Names equal the ids, so the ID
        // column alone is compared.
        std::stable_sort(expected.begin(), expected.end());
        Names want;
        for (const int id : expected)
            want.push_back(std::to_string(id));
        ASSERT_EQ(Presented(table.Cursor(), Id), want) << "after round " << round;
    }
}

// Many rows are sorted at once by values taken out of the rows; one row is put in place by
// comparing rows. Both must give the same order, empty values, NaN, -0 and collation included.
TEST(DataTableOrder, SortingManyRowsAtOnceAgreesWithPlacingThemOneByOne)
{
    // Eight names including an empty one, and nine volumes including -0.0, 0.0, NaN and both signs
    // of 1e300. They are taken by i % 8 and i % 9 so that many pairs of values meet.
    const QString names[] = {u"ёж"_s,    u"ель"_s, u"жук"_s,  u"сосна"_s,
                             u"Сосна"_s, u"Тис"_s, u"Граб"_s, QString()};
    const double volumes[] = {1.5, -0.0, 0.0, -2.25, std::nan(""), 1e300, -1e300, 7.0, 1.5};
    for (const QString& index :
         {u"Spices;ID"_s, u"VolumeAllowed;Spices"_s, u"HasValue;Cost;TicketDate;Spices"_s}) {
        DataTable oneByOne(LineFields());
        DataTable atOnce(LineFields());
        oneByOne.SetIndexFieldNames(index);
        // Each of the three keys gets 300 rows. Name, volume and date are left empty on every
        // 11th, 13th and 7th row, so empty values are sorted too.
        for (int i = 0; i < 300; ++i) {
            RowValues row = oneByOne.NewRow();
            row.Set(Id, i); // tells the rows apart
            if (i % 11 != 0)
                row.Set(Name, names[i % 8]);
            if (i % 13 != 0)
                row.Set(Volume, volumes[i % 9]);
            // Money by i % 5 gives -2, -1, 0, 1 or 2 times 10^12 units. The date by i % 4 is 60000
            // or 20000 days before 1899-12-30, or 20000 or 60000 days after it.
            row.Set(CostField, Money::FromUnits((i % 5 - 2) * 1000000000000LL));
            if (i % 7 != 0)
                row.Set(DateField, QDate(1899, 12, 30).addDays(i % 4 * 40000 - 60000));
            row.Set(Flag, i % 3 == 0);
            oneByOne.Append(row);
            (void)oneByOne.Cursor().RecNo(); // puts the row in place now
            atOnce.Append(row);
        }
        // atOnce gets its key only after all 300 rows are in, so it is sorted in one go, while
        // oneByOne placed each row as it came. The IDs tell whether both orders are the same.
        atOnce.SetIndexFieldNames(index);
        EXPECT_EQ(Presented(atOnce.Cursor(), Id), Presented(oneByOne.Cursor(), Id)) << index.toStdString();
    }
}

TEST(DataTableOrder, NewIndexKeepsTheCurrentRowAndUnknownFieldChangesNothing)
{
    DataTable table(LineFields());
    for (const QString& name : {u"Сосна"_s, u"Граб"_s, u"Бук"_s})
        AddLine(table, 1, name);
    // Position 1 is Граб. After sorting by name (Бук, Граб, Сосна) the cursor is still on Граб,
    // which stands at position 1 again. A key with an unknown field throws and leaves the previous
    // key and order in force. An empty key goes back to append order.
    table.Cursor().MoveTo(1);
    table.SetIndexFieldNames(u"Spices"_s);
    EXPECT_EQ(CurrentName(table.Cursor()), "Граб");
    EXPECT_EQ(table.Cursor().RecNo(), 1);
    EXPECT_THROW(table.SetIndexFieldNames(u"ID;Порода"_s), Error);
    EXPECT_EQ(table.IndexFieldNames(), u"Spices"_s);
    EXPECT_EQ(Presented(table.Cursor(), Name), (Names{"Бук", "Граб", "Сосна"}));
    table.SetIndexFieldNames(QString());
    EXPECT_EQ(Presented(table.Cursor(), Name), (Names{"Сосна", "Граб", "Бук"}));
}

// Ordering a table by a key it stands in already moves no row, so the views are not told to show
// it all again; one that stands otherwise is ordered only on request, never by OrderByIfStanding.
TEST(DataTableOrder, KeyTheRowsStandInAlreadyIsTakenQuietly)
{
    struct Case
    {
        const char* what;
        std::vector<std::pair<std::int32_t, const char*>> lines; // ID 0: empty
        const char* index;
        bool stands;
    };
    // ID 0 in a case means an empty ID. Empty values stand before any value and equal keys must
    // keep append order. Names compare by collation, so ёж, ель, Жук stands in order and ель, ёж,
    // Жук does not.
    const Case cases[] = {
        {"ids rising", {{1, "a"}, {2, "b"}, {5, "c"}, {9, "d"}}, "ID", true},
        {"equal ids in order of appending", {{1, "a"}, {1, "b"}, {3, "c"}}, "ID", true},
        {"empty ids stand first", {{0, "a"}, {0, "b"}, {1, "c"}}, "ID", true},
        {"an empty id after a value", {{1, "a"}, {0, "b"}}, "ID", false},
        {"one id out of place", {{1, "a"}, {3, "b"}, {2, "c"}, {4, "d"}}, "ID", false},
        {"names as the user sorts them", {{1, "ёж"}, {2, "ель"}, {3, "Жук"}}, "Spices", true},
        {"names in code order", {{1, "ель"}, {2, "ёж"}, {3, "Жук"}}, "Spices", false},
        {"id then name", {{1, "Бук"}, {1, "Граб"}, {2, "Бук"}}, "ID;Spices", true},
        {"id then name, names backwards", {{1, "Граб"}, {1, "Бук"}}, "ID;Spices", false},
        {"no rows", {}, "ID", true},
    };
    // OrderByIfStanding must never move a row or send RowsChanged. It returns whether the rows
    // already stood in order, and adopts the key only then, leaving no key otherwise.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DataTable table(LineFields());
        for (const auto& [id, name] : c.lines)
            table.Append(Line(table, id == 0 ? FieldValue{} : FieldValue{id}, QString::fromUtf8(name)));
        table.Cursor().First();
        const Names before = Presented(table.Cursor(), Name);
        QSignalSpy rows(&table, &DataTable::RowsChanged);
        const QString index = QString::fromUtf8(c.index);
        EXPECT_EQ(table.OrderByIfStanding(index), c.stands);
        EXPECT_EQ(Presented(table.Cursor(), Name), before);
        EXPECT_EQ(rows.count(), 0);
        EXPECT_EQ(table.IndexFieldNames(), c.stands ? index : QString());
        if (!c.stands)
            continue;
        // The key holds from now on: rows appended later go to their places, as in a table
        // ordered by it from the start.
        DataTable ordered(LineFields());
        ordered.SetIndexFieldNames(index);
        // table took the key quietly, while ordered had it from the start. Both get the same rows
        // and then the same two extra rows, and those must land in the same places in each.
        for (DataTable* each : {&table, &ordered}) {
            if (each == &ordered)
                for (const auto& [id, name] : c.lines)
                    each->Append(Line(*each, id == 0 ? FieldValue{} : FieldValue{id}, QString::fromUtf8(name)));
            AddLine(*each, -1, u"Ясень"_s);
            AddLine(*each, 100, u"Бук"_s);
        }
        const Names after = Presented(table.Cursor(), Name);
        EXPECT_EQ(after, Presented(ordered.Cursor(), Name));
        Names appended = before;
        appended.insert(appended.end(), {"Ясень", "Бук"});
        // Under the ID keys, ID -1 puts Ясень first; under Spices, Бук sorts before every name
        // used. So a row placed correctly always differs from one simply appended at the end.
        if (!c.lines.empty()) {
            EXPECT_NE(after, appended) << "appended at the end, not in place";
        }
        // And asking for the same order again tells no view either.
        rows.clear();
        table.SetIndexFieldNames(index);
        EXPECT_EQ(rows.count(), 0);
        EXPECT_EQ(Presented(table.Cursor(), Name), after);
    }
}

TEST(DataTableOrder, OrderByIfStandingRefusesAnUnknownFieldAndKeepsTheOrder)
{
    // An unknown field makes OrderByIfStanding throw, leaving no key and the append order.
    DataTable table(LineFields());
    for (const QString& name : {u"Сосна"_s, u"Граб"_s})
        AddLine(table, 1, name);
    EXPECT_THROW(table.OrderByIfStanding(u"Порода"_s), Error);
    EXPECT_EQ(table.IndexFieldNames(), QString());
    EXPECT_EQ(Presented(table.Cursor(), Name), (Names{"Сосна", "Граб"}));
}

TEST(DataTableOrder, AnIndexThatMovesRowsTellsTheViews)
{
    // Reading RecNo first places the appended rows. So the one RowsChanged counted comes from the
    // new key moving Сосна behind Граб.
    DataTable table(LineFields());
    for (const QString& name : {u"Сосна"_s, u"Граб"_s})
        AddLine(table, 1, name);
    (void)table.Cursor().RecNo();
    QSignalSpy rows(&table, &DataTable::RowsChanged);
    table.SetIndexFieldNames(u"Spices"_s);
    EXPECT_EQ(rows.count(), 1);
    EXPECT_EQ(Presented(table.Cursor(), Name), (Names{"Граб", "Сосна"}));
}

// ---- Moving ----

TEST(DataTableCursor, WalksForwardAndBackOnceEach)
{
    // An empty table is at both Bof and Eof, MoveTo fails and RecNo is -1.
    DataTable table(LineFields());
    TableCursor& cursor = table.Cursor();
    EXPECT_TRUE(cursor.Eof());
    EXPECT_TRUE(cursor.Bof());
    EXPECT_FALSE(cursor.MoveTo(0));
    EXPECT_EQ(cursor.RecNo(), -1);
    for (const QString& name : {u"a"_s, u"b"_s, u"c"_s})
        AddLine(table, 1, name);
    // Prior on the first row sets Bof without leaving the row, and Next on the last row sets Eof
    // without leaving it. MoveTo clamps an out-of-range position to the first or last row and
    // still reports success.
    Names backwards;
    cursor.Last();
    while (!cursor.Bof()) {
        backwards.push_back(CurrentName(cursor));
        cursor.Prior();
    }
    EXPECT_EQ(backwards, (Names{"c", "b", "a"}));
    EXPECT_EQ(CurrentName(cursor), "a"); // stays on the first row
    cursor.Last();
    cursor.Next();
    EXPECT_TRUE(cursor.Eof());
    EXPECT_EQ(CurrentName(cursor), "c"); // stays on the last row
    EXPECT_TRUE(cursor.MoveTo(99));
    EXPECT_EQ(cursor.RecNo(), 2);
    EXPECT_TRUE(cursor.MoveTo(-5));
    EXPECT_EQ(cursor.RecNo(), 0);
    EXPECT_FALSE(cursor.Eof());
}

// ---- Deleting and overwriting ----

struct DeleteCase
{
    const char* name;
    int deleted;       // position of the deleted row among a, b, c
    const char* after; // current row afterwards
};

TEST(DataTableDelete, CursorGoesToTheFollowingRowOrTheNewLast)
{
    // Deleting a, b or c from a, b, c puts the cursor on the row that followed the deleted one.
    // When the last row went, it goes to the new last row instead, and it never ends at Eof while
    // rows remain.
    for (const DeleteCase& c :
         {DeleteCase{"first", 0, "b"}, DeleteCase{"middle", 1, "c"}, DeleteCase{"last", 2, "b"}}) {
        DataTable table(LineFields());
        for (const QString& name : {u"a"_s, u"b"_s, u"c"_s})
            AddLine(table, 1, name);
        table.Cursor().MoveTo(c.deleted);
        table.Delete();
        EXPECT_EQ(CurrentName(table.Cursor()), c.after) << c.name;
        EXPECT_EQ(table.TotalCount(), 2) << c.name;
        EXPECT_FALSE(table.Cursor().Eof()) << c.name;
    }
}

TEST(DataTableDelete, LastRowLeavesNoCurrentRowAndDeleteOnEmptyDoesNothing)
{
    // Deleting the only row leaves no current row, with Bof and Eof both set. A second Delete on
    // the empty table does nothing, and appending afterwards works as on a new table.
    DataTable table(LineFields());
    AddLine(table, 1, u"a"_s);
    table.Delete();
    EXPECT_FALSE(table.Cursor().HasCurrent());
    EXPECT_TRUE(table.Cursor().IsEmpty());
    EXPECT_TRUE(table.Cursor().Eof());
    EXPECT_TRUE(table.Cursor().Bof());
    table.Delete();
    EXPECT_EQ(table.TotalCount(), 0);
    AddLine(table, 2, u"b"_s);
    EXPECT_EQ(Presented(table.Cursor(), Name), (Names{"b"}));
}

TEST(DataTableOverwrite, ChangedKeyMovesTheRowAndTheCursorStaysOnIt)
{
    DataTable table(LineFields());
    table.SetIndexFieldNames(u"Spices"_s);
    for (const QString& name : {u"Бук"_s, u"Граб"_s, u"Дуб"_s})
        AddLine(table, 1, name);
    // First is Бук. Renaming it Ясень moves the row from position 0 to the end of the name order,
    // and the cursor follows it to position 2.
    table.Cursor().First();
    table.Overwrite(Line(table, 1, u"Ясень"_s));
    EXPECT_EQ(Presented(table.Cursor(), Name), (Names{"Граб", "Дуб", "Ясень"}));
    EXPECT_EQ(CurrentName(table.Cursor()), "Ясень");
    EXPECT_EQ(table.Cursor().RecNo(), 2);
}

TEST(DataTableOverwrite, WithoutACurrentRowIsAnError)
{
    DataTable table(LineFields());
    // Overwrite replaces the current row, so with none it throws and stores nothing.
    EXPECT_THROW(table.Overwrite(Line(table, 1, u"a"_s)), Error);
    EXPECT_EQ(table.TotalCount(), 0);
}

TEST(DataTableOverwrite, ValueChangeInPlaceIsReportedForThatRowOnly)
{
    DataTable table(LineFields());
    table.SetIndexFieldNames(u"Spices"_s);
    for (const QString& name : {u"Бук"_s, u"Граб"_s})
        AddLine(table, 1, name);
    QSignalSpy rows(&table, &DataTable::RowsChanged);
    QSignalSpy row(&table, &DataTable::RowChanged);
    // The last appended row, Граб at position 1, is current. Changing only its volume leaves it in
    // place, so views hear one RowChanged carrying that position and no RowsChanged.
    RowValues values = table.Cursor().CurrentValues();
    values.Set(Volume, 5.5);
    table.Overwrite(values);
    EXPECT_EQ(rows.count(), 0);
    ASSERT_EQ(row.count(), 1);
    EXPECT_EQ(row.at(0).at(0).toInt(), 1);
    EXPECT_EQ(table.Cursor().AsDouble(Volume), 5.5);
}

// ---- Bookmarks ----

TEST(DataTableBookmark, ReturnsToTheRowWhileItExists)
{
    DataTable table(LineFields());
    table.SetIndexFieldNames(u"Spices"_s);
    for (const QString& name : {u"Дуб"_s, u"Граб"_s, u"Бук"_s})
        AddLine(table, 1, name);
    TableCursor& cursor = table.Cursor();
    // Position 1 of Бук, Граб, Дуб is Граб. After Береза is added in front, Граб stands at
    // position 2 but GotoBookmark still finds it. Once Граб is deleted the bookmark fails and the
    // cursor stays where it was; a default Bookmark fails as well.
    cursor.MoveTo(1);
    const Bookmark grab = cursor.GetBookmark();
    AddLine(table, 1, u"Береза"_s); // positions shift; the bookmark follows the row
    cursor.First();
    EXPECT_TRUE(cursor.GotoBookmark(grab));
    EXPECT_EQ(CurrentName(cursor), "Граб");

    table.Delete();
    cursor.First();
    EXPECT_FALSE(cursor.GotoBookmark(grab));
    EXPECT_EQ(CurrentName(cursor), "Береза");
    EXPECT_FALSE(cursor.GotoBookmark(Bookmark{}));
}

TEST(DataTableBookmark, RowsAfterRemoveAllAreNotTheRememberedOnes)
{
    DataTable table(LineFields());
    // After RemoveAll a bookmark taken before does not match any later row. The failed
    // GotoBookmark leaves the cursor on the last appended row, c.
    AddLine(table, 1, u"a"_s);
    const Bookmark first = table.Cursor().GetBookmark();
    table.RemoveAll();
    AddLine(table, 1, u"b"_s); // takes the same place in the storage
    AddLine(table, 1, u"c"_s);
    EXPECT_FALSE(table.Cursor().GotoBookmark(first));
    EXPECT_EQ(CurrentName(table.Cursor()), "c");
    DataTable empty(LineFields());
    EXPECT_EQ(empty.Cursor().GetBookmark().Serial, 0U);
}

// ---- Largest value ----

TEST(DataTableMax, FollowsAppendsDeletesOverwritesAndRemoveAll)
{
    // Ids are 3, -8, 7, 5 and one empty ID that never counts. With no index, position 2 is 7, and
    // after its delete position 2 is 5. Overwriting 5 with 1 leaves 3 as largest; raising it to 40
    // and rewriting 40 keep 40. Deleting position 0 three times removes 3, -8 and 40, leaving only
    // the empty row and no largest value.
    DataTable table(LineFields());
    EXPECT_FALSE(table.MaxInteger(Id).has_value());
    for (const int id : {3, -8, 7, 5})
        AddLine(table, id, u"x"_s);
    table.Append(Line(table, std::monostate{}, u"пусто"_s));
    EXPECT_EQ(table.MaxInteger(Id), 7);

    table.Cursor().MoveTo(2); // 7
    table.Delete();
    EXPECT_EQ(table.MaxInteger(Id), 5);

    table.Cursor().MoveTo(2); // 5
    table.Overwrite(Line(table, 1, u"x"_s));
    EXPECT_EQ(table.MaxInteger(Id), 3);
    table.Overwrite(Line(table, 40, u"x"_s));
    EXPECT_EQ(table.MaxInteger(Id), 40);
    table.Overwrite(Line(table, 40, u"y"_s)); // the same largest value stays
    EXPECT_EQ(table.MaxInteger(Id), 40);

    for (int i = 0; i < 3; ++i) {
        table.Cursor().MoveTo(0);
        table.Delete();
    }
    EXPECT_EQ(table.TotalCount(), 1); // the row without a value
    EXPECT_FALSE(table.MaxInteger(Id).has_value());
    AddLine(table, -2, u"x"_s);
    EXPECT_EQ(table.MaxInteger(Id), -2);
    table.RemoveAll();
    EXPECT_FALSE(table.MaxInteger(Id).has_value());
    // MaxInteger takes only an integer field within range; Spices and field 17 both throw.
    EXPECT_THROW(table.MaxInteger(Name), Error);
    EXPECT_THROW(table.MaxInteger(17), Error);
}

// ---- Master link ----

// The cuts and their species lines: cut 1 has "Сосна" and "Граб" (appended in that order),
// cut 2 has "Сосна", cut 3 has none.
class MasterLink : public ::testing::Test
{
protected:
    // Rows go in before the link. Then the key ID;Spices is set, giving the order (1, Граб), (1,
    // Сосна), (2, Сосна), and the master is put on cut 1.
    MasterLink()
    {
        for (const int id : {1, 2, 3})
            AddCut(cuts, id);
        AddLine(lines, 1, u"Сосна"_s);
        AddLine(lines, 2, u"Сосна"_s);
        AddLine(lines, 1, u"Граб"_s);
        lines.SetMaster(&cuts.Cursor(), u"ID"_s);
        lines.SetIndexFieldNames(u"ID;Spices"_s);
        cuts.Cursor().First();
    }

    DataTable cuts{CutFields()};
    DataTable lines{LineFields()};
};

TEST_F(MasterLink, PresentsTheLinesOfTheCurrentCutAndFollowsIt)
{
    // Cut 1 presents Граб then Сосна while TotalCount still counts all three lines. Cut 2 presents
    // its one line and cut 3 none, where reading throws and Delete removes nothing.
    EXPECT_EQ(Presented(lines.Cursor(), Name), (Names{"Граб", "Сосна"}));
    EXPECT_EQ(CurrentName(lines.Cursor()), "Граб");
    EXPECT_EQ(lines.TotalCount(), 3);

    cuts.Cursor().Next();
    EXPECT_EQ(Presented(lines.Cursor(), Name), (Names{"Сосна"}));
    EXPECT_EQ(lines.Cursor().AsInteger(Id), 2);

    cuts.Cursor().Next();
    EXPECT_TRUE(lines.Cursor().IsEmpty());
    EXPECT_FALSE(lines.Cursor().HasCurrent());
    EXPECT_TRUE(lines.Cursor().Eof());
    EXPECT_THROW(lines.Cursor().AsText(Name), Error);
    lines.Delete(); // nothing presented, nothing deleted
    EXPECT_EQ(lines.TotalCount(), 3);
}

TEST_F(MasterLink, EveryMoveOfTheMasterPutsTheDetailOnItsFirstRow)
{
    // Moving the master away and back puts the detail on its first presented row, though it stood
    // on the last before.
    lines.Cursor().Last();
    EXPECT_EQ(CurrentName(lines.Cursor()), "Сосна");
    cuts.Cursor().Next();
    cuts.Cursor().Prior();
    EXPECT_EQ(CurrentName(lines.Cursor()), "Граб");
    EXPECT_TRUE(lines.Cursor().Bof());
    EXPECT_FALSE(lines.Cursor().Eof());
}

TEST_F(MasterLink, MasterWithoutCurrentRowPresentsNothing)
{
    // With no cut left the master has no current row and the detail presents nothing. Appending
    // cut 2 makes it current, and its line shows again.
    cuts.RemoveAll();
    EXPECT_TRUE(lines.Cursor().IsEmpty());
    EXPECT_EQ(lines.TotalCount(), 3);
    AddCut(cuts, 2);
    EXPECT_EQ(Presented(lines.Cursor(), Name), (Names{"Сосна"}));
}

TEST_F(MasterLink, AppendedLineOfTheCurrentCutIsCurrentAndOthersAreNotPresented)
{
    // Береза for cut 1 sorts before Граб and becomes current at position 0. Дуб for cut 3 is
    // stored but not presented and does not take the cursor; it shows once the master reaches cut
    // 3.
    AddLine(lines, 1, u"Береза"_s);
    EXPECT_EQ(CurrentName(lines.Cursor()), "Береза");
    EXPECT_EQ(lines.Cursor().RecNo(), 0);
    EXPECT_EQ(lines.Cursor().RecordCount(), 3);

    AddLine(lines, 3, u"Дуб"_s);
    EXPECT_EQ(Presented(lines.Cursor(), Name), (Names{"Береза", "Граб", "Сосна"}));
    EXPECT_EQ(CurrentName(lines.Cursor()), "Береза");
    cuts.Cursor().Last();
    EXPECT_EQ(Presented(lines.Cursor(), Name), (Names{"Дуб"}));
}

TEST_F(MasterLink, LinesOfANewCutAppendedRightAfterItAreShown)
{
    AddCut(cuts, 4); // the new cut becomes current
    AddLine(lines, 4, u"Липа"_s);
    AddLine(lines, 4, u"Ель"_s);
    // The last appended line is current, and in name order Ель precedes Липа.
    EXPECT_EQ(CurrentName(lines.Cursor()), "Ель");
    lines.Cursor().First();
    EXPECT_EQ(Walk(lines.Cursor(), Name), (Names{"Ель", "Липа"}));
}

TEST_F(MasterLink, DeletingTheLastPresentedLineStaysInsideTheCut)
{
    lines.Cursor().Last(); // "Сосна" of cut 1; the next row in storage belongs to cut 2
    lines.Delete();
    // The cursor goes back to Граб rather than onto cut 2's line, which follows in storage.
    // Deleting Граб then leaves cut 1 empty, while cut 2's line is untouched.
    EXPECT_EQ(CurrentName(lines.Cursor()), "Граб");
    lines.Delete();
    EXPECT_FALSE(lines.Cursor().HasCurrent());
    EXPECT_EQ(lines.TotalCount(), 1);
    cuts.Cursor().Next();
    EXPECT_EQ(Presented(lines.Cursor(), Name), (Names{"Сосна"}));
}

TEST_F(MasterLink, LineMovedToAnotherCutLeavesAndTheCursorGoesToTheFirst)
{
    lines.Cursor().Last(); // "Сосна"
    // Changing the ID to 2 moves the line out of cut 1's presented rows, so the cursor goes to the
    // first one left, Граб; cut 2 then presents two lines.
    lines.Overwrite(Line(lines, 2, u"Сосна"_s));
    EXPECT_EQ(Presented(lines.Cursor(), Name), (Names{"Граб"}));
    EXPECT_EQ(CurrentName(lines.Cursor()), "Граб");
    cuts.Cursor().Next();
    EXPECT_EQ(lines.Cursor().RecordCount(), 2);
}

TEST_F(MasterLink, ChangedIdOfTheCurrentCutIsFollowed)
{
    // Giving cut 1 the ID 2 makes the lines follow the new value at once. The second overwrite
    // changes only Customer, with the ID still 2, so the presented lines stay the same.
    RowValues cut = cuts.Cursor().CurrentValues();
    cut.Set(0, 2);
    cuts.Overwrite(cut);
    EXPECT_EQ(Presented(lines.Cursor(), Name), (Names{"Сосна"}));
    cut.Set(1, u"ООО Лес"_s); // another field: the lines stay as they are
    lines.Cursor().First();
    cuts.Overwrite(cut);
    EXPECT_EQ(Presented(lines.Cursor(), Name), (Names{"Сосна"}));
}

TEST_F(MasterLink, SuspensionPresentsEveryLineAndLinksAgainAfterwards)
{
    {
        // While the suspension lives, the detail has no master and presents all three lines in key
        // order. Its end relinks to the same cursor and fields, and cut 1's lines are presented
        // again.
        MasterLinkSuspension suspension(lines);
        EXPECT_EQ(lines.Master(), nullptr);
        EXPECT_EQ(lines.Cursor().RecordCount(), 3);
        EXPECT_EQ(Presented(lines.Cursor(), Id), (Names{"1", "1", "2"}));
    }
    EXPECT_EQ(lines.Master(), &cuts.Cursor());
    EXPECT_EQ(lines.MasterFields(), u"ID"_s);
    EXPECT_EQ(Presented(lines.Cursor(), Name), (Names{"Граб", "Сосна"}));

    try {
        // The suspension's destructor relinks even when an Error leaves the scope. RemoveAll
        // inside it took every line, so the Ель added for cut 2 shows only once the master moves
        // to cut 2.
        MasterLinkSuspension suspension(lines);
        lines.RemoveAll();
        throw Error(u"сбой"_s);
    } catch (const Error&) {
    }
    EXPECT_EQ(lines.Master(), &cuts.Cursor());
    AddLine(lines, 2, u"Ель"_s);
    EXPECT_TRUE(lines.Cursor().IsEmpty()); // cut 1 is still current
    cuts.Cursor().Next();
    EXPECT_EQ(Presented(lines.Cursor(), Name), (Names{"Ель"}));
}

TEST_F(MasterLink, SuspensionKeepsThePositionWhenTheMasterStays)
{
    // The master stays on cut 1 throughout, so the detail keeps its last row rather than going
    // back to the first.
    lines.Cursor().Last();
    {
        MasterLinkSuspension suspension(lines);
    }
    EXPECT_EQ(CurrentName(lines.Cursor()), "Сосна");
}

TEST_F(MasterLink, RemoveAllWhileLinkedRemovesTheLinesOfEveryCut)
{
    {
        // Inside the suspension RemoveAll sees every line, not only cut 1's, so cut 2 has none
        // left either.
        MasterLinkSuspension suspension(lines);
        lines.RemoveAll();
    }
    EXPECT_EQ(lines.TotalCount(), 0);
    cuts.Cursor().Next();
    EXPECT_TRUE(lines.Cursor().IsEmpty());
}

TEST_F(MasterLink, WrongLinksAreRefused)
{
    // Five links are refused: a link field of another type, a field the master lacks, one the
    // detail lacks, the detail's own cursor, and a link back that would close a cycle. Each
    // refusal leaves the existing link and the presented lines as they were.
    DataTable other({{u"ID"_s, FieldType::Text, 5}});
    EXPECT_THROW(lines.SetMaster(&other.Cursor(), u"ID"_s), Error);      // another type
    EXPECT_THROW(lines.SetMaster(&cuts.Cursor(), u"Spices"_s), Error);   // not in the master
    EXPECT_THROW(lines.SetMaster(&cuts.Cursor(), u"Customer"_s), Error); // not in the detail
    EXPECT_THROW(lines.SetMaster(&lines.Cursor(), u"ID"_s), Error);      // itself
    EXPECT_THROW(cuts.SetMaster(&lines.Cursor(), u"ID"_s), Error);       // a circle
    EXPECT_EQ(lines.Master(), &cuts.Cursor());
    EXPECT_EQ(Presented(lines.Cursor(), Name), (Names{"Граб", "Сосна"}));
}

TEST_F(MasterLink, DetailTellsItsViewsWhenTheMasterMoves)
{
    // Each master move sends one RowsChanged and one CurrentChanged to the detail's views, a move
    // to a cut with no lines included. Next on the last cut moves nothing and sends nothing.
    QSignalSpy rows(&lines, &DataTable::RowsChanged);
    QSignalSpy current(&lines, &DataTable::CurrentChanged);
    cuts.Cursor().Next();
    EXPECT_EQ(rows.count(), 1);
    EXPECT_EQ(current.count(), 1);
    cuts.Cursor().Next(); // cut 3: an empty list is news as well
    EXPECT_EQ(rows.count(), 2);
    cuts.Cursor().Next(); // already on the last cut
    EXPECT_EQ(rows.count(), 2);
}

TEST_F(MasterLink, DetailFollowsAMasterWhoseControlsAreDisabled)
{
    // While the master's controls are frozen, the detail's data follows the master at once. Its
    // RowsChanged waits and is sent once the freeze ends.
    QSignalSpy rows(&lines, &DataTable::RowsChanged);
    {
        ControlsFreeze freeze(cuts);
        cuts.Cursor().Next();
        EXPECT_EQ(Presented(lines.Cursor(), Name), (Names{"Сосна"}));
        EXPECT_EQ(rows.count(), 0);
    }
    EXPECT_EQ(rows.count(), 1); // told once the master's views are told
}

TEST_F(MasterLink, DetachedDetailSurvivesItsMaster)
{
    // Destroying the master unlinks the detail, which then presents all three lines again.
    auto master = std::make_unique<DataTable>(CutFields());
    AddCut(*master, 2);
    lines.SetMaster(&master->Cursor(), u"ID"_s);
    EXPECT_EQ(lines.Cursor().RecordCount(), 1);
    master.reset();
    EXPECT_EQ(lines.Master(), nullptr);
    EXPECT_EQ(lines.Cursor().RecordCount(), 3);
}

// Associations -> enterprises -> districts, with enterprise 1 under both associations.
class CatalogCascade : public ::testing::Test
{
protected:
    // Rows go in before the keys and links. Districts link by both GPLHOID and ForestryID, so
    // enterprise 1 of association 2 gets Озёрное and not the districts of enterprise 1 of
    // association 1.
    CatalogCascade()
    {
        for (const auto& [id, name] : std::vector<std::pair<int, QString>>{
                 {1, u"Гомельское"_s}, {2, u"Брестское"_s}, {3, u"Пустое"_s}})
            associations.Append(Row(associations, {id, name}));
        for (const auto& [a, f, name] : std::vector<std::tuple<int, int, QString>>{
                 {2, 1, u"Пинский"_s}, {1, 2, u"Речицкий"_s}, {1, 1, u"Гомельский"_s}})
            enterprises.Append(Row(enterprises, {a, f, name}));
        for (const auto& [a, f, d, name] :
             std::vector<std::tuple<int, int, int, QString>>{{1, 1, 2, u"Южное"_s},
                                                             {2, 1, 1, u"Озёрное"_s},
                                                             {1, 2, 1, u"Днепровское"_s},
                                                             {1, 1, 1, u"Северное"_s}})
            districts.Append(Row(districts, {a, f, d, name}));
        enterprises.SetIndexFieldNames(u"GPLHOID;Name"_s);
        enterprises.SetMaster(&associations.Cursor(), u"GPLHOID"_s);
        districts.SetIndexFieldNames(u"GPLHOID;ForestryID;Name"_s);
        districts.SetMaster(&enterprises.Cursor(), u"GPLHOID;ForestryID"_s);
        associations.Cursor().First();
    }

    // Sets fields in order from position 0; the values must match the field types, or Append
    // throws.
    static RowValues Row(const DataTable& table, std::vector<FieldValue> values)
    {
        RowValues row = table.NewRow();
        for (std::size_t i = 0; i < values.size(); ++i)
            row.Set(static_cast<int>(i), values[i]);
        return row;
    }

    static std::vector<std::string> NamesOf(const DataTable& table)
    {
        return Presented(table.Cursor(), table.FieldIndex(u"Name"));
    }

    DataTable associations{{{u"GPLHOID"_s, FieldType::Integer}, {u"Name"_s, FieldType::Text, 30}}};
    DataTable enterprises{{{u"GPLHOID"_s, FieldType::Integer},
                           {u"ForestryID"_s, FieldType::Integer},
                           {u"Name"_s, FieldType::Text, 50}}};
    DataTable districts{{{u"GPLHOID"_s, FieldType::Integer},
                         {u"ForestryID"_s, FieldType::Integer},
                         {u"SubForestryID"_s, FieldType::Integer},
                         {u"Name"_s, FieldType::Text, 50}}};
};

TEST_F(CatalogCascade, EachLevelShowsTheRowsOfTheLevelAbove)
{
    // Association 1 presents Гомельский (1,1) and Речицкий (1,2) in name order, with Гомельский
    // current; its districts Северное and Южное match on both link fields. Речицкий has
    // Днепровское. Association 2 has only Пинский, with Озёрное, and association 3 has neither.
    EXPECT_EQ(NamesOf(enterprises), (::Names{"Гомельский", "Речицкий"}));
    EXPECT_EQ(NamesOf(districts), (::Names{"Северное", "Южное"}));

    enterprises.Cursor().Next();
    EXPECT_EQ(NamesOf(districts), (::Names{"Днепровское"}));

    associations.Cursor().Next();
    EXPECT_EQ(NamesOf(enterprises), (::Names{"Пинский"}));
    EXPECT_EQ(NamesOf(districts), (::Names{"Озёрное"})); // enterprise 1 of association 2, not of 1

    associations.Cursor().Next();
    EXPECT_TRUE(enterprises.Cursor().IsEmpty());
    EXPECT_TRUE(districts.Cursor().IsEmpty());

    associations.Cursor().First();
    EXPECT_EQ(NamesOf(districts), (::Names{"Северное", "Южное"}));
}

TEST_F(CatalogCascade, ViewsOfTheLowestLevelAreToldWhenTheTopMoves)
{
    // A move at the top reaches the districts through the enterprises, so only a lower bound on
    // the districts' RowsChanged count is checked after each move.
    QSignalSpy districtRows(&districts, &DataTable::RowsChanged);
    associations.Cursor().Next();
    EXPECT_GE(districtRows.count(), 1);
    const int seen = static_cast<int>(districtRows.count());
    associations.Cursor().Next();
    EXPECT_GT(districtRows.count(), seen);
}

TEST_F(MasterLink, DeleteWhereTakesThePresentedLinesOfTheCutInOneGo)
{
    // Cut 1 presents Граб, Сосна and Ель, while Бук belongs to cut 3. DeleteWhere looks only at
    // presented rows, so ID 2 matches none: nothing goes and nothing is sent. ID 1 then takes all
    // three with a single RowsChanged, leaving 3 from Бук as the largest ID. Comparing a text
    // field with an integer throws.
    AddLine(lines, 1, u"Ель"_s);
    AddLine(lines, 3, u"Бук"_s);
    cuts.Cursor().First();
    TableCursor clone(lines);
    clone.Last(); // "Сосна" of cut 1, one of the lines that go
    QSignalSpy rows(&lines, &DataTable::RowsChanged);
    EXPECT_EQ(lines.DeleteWhere(Id, 2), 0) << "cut 2's line is not presented";
    EXPECT_EQ(rows.count(), 0) << "nothing deleted, nothing told";
    EXPECT_EQ(lines.DeleteWhere(Id, 1), 3);
    EXPECT_EQ(rows.count(), 1);
    EXPECT_TRUE(lines.Cursor().IsEmpty());
    EXPECT_EQ(lines.TotalCount(), 2);
    EXPECT_EQ(lines.MaxInteger(Id), 3);
    cuts.Cursor().Next();
    EXPECT_EQ(Presented(lines.Cursor(), Name), (Names{"Сосна"}));
    EXPECT_EQ(CurrentName(clone), "Сосна") << "the clone stood on a deleted line and starts at the first";
    cuts.Cursor().Next();
    EXPECT_EQ(Presented(lines.Cursor(), Name), (Names{"Бук"}));
    EXPECT_THROW(lines.DeleteWhere(Name, 1), Error);
}

TEST(DataTableDelete, ViewsHearOfTheOneRowBeforeAndAfterItGoes)
{
    // Sorted by name the rows are а, б, в, г, so position 2 is в. A single Delete sends
    // RowAboutToBeRemoved while the row is still presented, then RowRemoved, both with position 2,
    // and no RowsChanged. The cursor moves on to г.
    DataTable table(LineFields());
    table.SetIndexFieldNames(u"Spices"_s);
    for (const QString& name : {u"в"_s, u"а"_s, u"б"_s, u"г"_s})
        AddLine(table, 1, name);
    std::vector<std::string> heard;
    QObject::connect(&table, &DataTable::RowAboutToBeRemoved, [&](int row) {
        // The row is still there while the views are told it will go.
        heard.push_back("going " + std::to_string(row) + " " +
                        std::get<QString>(table.Cursor().ValueAt(row, Name)).toStdString());
        heard.push_back("count " + std::to_string(table.Cursor().RecordCount()));
    });
    QObject::connect(&table, &DataTable::RowRemoved, [&](int row) {
        heard.push_back("gone " + std::to_string(row));
        heard.push_back("count " + std::to_string(table.Cursor().RecordCount()));
    });
    QSignalSpy resets(&table, &DataTable::RowsChanged);
    table.Cursor().MoveTo(2); // "в"
    table.Delete();
    EXPECT_EQ(heard, (std::vector<std::string>{"going 2 в", "count 4", "gone 2", "count 3"}));
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(CurrentName(table.Cursor()), "г");

    // With the views' notifications suspended they hear once, as a whole, when they resume.
    heard.clear();
    {
        // Deleting г under a freeze sends no row signals; the freeze's end sends one RowsChanged
        // instead.
        ControlsFreeze freeze(table);
        table.Delete();
    }
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(Presented(table.Cursor(), Name), (Names{"а", "б"}));
}

// ---- Second cursors ----

TEST(DataTableClone, HasItsOwnPositionAndSeesAppendsAndDeletes)
{
    DataTable table(LineFields());
    table.SetIndexFieldNames(u"Spices"_s);
    for (const QString& name : {u"Бук"_s, u"Граб"_s, u"Дуб"_s})
        AddLine(table, 1, name);
    // A second cursor starts on the first row and moves on its own. When Вяз is added before it,
    // the clone stays on Дуб, now at position 3. Deleting Дуб moves the clone to the new last row,
    // Граб, and deleting the first row, Бук, leaves it on Граб.
    TableCursor clone(table);
    EXPECT_EQ(CurrentName(clone), "Бук");
    clone.MoveTo(2);
    table.Cursor().First();
    EXPECT_EQ(CurrentName(clone), "Дуб");
    EXPECT_EQ(CurrentName(table.Cursor()), "Бук");

    AddLine(table, 1, u"Вяз"_s);
    EXPECT_EQ(clone.RecordCount(), 4);
    EXPECT_EQ(CurrentName(clone), "Дуб");
    EXPECT_EQ(clone.RecNo(), 3);

    table.Cursor().MoveTo(3); // the clone's row
    table.Delete();
    EXPECT_EQ(CurrentName(clone), "Граб"); // the new last row
    table.Cursor().First();
    table.Delete();
    EXPECT_EQ(CurrentName(clone), "Граб");
    EXPECT_EQ(Presented(clone, Name), (Names{"Вяз", "Граб"}));
}

TEST(DataTableClone, EmptyAtFirstFindsTheRowsAppendedLater)
{
    DataTable table(LineFields());
    // A clone made on an empty table takes the first appended row as current. RemoveAll leaves it
    // with no current row, at Eof.
    TableCursor clone(table);
    EXPECT_FALSE(clone.HasCurrent());
    AddLine(table, 1, u"Бук"_s);
    EXPECT_EQ(CurrentName(clone), "Бук");
    table.RemoveAll();
    EXPECT_FALSE(clone.HasCurrent());
    EXPECT_TRUE(clone.Eof());
}

TEST_F(MasterLink, CloneOfTheDetailPresentsTheSameLines)
{
    // A clone of the detail presents the same lines. Moving the clone leaves the table's own
    // cursor on Граб, and a master move updates both.
    TableCursor clone(lines);
    EXPECT_EQ(Presented(clone, Name), (Names{"Граб", "Сосна"}));
    clone.Last();
    EXPECT_EQ(CurrentName(lines.Cursor()), "Граб");
    cuts.Cursor().Next();
    EXPECT_EQ(Walk(clone, Name), (Names{"Сосна"}));
    EXPECT_EQ(CurrentName(lines.Cursor()), "Сосна");
}

// ---- Views ----

TEST(DataTableControls, DisabledControlsGetOneRefreshAtTheEnd)
{
    DataTable table(LineFields());
    QSignalSpy rows(&table, &DataTable::RowsChanged);
    QSignalSpy row(&table, &DataTable::RowChanged);
    QSignalSpy current(&table, &DataTable::CurrentChanged);
    // DisableControls nests: two calls need two EnableControls before the views hear anything.
    // Meanwhile the data changes as usual but every signal is held back. The final enable sends
    // one RowsChanged and one CurrentChanged and no RowChanged, whatever happened in between.
    table.DisableControls();
    table.DisableControls();
    AddLine(table, 1, u"a"_s);
    AddLine(table, 1, u"b"_s);
    table.Overwrite(Line(table, 1, u"c"_s));
    table.Cursor().First();
    table.Delete();
    EXPECT_EQ(table.Cursor().RecordCount(), 1); // the data works as usual meanwhile
    table.EnableControls();
    EXPECT_TRUE(table.ControlsDisabled());
    EXPECT_EQ(rows.count() + row.count() + current.count(), 0);
    table.EnableControls();
    EXPECT_FALSE(table.ControlsDisabled());
    EXPECT_EQ(rows.count(), 1);
    EXPECT_EQ(current.count(), 1);
    EXPECT_EQ(row.count(), 0);

    // An extra EnableControls does nothing, and a freeze in which nothing changed sends nothing.
    // The append of d outside a freeze sends one RowsChanged and one CurrentChanged. The freeze
    // holding two cursor moves sends one of each when it ends.
    table.EnableControls(); // one too many: nothing happens
    {
        ControlsFreeze freeze(table);
    }
    EXPECT_EQ(rows.count(), 1); // nothing happened, nothing to tell
    AddLine(table, 1, u"d"_s);
    {
        ControlsFreeze freeze(table);
        table.Cursor().First();
        table.Cursor().Last();
    }
    EXPECT_EQ(current.count(), 3); // one for the append, one for the moves
    EXPECT_EQ(rows.count(), 3);
}

TEST(DataTableControls, OwnCursorMovesAreToldOtherCursorsAreNot)
{
    DataTable table(LineFields());
    for (const QString& name : {u"a"_s, u"b"_s})
        AddLine(table, 1, name);
    QSignalSpy current(&table, &DataTable::CurrentChanged);
    // After the appends the cursor is on b, so First moves it and sends CurrentChanged. First
    // again and Prior on the first row move nothing and send nothing, and a second cursor's moves
    // are not told.
    table.Cursor().First();
    EXPECT_EQ(current.count(), 1);
    table.Cursor().First(); // no move, no news
    table.Cursor().Prior();
    EXPECT_EQ(current.count(), 1);
    TableCursor clone(table);
    clone.Last();
    EXPECT_EQ(current.count(), 1);
}

// ---- Scale ----

// A document of a million species lines under a thousand cuts: appending them all and walking
// the cuts must take one sort and one binary search per cut, not a scan or a sort per row.
TEST(DataTableScale, MillionLinesUnderAThousandCuts)
{
    // A thousand cuts with a thousand lines each; here the key is set before the link, the reverse
    // of the MasterLink fixture.
    constexpr int Cuts = 1000;
    constexpr int LinesPerCut = 1000;
    DataTable cuts(CutFields());
    for (int id = 1; id <= Cuts; ++id)
        AddCut(cuts, id);
    DataTable lines(LineFields());
    lines.SetIndexFieldNames(u"ID;Spices"_s);
    lines.SetMaster(&cuts.Cursor(), u"ID"_s);
    const QString species[] = {u"Сосна"_s, u"Ель"_s, u"Береза"_s, u"Дуб"_s, u"Осина"_s};
    RowValues row = lines.NewRow();
    // One RowValues is reused with ID and Spices set anew each time. For i = 0, 1, 2 the ID is 1,
    // 920 and 839. 7919 shares no factor with 1000, so each run of 1000 consecutive i hits every
    // cut once. With the species changing every 1000 rows, each cut gets 200 lines of each of the
    // five.
    for (int i = 0; i < Cuts * LinesPerCut; ++i) {
        row.Set(Id, static_cast<std::int32_t>(i * 7919LL % Cuts + 1)); // cuts in scattered order
        row.Set(Name, species[i / Cuts % 5]);
        lines.Append(row);
    }
    lines.Cursor().First();
    ASSERT_EQ(lines.TotalCount(), Cuts * LinesPerCut);
    int cut = 0;
    // Under the ID;Spices key each cut's lines start with Береза and end with Сосна by Russian
    // collation. Each master move puts the detail on its first line, so every cut is checked at
    // both ends.
    for (cuts.Cursor().First(); !cuts.Cursor().Eof(); cuts.Cursor().Next()) {
        ++cut;
        ASSERT_EQ(lines.Cursor().RecordCount(), LinesPerCut) << cut;
        ASSERT_EQ(lines.Cursor().AsInteger(Id), cut);
        ASSERT_EQ(lines.Cursor().AsText(Name), u"Береза"_s);
        lines.Cursor().Last();
        ASSERT_EQ(lines.Cursor().AsText(Name), u"Сосна"_s);
    }
    EXPECT_EQ(cut, Cuts);
}

} // namespace
