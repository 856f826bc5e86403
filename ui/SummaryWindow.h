#pragma once

#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>

class QLabel;
class QListWidget;
class QPushButton;
class QTabWidget;

namespace stumpex {

class DataGrid;
class DataSource;
class TCutsSummary;

// The summary of many documents in a window of its own: which documents it holds (and which were
// left out, with the reason), then its three tables as grids with footer sums, sorting and the
// filter row - every cut, the totals by enterprise and district, the totals by species - and
// "Экспорт ..." to a workbook or a text file, as stumpex-cli summary writes them. A cut's row
// opened (double click, Enter) asks the main window to open its document at that cut.
//
// The window is not modal: the main window stays at hand beside it. It remembers its placement in
// the settings file, section "FormSummary".
class TFormSummary : public QWidget
{
    Q_OBJECT

public:
    TFormSummary(std::unique_ptr<TCutsSummary> summary, QWidget* owner = nullptr);
    ~TFormSummary() override;

    TCutsSummary& Summary() const { return *FSummary; }

    // Opens a cut in the main window: the document's file and the cut's ID.
    std::function<void(const QString& fileName, std::int32_t id)> OpenCutHandler;

    QListWidget* DocumentsList = nullptr;
    QLabel* TotalL = nullptr;
    QTabWidget* Pages = nullptr;
    DataGrid* CutsGrid = nullptr;
    DataGrid* TotalsGrid = nullptr;
    DataGrid* SpeciesGrid = nullptr;
    QPushButton* ExportBtn = nullptr;
    QPushButton* CloseBtn = nullptr;

    // Opens the cut of a row of the list of cuts (a row of the table, as the grid names rows).
    void OpenCutOfRow(int row);
    // "Экспорт ...": asks for a file and writes the summary into it.
    void Export();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void FillDocuments();

    std::unique_ptr<TCutsSummary> FSummary;
    std::unique_ptr<DataSource> FCutsSource;
    std::unique_ptr<DataSource> FTotalsSource;
    std::unique_ptr<DataSource> FSpeciesSource;
};

// The summary window's command: asks for documents (several files, or a whole folder), reads them
// with the progress window, and shows the window, placed where it was last. When no document can
// be read, an error box lists why and no window opens. Returns the window, owned by itself (it
// goes when it is closed), or null.
TFormSummary* ShowSummary(QWidget* owner, const std::function<void(const QString&, std::int32_t)>& openCut);

} // namespace stumpex
