/*
 * Reads the charge report of any cut by its row in the cuts table. It uses a private cuts cursor
 * and a cursor over all species lines opened while the master link is suspended.
 * CutReportReader::State sets this up on construction and undoes it on destruction. Report finds a
 * cut's run of lines by binary search on the line ID and hands it to ChargeReport::FromRows.
 * ForEachReport makes the reports of many rows, collecting the ones that throw Error as omissions.
 * OmissionsText turns those into a message.
 */
#include "report/CutReports.h"

#include "data/CutItems.h"
#include "data/SpicesItems.h"
#include "platform/table/DataTable.h"
#include "platform/text/WorkProgress.h"
#include "platform/values/Error.h"

#include <optional>

namespace stumpex {

// Members are initialized in declaration order: Freeze is built before the bookmark is taken, and
// it is destroyed last, after the destructor has restored the bookmark.
struct CutReportReader::State
{
    State(TDMCuts& document, const QLocale& locale)
        : Locale(locale), Lines(document.DMCutsSpices().Spices()), Freeze(Lines),
          Kept(Lines.Cursor().GetBookmark()), Cuts(document.CutsTable())
    {
        // Every line of the document, ordered by cut and species, so a cut's lines are one run.
        Unlinked.emplace(Lines);
        // Built after Unlinked, so this cursor sees the lines with no master link.
        AllLines.emplace(Lines);
    }

    ~State()
    {
        // The all-lines cursor is dropped before the suspension ends, and only then is the
        // bookmark restored.
        AllLines.reset();
        Unlinked.reset();
        // Linked again, the lines table stands on the current cut's first line; the species grid
        // goes back to the line it was on.
        Lines.Cursor().GotoBookmark(Kept);
    }

    QLocale Locale;
    DataTable& Lines;
    ControlsFreeze Freeze; // the views hear of all this once, when it is over
    stumpex::Bookmark Kept; // the species grid's line
    std::optional<MasterLinkSuspension> Unlinked;
    std::optional<TableCursor> AllLines;
    // Mutable because the const Report moves it.
    mutable TableCursor Cuts;
};

CutReportReader::CutReportReader(TDMCuts& document, const QLocale& locale)
    : FState(std::make_unique<State>(document, locale))
{
}

CutReportReader::~CutReportReader() = default;

int CutReportReader::CutCount() const
{
    return FState->Cuts.RecordCount();
}

int CutReportReader::RowOfID(std::int32_t id) const
{
    const int count = CutCount();
    for (int row = 0; row < count; ++row) {
        // A linear scan over all rows; a row whose ID field holds no int32 never matches.
        const FieldValue value = FState->Cuts.ValueAt(row, CutsColumn::ID);
        const std::int32_t* rowID = std::get_if<std::int32_t>(&value);
        if (rowID && *rowID == id)
            return row;
    }
    return -1;
}

QString CutReportReader::CutTitle(int row) const
{
    const auto text = [&](int field) {
        const FieldValue value = FState->Cuts.ValueAt(row, field);
        const QString* string = std::get_if<QString>(&value);
        return string ? *string : QString();
    };
    return ChargeReport::CutTitle(text(CutsColumn::Cut), text(CutsColumn::Customer));
}

ChargeReport CutReportReader::Report(int row) const
{
    State& s = *FState;
    // A failed move, or a move that lands on another row, throws; the message numbers rows from 1.
    if (!s.Cuts.MoveTo(row) || s.Cuts.RecNo() != row)
        throw Error(QStringLiteral("В документе нет лесосеки в строке %1.").arg(row + 1));
    const std::int32_t id = s.Cuts.AsInteger(CutsColumn::ID);
    // The first line of the cut and the first past it, by halving: the lines are in cut order.
    const TableCursor& lines = *s.AllLines;
    // Lower bound on the lines' ID field; a line without an int32 ID sorts as 0. Example: with IDs
    // 3,3,5,5,5,8 and id 5, first is 2 and end is 5, so three lines; with id 4, both are 2 and the
    // report has no rows.
    const auto firstAtLeast = [&](std::int64_t wanted) {
        int low = 0;
        int high = lines.RecordCount();
        while (low < high) {
            const int middle = low + (high - low) / 2;
            const FieldValue value = lines.ValueAt(middle, SpicesColumn::ID);
            const std::int32_t* lineID = std::get_if<std::int32_t>(&value);
            if ((lineID ? *lineID : 0) < wanted)
                low = middle + 1;
            else
                high = middle;
        }
        return low;
    };
    const int first = firstAtLeast(id);
    // Widened to int64 so that id + 1 cannot overflow when id is the largest int32.
    const int end = firstAtLeast(static_cast<std::int64_t>(id) + 1);
    return ChargeReport::FromRows(s.Cuts, lines, first, end - first, s.Locale);
}

std::vector<ReportOmission> ForEachReport(const CutReportReader& reader, const std::vector<int>& rows,
                                          const std::function<void(const ChargeReport&)>& use)
{
    std::vector<ReportOmission> omissions;
    const auto total = static_cast<qint64>(rows.size());
    qint64 done = 0;
    for (const int row : rows) {
        std::optional<ChargeReport> report;
        // Only Report's Error is caught and becomes an omission; an exception from `use` or from
        // ReportProgress leaves the loop and propagates.
        try {
            report.emplace(reader.Report(row));
        } catch (const Error& error) {
            omissions.push_back({reader.CutTitle(row), error.Message()});
        }
        if (report)
            use(*report);
        // Omitted cuts count toward progress too, so done reaches total.
        ReportProgress(++done, total);
    }
    return omissions;
}

QString OmissionsText(const std::vector<ReportOmission>& omissions, int limit)
{
    QStringList lines;
    const auto count = static_cast<qsizetype>(omissions.size());
    // A negative limit shows every message; the header still gives the full count. Example: 5
    // omissions with limit 3 give three lines, then "… и еще 2."
    const qsizetype shown = limit < 0 ? count : std::min<qsizetype>(count, limit);
    for (qsizetype i = 0; i < shown; ++i)
        lines.append(omissions[static_cast<std::size_t>(i)].Message);
    if (shown < count)
        lines.append(QStringLiteral("… и еще %1.").arg(count - shown));
    return QStringLiteral("В отчет не вошли лесосеки (%1):\n").arg(count) + lines.join(QLatin1Char('\n'));
}

} // namespace stumpex
