// The lock beside an open document, the stamp that tells a file changed by someone else, and the
// recovery copies of the user's data folder.
#include "data/CutItems.h"
#include "data/DocumentLock.h"
#include "data/DocumentStamp.h"
#include "data/RecoveryStore.h"

#include "model/Cut.h"
#include "platform/values/Error.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <optional>
#include <utility>

#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

using namespace stumpex;
using stumpex::test::TempFolder;
using namespace Qt::StringLiterals;

namespace {

const QDateTime Now(QDate(2026, 12, 13), QTime(12, 34));

// A program on this computer ("lesnik-pc") with the given process id; the processes in `alive` run.
LockEnvironment Program(qint64 pid, std::set<qint64> alive = {}, const QString& host = u"lesnik-pc"_s)
{
    LockEnvironment environment;
    environment.Self.UserName = u"Иванова Мария"_s;
    environment.Self.Login = u"ivanova"_s;
    environment.Self.HostName = host;
    environment.Self.ProcessId = pid;
    alive.insert(pid);
    environment.ProcessAlive = [alive](qint64 id) { return alive.count(id) > 0; };
    environment.Now = [] { return Now; };
    return environment;
}

QByteArray LockLine(const QString& host, qint64 pid, const QDateTime& opened)
{
    LockOwner owner;
    owner.UserName = u"Петров, П. П."_s;
    owner.Login = u"petrov"_s;
    owner.HostName = host;
    owner.ProcessId = pid;
    owner.Opened = opened;
    return DocumentLock::Format(owner);
}

// The line of the lock file that names its holder.
QByteArray Holder(const QByteArray& lock)
{
    return lock.left(lock.indexOf('\n') < 0 ? lock.size() : lock.indexOf('\n'));
}

class DocumentLockTest : public ::testing::Test
{
protected:
    QString Document() const { return FTemp.Write(u"Акт 1.stx"_s, "STX1 whatever"); }
    QString LockPath() const { return FTemp.Path(u".~lock.Акт 1.stx#"_s); }
    QStringList Files() const { return QDir(FTemp.Path()).entryList(QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot); }

    TempFolder FTemp;
};

} // namespace

TEST_F(DocumentLockTest, TheLockIsOneLineBesideTheDocumentThatReadsBack)
{
    const QString document = Document();
    DocumentLock lock;
    ASSERT_TRUE(lock.Acquire(document, Program(4242)));
    EXPECT_EQ(DocumentLock::LockFileName(document), LockPath());
    EXPECT_EQ(FTemp.Read(u".~lock.Акт 1.stx#"_s), "Иванова Мария,ivanova,lesnik-pc,13.12.2026 12:34,4242;");
    // Nothing else is left in the folder: the line was moved into place whole.
    EXPECT_EQ(Files(), QStringList({u".~lock.Акт 1.stx#"_s, u"Акт 1.stx"_s}));

    // Commas and semicolons inside a name survive the round trip.
    const std::optional<LockOwner> owner = DocumentLock::Parse(LockLine(u"lesnik-pc"_s, 77, Now));
    ASSERT_TRUE(owner);
    EXPECT_EQ(owner->UserName, u"Петров, П. П."_s);
    EXPECT_EQ(owner->Login, u"petrov"_s);
    EXPECT_EQ(owner->ProcessId, 77);
    EXPECT_EQ(owner->Opened, Now);

    // Whatever the system calls the user and the computer, the line keeps its five fields: the
    // separators inside a name are written escaped, the way office programs write them, and
    // read back as they were.
    const struct
    {
        QString user;
        QString host;
        QByteArray written; // the start of the line
    } names[] = {
        {u"Петров; П."_s, u"lesnik-pc"_s, "Петров\\; П.,petrov,lesnik-pc,"},
        {u"a;b,c\\d"_s, u"pc;1"_s, "a\\;b\\,c\\\\d,petrov,pc\\;1,"},
        {u";"_s, u"\\"_s, "\\;,petrov,\\\\,"},
        {u"конец\\"_s, u"host,"_s, "конец\\\\,petrov,host\\,,"},
    };
    for (const auto& name : names) {
        LockOwner written;
        written.UserName = name.user;
        written.Login = u"petrov"_s;
        written.HostName = name.host;
        written.ProcessId = 9;
        written.Opened = Now;
        const QByteArray line = DocumentLock::Format(written);
        EXPECT_TRUE(line.startsWith(name.written)) << line.toStdString();
        EXPECT_TRUE(line.endsWith(",13.12.2026 12:34,9;")) << line.toStdString();
        const std::optional<LockOwner> read = DocumentLock::Parse(line);
        ASSERT_TRUE(read) << line.toStdString();
        EXPECT_EQ(read->UserName, name.user);
        EXPECT_EQ(read->Login, u"petrov"_s);
        EXPECT_EQ(read->HostName, name.host);
        EXPECT_EQ(read->ProcessId, 9);
        EXPECT_EQ(read->Opened, Now);
    }

    for (const QByteArray& bad : {QByteArray(), QByteArray("a,b,c"), QByteArray("a,b,c,not a time,5;"),
                                 QByteArray("a,b,c,13.12.2026 12:34,pid;"), QByteArray(5000, ',')})
        EXPECT_FALSE(DocumentLock::Parse(bad)) << bad.left(40).toStdString();
}

TEST_F(DocumentLockTest, InspectTellsFreeOursHeldAndStale)
{
    struct Case
    {
        const char* what;
        QByteArray lock; // empty: no lock file
        DocumentLock::State expected;
    };
    const Case cases[] = {
        {"no lock", {}, DocumentLock::State::Free},
        {"our own process", LockLine(u"lesnik-pc"_s, 100, Now), DocumentLock::State::Ours},
        {"a running program here", LockLine(u"LESNIK-PC"_s, 200, Now.addDays(-3)), DocumentLock::State::Held},
        {"a program here that is gone", LockLine(u"lesnik-pc"_s, 300, Now), DocumentLock::State::Stale},
        {"another computer, this morning", LockLine(u"buh-pc"_s, 100, Now.addSecs(-5 * 3600)), DocumentLock::State::Held},
        {"another computer, two days ago", LockLine(u"buh-pc"_s, 100, Now.addDays(-2)), DocumentLock::State::Stale},
        {"a damaged lock written just now", "\x01garbage", DocumentLock::State::Held},
    };
    const QString document = Document();
    for (const Case& test : cases) {
        QFile::remove(LockPath());
        if (!test.lock.isEmpty())
            FTemp.Write(u".~lock.Акт 1.stx#"_s, test.lock);
        // The damaged lock is judged by the file's own time, which is now, not the test's clock.
        LockEnvironment environment = Program(100, {200});
        if (test.lock.startsWith('\x01'))
            environment.Now = [] { return QDateTime::currentDateTime(); };
        const DocumentLock::Found found = DocumentLock::Inspect(document, environment);
        EXPECT_EQ(found.Kind, test.expected) << test.what;
    }
    // A running process of this computer that started after the lock was taken only has its number
    // (the computer was restarted since): the lock is stale. One that started before holds it.
    for (const auto& [startedAt, expected] : {std::pair{Now.addSecs(-3600), DocumentLock::State::Held},
                                              std::pair{Now.addSecs(60), DocumentLock::State::Held},
                                              std::pair{Now.addSecs(600), DocumentLock::State::Stale}}) {
        FTemp.Write(u".~lock.Акт 1.stx#"_s, LockLine(u"lesnik-pc"_s, 200, Now));
        LockEnvironment environment = Program(100, {200});
        const QDateTime started = startedAt;
        environment.ProcessStarted = [started](qint64) { return std::optional<QDateTime>(started); };
        EXPECT_EQ(DocumentLock::Inspect(document, environment).Kind, expected) << started.toString().toStdString();
    }
    // The system's own answer for this very process: it started before now.
    const std::optional<QDateTime> self = LockEnvironment::System().ProcessStarted(::getpid());
    ASSERT_TRUE(self.has_value());
    EXPECT_LE(*self, QDateTime::currentDateTime().addSecs(1));
    EXPECT_GT(*self, QDateTime::currentDateTime().addDays(-1));

    // What the question names comes from the lock.
    FTemp.Write(u".~lock.Акт 1.stx#"_s, LockLine(u"buh-pc"_s, 5, Now.addSecs(-60)));
    const DocumentLock::Found found = DocumentLock::Inspect(document, Program(100));
    EXPECT_EQ(found.Owner.UserName, u"Петров, П. П."_s);
    EXPECT_EQ(found.Owner.HostName, u"buh-pc"_s);
    EXPECT_EQ(found.Owner.Opened, Now.addSecs(-60));
}

// A document opened through a link to it, or to its folder, is locked beside the file itself: a
// second program that comes another way finds the lock.
TEST_F(DocumentLockTest, EveryWayToADocumentMeetsOneLock)
{
    const QString document = Document();
    const QString fileLink = FTemp.Path(u"ссылка.stx"_s);
    ASSERT_TRUE(QFile::link(document, fileLink));
    TempFolder elsewhere;
    const QString folderLink = elsewhere.Path(u"общая"_s);
    ASSERT_TRUE(QFile::link(FTemp.Path(), folderLink));
    const QString throughFolder = folderLink + u"/Акт 1.stx"_s;

    const QString ways[] = {document, fileLink, throughFolder};
    for (const QString& first : ways) {
        for (const QString& second : ways) {
            SCOPED_TRACE((first + u" then "_s + second).toStdString());
            EXPECT_EQ(QFileInfo(DocumentLock::LockFileName(first)), QFileInfo(LockPath()));
            DocumentLock held;
            ASSERT_TRUE(held.Acquire(first, Program(100, {200})));
            EXPECT_EQ(DocumentLock::Inspect(second, Program(200, {100})).Kind, DocumentLock::State::Held);
            held.Release();
            EXPECT_FALSE(QFileInfo::exists(LockPath()));
        }
    }
    // A document not written yet is locked in its folder's real place too.
    EXPECT_EQ(QFileInfo(DocumentLock::LockFileName(folderLink + u"/Новый.stx"_s)),
              QFileInfo(FTemp.Path(u".~lock.Новый.stx#"_s)));
}

TEST_F(DocumentLockTest, AStaleLockIsReplacedAHeldOneOnlyWhenAskedTo)
{
    const QString document = Document();
    // Left by process 300, which is gone.
    FTemp.Write(u".~lock.Акт 1.stx#"_s, LockLine(u"lesnik-pc"_s, 300, Now.addDays(-1)));
    // Programs 100 and 200 run, and each sees the other run.
    std::set<qint64> running{100, 200};
    LockEnvironment firstProgram = Program(100);
    firstProgram.ProcessAlive = [&running](qint64 id) { return running.count(id) > 0; };
    DocumentLock first;
    ASSERT_TRUE(first.Acquire(document, firstProgram));
    EXPECT_TRUE(FTemp.Read(u".~lock.Акт 1.stx#"_s).endsWith(",100;"));

    // Program 200 finds it held by 100.
    LockEnvironment secondProgram = Program(200);
    secondProgram.ProcessAlive = [&running](qint64 id) { return running.count(id) > 0; };
    DocumentLock second;
    EXPECT_FALSE(second.Acquire(document, secondProgram));
    EXPECT_FALSE(second.Held());
    EXPECT_TRUE(FTemp.Read(u".~lock.Акт 1.stx#"_s).endsWith(",100;"));

    // The user of 200 opens it all the same: the lock is 200's now, and 100, closing and ending,
    // leaves it.
    ASSERT_TRUE(second.Acquire(document, secondProgram, true));
    first.Release();
    running.erase(100);
    EXPECT_TRUE(Holder(FTemp.Read(u".~lock.Акт 1.stx#"_s)).endsWith(",200;"));
    second.Release();
    EXPECT_FALSE(QFileInfo::exists(LockPath()));
    EXPECT_EQ(Files(), QStringList({u"Акт 1.stx"_s}));
}

// A program that took the lock over and lets it go gives it back to the program it took it from,
// while that one runs here: a third program is asked as long as anyone has the document open.
TEST_F(DocumentLockTest, ALockTakenOverGoesBackToItsEarlierHolderWhileThatOneRuns)
{
    const QString document = Document();
    const QString lockName = u".~lock.Акт 1.stx#"_s;
    std::set<qint64> running;
    const auto program = [&running](qint64 pid, const QString& host = u"lesnik-pc"_s) {
        LockEnvironment environment = Program(pid, {}, host);
        environment.ProcessAlive = [&running](qint64 id) { return running.count(id) > 0; };
        running.insert(pid);
        return environment;
    };

    // 100 holds it; 200 takes it over, then 300 from 200. Each, letting go, hands it back.
    DocumentLock first;
    ASSERT_TRUE(first.Acquire(document, program(100)));
    const QByteArray firstLine = FTemp.Read(lockName);
    DocumentLock second;
    ASSERT_TRUE(second.Acquire(document, program(200), true));
    const QByteArray secondLine = FTemp.Read(lockName);
    ASSERT_TRUE(Holder(secondLine).endsWith(",200;"));
    EXPECT_EQ(secondLine, Holder(secondLine) + '\n' + firstLine) << "the holder, then whom it took the lock from";
    EXPECT_EQ(DocumentLock::Parse(secondLine)->ProcessId, 200);
    DocumentLock third;
    ASSERT_TRUE(third.Acquire(document, program(300), true));
    third.Release();
    EXPECT_EQ(FTemp.Read(lockName), secondLine);
    EXPECT_EQ(DocumentLock::Inspect(document, program(400)).Kind, DocumentLock::State::Held);
    second.Release();
    EXPECT_EQ(FTemp.Read(lockName), firstLine) << "the earlier holder's own line, byte for byte";
    EXPECT_EQ(DocumentLock::Inspect(document, program(400)).Kind, DocumentLock::State::Held);
    EXPECT_EQ(DocumentLock::Inspect(document, Program(100)).Kind, DocumentLock::State::Ours);
    first.Release();
    EXPECT_FALSE(QFileInfo::exists(LockPath()));
    EXPECT_EQ(Files(), QStringList({u"Акт 1.stx"_s})) << "no staging file is left";

    // The earlier holder ended first: nothing to give back, the lock goes.
    running.clear();
    ASSERT_TRUE(first.Acquire(document, program(100)));
    ASSERT_TRUE(second.Acquire(document, program(200), true));
    first.Release();
    EXPECT_TRUE(Holder(FTemp.Read(lockName)).endsWith(",200;")) << "not the first program's to remove";
    running.erase(100);
    second.Release();
    EXPECT_FALSE(QFileInfo::exists(LockPath()));

    // The earlier holder let the document go but runs on: it is no longer given the lock back.
    running.clear();
    ASSERT_TRUE(first.Acquire(document, program(100)));
    ASSERT_TRUE(second.Acquire(document, program(200), true));
    first.Release();
    EXPECT_EQ(FTemp.Read(lockName), Holder(FTemp.Read(lockName))) << "the first program's line is gone";
    second.Release();
    EXPECT_FALSE(QFileInfo::exists(LockPath()));
    EXPECT_EQ(DocumentLock::Inspect(document, program(400)).Kind, DocumentLock::State::Free);

    // In a chain, one that lets go from the middle drops out of it; the others get the lock back
    // in turn.
    running.clear();
    ASSERT_TRUE(first.Acquire(document, program(100)));
    const QByteArray chainFirst = FTemp.Read(lockName);
    ASSERT_TRUE(second.Acquire(document, program(200), true));
    DocumentLock third2;
    ASSERT_TRUE(third2.Acquire(document, program(300), true));
    second.Release();
    EXPECT_TRUE(Holder(FTemp.Read(lockName)).endsWith(",300;"));
    third2.Release();
    EXPECT_EQ(FTemp.Read(lockName), chainFirst);
    first.Release();
    EXPECT_FALSE(QFileInfo::exists(LockPath()));

    // A holder that died leaves the lock to the program it took it from, which still runs.
    running.clear();
    ASSERT_TRUE(first.Acquire(document, program(100)));
    ASSERT_TRUE(second.Acquire(document, program(200), true));
    running.erase(200);
    const DocumentLock::Found found = DocumentLock::Inspect(document, program(400));
    EXPECT_EQ(found.Kind, DocumentLock::State::Held);
    EXPECT_EQ(found.Owner.ProcessId, 100);
    first.Release();
    EXPECT_FALSE(QFileInfo::exists(LockPath())) << "the dead holder's line goes with the last one alive";

    // A program on another computer can't be seen running from here: it gets the lock back for as
    // long as its own lock would count, a day; a third program is asked about it, not about us.
    running.clear();
    const QByteArray elsewhere = LockLine(u"buh-pc"_s, 100, Now.addSecs(-60));
    FTemp.Write(lockName, elsewhere);
    ASSERT_TRUE(second.Acquire(document, program(200), true));
    EXPECT_EQ(FTemp.Read(lockName), Holder(FTemp.Read(lockName)) + '\n' + elsewhere);
    running.erase(200); // we end without letting go: the lock is still the other computer's
    EXPECT_EQ(DocumentLock::Inspect(document, program(400)).Owner.HostName, u"buh-pc"_s);
    EXPECT_EQ(DocumentLock::Inspect(document, program(400)).Kind, DocumentLock::State::Held);
    running.insert(200);
    second.Release();
    EXPECT_EQ(FTemp.Read(lockName), elsewhere) << "given back byte for byte";
    const DocumentLock::Found back = DocumentLock::Inspect(document, program(400));
    EXPECT_EQ(back.Kind, DocumentLock::State::Held);
    EXPECT_EQ(back.Owner.HostName, u"buh-pc"_s);
    // One a day old was nobody's any more: not given back.
    FTemp.Write(lockName, LockLine(u"buh-pc"_s, 100, Now.addDays(-2)));
    ASSERT_TRUE(second.Acquire(document, program(200)));
    EXPECT_EQ(FTemp.Read(lockName), Holder(FTemp.Read(lockName)));
    second.Release();
    EXPECT_FALSE(QFileInfo::exists(LockPath()));
    // A stale lock of this computer was nobody's either.
    FTemp.Write(lockName, LockLine(u"lesnik-pc"_s, 500, Now.addSecs(-60)));
    ASSERT_TRUE(second.Acquire(document, program(200)));
    running.insert(500); // a new process under the old number changes nothing
    second.Release();
    EXPECT_FALSE(QFileInfo::exists(LockPath()));

    // Moving on to another document gives the first one back as well.
    running.clear();
    const QString other = FTemp.Write(u"Акт 2.stx"_s, "STX1");
    ASSERT_TRUE(first.Acquire(document, program(100)));
    ASSERT_TRUE(second.Acquire(document, program(200), true));
    ASSERT_TRUE(second.Acquire(other, program(200)));
    EXPECT_EQ(FTemp.Read(lockName), firstLine);
    first.Release();
    second.Release();
    EXPECT_EQ(Files(), QStringList({u"Акт 1.stx"_s, u"Акт 2.stx"_s}));
}

TEST_F(DocumentLockTest, TheLockGoesWithItsOwnerAndANewDocumentMovesIt)
{
    const QString document = Document();
    const QString other = FTemp.Write(u"Акт 2.stx"_s, "STX1");
    {
        DocumentLock lock;
        ASSERT_TRUE(lock.Acquire(document, Program(100)));
        EXPECT_EQ(lock.Document(), document);
        // Taking another document's lock gives up the first.
        ASSERT_TRUE(lock.Acquire(other, Program(100)));
        EXPECT_FALSE(QFileInfo::exists(LockPath()));
        EXPECT_TRUE(QFileInfo::exists(FTemp.Path(u".~lock.Акт 2.stx#"_s)));
    }
    EXPECT_FALSE(QFileInfo::exists(FTemp.Path(u".~lock.Акт 2.stx#"_s))) << "removed when the owner goes";
}

TEST_F(DocumentLockTest, AFolderWhereNoLockCanBeWrittenIsNoError)
{
    const QString document = Document();
    // The lock's staging name is taken by a folder: the write fails as in a read-only folder.
    ASSERT_TRUE(QDir().mkpath(LockPath() + u".100.tmp"_s));
    DocumentLock lock;
    EXPECT_FALSE(lock.Acquire(document, Program(100)));
    EXPECT_FALSE(lock.Held());
    EXPECT_FALSE(QFileInfo::exists(LockPath()));
    lock.Release(); // nothing to remove, nothing thrown
    EXPECT_TRUE(QFileInfo(document).isFile());
}

TEST_F(DocumentLockTest, AStampTellsAFileWrittenBySomeoneElse)
{
    const QString document = FTemp.Write(u"Акт.stx"_s, "STX1 first version");
    const QDateTime written = QFileInfo(document).lastModified();

    // Taken long after the write: size and time decide, no hash is kept.
    const DocumentStamp old = DocumentStamp::Take(document, written.addSecs(3600));
    EXPECT_TRUE(old.Exists);
    EXPECT_TRUE(old.Hash.isEmpty());
    EXPECT_FALSE(old.ChangedOnDisk(document));

    // Taken right after the write: the bytes are hashed, since a write within the same second
    // may keep both size and time.
    const DocumentStamp fresh = DocumentStamp::Take(document, written);
    EXPECT_FALSE(fresh.Hash.isEmpty());
    EXPECT_FALSE(fresh.ChangedOnDisk(document));

    // The same length, the time set back: only the hash sees it.
    FTemp.Write(u"Акт.stx"_s, "STX1 other version");
    QFile file(document);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(written, QFileDevice::FileModificationTime));
    file.close();
    EXPECT_TRUE(fresh.ChangedOnDisk(document));
    EXPECT_FALSE(old.ChangedOnDisk(document)) << "not in doubt: the stamp trusts size and time";

    // Another length, or another time.
    FTemp.Write(u"Акт.stx"_s, "STX1 a longer other version");
    EXPECT_TRUE(old.ChangedOnDisk(document));
    FTemp.Write(u"Акт.stx"_s, "STX1 first version");
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(written.addSecs(5), QFileDevice::FileModificationTime));
    file.close();
    EXPECT_TRUE(old.ChangedOnDisk(document));

    // A file that is gone was not changed into anything.
    QFile::remove(document);
    EXPECT_FALSE(old.ChangedOnDisk(document));
}

// A file's time is in doubt for ten seconds on either side of the stamp: a coarse file system, or
// a computer whose clock runs a few seconds apart, may keep size and time across another's write.
TEST_F(DocumentLockTest, AStampTakenWithinTenSecondsOfTheWriteKeepsTheBytesHash)
{
    const QString document = FTemp.Write(u"Акт.stx"_s, "STX1 first version");
    const QDateTime written = QFileInfo(document).lastModified();
    const struct
    {
        qint64 stampAfterMs; // the stamp's time after the file's
        bool inDoubt;
    } cases[] = {
        {0, true},        {1000, true},       {-1000, true},      {9500, true},  {-9500, true},
        {10500, false},   {-10500, false},    {60 * 1000, false}, {-3600 * 1000, false},
    };
    for (const auto& c : cases) {
        FTemp.Write(u"Акт.stx"_s, "STX1 first version");
        QFile file(document);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(written, QFileDevice::FileModificationTime));
        file.close();
        const DocumentStamp stamp = DocumentStamp::Take(document, written.addMSecs(c.stampAfterMs));
        EXPECT_EQ(!stamp.Hash.isEmpty(), c.inDoubt) << c.stampAfterMs;

        // Another program writes as many bytes within the same time step: only the hash sees it.
        FTemp.Write(u"Акт.stx"_s, "STX1 other version");
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(written, QFileDevice::FileModificationTime));
        file.close();
        EXPECT_EQ(stamp.ChangedOnDisk(document), c.inDoubt) << c.stampAfterMs;
    }
}

TEST_F(DocumentLockTest, RecoveryCopiesAreLeftBehindOnlyByProgramsThatAreGone)
{
    TDMCuts document;
    document.NewFile();
    TCut cut;
    cut.Ticket().SetCustomer(u"ООО «Лесник»"_s);
    document.AddCut(cut);
    const QString folder = FTemp.Path(u"data/recovery"_s);
    DocumentStamp original;
    original.Exists = true;
    original.Size = 123;
    original.ModifiedMs = 1700000000000;
    original.Hash = "\x01\x02";

    RecoveryStore crashed(folder, Program(300));
    crashed.Write(document, u"/srv/лес/Акт 1.stx"_s, original);
    EXPECT_EQ(document.FileName(), QString()) << "the copy does not rename the document";
    EXPECT_TRUE(document.Changed());
    RecoveryStore running(folder, Program(400));
    running.Write(document, QString(), {});

    // Program 500 starts: 300 is gone, 400 runs.
    RecoveryStore next(folder, Program(500, {400}));
    next.SetTempFolder(FTemp.Path(u"tmp"_s));
    const std::vector<RecoveryCopy> left = next.LeftBehind();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].Document, u"/srv/лес/Акт 1.stx"_s);
    EXPECT_EQ(left[0].ProcessId, 300);
    EXPECT_EQ(left[0].Written, Now);
    EXPECT_EQ(left[0].Original.Size, 123);
    EXPECT_EQ(left[0].Original.ModifiedMs, 1700000000000);
    EXPECT_EQ(left[0].Original.Hash, QByteArray("\x01\x02"));

    // The copy reads back as the document it was.
    TDMCuts restored;
    restored.LoadFromFile(left[0].CopyFile);
    restored.TakeRecovered(left[0].Document);
    EXPECT_EQ(restored.CutsTable().TotalCount(), 1);
    EXPECT_EQ(restored.FileName(), u"/srv/лес/Акт 1.stx"_s);
    EXPECT_TRUE(restored.Changed());
    EXPECT_FALSE(restored.NoName());

    // After a restart of the computer, 400 is the number of a process that started after its copy
    // was written: the copy is offered, not waited for.
    LockEnvironment restarted = Program(600, {400});
    restarted.ProcessStarted = [](qint64) { return std::optional<QDateTime>(Now.addSecs(600)); };
    RecoveryStore afterRestart(folder, restarted);
    afterRestart.SetTempFolder(FTemp.Path(u"tmp"_s));
    ASSERT_EQ(afterRestart.LeftBehind().size(), 2u);

    RecoveryStore::Discard(left[0]);
    EXPECT_TRUE(next.LeftBehind().empty());
    running.Remove();
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files).isEmpty());
}

QString Description(const QString& host, qint64 pid, const QDateTime& written, const QString& document = u"Акт.stx"_s)
{
    return u"Document=%1\nHost=%2\nProcess=%3\nWritten=%4\n"_s.arg(document, host).arg(pid).arg(written.toString(Qt::ISODate));
}

void SetFileTime(const QString& path, const QDateTime& time)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite)) << path.toStdString();
    ASSERT_TRUE(file.setFileTime(time, QFileDevice::FileModificationTime));
}

// Which copies are left behind: those of programs gone from this computer, those another computer
// wrote more than a day ago (a program there may still run: the home folder is shared), and those
// whose description is missing or damaged, told by their file's name and time. Nothing is deleted
// on the way, and the newest comes first.
TEST_F(DocumentLockTest, RecoveryCopiesLeftBehindAreOfferedNewestFirstAndNoneIsDeleted)
{
    const struct
    {
        const char* name; // the copy's base name
        const char* info; // its description: "" none, "garbage" damaged, else "host pid minutes-old"
        qint64 fileMinutes; // the age of the copy's file
        bool offered;
        bool described;
    } cases[] = {
        {"lesnik-pc-300", "lesnik-pc 300 180", 180, true, true},   // this computer, its program gone
        {"lesnik-pc-400", "lesnik-pc 400 300", 300, false, true},  // this computer, its program runs
        {"other-pc-300", "other-pc 300 60", 60, false, true},      // another computer, fresh
        {"far-pc-300", "far-pc 300 1380", 1380, false, true},      // another computer, 23 hours
        {"old-pc-300", "old-pc 300 1500", 1500, true, true},       // another computer, 25 hours
        {"lesnik-pc-301", "", 120, true, false},                   // no description, program gone
        {"lesnik-pc-302", "garbage", 30, true, false},             // damaged description, program gone
        {"lesnik-pc-401", "garbage", 10, false, false},            // damaged, its program runs
        {"other-pc-5", "", 60, false, false},                      // no description, other computer, fresh
        {"копия", "", 2880, true, false},                          // a name of no program
    };
    const QString folder = FTemp.Path(u"data/recovery"_s);
    for (const auto& test : cases) {
        const QString base = u"data/recovery/"_s + QString::fromUtf8(test.name);
        const QString copy = FTemp.Write(base + u".stx"_s, QByteArray("STX1 ") + test.name);
        const QStringList info = QString::fromUtf8(test.info).split(u' ');
        if (info.size() == 3)
            FTemp.Write(base + u".ini"_s, Description(info[0], info[1].toLongLong(), Now.addSecs(-60 * info[2].toLongLong())).toUtf8());
        else if (!info[0].isEmpty())
            FTemp.Write(base + u".ini"_s, "Document=без процесса и времени\n");
        SetFileTime(copy, Now.addSecs(-60 * test.fileMinutes));
    }
    // A description without its copy offers nothing.
    FTemp.Write(u"data/recovery/lesnik-pc-303.ini"_s, Description(u"lesnik-pc"_s, 303, Now.addSecs(-60)).toUtf8());
    const QStringList before = QDir(folder).entryList(QDir::Files, QDir::Name);

    RecoveryStore store(folder, Program(500, {400, 401}));
    store.SetTempFolder(FTemp.Path(u"tmp"_s));
    const std::vector<RecoveryCopy> left = store.LeftBehind();
    QStringList offered;
    for (const RecoveryCopy& copy : left)
        offered << QFileInfo(copy.CopyFile).completeBaseName();
    EXPECT_EQ(offered, QStringList({u"lesnik-pc-302"_s, u"lesnik-pc-301"_s, u"lesnik-pc-300"_s, u"old-pc-300"_s, u"копия"_s}))
        << "newest first";
    for (const auto& test : cases) {
        const auto found = std::find_if(left.begin(), left.end(), [&](const RecoveryCopy& copy) {
            return QFileInfo(copy.CopyFile).completeBaseName() == QString::fromUtf8(test.name);
        });
        ASSERT_EQ(found != left.end(), test.offered) << test.name;
        if (!test.offered)
            continue;
        EXPECT_EQ(found->Described, test.described) << test.name;
        EXPECT_EQ(found->Size, 5 + qstrlen(test.name)) << test.name;
        EXPECT_EQ(found->InfoFile, FTemp.Path(u"data/recovery/"_s + QString::fromUtf8(test.name) + u".ini"_s)) << test.name;
        if (!test.described) {
            EXPECT_EQ(found->Written, Now.addSecs(-60 * test.fileMinutes)) << test.name << ": the file's time";
            EXPECT_TRUE(found->Document.isEmpty()) << test.name;
        }
    }
    EXPECT_EQ(left[1].ProcessId, 301) << "the process is read from the name";
    EXPECT_EQ(left[1].HostName, u"lesnik-pc"_s);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files, QDir::Name), before) << "looking deletes nothing";

    // Only a discard deletes, and only the copy it names.
    RecoveryStore::Discard(left[0]);
    EXPECT_FALSE(QFileInfo::exists(left[0].CopyFile));
    EXPECT_FALSE(QFileInfo::exists(left[0].InfoFile));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), before.size() - 2);
}

// A copy written at an end by a signal says so, whether it is written then or was written before
// and is only marked; its time keeps its offset from UTC, so that another computer in another time
// zone ages it right.
TEST_F(DocumentLockTest, RecoveryCopiesTellAnEndBySignalAndTheirTimeAcrossTimeZones)
{
    TDMCuts document;
    document.NewFile();
    document.AddCut(TCut());
    const QString folder = FTemp.Path(u"recovery"_s);
    LockEnvironment far = Program(300, {}, u"far-pc"_s);
    const QDateTime farNow = Now.toOffsetFromUtc(10 * 3600);
    far.Now = [farNow] { return farNow; };
    RecoveryStore written(folder, far);
    written.SetEndSignal(15);
    written.Write(document, u"Акт.stx"_s, {});
    EXPECT_TRUE(FTemp.Read(u"recovery/far-pc-300.ini"_s).contains("+10:00"));

    RecoveryStore marked(folder, Program(301));
    marked.Write(document, u"Акт.stx"_s, {});
    marked.SetEndSignal(1);
    marked.MarkEndSignal();
    marked.MarkEndSignal(); // once only
    EXPECT_EQ(FTemp.Read(u"recovery/lesnik-pc-301.ini"_s).count("EndSignal="), 1);

    RecoveryStore crashed(folder, Program(302));
    crashed.Write(document, u"Акт.stx"_s, {});

    LockEnvironment later = Program(500);
    later.Now = [] { return Now.addSecs(24 * 3600 + 60); };
    RecoveryStore next(folder, later);
    next.SetTempFolder(FTemp.Path(u"tmp"_s));
    const std::vector<RecoveryCopy> left = next.LeftBehind();
    ASSERT_EQ(left.size(), 3u);
    std::map<qint64, int> ends;
    for (const RecoveryCopy& copy : left) {
        ends[copy.ProcessId] = copy.EndSignal;
        if (copy.ProcessId == 300) {
            EXPECT_EQ(copy.Written, Now) << "the same moment, told in another zone";
        }
    }
    EXPECT_EQ(ends, (std::map<qint64, int>{{300, 15}, {301, 1}, {302, 0}}));

    // A day less a minute after it was written, the copy of the other computer is not left behind.
    later.Now = [] { return Now.addSecs(24 * 3600 - 60); };
    RecoveryStore sooner(folder, later);
    sooner.SetTempFolder(FTemp.Path(u"tmp"_s));
    EXPECT_EQ(sooner.LeftBehind().size(), 2u);
}

// Where a copy goes when the data folder takes none: beside the document under a hidden name, then
// in this user's own folder of the temporary folder; the next start finds it in either.
TEST_F(DocumentLockTest, RecoveryCopiesInTheFallbackPlacesAreFoundAtTheNextStart)
{
    TDMCuts document;
    document.NewFile();
    document.AddCut(TCut());
    RecoveryStore store(FTemp.Path(u"data/recovery"_s), Program(300));
    store.SetTempFolder(FTemp.Path(u"tmp/stumpex"_s));
    const QString named = FTemp.Path(u"docs/Акт.stx"_s);
    const std::vector<RecoveryStore::Target> targets = store.FallbackTargets(named);
    ASSERT_EQ(targets.size(), 2u);
    EXPECT_EQ(targets[0].Folder + targets[0].Name + targets[0].CopySuffix, FTemp.Path(u"docs/.~recovery.lesnik-pc-300.stx#"_s))
        << "beside the document, the copy is no document of the folder";
    EXPECT_EQ(targets[1].Folder + targets[1].Name + targets[1].CopySuffix, FTemp.Path(u"tmp/stumpex/lesnik-pc-300.stx"_s));
    ASSERT_EQ(store.FallbackTargets(QString()).size(), 1u) << "a document never saved has no folder";
    EXPECT_EQ(store.FallbackTargets(QString())[0].Folder, targets[1].Folder);

    QDir().mkpath(FTemp.Path(u"docs"_s));
    store.WriteTo(targets[0], document, named, {});
    RecoveryStore other(FTemp.Path(u"data/recovery"_s), Program(301));
    other.SetTempFolder(FTemp.Path(u"tmp/stumpex"_s));
    other.WriteTo(other.FallbackTargets(QString())[0], document, QString(), {});

    RecoveryStore next(FTemp.Path(u"data/recovery"_s), Program(500));
    next.SetTempFolder(FTemp.Path(u"tmp/stumpex"_s));
    EXPECT_EQ(next.LeftBehind().size(), 1u) << "the document's folder is looked at only when named";
    const std::vector<RecoveryCopy> left = next.LeftBehind({FTemp.Path(u"docs"_s), FTemp.Path(u"docs/"_s)});
    ASSERT_EQ(left.size(), 2u);
    std::set<QString> files;
    for (const RecoveryCopy& copy : left) {
        files.insert(copy.CopyFile);
        EXPECT_TRUE(copy.Described);
        TDMCuts restored;
        restored.LoadFromFile(copy.CopyFile);
        EXPECT_EQ(restored.CutsTable().TotalCount(), 1);
    }
    EXPECT_EQ(files, (std::set<QString>{FTemp.Path(u"docs/.~recovery.lesnik-pc-300.stx#"_s),
                                         FTemp.Path(u"tmp/stumpex/lesnik-pc-301.stx"_s)}));

    // The temporary folder is everyone's: a link in place of this user's folder is not written through.
    RecoveryStore linked(FTemp.Path(u"data/recovery"_s), Program(302));
    QDir().mkpath(FTemp.Path(u"elsewhere"_s));
    ASSERT_TRUE(QFile::link(FTemp.Path(u"elsewhere"_s), FTemp.Path(u"tmp/link"_s)));
    linked.SetTempFolder(FTemp.Path(u"tmp/link"_s));
    EXPECT_THROW(linked.WriteTo(linked.FallbackTargets(QString())[0], document, QString(), {}), Error);
    EXPECT_TRUE(QDir(FTemp.Path(u"elsewhere"_s)).isEmpty());
}

// A program that died between writing its lock line and moving it into place left the line under
// its staging name. Taking the lock removes such files once they are ten minutes old; a younger
// one may be another program's lock in the making, and anything that only looks alike stays.
TEST_F(DocumentLockTest, StagingFilesLeftByDeadProgramsGoWhenTheLockIsTaken)
{
    const QString document = Document();
    const struct
    {
        const char* what;
        QString name;
        qint64 ageSeconds;
        bool removed;
    } cases[] = {
        {"eleven minutes old", u".~lock.Акт 1.stx#.4242.tmp"_s, 11 * 60, true},
        {"a day old", u".~lock.Акт 1.stx#.7.tmp"_s, 24 * 3600, true},
        {"nine minutes old: maybe being taken now", u".~lock.Акт 1.stx#.4343.tmp"_s, 9 * 60, false},
        {"another document's", u".~lock.Акт 2.stx#.4242.tmp"_s, 24 * 3600, false},
        {"no process id in the name", u".~lock.Акт 1.stx#.abc.tmp"_s, 24 * 3600, false},
        {"no process id at all", u".~lock.Акт 1.stx#..tmp"_s, 24 * 3600, false},
        {"not a staging name", u".~lock.Акт 1.stx#.4242.tmp.bak"_s, 24 * 3600, false},
    };
    for (const auto& test : cases) {
        const QString path = FTemp.Write(test.name, LockLine(u"lesnik-pc"_s, 4242, Now.addDays(-1)));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite)) << test.what;
        ASSERT_TRUE(file.setFileTime(Now.addSecs(-test.ageSeconds), QFileDevice::FileModificationTime)) << test.what;
    }
    // A folder under a staging name is left alone, however old.
    const QString folder = FTemp.Path(u".~lock.Акт 1.stx#.99.tmp"_s);
    ASSERT_TRUE(QDir().mkpath(folder));

    DocumentLock lock;
    ASSERT_TRUE(lock.Acquire(document, Program(100)));
    for (const auto& test : cases)
        EXPECT_EQ(QFileInfo::exists(FTemp.Path(test.name)), !test.removed) << test.what;
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_TRUE(FTemp.Read(u".~lock.Акт 1.stx#"_s).endsWith(",100;")) << "the lock itself is taken as usual";
}
