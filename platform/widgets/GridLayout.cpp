/*
 * Converts one column layout to and from its text of nine comma-separated integers, and reads or
 * writes the layouts of a grid's fields in the settings file with one pass over the file each way.
 * Keys join the grid name and the field name, and reading returns one entry per requested field,
 * in the same order.
 */
#include "platform/widgets/GridLayout.h"

#include "platform/text/IniFile.h"
#include "platform/text/NumberFormat.h"

#include <array>

namespace stumpex {

std::optional<ColumnLayout> ParseColumnLayout(QStringView text)
{
    const QList<QStringView> parts = text.split(u',');
    std::array<int, 9> numbers{};
    // Exactly nine fields are required. Fewer or more rejects the whole line instead of guessing
    // which field is missing.
    if (parts.size() != static_cast<qsizetype>(numbers.size()))
        return std::nullopt;
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        // Blanks around each number are allowed. Any field that ParseInt32 rejects voids the whole
        // layout.
        const std::optional<std::int32_t> number = ParseInt32(parts[static_cast<qsizetype>(i)].trimmed());
        if (!number)
            return std::nullopt;
        numbers[i] = *number;
    }
    ColumnLayout layout;
    layout.Position = numbers[0];
    layout.Width = numbers[1];
    layout.SortMarker = numbers[2];
    // Any non-zero value counts as visible. Writing back stores 1, so a stored 5 comes back as 1.
    layout.Visible = numbers[3] != 0;
    layout.SortIndex = numbers[4];
    layout.DropDownRows = numbers[5];
    layout.DropDownWidth = numbers[6];
    layout.RowPosition = numbers[7];
    layout.RowHeight = numbers[8];
    return layout;
}

QString FormatColumnLayout(const ColumnLayout& layout)
{
    // Same field order as ParseColumnLayout, so parsing the result gives an equal layout.
    const std::array<int, 9> numbers{layout.Position,        layout.Width,       layout.SortMarker,
                                     layout.Visible ? 1 : 0, layout.SortIndex,   layout.DropDownRows,
                                     layout.DropDownWidth,   layout.RowPosition, layout.RowHeight};
    QStringList parts;
    for (int number : numbers)
        parts.append(QString::number(number));
    return parts.join(u',');
}

QString ColumnLayoutKey(const QString& gridName, const QString& fieldName)
{
    // Example: grid "Orders" and field "Amount" give the key "Orders.Amount".
    return gridName + u'.' + fieldName;
}

std::vector<std::optional<ColumnLayout>> ReadColumnLayouts(const QString& iniFile, const QString& section,
                                                           const QString& gridName,
                                                           const QStringList& fieldNames)
{
    IniDocument document;
    document.LoadFromFile(iniFile);
    std::vector<std::optional<ColumnLayout>> layouts;
    layouts.reserve(static_cast<std::size_t>(fieldNames.size()));
    for (const QString& field : fieldNames) {
        const std::optional<QString> value = document.Value(section, ColumnLayoutKey(gridName, field));
        // A missing key and an unparsable value both give nullopt, so the result stays aligned
        // index by index with fieldNames.
        layouts.push_back(value ? ParseColumnLayout(*value) : std::nullopt);
    }
    return layouts;
}

void WriteColumnLayouts(const QString& iniFile, const QString& section, const QString& gridName,
                        const QStringList& fieldNames, const std::vector<ColumnLayout>& layouts)
{
    std::vector<std::pair<QString, QString>> entries;
    // Pairs fields with layouts up to the shorter of the two lists; extras on either side are not
    // written.
    for (qsizetype i = 0; i < fieldNames.size() && i < static_cast<qsizetype>(layouts.size()); ++i)
        entries.emplace_back(ColumnLayoutKey(gridName, fieldNames[i]),
                             FormatColumnLayout(layouts[static_cast<std::size_t>(i)]));
    // Every column in one write of the file, not one write each.
    IniKeyFile(iniFile).WriteStrings(section, entries);
}

} // namespace stumpex
