#pragma once

#include "platform/sheet/GridColumnsModel.h"
#include "platform/sheet/SheetExport.h"
#include "platform/widgets/GridFindDialog.h"
#include "platform/widgets/GridLayout.h"
#include "platform/widgets/GridSortFilterModel.h"

#include <QPointer>
#include <QWidget>

#include <array>
#include <optional>
#include <vector>

class QScrollBar;
class QTableView;

namespace stumpex {

class DataSource;
class GridFilterRow;
class GridFooter;
class GridHeader;

// The data grid: the rows of a table model under column titles, with a footer row of sums,
// sorting by title click (Ctrl+click adds a column), a filter row under the titles, a find
// dialog (Ctrl+F) and column layouts kept in the settings file.
//
// Sorting and filtering act on the view only: the model keeps every row in its own order, so
// whatever reads the model (saving, export, the footer sums) sees all rows. Over our table
// model (DataSource) the grid follows the table's current row and moves it when the user
// picks a row. Rows are named by their row in the model everywhere in this interface.
class DataGrid : public QWidget
{
    Q_OBJECT

public:
    static constexpr int DefaultColumnWidth = 64;
    // The key a window binds to FocusFilterRow (Enter in the filter row goes back to the rows).
    static constexpr QKeyCombination FilterRowKey{Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_F};

    explicit DataGrid(QWidget* parent = nullptr);
    ~DataGrid() override;

    // The columns, in their first order; widths, order and visibility start afresh, and the
    // sort and the filter are cleared.
    void SetColumns(std::vector<GridColumn> columns);
    const std::vector<GridColumn>& Columns() const;
    int ColumnCount() const;

    // The model is not owned; the grid lets go of it when it is destroyed.
    void SetModel(QAbstractItemModel* model);
    QAbstractItemModel* Model() const;

    // Sorting by title clicks; switching it off clears the sort. On at first.
    void SetSortingEnabled(bool enabled);
    bool SortingEnabled() const { return FSortingEnabled; }
    void SetSortKeys(std::vector<GridSortKey> keys);
    const std::vector<GridSortKey>& SortKeys() const;

    // The filter row under the titles; switching it off clears the filter. On at first.
    void SetFilterRowVisible(bool visible);
    bool FilterRowVisible() const { return FFilterRowVisible; }
    void SetFilterText(int column, const QString& text);
    QString FilterText(int column) const;
    // Every filter cell emptied: all rows shown again.
    void ClearFilterTexts();

    // The footer row; on at first.
    void SetFooterVisible(bool visible);
    bool FooterVisible() const { return FFooterVisible; }
    QString FooterText(int column) const;

    // Cells can be edited only when this is on and the model allows it. Off at first.
    void SetEditable(bool editable);
    bool Editable() const;

    void SetColumnVisible(int column, bool visible);
    bool ColumnVisible(int column) const;
    // A column's width, also while it is hidden.
    int ColumnWidth(int column) const;
    void SetColumnWidth(int column, int width);
    // The shown columns in the order the user sees them.
    std::vector<int> VisibleColumns() const;

    // The current row as a model row; -1 when there is none.
    int CurrentRow() const;
    // Makes a model row current; a row the view does not show (filtered out) leaves no current row.
    void SetCurrentRow(int row);
    // Scrolls the current row into view (after a change has moved it in the order of the list).
    void ScrollToCurrent();
    // Several rows can be selected at once (a click with Ctrl or Shift, Shift with the arrows);
    // the current row stays one of them. Off at first.
    void SetMultiSelection(bool on);
    // The selected rows as model rows, in the order the view shows them.
    std::vector<int> SelectedRows() const;
    // Shows no row at all while on (a detail grid whose master shows no row); off at first.
    void SetRowsHidden(bool hidden);
    bool RowsHidden() const;
    // Rows the view shows, and the model row of each.
    int ShownRowCount() const;
    int ModelRow(int shownRow) const;
    // Where the view shows a model row; -1 when it does not show it.
    int ShownRow(int row) const;

    // Finds the next row, from the current one on, with a cell whose shown text matches, and
    // makes it current. False when there is none.
    bool FindNext(const GridFindOptions& options);
    const GridFindOptions& LastFind() const { return FFind; }

    // The column layouts under the keys "<gridName>.<FieldName>" of a section of the settings
    // file. Saving writes only those keys. A missing or damaged key leaves its column as it is.
    // Both throw Error when the file can't be read or written.
    void SaveLayout(const QString& iniFile, const QString& section, const QString& gridName) const;
    void RestoreLayout(const QString& iniFile, const QString& section, const QString& gridName);
    std::vector<ColumnLayout> Layout() const;
    // One entry per column; a column without an entry keeps its place, width and visibility.
    void ApplyLayout(const std::vector<std::optional<ColumnLayout>>& layouts);

    // Every row of the model, in the model's order, whatever the view sorts or filters, with the
    // shown columns in their shown order: typed values and the texts the grid shows.
    Sheet ToSheet() const;

    // The parts, for tests and for owners that need to reach them.
    QTableView* View() const { return FView; }
    GridHeader* Header() const { return FHeader; }
    GridFilterRow* FilterRow() const { return FFilterRow; }
    GridFooter* Footer() const { return FFooter; }

public slots:
    void ShowFindDialog();
    // Puts the focus into the first shown cell of the filter row, when there is one.
    void FocusFilterRow();

signals:
    // A row was double-clicked.
    void RowActivated(int row);
    // The current row of the view changed (-1: none), also when a filter took it away.
    void CurrentRowChanged(int row);

protected:
    void changeEvent(QEvent* event) override;

private:
    void ApplyFontMetrics();
    void OnTitleClicked(int column, bool addToSort);
    void OnFilterChanged(int column, const QString& text);
    void OnViewCurrentChanged(const QModelIndex& current);
    void OnTableCurrentRowChanged(int row);
    void OnShownRowsReset();
    // Opens the editor of a cell (its row and its field's column in the table) with the text given.
    void EditAgain(int row, int sourceColumn, const QString& text);
    void ReportCurrentRow();
    void OnSectionResized(int column, int oldSize, int newSize);
    void ShowColumnsMenu(const QPoint& position);
    void SyncScrollBar();
    // Selects a shown row (by its place in the view), keeping the current column.
    void SelectShownRow(int shownRow, int column = -1);
    // Moves the table's current row to the view's current row.
    void PushCurrentToTable();

    GridColumnsModel* FColumns;
    GridSortFilterModel* FProxy;
    QTableView* FView;
    GridHeader* FHeader;
    GridFilterRow* FFilterRow;
    GridFooter* FFooter;
    QScrollBar* FScrollBar;

    QPointer<DataSource> FTable;
    // The keyboard was in the view when the data source started refusing a value.
    bool FRefusalTookFocus = false;
    bool FSortingEnabled = true;
    bool FFilterRowVisible = true;
    bool FFooterVisible = true;
    // While the grid moves rows or the current row itself, the view and the table must not chase
    // each other.
    bool FSyncing = false;
    int FReportedRow = -1;
    std::vector<int> FWidths;
    std::vector<std::array<int, 4>> FKeptLayout; // the four layout numbers the grid does not use
    GridFindOptions FFind;
};

} // namespace stumpex
