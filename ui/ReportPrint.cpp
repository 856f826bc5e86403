/*
 * Turns cuts chosen in the main list into charge reports laid out as pages, then shows them in the
 * preview or sends them straight to the print dialog. A Job carries the rows, the title and, once
 * made, the pages and the reports, so the preview, its print button and both exports all work from
 * one set of made pages. Run saves the species cursor for as long as any of this lasts and chooses
 * between printing and the preview. Printing into a PDF file goes through the checked file write
 * and, when no pages are made yet, lays them out while writing instead of keeping them. PrintCut
 * decides which rows to report on from the list's selection.
 */
#include "ui/ReportPrint.h"

#include "config/PathFinder.h"
#include "data/CutItems.h"
#include "data/SpicesItems.h"
#include "model/Cut.h"
#include "platform/text/FileWrite.h"
#include "platform/text/MessageBoxes.h"
#include "platform/text/SameFile.h"
#include "platform/values/Error.h"
#include "platform/widgets/DataGrid.h"
#include "platform/widgets/FileDialogs.h"
#include "report/ChargeReport.h"
#include "report/CutReports.h"
#include "report/ReportLayout.h"
#include "report/ReportPainter.h"
#include "report/ReportRtf.h"
#include "report/ReportTypeface.h"
#include "ui/FileFolders.h"
#include "ui/Main.h"
#include "ui/ReportPreview.h"
#include "ui/WorkProgressDialog.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include <climits>
#include <optional>

namespace stumpex {

// PrintCut does nothing while this is null.
TFormReportPrint* FormReportPrint = nullptr;

namespace {

const QString PrintErrorCaption = QStringLiteral("Ошибка печати");
const QString MakingPagesText = QStringLiteral("Подготовка отчета ...");

std::function<bool()>& HasPrinterCheck()
{
    // A function-local static, so the override exists before any test sets it; when it is empty,
    // HasPrinter asks Qt instead.
    static std::function<bool()> check;
    return check;
}

bool HasPrinter()
{
    if (HasPrinterCheck())
        return HasPrinterCheck()();
    // Without an override, a printer is there when Qt lists at least one printer name.
    return !QPrinterInfo::availablePrinterNames().isEmpty();
}

// Returns the species lines module to its remembered line when the report is done, also when
// making it failed.
class CursorKeeper
{
public:
    // Saving in the constructor and restoring in the destructor brings the cursor back when a
    // WorkCanceled or an Error leaves Run too; copying is deleted so the restore runs once.
    explicit CursorKeeper(TDMSpices& spices) : FSpices(spices) { FSpices.SaveCursor(); }
    ~CursorKeeper() { FSpices.RestoreCursor(); }
    CursorKeeper(const CursorKeeper&) = delete;
    CursorKeeper& operator=(const CursorKeeper&) = delete;

private:
    TDMSpices& FSpices;
};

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
    // Only a name with no suffix at all gets one: "Отчет" becomes "Отчет.pdf", while "Отчет.txt"
    // is kept as typed.
    if (QFileInfo(path).suffix().isEmpty())
        path += QLatin1Char('.') + suffix;
    return path;
}

// Where printing into a file proposes to put the PDF: the folder of the last export.
QString ProposedPdfFile()
{
    // Without PathFinder there is no ini file to read the export folder from, so the desktop
    // documents folder is proposed.
    const QString folder = PathFinder ? FileFolders(PathFinder->IniFile()).Folder(FileFolders::Exports)
                                      : FileFolders::DesktopDocumentsFolder();
    return QDir(folder).filePath(QStringLiteral("Расчет доначисления.pdf"));
}

// The pages the print dialog asked for: all, or those from … to.
class PageRange
{
public:
    explicit PageRange(const QPrinter& printer)
    {
        // Only a page range with a positive start narrows the pages; a zero end means to the last
        // page, so from 3 to 0 prints pages 3 to INT_MAX.
        if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
            FFrom = printer.fromPage();
            FTo = printer.toPage() > 0 ? printer.toPage() : INT_MAX;
        }
    }
    // Counts the page; true when it is to be printed.
    bool Take() { return ++FPage >= FFrom && FPage <= FTo; }

private:
    int FFrom = 1;
    int FTo = INT_MAX;
    int FPage = 0;
};

} // namespace

// Pages and Reports are filled together by MakePages: Reports feeds the RTF export, Pages the
// preview, the printer and the PDF export.
struct TFormReportPrint::Job
{
    std::vector<int> Rows;
    QString Title;
    // Made once, for the preview and for a printer; printing into a file sets the pages as it
    // writes them when they are not made yet.
    bool PagesMade = false;
    std::vector<LaidOutPage> Pages;
    std::vector<ChargeReport> Reports;
};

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
    Job job;
    // The row is the cuts table's current record; Value only gives the title.
    job.Rows.push_back(FCuts.CutsTable().Cursor().RecNo());
    job.Title =
        QStringLiteral("Расчет доначисления: %1, %2").arg(Value.Ticket().Customer(), Value.Location().Forestry());
    Run(job, DoPrint);
}

void TFormReportPrint::PrintReports(const std::vector<int>& rows, bool DoPrint)
{
    if (rows.empty())
        return;
    Job job;
    job.Rows = rows;
    job.Title = QStringLiteral("Расчет доначислений (лесосек: %1)").arg(rows.size());
    Run(job, DoPrint);
}

void TFormReportPrint::Run(Job& job, bool DoPrint)
{
    TDMSpices& spices = FCuts.DMCutsSpices();
    // The keeper is made after the clone and lives until Run returns, which includes the whole
    // modal preview, so the cursor is restored only after the preview closes.
    spices.CloneSpices();
    const CursorKeeper keeper(spices);
    QWidget* parent = QApplication::activeWindow();
    if (DoPrint) {
        Print(job, parent);
        return;
    }
    if (!MakePages(job, parent))
        return;
    PreviewActions actions;
    // The actions hold job by reference; this holds because ShowReportPreview is modal and returns
    // before job goes out of scope.
    actions.Print = [this, &job](QWidget* previewWindow) { Print(job, previewWindow); };
    actions.ExportPdf = [this, &job] { ExportPdf(job); };
    actions.ExportRtf = [this, &job] { ExportRtf(job); };
    ShowReportPreview(parent, job.Title, job.Pages, actions);
}

bool TFormReportPrint::MakePages(Job& job, QWidget* parent)
{
    // Made pages are reused, so printing from the preview does not lay them out again.
    if (job.PagesMade)
        return true;
    std::vector<ReportOmission> omissions;
    try {
        const WorkProgressDialog progress(parent, MakingPagesText, WorkProgressDialog::Cancel::Offered);
        const CutReportReader reader(FCuts);
        ReportTypesetter typesetter;
        // ForEachReport hands over each report it could make and returns the rows it left out;
        // each report is laid out into pages and also kept for the RTF export.
        omissions = ForEachReport(reader, job.Rows, [&](const ChargeReport& report) {
            typesetter.LayOut(report, [&job](LaidOutPage&& page) { job.Pages.push_back(std::move(page)); });
            job.Reports.push_back(report);
        });
    } catch (const WorkCanceled&) {
        // Partial pages are dropped so that a later call starts from no pages, with PagesMade
        // still false.
        job.Pages.clear();
        job.Reports.clear();
        return false;
    }
    TellOmissions(omissions, job.Rows.size());
    // When every row was left out there is nothing to show, so Run opens no preview.
    job.PagesMade = !job.Reports.empty();
    return job.PagesMade;
}

void TFormReportPrint::Print(Job& job, QWidget* parent)
{
    // Without a printer the dialog opens on printing into a PDF file, which is always there.
    const bool hasPrinter = HasPrinter();
    // A null QPrinterInfo is used when there is no printer; the PDF output format then keeps the
    // dialog usable.
    QPrinter printer(hasPrinter ? QPrinterInfo::defaultPrinter() : QPrinterInfo(), QPrinter::HighResolution);
    if (!hasPrinter || printer.outputFormat() == QPrinter::PdfFormat) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(ProposedPdfFile());
    }
    printer.setFullPage(true);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setDocName(job.Title);
    if (!printer.isValid()) {
        ShowError(QStringLiteral("Печать невозможна: не удается подготовить ни принтер, ни печать в файл PDF."),
                  PrintErrorCaption);
        return;
    }
    QPrintDialog dialog(&printer, parent);
    dialog.setObjectName(QStringLiteral("PrintDialog"));
    dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    // The page count is only known once pages are made; otherwise the dialog's range is left
    // unbounded.
    if (job.PagesMade)
        dialog.setMinMax(1, static_cast<int>(job.Pages.size()));
    if (dialog.exec() != QDialog::Accepted)
        return;

    try {
        PageRange range(printer);
        // A PDF format with an empty file name is not writing into a file, so it goes the printer
        // way.
        const bool intoFile = printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty();
        if (intoFile) {
            RefuseOverDocument(printer.outputFileName());
            // A PDF file is written as every file is: through the checked write, which leaves an
            // old file as it was when anything fails or the user stops.
            std::vector<ReportOmission> omissions;
            WriteFileChecked(printer.outputFileName(), [&](QIODevice& out) {
                ReportTypesetter typesetter;
                ReportPdfStream pdf(out, job.Title, typesetter.Typeface());
                // Pages made earlier are filtered by the range; otherwise pages are laid out and
                // written one at a time and never kept in job, so PagesMade stays false.
                if (job.PagesMade) {
                    for (const LaidOutPage& page : job.Pages)
                        if (range.Take())
                            pdf.Add(page);
                } else {
                    const WorkProgressDialog progress(parent, MakingPagesText, WorkProgressDialog::Cancel::Offered);
                    const CutReportReader reader(FCuts);
                    omissions = ForEachReport(reader, job.Rows, [&](const ChargeReport& report) {
                        typesetter.LayOut(report, [&](LaidOutPage&& page) {
                            if (range.Take())
                                pdf.Add(page);
                        });
                    });
                    // With every row left out the throw makes the checked write fail, so no empty
                    // PDF replaces an existing file; the message is shown by the Error handler
                    // below.
                    if (omissions.size() == job.Rows.size())
                        throw Error(omissions.size() == 1 ? omissions.front().Message : OmissionsText(omissions, 20));
                }
                pdf.Finish();
            });
            // Reached only after a successful write, so rows left out of a written PDF are told
            // afterwards.
            TellOmissions(omissions, job.Rows.size());
            return;
        }
        // A printer gets the pages once they are all made: what the user stops never reaches it.
        if (!MakePages(job, parent))
            return;
        const ReportTypeface typeface;
        ReportPageWriter writer(printer, typeface);
        for (const LaidOutPage& page : job.Pages)
            if (range.Take())
                writer.Add(page);
        writer.Finish();
    } catch (const WorkCanceled&) {
        return;
    } catch (const Error& error) {
        ShowError(error.Message(), PrintErrorCaption);
    }
}

void TFormReportPrint::RefuseOverDocument(const QString& AOutput) const
{
    // A report written over the document's own file would leave the report and no document.
    if (!FCuts.NoName())
        RefuseOutputThatIsInput(AOutput, {FCuts.FileName()});
}

// One cut: its own message as an error; every cut left out: the whole list as an error; only some:
// the list as a warning, since a report was still made.
void TFormReportPrint::TellOmissions(const std::vector<ReportOmission>& omissions, std::size_t cuts)
{
    if (omissions.empty())
        return;
    // With one cut, an omission means the report is empty, so its single message says it all.
    if (cuts == 1) {
        ShowError(omissions.front().Message);
        return;
    }
    if (omissions.size() == cuts) {
        ShowError(OmissionsText(omissions, 20));
        return;
    }
    MessageRequest request;
    request.icon = MessageIcon::Warning;
    request.caption = QStringLiteral("Отчет");
    request.text = OmissionsText(omissions, 20);
    ShowMessage(request);
}

// Writes job.Pages as they are; it is reached only from the preview, which opens only once pages
// are made.
void TFormReportPrint::ExportPdf(const Job& job)
{
    const std::optional<QString> path =
        AskExportFile(QStringLiteral("ExportPdfDlg"), ExportPdfTitle, QStringLiteral("Расчет доначисления.pdf"),
                      QStringLiteral("Файлы PDF (*.pdf)|*.pdf"), QStringLiteral("pdf"));
    if (!path)
        return;
    try {
        RefuseOverDocument(*path);
        WriteFileChecked(*path, [&job](QIODevice& out) {
            const ReportTypeface typeface;
            ReportPdfStream pdf(out, job.Title, typeface);
            for (const LaidOutPage& page : job.Pages)
                pdf.Add(page);
            pdf.Finish();
        });
    } catch (const Error& error) {
        ShowError(error.Message(), QStringLiteral("Ошибка экспорта"));
    }
}

// The RTF is written from the kept reports, not from the laid-out pages, and every report is
// exported without regard to any page range.
void TFormReportPrint::ExportRtf(Job& job)
{
    const std::optional<QString> path =
        AskExportFile(QStringLiteral("ExportRtfDlg"), ExportRtfTitle, QStringLiteral("Расчет доначисления.rtf"),
                      QStringLiteral("Документы RTF (*.rtf)|*.rtf"), QStringLiteral("rtf"));
    if (!path)
        return;
    try {
        RefuseOverDocument(*path);
        WriteFileChecked(*path, [&job](QIODevice& out) {
            ReportRtfStream rtf(out);
            for (const ChargeReport& report : job.Reports)
                rtf.Add(report);
            rtf.Finish();
        });
    } catch (const Error& error) {
        ShowError(error.Message(), QStringLiteral("Ошибка экспорта"));
    }
}

void PrintCut(bool DoPrint)
{
    if (!DMCuts || !FormReportPrint)
        return;
    // Several cuts selected in the list: those; none selected: every cut the list shows (its
    // filter and order); one: the current cut, as the command always did.
    if (FormMain && FormMain->MasterGrid) {
        const DataGrid& grid = *FormMain->MasterGrid;
        std::vector<int> rows = grid.SelectedRows();
        // No selection while the list has a current row means every row the list shows, taken as
        // model rows in shown order: three shown rows give three rows and PrintReports.
        if (rows.empty() && grid.CurrentRow() >= 0) {
            for (int shown = 0; shown < grid.ShownRowCount(); ++shown)
                rows.push_back(grid.ModelRow(shown));
        }
        // A single selected row that is the current one falls through to the single-cut path, the
        // same as selecting nothing in a list showing one row.
        if (rows.size() > 1 || (rows.size() == 1 && rows.front() != grid.CurrentRow())) {
            FormReportPrint->PrintReports(rows, DoPrint);
            return;
        }
    }
    TCut cut;
    // GetCut failing, for example with no current cut, prints nothing.
    if (!DMCuts->GetCut(cut))
        return;
    FormReportPrint->PrintReport(cut, DoPrint);
}

} // namespace stumpex
