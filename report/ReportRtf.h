#pragma once

#include <QByteArray>

#include <vector>

namespace stumpex {

class ChargeReport;

// The reports as one RTF document that word processors open: A4 with the report's margins, the
// title block, the framed table with the columns' widths, the totals and the closing lines in
// Times New Roman 12 pt. Each report after the first starts on a new page. The text is plain
// ASCII with every other character written as a Unicode escape.
QByteArray ReportRtf(const std::vector<ChargeReport>& reports);

} // namespace stumpex
