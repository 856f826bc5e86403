/*
 * Keeps recovery copies of an open document and finds the ones left behind by programs that ended.
 * Each copy is a document file plus an ".ini" description of key=value lines: document name, host,
 * process, time written, the original's stamp, and an end signal once one is set. Own copies are
 * named "<host>-<process>". Write and WriteTo stream the document into a target, and WriteSnapshot
 * writes a snapshot taken earlier by Snapshot. FallbackTargets offers a hidden copy beside the
 * document and then a private folder in the system temporary folder. LeftBehind scans the store
 * folder, the temporary folder and the document folders, and returns the copies whose program is
 * judged gone, newest first.
 */
#include "data/RecoveryStore.h"

#include "config/PathFinder.h"
#include "data/CutItems.h"
#include "data/DataStore.h"
#include "data/DocumentWriter.h"
#include "platform/text/FileWrite.h"
#include "platform/values/Error.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

#include <sys/stat.h>
#include <unistd.h>

namespace stumpex {

namespace {

// Bounds how much of a description is read; ReadDescription cuts its input at the same size.
constexpr qint64 MaxInfoBytes = 64 * 1024;
// Copies from another host can't have their process checked, so they count as left behind only
// once written more than a day before now.
constexpr qint64 StaleAfterSeconds = 24 * 60 * 60;

// Splits at the first '=', so the value may hold more: "Document=a=b" gives the key "Document" and
// the value "a=b". A line with no '=' gives an empty key, matches no key, and leaves value
// untouched.
QString Key(const QString& line, QString& value)
{
    const qsizetype at = line.indexOf(u'=');
    if (at < 0)
        return {};
    value = line.mid(at + 1);
    return line.left(at);
}

// A host name may hold what a file name can't.
QString FileNameHost(QString host)
{
    // Any character other than a letter, a digit, '.' or '-' becomes '_': "pc/01 x" becomes
    // "pc_01_x". Scan compares host names from file names in this same form.
    for (QChar& c : host) {
        if (!c.isLetterOrNumber() && c != u'.' && c != u'-')
            c = u'_';
    }
    return host;
}

// An empty folder stays empty rather than becoming "/".
QString WithSlash(QString folder)
{
    if (!folder.isEmpty() && !folder.endsWith(u'/'))
        folder += u'/';
    return folder;
}

// The temporary folder is everyone's: this user's folder in it is made for this user alone, and
// one that is not (a link, another owner's) is not used.
void MakePrivateFolder(const QString& AFolder)
{
    const QString clean = QDir::cleanPath(AFolder);
    // The parent is made first, since ::mkdir makes only the last level.
    QDir().mkpath(QFileInfo(clean).path());
    const QByteArray path = QFile::encodeName(clean);
    ::mkdir(path.constData(), 0700);
    // The result of ::mkdir is not checked, because the folder may exist already, and mode 0700
    // applies only when it is made. The test that decides is this lstat, which does not follow
    // links: a link, a file, or another user's folder throws.
    struct stat status = {};
    if (::lstat(path.constData(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != ::getuid())
        throw Error(QStringLiteral("Папка «%1» не принадлежит пользователю: копия туда не записывается.")
                        .arg(QDir::toNativeSeparators(QDir::cleanPath(AFolder))));
}

QString SystemTempFolder()
{
    // One folder per user id inside the shared temporary folder: for uid 1000 it is
    // "<temp>/stumpex-recovery-1000/".
    return WithSlash(QDir::tempPath()) + QStringLiteral("stumpex-recovery-%1/").arg(::getuid());
}

QByteArray Description(const RecoveryStore::Target& target, const QString& documentName,
                       const DocumentStamp& original, const QDateTime& written)
{
    // The time with its offset from UTC: a copy in a home folder shared by computers in other time
    // zones is aged right there too.
    const QDateTime withOffset = written.toOffsetFromUtc(written.offsetFromUtc());
    // ReadDescription accepts these lines in any order and requires only Process and a valid
    // Written.
    QStringList lines{
        QStringLiteral("Document=%1").arg(documentName),
        QStringLiteral("Host=%1").arg(target.HostName),
        QStringLiteral("Process=%1").arg(target.ProcessId),
        QStringLiteral("Written=%1").arg(withOffset.toString(Qt::ISODate)),
        QStringLiteral("OriginalExists=%1").arg(original.Exists ? 1 : 0),
        QStringLiteral("OriginalSize=%1").arg(original.Size),
        QStringLiteral("OriginalModified=%1").arg(original.ModifiedMs),
        QStringLiteral("OriginalHash=%1").arg(QString::fromLatin1(original.Hash.toHex())),
    };
    // Written only when a signal is set; otherwise MarkEndSignal can add the line later to an
    // existing description.
    if (target.EndSignal != 0)
        lines << QStringLiteral("EndSignal=%1").arg(target.EndSignal);
    return (lines.join(u'\n') + u'\n').toUtf8();
}

} // namespace

// The folders get a trailing slash, so file names can be appended directly.
RecoveryStore::RecoveryStore(QString AFolder, LockEnvironment AEnvironment)
    : FFolder(WithSlash(std::move(AFolder))), FTempFolder(SystemTempFolder()), FEnvironment(std::move(AEnvironment))
{
}

QString RecoveryStore::OwnName() const
{
    // The host name "pc 1" with process 42 gives "pc_1-42"; Scan splits at the last '-', so a host
    // with dashes still reads back.
    return QStringLiteral("%1-%2").arg(FileNameHost(FEnvironment.Self.HostName)).arg(FEnvironment.Self.ProcessId);
}

RecoveryStore::Target RecoveryStore::OwnTarget() const
{
    return Target{FFolder, OwnName(), FEnvironment.Self.HostName, FEnvironment.Self.ProcessId, FEndSignal};
}

void RecoveryStore::Write(TDMCuts& ADocument, const QString& ADocumentName, const DocumentStamp& AOriginal)
{
    WriteTo(OwnTarget(), ADocument, ADocumentName, AOriginal);
}

void RecoveryStore::WriteTo(const Target& ATarget, TDMCuts& ADocument, const QString& ADocumentName,
                            const DocumentStamp& AOriginal) const
{
    // Only the temporary folder gets the private-folder check; any other target folder is just
    // made.
    if (ATarget.Folder == FTempFolder)
        MakePrivateFolder(ATarget.Folder);
    else
        TPathFinder::MakeFolder(ATarget.Folder);
    // Streamed straight into the file: a document of any size takes no second copy in memory.
    ADocument.WriteCopy(ATarget.Folder + ATarget.Name + ATarget.CopySuffix);
    // The description is written after the copy, so a copy that fails to write leaves the
    // description as it was.
    WriteFileChecked(ATarget.Folder + ATarget.Name + QStringLiteral(".ini"),
                     Description(ATarget, ADocumentName, AOriginal, FEnvironment.Now()));
}

DocumentSnapshot RecoveryStore::Snapshot(TDMCuts& ADocument)
{
    // Captures the cut rows and species lines, so WriteSnapshot can write them later with the time
    // passed to it.
    return TStreamCutFile(ADocument.CutsTable(), ADocument.DMCutsSpices().Spices()).Snapshot();
}

std::function<void()> RecoveryStore::SnapshotRoomMaker(TDMCuts& ADocument)
{
    std::function<void()> cuts = TableSnapshot::RoomMaker(ADocument.CutsTable());
    std::function<void()> lines = TableSnapshot::RoomMaker(ADocument.DMCutsSpices().Spices());
    // No room maker for either table gives an empty function, which a caller can test; otherwise
    // it calls whichever of the two exist.
    if (!cuts && !lines)
        return {};
    return [cuts = std::move(cuts), lines = std::move(lines)] {
        if (cuts)
            cuts();
        if (lines)
            lines();
    };
}

void RecoveryStore::WriteSnapshot(const Target& ATarget, const DocumentSnapshot& ASnapshot,
                                  const QString& ADocumentName, const DocumentStamp& AOriginal,
                                  const QDateTime& AWritten)
{
    // AWritten, not the current time, goes into the description, so the recorded time is the
    // snapshot's.
    TPathFinder::MakeFolder(ATarget.Folder);
    WriteFileChecked(
        ATarget.Folder + ATarget.Name + ATarget.CopySuffix,
        [&](QIODevice& device) { WriteDocument(device, QStringLiteral("копия для восстановления"), ASnapshot); },
        QStringLiteral("Не удается сохранить файл «%1»: %2."));
    WriteFileChecked(ATarget.Folder + ATarget.Name + QStringLiteral(".ini"),
                     Description(ATarget, ADocumentName, AOriginal, AWritten));
}

void RecoveryStore::Remove()
{
    // Only this program's own copy in the store folder is removed; a file that is missing is
    // passed over.
    QFile::remove(FFolder + OwnName() + QStringLiteral(".ini"));
    QFile::remove(FFolder + OwnName() + QStringLiteral(".stx"));
}

void RecoveryStore::SetEndSignal(int ASignal)
{
    FEndSignal = ASignal;
}

// Adds the EndSignal line to the description already written. It returns quietly when there is no
// description, no signal, or the line is already present.
void RecoveryStore::MarkEndSignal() const
{
    const QString info = FFolder + OwnName() + QStringLiteral(".ini");
    QFile file(info);
    if (!file.open(QIODevice::ReadOnly))
        return;
    QByteArray bytes = file.read(MaxInfoBytes);
    file.close();
    // The search includes the newline, because Description never puts EndSignal on the first line.
    if (FEndSignal == 0 || bytes.contains("\nEndSignal="))
        return;
    // A newline is added first, so the new key starts a line of its own.
    if (!bytes.isEmpty() && !bytes.endsWith('\n'))
        bytes += '\n';
    bytes += QStringLiteral("EndSignal=%1\n").arg(FEndSignal).toUtf8();
    WriteFileChecked(info, bytes);
}

std::vector<RecoveryStore::Target> RecoveryStore::FallbackTargets(const QString& ADocumentName) const
{
    std::vector<Target> targets;
    Target target = OwnTarget();
    if (!ADocumentName.isEmpty()) {
        // The copy beside the document goes in the document's own folder, under the hidden prefix
        // and suffix.
        target.Folder = WithSlash(QFileInfo(ADocumentName).absolutePath());
        target.Name = HiddenPrefix() + OwnName();
        target.CopySuffix = HiddenSuffix();
        targets.push_back(target);
    }
    // The temporary folder is always the last target, after the document's folder when there is
    // one.
    target.Folder = FTempFolder;
    target.Name = OwnName();
    target.CopySuffix = QStringLiteral(".stx");
    targets.push_back(target);
    return targets;
}

void RecoveryStore::SetTempFolder(const QString& AFolder)
{
    FTempFolder = WithSlash(AFolder);
}

void RecoveryStore::Scan(const QString& AFolder, const QString& APrefix, const QString& ASuffix,
                         std::vector<RecoveryCopy>& ACopies) const
{
    const QDir folder(AFolder);
    // An empty name is turned away here, because QDir would read it as the current folder.
    if (AFolder.isEmpty() || !folder.exists())
        return;
    const QString ownName = APrefix + OwnName();
    const QDateTime now = FEnvironment.Now();
    const QDir::Filters kinds = QDir::Files | QDir::Hidden | QDir::System;
    // Hidden and System are included, so the hidden copies beside documents are found; name order
    // keeps the scan order stable.
    for (const QFileInfo& file : folder.entryInfoList({APrefix + u'*' + ASuffix}, kinds, QDir::Name)) {
        const QString base = file.fileName().chopped(ASuffix.size());
        // The running program's own copy is never reported.
        if (base == ownName || !file.isFile())
            continue;
        const QString path = file.absolutePath() + u'/';
        RecoveryCopy copy;
        QFile info(path + base + QStringLiteral(".ini"));
        std::optional<RecoveryCopy> read;
        if (info.open(QIODevice::ReadOnly))
            read = ReadDescription(info.read(MaxInfoBytes));
        bool thisHost = false;
        bool known = true;
        if (read) {
            copy = *read;
            thisHost = copy.HostName.compare(FEnvironment.Self.HostName, Qt::CaseInsensitive) == 0;
        } else {
            // The name tells whose copy it is: "host-pid", the host as a file name holds it.
            copy.Described = false;
            copy.Written = file.lastModified();
            const QString name = base.mid(APrefix.size());
            // The last dash splits the name: "my-pc-42" gives host "my-pc" and process 42. A name
            // with no dash, or no number after it, is unknown.
            const qsizetype dash = name.lastIndexOf(u'-');
            bool number = false;
            copy.ProcessId = dash > 0 ? name.mid(dash + 1).toLongLong(&number) : 0;
            known = number;
            copy.HostName = known ? name.left(dash) : QString();
            // Compared with this host in file-name form, since that is the form the name holds.
            thisHost = known && copy.HostName.compare(FileNameHost(FEnvironment.Self.HostName), Qt::CaseInsensitive) == 0;
        }
        copy.CopyFile = path + base + ASuffix;
        copy.InfoFile = path + base + QStringLiteral(".ini");
        copy.Size = file.size();
        // A copy of no known program is nobody's to wait for; nor is one whose process number a
        // process started after the copy was written has now (the computer was restarted).
        const auto startedAfter = [&] {
            const std::optional<QDateTime> started =
                FEnvironment.ProcessStarted ? FEnvironment.ProcessStarted(copy.ProcessId) : std::nullopt;
            // The process was started more than a minute after the copy was written, so the number
            // was reused.
            return started && copy.Written.isValid() && copy.Written.secsTo(*started) > 60;
        };
        // A copy is gone in three cases. Its name can't be read. It is from this host, it is not
        // this program's, and its process is dead or has been reused. Or it is from another host
        // and more than a day old.
        const bool gone = !known ||
                          (thisHost ? copy.ProcessId != FEnvironment.Self.ProcessId &&
                                          (!FEnvironment.ProcessAlive(copy.ProcessId) || startedAfter())
                                    : copy.Written.secsTo(now) > StaleAfterSeconds);
        if (gone)
            ACopies.push_back(copy);
    }
}

std::vector<RecoveryCopy> RecoveryStore::LeftBehind(const QStringList& ADocumentFolders) const
{
    std::vector<RecoveryCopy> copies;
    // The store and temporary folders hold plain "<name>.stx" copies; document folders hold the
    // hidden kind.
    Scan(FFolder, QString(), QStringLiteral(".stx"), copies);
    Scan(FTempFolder, QString(), QStringLiteral(".stx"), copies);
    // Each folder is scanned once, so a document folder equal to another folder adds no duplicate
    // copies.
    QStringList seen{QDir::cleanPath(FFolder), QDir::cleanPath(FTempFolder)};
    for (const QString& folder : ADocumentFolders) {
        const QString clean = QDir::cleanPath(folder);
        if (folder.isEmpty() || seen.contains(clean))
            continue;
        seen << clean;
        Scan(WithSlash(folder), HiddenPrefix(), HiddenSuffix(), copies);
    }
    // Newest first; copies written at the same time keep the order in which they were scanned.
    std::stable_sort(copies.begin(), copies.end(),
                     [](const RecoveryCopy& a, const RecoveryCopy& b) { return a.Written > b.Written; });
    return copies;
}

std::optional<RecoveryCopy> RecoveryStore::ReadDescription(const QByteArray& ABytes)
{
    RecoveryCopy copy;
    bool hasProcess = false;
    // Unknown keys are ignored, and a key given twice keeps its last value.
    for (const QString& line : QString::fromUtf8(ABytes.left(MaxInfoBytes)).split(u'\n')) {
        QString value;
        const QString key = Key(line, value);
        if (key == u"Document")
            copy.Document = value;
        else if (key == u"Host")
            copy.HostName = value;
        else if (key == u"Process")
            copy.ProcessId = value.toLongLong(&hasProcess);
        else if (key == u"Written")
            copy.Written = QDateTime::fromString(value, Qt::ISODate);
        else if (key == u"EndSignal")
            copy.EndSignal = value.toInt();
        else if (key == u"OriginalExists")
            copy.Original.Exists = value == u"1";
        else if (key == u"OriginalSize")
            copy.Original.Size = value.toLongLong();
        else if (key == u"OriginalModified")
            copy.Original.ModifiedMs = value.toLongLong();
        else if (key == u"OriginalHash")
            copy.Original.Hash = QByteArray::fromHex(value.toLatin1());
    }
    // Without a process number and a valid time, the description is unusable; Scan then reads the
    // owner from the file name instead.
    if (!hasProcess || !copy.Written.isValid())
        return std::nullopt;
    return copy;
}

void RecoveryStore::Discard(const RecoveryCopy& ACopy)
{
    // Both files are removed; either one being missing is passed over.
    QFile::remove(ACopy.InfoFile);
    QFile::remove(ACopy.CopyFile);
}

} // namespace stumpex
