// Editing a table through its data source, as a grid does it: cells set into the table's buffer,
// refused values, new rows, deleted rows, and moving away from a row being edited.
#include "ModelProblems.h"
#include "platform/table/DataSource.h"
#include "platform/table/DataTable.h"
#include "platform/values/Error.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <vector>

using stumpex::DataSource;
using stumpex::DataTable;
using stumpex::Error;
using stumpex::FieldDef;
using stumpex::FieldType;
using stumpex::FieldValue;
using stumpex::MessageButton;
using stumpex::MessageIcon;
using stumpex::Money;
using stumpex::RowValues;
using stumpex::TableCursor;
using stumpex::TableState;
using stumpex::test::MessageRecorder;
using stumpex::test::ModelProblems;
using namespace Qt::StringLiterals;

namespace {

// The column numbers follow the order of Fields(), so they also serve as field indexes.
enum Column
{
    Id,
    Name,
    Volume,
    Cost,
    Day,
    Flag
};

// Name is limited to 5 characters, which is why longer names are refused and why a name is cut
// with left(5).
std::vector<FieldDef> Fields()
{
    return {{u"ID"_s, FieldType::Integer},    {u"Name"_s, FieldType::Text, 5},
            {u"Volume"_s, FieldType::Double}, {u"Cost"_s, FieldType::Money},
            {u"Day"_s, FieldType::Date},      {u"Flag"_s, FieldType::Boolean}};
}

// Only ID and Name are set. The other fields stay null, as later checks with IsNull rely on.
void Add(DataTable& table, int id, const QString& name)
{
    RowValues row = table.NewRow();
    row.Set(Id, id);
    row.Set(Name, name);
    table.Append(row);
}

// The stored names in the table's order, read past the buffer.
QStringList StoredNames(DataTable& table)
{
    TableCursor reader(table);
    QStringList names;
    for (int i = 0; i < reader.RecordCount(); ++i)
        names.append(std::get<QString>(reader.ValueAt(i, Name)));
    return names;
}

// Each test starts with rows 1 Бук, 2 Дуб and 3 Ель, with the table's own cursor on the first.
// They are shown through a DataSource on that cursor and watched by a QAbstractItemModelTester.
class DataSourceEditing : public ::testing::Test
{
protected:
    DataSourceEditing()
    {
        for (const auto& [id, name] : std::vector<std::pair<int, QString>>{{1, u"Бук"_s}, {2, u"Дуб"_s}, {3, u"Ель"_s}})
            Add(FTable, id, name);
        FTable.Cursor().First();
    }
    // Any warning the model tester raised during the test fails it here.
    ~DataSourceEditing() override { EXPECT_TRUE(ModelProblems::Seen().isEmpty()) << ModelProblems::Text(); }

    // data() without a role reads the display text.
    QVariant Shown(int row, int column) const { return FSource.data(FSource.index(row, column)); }
    bool Set(int row, int column, const QVariant& value)
    {
        // setData without a role writes with Qt::EditRole, as a grid's editor does.
        return FSource.setData(FSource.index(row, column), value);
    }

    // Members are built in declaration order: the table before the source that takes its cursor,
    // and the source before the tester. The constructor body then adds rows with the tester
    // already watching.
    ModelProblems FProblems;
    DataTable FTable{Fields()};
    DataSource FSource{FTable.Cursor()};
    QAbstractItemModelTester FTester{&FSource, QAbstractItemModelTester::FailureReportingMode::Warning};
};

TEST_F(DataSourceEditing, AValueGoesIntoTheBufferAndReachesTheTableOnlyWhenPosted)
{
    QSignalSpy changed(&FSource, &QAbstractItemModel::dataChanged);
    ASSERT_TRUE(FSource.flags(FSource.index(1, Name)).testFlag(Qt::ItemIsEditable));
    EXPECT_EQ(FSource.data(FSource.index(1, Name), Qt::EditRole).toString(), u"Дуб"_s);

    // Setting a cell on a browsed row puts the table into Edit on that row. The text is shown at
    // once, but the stored rows stay as they were until Post.
    ASSERT_TRUE(Set(1, Name, u"Граб"_s));
    EXPECT_EQ(FTable.State(), TableState::Edit);
    EXPECT_EQ(FTable.Cursor().RecNo(), 1);
    EXPECT_EQ(Shown(1, Name).toString(), u"Граб"_s);
    EXPECT_EQ(StoredNames(FTable), QStringList({u"Бук"_s, u"Дуб"_s, u"Ель"_s}));
    ASSERT_GE(changed.count(), 1);
    EXPECT_EQ(changed.last().at(0).toModelIndex().row(), 1);

    // Text is parsed by field type: spaces are trimmed for the real, a comma is the decimal mark
    // for money, the date is day.month.year, and a word gives the boolean.
    ASSERT_TRUE(Set(1, Volume, u" 2.5 "_s));
    ASSERT_TRUE(Set(1, Cost, u"1250,7512"_s));
    ASSERT_TRUE(Set(1, Day, u"1.2.2023"_s));
    ASSERT_TRUE(Set(1, Flag, u"да"_s));
    FTable.Post();
    EXPECT_EQ(FTable.State(), TableState::Browse);
    EXPECT_EQ(StoredNames(FTable), QStringList({u"Бук"_s, u"Граб"_s, u"Ель"_s}));
    const TableCursor& cursor = FTable.Cursor();
    EXPECT_EQ(cursor.AsDouble(Volume), 2.5);
    // 1250,7512 becomes 12507512 units, so money keeps four decimal places.
    EXPECT_EQ(cursor.AsMoney(Cost), Money::FromUnits(12507512));
    EXPECT_EQ(cursor.AsDate(Day), QDate(2023, 2, 1));
    EXPECT_TRUE(cursor.AsBoolean(Flag));
    // The editor starts from the whole value, not the rounded display text.
    EXPECT_EQ(FSource.data(FSource.index(1, Cost), Qt::EditRole).toString(), u"1250,7512"_s);
    // The display rounds the same value to two places, 1250,75.
    EXPECT_EQ(Shown(1, Cost).toString(), u"1250,75"_s);
    // The edit text of a date is zero-padded: 1.2.2023 comes back as 01.02.2023.
    EXPECT_EQ(FSource.data(FSource.index(1, Day), Qt::EditRole).toString(), u"01.02.2023"_s);

    // A blank entry empties the field.
    ASSERT_TRUE(Set(1, Volume, u"  "_s));
    FTable.Post();
    EXPECT_TRUE(FTable.Cursor().IsNull(Volume));
}

TEST_F(DataSourceEditing, ARefusedValueIsToldAndLeavesTheRowInEditWithItsValues)
{
    struct Case
    {
        int column;
        QString typed;
    };
    // Each case is refused for its own reason: letters in an integer, a number beyond 32 bits, a
    // fraction for an integer, a name longer than 5, a word for a real, money out of range, a day
    // that does not exist, a word for a date, and an answer that is neither yes nor no.
    const std::vector<Case> cases = {
        {Id, u"12а"_s},         {Id, u"99999999999"_s}, {Id, u"1,5"_s},     {Name, u"Лиственница"_s},
        {Volume, u"много"_s},   {Cost, u"1e400"_s},     {Day, u"31.02.2023"_s}, {Day, u"завтра"_s},
        {Flag, u"может быть"_s},
    };
    // Row 2 is put in edit with Volume 7 first, so each refusal can be seen to keep an already
    // changed value in the buffer.
    ASSERT_TRUE(Set(2, Volume, u"7"_s));
    for (const Case& c : cases) {
        // A fresh recorder for each case, so exactly one message is counted per refusal.
        MessageRecorder messages;
        EXPECT_FALSE(Set(2, c.column, c.typed)) << c.typed.toStdString();
        ASSERT_EQ(messages.Requests().size(), 1u) << c.typed.toStdString();
        const auto& told = messages.Requests().front();
        EXPECT_EQ(told.icon, MessageIcon::Error);
        EXPECT_EQ(told.caption, u"Ошибка"_s);
        // The message names the field, looked up by the column number that doubles as its index.
        EXPECT_TRUE(told.text.contains(FTable.Fields()[static_cast<std::size_t>(c.column)].Name)) << told.text.toStdString();
        EXPECT_EQ(FTable.State(), TableState::Edit) << c.typed.toStdString();
        EXPECT_EQ(FTable.EditValues().Value(Volume), FieldValue(7.0));
        EXPECT_EQ(FTable.EditValues().Value(Name), FieldValue(u"Ель"_s));
        EXPECT_EQ(FTable.EditValues().Value(Id), FieldValue(std::int32_t{3}));
    }
    // A refused value on a row that was not being edited still puts it in edit, for the user to
    // correct or cancel.
    FTable.Cancel();
    // Row 0 is in Browse after the Cancel, so this refusal is what puts it into Edit.
    MessageRecorder messages;
    EXPECT_FALSE(Set(0, Id, u"один"_s));
    EXPECT_EQ(FTable.State(), TableState::Edit);
    EXPECT_EQ(FTable.Cursor().RecNo(), 0);
    FTable.Cancel();
    EXPECT_EQ(StoredNames(FTable), QStringList({u"Бук"_s, u"Дуб"_s, u"Ель"_s}));
    EXPECT_FALSE(FTable.Cursor().IsNull(Id));
    EXPECT_TRUE(TableCursor(FTable).IsNull(Volume));
}

TEST_F(DataSourceEditing, AValueHandedOverAgainWhileItsRefusalIsShownAsksNothingMore)
{
    // A grid's editor loses the focus to the message box and hands its text over once more.
    int boxes = 0;
    bool again = true;
    // The handler plays the message box and hands the same text over again while the box is up.
    // That second Set must be refused without another box, so boxes stays 1 and again ends false.
    stumpex::SetMessageHandlerForTesting([&](const stumpex::MessageRequest&) {
        ++boxes;
        again = Set(0, Id, u"12а"_s);
        return MessageButton::Ok;
    });
    EXPECT_FALSE(Set(0, Id, u"12а"_s));
    // The handler is reset before the corrected value, so the next Set does not call this lambda.
    stumpex::SetMessageHandlerForTesting({});
    EXPECT_EQ(boxes, 1);
    EXPECT_FALSE(again);
    // Once the box is closed, the value can be corrected.
    EXPECT_TRUE(Set(0, Id, u"12"_s));
    EXPECT_EQ(FTable.EditValues().Value(Id), FieldValue(std::int32_t{12}));
}

TEST_F(DataSourceEditing, CancelShowsTheStoredValuesAgain)
{
    ASSERT_TRUE(Set(0, Name, u"Ясень"_s));
    // The spy starts after the edit, so it counts only what Cancel emits.
    QSignalSpy changed(&FSource, &QAbstractItemModel::dataChanged);
    FTable.Cancel();
    EXPECT_EQ(FTable.State(), TableState::Browse);
    EXPECT_EQ(Shown(0, Name).toString(), u"Бук"_s);
    EXPECT_GE(changed.count(), 1);
}

TEST_F(DataSourceEditing, ANewRowIsShownAfterTheOthersUntilItIsPostedOrCancelled)
{
    QSignalSpy inserted(&FSource, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&FSource, &QAbstractItemModel::rowsRemoved);
    QSignalSpy current(&FSource, &DataSource::CurrentRowChanged);

    // insertRows takes exactly one row, at the row count. Row 1 lies inside the table, and two
    // rows at the end are too many.
    ASSERT_FALSE(FSource.insertRows(1, 1)); // new rows come after the others
    ASSERT_FALSE(FSource.insertRows(3, 2));
    ASSERT_TRUE(FSource.insertRows(3, 1));
    EXPECT_EQ(FTable.State(), TableState::Insert);
    EXPECT_EQ(FSource.rowCount(), 4);
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(FSource.CurrentRow(), 3);
    ASSERT_GE(current.count(), 1);
    EXPECT_EQ(current.last().at(0).toInt(), 3);
    EXPECT_EQ(Shown(3, Name).toString(), QString());
    // The new row is shown as row 3, but TotalCount stays 3 until Post stores it.
    EXPECT_EQ(FTable.TotalCount(), 3);

    ASSERT_TRUE(Set(3, Id, u"0"_s));
    ASSERT_TRUE(Set(3, Name, u"Ива"_s));
    EXPECT_EQ(Shown(3, Name).toString(), u"Ива"_s);
    EXPECT_EQ(FTable.TotalCount(), 3);
    FTable.Post();
    EXPECT_EQ(FTable.TotalCount(), 4);
    EXPECT_EQ(FSource.rowCount(), 4);
    EXPECT_EQ(StoredNames(FTable), QStringList({u"Бук"_s, u"Дуб"_s, u"Ель"_s, u"Ива"_s}));
    EXPECT_EQ(FSource.CurrentRow(), 3);

    // Cancelled, or taken away as a row: the new row goes and the table is as it was.
    ASSERT_TRUE(FSource.insertRows(4, 1));
    ASSERT_TRUE(Set(4, Name, u"Ольха"_s));
    FTable.Cancel();
    EXPECT_EQ(FSource.rowCount(), 4);
    ASSERT_TRUE(FSource.insertRows(4, 1));
    ASSERT_TRUE(FSource.removeRows(4, 1));
    EXPECT_EQ(FSource.rowCount(), 4);
    EXPECT_EQ(removed.count(), 2);
    EXPECT_EQ(FTable.TotalCount(), 4);
    EXPECT_EQ(FTable.State(), TableState::Browse);
}

TEST_F(DataSourceEditing, RemovingARowDeletesThatRowOnly)
{
    ASSERT_TRUE(Set(0, Name, u"Ясень"_s)); // an edit elsewhere is dropped, not posted
    ASSERT_TRUE(FSource.removeRows(1, 1));
    EXPECT_EQ(StoredNames(FTable), QStringList({u"Бук"_s, u"Ель"_s}));
    EXPECT_EQ(FTable.State(), TableState::Browse);
    // removeRows takes one existing row at a time. Index 2 is past the two rows left, and a count
    // of 2 is refused.
    EXPECT_FALSE(FSource.removeRows(2, 1));
    EXPECT_FALSE(FSource.removeRows(0, 2));
}

TEST_F(DataSourceEditing, MovingToAnotherRowPostsAChangeAndDropsAnUntouchedNewRow)
{
    // With the index on Name, a posted row moves to its sorted place: Яблон sorts after Дуб and
    // Ель.
    FTable.SetIndexFieldNames(u"Name"_s);
    ASSERT_TRUE(Set(0, Name, u"Яблоня"_s.left(5)));
    // The row goes to its sorted place on posting; the cursor still lands on the row picked.
    FSource.SetCurrentRow(1);
    EXPECT_EQ(FTable.State(), TableState::Browse);
    EXPECT_EQ(StoredNames(FTable), QStringList({u"Дуб"_s, u"Ель"_s, u"Яблон"_s}));
    EXPECT_EQ(FTable.Cursor().AsText(Name), u"Дуб"_s);

    // An untouched new row is dropped, not posted, when the current row moves, so the counts stay
    // at 3.
    ASSERT_TRUE(FSource.insertRows(3, 1));
    FSource.SetCurrentRow(0);
    EXPECT_EQ(FTable.State(), TableState::Browse);
    EXPECT_EQ(FTable.TotalCount(), 3);
    EXPECT_EQ(FSource.rowCount(), 3);
    EXPECT_EQ(FSource.CurrentRow(), 0);

    // Typing into another row settles the one being edited the same way.
    ASSERT_TRUE(Set(0, Id, u"10"_s));
    ASSERT_TRUE(Set(2, Id, u"30"_s));
    EXPECT_EQ(TableCursor(FTable).AsInteger(Id), 10);
    EXPECT_EQ(FTable.EditRowIndex(), 2);
}

TEST(DataSourceEditingLinks, ANewDetailRowBelongsToTheMastersCurrentRow)
{
    DataTable masters({{u"GPLHOID"_s, FieldType::Integer}});
    DataTable details({{u"GPLHOID"_s, FieldType::Integer}, {u"Name"_s, FieldType::Text, 10}});
    for (const int id : {1, 2}) {
        RowValues row = masters.NewRow();
        row.Set(0, id);
        masters.Append(row);
    }
    details.SetIndexFieldNames(u"Name"_s);
    // The details now show only rows whose GPLHOID matches the master cursor's current row.
    details.SetMaster(&masters.Cursor(), u"GPLHOID"_s);
    masters.Cursor().Last();
    DataSource source(details.Cursor());
    ASSERT_EQ(source.rowCount(), 0);
    ASSERT_TRUE(source.insertRows(0, 1));
    // Moving to the last master selects key 2, which a new detail row already carries in column 0
    // before anything is typed.
    EXPECT_EQ(source.data(source.index(0, 0)).toString(), u"2"_s);
    ASSERT_TRUE(source.setData(source.index(0, 1), u"Лесхоз"_s));
    details.Post();
    EXPECT_EQ(source.rowCount(), 1);
    EXPECT_EQ(details.Cursor().AsInteger(0), 2);
}

TEST(DataSourceEditingLinks, ASecondCursorOnlyReads)
{
    DataTable table(Fields());
    Add(table, 1, u"Бук"_s);
    // A cursor of its own, not the table's Cursor(). A DataSource on it refuses every edit, and
    // the table stays untouched.
    TableCursor clone(table);
    DataSource source(clone);
    EXPECT_FALSE(source.flags(source.index(0, Name)).testFlag(Qt::ItemIsEditable));
    EXPECT_FALSE(source.setData(source.index(0, Name), u"Дуб"_s));
    EXPECT_FALSE(source.insertRows(1, 1));
    EXPECT_FALSE(source.removeRows(0, 1));
    EXPECT_EQ(table.TotalCount(), 1);
    EXPECT_EQ(table.State(), TableState::Browse);
}

// The table's own edit buffer, without a view.
TEST(DataTableEditing, TheTablesOwnWritesAndDeleteEndAnEditWithoutWritingIt)
{
    DataTable table(Fields());
    Add(table, 1, u"Бук"_s);
    Add(table, 2, u"Дуб"_s);
    table.Cursor().First();

    // SetEditValue throws unless the table is in Edit or Insert.
    EXPECT_THROW(table.SetEditValue(Name, u"Ель"_s), Error); // not editing
    table.Edit();
    table.SetEditValue(Name, u"Ель"_s);
    // Typed values are checked against their field: a name too long, a null date, and text given
    // for an integer all throw.
    EXPECT_THROW(table.SetEditValue(Name, u"Лиственница"_s), Error);
    EXPECT_THROW(table.SetEditValue(Day, QDate()), Error);
    EXPECT_THROW(table.SetEditValue(Id, u"1"_s), Error);
    table.SetEditValue(Volume, std::int32_t{3}); // an integer is a fine real
    EXPECT_EQ(table.EditValues().Value(Volume), FieldValue(3.0));
    // Add while editing ends the edit without writing it, so row 0 keeps Бук instead of Ель.
    Add(table, 3, u"Ива"_s);
    EXPECT_EQ(table.State(), TableState::Browse);
    EXPECT_EQ(StoredNames(table), QStringList({u"Бук"_s, u"Дуб"_s, u"Ива"_s}));

    // Delete while inserting only drops the new row.
    table.Cursor().First();
    table.Insert();
    table.SetEditValue(Name, u"Ель"_s);
    table.Delete();
    EXPECT_EQ(table.State(), TableState::Browse);
    EXPECT_EQ(StoredNames(table), QStringList({u"Бук"_s, u"Дуб"_s, u"Ива"_s}));

    // Delete while editing deletes the row and forgets the edit.
    table.Edit();
    table.SetEditValue(Name, u"Ель"_s);
    table.Delete();
    EXPECT_EQ(StoredNames(table), QStringList({u"Дуб"_s, u"Ива"_s}));
    EXPECT_EQ(table.State(), TableState::Browse);

    // Insert settles an edit in progress first.
    table.Edit();
    table.SetEditValue(Name, u"Клен"_s);
    // Here Insert posts the pending Клен onto row 0 before opening the new row.
    table.Insert();
    EXPECT_EQ(table.State(), TableState::Insert);
    EXPECT_EQ(StoredNames(table), QStringList({u"Клен"_s, u"Ива"_s}));
    table.Cancel();

    // With no rows, Edit throws and the state stays Browse.
    table.RemoveAll();
    EXPECT_THROW(table.Edit(), Error);
    EXPECT_EQ(table.State(), TableState::Browse);
}

TEST(DataTableEditing, AnEditedRowThatLeftTheShownRowsIsNotWrittenElsewhere)
{
    DataTable masters({{u"ID"_s, FieldType::Integer}});
    DataTable details({{u"ID"_s, FieldType::Integer}, {u"Name"_s, FieldType::Text, 10}});
    for (const int id : {1, 2}) {
        RowValues row = masters.NewRow();
        row.Set(0, id);
        masters.Append(row);
        RowValues line = details.NewRow();
        line.Set(0, id);
        line.Set(1, id == 1 ? u"первая"_s : u"вторая"_s);
        details.Append(line);
    }
    details.SetMaster(&masters.Cursor(), u"ID"_s);
    masters.Cursor().First();
    details.Edit();
    details.SetEditValue(1, u"правка"_s);
    masters.Cursor().Next(); // the edited line is no longer shown
    // Post throws and still ends the edit, so the change lands on neither line. The line now shown
    // keeps вторая, and the first keeps первая once its master is current again.
    EXPECT_THROW(details.Post(), Error);
    EXPECT_EQ(details.State(), TableState::Browse);
    EXPECT_EQ(details.Cursor().AsText(1), u"вторая"_s);
    masters.Cursor().First();
    EXPECT_EQ(details.Cursor().AsText(1), u"первая"_s);
}

} // namespace

// Unique fields: rows kept without a code (a list of names taken in before codes were given) are
// edited freely, and are no repeat of one another; a name that is no integer field is refused.
TEST(DataTableEditing, RowsWithoutACodeAreNoRepeatAndOnlyIntegerFieldsAreUnique)
{
    DataTable table(Fields());
    // Only an existing integer field can be unique: a text field and an unknown name both throw.
    EXPECT_THROW(table.SetUniqueFields(u"Name"_s), Error);
    EXPECT_THROW(table.SetUniqueFields(u"Нет такого"_s), Error);
    table.SetUniqueFields(u"ID"_s);
    Add(table, 1, u"Бук"_s);
    // The two rows inserted without an ID have null codes. Posting the second does not clash with
    // the first.
    table.Insert();
    table.SetEditValue(Name, u"Дуб"_s);
    table.Post();
    table.Insert();
    table.SetEditValue(Name, u"Ель"_s);
    table.Post();
    table.Cursor().Last();
    table.Edit();
    table.SetEditValue(Name, u"Ель е"_s);
    // Editing a row that has no code posts freely.
    EXPECT_NO_THROW(table.Post());
    table.Edit();
    table.SetEditValue(Id, std::int32_t{1});
    // ID 1 repeats the first row, so Post throws and the row stays in Edit with its buffer, ready
    // to be given 2.
    EXPECT_THROW(table.Post(), Error);
    EXPECT_EQ(table.State(), TableState::Edit);
    table.SetEditValue(Id, std::int32_t{2});
    EXPECT_NO_THROW(table.Post());
    EXPECT_EQ(StoredNames(table), QStringList({u"Бук"_s, u"Дуб"_s, u"Ель е"_s}));
}
