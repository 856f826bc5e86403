#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>
#include <vector>

namespace stumpex {

// The remembered layout of one grid column, kept in the settings file as one key
// "<grid>.<field>" with nine integers "position,width,sort marker,visible,sort index,drop-down
// rows,drop-down width,row position,row height". The last four mean nothing to our grid; they
// are kept as read so that writing the layout back loses nothing.
struct ColumnLayout
{
    int Position = 0;   // place among the grid's columns, from 0
    int Width = 0;      // in pixels
    int SortMarker = 0; // 0 none, 1 ascending, 2 descending
    bool Visible = true;
    int SortIndex = 0; // place in the sort, from 1; 0 when the column does not sort
    int DropDownRows = 0;
    int DropDownWidth = 0;
    int RowPosition = 0;
    int RowHeight = 0;

    bool operator==(const ColumnLayout&) const = default;
};

// Nothing when the text is not nine decimal integers separated by commas.
std::optional<ColumnLayout> ParseColumnLayout(QStringView text);
QString FormatColumnLayout(const ColumnLayout& layout);
QString ColumnLayoutKey(const QString& gridName, const QString& fieldName);

// The layouts of the named fields of a grid, read from a section with one reading of the file;
// nothing for a field whose key is missing or damaged. Throws Error when the file exists but
// can't be read.
std::vector<std::optional<ColumnLayout>> ReadColumnLayouts(const QString& iniFile, const QString& section,
                                                           const QString& gridName,
                                                           const QStringList& fieldNames);

// Writes one key per field into the section, keeping every other line of the file. Throws Error
// when the file can't be written.
void WriteColumnLayouts(const QString& iniFile, const QString& section, const QString& gridName,
                        const QStringList& fieldNames, const std::vector<ColumnLayout>& layouts);

} // namespace stumpex
