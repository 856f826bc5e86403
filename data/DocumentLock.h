#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

namespace stumpex {

// Who holds a document open: the one line of a lock file.
struct LockOwner
{
    QString UserName; // the person's name as the system knows it, else the login
    QString Login;
    QString HostName;
    qint64 ProcessId = 0;
    QDateTime Opened; // to the minute, local time
};

// What a lock depends on outside this program: who we are, whether a process lives on this
// computer, and the time. The system's answers in ordinary runs; tests give their own, so that
// two windows of one test stand for two programs.
struct LockEnvironment
{
    LockOwner Self; // Opened is set when a lock is taken
    std::function<bool(qint64 processId)> ProcessAlive;
    std::function<QDateTime()> Now;

    static LockEnvironment System();
};

// A lock file beside an open document, as office programs keep one: for "Д.stx" the hidden file
// ".~lock.Д.stx#" in the same folder, one line "name,login,host,dd.MM.yyyy hh:mm,process id;".
// It tells another program (and a person looking at the folder) that the document is being
// edited, by whom, where and since when. A lock is stale when its process is gone from this
// computer, or, taken on another computer, when it is older than a day: a program that ended
// without removing it (a crash, a power cut) must not keep the document locked forever.
//
// A folder where no lock can be written (read-only, no permission) is no error: the document is
// simply not locked. Nothing here shows a message.
class DocumentLock
{
public:
    enum class State {
        Free,  // no lock file
        Ours,  // this program's own lock
        Held,  // another running program's lock
        Stale, // left by a program that is gone
    };
    struct Found
    {
        State Kind = State::Free;
        LockOwner Owner; // for Held and Stale; what could be read of it
        QByteArray Bytes; // the lock file as it was read
    };

    DocumentLock() = default;
    ~DocumentLock();
    DocumentLock(const DocumentLock&) = delete;
    DocumentLock& operator=(const DocumentLock&) = delete;

    static QString LockFileName(const QString& ADocument);
    static QByteArray Format(const LockOwner& AOwner);
    // Nothing when the bytes are no lock line.
    static std::optional<LockOwner> Parse(const QByteArray& ABytes);
    // Looks at the lock beside the document.
    static Found Inspect(const QString& ADocument, const LockEnvironment& AEnvironment);

    // Takes the lock of the document, releasing the one held before. A stale lock is replaced;
    // a lock of another running program only with AReplaceHeld (the user chose to open the
    // document all the same). False when no lock could be written, or another program took the
    // lock first; the document may still be opened. Staging files of this lock older than ten
    // minutes, left by programs that died while taking it, are removed on the way.
    bool Acquire(const QString& ADocument, const LockEnvironment& AEnvironment, bool AReplaceHeld = false);
    // Lets the lock go, but only while it is still ours: a program that took the lock over keeps
    // it. A lock this program took over from another program on this computer goes back to that
    // program, line for line, while it still runs: it still has the document open, and a third
    // program must be asked as before. Otherwise the lock file is removed.
    void Release();

    bool Held() const { return !FLockFile.isEmpty(); }
    const QString& Document() const { return FDocument; }

private:
    // Puts the earlier holder's line back in place of ours; false when there is nobody to give
    // the lock back to or the line could not be put back.
    bool GiveBack();

    QString FDocument;
    QString FLockFile;
    QByteArray FContent;
    qint64 FProcessId = 0;
    // The lock of a program on this computer that this one took over: its line as it was, and
    // how to tell whether it still runs.
    QByteArray FEarlier;
    qint64 FEarlierProcessId = 0;
    std::function<bool(qint64 processId)> FProcessAlive;
};

} // namespace stumpex
