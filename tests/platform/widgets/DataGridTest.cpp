// The data grid driven as the user drives it: footer sums and their place, sorting by title
// clicks, the filter row, the current row shared with the table, the find dialog, column
// layouts in the settings file and the export of the rows.
#include "GridTestSupport.h"
#include "platform/widgets/DataGrid.h"
#include "platform/table/DataSource.h"
#include "platform/table/DataTable.h"
#include "platform/widgets/GridFilterRow.h"
#include "platform/widgets/GridFooter.h"
#include "platform/widgets/GridHeader.h"
#include "platform/text/IniFile.h"
#include "platform/values/Money.h"
#include "support/ModalGuard.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

using namespace stumpex;
using namespace Qt::StringLiterals;
using stumpex::test::ExpectModalDialog;
using stumpex::test::M;
using stumpex::test::Ru;
using stumpex::test::TypedModel;
using stumpex::test::MessageRecorder;
using stumpex::test::SettingsFileTest;

namespace {


GridColumn Column(const QString& field, const QString& title, int width, const QString& format = {},
                  FooterKind footer = FooterKind::None, const QString& footerFormat = {})
{
    return GridColumn{field, title, width, format, footer, footerFormat};
}

// Lets the view finish its delayed layout work.
void Settle()
{
    QTest::qWait(20);
}

void Show(DataGrid& grid, QSize size = QSize(700, 300))
{
    grid.resize(size);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    Settle();
}

void ClickTitle(DataGrid& grid, int column, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    GridHeader* header = grid.Header();
    const QPoint place(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                       header->TitleHeight() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, modifiers, place);
}

QRect CellRect(DataGrid& grid, int shownRow, int column)
{
    QTableView* view = grid.View();
    return view->visualRect(view->model()->index(shownRow, column));
}

// Horizontal extent of a rectangle of a widget, in the grid's coordinates.
std::pair<int, int> Span(const QWidget* widget, const QRect& rect, const DataGrid& grid)
{
    return {widget->mapTo(&grid, rect.topLeft()).x(), rect.width()};
}

// Where the view draws a column, its grid line included, in the grid's coordinates.
std::pair<int, int> ColumnSpan(DataGrid& grid, int column)
{
    QRect cell = CellRect(grid, 0, column);
    if (grid.View()->showGrid())
        cell.setWidth(cell.width() + 1);
    return Span(grid.View()->viewport(), cell, grid);
}

// Types a text key by key, as the user would (also letters beyond ASCII).
void Type(QWidget* widget, const QString& text)
{
    for (QChar character : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(character), Qt::NoModifier);
}

// The model rows in the order the view shows them.
std::vector<int> ShownRows(const DataGrid& grid)
{
    std::vector<int> rows;
    for (int row = 0; row < grid.ShownRowCount(); ++row)
        rows.push_back(grid.ModelRow(row));
    return rows;
}

// Answers the next modal dialog of type T once it is shown. A dialog that never comes, or that
// the answer leaves open, is closed after a while so that the test fails instead of hanging.
template <typename T> void AnswerNextDialog(std::function<void(T*)> answer, bool& answered)
{
    ExpectModalDialog();
    auto* timer = new QTimer;
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    QObject::connect(timer, &QTimer::timeout, [timer, clock, answer, &answered] {
        if (auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            answer(dialog);
            answered = true;
            if (dialog->isVisible())
                dialog->reject();
        } else if (clock->elapsed() > 5000) {
            timer->stop();
            timer->deleteLater();
            if (QWidget* other = QApplication::activeModalWidget())
                other->close();
        }
    });
    timer->start(10);
}

constexpr int CustomerColumn = 0;
constexpr int CutColumn = 1;
constexpr int DateColumn = 2;
constexpr int VolumeColumn = 3;
constexpr int ToPayColumn = 4;

// Five cuts with ties, an empty date and money that needs all its digits.
class DataGridTest : public ::testing::Test
{
protected:
    DataGridTest()
        : FModel(TypedModel({u"Customer"_s, u"Cut"_s, u"TicketDate"_s, u"Volume"_s, u"ToPay"_s},
                            {
                                {u"Лесхоз Б"_s, 10, QDate(2023, 3, 1), 1.5, M(100.10)},
                                {u"лесхоз а"_s, 9, QDate(2023, 1, 15), 2.25, M(2000)},
                                {u"Лесхоз Б"_s, 100, QDate(2022, 12, 31), 0.125, M(0.05)},
                                {u"Артель"_s, 9, QDate(2023, 2, 10), 10.0, M(1234567.89)},
                                {u"Лесхоз Б"_s, 9, QVariant(), 3.0, M(0.01)},
                            }))
    {
        FGrid.SetColumns({
            Column(u"Customer"_s, u"Лесопользователь"_s, 150),
            Column(u"Cut"_s, u"Лесосека"_s, 60),
            Column(u"TicketDate"_s, u"Дата"_s, 80),
            Column(u"Volume"_s, u"Объем"_s, 70, u"#,##0.###"_s, FooterKind::Sum),
            Column(u"ToPay"_s, u"Доначислено"_s, 0, u"#,##0.00"_s, FooterKind::Sum, u"#,##0.00"_s),
        });
        FGrid.SetModel(FModel.get());
    }

    QString ModelText(int row, int column) const
    {
        return FModel->item(row, column)->data(DataSource::ValueRole).toString();
    }

    std::unique_ptr<QStandardItemModel> FModel;
    DataGrid FGrid;
};

// ---- columns and cells ----

TEST_F(DataGridTest, ShowsTheColumnsWithTheirTitlesWidthsAndFormats)
{
    Show(FGrid);
    QAbstractItemModel* shown = FGrid.View()->model();
    EXPECT_EQ(shown->headerData(CustomerColumn, Qt::Horizontal).toString(), u"Лесопользователь"_s);
    EXPECT_EQ(FGrid.Header()->sectionSize(CustomerColumn), 150);
    EXPECT_EQ(FGrid.Header()->sectionSize(ToPayColumn), DataGrid::DefaultColumnWidth);
    EXPECT_EQ(shown->index(3, ToPayColumn).data().toString(), Ru(u"1 234 567,89"_s));
    EXPECT_EQ(shown->index(2, VolumeColumn).data().toString(), u"0,125"_s);
    EXPECT_EQ(shown->index(1, DateColumn).data().toString(), u"15.01.2023"_s);
    EXPECT_EQ(shown->index(4, DateColumn).data().toString(), QString());

    // Whole rows are selected, nothing is editable unless asked for.
    EXPECT_EQ(FGrid.View()->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_FALSE(shown->flags(shown->index(0, 0)).testFlag(Qt::ItemIsEditable));
    FGrid.SetEditable(true);
    EXPECT_TRUE(shown->flags(shown->index(0, 0)).testFlag(Qt::ItemIsEditable));
}

TEST_F(DataGridTest, RowsFilterRowAndFooterGrowWithTheFont)
{
    Show(FGrid);
    const int row = FGrid.View()->rowHeight(0);
    const int header = FGrid.Header()->height();
    const int footer = FGrid.Footer()->height();
    QFont larger = FGrid.font();
    larger.setPointSize(larger.pointSize() * 2);
    FGrid.setFont(larger);
    Settle();
    EXPECT_GT(FGrid.View()->rowHeight(0), row);
    EXPECT_GT(FGrid.Header()->height(), header);
    EXPECT_GT(FGrid.Footer()->height(), footer);
    EXPECT_EQ(FGrid.FilterRow()->height(), FGrid.FilterRow()->Editor(0)->height());
}

TEST_F(DataGridTest, DoubleClickReportsTheModelRowUnderTheSort)
{
    Show(FGrid);
    FGrid.SetSortKeys({{ToPayColumn, Qt::DescendingOrder}}); // Артель (row 3) first
    QSignalSpy activated(&FGrid, &DataGrid::RowActivated);
    // The widget form of a double click sends only its second half: the first click comes first.
    const QPoint place = CellRect(FGrid, 0, CustomerColumn).center();
    QTest::mouseClick(FGrid.View()->viewport(), Qt::LeftButton, Qt::NoModifier, place);
    EXPECT_EQ(activated.count(), 0);
    QTest::mouseDClick(FGrid.View()->viewport(), Qt::LeftButton, Qt::NoModifier, place);
    ASSERT_EQ(activated.count(), 1);
    EXPECT_EQ(activated.at(0).at(0).toInt(), 3);
}

// Several rows picked with Ctrl and Shift come back as model rows in the order the view shows
// them; without the multiple selection a click with Ctrl still picks only one.
TEST_F(DataGridTest, SelectedRowsComeInTheShownOrder)
{
    Show(FGrid);
    FGrid.SetSortKeys({{ToPayColumn, Qt::DescendingOrder}}); // shown: 3, 1, 0, 2, 4
    const auto click = [&](int shownRow, Qt::KeyboardModifiers modifiers) {
        QTest::mouseClick(FGrid.View()->viewport(), Qt::LeftButton, modifiers,
                          CellRect(FGrid, shownRow, CustomerColumn).center());
    };
    click(3, Qt::NoModifier);
    click(0, Qt::ControlModifier);
    EXPECT_EQ(FGrid.SelectedRows(), std::vector<int>{3}) << "one row at a time at first";

    FGrid.SetMultiSelection(true);
    click(3, Qt::NoModifier);
    click(0, Qt::ControlModifier);
    EXPECT_EQ(FGrid.SelectedRows(), (std::vector<int>{3, 2}));
    EXPECT_EQ(FGrid.CurrentRow(), 3);
    click(0, Qt::NoModifier);
    click(2, Qt::ShiftModifier);
    EXPECT_EQ(FGrid.SelectedRows(), (std::vector<int>{3, 1, 0}));
    // Ctrl on the current row takes it out: nothing may be selected while a row is current.
    click(0, Qt::ControlModifier);
    click(1, Qt::ControlModifier);
    click(2, Qt::ControlModifier);
    EXPECT_TRUE(FGrid.SelectedRows().empty());
    EXPECT_GE(FGrid.CurrentRow(), 0);

    // The filter keeps only what it shows.
    click(0, Qt::NoModifier);
    click(4, Qt::ShiftModifier);
    FGrid.SetFilterText(CustomerColumn, u"лесхоз"_s);
    EXPECT_EQ(FGrid.SelectedRows(), (std::vector<int>{1, 0, 2, 4}));

    FGrid.SetMultiSelection(false);
    EXPECT_EQ(FGrid.SelectedRows().size(), 1u) << "back to the current row alone";
}

// ---- footer ----

TEST_F(DataGridTest, FooterSumsTheShownRowsInTheColumnsFormats)
{
    EXPECT_EQ(FGrid.FooterText(ToPayColumn), Ru(u"1 236 668,05"_s));
    EXPECT_EQ(FGrid.FooterText(VolumeColumn), u"16,875"_s); // no format of its own: the column's
    EXPECT_EQ(FGrid.FooterText(CutColumn), QString());

    // The sort changes nothing; the filter narrows the sums to the rows shown.
    FGrid.SetSortKeys({{ToPayColumn, Qt::AscendingOrder}});
    EXPECT_EQ(FGrid.FooterText(ToPayColumn), Ru(u"1 236 668,05"_s));
    FGrid.SetFilterText(CustomerColumn, u"артель"_s);
    ASSERT_EQ(FGrid.ShownRowCount(), 1);
    EXPECT_EQ(FGrid.FooterText(ToPayColumn), Ru(u"1 234 567,89"_s));
    EXPECT_EQ(FGrid.FooterText(VolumeColumn), u"10"_s);

    // Changes of the table show at once.
    FModel->item(3, 4)->setData(M(0.89), DataSource::ValueRole);
    EXPECT_EQ(FGrid.FooterText(ToPayColumn), u"0,89"_s);
    FModel->removeRow(1);
    EXPECT_EQ(FGrid.FooterText(ToPayColumn), u"0,89"_s);
    FModel->appendRow(
        {new QStandardItem, new QStandardItem, new QStandardItem, new QStandardItem, new QStandardItem});
    FModel->item(4, 4)->setData(M(10), DataSource::ValueRole);
    EXPECT_EQ(FGrid.FooterText(ToPayColumn), u"0,89"_s) << "a row the filter hides";
    FGrid.SetFilterText(CustomerColumn, QString());
    EXPECT_EQ(FGrid.FooterText(ToPayColumn), u"111,05"_s);
    FGrid.SetRowsHidden(true);
    EXPECT_EQ(FGrid.ShownRowCount(), 0);
    EXPECT_EQ(FGrid.FooterText(ToPayColumn), u"0,00"_s);
}

TEST(DataGridFooterTest, MoneyIsSummedExactly)
{
    // As doubles these would lose the last digits: 10^12 + 3 * 0.0001.
    const auto model = TypedModel({u"Sum"_s, u"Part"_s, u"Plain"_s},
                                  {{M(1e12), 0.1, M(1.5)},
                                   {QVariant::fromValue(Money::FromUnits(1)), 0.2, M(0.25)},
                                   {QVariant::fromValue(Money::FromUnits(1)), QVariant(), QVariant()},
                                   {QVariant::fromValue(Money::FromUnits(1)), QVariant(), QVariant()}});
    DataGrid grid;
    grid.SetColumns({Column(u"Sum"_s, u"Сумма"_s, 0, u"#,##0.00"_s, FooterKind::Sum, u"#,##0.0000"_s),
                     Column(u"Part"_s, u"Доля"_s, 0, {}, FooterKind::Sum),
                     Column(u"Plain"_s, u"Без формата"_s, 0, {}, FooterKind::Sum)});
    grid.SetModel(model.get());
    EXPECT_EQ(grid.FooterText(0), Ru(u"1 000 000 000 000,0003"_s));
    EXPECT_EQ(grid.FooterText(1), u"0,3"_s); // general format
    EXPECT_EQ(grid.FooterText(2), u"1,75"_s);
}

// Rows deleted from the table leave the footer as a sum made afresh over the rows left would: money
// and whole numbers are taken out of the sums, a real number or a sum that had overflowed makes
// the column sum again. Under a sort and a filter, and for a row the filter hides.
TEST(DataGridFooterTest, ARowDeletedLeavesTheSumsAFreshSumGives)
{
    DataTable table({{u"Name"_s, FieldType::Text, 20},
                     {u"Cost"_s, FieldType::Money},
                     {u"Count"_s, FieldType::Integer},
                     {u"Volume"_s, FieldType::Double}});
    const auto add = [&table](const QString& name, Money cost, int count, double volume) {
        RowValues row = table.NewRow();
        row.Set(0, name);
        row.Set(1, cost);
        row.Set(2, count);
        row.Set(3, volume);
        table.Append(row);
    };
    for (int i = 0; i < 40; ++i)
        add(i % 4 == 0 ? u"Бор"_s : u"Лес %1"_s.arg(i), Money::FromUnits(12345 * i + 1), i * 7 - 50, 0.1 * i);
    // Two charges that overflow together and fit alone.
    add(u"Лес большой"_s, Money::FromUnits(std::int64_t{6} << 60), 1, 0.5);
    add(u"Лес большой"_s, Money::FromUnits(std::int64_t{6} << 60), 1, 0.5);
    const std::vector<GridColumn> columns{
        Column(u"Name"_s, u"Лесопользователь"_s, 100),
        Column(u"Cost"_s, u"Доначислено"_s, 80, u"#,##0.00"_s, FooterKind::Sum),
        Column(u"Count"_s, u"Число"_s, 60, {}, FooterKind::Sum),
        Column(u"Volume"_s, u"Объем"_s, 60, u"#,##0.###"_s, FooterKind::Sum)};
    const auto shape = [&columns](DataGrid& grid, DataSource& source) {
        grid.SetColumns(columns);
        grid.SetModel(&source);
        grid.SetSortKeys({{1, Qt::DescendingOrder}});
        grid.SetFilterText(0, u"лес"_s);
    };
    DataSource source(table.Cursor());
    DataGrid grid;
    shape(grid, source);
    ASSERT_EQ(grid.FooterText(1), u"переполнение"_s);
    // Deleted in turn: one of the large charges, rows the filter shows and one it hides ("Бор").
    for (const int position : {40, 3, 0, 17, 8, 39, 1, 2}) {
        table.Cursor().MoveTo(position);
        const QString name = table.Cursor().AsText(0);
        table.Delete();
        DataSource fresh(table.Cursor());
        DataGrid reference;
        shape(reference, fresh);
        for (int column = 1; column <= 3; ++column)
            EXPECT_EQ(grid.FooterText(column), reference.FooterText(column))
                << "column " << column << " after deleting " << name.toStdString();
    }
    EXPECT_NE(grid.FooterText(1), u"переполнение"_s);
}

TEST_F(DataGridTest, FooterCellsStayUnderTheirColumns)
{
    Show(FGrid, QSize(250, 300)); // narrower than the columns: the grid scrolls sideways
    GridFooter* footer = FGrid.Footer();
    const auto expectAligned = [&](const char* when) {
        for (int column : FGrid.VisibleColumns()) {
            EXPECT_EQ(Span(footer, footer->CellRect(column), FGrid), ColumnSpan(FGrid, column))
                << when << ", column " << column;
            QLineEdit* filter = FGrid.FilterRow()->Editor(column);
            EXPECT_EQ(Span(filter->parentWidget(), filter->geometry(), FGrid), ColumnSpan(FGrid, column))
                << when << ", filter of column " << column;
        }
    };
    expectAligned("at first");
    EXPECT_EQ(footer->CellRect(ToPayColumn).width(), DataGrid::DefaultColumnWidth);

    FGrid.Header()->resizeSection(CustomerColumn, 90);
    Settle();
    expectAligned("after a resize");
    EXPECT_EQ(footer->CellRect(CutColumn).left() - footer->CellRect(CustomerColumn).left(), 90);

    FGrid.Header()->moveSection(FGrid.Header()->visualIndex(ToPayColumn), 0);
    Settle();
    expectAligned("after a move");
    EXPECT_LT(footer->CellRect(ToPayColumn).left(), footer->CellRect(CustomerColumn).left());

    const int cutLeft = footer->CellRect(CutColumn).left();
    FGrid.SetColumnVisible(CustomerColumn, false);
    Settle();
    EXPECT_TRUE(footer->CellRect(CustomerColumn).isEmpty());
    EXPECT_FALSE(FGrid.FilterRow()->Editor(CustomerColumn)->isVisible());
    EXPECT_EQ(footer->CellRect(CutColumn).left(), cutLeft - 90);
    expectAligned("after hiding a column");

    // Sideways scrolling through the bar under the footer.
    QScrollBar* bar = FGrid.findChild<QScrollBar*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->isVisible());
    ASSERT_GT(bar->maximum(), 0);
    const int volumeLeft = footer->CellRect(VolumeColumn).left();
    bar->setValue(bar->maximum());
    Settle();
    EXPECT_EQ(FGrid.View()->horizontalScrollBar()->value(), bar->maximum());
    EXPECT_EQ(footer->CellRect(VolumeColumn).left(), volumeLeft - bar->maximum());
    expectAligned("after scrolling");
}

// ---- sorting ----

TEST_F(DataGridTest, TitleClicksSortByOneOrSeveralColumns)
{
    Show(FGrid);
    const std::vector<int> tableOrder{0, 1, 2, 3, 4};
    EXPECT_EQ(ShownRows(FGrid), tableOrder);

    ClickTitle(FGrid, CutColumn); // 9, 9, 9, 10, 100; equal cuts keep the table's order
    EXPECT_EQ(ShownRows(FGrid), (std::vector<int>{1, 3, 4, 0, 2}));
    ClickTitle(FGrid, CustomerColumn, Qt::ControlModifier); // then by customer: Артель, лесхоз а, Лесхоз Б
    EXPECT_EQ(ShownRows(FGrid), (std::vector<int>{3, 1, 4, 0, 2}));
    EXPECT_EQ(
        FGrid.Header()->SortMarkers(),
        (std::vector<GridSortKey>{{CutColumn, Qt::AscendingOrder}, {CustomerColumn, Qt::AscendingOrder}}));
    ClickTitle(FGrid, CustomerColumn, Qt::ControlModifier); // the second key turns round
    EXPECT_EQ(ShownRows(FGrid), (std::vector<int>{4, 1, 3, 0, 2}));
    ClickTitle(FGrid, CustomerColumn, Qt::ControlModifier); // and leaves the sort
    EXPECT_EQ(ShownRows(FGrid), (std::vector<int>{1, 3, 4, 0, 2}));

    ClickTitle(FGrid, ToPayColumn); // a plain click: this column alone
    EXPECT_EQ(ShownRows(FGrid), (std::vector<int>{4, 2, 0, 1, 3}));
    ClickTitle(FGrid, ToPayColumn);
    EXPECT_EQ(ShownRows(FGrid), (std::vector<int>{3, 1, 0, 2, 4}));
    EXPECT_EQ(FGrid.SortKeys(), (std::vector<GridSortKey>{{ToPayColumn, Qt::DescendingOrder}}));
    ClickTitle(FGrid, ToPayColumn);
    EXPECT_EQ(ShownRows(FGrid), tableOrder);

    ClickTitle(FGrid, DateColumn); // the empty date first, then by day
    EXPECT_EQ(ShownRows(FGrid), (std::vector<int>{4, 2, 1, 3, 0}));

    // The table itself never moved.
    EXPECT_EQ(ModelText(0, 0), u"Лесхоз Б"_s);
    EXPECT_EQ(ModelText(3, 0), u"Артель"_s);
}

TEST_F(DataGridTest, SortAndFilterFollowChangesOfTheTable)
{
    FGrid.SetSortKeys({{ToPayColumn, Qt::AscendingOrder}});
    EXPECT_EQ(ShownRows(FGrid), (std::vector<int>{4, 2, 0, 1, 3}));
    FModel->item(4, ToPayColumn)->setData(M(5000), DataSource::ValueRole);
    EXPECT_EQ(ShownRows(FGrid), (std::vector<int>{2, 0, 1, 4, 3}));

    QList<QStandardItem*> row;
    for (int column = 0; column < FModel->columnCount(); ++column)
        row.append(new QStandardItem);
    row[CustomerColumn]->setData(u"Новый"_s, DataSource::ValueRole);
    row[ToPayColumn]->setData(M(1), DataSource::ValueRole);
    FModel->insertRow(0, row); // the old rows move one down
    EXPECT_EQ(ShownRows(FGrid), (std::vector<int>{3, 0, 1, 2, 5, 4}));
    FModel->removeRow(4); // "Артель"
    EXPECT_EQ(ShownRows(FGrid), (std::vector<int>{3, 0, 1, 2, 4}));

    FGrid.SetFilterText(ToPayColumn, u">1000"_s);
    EXPECT_EQ(ShownRows(FGrid), (std::vector<int>{2, 4}));
    FModel->item(2, ToPayColumn)->setData(M(10), DataSource::ValueRole);
    EXPECT_EQ(ShownRows(FGrid), (std::vector<int>{4}));
    FModel->item(0, ToPayColumn)->setData(M(7000), DataSource::ValueRole);
    EXPECT_EQ(ShownRows(FGrid), (std::vector<int>{4, 0}));
}

TEST_F(DataGridTest, SortingSwitchedOffIgnoresClicks)
{
    Show(FGrid);
    FGrid.SetSortKeys({{CutColumn, Qt::DescendingOrder}});
    FGrid.SetSortingEnabled(false);
    EXPECT_TRUE(FGrid.SortKeys().empty());
    ClickTitle(FGrid, CutColumn);
    EXPECT_TRUE(FGrid.SortKeys().empty());
    EXPECT_TRUE(FGrid.Header()->SortMarkers().empty());
    EXPECT_EQ(ShownRows(FGrid), (std::vector<int>{0, 1, 2, 3, 4}));
}

// ---- filter row ----

TEST_F(DataGridTest, TypingIntoTheFilterRowNarrowsTheViewOnly)
{
    Show(FGrid);
    QLineEdit* customer = FGrid.FilterRow()->Editor(CustomerColumn);
    ASSERT_NE(customer, nullptr);
    EXPECT_TRUE(customer->isVisible());
    Type(customer, u"лесхоз"_s);
    EXPECT_EQ(ShownRows(FGrid), (std::vector<int>{0, 1, 2, 4}));
    Type(FGrid.FilterRow()->Editor(CutColumn), u"=9"_s);
    EXPECT_EQ(ShownRows(FGrid), (std::vector<int>{1, 4}));
    Type(FGrid.FilterRow()->Editor(ToPayColumn), u">1000"_s);
    EXPECT_EQ(ShownRows(FGrid), (std::vector<int>{1}));
    EXPECT_EQ(FGrid.FilterText(ToPayColumn), u">1000"_s);

    EXPECT_EQ(FModel->rowCount(), 5);
    EXPECT_EQ(ModelText(3, 0), u"Артель"_s);

    // Escape empties a filter cell.
    QTest::keyClick(FGrid.FilterRow()->Editor(ToPayColumn), Qt::Key_Escape);
    QTest::keyClick(FGrid.FilterRow()->Editor(CutColumn), Qt::Key_Escape);
    EXPECT_EQ(FGrid.ShownRowCount(), 4);

    // Without the filter row the titles take the whole header and every row shows.
    const int withFilter = FGrid.Header()->height();
    FGrid.SetFilterRowVisible(false);
    Settle();
    EXPECT_EQ(FGrid.ShownRowCount(), 5);
    EXPECT_FALSE(FGrid.FilterRow()->isVisible());
    EXPECT_LT(FGrid.Header()->height(), withFilter);
}

// ---- current row ----

class DataGridTableTest : public ::testing::Test
{
protected:
    DataGridTableTest()
        : FTable(
              {{u"ID"_s, FieldType::Integer}, {u"Name"_s, FieldType::Text, 20}, {u"Sum"_s, FieldType::Money}})
    {
        const std::vector<QString> names{u"д"_s, u"г"_s, u"в"_s, u"б"_s, u"а"_s};
        for (std::size_t i = 0; i < names.size(); ++i) {
            RowValues row = FTable.NewRow();
            row.Set(0, static_cast<std::int32_t>(i + 1));
            row.Set(1, names[i]);
            row.Set(2, Money::FromUnits(static_cast<std::int64_t>(i + 1) * 10000));
            FTable.Append(row);
        }
        FGrid.SetColumns({Column(u"ID"_s, u"Номер"_s, 50), Column(u"Name"_s, u"Название"_s, 120),
                          Column(u"Sum"_s, u"Сумма"_s, 90, u"#,##0.00"_s, FooterKind::Sum)});
        FGrid.SetModel(&FSource);
    }

    void Append(std::int32_t id, const QString& name)
    {
        RowValues row = FTable.NewRow();
        row.Set(0, id);
        row.Set(1, name);
        row.Set(2, Money::FromUnits(10000));
        FTable.Append(row);
    }

    DataTable FTable;
    DataSource FSource{FTable.Cursor()};
    DataGrid FGrid;
};

TEST_F(DataGridTableTest, CurrentRowIsSharedWithTheTableThroughTheSort)
{
    Show(FGrid);
    EXPECT_EQ(FGrid.CurrentRow(), FTable.Cursor().RecNo());
    FGrid.SetSortKeys({{1, Qt::AscendingOrder}}); // а, б, в, г, д: the table's rows 4, 3, 2, 1, 0

    FTable.Cursor().MoveTo(1); // "г"
    EXPECT_EQ(FGrid.CurrentRow(), 1);
    EXPECT_EQ(FGrid.View()->currentIndex().row(), 3);

    QTest::mouseClick(FGrid.View()->viewport(), Qt::LeftButton, Qt::NoModifier,
                      CellRect(FGrid, 0, 1).center());
    EXPECT_EQ(FTable.Cursor().RecNo(), 4); // "а"
    QTest::keyClick(FGrid.View(), Qt::Key_Down);
    EXPECT_EQ(FTable.Cursor().RecNo(), 3); // "б"
    EXPECT_EQ(FTable.Cursor().AsText(1), u"б"_s);

    // A filter that hides the current row moves it, and the table with it, to the first shown row.
    FGrid.SetFilterText(1, u"в"_s);
    ASSERT_EQ(FGrid.ShownRowCount(), 1);
    EXPECT_EQ(FGrid.CurrentRow(), 2);
    EXPECT_EQ(FTable.Cursor().RecNo(), 2);

    // A row the table appends becomes current in the grid too.
    FGrid.Header()->resizeSection(1, 150);
    Append(6, u"вв"_s);
    Settle();
    EXPECT_EQ(FTable.Cursor().RecNo(), 5);
    EXPECT_EQ(FGrid.CurrentRow(), 5);
    EXPECT_EQ(FGrid.ShownRowCount(), 2);
    // The user's widths survive the table's changes.
    EXPECT_EQ(FGrid.Header()->sectionSize(1), 150);
    EXPECT_EQ(FGrid.FooterText(2), u"4,00"_s) << "the sum of the rows shown";

    // A table row the filter hides leaves the grid without a current row; the table keeps it.
    FTable.Cursor().MoveTo(0);
    EXPECT_EQ(FGrid.CurrentRow(), -1);
    EXPECT_EQ(FTable.Cursor().RecNo(), 0);
}

// ---- find ----

TEST_F(DataGridTest, FindGoesFromRowToRowInTheShownOrder)
{
    Show(FGrid);
    FGrid.SetCurrentRow(0);
    GridFindOptions options;
    options.Text = u"лесхоз б"_s;
    EXPECT_TRUE(FGrid.FindNext(options));
    EXPECT_EQ(FGrid.CurrentRow(), 2);
    EXPECT_TRUE(FGrid.FindNext(options));
    EXPECT_EQ(FGrid.CurrentRow(), 4);
    EXPECT_FALSE(FGrid.FindNext(options)); // down stops at the last row
    EXPECT_EQ(FGrid.CurrentRow(), 4);

    options.Direction = FindDirection::Up;
    EXPECT_TRUE(FGrid.FindNext(options));
    EXPECT_EQ(FGrid.CurrentRow(), 2);
    options.Direction = FindDirection::All;
    FGrid.SetCurrentRow(4);
    EXPECT_TRUE(FGrid.FindNext(options)); // round to the top
    EXPECT_EQ(FGrid.CurrentRow(), 0);

    // In one column, the whole cell, in the sorted view.
    FGrid.SetSortKeys({{ToPayColumn, Qt::DescendingOrder}}); // rows 3, 1, 0, 2, 4
    FGrid.SetCurrentRow(3);
    options = GridFindOptions();
    options.Text = u"9"_s;
    options.Column = CutColumn;
    options.WholeCell = true;
    EXPECT_TRUE(FGrid.FindNext(options));
    EXPECT_EQ(FGrid.CurrentRow(), 1);
    EXPECT_TRUE(FGrid.FindNext(options));
    EXPECT_EQ(FGrid.CurrentRow(), 4);
    options.MatchCase = true;
    options.Text = u"ЛЕСХОЗ А"_s;
    options.Column = -1;
    options.Direction = FindDirection::All;
    EXPECT_FALSE(FGrid.FindNext(options));
}

TEST_F(DataGridTest, FindDialogFindsTheNextRowOrSaysNothingWasFound)
{
    Show(FGrid);
    FGrid.SetCurrentRow(0);
    MessageRecorder messages;
    bool answered = false;
    QString caption;
    int columnsOffered = 0;
    AnswerNextDialog<GridFindDialog>(
        [&](GridFindDialog* dialog) {
            caption = dialog->windowTitle();
            columnsOffered = dialog->ColumnBox->count();
            dialog->TextEdit->setText(u"артель"_s);
            dialog->FindButton->click();
            dialog->TextEdit->setText(u"ель"_s);
            dialog->ColumnBox->setCurrentIndex(dialog->ColumnBox->findText(u"Лесосека"_s));
            dialog->FindButton->click();
            dialog->CloseButton->click();
        },
        answered);
    FGrid.ShowFindDialog();
    ASSERT_TRUE(answered);
    EXPECT_EQ(caption, u"Поиск"_s);
    EXPECT_EQ(columnsOffered, 6); // every column and "Все столбцы"
    EXPECT_EQ(FGrid.CurrentRow(), 3);
    ASSERT_EQ(messages.Requests().size(), 1u);
    EXPECT_EQ(messages.Requests()[0].text, u"Не найдено"_s);
    EXPECT_EQ(messages.Requests()[0].caption, u"Поиск"_s);
    // The next showing starts with what was asked last.
    EXPECT_EQ(FGrid.LastFind().Text, u"ель"_s);
    EXPECT_EQ(FGrid.LastFind().Column, CutColumn);
}

TEST_F(DataGridTest, CtrlFOpensTheFindDialog)
{
    Show(FGrid);
    bool answered = false;
    AnswerNextDialog<GridFindDialog>([](GridFindDialog* dialog) { dialog->CloseButton->click(); }, answered);
    FGrid.View()->setFocus();
    QTest::keyClick(FGrid.View(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(answered);
}

// ---- layouts ----

class DataGridLayoutTest : public SettingsFileTest
{
protected:
    DataGridLayoutTest()
        : FModel(TypedModel(
              {u"Customer"_s, u"Cut"_s, u"TicketDate"_s, u"Volume"_s, u"ToPay"_s},
              {{u"Артель"_s, 1, QDate(2023, 1, 1), 1.0, M(1)}, {u"Бор"_s, 2, QDate(2023, 1, 2), 2.0, M(2)}}))
    {
        for (DataGrid* grid : {&FSaved, &FRestored}) {
            grid->SetColumns({Column(u"Customer"_s, u"Лесопользователь"_s, 150),
                              Column(u"Cut"_s, u"Лесосека"_s, 60), Column(u"TicketDate"_s, u"Дата"_s, 80),
                              Column(u"Volume"_s, u"Объем"_s, 70), Column(u"ToPay"_s, u"Доначислено"_s, 0)});
            grid->SetModel(FModel.get());
        }
    }

    QString Value(const QString& key) const
    {
        return IniKeyFile(IniPath()).ReadString(u"FormMain"_s, key, u"<none>"_s);
    }

    std::unique_ptr<QStandardItemModel> FModel;
    DataGrid FSaved;
    DataGrid FRestored;
};

TEST_F(DataGridLayoutTest, SavedLayoutComesBackAndLeavesOtherKeysAlone)
{
    WriteIni(u"[FormMain]\r\nLeft=10\r\nMasterGrid.Gone=1,2,3\r\n[Other]\r\nX=1\r\n"_s);
    FSaved.SetColumnWidth(CustomerColumn, 180);
    FSaved.Header()->moveSection(FSaved.Header()->visualIndex(ToPayColumn), 0);
    FSaved.SetColumnVisible(DateColumn, false);
    FSaved.SetSortKeys({{CutColumn, Qt::DescendingOrder}, {CustomerColumn, Qt::AscendingOrder}});
    FSaved.SaveLayout(IniPath(), u"FormMain"_s, u"MasterGrid"_s);

    EXPECT_EQ(Value(u"MasterGrid.ToPay"_s), u"0,64,0,1,0,0,0,0,0"_s);
    EXPECT_EQ(Value(u"MasterGrid.Customer"_s), u"1,180,1,1,2,0,0,0,0"_s);
    EXPECT_EQ(Value(u"MasterGrid.Cut"_s), u"2,60,2,1,1,0,0,0,0"_s);
    EXPECT_EQ(Value(u"MasterGrid.TicketDate"_s), u"3,80,0,0,0,0,0,0,0"_s); // hidden, its width kept
    EXPECT_EQ(Value(u"Left"_s), u"10"_s);
    EXPECT_EQ(Value(u"MasterGrid.Gone"_s), u"1,2,3"_s);
    EXPECT_EQ(IniKeyFile(IniPath()).ReadString(u"Other"_s, u"X"_s), u"1"_s);

    FRestored.RestoreLayout(IniPath(), u"FormMain"_s, u"MasterGrid"_s);
    EXPECT_EQ(FRestored.Layout(), FSaved.Layout());
    EXPECT_EQ(FRestored.SortKeys(), FSaved.SortKeys());
    EXPECT_EQ(FRestored.VisibleColumns(),
              (std::vector<int>{ToPayColumn, CustomerColumn, CutColumn, VolumeColumn}));
    EXPECT_EQ(FRestored.ColumnWidth(CustomerColumn), 180);
    EXPECT_EQ(ShownRows(FRestored), (std::vector<int>{1, 0}));

    // A hidden column comes back with its width.
    FRestored.SetColumnVisible(DateColumn, true);
    EXPECT_EQ(FRestored.Header()->sectionSize(DateColumn), 80);
}

TEST_F(DataGridLayoutTest, NumbersTheGridDoesNotUseAreWrittenBackAsRead)
{
    WriteIni(u"[FormMain]\r\nG.Customer=0,150,0,1,0,7,150,2,3\r\n"_s);
    FRestored.RestoreLayout(IniPath(), u"FormMain"_s, u"G"_s);
    FRestored.SaveLayout(IniPath(), u"FormMain"_s, u"G"_s);
    EXPECT_EQ(Value(u"G.Customer"_s), u"0,150,0,1,0,7,150,2,3"_s);
    EXPECT_EQ(Value(u"G.Cut"_s), u"1,60,0,1,0,0,0,0,0"_s);
}

TEST_F(DataGridLayoutTest, DamagedValuesLeaveTheirColumnsAsTheyWere)
{
    const std::vector<ColumnLayout> before = FRestored.Layout();
    WriteIni(u"[FormMain]\r\n"
             "G.Customer=abc\r\n"
             "G.Cut=1,2,3\r\n"
             "G.TicketDate=99,-5,7,1,-3,0,0,0,0\r\n"   // place and width out of range, unknown marker
             "G.Volume=0,2000000000,0,1,0,0,0,0,0\r\n" // a valid place, an absurd width
             "G.ToPay=\r\n"_s);
    FRestored.RestoreLayout(IniPath(), u"FormMain"_s, u"G"_s);
    EXPECT_EQ(FRestored.VisibleColumns(),
              (std::vector<int>{VolumeColumn, CustomerColumn, CutColumn, DateColumn, ToPayColumn}));
    for (int column = 0; column < FRestored.ColumnCount(); ++column)
        EXPECT_EQ(FRestored.ColumnWidth(column), before[static_cast<std::size_t>(column)].Width) << column;
    EXPECT_TRUE(FRestored.SortKeys().empty());

    // A layout that hides every column still leaves one to bring the others back with.
    WriteIni(
        u"[FormMain]\r\nG.Customer=0,150,0,0,0,0,0,0,0\r\nG.Cut=1,60,0,0,0,0,0,0,0\r\n"
        "G.TicketDate=2,80,0,0,0,0,0,0,0\r\nG.Volume=3,70,0,0,0,0,0,0,0\r\nG.ToPay=4,64,0,0,0,0,0,0,0\r\n"_s);
    FRestored.RestoreLayout(IniPath(), u"FormMain"_s, u"G"_s);
    EXPECT_EQ(FRestored.VisibleColumns().size(), 1u);

    // A missing file is no layout at all.
    DataGrid fresh;
    fresh.SetColumns({Column(u"Customer"_s, u"Лесопользователь"_s, 150)});
    fresh.RestoreLayout(FTemp.Path(u"missing.ini"_s), u"FormMain"_s, u"G"_s);
    EXPECT_EQ(fresh.ColumnWidth(0), 150);
}

TEST_F(DataGridLayoutTest, SortMarkersAreIgnoredWhereSortingIsOff)
{
    WriteIni(u"[FormMain]\r\nG.Cut=1,60,2,1,1,0,0,0,0\r\n"_s);
    FRestored.SetSortingEnabled(false);
    FRestored.RestoreLayout(IniPath(), u"FormMain"_s, u"G"_s);
    EXPECT_TRUE(FRestored.SortKeys().empty());
    FRestored.SaveLayout(IniPath(), u"FormMain"_s, u"G"_s);
    EXPECT_EQ(Value(u"G.Cut"_s), u"1,60,0,1,0,0,0,0,0"_s);
}

// ---- export ----

TEST_F(DataGridTest, SheetHoldsEveryRowOfTheTableWithTheShownColumns)
{
    FGrid.SetFilterText(CustomerColumn, u"лесхоз"_s);
    FGrid.SetSortKeys({{ToPayColumn, Qt::DescendingOrder}});
    FGrid.Header()->moveSection(FGrid.Header()->visualIndex(ToPayColumn), 0);
    FGrid.SetColumnVisible(VolumeColumn, false);

    const Sheet sheet = FGrid.ToSheet();
    ASSERT_EQ(sheet.Columns.size(), 4u);
    EXPECT_EQ(sheet.Columns[0].Title, u"Доначислено"_s);
    EXPECT_EQ(sheet.Columns[0].Format, u"#,##0.00"_s);
    EXPECT_EQ(sheet.Columns[1].Title, u"Лесопользователь"_s);
    EXPECT_EQ(sheet.Columns[3].Title, u"Дата"_s);

    ASSERT_EQ(sheet.Rows.size(), 5u); // the filtered-out "Артель" too, in the table's order
    const std::vector<SheetCell>& artel = sheet.Rows[3];
    EXPECT_EQ(std::get<double>(artel[0].Value), 1234567.89);
    EXPECT_EQ(artel[0].Text, Ru(u"1 234 567,89"_s));
    EXPECT_EQ(std::get<QString>(artel[1].Value), u"Артель"_s);
    EXPECT_EQ(std::get<double>(artel[2].Value), 9.0);
    EXPECT_EQ(artel[2].Text, u"9"_s);
    EXPECT_EQ(std::get<QDate>(artel[3].Value), QDate(2023, 2, 10));
    EXPECT_EQ(artel[3].Text, u"10.02.2023"_s);
    EXPECT_EQ(std::get<QString>(sheet.Rows[0][1].Value), u"Лесхоз Б"_s);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(sheet.Rows[4][3].Value)); // the empty date
    EXPECT_EQ(sheet.Rows[4][3].Text, QString());
}

} // namespace

namespace {

// Counts the paints of a widget.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int Count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++Count;
        return false;
    }
};

TEST_F(DataGridTest, TheFooterIsRepaintedUnderItsColumnsWhenTheyAreResizedOrMoved)
{
    Show(FGrid);
    PaintCounter paints(FGrid.Footer());
    const auto repaintedAfter = [&](const std::function<void()>& change) {
        QCoreApplication::processEvents();
        paints.Count = 0;
        change();
        QCoreApplication::processEvents();
        return paints.Count > 0;
    };
    EXPECT_TRUE(repaintedAfter([&] { FGrid.Header()->resizeSection(CustomerColumn, 260); }));
    EXPECT_TRUE(repaintedAfter([&] { FGrid.Header()->moveSection(FGrid.Header()->visualIndex(ToPayColumn), 0); }));
    // And the cell stands under its column.
    EXPECT_EQ(FGrid.Footer()->CellRect(ToPayColumn).width(), FGrid.Header()->sectionSize(ToPayColumn));
    EXPECT_LT(FGrid.Footer()->CellRect(ToPayColumn).left(), FGrid.Footer()->CellRect(CustomerColumn).left());
}

} // namespace

namespace {

TEST_F(DataGridTest, TheScrollBarComesBackWhenTheGridNarrowsAgain)
{
    Show(FGrid, QSize(300, 300));
    const auto bar = [&] {
        const auto bars = FGrid.findChildren<QScrollBar*>(QString(), Qt::FindDirectChildrenOnly);
        return bars.isEmpty() ? nullptr : bars.front();
    };
    ASSERT_NE(bar(), nullptr);
    EXPECT_TRUE(bar()->isVisible()) << "the columns are wider than the grid";
    // Maximised: every column fits, no bar. Restored: the bar is back, and reaches the last column.
    FGrid.resize(3000, 300);
    Settle();
    EXPECT_FALSE(bar()->isVisible());
    FGrid.resize(300, 300);
    Settle();
    EXPECT_TRUE(bar()->isVisible());
    EXPECT_GT(bar()->maximum(), 0);
    // Laid out under the footer, with its own height.
    EXPECT_GT(bar()->height(), 0);
    EXPECT_EQ(FGrid.Footer()->geometry().bottom() + 1, bar()->y());
}

} // namespace

namespace {

TEST_F(DataGridTest, ASortMarkerWidensAColumnWhoseTitleFitsSoItIsNeverCut)
{
    Show(FGrid);
    const int title = FGrid.Header()->TitleWidth(CustomerColumn);
    FGrid.Header()->resizeSection(CustomerColumn, title);
    FGrid.SetSortKeys({{CustomerColumn, Qt::AscendingOrder}});
    EXPECT_GE(FGrid.Header()->sectionSize(CustomerColumn), title + FGrid.Header()->MarkerWidth(0, 1));
    // A column the user made narrower than its title stays as narrow as he made it.
    FGrid.SetSortKeys({});
    FGrid.Header()->resizeSection(VolumeColumn, 12);
    const int narrow = FGrid.Header()->sectionSize(VolumeColumn);
    ASSERT_LT(narrow, FGrid.Header()->TitleWidth(VolumeColumn));
    FGrid.SetSortKeys({{VolumeColumn, Qt::AscendingOrder}});
    EXPECT_EQ(FGrid.Header()->sectionSize(VolumeColumn), narrow);
}

} // namespace
