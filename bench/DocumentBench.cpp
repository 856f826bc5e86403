// How the open document scales: a document of 100,000 cuts and 1,000,000 species lines (half of
// them valued by assortments) is saved, loaded and walked cut by cut with the lines of each cut
// presented through the master link. Peak memory is reported with the file size; the peak of a
// load alone is measured in a fresh process of this program ("--measure-load FILE"), so that the
// document built for the other benchmarks does not count. "--make-document FILE CUTS [VALUED]"
// writes such a document of any size, with VALUED lines of ten valued (5 unless given), for timing
// whole processes (scripts/bench.sh).
#include "PeakMemory.h"
#include "data/CutItems.h"
#include "data/CutsList.h"
#include "data/DataStore.h"
#include "data/DocumentWriter.h"
#include "data/RecoveryStore.h"
#include "model/Cut.h"
#include "platform/sheet/CsvWriter.h"
#include "platform/sheet/GridColumnsModel.h"
#include "platform/sheet/SheetRows.h"
#include "platform/sheet/TableSheet.h"
#include "platform/sheet/XlsWriter.h"
#include "platform/sheet/XlsxWriter.h"
#include "platform/table/DataTable.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

using namespace stumpex;

namespace {

constexpr int CutCount = 100'000;
constexpr int LinesPerCut = 10;

using bench::PeakResidentBytes;

// Lines of ten that carry a valuation by assortments; the benchmarks value half of them.
constexpr int ValuedPerTen = 5;

TCut MakeCut(int number, int valuedPerTen = ValuedPerTen)
{
    static const std::array<const char16_t*, 12> species = {
        u"Сосна", u"Ель",   u"Берёза", u"Осина", u"Ольха черная", u"Дуб",
        u"Граб",  u"Ясень", u"Клён",   u"Липа",  u"Ольха серая",  u"Пихта"};
    TCut cut;
    cut.Location().SetCompartment(QString::number(number % 300 + 1));
    cut.Location().SetStand(QString::number(number % 40 + 1));
    cut.Location().SetCut(QString::number(number % 9 + 1));
    cut.Location().SetGPLHO(QStringLiteral("Гомельское"));
    cut.Location().SetForestry(QStringLiteral("Речицкий опытный лесхоз"));
    cut.Location().SetSubForestry(QStringLiteral("Бабчинское"));
    cut.Ticket().SetCustomer(QStringLiteral("ООО «Лесопользователь %1»").arg(number % 500));
    cut.Ticket().SetNumber(QStringLiteral("ЛБ-%1").arg(number));
    cut.SetPersonName(QStringLiteral("Петров"));
    cut.SetPersonPosition(QStringLiteral("Инженер лесного хозяйства"));
    cut.SetNote(QStringLiteral("Проверка лесосеки № %1").arg(number));
    for (int i = 0; i < LinesPerCut; ++i) {
        auto line = std::make_unique<TSpicesItem>();
        line->SetSpices(QString::fromUtf16(species[static_cast<std::size_t>(i)]));
        line->SetSpicesID(100100 + 100 * i);
        line->SetAllowed(10.0 + i);
        line->SetActual(12.5 + i + number % 7);
        line->SetPrice(Money::FromReal(1000.0 + number % 1000));
        // Valued lines spread over the cut: with five of ten every other one.
        if (i * valuedPerTen % LinesPerCut < valuedPerTen) {
            TCostItem& cost = line->Cost();
            cost.SetHasValue(true);
            cost.Volume().SetBig(1.5 + i);
            cost.Volume().SetMed(2.25);
            cost.Volume().SetSml(3.125);
            cost.Volume().SetFireWood(4.0);
            cost.Volume().SetCrown(0.5);
            cost.Taxes().SetBig(Money::FromReal(15.11));
            cost.Taxes().SetMed(Money::FromReal(12.22));
            cost.Taxes().SetSml(Money::FromReal(9.33));
            cost.Taxes().SetFireWood(Money::FromReal(2.44));
            cost.Taxes().SetCrown(Money::FromReal(1.55));
        }
        cut.AddItem(std::move(line));
    }
    return cut;
}

// The document and its file, made once for every benchmark of the run.
struct Fixture
{
    QTemporaryDir Folder;
    TDMCuts Document;
    QString FileName;

    Fixture()
    {
        Document.NewFile();
        for (int number = 0; number < CutCount; ++number)
            Document.AddCut(MakeCut(number));
        FileName = Folder.filePath(QStringLiteral("bench.stx"));
        Document.SaveToFile(FileName);
    }

    double FileBytes() const { return static_cast<double>(QFileInfo(FileName).size()); }
};

Fixture& Shared()
{
    static Fixture fixture;
    return fixture;
}

void MemoryCounters(benchmark::State& state, double fileBytes)
{
    state.counters["file_MB"] = fileBytes / 1e6;
    state.counters["process_peak_MB"] = PeakResidentBytes() / 1e6;
}

void BM_SaveDocument(benchmark::State& state)
{
    Fixture& fixture = Shared();
    const QString target = fixture.Folder.filePath(QStringLiteral("saved.stx"));
    for (auto _ : state)
        fixture.Document.SaveToFile(target);
    MemoryCounters(state, fixture.FileBytes());
}

// A recovery copy is written on the window's thread while the user works: for a document of the
// size offices keep (the argument, in cuts) it must stay within a frame or two; the largest one
// falls to the progress window's rules, as a save does.
void BM_WriteRecoveryCopy(benchmark::State& state)
{
    const int cuts = static_cast<int>(state.range(0));
    Fixture& fixture = Shared();
    TDMCuts small;
    if (cuts != CutCount) {
        small.NewFile();
        for (int number = 0; number < cuts; ++number)
            small.AddCut(MakeCut(number));
    }
    TDMCuts& document = cuts == CutCount ? fixture.Document : small;
    LockEnvironment environment;
    environment.Self.HostName = QStringLiteral("bench");
    environment.Self.ProcessId = 1;
    environment.ProcessAlive = [](qint64) { return true; };
    environment.Now = [] { return QDateTime::currentDateTime(); };
    RecoveryStore store(fixture.Folder.filePath(QStringLiteral("recovery")), environment);
    for (auto _ : state)
        store.Write(document, QStringLiteral("/srv/Акт.stx"), DocumentStamp());
    store.Remove();
}

// The part of a recovery copy that the window's thread does itself: a snapshot of where the
// document's rows stand (the reading, encoding and writing run on a thread of their own).
void BM_RecoverySnapshot(benchmark::State& state)
{
    const int cuts = static_cast<int>(state.range(0));
    TDMCuts document;
    document.NewFile();
    for (int number = 0; number < cuts; ++number)
        document.AddCut(MakeCut(number));
    qint64 rows = 0;
    for (auto _ : state) {
        const DocumentSnapshot snapshot = RecoveryStore::Snapshot(document);
        rows = qint64(snapshot.Cuts.Count()) + snapshot.Lines.Count();
    }
    state.counters["rows"] = static_cast<double>(rows);
}

void BM_LoadDocument(benchmark::State& state)
{
    Fixture& fixture = Shared();
    TDMCuts loaded;
    for (auto _ : state) {
        loaded.LoadFromFile(fixture.FileName);
        benchmark::DoNotOptimize(loaded.NewID());
    }
    if (loaded.CutsTable().TotalCount() != CutCount ||
        loaded.DMCutsSpices().Spices().TotalCount() != CutCount * LinesPerCut)
        state.SkipWithError("the loaded document is not the saved one");
    MemoryCounters(state, fixture.FileBytes());
}

// Every cut in turn, with its lines presented through the link and read.
void BM_WalkCuts(benchmark::State& state)
{
    Fixture& fixture = Shared();
    TableCursor& cuts = fixture.Document.CutsTable().Cursor();
    TableCursor& lines = fixture.Document.DMCutsSpices().Spices().Cursor();
    std::int64_t presented = 0;
    for (auto _ : state) {
        for (cuts.First(); !cuts.Eof(); cuts.Next()) {
            Money toPay;
            for (lines.First(); !lines.Eof(); lines.Next())
                toPay += lines.AsMoney(SpicesColumn::CostToPay);
            presented += lines.RecordCount();
            benchmark::DoNotOptimize(toPay);
        }
    }
    if (presented != static_cast<std::int64_t>(state.iterations()) * CutCount * LinesPerCut)
        state.SkipWithError("the walk did not present every line once");
    // Seconds per cut switch (with its lines read), as the inverse of a rate.
    state.counters["per_cut"] = benchmark::Counter(static_cast<double>(state.iterations()) * CutCount,
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    MemoryCounters(state, Shared().FileBytes());
}

// The list of cuts as an export reads it, cell by cell, from the open document: every cell typed
// and formatted as the grid shows it.
void BM_BuildList(benchmark::State& state)
{
    Fixture& fixture = Shared();
    const TableSheetRows list(fixture.Document.CutsTable().Cursor(), CutsListColumns());
    for (auto _ : state) {
        std::size_t rows = 0;
        list.ForEachRow([&rows](const SheetCellView* cells) {
            benchmark::DoNotOptimize(cells);
            ++rows;
        });
        if (rows != static_cast<std::size_t>(CutCount))
            state.SkipWithError("the list lacks cuts");
    }
}

// Peak memory of loading the file in a process that does nothing else.
void BM_LoadPeakMemory(benchmark::State& state)
{
    Fixture& fixture = Shared();
    double peak = 0.0;
    for (auto _ : state) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--measure-load"), fixture.FileName});
        if (!child.waitForFinished(-1) || child.exitCode() != 0) {
            state.SkipWithError("the measuring process failed");
            return;
        }
        peak = child.readAllStandardOutput().trimmed().toDouble();
    }
    state.counters["load_peak_MB"] = peak / 1e6;
    state.counters["file_MB"] = fixture.FileBytes() / 1e6;
    state.counters["peak_per_file_byte"] = peak / fixture.FileBytes();
}

// The first rows of a list: an Excel 97-2003 worksheet holds 65,535 of them.
class FirstRows final : public SheetRows
{
public:
    FirstRows(const SheetRows& rows, std::size_t count) : FRows(rows), FCount(std::min(count, rows.RowCount())) {}
    QString Name() const override { return FRows.Name(); }
    const std::vector<SheetColumn>& Columns() const override { return FRows.Columns(); }
    std::size_t RowCount() const override { return FCount; }
    void ForEachRow(const RowWriter& write) const override
    {
        std::size_t done = 0;
        FRows.ForEachRow([&](const SheetCellView* cells) {
            if (done++ < FCount)
                write(cells);
        });
    }

private:
    const SheetRows& FRows;
    std::size_t FCount;
};

// The list of cuts written as the window's "Экспорт ..." writes it, from the table's rows to the
// file. CSV and the Excel 2007 workbook take all 100,000 cuts; an Excel 97-2003 workbook holds
// 65,535 rows, so it gets the first 65,535 of them.
void BM_ExportList(benchmark::State& state)
{
    Fixture& fixture = Shared();
    const auto format = static_cast<ListFormat>(state.range(0));
    const QString target = fixture.Folder.filePath(format == ListFormat::Csv   ? QStringLiteral("list.csv")
                                                   : format == ListFormat::Xls ? QStringLiteral("list.xls")
                                                                               : QStringLiteral("list.xlsx"));
    const TableSheetRows list(fixture.Document.CutsTable().Cursor(), CutsListColumns());
    const FirstRows xlsRows(list, MaxXlsRows - 1);
    for (auto _ : state) {
        switch (format) {
        case ListFormat::Csv:
            WriteCsv(list, target);
            break;
        case ListFormat::Xls:
            WriteXls(xlsRows, target);
            break;
        case ListFormat::Xlsx:
            WriteXlsx(list, target);
            break;
        }
    }
    state.counters["rows"] = static_cast<double>(format == ListFormat::Xls ? xlsRows.RowCount() : list.RowCount());
    state.counters["file_MB"] = static_cast<double>(QFileInfo(target).size()) / 1e6;
    state.counters["process_peak_MB"] = PeakResidentBytes() / 1e6;
}

BENCHMARK(BM_SaveDocument)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadDocument)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecoverySnapshot)->ArgName("cuts")->Arg(1'000)->Arg(5'000)->Arg(20'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteRecoveryCopy)->ArgName("cuts")->Arg(1'000)->Arg(5'000)->Arg(CutCount)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WalkCuts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadPeakMemory)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ExportList)
    ->ArgName("format_csv0_xls1_xlsx2")
    ->Arg(static_cast<int>(ListFormat::Csv))
    ->Arg(static_cast<int>(ListFormat::Xls))
    ->Arg(static_cast<int>(ListFormat::Xlsx))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// Writes a document of that many cuts, made as the benchmarks make theirs (with that many lines of
// ten valued), for timing whole processes (scripts/bench.sh).
int MakeDocument(const QString& fileName, int cuts, int valuedPerTen)
{
    TDMCuts document;
    document.NewFile();
    for (int number = 0; number < cuts; ++number)
        document.AddCut(MakeCut(number, valuedPerTen));
    document.SaveToFile(fileName);
    return 0;
}

// Loads the file and prints the peak resident memory in bytes.
int MeasureLoad(const QString& fileName)
{
    TDMCuts document;
    document.LoadFromFile(fileName);
    std::printf("%.0f\n", PeakResidentBytes());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    if (argc == 3 && std::strcmp(argv[1], "--measure-load") == 0)
        return MeasureLoad(QString::fromLocal8Bit(argv[2]));
    if ((argc == 4 || argc == 5) && std::strcmp(argv[1], "--make-document") == 0)
        return MakeDocument(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]),
                            argc == 5 ? std::clamp(std::atoi(argv[4]), 0, LinesPerCut) : ValuedPerTen);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
