#pragma once

#include "report/ChargeReport.h"

#include <QLocale>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace stumpex {

class TDMCuts;

// Reads the charge reports of any cuts of an open document by their rows in the cuts table,
// without moving the document's cursors: the cut is read through a cursor of its own and its
// lines are found by the cut's identifier. While a reader lives, the views of the species lines
// hold still; they see one refresh when it goes, and the species grid is back on its line.
class CutReportReader
{
public:
    explicit CutReportReader(TDMCuts& document, const QLocale& locale = QLocale());
    ~CutReportReader();
    CutReportReader(const CutReportReader&) = delete;
    CutReportReader& operator=(const CutReportReader&) = delete;

    // Rows of the cuts table, in its order.
    int CutCount() const;
    // The row of the cut with this identifier; -1 when there is none.
    int RowOfID(std::int32_t id) const;
    // How a message names the cut at that row.
    QString CutTitle(int row) const;
    // The report of the cut at that row. Throws Error naming the cut when it can't be made.
    ChargeReport Report(int row) const;

private:
    struct State;
    std::unique_ptr<State> FState;
};

// A cut left out of a report of many cuts: its name and why.
struct ReportOmission
{
    QString Cut;
    QString Message;
};

// Goes through the cuts at `rows`, in that order, and hands each report to `use`. A cut whose
// report can't be made (its sums beyond what money holds) is left out and listed in the result;
// the others go on. The progress is told after every cut (ReportProgress), so that a watcher can
// show it or stop the work by throwing.
std::vector<ReportOmission> ForEachReport(const CutReportReader& reader, const std::vector<int>& rows,
                                          const std::function<void(const ChargeReport&)>& use);

// The cuts left out, for a message: one line each, at most `limit` lines and then how many more.
QString OmissionsText(const std::vector<ReportOmission>& omissions, int limit = -1);

} // namespace stumpex
