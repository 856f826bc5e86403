#pragma once

#include "platform/sheet/SheetExport.h"

#include <QDate>
#include <QString>
#include <QStringView>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace stumpex {

enum class SheetCellKind : std::uint8_t
{
    Empty,
    Number,
    Date,
    Text,
};

// One cell as a writer sees it while its row is being written: the typed value (numbers stay
// numbers and dates stay dates in a workbook) and the text a grid shows for it (what a text export
// writes). The texts are views, valid during the call that hands the row over.
struct SheetCellView
{
    SheetCellKind Kind = SheetCellKind::Empty;
    double Number = 0;  // Kind Number
    QDate Date;         // Kind Date
    QStringView Text;   // Kind Text: the text
    QStringView Shown;  // what the grid shows
};

// A list to export, handed to a writer row by row, so that no sheet of cells is built in memory:
// a writer goes through the rows once, or twice for a format that must know every row before it
// writes the first (the widths and strings of an .xls workbook). Every row has Columns().size()
// cells.
class SheetRows
{
public:
    using RowWriter = std::function<void(const SheetCellView* cells)>;

    virtual ~SheetRows() = default;
    // The worksheet's name in a workbook.
    virtual QString Name() const = 0;
    virtual const std::vector<SheetColumn>& Columns() const = 0;
    virtual std::size_t RowCount() const = 0;
    // Hands every row over in order; may be called again and gives the same rows.
    virtual void ForEachRow(const RowWriter& write) const = 0;
};

// A sheet of cells made already (a grid's own export) read row by row. Its shape is checked when
// it is made.
class SheetCellRows final : public SheetRows
{
public:
    explicit SheetCellRows(const Sheet& sheet);

    QString Name() const override { return FSheet.Name; }
    const std::vector<SheetColumn>& Columns() const override { return FSheet.Columns; }
    std::size_t RowCount() const override { return FSheet.Rows.size(); }
    void ForEachRow(const RowWriter& write) const override;

private:
    const Sheet& FSheet;
};

} // namespace stumpex
