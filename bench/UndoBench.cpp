// Undo and redo at scale: a document of 100,000 cuts and 1,000,000 species lines. A step of one cut
// is undone and redone (each must fit in a frame, 16 ms); every cut is deleted and the delete undone,
// and what the step keeps is set beside what the document's rows take.
#include "PeakMemory.h"
#include "data/CutItems.h"
#include "data/CutRows.h"
#include "data/SpicesItems.h"
#include "model/Cut.h"
#include "platform/table/DataTable.h"

#include <QCoreApplication>
#include <QLocale>

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <fstream>
#include <numeric>
#include <string>
#include <vector>

using namespace stumpex;

namespace {

constexpr int CutCount = 100'000;
constexpr int LinesPerCut = 10;

using bench::PeakResidentBytes;

TCut MakeCut(int number)
{
    static const std::array<const char16_t*, LinesPerCut> species = {
        u"Сосна", u"Ель", u"Берёза", u"Осина", u"Ольха черная", u"Дуб", u"Граб", u"Ясень", u"Клён", u"Липа"};
    TCut cut;
    cut.Location().SetCompartment(QString::number(number % 300 + 1));
    cut.Location().SetStand(QString::number(number % 40 + 1));
    cut.Location().SetCut(QString::number(number % 9 + 1));
    cut.Location().SetGPLHO(QStringLiteral("Гомельское"));
    cut.Location().SetForestry(QStringLiteral("Речицкий опытный лесхоз"));
    cut.Ticket().SetCustomer(QStringLiteral("ООО «Лесопользователь %1»").arg(number % 500));
    cut.Ticket().SetNumber(QStringLiteral("ЛБ-%1").arg(number));
    cut.SetNote(QStringLiteral("Проверка лесосеки № %1").arg(number));
    for (int i = 0; i < LinesPerCut; ++i) {
        auto line = std::make_unique<TSpicesItem>();
        line->SetSpices(QString::fromUtf16(species[static_cast<std::size_t>(i)]));
        line->SetSpicesID(100100 + 100 * i);
        line->SetAllowed(10.0 + i);
        line->SetActual(12.5 + i + number % 7);
        line->SetPrice(Money::FromReal(1000.0 + number % 1000));
        if (i % 2 == 0) {
            TCostItem& cost = line->Cost();
            cost.SetHasValue(true);
            cost.Volume().SetBig(1.5 + i);
            cost.Volume().SetMed(2.25);
            cost.Taxes().SetBig(Money::FromReal(15.11));
            cost.Taxes().SetMed(Money::FromReal(12.22));
        }
        cut.AddItem(std::move(line));
    }
    return cut;
}

TDMCuts& Document()
{
    static TDMCuts* document = [] {
        auto* made = new TDMCuts;
        made->NewFile();
        for (int number = 0; number < CutCount; ++number)
            made->AddCut(MakeCut(number));
        return made;
    }();
    return *document;
}

TCutRows KeepCut(TDMCuts& document, std::int32_t id)
{
    TCutRows kept;
    if (document.GotoCut(id))
        kept.TakeCurrent(document);
    return kept;
}

double RowsBytes(TDMCuts& document)
{
    return static_cast<double>(document.CutsTable().MemoryBytes() + document.DMCutsSpices().Spices().MemoryBytes());
}

// Undo of deleting one cut in the middle of the list: the cut and its ten lines come back.
void BM_UndoDeleteOfOneCut(benchmark::State& state)
{
    TDMCuts& document = Document();
    const TCutRows kept = KeepCut(document, CutCount / 2);
    for (auto _ : state) {
        state.PauseTiming();
        document.ReplaceCuts(kept, TCutRows());
        state.ResumeTiming();
        document.ReplaceCuts(TCutRows(), kept);
    }
    state.counters["cuts"] = document.CutsTable().TotalCount();
}

// Redo of it: the cut and its lines go again.
void BM_RedoDeleteOfOneCut(benchmark::State& state)
{
    TDMCuts& document = Document();
    const TCutRows kept = KeepCut(document, CutCount / 2 + 1);
    for (auto _ : state) {
        document.ReplaceCuts(kept, TCutRows());
        state.PauseTiming();
        document.ReplaceCuts(TCutRows(), kept);
        state.ResumeTiming();
    }
    state.counters["cuts"] = document.CutsTable().TotalCount();
}

// Undo and redo of an edit of one cut (its row rewritten in place, its lines replaced): both ways in
// one iteration, so the time is for two steps.
void BM_UndoAndRedoEditOfOneCut(benchmark::State& state)
{
    TDMCuts& document = Document();
    const std::int32_t id = CutCount / 3;
    TCutRows before = KeepCut(document, id);
    TCut changed = MakeCut(7);
    changed.SetNote(QStringLiteral("Изменено"));
    document.GotoCut(id);
    document.EditCut(changed);
    TCutRows after = KeepCut(document, id);
    for (auto _ : state) {
        document.ReplaceCuts(after, before);
        document.ReplaceCuts(before, after);
    }
    document.ReplaceCuts(after, before);
    state.counters["steps_per_iteration"] = 2;
}

// Every cut deleted as one step and the step undone: what the step keeps beside what the
// document's rows take, and the time of each way.
void BM_DeleteEveryCutAndUndo(benchmark::State& state)
{
    TDMCuts& document = Document();
    const double documentBytes = RowsBytes(document);
    double keptBytes = 0;
    double keepSeconds = 0;
    double deleteSeconds = 0;
    double undoSeconds = 0;
    for (auto _ : state) {
        // As the window's delete keeps them: the cuts selected, with their lines, for the undo.
        std::vector<int> all(static_cast<std::size_t>(document.CutsTable().TotalCount()));
        std::iota(all.begin(), all.end(), 0);
        auto start = std::chrono::steady_clock::now();
        TCutRows every;
        every.TakeCuts(document, all);
        keepSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        keptBytes = static_cast<double>(every.MemoryBytes());
        start = std::chrono::steady_clock::now();
        document.ReplaceCuts(every, TCutRows());
        deleteSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        start = std::chrono::steady_clock::now();
        document.ReplaceCuts(TCutRows(), every);
        undoSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["document_rows_MB"] = documentBytes / 1e6;
    state.counters["step_keeps_MB"] = keptBytes / 1e6;
    state.counters["step_to_rows"] = keptBytes / documentBytes;
    state.counters["rows_after_undo_MB"] = RowsBytes(document) / 1e6;
    state.counters["keep_ms"] = keepSeconds * 1e3;
    state.counters["delete_ms"] = deleteSeconds * 1e3;
    state.counters["undo_ms"] = undoSeconds * 1e3;
    state.counters["cuts_after_undo"] = document.CutsTable().TotalCount();
    state.counters["process_peak_MB"] = PeakResidentBytes() / 1e6;
}

BENCHMARK(BM_UndoDeleteOfOneCut)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RedoDeleteOfOneCut)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UndoAndRedoEditOfOneCut)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeleteEveryCutAndUndo)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
