#pragma once

#include "platform/sheet/GridColumnsModel.h"
#include "platform/sheet/SheetRows.h"

#include <QString>

#include <vector>

namespace stumpex {

class TableCursor;

// The rows a cursor presents, as a grid with these columns shows them, read straight from the
// table for an export: each cell typed and formatted exactly as a GridColumnsModel over the
// table's DataSource gives it (numbers by the column's pattern, else in the data source's own
// text; dates as short dates; flags "Да" or empty), without a model, a QVariant or a sheet in
// between. A column whose field the table lacks is empty. The cursor does not move; the table must
// not change while its rows are written.
class TableSheetRows final : public SheetRows
{
public:
    TableSheetRows(const TableCursor& cursor, const std::vector<GridColumn>& columns, QString name = {});

    QString Name() const override { return FName; }
    const std::vector<SheetColumn>& Columns() const override { return FColumns; }
    std::size_t RowCount() const override;
    void ForEachRow(const RowWriter& write) const override;

private:
    struct Source
    {
        int Field = -1; // -1: the table has no such field
        QString Pattern;
    };

    const TableCursor& FCursor;
    QString FName;
    std::vector<SheetColumn> FColumns;
    std::vector<Source> FSources;
};

} // namespace stumpex
