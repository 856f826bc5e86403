#include "platform/widgets/DataGrid.h"

#include "platform/sheet/GridSheet.h"
#include "platform/table/DataSource.h"
#include "platform/text/IniFile.h"
#include "platform/text/MessageBoxes.h"
#include "platform/widgets/GridFilterRow.h"
#include "platform/widgets/GridFooter.h"
#include "platform/widgets/GridHeader.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QEvent>
#include <QItemSelectionModel>
#include <QMenu>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QShortcut>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>
#include <tuple>
#include <utility>

namespace stumpex {

namespace {

// Widths outside this range in a settings file are damage, not a layout.
constexpr int MaxColumnWidth = 10000;

// The table of a grid. Where several rows may be picked, Qt moves only the current row on Ctrl
// with a moving key (Ctrl+Home, Ctrl+End, Ctrl+arrows) and leaves the highlight behind, so that
// the commands would act on a row that is not the one highlighted. Here such a move picks the row
// it lands on, as the same key without Ctrl does.
class GridTableView : public QTableView
{
public:
    using QTableView::QTableView;

protected:
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index, const QEvent* event) const override
    {
        if (event && event->type() == QEvent::KeyPress && selectionMode() == ExtendedSelection) {
            const auto* key = static_cast<const QKeyEvent*>(event);
            const Qt::KeyboardModifiers modifiers = key->modifiers();
            if ((modifiers & Qt::ControlModifier) && !(modifiers & Qt::ShiftModifier) && Moves(key->key()))
                return QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
        }
        return QTableView::selectionCommand(index, event);
    }

private:
    static bool Moves(int key)
    {
        switch (key) {
        case Qt::Key_Home:
        case Qt::Key_End:
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            return true;
        default:
            return false;
        }
    }
};

} // namespace

DataGrid::DataGrid(QWidget* parent)
    : QWidget(parent), FColumns(new GridColumnsModel(this)), FProxy(new GridSortFilterModel(this)),
      FView(new GridTableView(this)), FHeader(new GridHeader(FView)), FFilterRow(new GridFilterRow(FHeader)),
      FFooter(nullptr), FScrollBar(new QScrollBar(Qt::Horizontal, this))
{
    FProxy->SetColumnsModel(FColumns);
    FView->setHorizontalHeader(FHeader);
    FView->setModel(FProxy);
    // Made after the view has its header: the footer follows the header it finds.
    FFooter = new GridFooter(FView, FColumns, FProxy, this);
    FView->setObjectName(QStringLiteral("GridView"));
    FView->setSelectionBehavior(QAbstractItemView::SelectRows);
    FView->setSelectionMode(QAbstractItemView::SingleSelection);
    FView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FView->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    FView->setWordWrap(false);
    FView->setTabKeyNavigation(false);
    FView->verticalHeader()->hide();
    FView->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    FHeader->setDefaultSectionSize(DefaultColumnWidth);
    FHeader->setStretchLastSection(false);

    // The selection stays visible when the grid loses the focus, in a paler shade, so that of
    // two grids the one with the focus shows it.
    QPalette palette = FView->palette();
    const QColor active = palette.color(QPalette::Active, QPalette::Highlight);
    const QColor base = palette.color(QPalette::Active, QPalette::Base);
    const QColor pale((active.red() + base.red() * 2) / 3, (active.green() + base.green() * 2) / 3,
                      (active.blue() + base.blue() * 2) / 3);
    palette.setColor(QPalette::Inactive, QPalette::Highlight, pale);
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText, palette.color(QPalette::Active, QPalette::Text));
    FView->setPalette(palette);

    // The footer sits between the rows and the horizontal scroll bar, so the view's own bar is
    // replaced by one under the footer that mirrors it.
    FView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FScrollBar->hide();
    QScrollBar* inner = FView->horizontalScrollBar();
    connect(inner, &QScrollBar::rangeChanged, this, &DataGrid::SyncScrollBar);
    connect(inner, &QScrollBar::valueChanged, FScrollBar, &QScrollBar::setValue);
    connect(FScrollBar, &QScrollBar::valueChanged, inner, &QScrollBar::setValue);
    connect(inner, &QScrollBar::valueChanged, FFilterRow, &GridFilterRow::Relayout);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(FView, 1);
    layout->addWidget(FFooter);
    layout->addWidget(FScrollBar);
    setFocusProxy(FView);

    ApplyFontMetrics();

    connect(FHeader, &GridHeader::TitleClicked, this, &DataGrid::OnTitleClicked);
    connect(FHeader, &QHeaderView::sectionResized, this, &DataGrid::OnSectionResized);
    FHeader->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(FHeader, &QWidget::customContextMenuRequested, this, &DataGrid::ShowColumnsMenu);
    connect(FFilterRow, &GridFilterRow::FilterChanged, this, &DataGrid::OnFilterChanged);
    connect(FView->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &DataGrid::OnViewCurrentChanged);
    // One row left highlighted is the current row: a Ctrl+click that takes the highlight off the
    // current one of two rows leaves the other highlighted, and the commands act on that one.
    connect(FView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection& selected, const QItemSelection& deselected) {
        if (!selected.isEmpty() || deselected.isEmpty())
            return;
        const QItemSelection selection = FView->selectionModel()->selection();
        if (selection.size() != 1 || selection.front().top() != selection.front().bottom())
            return;
        const int row = selection.front().top();
        const QModelIndex current = FView->currentIndex();
        if (current.isValid() && current.row() == row)
            return;
        FView->selectionModel()->setCurrentIndex(FProxy->index(row, current.isValid() ? current.column() : 0),
                                                 QItemSelectionModel::NoUpdate);
    });
    connect(FView, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& index) { emit RowActivated(FProxy->mapToSource(index).row()); });
    connect(FProxy, &QAbstractItemModel::modelReset, this, &DataGrid::OnShownRowsReset);
    // Rows a filter takes away may take the current row with them, without a word from the view.
    connect(FProxy, &QAbstractItemModel::layoutChanged, this, &DataGrid::ReportCurrentRow);
    connect(FProxy, &QAbstractItemModel::rowsRemoved, this, &DataGrid::ReportCurrentRow);
    connect(FProxy, &QAbstractItemModel::rowsInserted, this, &DataGrid::ReportCurrentRow);
    connect(FProxy, &QAbstractItemModel::modelReset, this, &DataGrid::ReportCurrentRow);

    auto* find = new QShortcut(QKeySequence::Find, this);
    find->setContext(Qt::WidgetWithChildrenShortcut);
    connect(find, &QShortcut::activated, this, &DataGrid::ShowFindDialog);
    connect(FFilterRow, &GridFilterRow::LeaveRequested, this, [this] { FView->setFocus(Qt::ShortcutFocusReason); });
}

DataGrid::~DataGrid()
{
    // The view goes first, so that nothing reaches the models while they are torn down.
    if (FTable)
        disconnect(FTable, nullptr, this, nullptr);
    delete FView;
}

// ---- columns ----

void DataGrid::SetColumns(std::vector<GridColumn> columns)
{
    FProxy->SetSortKeys({});
    FHeader->SetSortMarkers({});
    {
        QSignalBlocker block(FFilterRow);
        FFilterRow->Clear();
    }
    FProxy->ClearFilters();
    FColumns->SetColumns(std::move(columns));

    const int count = ColumnCount();
    FWidths.assign(static_cast<std::size_t>(count), DefaultColumnWidth);
    FKeptLayout.assign(static_cast<std::size_t>(count), {});
    for (int column = 0; column < count; ++column) {
        FHeader->showSection(column);
        FHeader->moveSection(FHeader->visualIndex(column), column);
        const int width = FColumns->Column(column).Width;
        SetColumnWidth(column, width > 0 ? width : DefaultColumnWidth);
    }
    FFilterRow->Relayout();
    FFooter->Invalidate();
}

const std::vector<GridColumn>& DataGrid::Columns() const
{
    return FColumns->Columns();
}

int DataGrid::ColumnCount() const
{
    return FColumns->columnCount();
}

void DataGrid::SetModel(QAbstractItemModel* model)
{
    if (FTable)
        disconnect(FTable, nullptr, this, nullptr);
    FTable = qobject_cast<DataSource*>(model);
    FColumns->SetSourceModel(model);
    if (FTable) {
        connect(FTable, &DataSource::CurrentRowChanged, this, &DataGrid::OnTableCurrentRowChanged);
        // A refused value's box takes the keyboard from the cell editor, which closes meanwhile:
        // the view that held it gets it back once the view is done closing the editor.
        connect(FTable, &DataSource::RefusalShowing, this, [this] {
            const QWidget* focus = QApplication::focusWidget();
            FRefusalTookFocus = focus != nullptr && (focus == FView || FView->isAncestorOf(focus));
        });
        connect(FTable, &DataSource::RefusalShown, this, [this] {
            if (!std::exchange(FRefusalTookFocus, false))
                return;
            // What was typed and refused comes back into the cell's editor, to be corrected rather
            // than typed again.
            QTimer::singleShot(0, this, [this, refused = FTable->Refused()] {
                if (!FView->isVisible())
                    return;
                if (!FView->hasFocus())
                    FView->setFocus(Qt::OtherFocusReason);
                if (refused.Row >= 0)
                    EditAgain(refused.Row, refused.Column, refused.Value.toString());
            });
        });
    }
    OnShownRowsReset();
}

void DataGrid::EditAgain(int row, int sourceColumn, const QString& text)
{
    for (int column = 0; column < FColumns->columnCount(); ++column) {
        if (FColumns->SourceColumn(column) != sourceColumn || row >= FColumns->rowCount())
            continue;
        const QModelIndex shown = FProxy->mapFromSource(FColumns->index(row, column));
        if (!shown.isValid())
            return;
        FView->setCurrentIndex(shown);
        FView->edit(shown);
        // The cell's own editor, whether or not the window has the keyboard back yet: a window
        // manager hands it back only after the message box has gone.
        if (auto* editor = qobject_cast<QLineEdit*>(FView->indexWidget(shown)))
            editor->setText(text);
        return;
    }
}

QAbstractItemModel* DataGrid::Model() const
{
    return FColumns->SourceModel();
}

void DataGrid::SetColumnVisible(int column, bool visible)
{
    if (column < 0 || column >= ColumnCount() || visible == ColumnVisible(column))
        return;
    if (visible) {
        FHeader->showSection(column);
        FHeader->resizeSection(column, FWidths[static_cast<std::size_t>(column)]);
    } else {
        FHeader->hideSection(column);
    }
    FFilterRow->Relayout();
    FFooter->update();
}

bool DataGrid::ColumnVisible(int column) const
{
    return column >= 0 && column < ColumnCount() && !FHeader->isSectionHidden(column);
}

int DataGrid::ColumnWidth(int column) const
{
    if (column < 0 || column >= static_cast<int>(FWidths.size()))
        return 0;
    return FWidths[static_cast<std::size_t>(column)];
}

void DataGrid::SetColumnWidth(int column, int width)
{
    if (column < 0 || column >= ColumnCount() || width <= 0)
        return;
    FWidths[static_cast<std::size_t>(column)] = width;
    if (!FHeader->isSectionHidden(column))
        FHeader->resizeSection(column, width);
}

void DataGrid::OnSectionResized(int column, int, int newSize)
{
    // A hidden section has the size 0; the width it comes back with is the one before.
    if (newSize > 0 && column >= 0 && column < static_cast<int>(FWidths.size()))
        FWidths[static_cast<std::size_t>(column)] = newSize;
}

std::vector<int> DataGrid::VisibleColumns() const
{
    std::vector<int> columns;
    for (int visual = 0; visual < FHeader->count(); ++visual) {
        const int column = FHeader->logicalIndex(visual);
        if (!FHeader->isSectionHidden(column))
            columns.push_back(column);
    }
    return columns;
}

void DataGrid::ShowColumnsMenu(const QPoint& position)
{
    QMenu menu(this);
    menu.setTitle(QStringLiteral("Столбцы"));
    const std::vector<int> shown = VisibleColumns();
    for (int visual = 0; visual < FHeader->count(); ++visual) {
        const int column = FHeader->logicalIndex(visual);
        QAction* action = menu.addAction(FColumns->headerData(column, Qt::Horizontal).toString());
        action->setCheckable(true);
        action->setChecked(ColumnVisible(column));
        // The last shown column stays: a grid without columns could not bring them back.
        action->setEnabled(!(shown.size() == 1 && shown.front() == column));
        connect(action, &QAction::toggled, this, [this, column](bool on) { SetColumnVisible(column, on); });
    }
    menu.exec(FHeader->mapToGlobal(position));
}

// ---- sorting ----

void DataGrid::SetSortingEnabled(bool enabled)
{
    FSortingEnabled = enabled;
    if (!enabled)
        SetSortKeys({});
}

void DataGrid::SetSortKeys(std::vector<GridSortKey> keys)
{
    std::vector<GridSortKey> valid;
    if (FSortingEnabled) {
        for (const GridSortKey& key : keys) {
            const bool known = std::any_of(valid.begin(), valid.end(),
                                           [&key](const GridSortKey& k) { return k.Column == key.Column; });
            if (key.Column >= 0 && key.Column < ColumnCount() && !known)
                valid.push_back(key);
        }
    }
    {
        QScopedValueRollback guard(FSyncing, true);
        FProxy->SetSortKeys(valid);
    }
    // A column whose title fitted gets wider by its new marker, so the marker never cuts it.
    const std::vector<GridSortKey>& before = FHeader->SortMarkers();
    for (std::size_t i = 0; i < valid.size(); ++i) {
        const int column = valid[i].Column;
        const bool wasMarked = std::any_of(before.begin(), before.end(),
                                           [column](const GridSortKey& k) { return k.Column == column; });
        const int width = FHeader->sectionSize(column);
        const int title = FHeader->TitleWidth(column);
        const int needed = title + FHeader->MarkerWidth(static_cast<int>(i), static_cast<int>(valid.size()));
        if (!wasMarked && !FHeader->isSectionHidden(column) && width >= title && width < needed)
            FHeader->resizeSection(column, needed);
    }
    FHeader->SetSortMarkers(std::move(valid));
    ScrollToCurrent();
}

const std::vector<GridSortKey>& DataGrid::SortKeys() const
{
    return FProxy->SortKeys();
}

void DataGrid::OnTitleClicked(int column, bool addToSort)
{
    if (!FSortingEnabled)
        return;
    // A click sorts by the column alone, ascending, then descending, then not at all;
    // Ctrl+click does the same to the column within a sort by several columns.
    std::vector<GridSortKey> keys = SortKeys();
    auto key =
        std::find_if(keys.begin(), keys.end(), [column](const GridSortKey& k) { return k.Column == column; });
    const bool soleKey = keys.size() == 1 && key != keys.end();
    if (!addToSort && !soleKey) {
        keys = {GridSortKey{column, Qt::AscendingOrder}};
    } else if (key == keys.end()) {
        keys.push_back(GridSortKey{column, Qt::AscendingOrder});
    } else if (key->Order == Qt::AscendingOrder) {
        key->Order = Qt::DescendingOrder;
    } else {
        keys.erase(key);
    }
    SetSortKeys(std::move(keys));
}

// ---- filter ----

void DataGrid::SetFilterRowVisible(bool visible)
{
    FFilterRowVisible = visible;
    if (!visible)
        FFilterRow->Clear();
    ApplyFontMetrics();
}

void DataGrid::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        ApplyFontMetrics();
}

void DataGrid::ApplyFontMetrics()
{
    // Rows, the filter row and the footer are as high as the grid's font needs.
    FView->verticalHeader()->setDefaultSectionSize(FView->fontMetrics().height() + 4);
    FHeader->SetBandHeight(FFilterRowVisible ? FFilterRow->PreferredHeight() : 0);
    FFilterRow->setVisible(FFilterRowVisible);
    FFilterRow->Relayout();
    FFooter->updateGeometry();
}

void DataGrid::SetFilterText(int column, const QString& text)
{
    // Through the filter cell, so that what the user sees is what filters.
    FFilterRow->SetText(column, text);
}

void DataGrid::ClearFilterTexts()
{
    for (int column = 0; column < ColumnCount(); ++column) {
        if (!FilterText(column).isEmpty())
            SetFilterText(column, QString());
    }
}

QString DataGrid::FilterText(int column) const
{
    return FProxy->FilterText(column);
}

void DataGrid::OnFilterChanged(int column, const QString& text)
{
    {
        // Rows come and go one range after another; the table moves once, at the end.
        QScopedValueRollback guard(FSyncing, true);
        FProxy->SetFilterText(column, text);
    }
    if (!FView->currentIndex().isValid() && FProxy->rowCount() > 0)
        SelectShownRow(0);
    else
        PushCurrentToTable();
}

// ---- footer ----

void DataGrid::SetFooterVisible(bool visible)
{
    FFooterVisible = visible;
    FFooter->setVisible(visible);
}

QString DataGrid::FooterText(int column) const
{
    return FFooter->Text(column);
}

// ---- editing ----

void DataGrid::SetEditable(bool editable)
{
    FColumns->SetEditable(editable);
    FView->setEditTriggers(editable ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                          QAbstractItemView::AnyKeyPressed
                                    : QAbstractItemView::NoEditTriggers);
}

bool DataGrid::Editable() const
{
    return FColumns->Editable();
}

// ---- current row ----

int DataGrid::CurrentRow() const
{
    const QModelIndex current = FView->currentIndex();
    return current.isValid() ? FProxy->mapToSource(current).row() : -1;
}

void DataGrid::SetCurrentRow(int row)
{
    const QModelIndex shown = row >= 0 && row < FColumns->rowCount()
                                  ? FProxy->mapFromSource(FColumns->index(row, 0))
                                  : QModelIndex();
    if (shown.isValid())
        SelectShownRow(shown.row());
    else
        FView->selectionModel()->clear();
}

void DataGrid::ScrollToCurrent()
{
    if (FView->currentIndex().isValid())
        FView->scrollTo(FView->currentIndex());
}

void DataGrid::SetMultiSelection(bool on)
{
    FView->setSelectionMode(on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
    if (!on && CurrentRow() >= 0)
        SelectShownRow(FView->currentIndex().row());
}

std::vector<int> DataGrid::SelectedRows() const
{
    // Rows are selected whole, so the selection's ranges name the rows; asking the selection model
    // for its selected rows looks at every cell of every row instead (a sixth of a second for a
    // list of 100,000 cuts all selected).
    std::vector<int> shown;
    const int lastColumn = FProxy->columnCount() - 1;
    for (const QItemSelectionRange& range : FView->selectionModel()->selection()) {
        if (!range.isValid() || range.left() > 0 || range.right() < lastColumn)
            continue;
        for (int row = range.top(); row <= range.bottom(); ++row)
            shown.push_back(row);
    }
    std::sort(shown.begin(), shown.end());
    shown.erase(std::unique(shown.begin(), shown.end()), shown.end());
    std::vector<int> rows;
    rows.reserve(shown.size());
    for (const int row : shown)
        rows.push_back(ModelRow(row));
    return rows;
}

int DataGrid::ShownRowCount() const
{
    return FProxy->rowCount();
}

int DataGrid::ShownRow(int row) const
{
    if (row < 0 || row >= FColumns->rowCount())
        return -1;
    return FProxy->mapFromSource(FColumns->index(row, 0)).row();
}

int DataGrid::ModelRow(int shownRow) const
{
    if (shownRow < 0 || shownRow >= FProxy->rowCount())
        return -1;
    return FProxy->mapToSource(FProxy->index(shownRow, 0)).row();
}

void DataGrid::SelectShownRow(int shownRow, int column)
{
    if (column < 0 || column >= ColumnCount() || FHeader->isSectionHidden(column)) {
        const QModelIndex current = FView->currentIndex();
        column = current.isValid() && !FHeader->isSectionHidden(current.column()) ? current.column()
                                                                                  : FHeader->logicalIndex(0);
        const std::vector<int> shown = VisibleColumns();
        if (FHeader->isSectionHidden(column) && !shown.empty())
            column = shown.front();
    }
    const QModelIndex index = FProxy->index(shownRow, std::max(column, 0));
    if (!index.isValid())
        return;
    FView->selectionModel()->setCurrentIndex(index,
                                             QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // Leaving a row that was being edited posts it, and the rows may have been replaced by now:
    // scroll to what is current, never to the index made before.
    ScrollToCurrent();
}

void DataGrid::OnViewCurrentChanged(const QModelIndex& current)
{
    // A row the view makes current on its own (the first row, when the keyboard comes to a view
    // without a current row) is shown chosen like any other: what the commands act on is always
    // the highlighted row. Where several rows may be picked, a Ctrl+click makes a row current
    // before it adds it to the rows already picked, so only a view with nothing picked is helped.
    QItemSelectionModel& selection = *FView->selectionModel();
    const bool several = FView->selectionMode() != QAbstractItemView::SingleSelection;
    const bool unmarked = several ? !selection.hasSelection() : !selection.isRowSelected(current.row(), current.parent());
    if (current.isValid() && unmarked)
        selection.select(current, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    if (!FSyncing)
        PushCurrentToTable();
    ReportCurrentRow();
}

void DataGrid::ReportCurrentRow()
{
    const int row = CurrentRow();
    if (row == FReportedRow)
        return;
    FReportedRow = row;
    emit CurrentRowChanged(row);
}

void DataGrid::FocusFilterRow()
{
    if (FFilterRowVisible && isVisible())
        FFilterRow->FocusFirst();
}

void DataGrid::SetRowsHidden(bool hidden)
{
    FProxy->SetHideAll(hidden);
}

bool DataGrid::RowsHidden() const
{
    return FProxy->HideAll();
}

void DataGrid::PushCurrentToTable()
{
    const int row = CurrentRow();
    if (!FTable || row < 0 || FTable->CurrentRow() == row)
        return;
    QScopedValueRollback guard(FSyncing, true);
    FTable->SetCurrentRow(row);
    // Leaving a row that was being edited posts it, which may move rows about, or fails and
    // keeps the cursor on it: the view shows where the table really is.
    if (FTable->CurrentRow() != CurrentRow())
        SetCurrentRow(FTable->CurrentRow());
}

void DataGrid::OnTableCurrentRowChanged(int row)
{
    if (FSyncing || row == CurrentRow())
        return;
    QScopedValueRollback guard(FSyncing, true);
    SetCurrentRow(row);
}

void DataGrid::OnShownRowsReset()
{
    // The rows were replaced: the table's current row, or the first row of another model.
    QScopedValueRollback guard(FSyncing, true);
    if (FTable)
        SetCurrentRow(FTable->CurrentRow());
    else if (!FView->currentIndex().isValid() && FProxy->rowCount() > 0)
        SelectShownRow(0);
}

// ---- find ----

bool DataGrid::FindNext(const GridFindOptions& options)
{
    FFind = options;
    const int rows = FProxy->rowCount();
    if (rows == 0 || options.Text.isEmpty())
        return false;
    std::vector<int> columns;
    if (ColumnVisible(options.Column))
        columns.push_back(options.Column);
    else
        columns = VisibleColumns();

    const QModelIndex currentIndex = FView->currentIndex();
    const int current = currentIndex.isValid() ? currentIndex.row() : -1;
    const auto search = [&](int row) {
        for (int column : columns) {
            if (GridFindMatches(options, FProxy->index(row, column).data().toString())) {
                SelectShownRow(row, column);
                return true;
            }
        }
        return false;
    };
    switch (options.Direction) {
    case FindDirection::Down:
        for (int row = current + 1; row < rows; ++row)
            if (search(row))
                return true;
        break;
    case FindDirection::Up:
        for (int row = (current < 0 ? rows : current) - 1; row >= 0; --row)
            if (search(row))
                return true;
        break;
    case FindDirection::All:
        // Round from the row after the current one, the current row last.
        for (int step = 1; step <= rows; ++step)
            if (search((current + step) % rows))
                return true;
        break;
    }
    return false;
}

void DataGrid::ShowFindDialog()
{
    std::vector<std::pair<int, QString>> columns;
    for (int column : VisibleColumns())
        columns.emplace_back(column, FColumns->headerData(column, Qt::Horizontal).toString());
    GridFindDialog dialog(columns, FFind, this);
    connect(&dialog, &GridFindDialog::FindNextRequested, this, [this, &dialog] {
        if (FindNext(dialog.Options()))
            return;
        MessageRequest request;
        request.icon = MessageIcon::Information;
        request.caption = QStringLiteral("Поиск");
        request.text = QStringLiteral("Не найдено");
        ShowMessage(request);
    });
    dialog.exec();
    FFind = dialog.Options();
}

// ---- layouts ----

std::vector<ColumnLayout> DataGrid::Layout() const
{
    std::vector<ColumnLayout> layouts;
    std::vector<int> sortIndex(static_cast<std::size_t>(ColumnCount()), 0);
    std::vector<int> marker(static_cast<std::size_t>(ColumnCount()), 0);
    const std::vector<GridSortKey>& keys = SortKeys();
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const auto column = static_cast<std::size_t>(keys[i].Column);
        sortIndex[column] = static_cast<int>(i) + 1;
        marker[column] = keys[i].Order == Qt::AscendingOrder ? 1 : 2;
    }
    for (int column = 0; column < ColumnCount(); ++column) {
        const auto at = static_cast<std::size_t>(column);
        ColumnLayout layout;
        layout.Position = FHeader->visualIndex(column);
        layout.Width = ColumnWidth(column);
        layout.SortMarker = marker[at];
        layout.Visible = ColumnVisible(column);
        layout.SortIndex = sortIndex[at];
        layout.DropDownRows = FKeptLayout[at][0];
        layout.DropDownWidth = FKeptLayout[at][1];
        layout.RowPosition = FKeptLayout[at][2];
        layout.RowHeight = FKeptLayout[at][3];
        layouts.push_back(layout);
    }
    return layouts;
}

void DataGrid::ApplyLayout(const std::vector<std::optional<ColumnLayout>>& layouts)
{
    const int count = ColumnCount();
    const auto layoutOf = [&](int column) -> const std::optional<ColumnLayout>& {
        static const std::optional<ColumnLayout> none;
        return column < static_cast<int>(layouts.size()) ? layouts[static_cast<std::size_t>(column)] : none;
    };

    // Order: columns with a remembered place go there; the others keep theirs, after any
    // remembered column that claims the same place.
    struct Place
    {
        int column, position, remembered, current;
    };
    std::vector<Place> places;
    for (int column = 0; column < count; ++column) {
        const std::optional<ColumnLayout>& layout = layoutOf(column);
        const int current = FHeader->visualIndex(column);
        const bool remembered = layout && layout->Position >= 0 && layout->Position < count;
        places.push_back({column, remembered ? layout->Position : current, remembered ? 0 : 1, current});
    }
    std::sort(places.begin(), places.end(), [](const Place& a, const Place& b) {
        return std::tie(a.position, a.remembered, a.current) < std::tie(b.position, b.remembered, b.current);
    });
    for (int visual = 0; visual < count; ++visual)
        FHeader->moveSection(FHeader->visualIndex(places[static_cast<std::size_t>(visual)].column), visual);

    std::vector<std::pair<int, GridSortKey>> sorted; // (sort index, key)
    for (int column = 0; column < count; ++column) {
        const std::optional<ColumnLayout>& layout = layoutOf(column);
        if (!layout)
            continue;
        if (layout->Width > 0 && layout->Width <= MaxColumnWidth)
            SetColumnWidth(column, layout->Width);
        SetColumnVisible(column, layout->Visible);
        FKeptLayout[static_cast<std::size_t>(column)] = {layout->DropDownRows, layout->DropDownWidth,
                                                         layout->RowPosition, layout->RowHeight};
        if (layout->SortMarker == 1 || layout->SortMarker == 2) {
            const Qt::SortOrder order = layout->SortMarker == 1 ? Qt::AscendingOrder : Qt::DescendingOrder;
            // A column without a place in the sort goes after those with one.
            const int index = layout->SortIndex > 0 ? layout->SortIndex : std::numeric_limits<int>::max();
            sorted.emplace_back(index, GridSortKey{column, order});
        }
    }
    if (VisibleColumns().empty() && count > 0)
        SetColumnVisible(FHeader->logicalIndex(0), true);

    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<GridSortKey> keys;
    for (const auto& entry : sorted)
        keys.push_back(entry.second);
    SetSortKeys(std::move(keys));
    FFilterRow->Relayout();
    FFooter->update();
}

void DataGrid::SaveLayout(const QString& iniFile, const QString& section, const QString& gridName) const
{
    QStringList fields;
    for (const GridColumn& column : Columns())
        fields.append(column.FieldName);
    WriteColumnLayouts(iniFile, section, gridName, fields, Layout());
}

void DataGrid::RestoreLayout(const QString& iniFile, const QString& section, const QString& gridName)
{
    QStringList fields;
    for (const GridColumn& column : Columns())
        fields.append(column.FieldName);
    ApplyLayout(ReadColumnLayouts(iniFile, section, gridName, fields));
}

// ---- export ----

Sheet DataGrid::ToSheet() const
{
    return GridSheet(*FColumns, VisibleColumns());
}

// ---- scrolling ----

void DataGrid::SyncScrollBar()
{
    const QScrollBar* inner = FView->horizontalScrollBar();
    FScrollBar->setRange(inner->minimum(), inner->maximum());
    FScrollBar->setPageStep(inner->pageStep());
    FScrollBar->setSingleStep(inner->singleStep());
    FScrollBar->setValue(inner->value());
    // The range changes while the grid's layout places the view (a window restored from
    // maximised): showing or hiding the bar right then leaves the layout half done, with the bar
    // squeezed to nothing. The bar comes or goes once the layout is through.
    if ((inner->maximum() > inner->minimum()) != FScrollBar->isVisibleTo(this)) {
        QMetaObject::invokeMethod(
            this,
            [this] {
                const QScrollBar* now = FView->horizontalScrollBar();
                FScrollBar->setVisible(now->maximum() > now->minimum());
            },
            Qt::QueuedConnection);
    }
}

} // namespace stumpex
