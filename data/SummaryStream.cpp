#include "data/SummaryStream.h"

#include "data/CutItems.h"
#include "data/CutsList.h"
#include "data/DataStore.h"
#include "data/DocumentFormat.h"
#include "platform/sheet/CsvWriter.h"
#include "platform/sheet/SheetRows.h"
#include "platform/sheet/TableSheet.h"
#include "platform/sheet/XlsxWriter.h"
#include "platform/text/FileBytes.h"
#include "platform/values/Error.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QSet>
#include <QtEndian>

#include <algorithm>
#include <functional>
#include <utility>

namespace stumpex {

namespace {

constexpr qint64 MaxDocumentBytes = qint64(4) << 30;
// The magic, a reserved number, the version, the reserved bytes, the cuts' marker and their count.
constexpr qint64 CountEnd = 4 + 4 + 4 + qint64(DocumentFormat::HeaderReserved) + 4 + 4;

// Thrown out of a pass over the documents whose rows can't make the file: a document turned out
// damaged (the file states its rows before them), or nothing is to be written.
struct PassAbandoned
{
};

struct PlannedDocument
{
    QString FileName;
    int Source = 0; // its place among the sources
    qint64 Cuts = 0;
};

struct PassState
{
    std::vector<PlannedDocument> Documents;
    qint64 Rows = 0;
    bool Strict = false;
    bool SkippedBefore = false; // a source was left out before the pass
    const SummaryDocumentStart* Started = nullptr;
    std::unique_ptr<TCutsSummary> Summary;
    std::vector<std::pair<int, SummarySkip>> Skipped; // left out in the pass
    std::vector<qint64> CutsRead;                     // per document, -1 when left out
    bool Finished = false;
};

// The list of cuts: every document read in turn, its cuts handed to the writer while it is open,
// as the summary's own list would give them.
class StreamedCutsRows final : public SheetRows
{
public:
    explicit StreamedCutsRows(PassState& state) : FState(state)
    {
        TCutsSummary empty;
        const TableCursor cursor(empty.Cuts());
        const TableSheetRows rows(cursor, SummaryCutsColumns(), QStringLiteral("Лесосеки"));
        FName = rows.Name();
        FColumns = rows.Columns();
        const std::vector<GridColumn> list = CutsListColumns();
        for (std::size_t column = 0; column < list.size(); ++column)
            if (list[column].FieldName == u"ToPay")
                FToPayColumn = column + 1;
    }

    QString Name() const override { return FName; }
    const std::vector<SheetColumn>& Columns() const override { return FColumns; }
    std::size_t RowCount() const override { return static_cast<std::size_t>(FState.Rows); }

    void ForEachRow(const RowWriter& write) const override
    {
        PassState& state = FState;
        state.Summary = std::make_unique<TCutsSummary>(false);
        state.Skipped.clear();
        state.CutsRead.assign(state.Documents.size(), -1);
        state.Finished = false;

        const std::vector<GridColumn> list = CutsListColumns();
        std::vector<SheetCellView> cells(FColumns.size());
        bool doomed = state.Strict && state.SkippedBefore;
        qint64 written = 0;
        state.Summary->DocumentRead = [&](const QString& name, DataTable& cuts) {
            if (doomed)
                return;
            const TableCursor cursor(cuts);
            const TableSheetRows rows(cursor, list);
            TableCursor charge(cuts);
            charge.First();
            cells[0] = SheetCellView{SheetCellKind::Text, 0, QDate(), name, name};
            rows.ForEachRow([&](const SheetCellView* inner) {
                std::copy(inner, inner + list.size(), cells.begin() + 1);
                // The charge as it is billed, as the summary's own list keeps it.
                SheetCellView& toPay = cells[FToPayColumn];
                if (toPay.Kind == SheetCellKind::Number)
                    toPay.Number = InKopecks(charge.AsMoney(CutsColumn::ToPay)).ToDouble();
                charge.Next();
                write(cells.data());
                ++written;
            });
        };

        TDMCuts scratch;
        const int count = static_cast<int>(state.Documents.size());
        for (int index = 0; index < count; ++index) {
            const PlannedDocument& document = state.Documents[static_cast<std::size_t>(index)];
            if (state.Started != nullptr && *state.Started)
                (*state.Started)(index, count, document.FileName);
            if (state.Summary->AddDocument(document.FileName, scratch)) {
                state.CutsRead[static_cast<std::size_t>(index)] = state.Summary->Documents().back().Cuts;
            } else {
                state.Skipped.emplace_back(document.Source, state.Summary->Skipped().back());
                doomed = true;
            }
        }
        state.Summary->DocumentRead = nullptr;
        if (doomed || written != state.Rows || state.Summary->Documents().empty())
            throw PassAbandoned();
        state.Summary->Finish();
        state.Finished = true;
    }

private:
    PassState& FState;
    QString FName;
    std::vector<SheetColumn> FColumns;
    std::size_t FToPayColumn = 0;
};

// A sheet of the totals, made once the list of cuts is written and the totals are known.
class TotalsRows final : public SheetRows
{
public:
    TotalsRows(const PassState& state, std::function<Sheet(TCutsSummary&)> make)
        : FState(state), FMake(std::move(make))
    {
        TCutsSummary empty;
        empty.Finish();
        FSheet = FMake(empty);
    }

    QString Name() const override { return FSheet.Name; }
    const std::vector<SheetColumn>& Columns() const override { return FSheet.Columns; }
    std::size_t RowCount() const override { return Made().Rows.size(); }
    void ForEachRow(const RowWriter& write) const override { SheetCellRows(Made()).ForEachRow(write); }

private:
    const Sheet& Made() const
    {
        if (FState.Finished && !FMade) {
            FSheet = FMake(*FState.Summary);
            FMade = true;
        }
        return FSheet;
    }

    const PassState& FState;
    std::function<Sheet(TCutsSummary&)> FMake;
    mutable Sheet FSheet;
    mutable bool FMade = false;
};

QString ShortNumber(qint64 number)
{
    return QLocale(QLocale::Russian).toString(number);
}

} // namespace

qint64 AnnouncedCuts(const QString& fileName)
{
    if (ExamineDocumentFile(fileName) != DocumentFileKind::Document)
        throw Error(NotADocumentText(fileName));
    QFile file;
    qint64 size = 0;
    const FileReadProblem problem = OpenRegularFile(fileName, MaxDocumentBytes, file, size);
    if (problem != FileReadProblem::None)
        throw Error(QStringLiteral("Не удается открыть файл «%1»: %2.")
                        .arg(QDir::toNativeSeparators(fileName), FileReadProblemText(problem, MaxDocumentBytes)));
    const QByteArray head = file.read(CountEnd);
    // A header cut short: the read names the damage.
    if (head.size() < CountEnd)
        return 0;
    const auto version = qFromLittleEndian<qint32>(head.constData() + 8);
    const auto count = qFromLittleEndian<qint32>(head.constData() + CountEnd - 4);
    if (count <= 0)
        return 0;
    const std::size_t smallest = DocumentFormat::SmallestCut[version >= 2 ? 1 : 0];
    const qint64 possible = std::max<qint64>(0, std::max(size, file.size()) - CountEnd) / static_cast<qint64>(smallest);
    return std::min<qint64>(count, possible);
}

StreamedSummary WriteStreamedSummary(const QStringList& paths, const QString& fileName, SummaryFormat format,
                                     bool strict, const SummaryDocumentStart& started)
{
    std::vector<std::pair<int, SummarySkip>> skipped;
    const SummarySources sources = ListSummaryDocuments(paths);
    for (const SummarySkip& problem : sources.Problems)
        skipped.emplace_back(-1, problem);

    // Each document is looked at before any is read: what it is and how many cuts it announces.
    PassState state;
    state.Strict = strict;
    state.Started = &started;
    QSet<QString> seen;
    for (int source = 0; source < sources.Files.size(); ++source) {
        const QString& file = sources.Files.at(source);
        // The same file under another path (a link, "./", a folder and a file in it) is the same file.
        const QString canonical = QFileInfo(file).canonicalFilePath();
        if (!canonical.isEmpty() && seen.contains(canonical)) {
            skipped.emplace_back(source, SummarySkip{file, QStringLiteral("Документ «%1» уже учтен в сводке: повтор пропущен.")
                                                               .arg(QDir::toNativeSeparators(file))});
            continue;
        }
        try {
            const qint64 cuts = AnnouncedCuts(file);
            state.Documents.push_back(PlannedDocument{file, source, cuts});
            state.Rows += cuts;
            if (!canonical.isEmpty())
                seen.insert(canonical);
        } catch (const Error& error) {
            skipped.emplace_back(source, SummarySkip{file, error.Message()});
        }
    }
    if (format == SummaryFormat::Xlsx && state.Rows + 1 > MaxXlsxRows)
        throw Error(QStringLiteral("В книге Excel 2007 помещается не более %1 строк, а в документах сводки %2 "
                                   "лесосек: сводка не построена.")
                        .arg(ShortNumber(MaxXlsxRows - 1), ShortNumber(state.Rows)));

    StreamedSummary result;
    const auto finish = [&] {
        skipped.insert(skipped.end(), state.Skipped.begin(), state.Skipped.end());
        std::stable_sort(skipped.begin(), skipped.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (auto& [source, skip] : skipped)
            result.Skipped.push_back(std::move(skip));
        result.Summary = state.Summary ? std::move(state.Summary) : std::make_unique<TCutsSummary>(false);
        return std::move(result);
    };

    // A pass that meets a damaged document is made again without it, with the number of cuts each
    // document turned out to hold; a document changed while it is read could ask for another pass,
    // so their number is bounded.
    for (std::size_t pass = 0; !state.Documents.empty() && pass <= state.Documents.size() + 1; ++pass) {
        state.SkippedBefore = !skipped.empty();
        const StreamedCutsRows cuts(state);
        try {
            if (format == SummaryFormat::Csv) {
                WriteCsv(cuts, fileName);
            } else {
                const TotalsRows totals(state, [](TCutsSummary& summary) { return SummaryTotalsSheet(summary); });
                const TotalsRows species(state, [](TCutsSummary& summary) { return SummarySpeciesSheet(summary); });
                WriteXlsx(std::vector<const SheetRows*>{&cuts, &totals, &species}, fileName);
            }
            result.Written = true;
            return finish();
        } catch (const PassAbandoned&) {
            if (strict)
                return finish();
        }
        // The documents read whole stay, with the cuts they turned out to hold.
        std::vector<PlannedDocument> kept;
        state.Rows = 0;
        for (std::size_t index = 0; index < state.Documents.size(); ++index) {
            if (state.CutsRead[index] < 0)
                continue;
            PlannedDocument document = state.Documents[index];
            document.Cuts = state.CutsRead[index];
            state.Rows += document.Cuts;
            kept.push_back(std::move(document));
        }
        skipped.insert(skipped.end(), state.Skipped.begin(), state.Skipped.end());
        state.Skipped.clear();
        state.Documents = std::move(kept);
    }
    return finish();
}

} // namespace stumpex
