#include "data/RecoveryStore.h"

#include "config/PathFinder.h"
#include "data/CutItems.h"
#include "data/DataStore.h"
#include "data/DocumentWriter.h"
#include "platform/text/FileWrite.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace stumpex {

namespace {

constexpr qint64 MaxInfoBytes = 64 * 1024;
constexpr qint64 StaleAfterSeconds = 24 * 60 * 60;

QString Key(const QString& line, QString& value)
{
    const qsizetype at = line.indexOf(u'=');
    if (at < 0)
        return {};
    value = line.mid(at + 1);
    return line.left(at);
}

} // namespace

RecoveryStore::RecoveryStore(QString AFolder, LockEnvironment AEnvironment)
    : FFolder(std::move(AFolder)), FEnvironment(std::move(AEnvironment))
{
    if (!FFolder.isEmpty() && !FFolder.endsWith(u'/'))
        FFolder += u'/';
}

QString RecoveryStore::OwnName() const
{
    // A host name may hold what a file name can't.
    QString host = FEnvironment.Self.HostName;
    for (QChar& c : host) {
        if (!c.isLetterOrNumber() && c != u'.' && c != u'-')
            c = u'_';
    }
    return QStringLiteral("%1-%2").arg(host).arg(FEnvironment.Self.ProcessId);
}

RecoveryStore::Target RecoveryStore::OwnTarget() const
{
    return Target{FFolder, OwnName(), FEnvironment.Self.HostName, FEnvironment.Self.ProcessId};
}

namespace {

QByteArray Description(const RecoveryStore::Target& target, const QString& documentName,
                       const DocumentStamp& original, const QDateTime& written)
{
    const QStringList lines{
        QStringLiteral("Document=%1").arg(documentName),
        QStringLiteral("Host=%1").arg(target.HostName),
        QStringLiteral("Process=%1").arg(target.ProcessId),
        QStringLiteral("Written=%1").arg(written.toString(Qt::ISODate)),
        QStringLiteral("OriginalExists=%1").arg(original.Exists ? 1 : 0),
        QStringLiteral("OriginalSize=%1").arg(original.Size),
        QStringLiteral("OriginalModified=%1").arg(original.ModifiedMs),
        QStringLiteral("OriginalHash=%1").arg(QString::fromLatin1(original.Hash.toHex())),
    };
    return (lines.join(u'\n') + u'\n').toUtf8();
}

} // namespace

void RecoveryStore::Write(TDMCuts& ADocument, const QString& ADocumentName, const DocumentStamp& AOriginal)
{
    const Target target = OwnTarget();
    TPathFinder::MakeFolder(target.Folder);
    // Streamed straight into the file: a document of any size takes no second copy in memory.
    ADocument.WriteCopy(target.Folder + target.Name + QStringLiteral(".stx"));
    WriteFileChecked(target.Folder + target.Name + QStringLiteral(".ini"),
                     Description(target, ADocumentName, AOriginal, FEnvironment.Now()));
}

DocumentSnapshot RecoveryStore::Snapshot(TDMCuts& ADocument)
{
    return TStreamCutFile(ADocument.CutsTable(), ADocument.DMCutsSpices().Spices()).Snapshot();
}

void RecoveryStore::WriteSnapshot(const Target& ATarget, const DocumentSnapshot& ASnapshot,
                                  const QString& ADocumentName, const DocumentStamp& AOriginal,
                                  const QDateTime& AWritten)
{
    TPathFinder::MakeFolder(ATarget.Folder);
    WriteFileChecked(
        ATarget.Folder + ATarget.Name + QStringLiteral(".stx"),
        [&](QIODevice& device) { WriteDocument(device, QStringLiteral("копия для восстановления"), ASnapshot); },
        QStringLiteral("Не удается сохранить файл «%1»: %2."));
    WriteFileChecked(ATarget.Folder + ATarget.Name + QStringLiteral(".ini"),
                     Description(ATarget, ADocumentName, AOriginal, AWritten));
}

void RecoveryStore::Remove()
{
    QFile::remove(FFolder + OwnName() + QStringLiteral(".ini"));
    QFile::remove(FFolder + OwnName() + QStringLiteral(".stx"));
}

std::vector<RecoveryCopy> RecoveryStore::LeftBehind() const
{
    std::vector<RecoveryCopy> copies;
    const QDir folder(FFolder);
    if (FFolder.isEmpty() || !folder.exists())
        return copies;
    const QString ownInfo = OwnName() + QStringLiteral(".ini");
    for (const QFileInfo& info : folder.entryInfoList({QStringLiteral("*.ini")}, QDir::Files, QDir::Name)) {
        if (info.fileName() == ownInfo)
            continue;
        QFile file(info.absoluteFilePath());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        std::optional<RecoveryCopy> read = ReadDescription(file.read(MaxInfoBytes));
        RecoveryCopy copy = read.value_or(RecoveryCopy());
        copy.InfoFile = info.absoluteFilePath();
        copy.CopyFile = info.absolutePath() + u'/' + info.completeBaseName() + QStringLiteral(".stx");
        if (!read || !QFileInfo(copy.CopyFile).isFile()) {
            Discard(copy);
            continue;
        }
        const bool thisHost = copy.HostName.compare(FEnvironment.Self.HostName, Qt::CaseInsensitive) == 0;
        const bool gone = thisHost ? (copy.ProcessId != FEnvironment.Self.ProcessId && !FEnvironment.ProcessAlive(copy.ProcessId))
                                   : copy.Written.secsTo(FEnvironment.Now()) > StaleAfterSeconds;
        if (gone)
            copies.push_back(copy);
    }
    std::sort(copies.begin(), copies.end(),
              [](const RecoveryCopy& a, const RecoveryCopy& b) { return a.Written > b.Written; });
    return copies;
}

std::optional<RecoveryCopy> RecoveryStore::ReadDescription(const QByteArray& ABytes)
{
    RecoveryCopy copy;
    bool hasProcess = false;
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
        else if (key == u"OriginalExists")
            copy.Original.Exists = value == u"1";
        else if (key == u"OriginalSize")
            copy.Original.Size = value.toLongLong();
        else if (key == u"OriginalModified")
            copy.Original.ModifiedMs = value.toLongLong();
        else if (key == u"OriginalHash")
            copy.Original.Hash = QByteArray::fromHex(value.toLatin1());
    }
    if (!hasProcess || !copy.Written.isValid())
        return std::nullopt;
    return copy;
}

void RecoveryStore::Discard(const RecoveryCopy& ACopy)
{
    QFile::remove(ACopy.InfoFile);
    QFile::remove(ACopy.CopyFile);
}

} // namespace stumpex
