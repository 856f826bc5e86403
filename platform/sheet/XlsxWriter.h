#pragma once

#include "platform/sheet/SheetExport.h"

#include <QString>

#include <vector>

namespace stumpex {

// A sheet as an Excel 2007 workbook (".xlsx") of one worksheet, without the row limit of the
// older format: the column titles in bold in the first row, frozen above the rows; texts as
// texts, numbers as numbers in their column's number format, dates as dates in "DD.MM.YYYY";
// column widths from the columns' widths in pixels (the default width where a column has none).
//
// The workbook is made in a temporary folder and then written through the checked write, so a
// failure never leaves half a file and an older file stays as it was. Throws stumpex::Error for a
// sheet the format can't hold (too many rows or columns, a text longer than a cell takes), before
// anything is written, and for a file that can't be written.
void WriteXlsx(const Sheet& sheet, const QString& fileName);
// The same with one worksheet per sheet, in their order; sheets are named after Sheet::Name.
void WriteXlsx(const std::vector<Sheet>& sheets, const QString& fileName);

inline constexpr int MaxXlsxRows = 1048576; // including the row of titles
inline constexpr int MaxXlsxColumns = 16384;
inline constexpr int MaxXlsxTextLength = 32767;

} // namespace stumpex
