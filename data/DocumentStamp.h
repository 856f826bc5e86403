#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace stumpex {

// What a document file looked like when this program last read or wrote it, so that a save can
// tell whether another program has written it since: its size, its modification time and, when
// those two could stay the same across a write (the file was written moments before the stamp,
// within the coarse time steps of some file systems, or by a computer whose clock runs apart),
// a hash of its bytes.
struct DocumentStamp
{
    bool Exists = false;
    qint64 Size = 0;
    qint64 ModifiedMs = 0; // since the epoch, UTC
    QByteArray Hash;       // empty unless the modification time is in doubt

    // Seconds on either side of the stamp's own time within which a modification time is in doubt.
    static constexpr qint64 DoubtSeconds = 10;

    static DocumentStamp Take(const QString& AFileName, const QDateTime& ANow);
    // Whether the file now differs from the stamp. A file that is gone has not been changed into
    // anything: saving writes it anew.
    bool ChangedOnDisk(const QString& AFileName) const;

    static QByteArray HashOf(const QString& AFileName);
};

} // namespace stumpex
