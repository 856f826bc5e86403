#pragma once

#include "data/RecoveryStore.h"

#include <QObject>
#include <QString>

#include <functional>
#include <future>

class QTimer;

namespace stumpex {

// Recovery copies of the open document while it has changes not saved: every two minutes, and
// after each command the user confirmed (a dialog, a question) at most every fifteen seconds - a
// command that comes sooner is copied once the fifteen seconds are up - the document is written
// into the user's data folder, so that a crash or a power cut loses at most that much typing. The copy goes when the document is saved or closed without saving by choice.
//
// The timer is the window's: it only looks at the clock every few seconds, and Tick is what it
// runs, so tests drive the clock (the lock environment's Now) and call Tick themselves.
//
// Typing is never held up by a copy, at any size: the window's thread only takes a snapshot of
// where the document's rows stand (8 bytes a row, no value copied); the rows are read, encoded and
// written to the disk on a thread of their own while the document goes on changing.
class DocumentRecovery : public QObject
{
    Q_OBJECT

public:
    static constexpr qint64 IntervalSeconds = 120;
    static constexpr qint64 AfterCommandSeconds = 15;
    static constexpr int TimerMs = 5000;
    // The timer's copy waits until the keyboard and the mouse have rested this long, so that it
    // never lands in the middle of typing (a filter typed into the list, say).
    static constexpr qint64 QuietMs = 2000;

    // AOriginal gives what the document's file looked like when last read or written; AReport
    // shows what went wrong with a copy (the status bar: a failed copy must not stop typing).
    DocumentRecovery(QObject* AParent, RecoveryStore AStore, std::function<QDateTime()> AClock,
                     std::function<DocumentStamp()> AOriginal, std::function<void(const QString&)> AReport);

    // Runs the timer and watches the keyboard and the mouse (the program does; window tests do
    // not, they call Tick and UserInput).
    void Start();
    // A key or a button was pressed now.
    void UserInput();
    // The timer's look at the clock: writes a copy when changes have waited two minutes, or when a
    // command's changes have waited for the last copy to be fifteen seconds old.
    void Tick();
    // After a command: writes a copy of new changes when the last one is fifteen seconds old, else
    // once it is.
    void AfterCommand();
    // Writes a copy now and waits until it is on the disk (a restored copy is taken over at once).
    void WriteNow();
    // Waits until the copy being written is on the disk; says what went wrong with it.
    void WaitForCopy();
    // Waits until the room of the first copy is ready (see PrepareRoom).
    void WaitForRoom();
    // The program ends without anyone to ask (the system told it to, with ASignal): changes not in
    // a copy yet are written now and waited for, and the copy stays for the next start to offer,
    // marked as left at an end by the system. When the data folder takes no copy, the next place
    // that does is used (the document's folder, then the temporary folder). Returns what to tell
    // on standard error: where the changes went, or that they could not be kept; empty when the
    // copy went where it always goes, or there was nothing to keep.
    QString KeepChanges(int ASignal);
    // The document was saved, or closed without saving: the copy goes.
    void Discard();

    RecoveryStore& Store() { return FStore; }
    bool HasCopy() const { return FHasCopy; }
    QTimer* Timer() const { return FTimer; }
    ~DocumentRecovery() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool HasUnwrittenChanges() const;
    // False while a copy is still being written: the next one waits for its turn.
    bool ReadyForCopy();
    void Write();
    // While the document has nothing to copy (just opened, say), the array the first copy's
    // snapshot fills (8 bytes a row) is made on a thread of its own, so that the copy after the
    // first command costs the window's thread no fresh memory.
    void PrepareRoom();
    void Collect();
    // A copy could not be written: the status bar says so each time; the first time in a run a
    // message box says it too, unless the program is ending with nobody to answer.
    void Failed(const QString& AText);

    RecoveryStore FStore;
    std::function<QDateTime()> FClock;
    std::function<DocumentStamp()> FOriginal;
    std::function<void(const QString&)> FReport;
    QTimer* FTimer = nullptr;
    bool FHasCopy = false;
    quint64 FWrittenChange = 0;
    std::future<void> FPending;
    quint64 FPendingChange = 0;
    std::future<void> FPreparing;
    // When the changes not yet in a copy began waiting; when the last copy was written.
    QDateTime FWaitingSince;
    QDateTime FLastCopy;
    bool FCommandWaiting = false; // a command's changes wait for the fifteen seconds
    QDateTime FLastInput;
    QString FLastFailure;
    bool FFailureSaid = false;
    bool FEnding = false;
};

} // namespace stumpex
