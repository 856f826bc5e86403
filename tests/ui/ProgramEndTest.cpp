// The program told to end by the system (logout or shutdown: SIGTERM; the terminal closed: SIGHUP;
// Ctrl+C: SIGINT): the real program, started with a document, ends in order within seconds, with
// 128 and the signal's number, its lock gone and its settings written, even while a question is
// open; what the question was about stays for the next start.
#include "support/TestSupport.h"

#include "data/CutItems.h"
#include "data/DocumentLock.h"
#include "data/DocumentStamp.h"
#include "data/RecoveryStore.h"
#include "model/Cut.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>

using namespace stumpex;
using stumpex::test::TempFolder;
using namespace Qt::StringLiterals;

namespace {

class ProgramEndTest : public ::testing::Test
{
protected:
    // A document of two cuts in a folder of its own.
    QString Document()
    {
        TDMCuts document;
        document.NewFile();
        for (const QString& customer : {u"Лесхоз"_s, u"Артель"_s}) {
            TCut cut;
            cut.Ticket().SetCustomer(customer);
            document.AddCut(cut);
        }
        const QString path = FHome.Path(u"docs/Акт.stx"_s);
        QDir().mkpath(FHome.Path(u"docs"_s));
        document.SaveToFile(path);
        return path;
    }
    QString Lock() const { return FHome.Path(u"docs/.~lock.Акт.stx#"_s); }
    QString RecoveryFolder() const { return FHome.Path(u"data/Stumpex/recovery/"_s); }
    QString Settings() const { return FHome.Path(u"config/Stumpex/Config/Stumpex.ini"_s); }

    // Starts the program on the document, with folders of the test's own.
    void Launch(const QString& document)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        environment.insert(u"XDG_CONFIG_HOME"_s, FHome.Path(u"config"_s));
        environment.insert(u"XDG_DATA_HOME"_s, FHome.Path(u"data"_s));
        environment.insert(u"HOME"_s, FHome.Path());
        environment.insert(u"TMPDIR"_s, FHome.Path(u"tmp"_s));
        FProgram.setProcessEnvironment(environment);
        FProgram.start(QStringLiteral(STUMPEX_APP_PATH), {document});
        ASSERT_TRUE(FProgram.waitForStarted(10000)) << "the program did not start";
    }

    // Starts the program on the document and waits until it holds it (its lock is there).
    void Start(const QString& document)
    {
        Launch(document);
        const QDeadlineTimer deadline(20000);
        while (!QFileInfo::exists(Lock()) && !deadline.hasExpired() && FProgram.state() == QProcess::Running)
            QThread::msleep(20);
        ASSERT_TRUE(QFileInfo::exists(Lock())) << "the program did not take the document's lock within 20 s";
    }

    // Starts the program on the document and waits until its window waits for the user: the main
    // thread sleeps in the event loop's poll (seen in /proc; after five seconds it is taken as
    // waiting whatever /proc says, and the program must end right all the same).
    void StartAndWaitForAQuestion(const QString& document)
    {
        Launch(document);
        const QString wchan = u"/proc/%1/wchan"_s.arg(FProgram.processId());
        const QDeadlineTimer deadline(5000);
        while (!deadline.hasExpired() && FProgram.state() == QProcess::Running) {
            QFile file(wchan);
            if (file.open(QIODevice::ReadOnly) && file.readAll().contains("poll"))
                break;
            QThread::msleep(20);
        }
        ASSERT_EQ(FProgram.state(), QProcess::Running);
    }

    // Sends the signal and waits at most ten seconds for the end.
    void Signal(int signal)
    {
        ASSERT_EQ(::kill(static_cast<pid_t>(FProgram.processId()), signal), 0);
        ASSERT_TRUE(FProgram.waitForFinished(10000)) << "the program did not end within 10 s of signal " << signal;
    }

    void TearDown() override
    {
        if (FProgram.state() != QProcess::NotRunning) {
            FProgram.kill();
            FProgram.waitForFinished(10000);
        }
    }

    TempFolder FHome;
    QProcess FProgram;
};

const struct
{
    const char* name;
    int signal;
} Signals[] = {{"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}, {"SIGINT", SIGINT}};

TEST_F(ProgramEndTest, EachSignalEndsTheProgramInOrder)
{
    const QString document = Document();
    for (const auto& test : Signals) {
        QFile::remove(Settings());
        Start(document);
        Signal(test.signal);
        EXPECT_EQ(FProgram.exitStatus(), QProcess::NormalExit) << test.name << ": ended by the signal itself";
        EXPECT_EQ(FProgram.exitCode(), 128 + test.signal) << test.name;
        EXPECT_FALSE(QFileInfo::exists(Lock())) << test.name << ": the lock stayed";
        // Nothing was changed: nothing to recover.
        EXPECT_TRUE(QDir(RecoveryFolder()).entryList(QDir::Files).isEmpty()) << test.name;
        // The settings of a normal exit: the window's placement among them.
        EXPECT_TRUE(QFileInfo::exists(Settings())) << test.name;
        EXPECT_TRUE(FHome.Read(u"config/Stumpex/Config/Stumpex.ini"_s).contains("[FormMain]")) << test.name;
        EXPECT_TRUE(FProgram.readAllStandardError().isEmpty()) << test.name;
    }
}

// An end that hangs can still be killed: the first signal puts the default action back, so a second
// one ends the program on the spot. Both are sent while the program is stopped, so both wait for it
// and come the moment it goes on: the first is heard, the second kills it.
TEST_F(ProgramEndTest, ASecondSignalEndsTheProgramAtOnce)
{
    Start(Document());
    const auto pid = static_cast<pid_t>(FProgram.processId());
    ASSERT_EQ(::kill(pid, SIGSTOP), 0);
    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    ASSERT_EQ(::kill(pid, SIGHUP), 0);
    ASSERT_EQ(::kill(pid, SIGCONT), 0);
    ASSERT_TRUE(FProgram.waitForFinished(10000)) << "the program did not end within 10 s of two signals";
    EXPECT_EQ(FProgram.exitStatus(), QProcess::CrashExit) << "ended in order, exit code " << FProgram.exitCode();
}

// A program that died left a recovery copy: at start the question about it is open, and the
// document named on the command line is opened while it waits (the question runs first, so the
// lock appearing shows the question up). The signal ends the program anyway, and the copy stays as
// after "Позже".
TEST_F(ProgramEndTest, AnOpenQuestionDoesNotHoldTheEndAndWhatItAskedAboutStays)
{
    const QString document = Document();
    QProcess gone;
    gone.start(u"true"_s, QStringList());
    ASSERT_TRUE(gone.waitForStarted(10000));
    const qint64 deadPid = gone.processId();
    ASSERT_TRUE(gone.waitForFinished(10000));

    LockEnvironment dead = LockEnvironment::System();
    dead.Self.ProcessId = deadPid;
    TDMCuts changed;
    changed.LoadFromFile(document);
    TCut cut;
    cut.Ticket().SetCustomer(u"Несохранённый"_s);
    changed.AddCut(cut);
    RecoveryStore(RecoveryFolder(), dead).Write(changed, document, DocumentStamp::Take(document, dead.Now()));
    const QStringList left = QDir(RecoveryFolder()).entryList(QDir::Files, QDir::Name);
    ASSERT_EQ(left.size(), 2);

    // The copy is offered before the document opens: the program waits in that question.
    StartAndWaitForAQuestion(document);
    Signal(SIGTERM);
    EXPECT_EQ(FProgram.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(FProgram.exitCode(), 128 + SIGTERM);
    EXPECT_FALSE(QFileInfo::exists(Lock()));
    EXPECT_EQ(QDir(RecoveryFolder()).entryList(QDir::Files, QDir::Name), left) << "the copy must wait for the next start";
}

} // namespace
