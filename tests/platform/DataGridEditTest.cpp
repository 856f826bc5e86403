// A grid editing a table through its data source: the view keeps showing the table's current row
// when leaving an edited row moves rows about.
#include "platform/DataGrid.h"
#include "platform/DataSource.h"
#include "platform/DataTable.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QTableView>

using stumpex::DataGrid;
using stumpex::DataSource;
using stumpex::DataTable;
using stumpex::FieldType;
using stumpex::GridColumn;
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

} // namespace
