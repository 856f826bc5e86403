// How quickly the charge report is made: the report of one cut with 1,000 species lines (about
// thirty pages) and the whole-document report of 1,000 cuts, each from the cuts module's tables to
// the PDF bytes, through the same data class, layout and paint routine as the window.
#include "data/CutItems.h"
#include "model/Cut.h"
#include "platform/table/DataTable.h"
#include "report/ChargeReport.h"
#include "report/ReportLayout.h"
#include "report/ReportPainter.h"

#include <QGuiApplication>
#include <QLocale>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

using namespace stumpex;

namespace {

TCut CutWithLines(int lines, int number)
{
    TCut cut;
    cut.Ticket().SetCustomer(QStringLiteral("ООО «Лесозаготовитель %1»").arg(number));
    cut.Ticket().SetNumber(QString::number(number));
    cut.SetNote(QStringLiteral("Проверка лесосеки после окончания заготовки."));
    cut.SetPersonPosition(QStringLiteral("Инженер лесного хозяйства"));
    cut.SetPersonName(QStringLiteral("Петров П. П."));
    for (int i = 0; i < lines; ++i) {
        auto line = std::make_unique<TSpicesItem>();
        line->SetSpices(QStringLiteral("Порода %1").arg(i));
        line->SetSpicesID(100100 + i);
        line->SetAllowed(10.0 + i);
        line->SetActual(12.345 + i * 1.5);
        line->SetPrice(Money::FromReal(15000.0 + i));
        cut.AddItem(std::move(line));
    }
    return cut;
}

QByteArray WholeDocumentPdf(TDMCuts& document)
{
    std::vector<ChargeReport> reports;
    TableCursor& cuts = document.CutsTable().Cursor();
    TableCursor lines(document.DMCutsSpices().Spices());
    for (cuts.First(); !cuts.Eof(); cuts.Next())
        reports.push_back(ChargeReport::FromTables(cuts, lines));
    return ReportPdf(LayOutReports(reports), QStringLiteral("Отчет"));
}

void BM_OneCutThousandLines(benchmark::State& state)
{
    TDMCuts document;
    document.NewFile();
    document.AddCut(CutWithLines(1000, 1));
    std::size_t pages = 0;
    for (auto _ : state) {
        TableCursor lines(document.DMCutsSpices().Spices());
        const std::vector<LaidOutPage> laidOut =
            LayOutReport(ChargeReport::FromTables(document.CutsTable().Cursor(), lines));
        pages = laidOut.size();
        benchmark::DoNotOptimize(ReportPdf(laidOut, QStringLiteral("Отчет")));
    }
    state.counters["pages"] = static_cast<double>(pages);
}

void BM_ThousandCutsDocument(benchmark::State& state)
{
    TDMCuts document;
    document.NewFile();
    for (int i = 0; i < 1000; ++i)
        document.AddCut(CutWithLines(5, i));
    qint64 bytes = 0;
    for (auto _ : state) {
        const QByteArray pdf = WholeDocumentPdf(document);
        bytes = pdf.size();
    }
    state.counters["pdf_bytes"] = static_cast<double>(bytes);
}

BENCHMARK(BM_OneCutThousandLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ThousandCutsDocument)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
