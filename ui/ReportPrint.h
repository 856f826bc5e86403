#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QPrinter;
class QWidget;

namespace stumpex {

class ChargeReport;
class TCut;
class TDMCuts;
struct LaidOutPage;
struct ReportOmission;

// The report holder: prints or previews the charge report of the current cut of the open
// document, or of several cuts at once, each on new pages. It is never shown itself; the preview
// is Qt's print preview with the report's own print button and two more, export to PDF and to RTF.
//
// "Печать ..." and the preview's print button open the same print dialog, which always offers
// printing into a PDF file, also where no printer is set up. Making the pages of many cuts shows
// the progress window, whose "Отмена" stops before anything is printed or written. A cut whose
// report can't be made is left out and named once the pages are made; the others go on.
class TFormReportPrint : public QObject
{
    Q_OBJECT

public:
    // Reads the document through `cuts` (DMCuts in the program).
    explicit TFormReportPrint(TDMCuts& cuts, QObject* parent = nullptr);
    ~TFormReportPrint() override;

    // The report of the current cut: printed through the print dialog when DoPrint, otherwise
    // shown in the preview. `Value` is the record just read from the current cut; the report reads
    // the same cut's row and lines. The species grid keeps its current line, also when printing
    // fails.
    void PrintReport(const TCut& Value, bool DoPrint);

    // The reports of the cuts at these rows of the cuts table, in this order, in one preview or
    // one print job.
    void PrintReports(const std::vector<int>& rows, bool DoPrint);

    // Tests replace the check for an installed printer (the machine's own printers otherwise).
    static void SetHasPrinterForTesting(std::function<bool()> hasPrinter);

private:
    struct Job;
    void Run(Job& job, bool DoPrint);
    // Lays out the pages of every cut of the job (with the progress window); false when the user
    // stopped it or no cut could be reported.
    bool MakePages(Job& job, QWidget* parent);
    void Print(Job& job, QWidget* parent);
    void ExportPdf(const Job& job);
    void ExportRtf(Job& job);
    void TellOmissions(const std::vector<ReportOmission>& omissions, std::size_t cuts);
    // Throws Error when the file to write is the open document's own.
    void RefuseOverDocument(const QString& AOutput) const;

    TDMCuts& FCuts;
};

extern TFormReportPrint* FormReportPrint;

// What the main window's "Печать ..." and "Просмотр ..." run: the reports of the cuts selected in
// the list when there are several, of all the cuts the list shows when none is selected, and else
// of the current cut; printed when DoPrint, previewed otherwise. Nothing when the document has no
// current cut.
void PrintCut(bool DoPrint);

} // namespace stumpex
