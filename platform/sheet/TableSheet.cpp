/*
 * Turns the records a cursor scans into typed, formatted sheet cells, one row at a time. The
 * constructor resolves each grid column once into a field index and a display pattern. ForEachRow
 * then walks the table with a TableScan, refills a single reused cell array for each record and
 * hands it to the writer. Formatted texts live in per-column buffers and a small cache of day
 * texts, both owned by the loop, so the cells can point at them.
 */
#include "platform/sheet/TableSheet.h"

#include "platform/table/TableScan.h"
#include "platform/text/DateText.h"
#include "platform/text/NumberFormat.h"

#include <array>
#include <cstdint>
#include <utility>

namespace stumpex {

namespace {

// Texts of the days met lately: the dates of a list repeat, and formatting one is not cheap.
class DayTexts
{
public:
    const QString& Of(const QDate& date, std::int64_t day)
    {
        // The unsigned cast keeps the modulo non-negative, so the slot is always within 0 to 508
        // even for a negative day. A different day hashing to the same slot replaces the entry.
        Entry& entry = FEntries[static_cast<std::uint64_t>(day) * 2654435761U % FEntries.size()];
        // Known tells an unused slot apart from one that really holds day 0.
        if (!entry.Known || entry.Day != day) {
            entry.Text = FormatShortDate(date);
            entry.Day = day;
            entry.Known = true;
        }
        return entry.Text;
    }

private:
    struct Entry
    {
        bool Known = false;
        std::int64_t Day = 0;
        QString Text;
    };
    std::array<Entry, 509> FEntries{};
};

} // namespace

TableSheetRows::TableSheetRows(const TableCursor& cursor, const std::vector<GridColumn>& columns, QString name)
    : FCursor(cursor), FName(std::move(name))
{
    const DataTable& table = cursor.Table();
    for (const GridColumn& column : columns) {
        FColumns.push_back(
            SheetColumn{column.Title.isEmpty() ? column.FieldName : column.Title, column.DisplayFormat, column.Width});
        // FindField's result is stored as is; the header takes -1 to mean the table has no such
        // field.
        FSources.push_back(Source{table.FindField(column.FieldName), column.DisplayFormat});
    }
}

std::size_t TableSheetRows::RowCount() const
{
    return static_cast<std::size_t>(FCursor.RecordCount());
}

void TableSheetRows::ForEachRow(const RowWriter& write) const
{
    const std::vector<FieldDef>& fields = FCursor.Table().Fields();
    std::vector<SheetCellView> cells(FSources.size());
    std::vector<QString> texts(FSources.size()); // the formatted numbers of the row
    DayTexts days;
    TableScan row(FCursor);
    while (row.Next()) {
        for (std::size_t column = 0; column < FSources.size(); ++column) {
            const Source& source = FSources[column];
            SheetCellView& cell = cells[column];
            // Each cell is reset first. A null or missing field, a false flag or an empty text
            // then leaves it Empty instead of keeping the previous record's value.
            cell = SheetCellView{};
            const int field = source.Field;
            if (field < 0 || row.IsNull(field))
                continue;
            QString& text = texts[column];
            switch (fields[static_cast<std::size_t>(field)].Type) {
            case FieldType::Integer: {
                const std::int32_t value = row.Integer(field);
                cell.Kind = SheetCellKind::Number;
                cell.Number = value;
                text = source.Pattern.isEmpty() ? QString::number(value)
                                                : FormatPattern(static_cast<long double>(cell.Number), source.Pattern);
                cell.Shown = text;
                break;
            }
            case FieldType::Double: {
                cell.Kind = SheetCellKind::Number;
                cell.Number = row.Real(field);
                text = source.Pattern.isEmpty() ? FormatGeneral(cell.Number)
                                                : FormatPattern(static_cast<long double>(cell.Number), source.Pattern);
                cell.Shown = text;
                break;
            }
            case FieldType::Money: {
                const Money value = row.MoneyValue(field);
                cell.Kind = SheetCellKind::Number;
                cell.Number = value.ToDouble();
                // The cell's number is the double approximation, while the text comes from the
                // exact Money value.
                text = source.Pattern.isEmpty() ? FormatFixed(value, 2) : FormatPattern(value, source.Pattern);
                cell.Shown = text;
                break;
            }
            case FieldType::Date:
                cell.Kind = SheetCellKind::Date;
                cell.Date = row.Date(field);
                // A copy shares the characters and keeps them while another day takes the entry.
                text = days.Of(cell.Date, row.Day(field));
                cell.Shown = text;
                break;
            case FieldType::Boolean:
                // A flag shows "Да" when set and nothing when not.
                if (row.Boolean(field)) {
                    cell.Kind = SheetCellKind::Text;
                    cell.Text = cell.Shown = u"Да";
                }
                break;
            case FieldType::Text:
                if (const QStringView value = row.Text(field); !value.isEmpty()) {
                    cell.Kind = SheetCellKind::Text;
                    cell.Text = cell.Shown = value;
                }
                break;
            }
        }
        // The same array is passed for every record, and the next record overwrites it.
        write(cells.data());
    }
}

} // namespace stumpex
