// Two programs on one document (two windows, each standing for a program of its own through the
// lock environment), the check before a save writes over someone else's work, and the recovery
// copies written while typing and offered after a crash.
#include "MainWindowFixture.h"
#include "support/AnswerDialog.h"
#include "support/TestSupport.h"

#include "data/CutItems.h"
#include "data/DocumentLock.h"
#include "data/RecoveryStore.h"
#include "model/Cut.h"
#include "platform/table/TableScan.h"
#include "platform/text/MessageBoxes.h"
#include "platform/widgets/FileDialogs.h"
#include "ui/DocumentGuard.h"
#include "ui/DocumentRecovery.h"
#include "ui/Main.h"
#include "ui/RecoveryWindow.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <array>
#include <csignal>
#include <memory>
#include <deque>
#include <set>

using namespace stumpex;
using stumpex::test::TempFolder;
using namespace Qt::StringLiterals;

namespace {

// The line of a lock file that names its holder (the lines after it name whom it was taken from).
QByteArray Holder(const QByteArray& lock)
{
    const qsizetype end = lock.indexOf('\n');
    return end < 0 ? lock : lock.left(end);
}

using Answers = stumpex::test::MessageScript;

const QString Host = u"lesnik-pc"_s;

// One program: its own document module and window, and its own process id on this computer.
struct Program
{
    std::unique_ptr<TDMCuts> Cuts;
    std::unique_ptr<TFormMain> Window;
};

class SharedDocumentTest : public stumpex::test::MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        FWindow->SetLockEnvironment(Environment(100, u"Иванова Мария"_s));
        FWindow->Recovery().Store().SetTempFolder(FTemp.Path(u"tmp"_s));
    }

    void TearDown() override
    {
        Use(FCuts.get(), FWindow.get());
        for (Program& other : FOthers) {
            Use(other.Cuts.get(), other.Window.get());
            other.Window.reset();
        }
        Use(FCuts.get(), FWindow.get());
        MainWindowFixture::TearDown();
    }

    LockEnvironment Environment(qint64 pid, const QString& user)
    {
        LockEnvironment environment;
        environment.Self.UserName = user;
        environment.Self.Login = u"login%1"_s.arg(pid);
        environment.Self.HostName = Host;
        environment.Self.ProcessId = pid;
        environment.ProcessAlive = [this](qint64 id) { return FRunning.count(id) > 0; };
        environment.Now = [this] { return FNow; };
        FRunning.insert(pid);
        return environment;
    }

    // Another program on this computer; the window of the fixture is process 100.
    Program& Start(qint64 pid, const QString& user)
    {
        Program program;
        program.Cuts = std::make_unique<TDMCuts>();
        DMCuts = program.Cuts.get();
        program.Window = std::make_unique<TFormMain>();
        program.Window->SetLockEnvironment(Environment(pid, user));
        program.Window->Recovery().Store().SetTempFolder(FTemp.Path(u"tmp"_s));
        FOthers.push_back(std::move(program));
        Use(FCuts.get(), FWindow.get());
        return FOthers.back();
    }
    // The program whose window acts next: the modules are reached through the global references.
    static void Use(TDMCuts* cuts, TFormMain* window)
    {
        DMCuts = cuts;
        FormMain = window;
    }
    static void Use(Program& program) { Use(program.Cuts.get(), program.Window.get()); }
    void UseFirst() { Use(FCuts.get(), FWindow.get()); }

    // A saved document of cuts with the customers "Лесопользователь 1" …
    QString SavedDocument(const QString& name, int cuts)
    {
        TDMCuts document;
        document.NewFile();
        for (int i = 0; i < cuts; ++i)
            document.AddCut(Cut(u"Лесопользователь %1"_s.arg(i + 1)));
        const QString path = FTemp.Path(name);
        document.SaveToFile(path);
        return path;
    }
    static TCut Cut(const QString& customer)
    {
        TCut cut;
        cut.Ticket().SetCustomer(customer);
        return cut;
    }
    static void Open(TFormMain& window, const QString& path)
    {
        FileDialogRecorder dialogs({FileDialogResult{path, 0}});
        window.FileOpen->trigger();
    }
    // The customers of a document file, in file order.
    static QStringList Customers(const QString& path)
    {
        TDMCuts document;
        document.LoadFromFile(path);
        QStringList customers;
        TableCursor& cursor = document.CutsTable().Cursor();
        for (cursor.First(); !cursor.Eof(); cursor.Next())
            customers << cursor.AsText(CutsColumn::Customer);
        return customers;
    }
    // Deletes the cut of that customer from the document of the program in use, as "Удалить" does.
    static void DeleteCustomer(const QString& customer)
    {
        TableCursor& cursor = DMCuts->CutsTable().Cursor();
        for (cursor.First(); !cursor.Eof(); cursor.Next()) {
            if (cursor.AsText(CutsColumn::Customer) == customer) {
                DMCuts->DeleteCut();
                return;
            }
        }
        FAIL() << "no cut of " << customer.toStdString();
    }
    QString Lock(const QString& name) const { return FTemp.Path(u".~lock.%1#"_s.arg(name)); }
    // The recovery folder once every program's copy in writing is on the disk.
    QStringList RecoveryFiles()
    {
        FWindow->Recovery().WaitForCopy();
        for (Program& other : FOthers) {
            if (other.Window) // a program that ended has waited for its copy
                other.Window->Recovery().WaitForCopy();
        }
        return QDir(FTemp.Path(u"data/recovery"_s)).entryList(QDir::Files, QDir::Name);
    }

    QDateTime FNow{QDate(2026, 12, 13), QTime(12, 34)};
    std::set<qint64> FRunning;
    std::deque<Program> FOthers; // references stay good as programs start
};

} // namespace

TEST_F(SharedDocumentTest, ASecondProgramIsAskedAndOpensTheDocumentReadOnly)
{
    const QString path = SavedDocument(u"Акт.stx"_s, 3);
    Open(*FWindow, path);
    ASSERT_TRUE(DMCuts->Opened());
    EXPECT_TRUE(FTemp.Read(u".~lock.Акт.stx#"_s).startsWith("Иванова Мария,login100,lesnik-pc,13.12.2026 12:34,100;"));

    FNow = FNow.addSecs(600);
    Program& second = Start(200, u"Петров"_s);
    Use(second);
    {
        Answers answers({MessageButton::Yes});
        Open(*second.Window, path);
        ASSERT_EQ(answers.Asked().size(), 1u);
        const MessageRequest& asked = answers.Asked()[0];
        EXPECT_EQ(asked.text, u"Документ «Акт.stx» открыт пользователем Иванова Мария на компьютере lesnik-pc с 12:34. "
                              u"Открыть только для чтения?"_s);
        EXPECT_EQ(asked.yesText, u"Только чтение"_s);
        EXPECT_EQ(asked.noText, u"Открыть всё равно"_s);
        EXPECT_EQ(asked.cancelText, u"Отмена"_s);
    }
    ASSERT_TRUE(DMCuts->Opened());
    EXPECT_EQ(DMCuts->CutsTable().TotalCount(), 3);
    EXPECT_TRUE(second.Window->Guard().ReadOnly());
    EXPECT_EQ(second.Window->windowTitle(), u"Таксомер — Акт.stx (только чтение)"_s);
    EXPECT_TRUE(second.Window->ReadOnlyLabel->isVisibleTo(second.Window.get()));
    EXPECT_TRUE(second.Window->ReadOnlyLabel->text().startsWith(u"Только чтение"_s));
    EXPECT_TRUE(second.Window->FileExport->isEnabled());
    EXPECT_TRUE(second.Window->FilePrint->isEnabled());
    EXPECT_TRUE(Holder(FTemp.Read(u".~lock.Акт.stx#"_s)).endsWith(",100;")) << "the lock stays the first program's";

    // "Сохранить" asks for another name; the document's own file is refused, since it is held.
    DMCuts->AddCut(Cut(u"Новый"_s));
    {
        Answers answers({MessageButton::Ok});
        FileDialogRecorder dialogs({FileDialogResult{path, 0}});
        second.Window->FileSave->trigger();
        ASSERT_EQ(dialogs.Requests().size(), 1u);
        ASSERT_EQ(answers.Asked().size(), 1u);
        EXPECT_TRUE(answers.Asked()[0].text.endsWith(u"Сохраните документ под другим именем."_s));
    }
    EXPECT_EQ(Customers(path).size(), 3) << "the held document is not written";
    // Under another name: saved, locked by this program, and no longer read-only.
    const QString copy = FTemp.Path(u"Акт копия.stx"_s);
    {
        FileDialogRecorder dialogs({FileDialogResult{copy, 0}});
        second.Window->FileSave->trigger();
    }
    EXPECT_EQ(Customers(copy).size(), 4);
    EXPECT_FALSE(second.Window->Guard().ReadOnly());
    EXPECT_EQ(second.Window->windowTitle(), u"Таксомер"_s);
    EXPECT_FALSE(second.Window->ReadOnlyLabel->isVisibleTo(second.Window.get()));
    EXPECT_TRUE(Holder(FTemp.Read(u".~lock.Акт копия.stx#"_s)).endsWith(",200;"));

    // Each lock goes with its program's document.
    second.Window->FileClose->trigger();
    EXPECT_FALSE(QFileInfo::exists(Lock(u"Акт копия.stx"_s)));
    UseFirst();
    FWindow->FileClose->trigger();
    EXPECT_FALSE(QFileInfo::exists(Lock(u"Акт.stx"_s)));
}

// A desk that opened the document read-only saves it under its own name after the holder saved
// and closed it: the save is asked before it writes over what the holder saved, as any other
// save of a file another program wrote since it was opened.
TEST_F(SharedDocumentTest, AReadOnlyDeskIsAskedBeforeItWritesOverWhatTheHolderSaved)
{
    const QString path = SavedDocument(u"Акт.stx"_s, 3);
    Open(*FWindow, path);
    Program& second = Start(200, u"Петров"_s);
    Use(second);
    {
        Answers readOnly({MessageButton::Yes});
        Open(*second.Window, path);
    }
    ASSERT_TRUE(second.Window->Guard().ReadOnly());

    // The holder adds a cut, saves and closes.
    UseFirst();
    FNow = FNow.addSecs(60);
    DMCuts->AddCut(Cut(u"Первой программы"_s));
    FWindow->FileSave->trigger();
    FWindow->FileClose->trigger();
    ASSERT_EQ(Customers(path).size(), 4);

    // The read-only desk adds its own and saves under the document's name.
    Use(second);
    DMCuts->AddCut(Cut(u"Второй программы"_s));
    {
        Answers cancel({MessageButton::Cancel});
        FileDialogRecorder dialogs({FileDialogResult{path, 0}});
        second.Window->FileSave->trigger();
        ASSERT_EQ(cancel.Asked().size(), 1u);
        EXPECT_TRUE(cancel.Asked()[0].text.contains(u"изменён другой программой"_s)) << cancel.Asked()[0].text.toStdString();
    }
    EXPECT_TRUE(Customers(path).contains(u"Первой программы"_s)) << "the holder's save stays";
    EXPECT_TRUE(second.Window->Guard().ReadOnly());
    {
        Answers overwrite({MessageButton::Yes});
        FileDialogRecorder dialogs({FileDialogResult{path, 0}});
        second.Window->FileSave->trigger();
        EXPECT_EQ(overwrite.Asked().size(), 1u);
    }
    EXPECT_TRUE(Customers(path).contains(u"Второй программы"_s)) << "written when the user says so";
    EXPECT_FALSE(second.Window->Guard().ReadOnly());
}

TEST_F(SharedDocumentTest, CancelKeepsWhatWasOpenAndOpenAnywayTakesTheLockOver)
{
    const QString path = SavedDocument(u"Акт.stx"_s, 3);
    const QString mine = SavedDocument(u"Мой.stx"_s, 1);
    Open(*FWindow, path);
    Program& second = Start(200, u"Петров"_s);
    Use(second);
    Open(*second.Window, mine);
    {
        Answers answers({MessageButton::Cancel});
        Open(*second.Window, path);
    }
    EXPECT_EQ(DMCuts->FileName(), mine) << "the open document stays";
    EXPECT_TRUE(QFileInfo::exists(Lock(u"Мой.stx"_s)));

    {
        Answers answers({MessageButton::No});
        Open(*second.Window, path);
    }
    EXPECT_EQ(DMCuts->FileName(), path);
    EXPECT_FALSE(second.Window->Guard().ReadOnly());
    EXPECT_FALSE(QFileInfo::exists(Lock(u"Мой.stx"_s)));
    EXPECT_TRUE(Holder(FTemp.Read(u".~lock.Акт.stx#"_s)).endsWith(",200;"));
    // The first program closing leaves the lock that is no longer its own.
    UseFirst();
    FWindow->FileClose->trigger();
    EXPECT_TRUE(Holder(FTemp.Read(u".~lock.Акт.stx#"_s)).endsWith(",200;"));
}

// The fault as it was seen: B deleted cut 3 and saved; A then deleted cut 1 and saved, and B's
// deletion came back. Now A is asked before it writes over B's save.
TEST_F(SharedDocumentTest, ASaveNeverWritesOverWhatAnotherProgramSavedSilently)
{
    const QString path = SavedDocument(u"Акт.stx"_s, 3);
    Open(*FWindow, path);
    Program& second = Start(200, u"Петров"_s);
    Use(second);
    {
        Answers answers({MessageButton::No}); // "Открыть всё равно"
        Open(*second.Window, path);
    }
    DeleteCustomer(u"Лесопользователь 3"_s);
    second.Window->FileSave->trigger();
    EXPECT_EQ(Customers(path), QStringList({u"Лесопользователь 1"_s, u"Лесопользователь 2"_s}));

    UseFirst();
    DeleteCustomer(u"Лесопользователь 1"_s);
    {
        Answers answers({MessageButton::Cancel});
        FWindow->FileSave->trigger();
        ASSERT_EQ(answers.Asked().size(), 1u);
        EXPECT_EQ(answers.Asked()[0].text, u"Файл «Акт.stx» изменён другой программой после открытия. Перезаписать его?"_s);
        EXPECT_EQ(answers.Asked()[0].noText, u"Сохранить как ..."_s);
        EXPECT_EQ(answers.Asked()[0].defaultButton, MessageButton::No);
    }
    EXPECT_EQ(Customers(path), QStringList({u"Лесопользователь 1"_s, u"Лесопользователь 2"_s}));
    EXPECT_TRUE(DMCuts->Changed());

    // "Сохранить как ..." asks for a name; the other file gets A's version.
    const QString other = FTemp.Path(u"Акт А.stx"_s);
    {
        Answers answers({MessageButton::No});
        FileDialogRecorder dialogs({FileDialogResult{other, 0}});
        FWindow->FileSave->trigger();
        EXPECT_EQ(dialogs.Requests().size(), 1u);
    }
    EXPECT_EQ(Customers(other), QStringList({u"Лесопользователь 2"_s, u"Лесопользователь 3"_s}));
    EXPECT_EQ(Customers(path), QStringList({u"Лесопользователь 1"_s, u"Лесопользователь 2"_s}));

    // "Перезаписать" is the user's choice to make; and a save right after one's own save asks nothing.
    {
        Answers answers({MessageButton::No}); // B holds it: "Открыть всё равно"
        Open(*FWindow, path);
    }
    Use(second);
    DMCuts->AddCut(Cut(u"от Б"_s));
    second.Window->FileSave->trigger();
    UseFirst();
    DMCuts->AddCut(Cut(u"от А"_s));
    {
        Answers answers({MessageButton::Yes});
        FWindow->FileSave->trigger();
        EXPECT_EQ(answers.Asked().size(), 1u);
    }
    EXPECT_EQ(Customers(path).last(), u"от А"_s);
    DMCuts->AddCut(Cut(u"ещё от А"_s));
    FWindow->FileSave->trigger(); // no question: the file is as A wrote it
    EXPECT_EQ(Customers(path).last(), u"ещё от А"_s);

    // "Сохранить как ..." onto the document's own file, which B has written since, asks too.
    Use(second);
    DMCuts->AddCut(Cut(u"снова от Б"_s));
    {
        Answers answers({MessageButton::Yes}); // A wrote it since: B overwrites, knowingly
        second.Window->FileSave->trigger();
        EXPECT_EQ(answers.Asked().size(), 1u);
    }
    UseFirst();
    DMCuts->AddCut(Cut(u"снова от А"_s));
    {
        Answers answers({MessageButton::Cancel});
        FileDialogRecorder dialogs({FileDialogResult{path, 0}});
        FWindow->FileSaveAs->trigger();
        ASSERT_EQ(answers.Asked().size(), 1u);
        EXPECT_TRUE(answers.Asked()[0].text.contains(u"изменён другой программой"_s));
    }
    EXPECT_EQ(Customers(path).last(), u"снова от Б"_s);
}

TEST_F(SharedDocumentTest, StaleLocksAreReplacedAndLocksGoOnCloseExitAndAFailedOpen)
{
    const QString path = SavedDocument(u"Акт.stx"_s, 2);
    // Left by process 300 of this computer, which is gone, and by another computer two days ago.
    for (const QByteArray& stale : {QByteArray("Кто-то,x,lesnik-pc,13.12.2026 08:00,300;"),
                                    QByteArray("Кто-то,x,buh-pc,11.12.2026 08:00,5;")}) {
        FTemp.Write(u".~lock.Акт.stx#"_s, stale);
        Open(*FWindow, path); // no question: a MessageScript would fail on one
        EXPECT_TRUE(Holder(FTemp.Read(u".~lock.Акт.stx#"_s)).endsWith(",100;"));
        FWindow->FileClose->trigger();
        EXPECT_FALSE(QFileInfo::exists(Lock(u"Акт.stx"_s)));
    }

    // Exit: the window closes, the lock goes.
    Open(*FWindow, path);
    ASSERT_TRUE(QFileInfo::exists(Lock(u"Акт.stx"_s)));
    FWindow->FileExit->trigger();
    EXPECT_FALSE(QFileInfo::exists(Lock(u"Акт.stx"_s)));

    // A document damaged part way: what was read is shown unnamed, and no lock is left behind.
    QByteArray bytes = FTemp.Read(u"Акт.stx"_s);
    const QString damaged = FTemp.Write(u"Повреждён.stx"_s, bytes.left(bytes.size() - 7));
    {
        Answers answers({MessageButton::Ok});
        Open(*FWindow, damaged);
        EXPECT_EQ(answers.Asked().size(), 1u);
    }
    EXPECT_FALSE(QFileInfo::exists(Lock(u"Повреждён.stx"_s)));
    EXPECT_TRUE(QDir(FTemp.Path()).entryList({u".~lock*"_s}, QDir::Hidden | QDir::Files).isEmpty());
}

TEST_F(SharedDocumentTest, AFolderWhereNoLockCanBeWrittenOpensTheDocumentAsUsual)
{
    const QString path = SavedDocument(u"Акт.stx"_s, 2);
    // The lock's staging name is taken by a folder, so no lock can be written there.
    ASSERT_TRUE(QDir().mkpath(Lock(u"Акт.stx"_s) + u".100.tmp"_s));
    Open(*FWindow, path);
    EXPECT_EQ(DMCuts->FileName(), path);
    EXPECT_FALSE(FWindow->Guard().ReadOnly());
    EXPECT_FALSE(QFileInfo::exists(Lock(u"Акт.stx"_s)));
    DMCuts->AddCut(Cut(u"Новый"_s));
    FWindow->FileSave->trigger();
    EXPECT_EQ(Customers(path).size(), 3);
}

// A file marked read-only opens to be read, as the title and status bar say, not to be edited and
// then refused at the save; "Сохранить" asks for another name, under which it is saved as usual.
TEST_F(SharedDocumentTest, AFileMarkedReadOnlyOpensReadOnlyAndIsSavedUnderAnotherName)
{
    const QString path = SavedDocument(u"Архив.stx"_s, 2);
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    {
        Answers nothingAsked;
        Open(*FWindow, path);
    }
    ASSERT_TRUE(DMCuts->Opened());
    EXPECT_TRUE(FWindow->Guard().ReadOnly());
    EXPECT_EQ(FWindow->windowTitle(), u"Таксомер — Архив.stx (только чтение)"_s);
    EXPECT_TRUE(FWindow->ReadOnlyLabel->isVisibleTo(FWindow.get()));
    EXPECT_FALSE(QFileInfo::exists(Lock(u"Архив.stx"_s))) << "nobody is told it is being edited";

    DMCuts->AddCut(Cut(u"Новый"_s));
    const QString copy = FTemp.Path(u"Архив 2.stx"_s);
    {
        FileDialogRecorder dialogs({FileDialogResult{copy, 0}});
        FWindow->FileSave->trigger();
        ASSERT_EQ(dialogs.Requests().size(), 1u) << "another name is asked for";
    }
    EXPECT_EQ(Customers(copy).size(), 3);
    EXPECT_EQ(Customers(path).size(), 2);
    EXPECT_FALSE(FWindow->Guard().ReadOnly());
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
}

// The same for a document in a folder that can't be written (an archive shared for reading): a save
// writes its new file beside the document, so it could only fail.
TEST_F(SharedDocumentTest, ADocumentInAFolderMarkedReadOnlyOpensReadOnly)
{
    ASSERT_TRUE(QDir().mkpath(FTemp.Path(u"Архив"_s)));
    const QString path = SavedDocument(u"Архив/Акт.stx"_s, 2);
    const QString folder = FTemp.Path(u"Архив"_s);
    ASSERT_TRUE(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup |
                                                  QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
    {
        Answers nothingAsked;
        Open(*FWindow, path);
    }
    ASSERT_TRUE(DMCuts->Opened());
    EXPECT_TRUE(FWindow->Guard().ReadOnly());
    EXPECT_TRUE(FWindow->ReadOnlyLabel->isVisibleTo(FWindow.get()));
    FWindow->FileClose->trigger();
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST_F(SharedDocumentTest, RecoveryCopiesAreWrittenWhileChangesWaitAndGoOnSaveOrClose)
{
    const QString path = SavedDocument(u"Акт.stx"_s, 2);
    Open(*FWindow, path);
    DocumentRecovery& recovery = FWindow->Recovery();
    recovery.Tick();
    EXPECT_TRUE(RecoveryFiles().isEmpty()) << "no changes, no copy";

    // A change made outside a command waits for the two minutes.
    DMCuts->AddCut(Cut(u"Новый"_s));
    recovery.Tick();
    FNow = FNow.addSecs(119);
    recovery.Tick();
    EXPECT_TRUE(RecoveryFiles().isEmpty());
    // Two minutes are up, but the user is typing: the copy waits until the keys rest.
    FNow = FNow.addSecs(1);
    recovery.UserInput();
    FNow = FNow.addMSecs(1999);
    recovery.Tick();
    EXPECT_TRUE(RecoveryFiles().isEmpty());
    FNow = FNow.addMSecs(1);
    recovery.Tick();
    const QString own = u"lesnik-pc-100"_s;
    EXPECT_EQ(RecoveryFiles(), QStringList({own + u".ini"_s, own + u".stx"_s}));
    EXPECT_EQ(Customers(FTemp.Path(u"data/recovery/"_s + own + u".stx"_s)).size(), 3);
    EXPECT_EQ(DMCuts->FileName(), path) << "the copy does not rename the document";
    const auto copiedCuts = [&] {
        recovery.WaitForCopy();
        return Customers(FTemp.Path(u"data/recovery/"_s + own + u".stx"_s)).size();
    };
    EXPECT_TRUE(DMCuts->Changed());

    // After a confirmed command: at once when the last copy is 15 s old, not before.
    DMCuts->AddCut(Cut(u"Второй"_s));
    FNow = FNow.addSecs(14);
    recovery.AfterCommand();
    EXPECT_EQ(copiedCuts(), 3);
    FNow = FNow.addSecs(1);
    recovery.AfterCommand();
    EXPECT_EQ(copiedCuts(), 4);
    // A command that came sooner is copied once the 15 s are up, not two minutes later: a crash
    // right after it loses no more than that.
    DMCuts->AddCut(Cut(u"Пятый"_s));
    FNow = FNow.addSecs(5);
    recovery.AfterCommand();
    EXPECT_EQ(copiedCuts(), 4);
    FNow = FNow.addSecs(5);
    recovery.Tick();
    EXPECT_EQ(copiedCuts(), 4);
    FNow = FNow.addSecs(5);
    recovery.Tick();
    EXPECT_EQ(copiedCuts(), 5);

    FWindow->FileSave->trigger();
    EXPECT_TRUE(RecoveryFiles().isEmpty()) << "saved: the copy goes";

    DMCuts->AddCut(Cut(u"Третий"_s));
    FNow = FNow.addSecs(60);
    recovery.AfterCommand();
    EXPECT_FALSE(RecoveryFiles().isEmpty());
    {
        Answers answers({MessageButton::No});
        FWindow->FileClose->trigger();
    }
    EXPECT_TRUE(RecoveryFiles().isEmpty()) << "closed without saving by choice: the copy goes";

    // Cancel keeps both the document and its copy.
    Open(*FWindow, path);
    DMCuts->AddCut(Cut(u"Четвёртый"_s));
    recovery.AfterCommand();
    {
        Answers answers({MessageButton::Cancel});
        FWindow->FileClose->trigger();
    }
    EXPECT_TRUE(DMCuts->Opened());
    EXPECT_FALSE(RecoveryFiles().isEmpty());
}

// The copy is written on its own thread while the user goes on: it holds the document as the
// command left it, not what the next commands did while it was being written. The array its
// snapshot fills was made ready after the open, on a thread of its own.
TEST_F(SharedDocumentTest, ARecoveryCopyHoldsTheDocumentAsTheCommandLeftIt)
{
    const QString path = SavedDocument(u"Акт.stx"_s, 2);
    Open(*FWindow, path);
    DocumentRecovery& recovery = FWindow->Recovery();
    recovery.WaitForRoom();
    const std::size_t lines = static_cast<std::size_t>(DMCuts->DMCutsSpices().Spices().TotalCount());
    EXPECT_TRUE(TableSnapshot::RoomReadyFor(DMCuts->CutsTable(), 2));
    EXPECT_TRUE(TableSnapshot::RoomReadyFor(DMCuts->DMCutsSpices().Spices(), lines));
    DMCuts->AddCut(Cut(u"Новый"_s));
    recovery.AfterCommand();
    // Straight on, before the copy can be on the disk: a cut deleted, two added, one edited.
    DMCuts->CutsTable().Cursor().First();
    DMCuts->DeleteCut();
    for (int i = 0; i < 2; ++i)
        DMCuts->AddCut(Cut(u"Потом %1"_s.arg(i)));
    DMCuts->EditCut(Cut(u"Изменён"_s));
    recovery.WaitForCopy();
    ASSERT_TRUE(recovery.HasCopy());
    EXPECT_EQ(Customers(FTemp.Path(u"data/recovery/lesnik-pc-100.stx"_s)),
              QStringList({u"Лесопользователь 1"_s, u"Лесопользователь 2"_s, u"Новый"_s}));
}

TEST_F(SharedDocumentTest, AfterACrashTheCopyIsOfferedRestoredDeclinedOrKept)
{
    const QString path = SavedDocument(u"Акт.stx"_s, 2);
    Open(*FWindow, path);
    DMCuts->AddCut(Cut(u"Несохранённый"_s));
    FWindow->Recovery().AfterCommand();
    ASSERT_FALSE(RecoveryFiles().isEmpty());
    // Process 100 dies: its lock and its copy stay where they were.
    FRunning.erase(100);
    FNow = FNow.addSecs(3600);
    const QDateTime written = FNow.addSecs(-3600);

    struct Case
    {
        const char* what;
        Qt::Key key; // pressed in the recovery window's list
        bool restored;
        bool copyKept;
    };
    const Case cases[] = {
        {"Позже (Esc)", Qt::Key_Escape, false, true},
        {"Восстановить (Enter)", Qt::Key_Return, true, false},
    };
    for (const Case& test : cases) {
        Program& next = Start(FOthers.size() + 200, u"Иванова Мария"_s);
        Use(next);
        QString question;
        stumpex::test::AnswerNextDialog([&question, key = test.key](QDialog* dialog) {
            auto* window = qobject_cast<RecoveryWindow*>(dialog);
            if (!window) {
                ADD_FAILURE() << "not the recovery window";
                dialog->reject();
                return;
            }
            question = window->Question->text();
            QTest::keyClick(window->List, key);
        });
        {
            Answers nothingElse;
            next.Window->OfferRecovery();
        }
        EXPECT_EQ(question,
                  u"После аварийного завершения найдены несохранённые изменения документа «Акт.stx» (%1). "
                  u"Восстановить?"_s.arg(written.toString(u"HH:mm"_s)))
            << test.what;
        EXPECT_EQ(DMCuts->Opened(), test.restored) << test.what;
        if (test.restored) {
            EXPECT_EQ(DMCuts->FileName(), path);
            EXPECT_TRUE(DMCuts->Changed());
            EXPECT_FALSE(DMCuts->NoName());
            EXPECT_EQ(DMCuts->CutsTable().TotalCount(), 3);
            // The stale lock of the crashed program is this one's now; the copy is its own too.
            EXPECT_TRUE(Holder(FTemp.Read(u".~lock.Акт.stx#"_s)).endsWith(u",%1;"_s.arg(next.Window->Guard().Environment().Self.ProcessId).toUtf8()));
            EXPECT_FALSE(RecoveryFiles().contains(u"lesnik-pc-100.stx"_s));
            EXPECT_TRUE(RecoveryFiles().contains(u"lesnik-pc-%1.stx"_s.arg(next.Window->Guard().Environment().Self.ProcessId)));
        } else {
            EXPECT_TRUE(RecoveryFiles().contains(u"lesnik-pc-100.stx"_s)) << test.what;
        }
    }

    // The original changed on disk meanwhile: saving the restored document asks first.
    TDMCuts other;
    other.LoadFromFile(path);
    other.AddCut(Cut(u"Чужой"_s));
    other.SaveToFile(path);
    {
        Answers answers({MessageButton::Cancel});
        FOthers.back().Window->FileSave->trigger();
        ASSERT_EQ(answers.Asked().size(), 1u);
        EXPECT_TRUE(answers.Asked()[0].text.contains(u"изменён другой программой"_s));
    }

    // "Удалить" (the Delete key), confirmed, deletes the copy left by a program that died in its turn.
    FRunning.erase(FOthers.back().Window->Guard().Environment().Self.ProcessId);
    Program& last = Start(900, u"Иванова Мария"_s);
    Use(last);
    {
        Answers answers({MessageButton::Yes});
        stumpex::test::AnswerNextDialog([](QDialog* dialog) {
            auto* window = qobject_cast<RecoveryWindow*>(dialog);
            if (!window) {
                ADD_FAILURE() << "not the recovery window";
                dialog->reject();
                return;
            }
            QTest::keyClick(window->List, Qt::Key_Delete);
        });
        last.Window->OfferRecovery();
        ASSERT_EQ(answers.Asked().size(), 1u);
        EXPECT_TRUE(answers.Asked()[0].text.startsWith(u"Удалить копию документа «Акт.stx»"_s));
    }
    EXPECT_FALSE(DMCuts->Opened());
    EXPECT_TRUE(RecoveryFiles().isEmpty());
    // Nothing left to offer.
    last.Window->OfferRecovery();
}

// The system tells the program to end (logout, `kill`) and nobody is there to answer: nothing is
// asked, what was not saved is in a copy that stays for the next start, and the lock goes.
TEST_F(SharedDocumentTest, AnEndWithoutAskingKeepsUnsavedChangesInACopyAndRemovesTheLock)
{
    const QString path = SavedDocument(u"Акт.stx"_s, 2);
    const struct
    {
        const char* what;
        QStringList added;     // cuts added after the document was opened
        bool copiedBefore;     // the timer wrote a copy after the first of them
        int cutsInCopy;        // 0: no copy at all
    } cases[] = {
        {"no change", {}, false, 0},
        {"a change not in a copy yet", {u"Новый"_s}, false, 3},
        {"a copy of an older state, then another change", {u"Новый"_s, u"Второй"_s}, true, 4},
        {"every change in a copy already", {u"Новый"_s}, true, 3},
    };
    qint64 pid = 500;
    for (const auto& test : cases) {
        ++pid;
        Program& program = Start(pid, u"Иванова Мария"_s);
        Use(program);
        Open(*program.Window, path);
        ASSERT_TRUE(QFileInfo::exists(Lock(u"Акт.stx"_s))) << test.what;
        for (qsizetype i = 0; i < test.added.size(); ++i) {
            DMCuts->AddCut(Cut(test.added[i]));
            if (i == 0 && test.copiedBefore) {
                FNow = FNow.addSecs(60);
                program.Window->Recovery().AfterCommand();
                program.Window->Recovery().WaitForCopy();
                ASSERT_TRUE(program.Window->Recovery().HasCopy()) << test.what;
            }
        }
        {
            Answers nothingAsked;
            EXPECT_EQ(program.Window->EndWithoutAsking(SIGTERM), QString()) << test.what;
            program.Window.reset(); // the window goes as the program ends
        }
        UseFirst();
        EXPECT_FALSE(QFileInfo::exists(Lock(u"Акт.stx"_s))) << test.what;
        const QString own = u"lesnik-pc-%1"_s.arg(pid);
        const QString copy = FTemp.Path(u"data/recovery/"_s + own + u".stx"_s);
        if (test.cutsInCopy == 0) {
            EXPECT_TRUE(RecoveryFiles().isEmpty()) << test.what;
            continue;
        }
        ASSERT_EQ(RecoveryFiles(), QStringList({own + u".ini"_s, own + u".stx"_s})) << test.what;
        QStringList expected = Customers(path);
        expected += test.added;
        EXPECT_EQ(Customers(copy), expected) << test.what;
        // The process is gone: the next start offers the copy as after a crash.
        FRunning.erase(pid);
        const std::vector<RecoveryCopy> left = FWindow->Recovery().Store().LeftBehind();
        ASSERT_EQ(left.size(), 1u) << test.what;
        EXPECT_EQ(left[0].Document, path) << test.what;
        EXPECT_EQ(left[0].EndSignal, SIGTERM) << test.what << ": told as an end by the system, not a crash";
        RecoveryStore::Discard(left[0]);
    }
}

// A opens the document; B opens it with "Открыть всё равно", saves and ends. While either of them
// still has it open, a third program C is asked; once both have ended, C opens it without a word.
// Both orders of ending.
TEST_F(SharedDocumentTest, TwoProgramsOnOneDocumentLeaveTheLockRightWhicheverEndsFirst)
{
    qint64 pid = 600;
    // B ends first; A ends first; A closes the document and runs on, then B ends.
    for (const int variant : {0, 1, 2}) {
        const QString name = std::array{u"Акт Б.stx"_s, u"Акт А.stx"_s, u"Акт В.stx"_s}[variant];
        const QString path = SavedDocument(name, 2);
        const QString lockName = u".~lock.%1#"_s.arg(name);
        const char* order = std::array{"B ends first", "A ends first", "A closes, B ends"}[variant];
        const qint64 a = ++pid;
        const qint64 b = ++pid;
        const qint64 c = ++pid;
        Program& first = Start(a, u"Иванова Мария"_s);
        Use(first);
        Open(*first.Window, path);
        const QByteArray firstLine = FTemp.Read(lockName);
        ASSERT_TRUE(firstLine.endsWith(u",%1;"_s.arg(a).toUtf8())) << order;

        Program& second = Start(b, u"Петров"_s);
        Use(second);
        {
            Answers answers({MessageButton::No}); // "Открыть всё равно"
            Open(*second.Window, path);
        }
        ASSERT_EQ(DMCuts->FileName(), path) << order;
        DMCuts->AddCut(Cut(u"от Б"_s));
        second.Window->FileSave->trigger();
        EXPECT_EQ(Customers(path).size(), 3) << order;
        EXPECT_TRUE(Holder(FTemp.Read(lockName)).endsWith(u",%1;"_s.arg(b).toUtf8())) << order;

        // The third program: asked while anyone has the document open, and whose name it hears.
        Program& third = Start(c, u"Сидоров"_s);
        const auto thirdOpens = [&](const QString& holder) {
            Use(third);
            Answers answers(holder.isEmpty() ? std::deque<MessageButton>{} : std::deque{MessageButton::Cancel});
            Open(*third.Window, path);
            if (holder.isEmpty()) {
                EXPECT_EQ(DMCuts->FileName(), path) << order;
                EXPECT_TRUE(Holder(FTemp.Read(lockName)).endsWith(u",%1;"_s.arg(c).toUtf8())) << order;
                third.Window->FileClose->trigger();
                EXPECT_FALSE(QFileInfo::exists(Lock(name))) << order;
            } else {
                ASSERT_EQ(answers.Asked().size(), 1u) << order;
                EXPECT_TRUE(answers.Asked()[0].text.contains(u"пользователем %1 "_s.arg(holder)))
                    << order << ": " << answers.Asked()[0].text.toStdString();
                EXPECT_FALSE(DMCuts->Opened()) << order;
            }
        };
        const auto end = [&](Program& program, qint64 id) {
            Use(program);
            program.Window->FileExit->trigger();
            FRunning.erase(id);
        };

        if (variant == 0) {
            end(second, b);
            EXPECT_EQ(FTemp.Read(lockName), firstLine) << "back to A, who still edits";
            thirdOpens(u"Иванова Мария"_s);
            end(first, a);
        } else if (variant == 1) {
            end(first, a);
            EXPECT_TRUE(Holder(FTemp.Read(lockName)).endsWith(u",%1;"_s.arg(b).toUtf8())) << "B's, who still edits";
            thirdOpens(u"Петров"_s);
            end(second, b);
        } else {
            Use(first);
            first.Window->FileClose->trigger();
            EXPECT_EQ(FTemp.Read(lockName), Holder(FTemp.Read(lockName))) << "A is no longer named in it";
            thirdOpens(u"Петров"_s);
            end(second, b);
            EXPECT_FALSE(QFileInfo::exists(Lock(name))) << "nobody has the document open, though A runs";
        }
        EXPECT_FALSE(QFileInfo::exists(Lock(name))) << order;
        thirdOpens(QString());
        end(third, c);
        if (variant == 2)
            end(first, a);
        UseFirst();
    }
}

// The names in a lock line are whatever another program (or anyone who can write into the folder)
// put there: the question shows them as they are, never as markup, in a real message box.
TEST_F(SharedDocumentTest, TheLockQuestionShowsTheNamesOfTheLockLineAsTheyAre)
{
    const QString name = u"<b>Акт [*].stx"_s; // a file name holds no slash, so no closing tag
    const QString path = SavedDocument(name, 2);
    LockOwner owner;
    owner.UserName = u"<b>Петров</b> <img src=\"/nonexistent/stumpex-test.png\">"_s;
    owner.Login = u"petrov"_s;
    owner.HostName = u"<a href=\"http://example.com/\">buh-pc</a>"_s; // another computer, a minute ago
    owner.ProcessId = 7;
    owner.Opened = FNow.addSecs(-60);
    FTemp.Write(u".~lock.%1#"_s.arg(name), DocumentLock::Format(owner));
    FWindow->show();

    bool asked = false;
    Qt::TextFormat format = Qt::AutoText;
    QString shown;
    stumpex::test::AnswerNextDialog([&](QDialog* dialog) {
        auto* box = qobject_cast<QMessageBox*>(dialog);
        ASSERT_NE(box, nullptr);
        const auto* label = box->findChild<QLabel*>(u"qt_msgbox_label"_s);
        ASSERT_NE(label, nullptr);
        asked = true;
        format = label->textFormat();
        shown = label->text();
        box->button(QMessageBox::Yes)->click(); // "Только чтение"
    });
    Open(*FWindow, path);
    ASSERT_TRUE(asked);
    EXPECT_EQ(format, Qt::PlainText);
    EXPECT_EQ(shown, u"Документ «%1» открыт пользователем %2 на компьютере %3 с 12:33. Открыть только для чтения?"_s.arg(
                         name, owner.UserName, owner.HostName));
    ASSERT_TRUE(FWindow->Guard().ReadOnly());
    // The title names the file as it is, the brackets of its name included.
    ASSERT_NE(FWindow->windowHandle(), nullptr);
    EXPECT_EQ(FWindow->windowHandle()->title(), u"Таксомер — %1 (только чтение)"_s.arg(name));
}
