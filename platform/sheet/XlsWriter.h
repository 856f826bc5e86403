#pragma once

#include "platform/sheet/SheetExport.h"

#include <QByteArray>
#include <QDate>
#include <QIODevice>
#include <QString>

#include <cstddef>
#include <optional>

namespace stumpex {

class SheetRows;

// A sheet as an Excel 97-2003 workbook (".xls") of one worksheet: the column titles in bold in
// the first row, then the rows. Cells keep their types: texts are texts, numbers are numbers in
// their column's number format, dates are numbers in the format "DD.MM.YYYY". Column widths
// follow the longest text shown in each column.
//
// Throws stumpex::Error, before anything is written, for a sheet the format can't hold: more
// rows or columns than Excel 97-2003 has, or a text longer than a cell takes.
//
// The rows are read twice: once to check them and gather what comes before the cells (the strings,
// the formats, the widths), then to write the cells as they come; no sheet of cells is built.
void WriteXls(const SheetRows& rows, QIODevice& device);
// Through the checked write: a failure leaves an older file as it was.
void WriteXls(const SheetRows& rows, const QString& fileName);

// The same for a sheet of cells made already.
QByteArray XlsBytes(const Sheet& sheet);
void WriteXls(const Sheet& sheet, QIODevice& device);
void WriteXls(const Sheet& sheet, const QString& fileName);

// Throws the error XlsBytes gives for a list of this many rows and columns that a worksheet can't
// hold, so that a caller can refuse such a list before it builds the sheet.
void CheckXlsSize(std::size_t rows, std::size_t columns);

// The workbook's record stream alone, before it is put into its compound document.
QByteArray XlsWorkbookStream(const Sheet& sheet);

// A name Excel takes for a worksheet: forbidden characters replaced, at most 31 characters, "Лист1"
// for an empty one.
QString ExcelSheetName(const QString& name);

// A date as Excel's day number (1900 date system, with its 29 February 1900); nothing for a date
// before 1900 or after 9999, which a workbook can't show as a date.
std::optional<double> ExcelDaySerial(const QDate& date);

// A grid's number display pattern as an Excel number format; empty for the general format.
QString ExcelNumberFormat(const QString& gridFormat);

inline constexpr int MaxXlsRows = 65536; // including the row of titles
inline constexpr int MaxXlsColumns = 256;
inline constexpr int MaxXlsTextLength = 32767;

} // namespace stumpex
