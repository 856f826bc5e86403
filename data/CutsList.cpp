#include "data/CutsList.h"

#include "platform/sheet/CsvWriter.h"
#include "platform/sheet/GridSheet.h"
#include "platform/sheet/SheetRows.h"
#include "platform/sheet/TableSheet.h"
#include "platform/sheet/XlsWriter.h"
#include "platform/sheet/XlsxWriter.h"
#include "platform/table/DataSource.h"

#include <memory>
#include <numeric>

namespace stumpex {

std::vector<GridColumn> CutsListColumns()
{
    auto column = [](const char* field, const QString& title, int width) {
        return GridColumn{QLatin1String(field), title, width, QString(), FooterKind::None, QString()};
    };
    std::vector<GridColumn> columns{
        column("Customer", QStringLiteral("Лесопользователь"), 200),
        column("GPLHO", QStringLiteral("ГПЛХО"), 127),
        column("Forestry", QStringLiteral("Лесхоз"), 152),
        column("SubForestry", QStringLiteral("Лесничество"), 158),
        column("Compartment", QStringLiteral("Квартал"), 0),
        column("Stand", QStringLiteral("Выдел"), 64),
        column("Cut", QStringLiteral("Лесосека"), 55),
        column("TicketNumber", QStringLiteral("Номер"), 0),
        column("TicketDate", QStringLiteral("Дата"), 68),
        column("Year", QStringLiteral("Год"), 0),
        column("InspectionDate", QStringLiteral("Дата осв."), 68),
        column("CalcDate", QStringLiteral("Дата расчета"), 79),
        column("ToPay", QStringLiteral("Доначислено"), 80),
    };
    GridColumn& toPay = columns.back();
    toPay.DisplayFormat = QStringLiteral("#,##0.00");
    toPay.Footer = FooterKind::Sum;
    toPay.FooterFormat = QStringLiteral("#,##0.00");
    return columns;
}

void ExportList(QAbstractItemModel& model, const std::vector<GridColumn>& columns, const QString& fileName,
                ListFormat format)
{
    // The rows of a data source are read straight from its table, as they come; a list of any other
    // model, or one whose table has a row in edit (which the model shows as edited), goes through
    // the grid's columns model and a sheet of its cells.
    std::unique_ptr<SheetRows> rows;
    Sheet sheet;
    const auto* source = qobject_cast<const DataSource*>(&model);
    if (source != nullptr && !source->Table().Editing()) {
        rows = std::make_unique<TableSheetRows>(source->Cursor(), columns);
    } else {
        GridColumnsModel list;
        list.SetColumns(columns);
        list.SetSourceModel(&model);
        // A list too long for a worksheet is refused before a single cell is made.
        if (format == ListFormat::Xls)
            CheckXlsSize(static_cast<std::size_t>(list.rowCount()), columns.size());
        std::vector<int> all(columns.size());
        std::iota(all.begin(), all.end(), 0);
        sheet = GridSheet(list, all);
        rows = std::make_unique<SheetCellRows>(sheet);
    }
    switch (format) {
    case ListFormat::Csv:
        WriteCsv(*rows, fileName);
        break;
    case ListFormat::Xls:
        WriteXls(*rows, fileName);
        break;
    case ListFormat::Xlsx:
        WriteXlsx(*rows, fileName);
        break;
    }
}

} // namespace stumpex
