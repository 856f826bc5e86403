// A grid editing a table through its data source: the view keeps showing the table's current row
// when leaving an edited row moves rows about.
#include "platform/table/DataSource.h"
#include "platform/table/DataTable.h"
#include "platform/text/MessageBoxes.h"
#include "platform/widgets/DataGrid.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTableView>
#include <QVBoxLayout>

using stumpex::DataGrid;
using stumpex::DataSource;
using stumpex::DataTable;
using stumpex::FieldType;
using stumpex::GridColumn;
using stumpex::MessageButton;
using stumpex::RowValues;
using stumpex::TableState;
using namespace Qt::StringLiterals;

namespace {

TEST(DataGridEditing, LeavingAnEditedRowLandsOnTheRowPickedWhereverThePostMovedIt)
{
    DataTable table({{u"Name"_s, FieldType::Text, 10}});
    for (const QString& name : {u"Бук"_s, u"Дуб"_s, u"Ель"_s}) {
        RowValues row = table.NewRow();
        row.Set(0, name);
        table.Append(row);
    }
    table.SetIndexFieldNames(u"Name"_s);
    table.Cursor().First();
    DataSource source(table.Cursor());
    DataGrid grid;
    GridColumn name;
    name.FieldName = u"Name"_s;
    grid.SetColumns({name});
    grid.SetModel(&source);
    grid.SetSortingEnabled(false);
    grid.SetEditable(true);

    QAbstractItemModel* model = grid.View()->model();
    ASSERT_TRUE(model->setData(model->index(0, 0), u"Ясень"_s));
    ASSERT_EQ(table.State(), TableState::Edit);
    grid.SetCurrentRow(1); // "Дуб", which the post moves to the top
    EXPECT_EQ(table.State(), TableState::Browse);
    EXPECT_EQ(table.Cursor().AsText(0), u"Дуб"_s);
    EXPECT_EQ(grid.CurrentRow(), table.Cursor().RecNo());
    EXPECT_EQ(model->index(grid.CurrentRow(), 0).data().toString(), u"Дуб"_s);
    EXPECT_EQ(model->index(2, 0).data().toString(), u"Ясень"_s);
}

TEST(DataGridEditing, AfterARefusedValueTheKeyboardIsBackInTheGrid)
{
    DataTable table({{u"ID"_s, FieldType::Integer}});
    RowValues row = table.NewRow();
    row.Set(0, 1);
    table.Append(row);
    table.Cursor().First();
    DataSource source(table.Cursor());
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* grid = new DataGrid(&window);
    auto* elsewhere = new QLineEdit(&window); // where the keyboard would go while the box is open
    layout->addWidget(grid);
    layout->addWidget(elsewhere);
    GridColumn id;
    id.FieldName = u"ID"_s;
    grid->SetColumns({id});
    grid->SetModel(&source);
    grid->SetEditable(true);
    window.show();
    QApplication::setActiveWindow(&window);
    grid->View()->setFocus();
    ASSERT_TRUE(grid->View()->hasFocus());

    int boxes = 0;
    stumpex::SetMessageHandlerForTesting([&](const stumpex::MessageRequest&) {
        ++boxes;
        elsewhere->setFocus();
        return MessageButton::Ok;
    });
    QAbstractItemModel* model = grid->View()->model();
    EXPECT_FALSE(model->setData(model->index(0, 0), u"12а"_s));
    stumpex::SetMessageHandlerForTesting({});
    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(table.State(), TableState::Edit);
    QCoreApplication::processEvents();
    // The keyboard is back in the grid, in the cell's editor with what was typed, to be corrected.
    QWidget* focus = QApplication::focusWidget();
    ASSERT_TRUE(focus == grid->View() || grid->View()->isAncestorOf(focus));
    auto* editor = qobject_cast<QLineEdit*>(focus);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), u"12а"_s);
    QTest::keyClick(editor, Qt::Key_Escape);

    // A refusal while the keyboard is somewhere else leaves it there.
    elsewhere->setFocus();
    stumpex::SetMessageHandlerForTesting([](const stumpex::MessageRequest&) { return MessageButton::Ok; });
    EXPECT_FALSE(model->setData(model->index(0, 0), u"12б"_s));
    stumpex::SetMessageHandlerForTesting({});
    QCoreApplication::processEvents();
    EXPECT_TRUE(elsewhere->hasFocus());
}

} // namespace
