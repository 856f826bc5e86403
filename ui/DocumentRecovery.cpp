#include "ui/DocumentRecovery.h"

#include "data/CutItems.h"
#include "platform/values/Error.h"
#include "ui/WorkProgressDialog.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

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

bool DocumentRecovery::HasUnwrittenChanges() const
{
    return DMCuts && DMCuts->Opened() && DMCuts->Changed() && !(FHasCopy && FWrittenChange == DMCuts->ChangeCount());
}

void DocumentRecovery::Tick()
{
    if (!HasUnwrittenChanges()) {
        FWaitingSince = QDateTime();
        return;
    }
    const QDateTime now = FClock();
    if (!FWaitingSince.isValid())
        FWaitingSince = now;
    const bool quiet = !FLastInput.isValid() || FLastInput.msecsTo(now) >= QuietMs;
    if (FWaitingSince.secsTo(now) >= IntervalSeconds && quiet)
        Write();
}

void DocumentRecovery::AfterCommand()
{
    if (!HasUnwrittenChanges())
        return;
    const QDateTime now = FClock();
    if (!FLastCopy.isValid() || FLastCopy.secsTo(now) >= AfterCommandSeconds)
        Write();
    else if (!FWaitingSince.isValid())
        FWaitingSince = now;
}

void DocumentRecovery::WriteNow()
{
    if (DMCuts && DMCuts->Opened())
        Write();
}

void DocumentRecovery::Write()
{
    if (FStore.Folder().isEmpty())
        return;
    try {
        // A large document takes a moment: the progress window's rules hold, as for a save.
        QWidget* window = qobject_cast<QWidget*>(parent());
        WorkProgressDialog progress(window, QStringLiteral("Сохранение копии для восстановления..."));
        FStore.Write(*DMCuts, DMCuts->NoName() ? QString() : DMCuts->FileName(), FOriginal());
        FHasCopy = true;
        FWrittenChange = DMCuts->ChangeCount();
    } catch (const Error& error) {
        if (FReport)
            FReport(QStringLiteral("Копия для восстановления не записана: %1").arg(error.Message()));
    }
    // A failed copy is tried again at the next turn, not at every look at the clock.
    FLastCopy = FClock();
    FWaitingSince = QDateTime();
}

void DocumentRecovery::Discard()
{
    FStore.Remove();
    FHasCopy = false;
    FWrittenChange = 0;
    FWaitingSince = QDateTime();
    FLastCopy = QDateTime();
}

} // namespace stumpex
