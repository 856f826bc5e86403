#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>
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
    // When a process of this computer started, where that can be known (empty otherwise, or
    // without the function): a process that started after a lock was taken has only been given
    // the number of the program that took it, as after a restart of the computer.
    std::function<std::optional<QDateTime>(qint64 processId)> ProcessStarted;
    std::function<QDateTime()> Now;

    static LockEnvironment System();
};

// A lock file beside an open document, as office programs keep one: for "Д.stx" the hidden file
// ".~lock.Д.stx#" in the same folder, whose first line "name,login,host,dd.MM.yyyy hh:mm,process
// id;" names who holds it. Further lines name the programs whose lock the holder took over (the
// user chose to open the document all the same), most recent first: they still have the document
// open, and each gets the lock back in turn (one on another computer while its line is less than a
// day old, as its own lock would count).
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
    // What the bytes of a lock file (as far as they are read) say, for a file last changed at
    // AModified: the age of a lock whose line can't be read.
    static Found Judge(const QByteArray& ABytes, const QDateTime& AModified, const LockEnvironment& AEnvironment);

    // Takes the lock of the document, releasing the one held before. A stale lock is replaced;
    // a lock of another running program only with AReplaceHeld (the user chose to open the
    // document all the same). False when no lock could be written, or another program took the
    // lock first; the document may still be opened. Staging files of this lock older than ten
    // minutes, left by programs that died while taking it, are removed on the way.
    bool Acquire(const QString& ADocument, const LockEnvironment& AEnvironment, bool AReplaceHeld = false);
    // Lets the lock go. While it is still ours, it goes back to the program on this computer we
    // took it over from, line for line, if that one still runs and has not let the document go
    // meanwhile: a third program must be asked as before. Otherwise the lock file is removed. A
    // program that took the lock over from us keeps it, and no longer gives it back to us.
    void Release();

    bool Held() const { return !FLockFile.isEmpty(); }
    const QString& Document() const { return FDocument; }

private:
    // For a line naming another program: whether it still holds the document (one here while it
    // runs, one on another computer for a day, as a lock of its own is judged); nothing for our own
    // line or one that can't be read.
    std::optional<bool> LineHolds(const QByteArray& ALine) const;
    // Puts these lines in place of the lock file at once, or removes it when there are none; a
    // lock that changed since it was read as AWas is left alone.
    void Rewrite(const QList<QByteArray>& ALines, const QByteArray& AWas) const;

    QString FDocument;
    QString FLockFile;
    QByteArray FLine; // our own line, the first of the file while the lock is ours
    LockEnvironment FEnvironment; // of the program that holds the lock, while it does
};

} // namespace stumpex
