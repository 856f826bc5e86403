#pragma once

#include "platform/sheet/SheetExport.h"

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
// total row;
// "Породы" - a row per species and a total row.
Sheet SummaryCutsSheet(TCutsSummary& summary);
Sheet SummaryTotalsSheet(TCutsSummary& summary);
Sheet SummarySpeciesSheet(TCutsSummary& summary);

// Writes the summary: a workbook of the three sheets, or a ";" separated text of the list of cuts
// only (the list export's conventions). Throws Error when the file can't be written; an older
// file then stays as it was.
void ExportSummary(TCutsSummary& summary, const QString& fileName, SummaryFormat format);

// The format a file name asks for by its extension (letter case ignored); nothing for another one.
std::optional<SummaryFormat> SummaryFormatOf(const QString& fileName);

} // namespace stumpex
