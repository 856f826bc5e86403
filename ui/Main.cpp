#include "ui/Main.h"

#include "ui/ControlsStore.h"
#include "ui/DocumentGuard.h"
#include "ui/DocumentHistory.h"
#include "ui/DocumentRecovery.h"
#include "ui/FileFolders.h"
#include "ui/WorkProgressDialog.h"
#include "config/PathFinder.h"
#include "config/RecentDocuments.h"
#include "config/StxOptions.h"
#include "data/CutItems.h"
#include "data/CutRows.h"
#include "data/DataStore.h"
#include "platform/widgets/DataGrid.h"
#include "platform/values/Error.h"
#include "platform/widgets/FileDialogs.h"
#include "platform/text/MessageBoxes.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QFont>
#include <QIcon>
#include <QLabel>
#include <QMenuBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTableView>
#include <QToolBar>

#include <algorithm>
#include <exception>
#include <functional>
#include <new>

// The icons are compiled into this static library; its resources need an explicit start.
static void InitCommandIcons()
{
    Q_INIT_RESOURCE(icons);
}

namespace stumpex {

TFormMain* FormMain = nullptr;

namespace {

const QString DocumentFilter = QStringLiteral("Файлы программы Таксомер (*.stx)|*.stx");

QAction* NewAction(QObject* owner, const char* name, const QString& caption, const QString& icon = QString())
{
    auto* action = new QAction(caption, owner);
    action->setObjectName(QLatin1String(name));
    if (!icon.isEmpty())
        action->setIcon(QIcon(QStringLiteral(":/icons/%1.svg").arg(icon)));
    // Icons are for the tool bar and the menus alike.
    action->setIconVisibleInMenu(true);
    return action;
}

} // namespace

TFormMain::TFormMain(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("FormMain"));
    setWindowTitle(QStringLiteral("Таксомер"));
    resize(899, 540);
    InitCommandIcons();
    // The program's icon, for this window, its dialogs and the task bar.
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/stumpex.svg")));
    setFont(WindowFont());

    CreateActions();
    CreateHistory();
    CreateMenus();
    CreateToolBar();
    CreateGrids();
    setStatusBar(new QStatusBar(this));
    statusBar()->setObjectName(QStringLiteral("StatusBar1"));
    ReadOnlyLabel = new QLabel(QStringLiteral("Только чтение: документ можно сохранить только под другим именем"), this);
    ReadOnlyLabel->setObjectName(QStringLiteral("ReadOnlyLabel"));
    statusBar()->addPermanentWidget(ReadOnlyLabel);
    SetLockEnvironment(LockEnvironment::System());

    RestoreLayout();
    setAcceptDrops(true);

    FOptions = std::make_unique<TStxOptions>();
    StxOptions = FOptions.get();
    RunCommand([this] { FOptions->LoadFromFile(PathFinder->IniFile()); });

    UpdateView();
}

// The grids' column widths were laid out for a compact 8-point face; Liberation Sans stands in
// where Tahoma is missing.
QFont TFormMain::WindowFont()
{
    return QFont(QStringList{QStringLiteral("Tahoma"), QStringLiteral("Liberation Sans")}, 8);
}

QFont TFormMain::MenuFont()
{
    return QFont(QStringList{QStringLiteral("Segoe UI"), QStringLiteral("Liberation Sans")}, 9);
}

TFormMain::~TFormMain()
{
    // The lock goes with the window, whatever way the program ends; no recovery copy is written
    // while the window goes.
    FGuard->Closed();
    delete FRecovery;
    FRecovery = nullptr;
    // The options are written only when the options dialog is confirmed.
    StxOptions = nullptr;
    FOptions.reset();
    SaveLayout();
}

void TFormMain::CreateActions()
{
    FileCreate = NewAction(this, "FileCreate", QStringLiteral("&Создать"), QStringLiteral("create"));
    FileOpen = NewAction(this, "FileOpen", QStringLiteral("&Открыть ..."), QStringLiteral("open"));
    FileSave = NewAction(this, "FileSave", QStringLiteral("Со&хранить"), QStringLiteral("save"));
    FileSaveAs = NewAction(this, "FileSaveAs", QStringLiteral("Сохранить &как ..."));
    FileClose = NewAction(this, "FileClose", QStringLiteral("&Закрыть"));
    FileExport = NewAction(this, "FileExport", QStringLiteral("&Экспорт ..."), QStringLiteral("export"));
    FileSummary = NewAction(this, "FileSummary", QStringLiteral("Сводная ведо&мость ..."));
    FileImport = NewAction(this, "FileImport", QStringLiteral("Импорт ..."));
    FileSpices = NewAction(this, "FileSpices", QStringLiteral("&Справочники ..."));
    FileCompress = NewAction(this, "FileCompress", QStringLiteral("Сжать"));
    FilePreview = NewAction(this, "FilePreview", QStringLiteral("Просмот&р ..."), QStringLiteral("preview"));
    FilePrint = NewAction(this, "FilePrint", QStringLiteral("&Печать ..."), QStringLiteral("print"));
    FileExit = NewAction(this, "FileExit", QStringLiteral("&Выход"));
    EditCut = NewAction(this, "EditCut", QStringLiteral("&Свойства лесосеки ..."), QStringLiteral("edit"));
    EditDelete = NewAction(this, "EditDelete", QStringLiteral("&Удалить"), QStringLiteral("delete"));
    InsertCut = NewAction(this, "InsertCut", QStringLiteral("&Лесосека ..."), QStringLiteral("insert"));
    ServiceOptions = NewAction(this, "ServiceOptions", QStringLiteral("&Параметры ..."));
    HelpContent = NewAction(this, "HelpContent", QStringLiteral("&Справка"), QStringLiteral("help"));
    HelpAbout = NewAction(this, "HelpAbout", QStringLiteral("&О программе ..."));

    // The import and the compress of the forest types are in the window's command list but in no
    // menu; their keys reach them (the help lists the keys). The catalog viewer is in "Сервис".
    addAction(FileImport);
    addAction(FileCompress);

    auto wire = [this](QAction* action, void (TFormMain::*handler)()) {
        connect(action, &QAction::triggered, this, [this, handler] { RunCommand([this, handler] { (this->*handler)(); }); });
    };
    wire(FileCreate, &TFormMain::OnFileCreate);
    wire(FileOpen, &TFormMain::OnFileOpen);
    wire(FileExit, &TFormMain::OnFileExit);
    wire(EditDelete, &TFormMain::OnEditDelete);
    wire(FileExport, &TFormMain::OnFileExport);
    wire(FileSummary, &TFormMain::OnFileSummary);
    wire(FileImport, &TFormMain::OnFileImport);
    wire(FileCompress, &TFormMain::OnFileCompress);
    wire(HelpContent, &TFormMain::OnHelpContent);
    wire(HelpAbout, &TFormMain::OnHelpAbout);
    wire(ServiceOptions, &TFormMain::OnServiceOptions);
    connect(FileSave, &QAction::triggered, this, [this] { RunCommand([this] { SaveDocument(); }); });
    connect(FileSaveAs, &QAction::triggered, this, [this] { RunCommand([this] { SaveAs(); UpdateView(); }); });
    connect(FileClose, &QAction::triggered, this, [this] { RunCommand([this] { CloseDocument(); }); });

    auto wireHandler = [this](QAction* action, const std::function<void()>& call) {
        connect(action, &QAction::triggered, this, [this, call] { RunCommand(call); });
    };
    wireHandler(InsertCut, [this] { if (InsertCutHandler) InsertCutHandler(); });
    wireHandler(EditCut, [this] { if (EditCutHandler) EditCutHandler(); });
    wireHandler(FilePrint, [this] { if (PrintCutHandler) PrintCutHandler(true); });
    wireHandler(FilePreview, [this] { if (PrintCutHandler) PrintCutHandler(false); });
    wireHandler(FileSpices, [this] { if (CatalogViewerHandler) CatalogViewerHandler(); });
}

void TFormMain::CreateMenus()
{
    menuBar()->setFont(MenuFont());
    // Access letters (Alt+Ф opens "Файл") and the platform's standard keys are a deliberate
    // extension: every command stays where it was, under its caption.
    QMenu* file = menuBar()->addMenu(QStringLiteral("&Файл"));
    file->addActions({FileCreate, FileOpen, FileSave, FileSaveAs, FileClose, FileExport, FileSummary});
    file->addSeparator();
    file->addActions({FilePreview, FilePrint});
    file->addSeparator();
    CreateRecentMenu();
    file->addMenu(RecentMenu);
    file->addSeparator();
    file->addAction(FileExit);
    QMenu* edit = menuBar()->addMenu(QStringLiteral("&Правка"));
    edit->addActions({EditUndo, EditRedo});
    edit->addSeparator();
    edit->addActions({EditCut, EditDelete});
    menuBar()->addMenu(QStringLiteral("&Вставка"))->addAction(InsertCut);
    menuBar()->addMenu(QStringLiteral("С&ервис"))->addActions({ServiceOptions, FileSpices});
    menuBar()->addMenu(QStringLiteral("Спр&авка"))->addActions({HelpContent, HelpAbout});
    // The menus speak in the menu bar's font, not in the grids' small one.
    for (QMenu* menu : menuBar()->findChildren<QMenu*>())
        menu->setFont(menuBar()->font());

    FileCreate->setShortcut(QKeySequence::New);
    FileOpen->setShortcut(QKeySequence::Open);
    FileSave->setShortcut(QKeySequence::Save);
    FileSaveAs->setShortcut(QKeySequence(Qt::ControlModifier | Qt::ShiftModifier | Qt::Key_S));
    FilePrint->setShortcut(QKeySequence::Print);
    HelpContent->setShortcut(QKeySequence(Qt::Key_F1));
    FileExit->setShortcut(QKeySequence(Qt::ControlModifier | Qt::Key_Q));
    FileImport->setShortcut(QKeySequence(Qt::ControlModifier | Qt::ShiftModifier | Qt::Key_I));
    FileCompress->setShortcut(QKeySequence(Qt::ControlModifier | Qt::ShiftModifier | Qt::Key_K));
}

void TFormMain::CreateToolBar()
{
    QToolBar* bar = addToolBar(QStringLiteral("Панель инструментов"));
    bar->setObjectName(QStringLiteral("ActionToolBar1"));
    bar->setMovable(false);
    bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    bar->setIconSize(QSize(24, 24));
    bar->addActions({FileCreate, FileOpen, FileSave});
    bar->addSeparator();
    bar->addActions({FilePrint, FilePreview});
    bar->addSeparator();
    bar->addActions({InsertCut, EditCut, EditDelete});
}

bool TFormMain::HasShownCut() const
{
    // The current cut is always one the upper grid shows; with the filter hiding every row there
    // is none, as with an empty table, and nothing can act on a cut the user cannot see.
    return DMCuts->Opened() && !DMCuts->IsEmpty() && MasterGrid->CurrentRow() >= 0;
}

int TFormMain::PresentedRowOf(DataTable& cuts, std::int32_t id)
{
    TableCursor cursor(cuts);
    for (int row = 0; row < cursor.RecordCount(); ++row) {
        const FieldValue value = cursor.ValueAt(row, CutsColumn::ID);
        if (const auto* number = std::get_if<std::int32_t>(&value); number && *number == id)
            return row;
    }
    return -1;
}

void TFormMain::TellIfFilterHidesCurrentCut()
{
    const int row = DMCuts->DSCuts().CurrentRow();
    FHiddenCutID = 0;
    if (row >= 0 && MasterGrid->ShownRow(row) < 0) {
        const FieldValue value = TableCursor(DMCuts->CutsTable()).ValueAt(row, CutsColumn::ID);
        const auto* id = std::get_if<std::int32_t>(&value);
        FHiddenCutID = id ? *id : 0;
        FHiddenCutNote = QStringLiteral("Лесосека записана в документ, но фильтр списка ее не показывает: очистите "
                                        "фильтр, чтобы ее увидеть.");
        statusBar()->showMessage(FHiddenCutNote);
    } else {
        statusBar()->clearMessage();
    }
}

void TFormMain::RefreshHiddenCutNote()
{
    if (FHiddenCutID == 0)
        return;
    if (DMCuts->Opened()) {
        const int row = PresentedRowOf(DMCuts->CutsTable(), FHiddenCutID);
        if (row >= 0 && MasterGrid->ShownRow(row) < 0)
            return;
    }
    FHiddenCutID = 0;
    if (statusBar()->currentMessage() == FHiddenCutNote)
        statusBar()->clearMessage();
}

void TFormMain::UpdateView()
{
    RefreshHiddenCutNote();
    const bool opened = DMCuts->Opened();
    const bool hasCut = HasShownCut();
    // The lower grid shows the lines of the current cut, and none while there is none.
    DetailsGrid->SetRowsHidden(opened && !hasCut);
    const bool shown = GridsSplitter->isVisibleTo(this);
    GridsSplitter->setVisible(opened);
    // A document that comes into view brings the keyboard to its list of cuts.
    if (opened && !shown && isVisible())
        MasterGrid->View()->setFocus(Qt::OtherFocusReason);
    InsertCut->setEnabled(opened);
    EditCut->setEnabled(hasCut);
    EditDelete->setEnabled(hasCut);
    FilePreview->setEnabled(hasCut);
    FilePrint->setEnabled(hasCut);
    FileSave->setEnabled(opened);
    FileSaveAs->setEnabled(opened);
    FileClose->setEnabled(opened);
    FileExport->setEnabled(opened);
    UpdateHistoryView();
    UpdateSharingView();
}

void TFormMain::RunCommand(const std::function<void()>& command)
{
    try {
        command();
        // A command the user confirmed may have changed the document: a copy, at most every 15 s.
        if (FRecovery)
            FRecovery->AfterCommand();
    } catch (const Error& error) {
        ShowError(error.Message());
        UpdateView();
    } catch (const std::bad_alloc&) {
        ShowError(QStringLiteral("Недостаточно памяти для выполнения команды."));
        UpdateView();
    } catch (const std::exception& error) {
        ShowError(QString::fromLocal8Bit(error.what()));
        UpdateView();
    }
}

bool TFormMain::CloseDocument()
{
    if (DMCuts->Opened() && DMCuts->Changed()) {
        MessageRequest question;
        question.icon = MessageIcon::Question;
        question.caption = QStringLiteral("Подтверждение");
        // A document that never had a name is called what it is, not by an empty name.
        question.text = DMCuts->NoName() || DMCuts->FileName().isEmpty()
                            ? QStringLiteral("Документ без имени не сохранен. Сохранить?")
                            : QStringLiteral("Файл %1 не сохранен. Сохранить?").arg(DMCuts->FileName());
        question.buttons = MessageButton::Yes | MessageButton::No | MessageButton::Cancel;
        question.defaultButton = MessageButton::No;
        const MessageButton answer = ShowMessage(question);
        if (answer == MessageButton::Cancel)
            return false;
        // The user asked for the changes to be kept: a save that did not happen keeps the
        // document open rather than dropping the work.
        if (answer == MessageButton::Yes && !SaveDocument())
            return false;
        // Closed without saving by choice (or saved): the recovery copy has done its work.
        FRecovery->Discard();
    }
    DMCuts->SetOpened(false);
    FGuard->Closed();
    FHistory->Clear();
    // A filter typed for this document would hide the next one's cuts, its total reading 0,00.
    MasterGrid->ClearFilterTexts();
    // The rows of a closed document are never shown again: their memory goes back at once.
    DMCuts->ReleaseRows();
    UpdateView();
    return true;
}

bool TFormMain::SaveDocument()
{
    if (!DMCuts->Opened())
        return true;
    // A document open read-only is saved only under another name.
    if (DMCuts->NoName() || FGuard->ReadOnly()) {
        const bool saved = SaveAs();
        UpdateView();
        return saved;
    }
    if (!DMCuts->Changed())
        return true;
    // Never over what another program wrote since the document was opened or last saved.
    switch (FGuard->AskBeforeSave(DMCuts->FileName())) {
    case DocumentGuard::SaveChoice::Write:
        break;
    case DocumentGuard::SaveChoice::SaveAs: {
        const bool saved = SaveAs();
        UpdateView();
        return saved;
    }
    case DocumentGuard::SaveChoice::Cancel:
        return false;
    }
    try {
        WorkProgressDialog progress(this, QStringLiteral("Сохранение документа..."));
        DMCuts->SaveToFile(DMCuts->FileName());
        FGuard->Saved(DMCuts->FileName());
        FHistory->Saved();
        FRecovery->Discard();
    } catch (const Error& error) {
        MessageRequest box;
        box.icon = MessageIcon::Error;
        box.caption = QStringLiteral("Ошибка");
        box.text = QStringLiteral("Ошибка сохранения файла: %1").arg(error.Message());
        ShowMessage(box);
        UpdateView();
        return false;
    }
    UpdateView();
    return true;
}

bool TFormMain::SaveAs()
{
    if (!DMCuts->Opened())
        return false;
    FileDialogRequest request;
    request.kind = FileDialogKind::Save;
    request.objectName = QStringLiteral("SaveDlg");
    request.filter = DocumentFilter;
    request.defaultSuffix = QStringLiteral("stx");
    request.fileName = DMCuts->FileName();
    const FileFolders folders(PathFinder->IniFile());
    if (request.fileName.isEmpty())
        request.initialFolder = folders.Folder(FileFolders::Documents);
    request.overwritePrompt = true;
    request.pathMustExist = true;
    const std::optional<FileDialogResult> chosen = ShowFileDialog(request);
    if (!chosen)
        return false;
    // Not over a document another program holds open; over the document's own file only when
    // nobody else wrote it since (the answer "Сохранить как ..." asks for a name again), read-only
    // or not: a desk that only read it would write over what the holder saved before closing.
    if (!FGuard->MayWriteAs(chosen->path))
        return false;
    if (!DMCuts->NoName() && QFileInfo(chosen->path) == QFileInfo(DMCuts->FileName())) {
        switch (FGuard->AskBeforeSave(chosen->path)) {
        case DocumentGuard::SaveChoice::Write:
            break;
        case DocumentGuard::SaveChoice::SaveAs:
            return SaveAs();
        case DocumentGuard::SaveChoice::Cancel:
            return false;
        }
    }
    WorkProgressDialog progress(this, QStringLiteral("Сохранение документа..."));
    DMCuts->SaveToFile(chosen->path);
    FGuard->Saved(chosen->path);
    FHistory->Saved();
    FRecovery->Discard();
    folders.Remember(FileFolders::Documents, chosen->path);
    RememberDocument(chosen->path);
    return true;
}

void TFormMain::OpenDocument(const QString& AFileName, bool AShowWhatWasRead)
{
    // A file that can't be opened or is no document is refused while the open document stays;
    // so is one another program holds, when the user cancels the question about it.
    CheckDocumentFile(AFileName);
    const DocumentGuard::OpenMode mode = FGuard->AskBeforeOpen(AFileName);
    if (mode == DocumentGuard::OpenMode::Cancel)
        return;
    if (!CloseDocument())
        return;
    FHistory->Clear();
    // Locked before it is read, so that a second program opening it now is told.
    FGuard->Opened(AFileName, mode);
    // A failed read leaves an open, unnamed document with what was read; the window shows it
    // as such, so that what is in the tables can still be looked at and saved under a name, and
    // the message says so.
    try {
        WorkProgressDialog progress(this, QStringLiteral("Открытие документа..."));
        DMCuts->LoadFromFile(AFileName);
    } catch (const Error& error) {
        // What was read is shown unnamed, not as the document: its lock goes. Without being shown
        // it is not kept either.
        FGuard->Closed();
        if (!AShowWhatWasRead) {
            DMCuts->SetOpened(false);
            DMCuts->ReleaseRows();
        }
        UpdateView();
        if (!AShowWhatWasRead || !DMCuts->Opened())
            throw;
        throw Error(QStringLiteral("%1\n\nПрочитано лесосек: %2, строк пород: %3. Прочитанное показано как "
                                   "документ без имени: его можно сохранить под другим именем.")
                        .arg(error.Message())
                        .arg(DMCuts->CutsTable().TotalCount())
                        .arg(DMCuts->DMCutsSpices().Spices().TotalCount()));
    } catch (...) {
        FGuard->Closed();
        UpdateView();
        throw;
    }
    UpdateView();
    RememberDocument(AFileName);
}

void TFormMain::OnFileCreate()
{
    if (!CloseDocument())
        return;
    DMCuts->NewFile();
    FHistory->Clear();
    UpdateView();
}

void TFormMain::OnFileOpen()
{
    FileDialogRequest request;
    request.kind = FileDialogKind::Open;
    request.objectName = QStringLiteral("OpenDLG");
    request.filter = DocumentFilter;
    request.defaultSuffix = QStringLiteral("stx");
    const FileFolders folders(PathFinder->IniFile());
    request.initialFolder = folders.Folder(FileFolders::Documents);
    request.pathMustExist = true;
    request.fileMustExist = true;
    const std::optional<FileDialogResult> chosen = ShowFileDialog(request);
    if (!chosen)
        return;
    folders.Remember(FileFolders::Documents, chosen->path);
    OpenDocument(chosen->path);
}

void TFormMain::OnFileExit()
{
    if (!CloseDocument())
        return;
    close();
}

void TFormMain::closeEvent(QCloseEvent* event)
{
    bool mayClose = false;
    RunCommand([this, &mayClose] { mayClose = CloseDocument(); });
    if (mayClose)
        event->accept();
    else
        event->ignore();
}

void TFormMain::OnEditDelete()
{
    if (!HasShownCut())
        return;
    // Several cuts picked in the list are all deleted, and the question says how many: the user
    // sees them all highlighted and must never find that only one of them went.
    std::vector<int> rows = MasterGrid->SelectedRows();
    if (rows.size() < 2)
        rows = {MasterGrid->CurrentRow()};
    MessageRequest question;
    question.icon = MessageIcon::Question;
    question.caption = QStringLiteral("Подтверждение");
    question.text = rows.size() > 1 ? QStringLiteral("Удалить выделенные записи (%1)?").arg(rows.size())
                                    : QStringLiteral("Удалить запись?");
    question.buttons = MessageButton::Yes | MessageButton::No | MessageButton::Cancel;
    question.defaultButton = MessageButton::Cancel;
    if (ShowMessage(question) != MessageButton::Yes)
        return;
    // The row below the first one deleted, in the order shown, becomes current (the row above
    // after the last one), not the next cut in the table's own order, which a sorted view may show
    // far away.
    int shownRow = MasterGrid->ShownRowCount();
    for (const int row : rows)
        shownRow = std::min(shownRow, MasterGrid->ShownRow(row));
    // The cuts are kept, in the table's order, with their lines, so that the step can be undone;
    // undo and redo take the same way as the delete itself.
    TCutRows deleted;
    deleted.TakeCuts(*DMCuts, rows);
    if (deleted.IsEmpty())
        return;
    const QString step = DocumentHistory::DeleteName(deleted);
    DMCuts->ReplaceCuts(deleted, TCutRows());
    FHistory->Record(step, std::move(deleted), TCutRows());
    const int shownRows = MasterGrid->ShownRowCount();
    if (shownRows > 0)
        MasterGrid->SetCurrentRow(MasterGrid->ModelRow(std::clamp(shownRow, 0, shownRows - 1)));
    UpdateView();
}

} // namespace stumpex
