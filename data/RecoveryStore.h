#pragma once

#include "data/DocumentLock.h"
#include "data/DocumentStamp.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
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
    QString Document; // the document's own file; empty for a document never saved or not known
    QString HostName;
    qint64 ProcessId = 0;
    QDateTime Written;
    qint64 Size = 0; // of the copy's file
    // The signal of the system that ended the program (logout, shutdown, `kill`); 0 when the copy
    // was left by a crash.
    int EndSignal = 0;
    // False when the description is missing or can't be read: only the copy's file tells what it
    // is, and its time stands for when it was written.
    bool Described = true;
    DocumentStamp Original; // the document's file as the program last read or wrote it
};

// The recovery copies of the user's data folder: one per running program ("host-pid.stx" with its
// "host-pid.ini" beside it), written through the one checked write and never beside the document.
// The copies of programs that are gone (as for a lock: the process gone from this computer, or a
// day old from another) are left behind for the next start to offer; nothing here deletes a copy
// unasked but Remove (this program's own) and Discard (one the user let go).
//
// At an end by a signal with the data folder closed to a copy (no room, no permission), the copy
// goes to the next place that takes it: the document's folder under a hidden name, then a folder
// of this user's own in the temporary folder. The next start looks there too.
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
        int EndSignal = 0; // written at an end by this signal
        // Of the copy's file; beside a document the copy must not pass for a document of its own.
        QString CopySuffix = QStringLiteral(".stx");
    };
    Target OwnTarget() const;
    static DocumentSnapshot Snapshot(TDMCuts& ADocument);
    // The work that makes ready the room the document's snapshots fill (see TableSnapshot), to be
    // run on a thread of its own before the first copy is taken; empty when it is ready.
    static std::function<void()> SnapshotRoomMaker(TDMCuts& ADocument);
    static void WriteSnapshot(const Target& ATarget, const DocumentSnapshot& ASnapshot, const QString& ADocumentName,
                              const DocumentStamp& AOriginal, const QDateTime& AWritten);
    // Writes the document straight into that place, as Write does. Throws Error.
    void WriteTo(const Target& ATarget, TDMCuts& ADocument, const QString& ADocumentName,
                 const DocumentStamp& AOriginal) const;
    // Removes this program's copy, if it wrote one.
    void Remove();

    // The program ends by a signal: the copies written from now on say so, and the copy written
    // already is marked, so that the next start does not speak of a crash. Throws Error.
    void SetEndSignal(int ASignal);
    void MarkEndSignal() const;
    // Where a copy goes when this folder takes none, in the order they are tried: the document's
    // folder (none for a document never saved) under a hidden name, then the temporary folder.
    std::vector<Target> FallbackTargets(const QString& ADocumentName) const;
    // The folder of this user's copies in the temporary folder; tests give one of their own.
    void SetTempFolder(const QString& AFolder);
    const QString& TempFolder() const { return FTempFolder; }
    // The hidden name of a copy in a document's folder: ".~recovery.host-pid.stx#".
    static QString HiddenPrefix() { return QStringLiteral(".~recovery."); }
    static QString HiddenSuffix() { return QStringLiteral(".stx#"); }

    // The copies left behind by programs that are gone, newest first: those of this folder, of the
    // temporary folder and, under the hidden name, of the documents' folders given. A copy whose
    // description can't be read or is missing is offered with what its file tells.
    std::vector<RecoveryCopy> LeftBehind(const QStringList& ADocumentFolders = {}) const;
    static void Discard(const RecoveryCopy& ACopy);
    // Reads a copy's description; nothing when it names no process or no time.
    static std::optional<RecoveryCopy> ReadDescription(const QByteArray& ABytes);

    const QString& Folder() const { return FFolder; }

private:
    QString OwnName() const;
    void Scan(const QString& AFolder, const QString& APrefix, const QString& ASuffix,
              std::vector<RecoveryCopy>& ACopies) const;

    QString FFolder;
    QString FTempFolder;
    LockEnvironment FEnvironment;
    int FEndSignal = 0;
};

} // namespace stumpex
