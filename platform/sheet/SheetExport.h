#pragma once

#include <QByteArray>
#include <QDate>
#include <QIODevice>
#include <QString>

#include <variant>
#include <vector>

namespace stumpex {

// A rectangular list to export: column titles and rows of cells. Each cell carries its typed value
// (numbers stay numbers and dates stay dates in a workbook) and the text a grid shows for it
// (what a text export writes).
using SheetValue = std::variant<std::monostate, double, QDate, QString>;

struct SheetCell
{
    SheetValue Value;
    QString Text;
};

struct SheetColumn
{
    QString Title;
    // Display pattern of the column's numbers as the grid uses it ("#,##0.00", "0.000"); empty
    // for texts and plain numbers. A workbook writer turns it into a number format.
    QString Format;
};

struct Sheet
{
    QString Name; // the worksheet's name in a workbook
    std::vector<SheetColumn> Columns;
    std::vector<std::vector<SheetCell>> Rows; // every row has Columns.size() cells
};

// Throws when a row's cell count differs from the column count, before anything is written.
void CheckSheetShape(const Sheet& sheet);

// Replaces the file with the bytes in one step: on failure (a missing folder, no right to write)
// the old file stays as it was and the error names the file.
void SaveExportFile(const QString& fileName, const QByteArray& bytes);
void WriteExportDevice(QIODevice& device, const QByteArray& bytes);

} // namespace stumpex
