// The recovery copies a user meets at start: every copy left behind in one window, used with the
// keyboard alone; a copy that can't be written said once; at an end by a signal with no room in
// the data folder, the copy beside the document or in the temporary folder, found at the next start.
#include "MainWindowFixture.h"
#include "support/AnswerDialog.h"
#include "support/TestSupport.h"

#include "data/CutItems.h"
#include "data/DocumentLock.h"
#include "data/RecoveryStore.h"
#include "model/Cut.h"
#include "platform/text/MessageBoxes.h"
#include "platform/widgets/FileDialogs.h"
#include "ui/DocumentRecovery.h"
#include "ui/Main.h"
#include "ui/RecoveryWindow.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <set>

using namespace stumpex;
using namespace Qt::StringLiterals;
using Answers = stumpex::test::MessageScript;

namespace {

class RecoveryWindowTest : public stumpex::test::MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        StartAs(100);
    }

    // The window stands for the program of that process on this computer from now on.
    void StartAs(qint64 pid)
    {
        LockEnvironment environment;
        environment.Self.UserName = u"Иванова Мария"_s;
        environment.Self.Login = u"ivanova"_s;
        environment.Self.HostName = u"lesnik-pc"_s;
        environment.Self.ProcessId = pid;
        environment.ProcessAlive = [this](qint64 id) { return FRunning.count(id) > 0; };
        environment.Now = [this] { return FNow; };
        FRunning.insert(pid);
        if (FStarted) {
            // Another program: modules and window of its own, the last one's left as they were.
            FormMain = nullptr;
            FWindow.reset();
            FCuts = std::make_unique<TDMCuts>();
            DMCuts = FCuts.get();
            FWindow = std::make_unique<TFormMain>();
            FormMain = FWindow.get();
        }
        FStarted = true;
        FWindow->SetLockEnvironment(environment);
        FWindow->Recovery().Store().SetTempFolder(FTemp.Path(u"tmp"_s));
    }

    // The program of the window dies (a crash, kill -9): its copy and its lock stay as they are.
    void Die(qint64 pid)
    {
        FWindow->Recovery().WaitForCopy();
        FRunning.erase(pid);
    }

    // A copy of a document of `cuts` cuts left by process `pid`, written `minutesAgo` ago.
    void LeftCopy(qint64 pid, const QString& document, int cuts, int minutesAgo)
    {
        TDMCuts changed;
        changed.NewFile();
        for (int i = 0; i < cuts; ++i)
            changed.AddCut(Cut(u"Лесопользователь %1"_s.arg(i + 1)));
        LockEnvironment dead;
        dead.Self.HostName = u"lesnik-pc"_s;
        dead.Self.ProcessId = pid;
        dead.ProcessAlive = [](qint64) { return false; };
        const QDateTime written = FNow.addSecs(-60 * minutesAgo);
        dead.Now = [written] { return written; };
        RecoveryStore(FTemp.Path(u"data/recovery"_s), dead).Write(changed, document, {});
    }

    QString SavedDocument(const QString& name, int cuts)
    {
        TDMCuts document;
        document.NewFile();
        for (int i = 0; i < cuts; ++i)
            document.AddCut(Cut(u"Лесопользователь %1"_s.arg(i + 1)));
        const QString path = FTemp.Path(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        document.SaveToFile(path);
        return path;
    }
    static TCut Cut(const QString& customer)
    {
        TCut cut;
        cut.Ticket().SetCustomer(customer);
        return cut;
    }
    void Open(const QString& path)
    {
        FileDialogRecorder dialogs({FileDialogResult{path, 0}});
        FWindow->FileOpen->trigger();
        ASSERT_EQ(DMCuts->FileName(), path);
    }
    QStringList Files(const QString& folder) const
    {
        return QDir(FTemp.Path(folder)).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

    // Offers the copies left behind; `use` works the window while it is open.
    void Offer(std::function<void(RecoveryWindow&)> use)
    {
        stumpex::test::AnswerNextDialog([use = std::move(use)](QDialog* dialog) {
            auto* window = qobject_cast<RecoveryWindow*>(dialog);
            if (!window) {
                ADD_FAILURE() << "not the recovery window: " << dialog->windowTitle().toStdString();
                dialog->reject();
                return;
            }
            use(*window);
            if (window->isVisible()) {
                ADD_FAILURE() << "the recovery window stayed open";
                window->reject();
            }
        });
        FWindow->OfferRecovery();
    }
    static QStringList Row(const RecoveryWindow& window, int row)
    {
        QStringList texts;
        for (int column = 0; column < window.List->columnCount(); ++column)
            texts << window.List->item(row, column)->text();
        return texts;
    }

    QDateTime FNow{QDate(2026, 12, 13), QTime(12, 34)};
    std::set<qint64> FRunning;
    bool FStarted = false;
};

// Three runs killed one after the other left three copies: one window lists them newest first,
// the keyboard alone deletes one (confirmed), restores another and leaves the third for later.
TEST_F(RecoveryWindowTest, ThreeCopiesLeftBehindAreOfferedInOneWindowAndWorkedWithTheKeyboard)
{
    LeftCopy(301, FTemp.Path(u"Первый.stx"_s), 1, 50);
    LeftCopy(302, FTemp.Path(u"docs/Второй.stx"_s), 2, 10);
    // The third copy's description was damaged: the copy is offered by its file's time.
    LeftCopy(303, QString(), 3, 30);
    FTemp.Write(u"data/recovery/lesnik-pc-303.ini"_s, "\x01\x02 not a description");
    QFile copy303(FTemp.Path(u"data/recovery/lesnik-pc-303.stx"_s));
    ASSERT_TRUE(copy303.open(QIODevice::ReadWrite));
    ASSERT_TRUE(copy303.setFileTime(FNow.addSecs(-60 * 30), QFileDevice::FileModificationTime));
    copy303.close();
    const qint64 size301 = QFileInfo(FTemp.Path(u"data/recovery/lesnik-pc-301.stx"_s)).size();

    Answers confirm({MessageButton::Yes});
    int windows = 0;
    Offer([&](RecoveryWindow& window) {
        ++windows;
        EXPECT_EQ(window.windowTitle(), u"Восстановление"_s);
        EXPECT_TRUE(window.Question->text().startsWith(
            u"Найдены несохранённые изменения, оставшиеся после прежних запусков программы (копий: 3)."_s));
        ASSERT_EQ(window.List->rowCount(), 3);
        EXPECT_EQ(Row(window, 0), QStringList({u"Второй.stx"_s, u"12:24"_s,
                                               RecoveryWindow::SizeText(QFileInfo(FTemp.Path(u"data/recovery/lesnik-pc-302.stx"_s)).size()),
                                               u"аварийное завершение"_s}));
        EXPECT_EQ(Row(window, 1), QStringList({u"неизвестен"_s, u"12:04"_s,
                                               RecoveryWindow::SizeText(copy303.size()),
                                               u"неизвестно: описание копии повреждено"_s}));
        EXPECT_EQ(Row(window, 2), QStringList({u"Первый.stx"_s, u"11:44"_s, RecoveryWindow::SizeText(size301),
                                               u"аварийное завершение"_s}));
        // The newest is chosen; the list has the keys.
        EXPECT_EQ(window.List->currentRow(), 0);
        EXPECT_EQ(window.focusWidget(), window.List);
        EXPECT_TRUE(window.RestoreButton->isDefault());

        // Down, Delete, "Да": the damaged copy goes, and only it.
        QTest::keyClick(window.List, Qt::Key_Down);
        QTest::keyClick(window.List, Qt::Key_Delete);
        ASSERT_EQ(confirm.Asked().size(), 1u);
        EXPECT_EQ(confirm.Asked()[0].text,
                  u"Удалить копию документа «неизвестен» (12:04)? Несохранённые изменения в ней будут потеряны."_s);
        EXPECT_EQ(confirm.Asked()[0].defaultButton, MessageButton::No);
        ASSERT_EQ(window.List->rowCount(), 2);
        EXPECT_EQ(Files(u"data/recovery"_s), QStringList({u"lesnik-pc-301.ini"_s, u"lesnik-pc-301.stx"_s,
                                                          u"lesnik-pc-302.ini"_s, u"lesnik-pc-302.stx"_s}));
        // Down to the oldest, Enter restores it.
        QTest::keyClick(window.List, Qt::Key_Down);
        EXPECT_EQ(window.List->item(window.List->currentRow(), 0)->text(), u"Первый.stx"_s);
        QTest::keyClick(window.List, Qt::Key_Return);
    });
    EXPECT_EQ(windows, 1) << "one window for every copy";
    ASSERT_TRUE(DMCuts->Opened());
    EXPECT_EQ(DMCuts->FileName(), FTemp.Path(u"Первый.stx"_s));
    EXPECT_EQ(DMCuts->CutsTable().TotalCount(), 1);
    EXPECT_TRUE(DMCuts->Changed());
    FWindow->Recovery().WaitForCopy();
    // The restored copy is this program's own now; the other waits for the next start.
    EXPECT_EQ(Files(u"data/recovery"_s), QStringList({u"lesnik-pc-100.ini"_s, u"lesnik-pc-100.stx"_s,
                                                      u"lesnik-pc-302.ini"_s, u"lesnik-pc-302.stx"_s}));

    // The next start: Esc keeps it once more.
    Die(100);
    StartAs(200);
    Offer([&](RecoveryWindow& window) {
        ASSERT_EQ(window.List->rowCount(), 2);
        EXPECT_EQ(window.List->item(0, 0)->text(), u"Первый.stx"_s) << "written at the restore, 12:34";
        EXPECT_EQ(window.List->item(1, 0)->text(), u"Второй.stx"_s);
        QTest::keyClick(window.List, Qt::Key_Escape);
    });
    EXPECT_FALSE(DMCuts->Opened());
    EXPECT_EQ(Files(u"data/recovery"_s).size(), 4);
}

// Started with a document named while a copy waits: the copies are offered first, alone on the
// screen, and the document opens once their window is closed; a copy restored is not opened over.
TEST_F(RecoveryWindowTest, ADocumentNamedAtStartOpensAfterTheCopiesAreOffered)
{
    const QString named = SavedDocument(u"Названный.stx"_s, 2);
    LeftCopy(301, FTemp.Path(u"Первый.stx"_s), 1, 50);
    stumpex::test::AnswerNextDialog([&](QDialog* dialog) {
        ASSERT_NE(qobject_cast<RecoveryWindow*>(dialog), nullptr) << dialog->windowTitle().toStdString();
        EXPECT_FALSE(DMCuts->Opened()) << "nothing opens while the copies are offered";
        dialog->reject(); // "Позже"
    });
    FWindow->Begin(named);
    EXPECT_EQ(DMCuts->FileName(), named);
    EXPECT_EQ(DMCuts->CutsTable().TotalCount(), 2);

    FWindow->FileClose->trigger();
    Die(100);
    StartAs(200);
    stumpex::test::AnswerNextDialog([](QDialog* dialog) {
        auto* window = qobject_cast<RecoveryWindow*>(dialog);
        ASSERT_NE(window, nullptr);
        window->RestoreButton->click();
    });
    FWindow->Begin(named);
    EXPECT_EQ(DMCuts->FileName(), FTemp.Path(u"Первый.stx"_s)) << "the copy restored, not the named document over it";
    EXPECT_TRUE(DMCuts->Changed());
}

// A copy of the one document: the question about it, by how the program ended and what is known.
TEST_F(RecoveryWindowTest, TheQuestionSaysHowTheProgramEnded)
{
    RecoveryCopy copy;
    copy.Document = u"/srv/лес/<img src=x>Акт.stx"_s;
    copy.Written = FNow.addSecs(-600);
    copy.CopyFile = FTemp.Path(u"data/recovery/h-1.stx"_s);
    copy.InfoFile = FTemp.Path(u"data/recovery/h-1.ini"_s);
    copy.Size = 1536;
    const struct
    {
        const char* what;
        int signal;
        bool described;
        bool infoThere;
        QString question;
        QString end;
    } cases[] = {
        {"a crash", 0, true, false,
         u"После аварийного завершения найдены несохранённые изменения документа «<img src=x>Акт.stx» (12:24). Восстановить?"_s,
         u"аварийное завершение"_s},
        {"logout", SIGTERM, true, false,
         u"Программа была закрыта системой (завершение сеанса или выключение компьютера); несохранённые изменения "
         u"документа «<img src=x>Акт.stx» (12:24) сохранены в копии. Восстановить?"_s,
         u"программа закрыта системой"_s},
        {"no description", 0, false, false,
         u"Найдена копия несохранённых изменений (12:24, 1,5 КБ), но её описание потеряно: какого она документа, "
         u"неизвестно. Восстановить её как документ без имени?"_s,
         u"неизвестно: описания копии нет"_s},
        {"a damaged description", 0, false, true,
         u"Найдена копия несохранённых изменений (12:24, 1,5 КБ), но её описание повреждено: какого она документа, "
         u"неизвестно. Восстановить её как документ без имени?"_s,
         u"неизвестно: описание копии повреждено"_s},
    };
    for (const auto& test : cases) {
        copy.EndSignal = test.signal;
        copy.Described = test.described;
        QFile::remove(copy.InfoFile);
        if (test.infoThere)
            FTemp.Write(u"data/recovery/h-1.ini"_s, "?");
        RecoveryWindow window(FWindow.get(), {copy}, FNow);
        EXPECT_EQ(window.Question->text().toStdString(), test.question.toStdString()) << test.what;
        EXPECT_EQ(window.Question->textFormat(), Qt::PlainText) << test.what;
        EXPECT_EQ(window.List->item(0, 3)->text(), test.end) << test.what;
        // A path from the disk is shown as it is, never as markup.
        EXPECT_TRUE(window.List->item(0, 0)->toolTip().contains(u"/srv/лес/&lt;img src=x&gt;Акт.stx"_s)) << test.what;
        EXPECT_FALSE(window.List->item(0, 0)->toolTip().contains(u"<img"_s)) << test.what;
    }
}

TEST_F(RecoveryWindowTest, SizesAreShownInRussianUnits)
{
    const struct
    {
        qint64 bytes;
        QString shown;
    } cases[] = {
        {0, u"0 байт"_s},
        {1023, u"1023 байт"_s},
        {1024, u"1,0 КБ"_s},
        {1536, u"1,5 КБ"_s},
        {123LL * 1024 * 1024, u"123,0 МБ"_s},
        {2791728742LL, u"2,6 ГБ"_s},
    };
    for (const auto& test : cases)
        EXPECT_EQ(RecoveryWindow::SizeText(test.bytes), test.shown) << test.bytes;
}

// A copy that is no document: restoring it names it in the message and keeps it.
TEST_F(RecoveryWindowTest, ACopyThatCannotBeReadIsNamedAndKept)
{
    const QString copy = FTemp.Write(u"data/recovery/lesnik-pc-301.stx"_s, "not a document at all");
    Answers error({MessageButton::Ok});
    Offer([](RecoveryWindow& window) { QTest::keyClick(window.List, Qt::Key_Return); });
    ASSERT_EQ(error.Asked().size(), 1u);
    EXPECT_TRUE(error.Asked()[0].text.contains(u"Копию для восстановления «%1» прочитать не удалось"_s.arg(copy)))
        << error.Asked()[0].text.toStdString();
    EXPECT_TRUE(error.Asked()[0].text.endsWith(u"Копия оставлена на месте."_s));
    EXPECT_FALSE(DMCuts->Opened());
    EXPECT_TRUE(QFileInfo::exists(copy));
}

// The data folder takes no copy (a file in its place stands for a full or closed disk): the first
// failure is said in a box, the later ones only in the status bar.
TEST_F(RecoveryWindowTest, ACopyThatCannotBeWrittenIsSaidOnceInABox)
{
    const QString path = SavedDocument(u"Акт.stx"_s, 1);
    FTemp.Write(u"data/recovery"_s, "a file where the folder should be");
    Open(path);
    {
        Answers said({MessageButton::Ok});
        DMCuts->AddCut(Cut(u"Новый"_s));
        FWindow->Recovery().AfterCommand();
        FWindow->Recovery().WaitForCopy();
        ASSERT_EQ(said.Asked().size(), 1u);
        EXPECT_EQ(said.Asked()[0].icon, MessageIcon::Warning);
        EXPECT_TRUE(said.Asked()[0].text.startsWith(
            u"Копию несохранённых изменений для восстановления после сбоя записать не удалось: "_s))
            << said.Asked()[0].text.toStdString();
        EXPECT_TRUE(said.Asked()[0].text.contains(FTemp.Path(u"data/recovery"_s)));
    }
    FWindow->statusBar()->clearMessage();
    for (int i = 0; i < 2; ++i) {
        Answers nothing;
        DMCuts->AddCut(Cut(u"Ещё"_s));
        FNow = FNow.addSecs(60);
        FWindow->Recovery().AfterCommand();
        FWindow->Recovery().WaitForCopy();
        EXPECT_TRUE(FWindow->statusBar()->currentMessage().startsWith(u"Копия для восстановления не записана: "_s));
    }
}

// At an end by a signal with no room in the data folder, the changes go to the next place that
// takes them, the program says where on standard error, and the next start offers them from there
// as left at an end by the system.
TEST_F(RecoveryWindowTest, AnEndBySignalWithNoRoomForTheCopyTriesTheNextPlaces)
{
    const struct
    {
        const char* what;
        bool named;
        bool documentFolderTakes;
        bool tempTakes;
        QString copy; // where the copy lands, relative to the test folder; empty: nowhere
    } cases[] = {
        {"beside the document", true, true, true, u"docs/.~recovery.lesnik-pc-%1.stx#"_s},
        {"the document's folder takes none either", true, false, true, u"tmp/lesnik-pc-%1.stx"_s},
        {"a document never saved", false, true, true, u"tmp/lesnik-pc-%1.stx"_s},
        {"nowhere", true, false, false, QString()},
    };
    FTemp.Write(u"data/recovery"_s, "a file where the folder should be");
    qint64 pid = 300;
    for (const auto& test : cases) {
        ++pid;
        StartAs(pid);
        QDir(FTemp.Path(u"tmp"_s)).removeRecursively();
        QFile::remove(FTemp.Path(u"tmp"_s));
        if (!test.tempTakes)
            FTemp.Write(u"tmp"_s, "a file where the folder should be");
        const QString path = SavedDocument(u"docs/Акт.stx"_s, 1);
        if (!test.documentFolderTakes)
            QDir().mkpath(FTemp.Path(u"docs/.~recovery.lesnik-pc-%1.stx#"_s.arg(pid)));
        if (test.named) {
            Open(path);
        } else {
            FWindow->FileCreate->trigger();
        }
        DMCuts->AddCut(Cut(u"Несохранённый"_s));

        QString said;
        {
            Answers nothingAsked;
            said = FWindow->EndWithoutAsking(SIGTERM);
        }
        if (test.copy.isEmpty()) {
            EXPECT_TRUE(said.startsWith(u"Несохранённые изменения документа «%1» сохранить не удалось"_s.arg(path)))
                << test.what << ": " << said.toStdString();
            continue;
        }
        const QString copy = FTemp.Path(test.copy.arg(pid));
        ASSERT_TRUE(QFileInfo::exists(copy)) << test.what << ": " << said.toStdString();
        EXPECT_TRUE(said.startsWith(u"Копия для восстановления не записана в папку «%1»"_s.arg(FTemp.Path(u"data/recovery/"_s))))
            << test.what << ": " << said.toStdString();
        EXPECT_TRUE(said.contains(u"записаны в «%1»"_s.arg(copy))) << test.what << ": " << said.toStdString();
        EXPECT_TRUE(said.endsWith(u'\n'));

        // The program ended; the next start offers the copy from where it went.
        Die(pid);
        StartAs(pid + 100);
        // The restored copy can't be made this program's own (the data folder still takes none): said once.
        Answers failureSaid({MessageButton::Ok});
        Offer([&](RecoveryWindow& window) {
            ASSERT_EQ(window.List->rowCount(), 1) << test.what;
            EXPECT_TRUE(window.Question->text().startsWith(u"Программа была закрыта системой"_s))
                << test.what << ": " << window.Question->text().toStdString();
            QTest::keyClick(window.List, Qt::Key_Return);
        });
        ASSERT_TRUE(DMCuts->Opened()) << test.what;
        EXPECT_EQ(DMCuts->CutsTable().TotalCount(), test.named ? 2 : 1) << test.what;
        EXPECT_EQ(DMCuts->FileName(), test.named ? path : QString()) << test.what;
        // Its own copy could not be written (the data folder still takes none): the old one stays.
        EXPECT_TRUE(QFileInfo::exists(copy)) << test.what;
        EXPECT_EQ(failureSaid.Asked().size(), 1u) << test.what;
        QFile::remove(copy);
        QFile::remove(copy.left(copy.lastIndexOf(u".stx"_s)) + u".ini"_s);
    }
}

} // namespace
