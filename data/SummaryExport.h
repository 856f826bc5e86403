#pragma once

#include "platform/sheet/SheetExport.h"
#include "platform/sheet/TableSheet.h"
#include "platform/table/DataTable.h"

#include <QString>

#include <optional>
#include <vector>

namespace stumpex {

class TCutsSummary;

enum class SummaryFormat { Xlsx, Csv };

// The summary's three sheets, as its workbook holds them:
// "Лесосеки" - every cut, the document's name followed by the columns of the list of cuts in
// their formats (dates as dates, charges as numbers with two decimals shown);
// "Итоги" - a row per enterprise and district, a subtotal row after each enterprise and a grand
// total row, then, after an empty row, a line that says how the charges are rounded;
// "Породы" - a row per species and a total row.
// The list of cuts is read straight from the summary's table as it is written; the summary must
// not change meanwhile.
class SummaryCutsRows final : public SheetRows
{
public:
    explicit SummaryCutsRows(TCutsSummary& summary);

    QString Name() const override { return FRows.Name(); }
    const std::vector<SheetColumn>& Columns() const override { return FRows.Columns(); }
    std::size_t RowCount() const override { return FRows.RowCount(); }
    void ForEachRow(const RowWriter& write) const override { FRows.ForEachRow(write); }

private:
    TableCursor FCursor;
    TableSheetRows FRows;
};
Sheet SummaryTotalsSheet(TCutsSummary& summary);
Sheet SummarySpeciesSheet(TCutsSummary& summary);

// Writes the summary: a workbook of the three sheets, or a ";" separated text of the list of cuts
// only (the list export's conventions). Throws Error when the file can't be written; an older
// file then stays as it was.
void ExportSummary(TCutsSummary& summary, const QString& fileName, SummaryFormat format);

// The line under the totals that says how the charges are rounded.
extern const QString SummaryRoundingNote;

// The format a file name asks for by its extension (letter case ignored); nothing for another one.
std::optional<SummaryFormat> SummaryFormatOf(const QString& fileName);

} // namespace stumpex
