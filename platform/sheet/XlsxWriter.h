#pragma once

#include "platform/sheet/SheetExport.h"

#include <QIODevice>
#include <QString>

#include <vector>

namespace stumpex {

class SheetRows;

// Lists as an Excel 2007 workbook (".xlsx"), one worksheet per list, without the row limit of the
// older format: the column titles in bold in the first row, frozen above the rows; texts as texts,
// numbers as numbers in their column's number format, dates as dates in "DD.MM.YYYY"; column
// widths from the columns' widths in pixels (the default width where a column has none).
//
// The rows are written as they come into the workbook's parts, compressed at the fastest level on
// the way, so no sheet of cells and no copy of the workbook is held in memory. Throws
// stumpex::Error for a list the format can't hold (too many rows or columns, before anything is
// written; a text longer than a cell takes, when it is met) and for a file that can't be written;
// through the checked write a failure never leaves half a file, and an older file stays as it was.
void WriteXlsx(const std::vector<const SheetRows*>& sheets, QIODevice& device);
void WriteXlsx(const std::vector<const SheetRows*>& sheets, const QString& fileName);
void WriteXlsx(const SheetRows& rows, const QString& fileName);
// The same for a sheet of cells made already.
void WriteXlsx(const Sheet& sheet, const QString& fileName);
// The same with one worksheet per sheet, in their order; sheets are named after Sheet::Name.
void WriteXlsx(const std::vector<Sheet>& sheets, const QString& fileName);

inline constexpr int MaxXlsxRows = 1048576; // including the row of titles
inline constexpr int MaxXlsxColumns = 16384;
inline constexpr int MaxXlsxTextLength = 32767;

} // namespace stumpex
