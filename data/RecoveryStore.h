#pragma once

#include "data/DocumentLock.h"
#include "data/DocumentStamp.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace stumpex {

struct DocumentSnapshot;

class TDMCuts;

// A recovery copy: the open document as it stood at a moment, written while it had changes not
// saved, so that a crash or a power cut loses at most the last minutes of typing.
struct RecoveryCopy
{
    QString CopyFile; // the document itself
    QString InfoFile; // what it is a copy of, by whom, when
    QString Document; // the document's own file; empty for a document never saved
    QString HostName;
    qint64 ProcessId = 0;
    QDateTime Written;
    DocumentStamp Original; // the document's file as the program last read or wrote it
};

// The recovery copies of the user's data folder: one per running program ("host-pid.stx" with its
// "host-pid.ini" beside it), written through the one checked write and never beside the document.
// The copies of programs that are gone (as for a lock: the process gone from this computer, or a
// day old from another) are left behind for the next start to offer.
class RecoveryStore
{
public:
    RecoveryStore(QString AFolder, LockEnvironment AEnvironment);

    // Writes this program's copy of the document, the copy first and its description then, so a
    // description always names a whole copy. Makes the folder when missing. Throws Error.
    void Write(TDMCuts& ADocument, const QString& ADocumentName, const DocumentStamp& AOriginal);

    // The same in two halves, so that the disk's part can run on another thread: a snapshot of the
    // document's rows taken on the thread that owns the document (8 bytes a row, no copy of a
    // value), then written anywhere while the document goes on changing. Where the copy of this
    // program goes is a plain value that can travel between threads.
    struct Target
    {
        QString Folder;
        QString Name; // "host-pid"
        QString HostName;
        qint64 ProcessId = 0;
    };
    Target OwnTarget() const;
    static DocumentSnapshot Snapshot(TDMCuts& ADocument);
    static void WriteSnapshot(const Target& ATarget, const DocumentSnapshot& ASnapshot, const QString& ADocumentName,
                              const DocumentStamp& AOriginal, const QDateTime& AWritten);
    // Removes this program's copy, if it wrote one.
    void Remove();
    // The copies left behind by programs that are gone, newest first. Descriptions that can't be
    // read, or whose copy is missing, are removed and not offered.
    std::vector<RecoveryCopy> LeftBehind() const;
    static void Discard(const RecoveryCopy& ACopy);
    // Reads a copy's description; nothing when it names no process or no time.
    static std::optional<RecoveryCopy> ReadDescription(const QByteArray& ABytes);

    const QString& Folder() const { return FFolder; }

private:
    QString OwnName() const;

    QString FFolder;
    LockEnvironment FEnvironment;
};

} // namespace stumpex
