// How quickly the charge report is made: the report of one cut with 1,000 species lines (about
// forty pages) and the whole-document report of 1,000 cuts, each from the cuts module's tables to
// the PDF bytes, cut by cut and page by page as the command line and the window's printing into a
// file make them. The counters give the pages and the pages a second.
#include "data/CutItems.h"
#include "model/Cut.h"
#include "platform/table/DataTable.h"
#include "report/ChargeReport.h"
#include "report/CutReports.h"
#include "report/ReportLayout.h"
#include "report/ReportPainter.h"

#include <QGuiApplication>
#include <QIODevice>
#include <QLocale>

#include <benchmark/benchmark.h>

#include <memory>
#include <numeric>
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

// Discards what is written, counting it.
class CountingDevice : public QIODevice
{
public:
    CountingDevice() { open(QIODevice::WriteOnly); }
    qint64 Written = 0;

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char*, qint64 size) override
    {
        Written += size;
        return size;
    }
};

// The report of every cut of the document into a PDF; its pages.
int WholeDocumentPdf(TDMCuts& document, CountingDevice& out)
{
    const CutReportReader reader(document);
    std::vector<int> rows(static_cast<std::size_t>(reader.CutCount()));
    std::iota(rows.begin(), rows.end(), 0);
    ReportTypesetter typesetter;
    ReportPdfStream pdf(out, QStringLiteral("Отчет"), typesetter.Typeface());
    ForEachReport(reader, rows, [&](const ChargeReport& report) {
        typesetter.LayOut(report, [&pdf](LaidOutPage&& page) { pdf.Add(page); });
    });
    pdf.Finish();
    return pdf.PageCount();
}

void Count(benchmark::State& state, int pages, qint64 bytes)
{
    state.counters["pages"] = pages;
    state.counters["pages_per_s"] =
        benchmark::Counter(static_cast<double>(pages) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["pdf_bytes"] = static_cast<double>(bytes);
}

void BM_OneCutThousandLines(benchmark::State& state)
{
    TDMCuts document;
    document.NewFile();
    document.AddCut(CutWithLines(1000, 1));
    int pages = 0;
    qint64 bytes = 0;
    for (auto _ : state) {
        CountingDevice out;
        pages = WholeDocumentPdf(document, out);
        bytes = out.Written;
    }
    Count(state, pages, bytes);
}

void BM_ThousandCutsDocument(benchmark::State& state)
{
    TDMCuts document;
    document.NewFile();
    for (int i = 0; i < 1000; ++i)
        document.AddCut(CutWithLines(5, i));
    int pages = 0;
    qint64 bytes = 0;
    for (auto _ : state) {
        CountingDevice out;
        pages = WholeDocumentPdf(document, out);
        bytes = out.Written;
    }
    Count(state, pages, bytes);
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
