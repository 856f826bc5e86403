#pragma once

#include "platform/sheet/GridColumnsModel.h"

#include <QString>

#include <vector>

class QAbstractItemModel;

namespace stumpex {

// The list of cuts as the main window shows it and exports it: the columns, their titles,
// widths and formats, and the footer sum of the charges.
std::vector<GridColumn> CutsListColumns();

enum class ListFormat { Csv, Xls, Xlsx };

// Writes every row of the model with these columns, in this order: a ";" separated text, an
// Excel 97-2003 workbook or an Excel 2007 workbook. The window passes the columns its grid shows;
// the command line the list's own. The rows of a data source go from its table into the file as
// they are read, without a sheet of cells in memory. Throws Error when the file can't be written.
void ExportList(QAbstractItemModel& model, const std::vector<GridColumn>& columns, const QString& fileName,
                ListFormat format);

} // namespace stumpex
