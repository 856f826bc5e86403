#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <vector>

class QPrinter;

namespace stumpex {

class ChargeReport;
class TCut;
class TDMCuts;
struct LaidOutPage;

// The report holder: prints or previews the charge report of the current cut of the open
// document. It is never shown itself; the preview is Qt's print preview dialog with two more
// actions, export to PDF and to RTF.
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

    // Titles of the preview's export actions and of their file dialogs.
    static const QString ExportPdfTitle;
    static const QString ExportRtfTitle;

    // Tests replace the check for an installed printer (the machine's own printers otherwise).
    static void SetHasPrinterForTesting(std::function<bool()> hasPrinter);

private:
    void Print(const std::vector<LaidOutPage>& pages);
    void Preview(const ChargeReport& report, const std::vector<LaidOutPage>& pages);
    void ExportPdf(const std::vector<LaidOutPage>& pages);
    void ExportRtf(const ChargeReport& report);

    TDMCuts& FCuts;
    QString FTitle;
};

extern TFormReportPrint* FormReportPrint;

// What the main window's "Печать ..." and "Просмотр ..." run: the current cut's report, printed
// when DoPrint, previewed otherwise; nothing when the document has no current cut.
void PrintCut(bool DoPrint);

} // namespace stumpex
