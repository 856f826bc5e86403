/*
 * Writes recovery copies of the open document on a background thread and decides when. A QTimer
 * calls Tick every TimerMs unless a modal dialog is up, and the window calls AfterCommand after a
 * confirmed command; both first collect a finished copy, then write only when the document's
 * change count differs from the one copied or being copied. Write takes a snapshot on this thread
 * and runs RecoveryStore::WriteSnapshot through std::async; FPending holds that future and
 * FPendingChange its change count, and Collect turns the outcome into FHasCopy and FWrittenChange
 * or a failure report. Each path that writes first waits for or collects the previous copy.
 */
#include "ui/DocumentRecovery.h"

#include "data/CutItems.h"
#include "data/DocumentWriter.h"
#include "platform/text/MessageBoxes.h"
#include "platform/values/Error.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>

#include <chrono>
#include <exception>
#include <new>
#include <system_error>

namespace stumpex {

DocumentRecovery::DocumentRecovery(QObject* AParent, RecoveryStore AStore, std::function<QDateTime()> AClock,
                                   std::function<DocumentStamp()> AOriginal,
                                   std::function<void(const QString&)> AReport)
    : QObject(AParent), FStore(std::move(AStore)), FClock(std::move(AClock)), FOriginal(std::move(AOriginal)),
      FReport(std::move(AReport)), FTimer(new QTimer(this))
{
    FTimer->setInterval(TimerMs);
    connect(FTimer, &QTimer::timeout, this, [this] {
        // While a dialog is open the document does not change; its "ОК" brings AfterCommand.
        if (!QApplication::activeModalWidget())
            Tick();
    });
}

void DocumentRecovery::Start()
{
    FTimer->start();
    // The filter is application-wide: a key, mouse press or wheel turn in any widget stamps
    // FLastInput, and eventFilter never swallows the event.
    qApp->installEventFilter(this);
}

void DocumentRecovery::UserInput()
{
    FLastInput = FClock();
}

bool DocumentRecovery::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::Wheel:
        UserInput();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

DocumentRecovery::~DocumentRecovery()
{
    // The copy being written is finished: the program does not end half way through it.
    if (FPending.valid())
        FPending.wait();
}

bool DocumentRecovery::HasUnwrittenChanges() const
{
    // Change counts decide: while a copy is in flight the question is whether the document changed
    // after its snapshot, otherwise whether a finished copy matches the current count; a copy
    // started at count 5 with the document now at 6 means true.
    if (!DMCuts || !DMCuts->Opened() || !DMCuts->Changed())
        return false;
    const quint64 change = DMCuts->ChangeCount();
    if (FPending.valid())
        return FPendingChange != change;
    return !(FHasCopy && FWrittenChange == change);
}

bool DocumentRecovery::ReadyForCopy()
{
    // wait_for with zero polls without blocking; an unfinished copy makes Tick and AfterCommand
    // give up this turn.
    if (FPending.valid() && FPending.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        return false;
    Collect();
    return true;
}

void DocumentRecovery::Collect()
{
    if (!FPending.valid())
        return;
    try {
        // get rethrows what WriteSnapshot threw and leaves the future invalid, so each copy is
        // collected once; on failure FHasCopy and FWrittenChange keep the last successful copy's
        // values.
        FPending.get();
        FHasCopy = true;
        FWrittenChange = FPendingChange;
    } catch (const Error& error) {
        Failed(error.Message());
    } catch (const std::exception&) {
        Failed(QString());
    }
}

void DocumentRecovery::Failed(const QString& AText)
{
    FLastFailure = AText;
    if (FReport)
        FReport(AText.isEmpty() ? QStringLiteral("Копия для восстановления не записана.")
                                : QStringLiteral("Копия для восстановления не записана: %1").arg(AText));
    // FReport hears of every failure; the message box comes once per run and never while
    // KeepChanges is ending the program.
    if (FFailureSaid || FEnding)
        return;
    FFailureSaid = true;
    MessageRequest message;
    message.icon = MessageIcon::Warning;
    message.caption = QStringLiteral("Копия для восстановления");
    message.text = QStringLiteral("Копию несохранённых изменений для восстановления после сбоя записать не удалось%1\n\n"
                                  "Пока это так, при сбое или завершении сеанса изменения, не сохранённые в документе, "
                                  "могут пропасть: сохраняйте документ. Об этом больше не будет сообщаться, "
                                  "следующие неудачи видны в строке состояния.")
                       .arg(AText.isEmpty() ? QStringLiteral(".") : QStringLiteral(": ") + AText);
    ShowMessage(message);
}

void DocumentRecovery::WaitForCopy()
{
    if (FPending.valid())
        FPending.wait();
    Collect();
}

void DocumentRecovery::Tick()
{
    if (!ReadyForCopy())
        return;
    if (!HasUnwrittenChanges()) {
        FWaitingSince = QDateTime();
        FCommandWaiting = false;
        // Nothing to copy: the waiting state resets and the idle moment is used to prepare the
        // first snapshot's array.
        PrepareRoom();
        return;
    }
    const QDateTime now = FClock();
    if (!FWaitingSince.isValid())
        FWaitingSince = now;
    // No input seen yet counts as quiet; a last key 1500 ms before now is not quiet, so the write
    // waits for a later tick.
    const bool quiet = !FLastInput.isValid() || FLastInput.msecsTo(now) >= QuietMs;
    const bool commandDue = FCommandWaiting && (!FLastCopy.isValid() || FLastCopy.secsTo(now) >= AfterCommandSeconds);
    // With changes waiting since 0 s and ticks every 5 s, the tick at 120 s writes if the last key
    // was 3 s ago, and waits for the next tick if it was 1 s ago; a waiting command whose last
    // copy is 15 s old is also held back by recent input.
    if ((FWaitingSince.secsTo(now) >= IntervalSeconds || commandDue) && quiet)
        Write();
}

void DocumentRecovery::AfterCommand()
{
    if (!ReadyForCopy())
        return;
    if (!HasUnwrittenChanges()) {
        PrepareRoom();
        return;
    }
    const QDateTime now = FClock();
    // A command 6 s after the last copy is not written at once: FCommandWaiting makes a later Tick
    // write it once that copy is 15 s old.
    if (!FLastCopy.isValid() || FLastCopy.secsTo(now) >= AfterCommandSeconds) {
        Write();
        return;
    }
    if (!FWaitingSince.isValid())
        FWaitingSince = now;
    FCommandWaiting = true;
}

void DocumentRecovery::PrepareRoom()
{
    if (FStore.Folder().isEmpty() || !DMCuts || !DMCuts->Opened())
        return;
    // One preparation at a time: a finished one's future is dropped before another is started, and
    // SnapshotRoomMaker may return no function, in which case nothing runs.
    if (FPreparing.valid()) {
        if (FPreparing.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
            return;
        FPreparing = std::future<void>();
    }
    try {
        if (std::function<void()> maker = RecoveryStore::SnapshotRoomMaker(*DMCuts))
            FPreparing = std::async(std::launch::async, std::move(maker));
    } catch (const std::exception&) {
        // No thread or no memory for it now: the copy takes its array itself, as it always can.
    }
}

void DocumentRecovery::WaitForRoom()
{
    if (FPreparing.valid())
        FPreparing.wait();
}

void DocumentRecovery::WriteNow()
{
    // The first wait collects an earlier copy so that Write never replaces an unfinished future;
    // the second waits for this copy and records its outcome.
    WaitForCopy();
    if (DMCuts && DMCuts->Opened())
        Write();
    WaitForCopy();
}

QString DocumentRecovery::KeepChanges(int ASignal)
{
    // FEnding comes first, so that a failure during the end reaches only FReport and no message
    // box waits for an answer.
    FEnding = true;
    FStore.SetEndSignal(ASignal);
    WaitForCopy();
    if (!HasUnwrittenChanges()) {
        // The copy of the last changes is there already: it is told as left at an end by the system.
        if (FHasCopy && DMCuts && DMCuts->Opened() && DMCuts->Changed()) {
            try {
                FStore.MarkEndSignal();
            } catch (const std::exception&) {
                // The copy stays as it is, offered as after a crash.
            }
        }
        return {};
    }
    // When the copy still does not hold the changes (no data folder, or a failed write), the
    // fallback places are tried below.
    WriteNow();
    if (!HasUnwrittenChanges())
        return {};

    const QString name = DMCuts->NoName() ? QString() : DMCuts->FileName();
    const QString document = name.isEmpty() ? QStringLiteral("Без имени") : name;
    QStringList reasons;
    if (FStore.Folder().isEmpty())
        reasons << QStringLiteral("в папку данных пользователя: ее нет, не задана домашняя папка");
    else
        reasons << QStringLiteral("в папку «%1»: %2").arg(FStore.Folder(), FLastFailure);
    // Targets are written in order with a synchronous WriteTo; the first success returns where the
    // changes went, and each failure adds its reason, so the final text lists every place tried.
    for (const RecoveryStore::Target& target : FStore.FallbackTargets(name)) {
        try {
            FStore.WriteTo(target, *DMCuts, name, FOriginal());
            return QStringLiteral("Копия для восстановления не записана %1\n"
                                  "Несохранённые изменения документа «%2» записаны в «%3»; при следующем запуске "
                                  "программа предложит их восстановить.\n")
                .arg(reasons.join(QStringLiteral("; ")), document, target.Folder + target.Name + target.CopySuffix);
        } catch (const Error& error) {
            reasons << QStringLiteral("в папку «%1»: %2").arg(target.Folder, error.Message());
        } catch (const std::exception&) {
            // Out of memory, say: the end goes on, the next place is tried.
            reasons << QStringLiteral("в папку «%1»: ошибка записи").arg(target.Folder);
        }
    }
    return QStringLiteral("Несохранённые изменения документа «%1» сохранить не удалось: копия для восстановления не "
                          "записана ни в одно место (%2).\n")
        .arg(document, reasons.join(QStringLiteral("; ")));
}

void DocumentRecovery::Write()
{
    // With no data folder Write returns without touching the timing fields, the changes stay
    // unwritten, and KeepChanges falls back to its other places.
    if (FStore.Folder().isEmpty())
        return;
    const QString name = DMCuts->NoName() ? QString() : DMCuts->FileName();
    // The count is read with the snapshot, so FPendingChange names exactly the state that copy
    // holds.
    const quint64 change = DMCuts->ChangeCount();
    try {
        // Only the rows' places are taken here, whatever the size; their values are read and
        // written on the copy's own thread while the user goes on working.
        FPending = std::async(std::launch::async, [target = FStore.OwnTarget(), snapshot = RecoveryStore::Snapshot(*DMCuts),
                                                   name, original = FOriginal(), written = FClock()] {
            RecoveryStore::WriteSnapshot(target, snapshot, name, original, written);
        });
        FPendingChange = change;
    } catch (const std::bad_alloc&) {
        Failed(QStringLiteral("недостаточно памяти."));
    } catch (const std::system_error&) {
        Failed(QStringLiteral("не удалось начать запись."));
    } catch (const Error& error) {
        Failed(error.Message());
    }
    // A failed copy is tried again at the next turn, not at every look at the clock.
    FLastCopy = FClock();
    FWaitingSince = QDateTime();
    FCommandWaiting = false;
}

void DocumentRecovery::Discard()
{
    // A copy still being written would come back after the removal.
    if (FPending.valid())
        FPending.wait();
    // The waited copy's outcome, an error included, is dropped without get, since its file is
    // removed anyway.
    FPending = std::future<void>();
    FStore.Remove();
    FHasCopy = false;
    // With the counts at zero and FLastCopy invalid, the next change is treated as the first: an
    // AfterCommand writes it at once.
    FWrittenChange = 0;
    FWaitingSince = QDateTime();
    FLastCopy = QDateTime();
    FCommandWaiting = false;
}

} // namespace stumpex
