/*
 * Copies every row of a GridColumnsModel into a Sheet for the chosen grid columns, in the chosen
 * order. Each cell takes its value and text from one ValueAndText call, and ToSheetValue turns the
 * value into a typed sheet value.
 */
#include "platform/sheet/GridSheet.h"

#include "platform/sheet/GridColumnsModel.h"
#include "platform/text/WorkProgress.h"
#include "platform/values/Money.h"

namespace stumpex {

namespace {

// Rows made between two reports of progress.
constexpr int ProgressStep = 4096;

SheetValue ToSheetValue(const QVariant& value, const QString& text)
{
    // Money and other numbers become doubles, a valid date a date and an invalid date an empty
    // cell. Anything else, a bool for one, is kept as its shown text, and an empty text is an
    // empty cell.
    if (IsGridMoney(value))
        return value.value<Money>().ToDouble();
    if (IsGridNumber(value))
        return value.toDouble();
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().isValid() ? SheetValue(value.toDate()) : SheetValue();
    if (text.isEmpty())
        return {};
    return text;
}

} // namespace

Sheet GridSheet(const GridColumnsModel& model, const std::vector<int>& columns)
{
    Sheet sheet;
    for (int column : columns)
        sheet.Columns.push_back(
            SheetColumn{model.headerData(column, Qt::Horizontal).toString(), model.Column(column).DisplayFormat,
                        model.Column(column).Width});
    const int rows = model.rowCount();
    sheet.Rows.reserve(static_cast<std::size_t>(rows));
    for (int row = 0; row < rows; ++row) {
        std::vector<SheetCell> cells;
        cells.reserve(columns.size());
        for (int column : columns) {
            auto [value, text] = model.ValueAndText(row, column);
            SheetValue typed = ToSheetValue(value, text);
            cells.push_back(SheetCell{std::move(typed), std::move(text)});
        }
        sheet.Rows.push_back(std::move(cells));
        // Progress is reported every 4096 rows: 10000 rows report at 4096 and 8192, and the last
        // partial step is not reported.
        if ((row + 1) % ProgressStep == 0)
            ReportProgress(row + 1, rows);
    }
    return sheet;
}

} // namespace stumpex
