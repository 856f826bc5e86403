#pragma once

#include <QFont>
#include <QMainWindow>

#include <cstdint>
#include <functional>
#include <memory>

class QAction;
class QLabel;
class QDragEnterEvent;
class QDropEvent;
class QMenu;
class QSplitter;
class QStatusBar;

namespace stumpex {

class DataGrid;
class DataTable;
class DocumentGuard;
class DocumentHistory;
class DocumentRecovery;
struct LockEnvironment;
struct RecoveryCopy;
class TRecentDocuments;
class TStxOptions;

// The main window of the program: the cuts of the open document above, the species lines of
// the current cut below, and every command in the menu bar and the tool bar. The window holds
// no document data; it drives the cuts module (DMCuts) and reads its state in UpdateView.
//
// Every command runs inside RunCommand: an error that the command does not handle itself ends
// the command in an error box, so no exception ever leaves an event handler.
class TFormMain : public QMainWindow
{
    Q_OBJECT

public:
    // Needs DMCuts (and, for the hidden catalog commands, DMForestry) and the PathFinder.
    explicit TFormMain(QWidget* parent = nullptr);
    ~TFormMain() override;

    // The window's face (its grids, tool bar and status bar) and the menus' face: named here so
    // that the start can load them ahead of the window (FontWarmup).
    static QFont WindowFont();
    static QFont MenuFont();

    // Commands, named after what they do; menu items and tool bar buttons run the same action.
    QAction* FileCreate = nullptr;
    QAction* FileOpen = nullptr;
    QAction* FileSave = nullptr;
    QAction* FileSaveAs = nullptr;
    QAction* FileClose = nullptr;
    QAction* FileExport = nullptr;
    QAction* FileSummary = nullptr;
    QAction* FileImport = nullptr;
    QAction* FileSpices = nullptr;
    QAction* FileCompress = nullptr;
    QAction* FilePreview = nullptr;
    QAction* FilePrint = nullptr;
    QAction* FileExit = nullptr;
    QAction* EditUndo = nullptr;
    QAction* EditRedo = nullptr;
    QAction* EditCut = nullptr;
    QAction* EditDelete = nullptr;
    QAction* InsertCut = nullptr;
    QAction* ServiceOptions = nullptr;
    QAction* HelpContent = nullptr;
    QAction* HelpAbout = nullptr;

    // "Последние документы" in the "Файл" menu: one item a document, most recent first.
    QMenu* RecentMenu = nullptr;

    DataGrid* MasterGrid = nullptr;
    DataGrid* DetailsGrid = nullptr;
    QSplitter* GridsSplitter = nullptr;

    // Applies the visibility and enabling rules to the document state.
    void UpdateView();
    // A document is open and the upper grid shows its current cut.
    bool HasShownCut() const;
    // Says in the status bar that the cut just stored (the current one) is hidden by the list's
    // filter, or takes such a note away when the filter shows it. The note goes by itself once it
    // is no longer true: the filter shows the cut, the cut is deleted, the document is closed.
    void TellIfFilterHidesCurrentCut();
    // Where the cuts table presents the cut with this ID; -1 when it has none.
    static int PresentedRowOf(DataTable& cuts, std::int32_t id);

    // Opens the document named on the program's command line, as "Открыть ..." opens a chosen
    // file. A document that can't be read is reported as "Открыть ..." reports it, and the
    // window stays with no document open.
    void OpenDocumentAtStart(const QString& AFileName);

    // Shows a cut of a document, for the summary of many documents: the document is opened as
    // "Открыть ..." opens it (asking first about unsaved changes of the one open), unless it is
    // the one open already, and the cut with that ID becomes current in the list of cuts.
    void ShowDocumentCut(const QString& AFileName, std::int32_t AID);

    // Handlers of the commands that come with the cut dialog, the report and the catalog viewer;
    // until they are set the commands exist with their enabling rules and do nothing.
    std::function<void()> InsertCutHandler;
    std::function<void()> EditCutHandler;
    std::function<void(bool DoPrint)> PrintCutHandler;
    std::function<void()> CatalogViewerHandler;

    // Offers, in one window, the recovery copies that programs which ended without saving left in
    // the user's data folder (or, at an end by a signal with no room there, beside a recent
    // document or in the temporary folder): "Восстановить" opens the chosen copy as the changed
    // document it was, "Удалить" deletes the chosen copies, "Позже" keeps them for the next start.
    // Returns whether a copy was restored.
    bool OfferRecovery();
    // What the program does once its window shows: the recovery copies are offered first, and the
    // document named at start (none: empty) is opened after that window is closed, so that no two
    // questions stand on the screen at once. A copy restored is the document the user chose to go
    // on with: the one named is then not opened over it.
    void Begin(const QString& ADocument);
    // The program is told to end by ASignal and nobody is there to answer (the session ends,
    // `kill`): nothing is asked; changes not saved go into a recovery copy now, which the next start
    // offers. The lock goes with the window, as at any end. Returns what to tell on standard error
    // when the copy could not go where it always goes (see DocumentRecovery::KeepChanges).
    QString EndWithoutAsking(int ASignal);
    // Who this program is to other programs that open the same documents, whether a process
    // runs, and the clock of the recovery copies: the system's unless a test gives its own.
    void SetLockEnvironment(const LockEnvironment& AEnvironment);
    DocumentGuard& Guard() const { return *FGuard; }
    DocumentRecovery& Recovery() const { return *FRecovery; }
    // The steps of the open document, for "Отменить" and "Вернуть"; every command that changes
    // the document records its step here.
    DocumentHistory& History() const { return *FHistory; }
    // "только чтение" in the status bar, shown while the document is open read-only.
    QLabel* ReadOnlyLabel = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    // A ".stx" file dropped on the window opens as "Открыть ..." opens it.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void CreateActions();
    void CreateMenus();
    void CreateToolBar();
    void CreateGrids();
    void RestoreLayout();
    // "Отменить" and "Вернуть" (MainHistory.cpp).
    void CreateHistory();
    void UpdateHistoryView();
    void StepBack(bool AUndo);
    void SaveLayout();

    // Runs a command; an error it does not catch is shown in the error box.
    void RunCommand(const std::function<void()>& command);

    // Asks to save unsaved changes and closes the document. Returns false when the calling
    // command must stop: the user cancelled, or the save they asked for did not happen.
    bool CloseDocument();
    // Opens a document in place of the open one. A file that can't be read, or is no document, is
    // refused before the open document is given up. A document that fails part way is shown
    // unnamed with what was read (AShowWhatWasRead) or not at all, and the error says which.
    void OpenDocument(const QString& AFileName, bool AShowWhatWasRead = true);
    // Saves under the current name, or asks for one. Returns false when the document was not
    // saved (an error, or the save dialog cancelled).
    bool SaveDocument();
    // Asks for a name and saves; false when cancelled. A failure to write throws.
    bool SaveAs();

    // The recent documents: the menu follows the list; a document opened or saved under a name
    // goes to the top of it (a settings file that can't be written is reported, the document
    // stays open).
    void CreateRecentMenu();
    void UpdateRecentMenu();
    void RememberDocument(const QString& AFileName);
    void OnRecentDocument(const QString& AFileName);

    // The lock, read-only mode, the check before a save and the recovery copies (MainSharing.cpp).
    void UpdateSharingView();
    bool RestoreCopy(const RecoveryCopy& ACopy);

    void OnFileCreate();
    void OnFileOpen();
    void OnFileExit();
    void OnEditDelete();
    void OnFileExport();
    void OnFileSummary();
    void OnFileImport();
    void OnFileCompress();
    // Saves the forest types into the user's data folder and says where.
    void SaveForestTypes();
    void OnHelpContent();
    void OnHelpAbout();
    void OnServiceOptions();

    // Takes the note of TellIfFilterHidesCurrentCut away once it is no longer true.
    void RefreshHiddenCutNote();

    std::unique_ptr<TStxOptions> FOptions;
    std::unique_ptr<TRecentDocuments> FRecent;
    // The cut the status bar says the filter hides (0: no such note).
    std::int32_t FHiddenCutID = 0;
    QString FHiddenCutNote;
    std::unique_ptr<DocumentGuard> FGuard;
    DocumentRecovery* FRecovery = nullptr;
    DocumentHistory* FHistory = nullptr;
};

extern TFormMain* FormMain;

} // namespace stumpex
