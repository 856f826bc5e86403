#include "ui/ReportPrint.h"

#include "data/CutItems.h"
#include "data/SpicesItems.h"
#include "model/Cut.h"
#include "platform/values/Error.h"
#include "platform/widgets/FileDialogs.h"
#include "platform/text/MessageBoxes.h"
#include "platform/text/FileWrite.h"
#include "report/ChargeReport.h"
#include "report/ReportLayout.h"
#include "report/ReportPainter.h"
#include "report/ReportRtf.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTimer>
#include <QScreen>
#include <QToolBar>

#include <algorithm>

#include <optional>

namespace stumpex {

TFormReportPrint* FormReportPrint = nullptr;

const QString TFormReportPrint::ExportPdfTitle = QStringLiteral("Экспорт в PDF");
const QString TFormReportPrint::ExportRtfTitle = QStringLiteral("Экспорт в RTF");

namespace {

std::function<bool()>& HasPrinterCheck()
{
    static std::function<bool()> check;
    return check;
}

bool HasPrinter()
{
    if (HasPrinterCheck())
        return HasPrinterCheck()();
    return !QPrinterInfo::availablePrinterNames().isEmpty();
}

// Returns the species lines module to its remembered line when the report is done, also when
// making it failed.
class CursorKeeper
{
public:
    explicit CursorKeeper(TDMSpices& spices) : FSpices(spices) { FSpices.SaveCursor(); }
    ~CursorKeeper() { FSpices.RestoreCursor(); }
    CursorKeeper(const CursorKeeper&) = delete;
    CursorKeeper& operator=(const CursorKeeper&) = delete;

private:
    TDMSpices& FSpices;
};

void SetA4FullPage(QPrinter& printer)
{
    printer.setFullPage(true);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Portrait);
}

// Asks where to export; nothing when the user cancels. A name without an extension gets `suffix`.
std::optional<QString> AskExportFile(const QString& objectName, const QString& title, const QString& fileName,
                                     const QString& filter, const QString& suffix)
{
    FileDialogRequest request;
    request.kind = FileDialogKind::Save;
    request.objectName = objectName;
    request.title = title;
    request.fileName = fileName;
    request.filter = filter;
    request.defaultSuffix = suffix;
    request.overwritePrompt = true;
    request.pathMustExist = true;
    const std::optional<FileDialogResult> chosen = ShowFileDialog(request);
    if (!chosen)
        return std::nullopt;
    QString path = chosen->path;
    if (QFileInfo(path).suffix().isEmpty())
        path += QLatin1Char('.') + suffix;
    return path;
}

} // namespace

TFormReportPrint::TFormReportPrint(TDMCuts& cuts, QObject* parent) : QObject(parent), FCuts(cuts)
{
    setObjectName(QStringLiteral("FormReportPrint"));
}

TFormReportPrint::~TFormReportPrint() = default;

void TFormReportPrint::SetHasPrinterForTesting(std::function<bool()> hasPrinter)
{
    HasPrinterCheck() = std::move(hasPrinter);
}

void TFormReportPrint::PrintReport(const TCut& Value, bool DoPrint)
{
    TDMSpices& spices = FCuts.DMCutsSpices();
    spices.CloneSpices();
    const CursorKeeper keeper(spices);

    FTitle = QStringLiteral("Расчет доначисления: %1, %2").arg(Value.Ticket().Customer(), Value.Location().Forestry());
    const ChargeReport report = ChargeReport::FromTables(FCuts.CutsTable().Cursor(), *spices.SpicesClone());
    const std::vector<LaidOutPage> pages = LayOutReport(report);
    if (DoPrint)
        Print(pages);
    else
        Preview(report, pages);
}

void TFormReportPrint::Print(const std::vector<LaidOutPage>& pages)
{
    if (!HasPrinter()) {
        ShowError(QStringLiteral("В системе не установлен ни один принтер, печать невозможна.\n"
                                 "Установите принтер или сохраните отчет в PDF из окна просмотра."),
                  QStringLiteral("Ошибка печати"));
        return;
    }
    QPrinter printer(QPrinterInfo::defaultPrinter(), QPrinter::HighResolution);
    SetA4FullPage(printer);
    printer.setDocName(FTitle);
    QPrintDialog dialog(&printer, QApplication::activeWindow());
    dialog.setObjectName(QStringLiteral("PrintDialog"));
    if (dialog.exec() != QDialog::Accepted)
        return;
    PaintReportPages(printer, pages);
}

void TFormReportPrint::Preview(const ChargeReport& report, const std::vector<LaidOutPage>& pages)
{
    QPrinter printer(QPrinter::HighResolution);
    SetA4FullPage(printer);
    printer.setDocName(FTitle);
    QPrintPreviewDialog dialog(&printer, QApplication::activeWindow());
    dialog.setObjectName(QStringLiteral("PreviewDialog"));
    dialog.setWindowTitle(QStringLiteral("Просмотр: ") + FTitle);
    connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&pages](QPrinter* target) {
        try {
            PaintReportPages(*target, pages);
        } catch (const Error& error) {
            ShowError(error.Message());
        }
    });

    int toolBarWidth = 0;
    if (auto* bar = dialog.findChild<QToolBar*>()) {
        bar->addSeparator();
        QAction* pdf = bar->addAction(ExportPdfTitle + QStringLiteral(" ..."));
        pdf->setObjectName(QStringLiteral("ExportPdfAction"));
        connect(pdf, &QAction::triggered, &dialog, [this, &pages] { ExportPdf(pages); });
        QAction* rtf = bar->addAction(ExportRtfTitle + QStringLiteral(" ..."));
        rtf->setObjectName(QStringLiteral("ExportRtfAction"));
        connect(rtf, &QAction::triggered, &dialog, [this, &report] { ExportRtf(report); });
        toolBarWidth = bar->sizeHint().width();
    }
    // The dialog fits the page into its width when it opens; the report is read at 100 %.
    if (auto* widget = dialog.findChild<QPrintPreviewWidget*>()) {
        QTimer::singleShot(0, widget, [widget] {
            widget->setZoomMode(QPrintPreviewWidget::CustomZoom);
            widget->setZoomFactor(1.0);
        });
    }
    // Wide enough for every tool bar button and a page at 100 %, as far as the screen allows.
    QSize size(std::max(900, toolBarWidth + 40), 1000);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableGeometry().size());
    dialog.resize(size);
    dialog.exec();
}

void TFormReportPrint::ExportPdf(const std::vector<LaidOutPage>& pages)
{
    const std::optional<QString> path =
        AskExportFile(QStringLiteral("ExportPdfDlg"), ExportPdfTitle, QStringLiteral("Расчет доначисления.pdf"),
                      QStringLiteral("Файлы PDF (*.pdf)|*.pdf"), QStringLiteral("pdf"));
    if (!path)
        return;
    try {
        WriteFileChecked(*path, ReportPdf(pages, FTitle));
    } catch (const Error& error) {
        ShowError(error.Message(), QStringLiteral("Ошибка экспорта"));
    }
}

void TFormReportPrint::ExportRtf(const ChargeReport& report)
{
    const std::optional<QString> path =
        AskExportFile(QStringLiteral("ExportRtfDlg"), ExportRtfTitle, QStringLiteral("Расчет доначисления.rtf"),
                      QStringLiteral("Документы RTF (*.rtf)|*.rtf"), QStringLiteral("rtf"));
    if (!path)
        return;
    try {
        WriteFileChecked(*path, ReportRtf({report}));
    } catch (const Error& error) {
        ShowError(error.Message(), QStringLiteral("Ошибка экспорта"));
    }
}

void PrintCut(bool DoPrint)
{
    if (!DMCuts || !FormReportPrint)
        return;
    TCut cut;
    if (!DMCuts->GetCut(cut))
        return;
    FormReportPrint->PrintReport(cut, DoPrint);
}

} // namespace stumpex
