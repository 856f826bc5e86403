#include "data/RecoveryStore.h"

#include "config/PathFinder.h"
#include "data/CutItems.h"
#include "platform/text/FileWrite.h"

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

void RecoveryStore::Write(TDMCuts& ADocument, const QString& ADocumentName, const DocumentStamp& AOriginal)
{
    TPathFinder::MakeFolder(FFolder);
    const QString copy = FFolder + OwnName() + QStringLiteral(".stx");
    ADocument.WriteCopy(copy);
    QStringList lines{
        QStringLiteral("Document=%1").arg(ADocumentName),
        QStringLiteral("Host=%1").arg(FEnvironment.Self.HostName),
        QStringLiteral("Process=%1").arg(FEnvironment.Self.ProcessId),
        QStringLiteral("Written=%1").arg(FEnvironment.Now().toString(Qt::ISODate)),
        QStringLiteral("OriginalExists=%1").arg(AOriginal.Exists ? 1 : 0),
        QStringLiteral("OriginalSize=%1").arg(AOriginal.Size),
        QStringLiteral("OriginalModified=%1").arg(AOriginal.ModifiedMs),
        QStringLiteral("OriginalHash=%1").arg(QString::fromLatin1(AOriginal.Hash.toHex())),
    };
    WriteFileChecked(FFolder + OwnName() + QStringLiteral(".ini"), (lines.join(u'\n') + u'\n').toUtf8());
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
