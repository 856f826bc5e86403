/*
 * Builds the cut summary export: each summary table becomes a sheet whose cells carry both a value
 * and the text the grid shows, and SummaryTotalsSheet adds per-forestry subtotals. ExportSummary
 * writes a CSV with the cuts rows only, or a workbook with the cuts, totals and species sheets in
 * that order. The cuts rows come through SummaryCutsRows. The totals and species sheets are built
 * in memory first.
 */
#include "data/SummaryExport.h"

#include "data/CutsSummary.h"
#include "platform/sheet/CsvWriter.h"
#include "platform/sheet/GridSheet.h"
#include "platform/sheet/SheetRows.h"
#include "platform/sheet/XlsxWriter.h"
#include "platform/table/DataSource.h"
#include "platform/text/NumberFormat.h"

#include <QFileInfo>

#include <numeric>

namespace stumpex {

namespace {

// Every row of a table with the given columns, as the grid over it shows them. A cursor of its
// own, so that a window's current row stays where it is.
Sheet TableSheet(DataTable& table, const std::vector<GridColumn>& columns, const QString& name)
{
    // A private cursor, so walking the table from First to Eof does not move the cursor a window
    // uses.
    TableCursor cursor(table);
    DataSource source(cursor);
    GridColumnsModel model;
    model.SetColumns(columns);
    model.SetSourceModel(&source);
    // Indexes 0..n-1, so every column appears, in the order given.
    std::vector<int> all(columns.size());
    std::iota(all.begin(), all.end(), 0);
    Sheet sheet = GridSheet(model, all);
    sheet.Name = name;
    return sheet;
}

SheetCell TextCell(const QString& text)
{
    // An empty text becomes an empty value, so the cell is blank rather than holding an empty
    // string.
    return SheetCell{text.isEmpty() ? SheetValue() : SheetValue(text), text};
}

SheetCell NumberCell(double value, const QString& pattern)
{
    // The cell keeps the raw number for the sheet's arithmetic; its text uses the grid column's
    // display pattern.
    return SheetCell{value, FormatPattern(static_cast<long double>(value), pattern)};
}

SheetCell MoneyCell(Money value, const QString& pattern)
{
    // The value goes out as a double, but the shown text is formatted from the Money itself.
    return SheetCell{value.ToDouble(), FormatPattern(value, pattern)};
}

} // namespace

const QString SummaryRoundingNote =
    QStringLiteral("Суммы округлены до копейки по каждой лесосеке (на листе «Породы» — по каждой породе), "
                   "половина копейки — в большую сторону; каждый итог — сумма округленных сумм строк над ним.");

// FRows reads through FCursor, so FCursor must be declared before FRows for this initialisation
// order to hold.
SummaryCutsRows::SummaryCutsRows(TCutsSummary& summary)
    : FCursor(summary.Cuts()), FRows(FCursor, SummaryCutsColumns(), QStringLiteral("Лесосеки"))
{
}

Sheet SummaryTotalsSheet(TCutsSummary& summary)
{
    const std::vector<GridColumn> columns = SummaryTotalsColumns();
    const Sheet rows = TableSheet(summary.Totals(), columns, QStringLiteral("Итоги"));
    const QString& countFormat = columns[SummaryTotalsColumn::Cuts].DisplayFormat;
    const QString& overFormat = columns[SummaryTotalsColumn::Over].DisplayFormat;
    const QString& moneyFormat = columns[SummaryTotalsColumn::ToPay].DisplayFormat;

    struct Sum
    {
        int Cuts = 0;
        double Over = 0.0;
        Money ToPay;
    };
    // A subtotal or total row with the same five columns as a table row: two labels, then the cut
    // count, the over volume and the amount to pay.
    const auto totalRow = [&](const QString& first, const QString& second, const Sum& sum) {
        return std::vector<SheetCell>{TextCell(first), TextCell(second), NumberCell(sum.Cuts, countFormat),
                                      NumberCell(sum.Over, overFormat), MoneyCell(sum.ToPay, moneyFormat)};
    };

    Sheet sheet;
    sheet.Name = rows.Name;
    sheet.Columns = rows.Columns;
    Sum enterprise;
    Sum all;
    QString current;
    TableCursor cursor(summary.Totals());
    int row = 0;
    // Both this cursor and TableSheet's walk the table from First in the same order, so row
    // indexes rows.Rows. For forestries A, A, B this gives A, A, "Итого по лесхозу" for A, B, the
    // same for B, then "Итого".
    for (cursor.First(); !cursor.Eof(); cursor.Next(), ++row) {
        const QString forestry = cursor.AsText(SummaryTotalsColumn::Forestry);
        // A change of forestry closes the previous group. The table must therefore keep each
        // forestry's rows together, or one forestry gets several subtotals.
        if (row > 0 && forestry != current) {
            sheet.Rows.push_back(totalRow(current, QStringLiteral("Итого по лесхозу"), enterprise));
            enterprise = Sum();
        }
        current = forestry;
        sheet.Rows.push_back(rows.Rows.at(static_cast<std::size_t>(row)));
        for (Sum* sum : {&enterprise, &all}) {
            sum->Cuts += cursor.AsInteger(SummaryTotalsColumn::Cuts);
            sum->Over += cursor.AsDouble(SummaryTotalsColumn::Over);
            sum->ToPay += cursor.AsMoney(SummaryTotalsColumn::ToPay);
        }
    }
    // With no rows there is no group to close, and only the grand total with zero sums follows.
    if (row > 0)
        sheet.Rows.push_back(totalRow(current, QStringLiteral("Итого по лесхозу"), enterprise));
    sheet.Rows.push_back(totalRow(QStringLiteral("Итого"), QString(), all));
    std::vector<SheetCell> note(sheet.Columns.size());
    // An empty row first, then the same vector with the note in its first cell, so a blank line
    // separates the note from the totals.
    sheet.Rows.push_back(note);
    note[0] = TextCell(SummaryRoundingNote);
    sheet.Rows.push_back(std::move(note));
    return sheet;
}

Sheet SummarySpeciesSheet(TCutsSummary& summary)
{
    const std::vector<GridColumn> columns = SummarySpeciesColumns();
    Sheet sheet = TableSheet(summary.Species(), columns, QStringLiteral("Породы"));
    double allowed = 0.0;
    double actual = 0.0;
    double over = 0.0;
    Money toPay;
    TableCursor cursor(summary.Species());
    for (cursor.First(); !cursor.Eof(); cursor.Next()) {
        allowed += cursor.AsDouble(SummarySpeciesColumn::Allowed);
        actual += cursor.AsDouble(SummarySpeciesColumn::Actual);
        over += cursor.AsDouble(SummarySpeciesColumn::Over);
        toPay += cursor.AsMoney(SummarySpeciesColumn::ToPay);
    }
    // The species column's neighbour is left blank in the total row. The sums add the rows as
    // stored, so the total matches the rows above it.
    sheet.Rows.push_back({TextCell(QStringLiteral("Итого")), TextCell(QString()),
                          NumberCell(allowed, columns[SummarySpeciesColumn::Allowed].DisplayFormat),
                          NumberCell(actual, columns[SummarySpeciesColumn::Actual].DisplayFormat),
                          NumberCell(over, columns[SummarySpeciesColumn::Over].DisplayFormat),
                          MoneyCell(toPay, columns[SummarySpeciesColumn::ToPay].DisplayFormat)});
    return sheet;
}

void ExportSummary(TCutsSummary& summary, const QString& fileName, SummaryFormat format)
{
    const SummaryCutsRows cuts(summary);
    if (format == SummaryFormat::Csv) {
        WriteCsv(cuts, fileName);
        return;
    }
    const Sheet totals = SummaryTotalsSheet(summary);
    const Sheet species = SummarySpeciesSheet(summary);
    const SheetCellRows totalsRows(totals);
    const SheetCellRows speciesRows(species);
    WriteXlsx(std::vector<const SheetRows*>{&cuts, &totalsRows, &speciesRows}, fileName);
}

std::optional<SummaryFormat> SummaryFormatOf(const QString& fileName)
{
    // Only the text after the last dot counts, compared case-insensitively. "a.XLSX" gives Xlsx,
    // while "a.txt" or a name without a dot gives nothing.
    const QString suffix = QFileInfo(fileName).suffix();
    if (suffix.compare(u"xlsx", Qt::CaseInsensitive) == 0)
        return SummaryFormat::Xlsx;
    if (suffix.compare(u"csv", Qt::CaseInsensitive) == 0)
        return SummaryFormat::Csv;
    return std::nullopt;
}

} // namespace stumpex
