#include "data/DocumentLock.h"

#include "platform/text/FileWrite.h"
#include "platform/values/Error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSysInfo>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <csignal>
#include <limits>

#include <pwd.h>
#include <sys/types.h>
#include <unistd.h>

namespace stumpex {

namespace {

const QString TimeFormat = QStringLiteral("dd.MM.yyyy HH:mm");
// A lock line is short; anything longer is no lock and is not read whole.
constexpr qint64 MaxLockBytes = 4096;
constexpr qint64 StaleAfterSeconds = 24 * 60 * 60;
// A lock line waits under its staging name for a moment only; one older than this was left by a
// program that died between the write and the rename.
constexpr qint64 StagingLeftAfterSeconds = 10 * 60;

// Removes the staging files of this lock (".~lock.Д.stx#.<process id>.tmp") that programs which
// died half way through taking it left behind. A younger one may belong to a program taking the
// lock right now, and stays; so does anything else that only looks alike (a folder, another name).
void RemoveLeftStaging(const QString& ALockFile, const QDateTime& ANow)
{
    const QFileInfo lock(ALockFile);
    const QString prefix = lock.fileName() + u'.';
    const QString suffix = QStringLiteral(".tmp");
    QDir folder = lock.absoluteDir();
    const QStringList names =
        folder.entryList({QStringLiteral(".~lock.*")}, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        if (!name.startsWith(prefix) || !name.endsWith(suffix) || name.size() <= prefix.size() + suffix.size())
            continue;
        const QStringView pid = QStringView(name).mid(prefix.size(), name.size() - prefix.size() - suffix.size());
        if (!std::all_of(pid.begin(), pid.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
            continue;
        const QFileInfo staging(folder.filePath(name));
        if (staging.isFile() && !staging.isSymLink() &&
            staging.lastModified().secsTo(ANow) > StagingLeftAfterSeconds)
            QFile::remove(staging.filePath());
    }
}

// Commas and semicolons separate the fields; inside a field they (and the backslash) are escaped
// with a backslash, as office programs do.
QString Escaped(const QString& text)
{
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        if (c == u'\\' || c == u',' || c == u';')
            result += u'\\';
        // One line it is: a line break in a name would break it.
        result += (c == u'\n' || c == u'\r') ? QChar(u' ') : c;
    }
    return result;
}

QStringList SplitFields(const QString& line)
{
    QStringList fields(1);
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (c == u'\\' && i + 1 < line.size()) {
            fields.last() += line.at(++i);
        } else if (c == u',') {
            fields.append(QString());
        } else if (c == u';') {
            break;
        } else {
            fields.last() += c;
        }
    }
    return fields;
}

QByteArray ReadLock(const QString& lockFile, bool& exists)
{
    QFile file(lockFile);
    exists = QFileInfo::exists(lockFile);
    if (!exists || !QFileInfo(lockFile).isFile() || !file.open(QIODevice::ReadOnly))
        return {};
    return file.read(MaxLockBytes);
}

// The lines of a lock file, each without its line end; blank lines are none.
QList<QByteArray> LockLines(const QByteArray& bytes)
{
    QList<QByteArray> lines;
    for (QByteArray line : bytes.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (!line.trimmed().isEmpty())
            lines.append(line);
    }
    return lines;
}

// How many earlier holders a lock remembers: enough for any office, and the line stays short.
constexpr qsizetype MostEarlierHolders = 8;

bool SameHost(const LockOwner& a, const LockOwner& b)
{
    return a.HostName.compare(b.HostName, Qt::CaseInsensitive) == 0;
}

// A lock taken at `opened` still counts at `now`: for a day, long enough for any working day and
// short enough that a program that ended without removing it does not keep the document forever.
bool Fresh(const QDateTime& opened, const QDateTime& now)
{
    return opened.isValid() && opened.secsTo(now) <= StaleAfterSeconds;
}

// Whether the program a lock line names still holds the document, as seen from this program: one
// on this computer while its process runs; one on another computer, whose process can't be seen
// from here, while its lock is fresh.
bool StillHolds(const LockOwner& owner, const LockEnvironment& environment)
{
    if (SameHost(owner, environment.Self)) {
        if (!environment.ProcessAlive(owner.ProcessId))
            return false;
        // The lock's time is to the minute: a process that started more than a minute after it
        // is another program under a number used again.
        const std::optional<QDateTime> started =
            environment.ProcessStarted ? environment.ProcessStarted(owner.ProcessId) : std::nullopt;
        return !started || !owner.Opened.isValid() || started->secsTo(owner.Opened) > -120;
    }
    return Fresh(owner.Opened, environment.Now());
}

QString SystemUserName(QString& login)
{
    login = qEnvironmentVariable("USER");
    QString name;
    if (const passwd* entry = ::getpwuid(::getuid())) {
        if (login.isEmpty() && entry->pw_name)
            login = QString::fromLocal8Bit(entry->pw_name);
        if (entry->pw_gecos)
            name = QString::fromLocal8Bit(entry->pw_gecos).section(u',', 0, 0).trimmed();
    }
    if (login.isEmpty())
        login = QStringLiteral("user");
    return name.isEmpty() ? login : name;
}

} // namespace

LockEnvironment LockEnvironment::System()
{
    LockEnvironment environment;
    environment.Self.UserName = SystemUserName(environment.Self.Login);
    environment.Self.HostName = QSysInfo::machineHostName();
    environment.Self.ProcessId = ::getpid();
    environment.ProcessAlive = [](qint64 processId) {
        if (processId <= 0 || processId > std::numeric_limits<pid_t>::max())
            return false;
        // EPERM: the process is there, it belongs to someone else.
        if (::kill(static_cast<pid_t>(processId), 0) != 0 && errno != EPERM)
            return false;
        // A process killed a moment ago may linger as a zombie until its parent collects it:
        // it runs no more.
        QFile stat(QStringLiteral("/proc/%1/stat").arg(processId));
        if (stat.open(QIODevice::ReadOnly)) {
            const QByteArray line = stat.read(1024);
            const qsizetype end = line.lastIndexOf(')');
            if (end >= 0 && end + 2 < line.size() && (line.at(end + 2) == 'Z' || line.at(end + 2) == 'X'))
                return false;
        }
        return true;
    };
    environment.ProcessStarted = [](qint64 processId) -> std::optional<QDateTime> {
        // Field 22 of /proc/PID/stat, in clock ticks after the computer started ("btime" of
        // /proc/stat, seconds since the epoch).
        QFile stat(QStringLiteral("/proc/%1/stat").arg(processId));
        QFile system(QStringLiteral("/proc/stat"));
        if (!stat.open(QIODevice::ReadOnly) || !system.open(QIODevice::ReadOnly))
            return std::nullopt;
        const QByteArray line = stat.read(4096);
        const qsizetype end = line.lastIndexOf(')');
        if (end < 0)
            return std::nullopt;
        const QList<QByteArray> fields = line.mid(end + 2).split(' ');
        if (fields.size() < 20)
            return std::nullopt;
        bool ok = false;
        const qulonglong ticks = fields.at(19).toULongLong(&ok);
        const long perSecond = ::sysconf(_SC_CLK_TCK);
        if (!ok || perSecond <= 0)
            return std::nullopt;
        qint64 boot = -1;
        for (const QByteArray& entry : system.read(65536).split('\n')) {
            if (entry.startsWith("btime "))
                boot = entry.mid(6).trimmed().toLongLong(&ok);
        }
        if (boot < 0 || !ok)
            return std::nullopt;
        return QDateTime::fromSecsSinceEpoch(boot + static_cast<qint64>(ticks / static_cast<qulonglong>(perSecond)));
    };
    environment.Now = [] { return QDateTime::currentDateTime(); };
    return environment;
}

DocumentLock::~DocumentLock()
{
    Release();
}

QString DocumentLock::LockFileName(const QString& ADocument)
{
    // Beside the file itself, however it was reached: through a link to it, or to its folder, a
    // second program would otherwise look for another lock and open the document unasked.
    const QFileInfo given(ADocument);
    const QString real = given.canonicalFilePath(); // empty while no file is there yet
    const QFileInfo info = real.isEmpty() ? given : QFileInfo(real);
    QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    if (folder.isEmpty())
        folder = info.absolutePath();
    return QDir(folder).filePath(QStringLiteral(".~lock.%1#").arg(info.fileName()));
}

QByteArray DocumentLock::Format(const LockOwner& AOwner)
{
    const QString line = QStringLiteral("%1,%2,%3,%4,%5;")
                             .arg(Escaped(AOwner.UserName), Escaped(AOwner.Login), Escaped(AOwner.HostName),
                                  AOwner.Opened.toString(TimeFormat), QString::number(AOwner.ProcessId));
    return line.toUtf8();
}

std::optional<LockOwner> DocumentLock::Parse(const QByteArray& ABytes)
{
    // The first line only, whatever ends it.
    QString line = QString::fromUtf8(ABytes.left(MaxLockBytes));
    const qsizetype end = line.indexOf(QRegularExpression(QStringLiteral("[\r\n]")));
    if (end >= 0)
        line.truncate(end);
    line = line.trimmed();
    const QStringList fields = SplitFields(line);
    if (fields.size() < 5)
        return std::nullopt;
    LockOwner owner;
    owner.UserName = fields.at(0);
    owner.Login = fields.at(1);
    owner.HostName = fields.at(2);
    owner.Opened = QDateTime::fromString(fields.at(3).trimmed(), TimeFormat);
    bool ok = false;
    owner.ProcessId = fields.at(4).trimmed().toLongLong(&ok);
    if (!owner.Opened.isValid() || !ok)
        return std::nullopt;
    return owner;
}

DocumentLock::Found DocumentLock::Inspect(const QString& ADocument, const LockEnvironment& AEnvironment)
{
    const QString lockFile = LockFileName(ADocument);
    bool exists = false;
    const QByteArray bytes = ReadLock(lockFile, exists);
    if (!exists)
        return {};
    return Judge(bytes, QFileInfo(lockFile).lastModified(), AEnvironment);
}

DocumentLock::Found DocumentLock::Judge(const QByteArray& ABytes, const QDateTime& AModified,
                                        const LockEnvironment& AEnvironment)
{
    const QByteArray& bytes = ABytes;
    Found found;
    found.Bytes = bytes;
    const std::optional<LockOwner> owner = Parse(bytes);
    if (owner) {
        found.Owner = *owner;
    } else {
        // A damaged lock still says that someone holds the document; its age is the file's.
        found.Owner.Opened = AModified;
    }
    const LockOwner& self = AEnvironment.Self;
    if (owner && SameHost(*owner, self) && owner->ProcessId == self.ProcessId)
        found.Kind = State::Ours;
    else if (owner)
        found.Kind = StillHolds(*owner, AEnvironment) ? State::Held : State::Stale;
    else
        found.Kind = Fresh(found.Owner.Opened, AEnvironment.Now()) ? State::Held : State::Stale;
    if (found.Kind == State::Stale) {
        // The holder is gone, but a program whose lock it took over may still have the document
        // open: the lock is that one's.
        const QList<QByteArray> lines = LockLines(bytes);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const std::optional<LockOwner> earlier = Parse(lines[i]);
            if (!earlier || (SameHost(*earlier, self) && earlier->ProcessId == self.ProcessId))
                continue;
            if (StillHolds(*earlier, AEnvironment)) {
                found.Kind = State::Held;
                found.Owner = *earlier;
                break;
            }
        }
    }
    return found;
}

bool DocumentLock::Acquire(const QString& ADocument, const LockEnvironment& AEnvironment, bool AReplaceHeld)
{
    Release();
    const QString lockFile = LockFileName(ADocument);
    const Found found = Inspect(ADocument, AEnvironment);
    if (found.Kind == State::Held && !AReplaceHeld)
        return false;

    LockOwner self = AEnvironment.Self;
    self.Opened = AEnvironment.Now();
    RemoveLeftStaging(lockFile, self.Opened);
    FEnvironment = AEnvironment;
    // Our line first; after it the programs that had the lock and still hold it (here: still
    // run; elsewhere: took it less than a day ago), so that each gets it back in turn.
    const QByteArray line = Format(self);
    QList<QByteArray> lines{line};
    for (const QByteArray& earlier : LockLines(found.Bytes)) {
        if (lines.size() > MostEarlierHolders)
            break;
        if (LineHolds(earlier) == true)
            lines.append(earlier);
    }
    const QByteArray content = lines.join('\n');
    // The line is written whole beside the lock under a name of this process's own, then moved
    // into place by a rename that never replaces a file: of two programs taking the lock at once,
    // one wins, and nobody ever sees half a line.
    const QString staging = QStringLiteral("%1.%2.tmp").arg(lockFile).arg(self.ProcessId);
    try {
        WriteFileChecked(staging, content);
    } catch (const Error&) {
        return false; // a folder we can't write to: the document goes unlocked
    }
    if (found.Kind != State::Free) {
        // Replaced only while it is still the lock that was judged: another program may have
        // replaced a stale lock with its own in the meantime.
        bool exists = false;
        if (ReadLock(lockFile, exists) == found.Bytes && exists)
            QFile::remove(lockFile);
    }
    const bool taken = QFile::rename(staging, lockFile);
    QFile::remove(staging);
    if (!taken)
        return false;
    FDocument = ADocument;
    FLockFile = lockFile;
    FLine = line;
    return true;
}

std::optional<bool> DocumentLock::LineHolds(const QByteArray& ALine) const
{
    const std::optional<LockOwner> owner = Parse(ALine);
    if (!owner || !FEnvironment.ProcessAlive || !FEnvironment.Now)
        return std::nullopt;
    if (SameHost(*owner, FEnvironment.Self) && owner->ProcessId == FEnvironment.Self.ProcessId)
        return std::nullopt;
    return StillHolds(*owner, FEnvironment);
}

void DocumentLock::Rewrite(const QList<QByteArray>& ALines, const QByteArray& AWas) const
{
    bool exists = false;
    if (ALines.isEmpty()) {
        if (ReadLock(FLockFile, exists) == AWas && exists)
            QFile::remove(FLockFile);
        return;
    }
    const QString staging = QStringLiteral("%1.%2.tmp").arg(FLockFile).arg(FEnvironment.Self.ProcessId);
    try {
        WriteFileChecked(staging, ALines.join('\n'));
    } catch (const Error&) {
        QFile::remove(staging);
        return;
    }
    // A rename that replaces the lock at once: no moment without a lock for a third program to
    // step into.
    if (ReadLock(FLockFile, exists) != AWas || !exists ||
        std::rename(QFile::encodeName(staging).constData(), QFile::encodeName(FLockFile).constData()) != 0)
        QFile::remove(staging);
}

void DocumentLock::Release()
{
    if (FLockFile.isEmpty())
        return;
    bool exists = false;
    const QByteArray bytes = ReadLock(FLockFile, exists);
    if (exists) {
        QList<QByteArray> lines = LockLines(bytes);
        const qsizetype ours = lines.indexOf(FLine);
        if (ours == 0) {
            // Back to the programs it was taken over from, those that still hold it.
            lines.removeFirst();
            lines.erase(std::remove_if(lines.begin(), lines.end(),
                                       [this](const QByteArray& line) { return LineHolds(line) != true; }),
                        lines.end());
            Rewrite(lines, bytes);
        } else if (ours > 0) {
            // Taken over from us: its holder keeps it, and no longer gives it back to us. Lines of
            // programs that no longer hold it go too: with none left, the lock goes.
            lines.remove(ours);
            lines.erase(std::remove_if(lines.begin(), lines.end(),
                                       [this](const QByteArray& line) { return LineHolds(line) == false; }),
                        lines.end());
            Rewrite(lines, bytes);
        }
    }
    FLockFile.clear();
    FDocument.clear();
    FLine.clear();
    FEnvironment = {};
}

} // namespace stumpex
