/*
 * Take records a file's size, modification time and, when that time is in doubt, a SHA-256 hash of
 * its bytes; ChangedOnDisk later compares the file on disk against those values.
 */
#include "data/DocumentStamp.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

#include <cstdlib>

namespace stumpex {

DocumentStamp DocumentStamp::Take(const QString& AFileName, const QDateTime& ANow)
{
    DocumentStamp stamp;
    const QFileInfo info(AFileName);
    if (!info.isFile())
        return stamp;
    stamp.Exists = true;
    stamp.Size = info.size();
    stamp.ModifiedMs = info.lastModified().toMSecsSinceEpoch();
    // The absolute gap also covers a modification time ahead of ANow: a file stamped 3 s after
    // ANow gives 3000, under 10000, so it is hashed.
    const qint64 apart = std::llabs(ANow.toMSecsSinceEpoch() - stamp.ModifiedMs);
    if (apart < DoubtSeconds * 1000)
        stamp.Hash = HashOf(AFileName);
    return stamp;
}

bool DocumentStamp::ChangedOnDisk(const QString& AFileName) const
{
    const QFileInfo info(AFileName);
    // A stamp taken of no file, or a file now gone, reports no change.
    if (!Exists || !info.exists())
        return false;
    if (!info.isFile() || info.size() != Size || info.lastModified().toMSecsSinceEpoch() != ModifiedMs)
        return true;
    // The hash is compared only when Take stored one; an unreadable file gives a fixed marker,
    // never a real hash.
    return !Hash.isEmpty() && HashOf(AFileName) != Hash;
}

QByteArray DocumentStamp::HashOf(const QString& AFileName)
{
    QFile file(AFileName);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArrayLiteral("unreadable");
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return QByteArrayLiteral("unreadable");
    return hash.result();
}

} // namespace stumpex
