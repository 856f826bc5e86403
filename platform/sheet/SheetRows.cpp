/*
 * Hands a Sheet's rows to a writer one row at a time as arrays of SheetCellView filled from the
 * cells.
 */
#include "platform/sheet/SheetRows.h"

namespace stumpex {

SheetCellRows::SheetCellRows(const Sheet& sheet) : FSheet(sheet)
{
    // The shape is checked here so ForEachRow can index row[column] for every column. The sheet is
    // held by reference, so it must outlive this object unchanged.
    CheckSheetShape(sheet);
}

void SheetCellRows::ForEachRow(const RowWriter& write) const
{
    // One view array is reused for every row, so the next row overwrites what the pointer shows.
    // The texts point into the sheet's own strings.
    std::vector<SheetCellView> cells(FSheet.Columns.size());
    for (const std::vector<SheetCell>& row : FSheet.Rows) {
        for (std::size_t column = 0; column < cells.size(); ++column) {
            const SheetCell& cell = row[column];
            SheetCellView& view = cells[column];
            // Each view is cleared first, so a monostate cell stays Empty with nothing left over
            // from the row before.
            view = SheetCellView{};
            view.Shown = cell.Text;
            if (const auto* number = std::get_if<double>(&cell.Value)) {
                view.Kind = SheetCellKind::Number;
                view.Number = *number;
            } else if (const auto* date = std::get_if<QDate>(&cell.Value)) {
                view.Kind = SheetCellKind::Date;
                view.Date = *date;
            } else if (const auto* text = std::get_if<QString>(&cell.Value)) {
                view.Kind = SheetCellKind::Text;
                view.Text = *text;
            }
        }
        write(cells.data());
    }
}

} // namespace stumpex
