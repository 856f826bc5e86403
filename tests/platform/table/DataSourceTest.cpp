/*
 * Checks that a DataSource, the item model over a table cursor, keeps up with the rows and the
 * current position of its cursor. The cases cover a detail table following its master, a single
 * deleted row, every field type shown as text and as its ValueRole value, changed-row and
 * current-row signals, a cursor of its own, and old indexes read after their rows are gone during
 * a freeze. ModelProblems and QAbstractItemModelTester report any breach of the item model rules
 * along the way.
 */
#include "platform/table/DataSource.h"
#include "ModelProblems.h"
#include "platform/table/DataTable.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <vector>

using stumpex::DataSource;
using stumpex::DataTable;
using stumpex::FieldDef;
using stumpex::FieldType;
using stumpex::Money;
using stumpex::RowValues;
using stumpex::TableCursor;
using stumpex::test::ModelProblems;
using namespace Qt::StringLiterals;

namespace {

std::vector<FieldDef> Fields()
{
    return {{u"ID"_s, FieldType::Integer},    {u"Spices"_s, FieldType::Text, 20},
            {u"Volume"_s, FieldType::Double}, {u"Cost"_s, FieldType::Money},
            {u"Date"_s, FieldType::Date},     {u"HasValue"_s, FieldType::Boolean}};
}

void Add(DataTable& table, int id, const QString& name)
{
    RowValues row = table.NewRow();
    row.Set(0, id);
    row.Set(1, name);
    // Volume is 1.5 times the ID, so each row has a real value to show.
    row.Set(2, 1.5 * id);
    table.Append(row);
}

TEST(DataSource, FollowsALinkedDetailThroughEveryChangeWithoutModelFaults)
{
    ModelProblems problems;
    DataTable cuts({{u"ID"_s, FieldType::Integer}});
    DataTable lines(Fields());
    for (const int id : {1, 2, 3}) {
        RowValues cut = cuts.NewRow();
        cut.Set(0, id);
        cuts.Append(cut);
    }
    // Sorted by ID then Spices, so within cut 1 Граб is shown before Сосна.
    lines.SetIndexFieldNames(u"ID;Spices"_s);
    lines.SetMaster(&cuts.Cursor(), u"ID"_s);
    cuts.Cursor().First();
    DataSource source(lines.Cursor());
    QAbstractItemModelTester tester(&source, QAbstractItemModelTester::FailureReportingMode::Warning);
    QSignalSpy resets(&source, &QAbstractItemModel::modelReset);

    Add(lines, 1, u"Сосна"_s);
    Add(lines, 1, u"Граб"_s);
    Add(lines, 2, u"Дуб"_s);
    EXPECT_EQ(source.rowCount(), 2);
    EXPECT_EQ(source.data(source.index(0, 1)).toString(), u"Граб"_s);

    cuts.Cursor().Next();
    EXPECT_EQ(source.rowCount(), 1);
    EXPECT_EQ(source.data(source.index(0, 1)).toString(), u"Дуб"_s);
    cuts.Cursor().Next();
    // Cut 3 has no lines, so the model shows none.
    EXPECT_EQ(source.rowCount(), 0);
    cuts.Cursor().First();
    EXPECT_EQ(source.rowCount(), 2);

    lines.Cursor().Last();
    RowValues changed = lines.Cursor().CurrentValues();
    changed.Set(2, 9.25);
    lines.Overwrite(changed);
    // The last line under cut 1 is shown as row 1, and ValueRole gives back the overwritten real.
    EXPECT_EQ(source.data(source.index(1, 2), DataSource::ValueRole).toDouble(), 9.25);
    changed.Set(0, 2); // moves the line to cut 2
    // Changing the link field takes the line out of cut 1's shown rows.
    lines.Overwrite(changed);
    EXPECT_EQ(source.rowCount(), 1);
    lines.Delete();
    EXPECT_EQ(source.rowCount(), 0);
    {
        // The two adds made inside the freeze reach the source once the freeze ends at the closing
        // brace.
        stumpex::ControlsFreeze freeze(lines);
        Add(lines, 1, u"Ель"_s);
        Add(lines, 1, u"Ива"_s);
    }
    EXPECT_EQ(source.rowCount(), 2);
    lines.RemoveAll();
    EXPECT_EQ(source.rowCount(), 0);
    // Changes that reshape the shown rows reach the view as resets, at least 8 of them in this
    // test.
    EXPECT_GE(resets.count(), 8);
    EXPECT_TRUE(ModelProblems::Seen().isEmpty()) << ModelProblems::Seen().join(u'\n').toStdString();
}

// A deleted row leaves the model as one row removed, not as a reset, and a view that tries to
// move the cursor while the row goes does not: the cursor goes to the row that followed.
TEST(DataSource, ADeletedRowIsRemovedAloneAndTheCursorGoesToTheRowThatFollowed)
{
    DataTable table(Fields());
    for (const QString& name : {u"Бук"_s, u"Граб"_s, u"Дуб"_s})
        Add(table, 1, name);
    DataSource source(table.Cursor());
    QAbstractItemModelTester tester(&source, QAbstractItemModelTester::FailureReportingMode::Warning);
    QSignalSpy resets(&source, &QAbstractItemModel::modelReset);
    QSignalSpy removed(&source, &QAbstractItemModel::rowsRemoved);
    QObject::connect(&source, &QAbstractItemModel::rowsAboutToBeRemoved, [&source] {
        source.SetCurrentRow(0); // what a selection model does when its current row goes
    });
    source.SetCurrentRow(1);
    table.Delete();
    EXPECT_EQ(resets.count(), 0);
    ASSERT_EQ(removed.count(), 1);
    // The rowsRemoved arguments are the parent, the first row and the last row, here 1 to 1.
    EXPECT_EQ(removed[0][1].toInt(), 1);
    EXPECT_EQ(removed[0][2].toInt(), 1);
    EXPECT_EQ(source.rowCount(), 2);
    EXPECT_EQ(source.data(source.index(1, 1)).toString(), u"Дуб"_s);
    // The move to 0 requested during removal does not take effect. The cursor stays on Дуб, which
    // is now at row 1.
    EXPECT_EQ(source.CurrentRow(), 1);
    EXPECT_EQ(table.Cursor().AsText(1), u"Дуб"_s);
    EXPECT_TRUE(ModelProblems::Seen().isEmpty()) << ModelProblems::Seen().join(u'\n').toStdString();
}

TEST(DataSource, ShowsEachTypeAsTextAndAsItsValue)
{
    DataTable table(Fields());
    RowValues row = table.NewRow();
    row.Set(0, 123456);
    row.Set(1, u"Сосна"_s);
    row.Set(2, 1234.5);
    row.Set(3, Money::FromUnits(12345678)); // 1234,5678
    row.Set(4, QDate(2023, 3, 15));
    row.Set(5, true);
    table.Append(row);
    table.Append(table.NewRow());
    DataSource source(table.Cursor());

    // A real shows with a comma, money is rounded to two places, a date shows as dd.MM.yyyy, and
    // true shows as Да.
    const QStringList shown = {u"123456"_s, u"Сосна"_s, u"1234,5"_s, u"1234,57"_s, u"15.03.2023"_s, u"Да"_s};
    for (int column = 0; column < shown.size(); ++column) {
        EXPECT_EQ(source.data(source.index(0, column)).toString(), shown[column]) << column;
        // The second row is all null: empty text and an invalid ValueRole in every column.
        EXPECT_EQ(source.data(source.index(1, column)).toString(), QString()) << column;
        EXPECT_FALSE(source.data(source.index(1, column), DataSource::ValueRole).isValid()) << column;
    }
    EXPECT_EQ(source.data(source.index(0, 0), DataSource::ValueRole), QVariant(123456));
    EXPECT_EQ(source.data(source.index(0, 2), DataSource::ValueRole), QVariant(1234.5));
    EXPECT_EQ(source.data(source.index(0, 3), DataSource::ValueRole).value<Money>(),
              Money::FromUnits(12345678));
    EXPECT_EQ(source.data(source.index(0, 4), DataSource::ValueRole), QVariant(QDate(2023, 3, 15)));
    EXPECT_EQ(source.data(source.index(0, 5), DataSource::ValueRole), QVariant(true));

    const auto alignment = [&](int column) {
        return source.data(source.index(0, column), Qt::TextAlignmentRole).value<Qt::Alignment>() &
               Qt::AlignHorizontal_Mask;
    };
    EXPECT_EQ(alignment(0), Qt::AlignRight);
    EXPECT_EQ(alignment(2), Qt::AlignRight);
    EXPECT_EQ(alignment(3), Qt::AlignRight);
    // Text is not aligned right, unlike the number and money columns.
    EXPECT_NE(alignment(1), Qt::AlignRight);

    EXPECT_EQ(source.columnCount(), 6);
    EXPECT_EQ(source.headerData(1, Qt::Horizontal).toString(), u"Spices"_s);
    // A cell has no children, so an index under one reads as nothing.
    EXPECT_FALSE(source.data(source.index(0, 0, source.index(0, 0))).isValid());
}

TEST(DataSource, ReportsChangedRowsAndTheCurrentRow)
{
    DataTable table(Fields());
    for (const int id : {1, 2, 3})
        Add(table, id, u"Бук"_s);
    DataSource source(table.Cursor());
    QSignalSpy changed(&source, &QAbstractItemModel::dataChanged);
    QSignalSpy current(&source, &DataSource::CurrentRowChanged);

    table.Cursor().MoveTo(1);
    ASSERT_EQ(current.count(), 1);
    // takeFirst empties the spy, so the later count sees only SetCurrentRow's signal.
    EXPECT_EQ(current.takeFirst().at(0).toInt(), 1);
    RowValues row = table.Cursor().CurrentValues();
    row.Set(1, u"Клен"_s);
    table.Overwrite(row);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toModelIndex(), source.index(1, 0));
    // One dataChanged covers the whole of row 1, from column 0 to column 5.
    EXPECT_EQ(changed.at(0).at(1).toModelIndex(), source.index(1, 5));

    source.SetCurrentRow(2);
    // SetCurrentRow moves the table's cursor, and the signal carries the new row.
    EXPECT_EQ(table.Cursor().RecNo(), 2);
    EXPECT_EQ(source.CurrentRow(), 2);
    ASSERT_EQ(current.count(), 1);
    EXPECT_EQ(current.at(0).at(0).toInt(), 2);
}

TEST(DataSource, OnASecondCursorMovesOnlyThatCursor)
{
    DataTable table(Fields());
    for (const int id : {1, 2, 3})
        Add(table, id, u"Бук"_s);
    table.Cursor().First();
    TableCursor clone(table);
    DataSource source(clone);
    QSignalSpy current(&source, &DataSource::CurrentRowChanged);
    source.SetCurrentRow(2);
    EXPECT_EQ(clone.RecNo(), 2);
    // The table's own cursor stays on row 0.
    EXPECT_EQ(table.Cursor().RecNo(), 0);
    ASSERT_EQ(current.count(), 1);
    EXPECT_EQ(current.at(0).at(0).toInt(), 2);
}

TEST(DataSource, RowsGoneWhileControlsAreDisabledReadAsNothing)
{
    DataTable table(Fields());
    for (const int id : {1, 2, 3})
        Add(table, id, u"Бук"_s);
    DataSource source(table.Cursor());
    const QModelIndex last = source.index(2, 1);
    ASSERT_EQ(source.data(last).toString(), u"Бук"_s);
    // While the freeze lasts the view is not told of RemoveAll, yet an old index must read as
    // invalid instead of reaching a row that is gone.
    stumpex::ControlsFreeze freeze(table);
    table.RemoveAll();
    // A view that was not told yet still asks for its old rows.
    EXPECT_FALSE(source.data(last).isValid());
}

} // namespace
