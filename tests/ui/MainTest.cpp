/*
 * Drives the main window through its actions, keyboard keys and two grids, and checks what the
 * user would see: which commands are enabled, the rows and footer totals shown, and the questions
 * and file dialogs that come up. Message boxes are answered from a `MessageScript` and file
 * dialogs from a `FileDialogRecorder`, which also records each dialog request. Each test works on
 * the window `FWindow`, the temporary folder `FTemp` and the global `DMCuts` data module, all from
 * `MainWindowFixture`. The usual order is to trigger `FileCreate` first, add cuts through
 * `DMCuts->AddCut`, then call `UpdateView` so the grids and command states catch up. Tests that
 * need the forestry catalogs point the global `DMForestry` at a local object and clear it on every
 * way out.
 */
#include "MainWindowFixture.h"
#include "support/TestSupport.h"

#include "config/PathFinder.h"
#include "data/CutItems.h"
#include "data/ForestryItems.h"
#include "data/SpicesItems.h"
#include "model/Cut.h"
#include "platform/table/DataTable.h"
#include "platform/table/TableFile.h"
#include "platform/widgets/DataGrid.h"
#include "platform/widgets/FileDialogs.h"
#include "platform/text/MessageBoxes.h"
#include "ui/Main.h"
#include "ui/ProgramIdentity.h"

#include <QAction>
#include <QLineEdit>
#include <QKeySequence>
#include <QTest>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QCloseEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QSettings>
#include <QGuiApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTableView>
#include <QSplitter>
#include <QStatusBar>

#include <gtest/gtest.h>

#include <unistd.h>

#include <deque>
#include <memory>
#include <vector>

using namespace stumpex;
using stumpex::test::TempFolder;
using namespace Qt::StringLiterals;

namespace {

using ScriptedMessages = stumpex::test::MessageScript;

// Points the desktop's folder names (user-dirs.dirs) at a folder of the test for as long as it lives.
class ScopedXdgConfigHome
{
public:
    // Both the old bytes and whether the variable existed are captured before it is overwritten.
    // This lets the destructor tell a variable set to an empty value from one that was never set.
    explicit ScopedXdgConfigHome(const QString& dir) : FOld(qgetenv("XDG_CONFIG_HOME")), FWasSet(qEnvironmentVariableIsSet("XDG_CONFIG_HOME"))
    {
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir));
    }
    ~ScopedXdgConfigHome()
    {
        // Puts back exactly what was there: a variable that was set, even to nothing, gets its old
        // bytes back, and one that was absent is removed again.
        if (FWasSet)
            qputenv("XDG_CONFIG_HOME", FOld);
        else
            qunsetenv("XDG_CONFIG_HOME");
    }
    // Copying is forbidden, because a copy's destructor would restore the variable a second time,
    // possibly after another scope had changed it.
    ScopedXdgConfigHome(const ScopedXdgConfigHome&) = delete;
    ScopedXdgConfigHome& operator=(const ScopedXdgConfigHome&) = delete;

private:
    // The previous value of XDG_CONFIG_HOME, meaningful only when `FWasSet` is true.
    QByteArray FOld;
    bool FWasSet;
};

// Returns a cut that owns one species line. Callers pass `*CutFor(...)` to `AddCut`, so the
// temporary cut lives until the end of that full expression and is then freed. Its allowed volume,
// actual volume and price feed the charge columns checked in the tests' footers.
std::unique_ptr<TCut> CutFor(const QString& customer, double allowed, double actual, double price)
{
    auto cut = std::make_unique<TCut>();
    cut->Ticket().SetCustomer(customer);
    auto line = std::make_unique<TSpicesItem>();
    line->SetSpices(QStringLiteral("Сосна"));
    line->SetAllowed(allowed);
    line->SetActual(actual);
    line->SetPrice(Money::FromReal(price));
    // The line is moved into the cut, which owns it from here; `line` is null afterwards.
    cut->AddItem(std::move(line));
    return cut;
}

// Adds two helpers to the shared fixture; the window, the temporary folder and the data module it
// uses are set up there.
class MainWindowTest : public stumpex::test::MainWindowFixture
{
protected:
    // Asks the window to close, as the title bar does; true when it agreed.
    bool TryClose()
    {
        // A newly made `QCloseEvent` starts out accepted, so `false` can only mean the window's
        // handler ignored it. The event is sent synchronously, so any question the handler asks is
        // answered by whatever script is alive at the call.
        QCloseEvent event;
        QCoreApplication::sendEvent(FWindow.get(), &event);
        return event.isAccepted();
    }

    // The name is taken as UTF-8 because the document names used are Cyrillic literals.
    QString DocPath(const char* name) const { return FTemp.Path(QString::fromUtf8(name)); }
};

TEST_F(MainWindowTest, AtStartOnlyTheCommandsWithoutADocumentAreEnabled)
{
    TFormMain& w = *FWindow;
    // The window is never shown here, so `isVisibleTo(&w)` checks whether the splitter would be
    // visible with the window, not whether it is on screen.
    EXPECT_FALSE(w.GridsSplitter->isVisibleTo(&w));
    for (QAction* enabled : {w.FileCreate, w.FileOpen, w.FileExit, w.ServiceOptions, w.HelpContent, w.HelpAbout})
        EXPECT_TRUE(enabled->isEnabled()) << enabled->text().toStdString();
    // Every command that needs a document or a current cut is expected disabled before anything is
    // created.
    for (QAction* disabled : {w.FileSave, w.FileSaveAs, w.FileClose, w.FileExport, w.FilePreview, w.FilePrint,
                              w.EditCut, w.EditDelete, w.InsertCut})
        EXPECT_FALSE(disabled->isEnabled()) << disabled->text().toStdString();
}

TEST_F(MainWindowTest, MenusAndToolBarCarryTheCommandsInOrderWithIcons)
{
    TFormMain& w = *FWindow;
    QStringList toolBar;
    // Separators become "|", so one joined string checks both the order of the buttons and where
    // the groups break.
    for (QAction* action : w.findChild<QToolBar*>(QStringLiteral("ActionToolBar1"))->actions())
        toolBar << (action->isSeparator() ? QStringLiteral("|") : action->objectName());
    EXPECT_EQ(toolBar.join(u' '),
              QStringLiteral("FileCreate FileOpen FileSave | FilePrint FilePreview | InsertCut EditCut EditDelete"));
    // An icon counts as present when it renders a non-null 16x16 pixmap, which also catches an
    // icon whose file failed to load.
    for (QAction* withIcon : {w.FileCreate, w.FileOpen, w.FileSave, w.FilePrint, w.FilePreview, w.InsertCut,
                              w.EditCut, w.EditDelete, w.FileExport, w.HelpContent})
        EXPECT_FALSE(withIcon->icon().pixmap(16, 16).isNull()) << withIcon->objectName().toStdString();
    for (QAction* withoutIcon : {w.FileSaveAs, w.FileClose, w.FileExit, w.ServiceOptions, w.HelpAbout})
        EXPECT_TRUE(withoutIcon->icon().isNull()) << withoutIcon->objectName().toStdString();
    // The catalog viewer follows the options in "Сервис"; import and compress stay in no menu.
    for (QAction* menu : w.menuBar()->actions())
        for (QAction* item : menu->menu()->actions())
            EXPECT_FALSE(item == w.FileImport || item == w.FileCompress);
    // The fourth entry of the menu bar is taken to be "Сервис"; reordering the menus breaks this
    // index before the text check.
    const QAction* service = w.menuBar()->actions()[3];
    EXPECT_EQ(service->text(), u"С&ервис"_s);
    EXPECT_EQ(service->menu()->actions(), (QList<QAction*>{w.ServiceOptions, w.FileSpices}));
    EXPECT_TRUE(w.actions().contains(w.FileImport) && w.actions().contains(w.FileCompress));
}

TEST_F(MainWindowTest, CreateAddSaveCloseReopenDeleteAndExit)
{
    TFormMain& w = *FWindow;
    const QString path = DocPath("Акт.stx");

    w.FileCreate->trigger();
    EXPECT_TRUE(w.GridsSplitter->isVisibleTo(&w));
    EXPECT_TRUE(w.InsertCut->isEnabled());
    EXPECT_FALSE(w.EditCut->isEnabled()) << "no cut yet";

    // `AddCut` alone does not refresh the window; `UpdateView` is what enables the cut commands
    // and fills the master grid.
    DMCuts->AddCut(*CutFor(QStringLiteral("ООО «Бор»"), 10, 12, 500));
    DMCuts->AddCut(*CutFor(QStringLiteral("ИП Дубов"), 5, 5, 100));
    w.UpdateView();
    EXPECT_TRUE(w.EditCut->isEnabled());
    EXPECT_TRUE(w.EditDelete->isEnabled());
    EXPECT_EQ(w.MasterGrid->ShownRowCount(), 2);

    {
        // A never-saved document: "Сохранить" asks for a name.
        FileDialogRecorder dialogs({FileDialogResult{path, 0}});
        w.FileSave->trigger();
        ASSERT_EQ(dialogs.Requests().size(), 1u);
        EXPECT_EQ(dialogs.Requests()[0].objectName, QStringLiteral("SaveDlg"));
    }
    EXPECT_TRUE(QFile::exists(path));
    // After a successful save the document counts as unchanged and takes the chosen name, which
    // lets the close below pass without a question.
    EXPECT_FALSE(DMCuts->Changed());
    EXPECT_EQ(DMCuts->FileName(), path);

    {
        ScriptedMessages none;
        w.FileClose->trigger(); // unchanged: nothing to ask
        EXPECT_TRUE(none.Asked().empty());
    }
    EXPECT_FALSE(w.GridsSplitter->isVisibleTo(&w));
    EXPECT_FALSE(w.EditCut->isEnabled()) << "the document is closed";
    // A closed document keeps nothing in memory: its rows went with it, and their room too.
    EXPECT_EQ(DMCuts->CutsTable().TotalCount(), 0);
    EXPECT_EQ(DMCuts->DMCutsSpices().Spices().TotalCount(), 0);
    EXPECT_EQ(DMCuts->CutsTable().MemoryBytes(), 0u);
    EXPECT_EQ(DMCuts->DMCutsSpices().Spices().MemoryBytes(), 0u);

    {
        // The open dialog gets the same path back, so the file just written is reread.
        FileDialogRecorder dialogs({FileDialogResult{path, 0}});
        w.FileOpen->trigger();
    }
    EXPECT_TRUE(DMCuts->Opened());
    EXPECT_EQ(DMCuts->CutsTable().Cursor().RecordCount(), 2);

    {
        // The answers are used in order, one per question. The first delete gets No, the second
        // Cancel, and only the third, Yes, removes the current cut.
        ScriptedMessages answers({MessageButton::No, MessageButton::Cancel, MessageButton::Yes});
        w.EditDelete->trigger();
        w.EditDelete->trigger();
        EXPECT_EQ(DMCuts->CutsTable().Cursor().RecordCount(), 2) << "No and Cancel change nothing";
        EXPECT_FALSE(DMCuts->Changed());
        w.EditDelete->trigger();
        // `back()` is the third question; all three deletes are expected to ask the same text with
        // Cancel as the default.
        EXPECT_EQ(answers.Asked().back().text, QStringLiteral("Удалить запись?"));
        EXPECT_EQ(answers.Asked().back().defaultButton, MessageButton::Cancel);
    }
    EXPECT_EQ(DMCuts->CutsTable().Cursor().RecordCount(), 1);
    EXPECT_TRUE(DMCuts->Changed());

    {
        // Exit asks once; Cancel keeps the program running with the document open.
        ScriptedMessages answers({MessageButton::Cancel});
        w.FileExit->trigger();
        EXPECT_EQ(answers.Asked().size(), 1u);
        // The question names the document's full path, and its default is No, unlike the Cancel
        // default of the delete question.
        EXPECT_EQ(answers.Asked()[0].text, QStringLiteral("Файл %1 не сохранен. Сохранить?").arg(path));
        EXPECT_EQ(answers.Asked()[0].defaultButton, MessageButton::No);
        EXPECT_TRUE(DMCuts->Opened());
        EXPECT_TRUE(DMCuts->Changed());
    }
    {
        // Yes saves under the document's own name, then the window may close.
        ScriptedMessages answers({MessageButton::Yes});
        EXPECT_TRUE(TryClose());
        EXPECT_FALSE(DMCuts->Opened());
    }
    // A separate data module reads the file back, so the check covers what reached the disk, not
    // the window's memory.
    TDMCuts reread;
    reread.LoadFromFile(path);
    EXPECT_EQ(reread.CutsTable().Cursor().RecordCount(), 1);
}

TEST_F(MainWindowTest, TheLowerGridShowsTheLinesOfTheCutPickedAbove)
{
    TFormMain& w = *FWindow;
    w.FileCreate->trigger();
    // This cut gets a second line below, so the lower grid has two rows for it.
    auto first = CutFor(QStringLiteral("Первый"), 10, 12, 500); // 50 a cubic metre, 2 over: 100
    auto extra = std::make_unique<TSpicesItem>();
    extra->SetSpices(QStringLiteral("Граб"));
    extra->SetAllowed(4);
    extra->SetActual(5);
    extra->SetPrice(Money::FromReal(40)); // 10 a cubic metre, 1 over: 10
    first->AddItem(std::move(extra));
    DMCuts->AddCut(*first);
    DMCuts->AddCut(*CutFor(QStringLiteral("Второй"), 5, 6, 50)); // 10 a cubic metre, 1 over: 10
    w.UpdateView();

    // Row 0 of the master grid is the first cut added, "Первый".
    w.MasterGrid->SetCurrentRow(0);
    ASSERT_EQ(w.DetailsGrid->ShownRowCount(), 2);
    // The lines are ordered by species name, so "Граб", added second, comes before "Сосна", added
    // first with the cut.
    EXPECT_EQ(w.DetailsGrid->Model()->index(0, 1).data().toString(), QStringLiteral("Граб")) << "by species name";
    const int toPay = 7; // "К оплате"
    // The footer sums the "К оплате" column of the shown lines: 100 for "Сосна" plus 10 for "Граб"
    // gives 110, formatted with a decimal comma.
    EXPECT_EQ(w.DetailsGrid->FooterText(toPay), QStringLiteral("110,00"));
    // Column 12 of the master grid totals every cut: 110 for the first and 10 for the second gives
    // 120.
    EXPECT_EQ(w.MasterGrid->FooterText(12), QStringLiteral("120,00")) << "the charges of every cut";

    w.MasterGrid->SetCurrentRow(1);
    EXPECT_EQ(w.DetailsGrid->ShownRowCount(), 1);
    EXPECT_EQ(w.DetailsGrid->FooterText(toPay), QStringLiteral("10,00"));
    TCut current;
    // `GetCut` reads the data module's current cut, so this proves that picking a row in the grid
    // moves the module's cursor as well.
    ASSERT_TRUE(DMCuts->GetCut(current));
    EXPECT_EQ(current.Ticket().Customer(), QStringLiteral("Второй"));
}

// The commands of the window that are enabled, by name, in name order.
QStringList EnabledCommands(const TFormMain& w)
{
    QStringList names;
    // `findChildren` searches recursively, so actions owned by menus, the tool bar and the window
    // itself are all counted. Unnamed actions are skipped, and sorting makes the comparison
    // independent of creation order.
    for (const QAction* action : w.findChildren<QAction*>()) {
        if (!action->objectName().isEmpty() && action->isEnabled())
            names << action->objectName();
    }
    names.sort();
    return names;
}

TEST_F(MainWindowTest, EveryCommandIsEnabledExactlyInItsDocumentStates)
{
    TFormMain& w = *FWindow;
    // The always-enabled set includes the commands that no menu shows, so hidden commands are held
    // to the same rule.
    const QStringList always{u"FileCompress"_s, u"FileCreate"_s, u"FileExit"_s, u"FileImport"_s, u"FileOpen"_s,
                             u"FileSpices"_s, u"FileSummary"_s, u"HelpAbout"_s, u"HelpContent"_s,
                             u"ServiceOptions"_s};
    const QStringList document{u"FileClose"_s, u"FileExport"_s, u"FileSave"_s, u"FileSaveAs"_s, u"InsertCut"_s};
    const QStringList cut{u"EditCut"_s, u"EditDelete"_s, u"FilePreview"_s, u"FilePrint"_s};
    // The lambda sorts a copy, leaving the concatenated lists as they are.
    const auto sorted = [](QStringList names) {
        names.sort();
        return names;
    };
    EXPECT_EQ(EnabledCommands(w), sorted(always)) << "no document";

    w.FileCreate->trigger();
    EXPECT_EQ(EnabledCommands(w), sorted(always + document)) << "an open document without cuts";

    DMCuts->AddCut(*CutFor(QStringLiteral("ООО «Бор»"), 10, 12, 500));
    w.UpdateView();
    EXPECT_EQ(EnabledCommands(w), sorted(always + document + cut)) << "a document with a cut";

    // The table still holds the cut, but no row is shown. The cut commands follow the shown rows,
    // so they turn off here and back on when the filter is cleared.
    w.MasterGrid->SetFilterText(0, QStringLiteral("нет такого"));
    EXPECT_EQ(EnabledCommands(w), sorted(always + document)) << "every cut filtered out";
    w.MasterGrid->SetFilterText(0, QString());
    EXPECT_EQ(EnabledCommands(w), sorted(always + document + cut)) << "the filter cleared";

    {
        // No discards the added cut, so the close goes through. The tables are not checked here,
        // only the commands.
        ScriptedMessages answers({MessageButton::No});
        w.FileClose->trigger();
    }
    EXPECT_EQ(EnabledCommands(w), sorted(always)) << "closed, with the rows still in the tables";
}

// Every file dialog of the window, as it is asked for: cancelled, so nothing else happens.
TEST_F(MainWindowTest, EveryFileDialogIsAskedForWhole)
{
    TFormMain& w = *FWindow;
    w.FileCreate->trigger();
    DMCuts->AddCut(*CutFor(QStringLiteral("ООО «Бор»"), 10, 12, 500));
    w.UpdateView();
    // Filters are given as description and pattern pairs, all separated by '|'.
    const QString documents = u"Файлы программы Таксомер (*.stx)|*.stx"_s;
    // The desktop names the user's documents folder: the first dialogs start there.
    const QString home = FTemp.Path(u"Документы"_s);
    ASSERT_TRUE(QDir().mkpath(home));
    // The desktop's folder file sets only `XDG_DOCUMENTS_DIR`, pointing at `home`. The environment
    // override below must exist before the first dialog is asked for, and it lives until the end
    // of the test, so every case sees it.
    FTemp.Write(u"xdg-config/user-dirs.dirs"_s, "XDG_DOCUMENTS_DIR=\"" + home.toUtf8() + "\"\n");
    const ScopedXdgConfigHome xdg(FTemp.Path(u"xdg-config"_s));
    const struct
    {
        QAction* command;
        FileDialogRequest expected;
    } cases[] = {
        {w.FileOpen, {FileDialogKind::Open, u"OpenDLG"_s, {}, home, {}, documents, 0, u"stx"_s, false, true, true}},
        {w.FileSaveAs, {FileDialogKind::Save, u"SaveDlg"_s, {}, home, {}, documents, 0, u"stx"_s, true, true, false}},
        {w.FileExport,
         {FileDialogKind::Save, u"ExportDlg"_s, u"Экспорт доначислений"_s, home, u"Экспорт доначислений.csv"_s,
          u"Файлы CSV (*.csv)|*.csv|Файлы Excel (*.xls)|*.xls|Книга Excel 2007 (*.xlsx)|*.xlsx"_s, 0, u"CSV"_s, true,
          true, false}},
        {w.FileImport,
         {FileDialogKind::Open, u"ImportOpenDlg"_s, u"Открыть файл импорта данных"_s, {}, {}, {}, 0, u"txt"_s, false,
          true, true}},
    };
    for (const auto& c : cases) {
        // A queued `std::nullopt` cancels the dialog, so each command stops after asking and
        // nothing is written.
        FileDialogRecorder dialogs({std::nullopt});
        c.command->trigger();
        ASSERT_EQ(dialogs.Requests().size(), 1u) << c.expected.objectName.toStdString();
        const FileDialogRequest& asked = dialogs.Requests()[0];
        // The trace is opened after the size check, so that check carries the name in its own
        // message instead.
        SCOPED_TRACE(c.expected.objectName.toStdString());
        EXPECT_EQ(asked.kind, c.expected.kind);
        EXPECT_EQ(asked.objectName, c.expected.objectName);
        EXPECT_EQ(asked.title, c.expected.title);
        EXPECT_EQ(asked.initialFolder, c.expected.initialFolder);
        EXPECT_EQ(asked.fileName, c.expected.fileName);
        EXPECT_EQ(asked.filter, c.expected.filter);
        EXPECT_EQ(asked.filterIndex, c.expected.filterIndex);
        EXPECT_EQ(asked.defaultSuffix, c.expected.defaultSuffix);
        EXPECT_EQ(asked.overwritePrompt, c.expected.overwritePrompt);
        EXPECT_EQ(asked.pathMustExist, c.expected.pathMustExist);
        EXPECT_EQ(asked.fileMustExist, c.expected.fileMustExist);
    }
    // A documents folder that is gone gives the home folder.
    ASSERT_TRUE(QDir(home).removeRecursively());
    {
        FileDialogRecorder dialogs({std::nullopt});
        w.FileSaveAs->trigger();
        ASSERT_EQ(dialogs.Requests().size(), 1u);
        // Only the initial folder is checked for the fallback; the rest of the request was covered
        // in the loop above.
        EXPECT_EQ(dialogs.Requests()[0].initialFolder, QDir::homePath());
    }
    // Every dialog in this test was cancelled, so the cut added at the start is still unsaved.
    EXPECT_TRUE(DMCuts->Changed()) << "nothing was saved";
}

TEST_F(MainWindowTest, DialogsStartInTheFoldersLastUsedEvenAfterARestart)
{
    TFormMain& w = *FWindow;
    const QString documents = FTemp.Path(QStringLiteral("акты"));
    const QString exports = FTemp.Path(QStringLiteral("выгрузки"));
    ASSERT_TRUE(QDir().mkpath(documents));
    ASSERT_TRUE(QDir().mkpath(exports));
    w.FileCreate->trigger();
    {
        // The results are used in order: Save As takes the document path and Export takes the list
        // path. This stores two separate last-used folders.
        FileDialogRecorder dialogs({FileDialogResult{documents + u"/акт.stx"_s, 0},
                                    FileDialogResult{exports + u"/список.csv"_s, 0}});
        w.FileSaveAs->trigger();
        w.FileExport->trigger();
    }
    // The window of the next run reads them from the settings file.
    FWindow.reset();
    FWindow = std::make_unique<TFormMain>();
    FormMain = FWindow.get();
    // A document is created first because Save As and Export are disabled without one.
    FWindow->FileCreate->trigger();
    FileDialogRecorder dialogs({std::nullopt, std::nullopt, std::nullopt});
    FWindow->FileOpen->trigger();
    FWindow->FileSaveAs->trigger();
    FWindow->FileExport->trigger();
    ASSERT_EQ(dialogs.Requests().size(), 3u);
    // Open and Save As share the documents folder, while Export keeps its own.
    EXPECT_EQ(dialogs.Requests()[0].initialFolder, documents);
    EXPECT_EQ(dialogs.Requests()[1].initialFolder, documents);
    EXPECT_EQ(dialogs.Requests()[2].initialFolder, exports);
}

// A filter belongs to the document it was typed for: the next document, new or opened, shows all
// its cuts and their total.
TEST_F(MainWindowTest, TheNextDocumentStartsWithoutTheFilterOfTheLast)
{
    TFormMain& w = *FWindow;
    w.FileCreate->trigger();
    DMCuts->AddCut(*CutFor(QStringLiteral("Бор"), 10, 12, 500));
    w.UpdateView();
    // "дубрава" matches no customer, so the only cut is hidden by the filter.
    w.MasterGrid->SetFilterText(0, QStringLiteral("дубрава"));
    ASSERT_EQ(w.MasterGrid->ShownRowCount(), 0);

    {
        // Creating over a changed document asks about saving; No drops the old cut and opens the
        // new document.
        ScriptedMessages dropChanges({MessageButton::No});
        w.FileCreate->trigger();
    }
    DMCuts->AddCut(*CutFor(QStringLiteral("Бор"), 10, 12, 500));
    DMCuts->AddCut(*CutFor(QStringLiteral("Ельник"), 5, 6, 50));
    w.UpdateView();
    EXPECT_EQ(w.MasterGrid->FilterText(0), QString());
    EXPECT_EQ(w.MasterGrid->ShownRowCount(), 2);
    // With the filter gone both cuts count: 100 plus 10 gives 110.
    EXPECT_EQ(w.MasterGrid->FooterText(12), QStringLiteral("110,00"));
}

TEST_F(MainWindowTest, AFilterThatHidesTheCurrentCutMovesItOrLeavesNone)
{
    TFormMain& w = *FWindow;
    w.FileCreate->trigger();
    DMCuts->AddCut(*CutFor(QStringLiteral("Бор"), 10, 12, 500));   // 100 to pay
    DMCuts->AddCut(*CutFor(QStringLiteral("Дубрава"), 5, 6, 50)); // 10 to pay
    w.UpdateView();
    // Row 1 is "Дубрава", the cut the next filter will hide.
    w.MasterGrid->SetCurrentRow(1);

    // The current cut is hidden: the first shown one takes its place, with its lines.
    w.MasterGrid->SetFilterText(0, QStringLiteral("бор"));
    TCut current;
    ASSERT_TRUE(DMCuts->GetCut(current));
    EXPECT_EQ(current.Ticket().Customer(), QStringLiteral("Бор"));
    EXPECT_EQ(w.DetailsGrid->ShownRowCount(), 1);
    EXPECT_EQ(w.MasterGrid->FooterText(12), QStringLiteral("100,00")) << "the rows shown";

    // Nothing shown: no current cut, no lines, nothing to act on.
    w.MasterGrid->SetFilterText(0, QStringLiteral("ель"));
    EXPECT_EQ(w.MasterGrid->ShownRowCount(), 0);
    EXPECT_EQ(w.DetailsGrid->ShownRowCount(), 0);
    EXPECT_FALSE(w.EditDelete->isEnabled());
    {
        ScriptedMessages none;
        // Deleting through the disabled command must not even ask, and both cuts must stay in the
        // table.
        w.EditDelete->trigger();
        EXPECT_TRUE(none.Asked().empty());
    }
    EXPECT_EQ(DMCuts->CutsTable().Cursor().RecordCount(), 2);

    // Clearing the filter brings back a current cut, so the delete command and the line rows
    // return.
    w.MasterGrid->SetFilterText(0, QString());
    EXPECT_TRUE(w.EditDelete->isEnabled());
    EXPECT_GT(w.DetailsGrid->ShownRowCount(), 0);
    EXPECT_EQ(w.MasterGrid->FooterText(12), QStringLiteral("110,00"));
}

TEST_F(MainWindowTest, DeletingInASortedViewGoesToTheRowShownBelow)
{
    TFormMain& w = *FWindow;
    w.FileCreate->trigger();
    // The cuts are added out of order so that table order (А, В, Б) and shown order differ.
    for (const char* customer : {"А", "В", "Б"}) // shown sorted: А, Б, В
        DMCuts->AddCut(*CutFor(QString::fromUtf8(customer), 1, 2, 3));
    w.UpdateView();
    w.MasterGrid->SetSortKeys({{0, Qt::AscendingOrder}});
    // `ModelRow` maps a shown position to the row `SetCurrentRow` takes, so position 0 of the
    // sorted view selects "А".
    w.MasterGrid->SetCurrentRow(w.MasterGrid->ModelRow(0)); // "А"

    // Returns the current cut's customer, or an empty string when no cut is current.
    const auto currentCustomer = [] {
        TCut cut;
        return DMCuts->GetCut(cut) ? cut.Ticket().Customer() : QString();
    };
    ASSERT_EQ(currentCustomer(), QStringLiteral("А"));
    // Two Yes answers, one for each delete below.
    ScriptedMessages answers({MessageButton::Yes, MessageButton::Yes});
    w.EditDelete->trigger();
    EXPECT_EQ(currentCustomer(), QStringLiteral("Б")) << "the row below on screen, not the table's next";
    // Position 1 of what is left (Б, В) is "В", the last row shown.
    w.MasterGrid->SetCurrentRow(w.MasterGrid->ModelRow(1)); // "В", the last row shown
    w.EditDelete->trigger();
    EXPECT_EQ(currentCustomer(), QStringLiteral("Б")) << "after the last row, the one above";
}

TEST_F(MainWindowTest, CaptionsCarryNoProgramName)
{
    // The identity is set as the program does at start-up, and the display name is expected to
    // equal the plain application name.
    SetProgramIdentity();
    // Qt appends a display name, once set, to every caption ("Подтверждение — Таксомер").
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), QCoreApplication::applicationName());
    // The window title is the program name alone, with nothing appended.
    EXPECT_EQ(FWindow->windowTitle(), QStringLiteral("Таксомер"));
}

TEST(ToolkitSettingsTest, TheFileDialogsHistoryIsKeptInTheProgramsSettingsFolder)
{
    stumpex::test::TempFolder temp;
    const QString folder = temp.Path(u"config/Stumpex/Config"_s);
    ASSERT_TRUE(QDir().mkpath(folder));
    // The settings folder must be set before the dialog is created for its history to land there.
    KeepToolkitSettingsIn(folder);
    {
        // Qt's own dialog writes its history when it goes.
        QFileDialog dialog;
        // The native dialog is turned off so that Qt's own dialog, which keeps the history, is the
        // one used.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        // Setting a folder gives the dialog something to remember when it is destroyed at the end
        // of the block.
        dialog.setDirectory(temp.Path());
    }
    EXPECT_TRUE(QFileInfo(folder + u"/QtProject.conf"_s).isFile());
    // The check also confirms that any later `QSettings` for this user-scope name resolves to the
    // same file.
    EXPECT_EQ(QSettings(QSettings::UserScope, u"QtProject"_s).fileName(), folder + u"/QtProject.conf"_s);
}

TEST_F(MainWindowTest, CommandsKeepTheirCaptionsAndGainAccessLettersAndKeys)
{
    TFormMain& w = *FWindow;
    // Removing the '&' markers compares the visible captions, whatever access letters were chosen.
    const auto plain = [](QString text) { return text.remove(u'&'); };
    const struct
    {
        QAction* action;
        QString caption;
        // An empty `QKeySequence` means the command must have no shortcut at all.
        QKeySequence key;
    } commands[] = {
        {w.FileCreate, u"Создать"_s, QKeySequence::New},
        {w.FileOpen, u"Открыть ..."_s, QKeySequence::Open},
        {w.FileSave, u"Сохранить"_s, QKeySequence::Save},
        {w.FileSaveAs, u"Сохранить как ..."_s, QKeySequence(u"Ctrl+Shift+S"_s)},
        {w.FileClose, u"Закрыть"_s, {}},
        {w.FileExport, u"Экспорт ..."_s, {}},
        {w.FilePreview, u"Просмотр ..."_s, {}},
        {w.FilePrint, u"Печать ..."_s, QKeySequence::Print},
        {w.FileExit, u"Выход"_s, QKeySequence(u"Ctrl+Q"_s)},
        // Their keys belong to the list of cuts: the menus name none (Qt has no Russian names for them).
        {w.EditCut, u"Свойства лесосеки ..."_s, {}},
        {w.EditDelete, u"Удалить"_s, {}},
        {w.InsertCut, u"Лесосека ..."_s, {}},
        {w.ServiceOptions, u"Параметры ..."_s, {}},
        {w.FileSpices, u"Справочники ..."_s, {}},
        {w.FileImport, u"Импорт ..."_s, QKeySequence(u"Ctrl+Shift+I"_s)},
        {w.FileCompress, u"Сжать"_s, QKeySequence(u"Ctrl+Shift+K"_s)},
        {w.HelpContent, u"Справка"_s, QKeySequence(Qt::Key_F1)},
        {w.HelpAbout, u"О программе ..."_s, {}},
    };
    for (const auto& c : commands) {
        EXPECT_EQ(plain(c.action->text()), c.caption);
        EXPECT_EQ(c.action->shortcut(), c.key) << c.caption.toStdString();
    }
    // In every menu, and in the menu bar, each access letter leads to one place only.
    QList<QList<QAction*>> groups{w.menuBar()->actions()};
    for (QAction* menu : w.menuBar()->actions())
        groups.append(menu->menu()->actions());
    for (const QList<QAction*>& group : groups) {
        QStringList letters;
        for (const QAction* action : group) {
            if (action->isSeparator())
                continue;
            // Every entry must have an access marker; the letter after the first '&' is lowercased
            // so that upper and lower case count as the same letter.
            const qsizetype at = action->text().indexOf(u'&');
            ASSERT_GE(at, 0) << action->text().toStdString() << " has no access letter";
            letters << action->text().mid(at + 1, 1).toLower();
        }
        // `removeDuplicates` returns how many entries it dropped, so 0 means every letter in the
        // group is unique.
        EXPECT_EQ(letters.removeDuplicates(), 0) << letters.join(u' ').toStdString();
    }
    EXPECT_EQ(plain(w.menuBar()->actions().front()->text()), u"Файл"_s);
}

TEST_F(MainWindowTest, TheListOfCutsTakesDeleteAndTheFilterKeyFromTheKeyboard)
{
    TFormMain& w = *FWindow;
    // The window must be shown and exposed for focus and key events to reach the grid.
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    w.FileCreate->trigger();
    DMCuts->AddCut(*CutFor(QStringLiteral("Бор"), 1, 2, 3));
    DMCuts->AddCut(*CutFor(QStringLiteral("Дубрава"), 1, 2, 3));
    w.UpdateView();
    QTableView* cuts = w.MasterGrid->View();
    cuts->setFocus();
    // Pending events are processed so the focus change takes effect before the first key is sent.
    QApplication::processEvents();
    {
        ScriptedMessages answers({MessageButton::No});
        // The Delete key in the list asks the same question as the Delete command; No leaves both
        // cuts.
        QTest::keyClick(cuts, Qt::Key_Delete);
        ASSERT_EQ(answers.Asked().size(), 1u);
        EXPECT_EQ(answers.Asked()[0].text, QStringLiteral("Удалить запись?"));
    }
    // Ctrl+Shift+F moves focus into a filter cell of the list, whose object name starts with
    // "FilterEdit".
    QTest::keyClick(cuts, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    QWidget* filter = QApplication::focusWidget();
    ASSERT_NE(filter, nullptr);
    EXPECT_TRUE(filter->objectName().startsWith(u"FilterEdit"_s)) << filter->objectName().toStdString();
    auto* filterEdit = qobject_cast<QLineEdit*>(filter);
    ASSERT_NE(filterEdit, nullptr);
    // The text is inserted directly into the editor instead of typed key by key.
    filterEdit->insert(QStringLiteral("дуб")); // as typed: QTest types Latin letters only
    // Return applies the filter and gives focus back to the rows; only "Дубрава" matches "дуб".
    QTest::keyClick(filter, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), cuts) << "Enter goes back to the rows";
    EXPECT_EQ(w.MasterGrid->ShownRowCount(), 1);
    // Tab goes on to the lines, not through the filter cells.
    QTest::keyClick(cuts, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), w.DetailsGrid->View());
}

// Cuts picked together in the list are deleted together, each with its lines; the question says
// how many go, and only Yes deletes.
TEST_F(MainWindowTest, DeleteTakesEveryPickedCutWithItsLines)
{
    struct Case
    {
        const char* name;
        // Positions are shown-row positions, mapped through `ShownRow` below.
        std::vector<int> picked; // rows of the list, the last one clicked last (current)
        MessageButton answer;
        QString question;
        // Customers expected to remain, in table order.
        QStringList left;
    };
    const QStringList all{u"А"_s, u"Б"_s, u"В"_s, u"Г"_s};
    const std::vector<Case> cases{
        {"three of four", {0, 3, 2}, MessageButton::Yes, u"Удалить выделенные записи (3)?"_s, {u"Б"_s}},
        {"all four", {3, 1, 0, 2}, MessageButton::Yes, u"Удалить выделенные записи (4)?"_s, {}},
        {"two, then No", {1, 2}, MessageButton::No, u"Удалить выделенные записи (2)?"_s, all},
        {"one picked", {2}, MessageButton::Yes, u"Удалить запись?"_s, {u"А"_s, u"Б"_s, u"Г"_s}},
    };
    TFormMain& w = *FWindow;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        w.FileCreate->trigger();
        // Each case starts from a freshly created document holding А, Б, В and Г.
        for (const QString& customer : all)
            DMCuts->AddCut(*CutFor(customer, 1, 2, 3));
        w.UpdateView();
        // The selection is cleared first so that only the picked rows are selected.
        QItemSelectionModel* selection = w.MasterGrid->View()->selectionModel();
        selection->clearSelection();
        // Each row is added with `Select | Rows`, so the selections accumulate and the last one
        // set becomes the current index. For example, picking {0, 3, 2} selects А, Г and В, with В
        // current.
        for (const int row : c.picked) {
            const QModelIndex index = w.MasterGrid->View()->model()->index(w.MasterGrid->ShownRow(row), 0);
            selection->setCurrentIndex(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
        ASSERT_EQ(w.MasterGrid->SelectedRows().size(), c.picked.size());
        {
            ScriptedMessages answers({c.answer});
            w.EditDelete->trigger();
            ASSERT_EQ(answers.Asked().size(), 1u);
            EXPECT_EQ(answers.Asked()[0].text, c.question);
            // Whether one row or several are picked, the default button stays Cancel.
            EXPECT_EQ(answers.Asked()[0].defaultButton, MessageButton::Cancel);
        }
        QStringList left;
        // The cursor walks the whole table, not the filtered view, so deleted rows cannot just be
        // hidden.
        TableCursor cuts(DMCuts->CutsTable());
        for (cuts.First(); !cuts.Eof(); cuts.Next())
            left << cuts.AsText(CutsColumn::Customer);
        EXPECT_EQ(left, c.left);
        // Every cut here carries exactly one line, so the count of lines must equal the count of
        // cuts left; lines of deleted cuts must be gone too.
        EXPECT_EQ(DMCuts->DMCutsSpices().Spices().TotalCount(), c.left.size()) << "one line per cut left";
        EXPECT_EQ(w.MasterGrid->CurrentRow() >= 0, !c.left.isEmpty()) << "a cut that is left is current";
        // No discards the case's changes, so the next case's `FileCreate` asks nothing.
        ScriptedMessages closing({MessageButton::No});
        w.FileClose->trigger();
    }
}

TEST_F(MainWindowTest, ClosingANeverSavedDocumentAsksAboutTheUnnamedDocumentAndNoAsksNothingMore)
{
    TFormMain& w = *FWindow;
    w.FileCreate->trigger();
    DMCuts->AddCut(*CutFor(QStringLiteral("А"), 1, 2, 3));
    // A single No is scripted. A second question would find no answer and would show as a size of
    // 2 below.
    ScriptedMessages answers({MessageButton::No});
    w.FileClose->trigger();
    ASSERT_EQ(answers.Asked().size(), 1u);
    // Not an empty name and a double blank: the document is called what it is.
    EXPECT_EQ(answers.Asked()[0].text, QStringLiteral("Документ без имени не сохранен. Сохранить?"));
    EXPECT_EQ(answers.Asked()[0].caption, QStringLiteral("Подтверждение"));
    EXPECT_FALSE(DMCuts->Opened());
    // Create and exit after that ask nothing more.
    w.FileCreate->trigger();
    EXPECT_TRUE(TryClose());
    EXPECT_EQ(answers.Asked().size(), 1u);
}

TEST_F(MainWindowTest, YesWithACancelledSaveDialogKeepsTheDocumentOpen)
{
    TFormMain& w = *FWindow;
    w.FileCreate->trigger();
    DMCuts->AddCut(*CutFor(QStringLiteral("А"), 1, 2, 3));
    ScriptedMessages answers({MessageButton::Yes});
    // Yes leads to the save dialog, since the document has no name, and that dialog is cancelled;
    // the close must then be refused with the cut kept.
    FileDialogRecorder dialogs({std::nullopt});
    EXPECT_FALSE(TryClose());
    EXPECT_TRUE(DMCuts->Opened());
    EXPECT_TRUE(DMCuts->Changed());
    EXPECT_EQ(DMCuts->CutsTable().Cursor().RecordCount(), 1);
}

TEST_F(MainWindowTest, AFailedSaveAfterYesStopsTheCommandAndKeepsTheWork)
{
    TFormMain& w = *FWindow;
    const QString path = DocPath("Акт.stx");
    w.FileCreate->trigger();
    DMCuts->AddCut(*CutFor(QStringLiteral("А"), 1, 2, 3));
    // Saving directly gives the document a name; the second cut then makes it changed again.
    DMCuts->SaveToFile(path);
    DMCuts->AddCut(*CutFor(QStringLiteral("Б"), 1, 2, 3));

    // The document's file becomes a folder's name: it can't be written any more.
    ASSERT_TRUE(QFile::remove(path));
    // With a folder in the file's place, the save that Yes triggers must fail.
    ASSERT_TRUE(QDir().mkpath(path));

    // Yes answers the save question and Ok dismisses the error message that follows.
    ScriptedMessages answers({MessageButton::Yes, MessageButton::Ok});
    w.FileCreate->trigger();
    ASSERT_EQ(answers.Asked().size(), 2u);
    EXPECT_TRUE(answers.Asked()[1].text.startsWith(QStringLiteral("Ошибка сохранения файла: ")));
    EXPECT_EQ(answers.Asked()[1].icon, MessageIcon::Error);
    EXPECT_TRUE(DMCuts->Opened());
    EXPECT_TRUE(DMCuts->Changed());
    // Both cuts remain, so the failed save stopped `FileCreate` from clearing the document.
    EXPECT_EQ(DMCuts->CutsTable().Cursor().RecordCount(), 2) << "create did not go on";
}

// A file of another kind (a renamed workbook) is refused with a message naming it, before the open
// document is given up; it never comes into the recent list, and nothing can be saved over it.
TEST_F(MainWindowTest, AFileThatIsNoDocumentIsRefusedAndTheOpenDocumentStays)
{
    TFormMain& w = *FWindow;
    w.FileCreate->trigger();
    DMCuts->AddCut(*CutFor(QStringLiteral("Бор"), 1, 2, 3));
    w.UpdateView();
    // The bytes are kept so the end of the test can show the file was left untouched.
    const QByteArray workbook = QByteArray::fromHex("504b030414000600080000002100");
    const QString path = FTemp.Write(QStringLiteral("чужой.stx"), workbook);
    FileDialogRecorder dialogs({FileDialogResult{path, 0}});
    ScriptedMessages answers({MessageButton::Ok});
    w.FileOpen->trigger();
    // Only the refusal is shown, with no save question. The file is judged before the unsaved
    // document would be given up.
    ASSERT_EQ(answers.Asked().size(), 1u) << "no question about the unsaved cut either";
    EXPECT_EQ(answers.Asked()[0].icon, MessageIcon::Error);
    EXPECT_EQ(answers.Asked()[0].text,
              QStringLiteral("Файл «%1» не является документом Таксомера.").arg(QDir::toNativeSeparators(path)));
    EXPECT_TRUE(DMCuts->Opened());
    EXPECT_TRUE(DMCuts->NoName());
    EXPECT_TRUE(DMCuts->Changed());
    EXPECT_EQ(DMCuts->CutsTable().TotalCount(), 1);
    EXPECT_TRUE(w.EditCut->isEnabled());
    EXPECT_TRUE(w.RecentMenu->actions().isEmpty());
    // The refused file must still hold exactly the bytes written.
    EXPECT_EQ(FTemp.Read(QStringLiteral("чужой.stx")), workbook);
}

// An empty file is taken for a new document under that name: users make such files on purpose.
TEST_F(MainWindowTest, AnEmptyFileOpensAsAnEmptyDocumentNamedAfterIt)
{
    TFormMain& w = *FWindow;
    const QString path = FTemp.Write(QStringLiteral("новый.stx"), QByteArray());
    FileDialogRecorder dialogs({FileDialogResult{path, 0}});
    // No question and no message may appear when an empty file is opened.
    ScriptedMessages none;
    w.FileOpen->trigger();
    EXPECT_TRUE(DMCuts->Opened());
    EXPECT_EQ(DMCuts->FileName(), path);
    EXPECT_FALSE(DMCuts->NoName());
    // The document holds no cuts, so inserting is possible and editing is not.
    EXPECT_TRUE(DMCuts->IsEmpty());
    EXPECT_TRUE(w.InsertCut->isEnabled());
    EXPECT_FALSE(w.EditCut->isEnabled());
}

// A document cut short shows what was read, unnamed, and the message says how much that is and
// that it can be saved under another name.
TEST_F(MainWindowTest, ADamagedDocumentIsReportedWithWhatWasReadAndNothingCrashes)
{
    TFormMain& w = *FWindow;
    // Two cuts with a line each, saved, then cut short inside the second line.
    w.FileCreate->trigger();
    DMCuts->AddCut(*CutFor(QStringLiteral("Бор"), 1, 2, 3));
    DMCuts->AddCut(*CutFor(QStringLiteral("Дубрава"), 1, 2, 3));
    const QString whole = FTemp.Path(QStringLiteral("целый.stx"));
    DMCuts->SaveToFile(whole);
    QFile file(whole);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Dropping the last 10 bytes cuts the file short inside the second cut's line.
    const QString path = FTemp.Write(QStringLiteral("повреждён.stx"), file.readAll().chopped(10));
    // No script is needed: the document was just saved, so closing has nothing to ask.
    w.FileClose->trigger();

    FileDialogRecorder dialogs({FileDialogResult{path, 0}});
    ScriptedMessages answers({MessageButton::Ok});
    w.FileOpen->trigger();
    ASSERT_EQ(answers.Asked().size(), 1u);
    EXPECT_EQ(answers.Asked()[0].icon, MessageIcon::Error);
    const QString text = answers.Asked()[0].text;
    EXPECT_TRUE(text.contains(QStringLiteral("повреждён.stx"))) << text.toStdString();
    // Both cuts were read but only one line, because the second line was lost with the dropped
    // bytes.
    EXPECT_TRUE(text.contains(QStringLiteral("Прочитано лесосек: 2, строк пород: 1."))) << text.toStdString();
    // The message says the document was left unnamed, which is why `NoName` holds and the recent
    // list stays empty.
    EXPECT_TRUE(text.contains(QStringLiteral("без имени"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("сохранить под другим именем"))) << text.toStdString();
    EXPECT_TRUE(DMCuts->Opened());
    EXPECT_TRUE(DMCuts->NoName());
    EXPECT_EQ(DMCuts->CutsTable().TotalCount(), 2);
    EXPECT_TRUE(w.MasterGrid->isVisibleTo(&w));
    EXPECT_TRUE(w.RecentMenu->actions().isEmpty());

    // Nothing at all read: the header itself is damaged.
    QByteArray header("STX1");
    header.append(QByteArray(4, '\0')).append(QByteArray("\x02\0\0\0", 4)).append(QByteArray(20, '\0'));
    header.append("TBL1").append(QByteArray("\x05\0\0\0", 4)); // five cuts announced, none present
    // This file's table announces records but ends right there, so nothing can be read.
    const QString empty = FTemp.Write(QStringLiteral("пустой.stx"), header);
    FileDialogRecorder again({FileDialogResult{empty, 0}});
    ScriptedMessages more({MessageButton::Ok});
    w.FileOpen->trigger();
    ASSERT_EQ(more.Asked().size(), 1u);
    EXPECT_TRUE(more.Asked()[0].text.contains(QStringLiteral("Прочитано лесосек: 0, строк пород: 0.")))
        << more.Asked()[0].text.toStdString();
}

// The keys of the list of cuts: Insert adds, Enter edits, Delete deletes; none shows in a menu.
TEST_F(MainWindowTest, TheListOfCutsTakesInsertEnterAndDelete)
{
    TFormMain& w = *FWindow;
    int inserted = 0;
    int edited = 0;
    // The handlers are replaced with counters, so the Insert and Enter keys are observed without
    // opening the cut dialogs.
    w.InsertCutHandler = [&inserted] { ++inserted; };
    w.EditCutHandler = [&edited] { ++edited; };
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    w.FileCreate->trigger();
    DMCuts->AddCut(*CutFor(QStringLiteral("Бор"), 1, 2, 3));
    w.UpdateView();
    QTableView* cuts = w.MasterGrid->View();
    cuts->setFocus();
    QApplication::processEvents();
    QTest::keyClick(cuts, Qt::Key_Insert);
    EXPECT_EQ(inserted, 1);
    QTest::keyClick(cuts, Qt::Key_Return);
    EXPECT_EQ(edited, 1);
    for (QAction* menu : w.menuBar()->actions()) {
        for (const QAction* item : menu->menu()->actions()) {
            // Shortcuts are rendered as native text, and none of the list's English key names may
            // appear in a menu.
            const QString keys = item->shortcut().toString(QKeySequence::NativeText);
            for (const char* english : {"Ins", "Del", "Return", "Enter"})
                EXPECT_FALSE(keys.contains(QLatin1String(english))) << item->text().toStdString();
        }
    }
    // The window is hidden again so it is not left on screen for later tests.
    w.hide();
}

TEST_F(MainWindowTest, GridLayoutsComeBackAfterARestart)
{
    FWindow->MasterGrid->SetColumnWidth(0, 333);
    FWindow->MasterGrid->SetColumnVisible(2, false);
    // `moveSection` moves logical column 12, "Доначислено", to the first visual place.
    FWindow->MasterGrid->View()->horizontalHeader()->moveSection(12, 0); // "Доначислено" first
    // Two sort keys are set, descending on column 11 and then ascending on column 0; their order
    // must survive the restart.
    FWindow->MasterGrid->SetSortKeys({GridSortKey{11, Qt::DescendingOrder}, GridSortKey{0, Qt::AscendingOrder}});
    const std::vector<ColumnLayout> before = FWindow->MasterGrid->Layout();
    // Destroying the window writes the layouts, and the new window reads them back on
    // construction.
    FWindow.reset(); // saves the layouts
    FWindow = std::make_unique<TFormMain>();
    EXPECT_EQ(FWindow->MasterGrid->ColumnWidth(0), 333);
    EXPECT_FALSE(FWindow->MasterGrid->ColumnVisible(2));
    EXPECT_EQ(FWindow->MasterGrid->VisibleColumns().front(), 12);
    EXPECT_EQ(FWindow->MasterGrid->SortKeys(),
              (std::vector<GridSortKey>{GridSortKey{11, Qt::DescendingOrder}, GridSortKey{0, Qt::AscendingOrder}}));
    EXPECT_EQ(FWindow->MasterGrid->Layout(), before);
    // The settings file sits in the test's config folder, with entries keyed by grid and column
    // name.
    const QString ini = QString::fromUtf8(FTemp.Read(QStringLiteral("config/Stumpex/Config/Stumpex.ini")));
    EXPECT_TRUE(ini.contains(QStringLiteral("MasterGrid.Customer="))) << ini.toStdString();
    EXPECT_TRUE(ini.contains(QStringLiteral("DetailsGrid.Spices="))) << ini.toStdString();
}

TEST_F(MainWindowTest, ExportGivesANameWithoutExtensionTheChosenFiltersOne)
{
    TFormMain& w = *FWindow;
    w.FileCreate->trigger();
    DMCuts->AddCut(*CutFor(QStringLiteral("ООО «Бор»"), 10, 12, 500));
    w.UpdateView();
    {
        // The names carry no extension, so each takes its chosen filter's extension: index 1 gives
        // "список.xls", index 0 gives "таблица.csv" and index 2 gives "книга.xlsx".
        FileDialogRecorder dialogs({FileDialogResult{DocPath("список"), 1}, FileDialogResult{DocPath("таблица"), 0},
                                    FileDialogResult{DocPath("книга"), 2}});
        w.FileExport->trigger();
        w.FileExport->trigger();
        w.FileExport->trigger();
        ASSERT_EQ(dialogs.Requests().size(), 3u);
        EXPECT_EQ(dialogs.Requests()[0].filter,
                  QStringLiteral("Файлы CSV (*.csv)|*.csv|Файлы Excel (*.xls)|*.xls|Книга Excel 2007 (*.xlsx)|*.xlsx"));
        EXPECT_EQ(dialogs.Requests()[0].title, QStringLiteral("Экспорт доначислений"));
        EXPECT_EQ(dialogs.Requests()[0].fileName, QStringLiteral("Экспорт доначислений.csv"));
    }
    // The format of each file is checked by its first bytes.
    const QByteArray workbook = FTemp.Read(QStringLiteral("список.xls"));
    EXPECT_TRUE(workbook.startsWith("\xD0\xCF\x11\xE0")) << "an Excel workbook, not text";
    EXPECT_TRUE(FTemp.Read(QStringLiteral("таблица.csv")).startsWith("\xEF\xBB\xBF\"Лесопользователь\""));
    EXPECT_TRUE(FTemp.Read(QStringLiteral("книга.xlsx")).startsWith("PK\x03\x04")) << "an Excel 2007 workbook";
}

TEST_F(MainWindowTest, AFailedExportIsReportedUnderItsOwnCaption)
{
    TFormMain& w = *FWindow;
    w.FileCreate->trigger();
    // The folder "нет папки" does not exist, so writing the list fails and one Ok dismisses the
    // error.
    FileDialogRecorder dialogs({FileDialogResult{DocPath("нет папки/список.csv"), 0}});
    ScriptedMessages answers({MessageButton::Ok});
    w.FileExport->trigger();
    ASSERT_EQ(answers.Asked().size(), 1u);
    EXPECT_EQ(answers.Asked()[0].caption, QStringLiteral("Ошибка экспорта"));
    EXPECT_EQ(answers.Asked()[0].icon, MessageIcon::Error);
    // A failed export leaves the document open.
    EXPECT_TRUE(DMCuts->Opened());
}

// A document that happens to bear a list's name, and the list chosen under that name or a link to
// it: the list would replace the only copy of the document. Refused, and the document stays whole.
TEST_F(MainWindowTest, TheListIsNeverExportedOverTheOpenDocumentsOwnFile)
{
    TFormMain& w = *FWindow;
    w.FileCreate->trigger();
    DMCuts->AddCut(*CutFor(QStringLiteral("ООО «Бор»"), 10, 12, 500));
    // A document named as a list is (Save As gives it ".stx"; a file renamed by hand keeps any name).
    const QString document = DocPath("Акт.csv");
    // Saving under a ".csv" name makes the document's own file look like a list.
    DMCuts->SaveToFile(document);
    ASSERT_EQ(DMCuts->FileName(), document);
    const QByteArray saved = FTemp.Read(QStringLiteral("Акт.csv"));
    ASSERT_TRUE(saved.startsWith("STX1"));
    const QString link = DocPath("список.xlsx");
    // A symbolic link to the document under a workbook name.
    ASSERT_TRUE(QFile::link(document, link));
    const QString hard = DocPath("список.xls");
    // A plain copy has the same bytes but is another file, so exporting over it is allowed.
    ASSERT_TRUE(QFile::copy(document, DocPath("не то.xls"))); // the same bytes in another file are no concern
    // POSIX `link` makes a hard link, a second name for the same file, which a simple path
    // comparison would miss.
    ASSERT_EQ(::link(QFile::encodeName(document).constData(), QFile::encodeName(hard).constData()), 0);
    {
        // Four exports in order: the document's own path, the symlink, the hard link and the
        // separate copy. Only the first three should be refused, hence three Ok answers.
        FileDialogRecorder dialogs({FileDialogResult{document, 0}, FileDialogResult{link, 2},
                                    FileDialogResult{hard, 1}, FileDialogResult{DocPath("не то.xls"), 1}});
        ScriptedMessages answers({MessageButton::Ok, MessageButton::Ok, MessageButton::Ok});
        for (int i = 0; i < 4; ++i)
            w.FileExport->trigger();
        ASSERT_EQ(answers.Asked().size(), 3u);
        const QString refused[] = {document, link, hard};
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(answers.Asked()[i].caption, QStringLiteral("Ошибка экспорта"));
            // Each refusal names the chosen path and the document's own path.
            EXPECT_EQ(answers.Asked()[i].text,
                      QStringLiteral("Файл «%1» нельзя записать: это тот же файл, что и исходный «%2». Выберите "
                                     "другое имя.")
                          .arg(refused[i], document));
        }
    }
    // The document's file must be byte for byte as saved, whichever name pointed at it.
    EXPECT_EQ(FTemp.Read(QStringLiteral("Акт.csv")), saved);
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_TRUE(FTemp.Read(QStringLiteral("не то.xls")).startsWith("\xD0\xCF\x11\xE0")) << "another file is written";
    TDMCuts reread;
    reread.LoadFromFile(document);
    EXPECT_EQ(reread.CutsTable().TotalCount(), 1);
}

TEST_F(MainWindowTest, HiddenImportRebuildsTheForestTypesAndSavesThemIntoTheUsersFolderOnYes)
{
    // A local forestry module, built from the program folder and the settings file.
    TDMForestry forestry(QStringLiteral(STUMPEX_PROGRAM_DIR), PathFinder->IniFile());
    // The destructor clears the global pointer on every exit, including a failed ASSERT, so later
    // tests never reach this destroyed local object.
    struct Scope
    {
        ~Scope() { DMForestry = nullptr; }
    } scope;
    DMForestry = &forestry;
    // Two records of three semicolon-separated fields each, so the import should count two forest
    // types.
    const QString importFile = FTemp.Write(QStringLiteral("типы.txt"), QStringLiteral("5;Аа;А\n7;Болотный;Бол\n").toUtf8());
    const QString saved = FTemp.Path(QStringLiteral("data/ForestTypeTable.cds"));
    // The shipped catalog is read before the import so it can be compared byte for byte
    // afterwards.
    const QByteArray shipped = [] {
        QFile file(QStringLiteral(STUMPEX_PROGRAM_DIR "/ForestTypeTable.cds"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();

    {
        FileDialogRecorder dialogs({FileDialogResult{importFile, 0}});
        // No is answered first: the table is rebuilt in memory but must not be written.
        ScriptedMessages answers({MessageButton::No});
        FWindow->FileImport->trigger();
        ASSERT_EQ(answers.Asked().size(), 1u);
        EXPECT_EQ(answers.Asked()[0].text, QStringLiteral("Импорт завершен: типов леса 2. Сохранить?"));
        // The question defaults to Yes, unlike the save questions for documents.
        EXPECT_EQ(answers.Asked()[0].defaultButton, MessageButton::Yes);
        EXPECT_EQ(dialogs.Requests()[0].title, QStringLiteral("Открыть файл импорта данных"));
    }
    EXPECT_EQ(forestry.ForestTypeTable().TotalCount(), 2);
    EXPECT_FALSE(QFile::exists(saved)) << "No saves nothing";

    {
        FileDialogRecorder dialogs({FileDialogResult{importFile, 0}});
        // The same import again, this time answered Yes, so the rebuilt table is saved.
        ScriptedMessages answers({MessageButton::Yes});
        FWindow->FileImport->trigger();
    }
    // Where the next start reads it; the shipped file as it was.
    EXPECT_EQ(PathFinder->ForestTypeTableFile(), saved);
    // A fresh catalog table reads the saved copy, confirming it holds the two imported types.
    const auto copy = MakeCatalogTable(Catalog::ForestType);
    TableFile::Load(*copy, saved);
    EXPECT_EQ(copy->TotalCount(), 2);
    QFile program(QStringLiteral(STUMPEX_PROGRAM_DIR "/ForestTypeTable.cds"));
    ASSERT_TRUE(program.open(QIODevice::ReadOnly));
    EXPECT_EQ(program.readAll(), shipped);
    // The status bar message includes the path the catalog was saved to.
    EXPECT_TRUE(FWindow->statusBar()->currentMessage().contains(saved)) << FWindow->statusBar()->currentMessage().toStdString();
}

TEST_F(MainWindowTest, TheHiddenCatalogCommandsAnswerTheirKeys)
{
    TDMForestry forestry(QStringLiteral(STUMPEX_PROGRAM_DIR), PathFinder->IniFile());
    struct Scope
    {
        ~Scope() { DMForestry = nullptr; }
    } scope;
    DMForestry = &forestry;
    TFormMain& w = *FWindow;
    w.show();
    // Shortcuts reach only the active window, so the test waits until the window is active, not
    // merely exposed.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));

    {
        // A recorder with no queued results cancels the dialog.
        FileDialogRecorder dialogs; // cancelled
        QTest::keyClick(&w, Qt::Key_I, Qt::ControlModifier | Qt::ShiftModifier);
        ASSERT_EQ(dialogs.Requests().size(), 1u);
        EXPECT_EQ(dialogs.Requests()[0].objectName, QStringLiteral("ImportOpenDlg"));
    }
    // A cancelled import writes nothing.
    EXPECT_FALSE(QFile::exists(FTemp.Path(QStringLiteral("data/ForestTypeTable.cds"))));
    // Ctrl+Shift+K compresses without asking and writes the user's copy of the catalog.
    QTest::keyClick(&w, Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(QFile::exists(FTemp.Path(QStringLiteral("data/ForestTypeTable.cds"))));
}

// "Сжать" writes the forest types (the catalog the import rebuilds) into the user's data folder, where
// the next start reads them, without asking; nothing goes to the current folder, and the shipped
// catalogs stay as they are.
TEST_F(MainWindowTest, CompressWritesTheCatalogCopyWithoutAsking)
{
    TDMForestry forestry(QStringLiteral(STUMPEX_PROGRAM_DIR), PathFinder->IniFile());
    struct Scope
    {
        // The current folder is saved and restored on every exit, together with clearing
        // `DMForestry`.
        QString previousFolder = QDir::currentPath();
        ~Scope()
        {
            QDir::setCurrent(previousFolder);
            DMForestry = nullptr;
        }
    } scope;
    DMForestry = &forestry;
    // Making the temp folder current means any write to the current folder would land in its root,
    // which the last check looks for.
    QDir::setCurrent(FTemp.Path());
    {
        ScriptedMessages none;
        FWindow->FileCompress->trigger();
    }
    const QString copy = FTemp.Path(QStringLiteral("data/ForestTypeTable.cds"));
    ASSERT_TRUE(QFile::exists(copy));
    // The copy is read with the same fields as the live table, and it must hold the same number of
    // records, more than zero.
    DataTable read(forestry.ForestTypeTable().Fields());
    TableFile::Load(read, copy);
    EXPECT_EQ(read.TotalCount(), forestry.ForestTypeTable().TotalCount());
    EXPECT_GT(read.TotalCount(), 0);
    // The data folder holds exactly one file, the forest types copy.
    EXPECT_EQ(QDir(FTemp.Path(QStringLiteral("data"))).entryList(QDir::Files),
              QStringList{QStringLiteral("ForestTypeTable.cds")});
    EXPECT_TRUE(QDir(FTemp.Path()).entryList({QStringLiteral("*.cds*")}, QDir::Files).isEmpty());
}

} // namespace
