// The main window and the other programs that open the same documents: the lock and read-only
// mode in the title and the status bar, and the recovery copies offered at start.
#include "ui/Main.h"

#include "config/PathFinder.h"
#include "data/CutItems.h"
#include "platform/text/MessageBoxes.h"
#include "platform/values/Error.h"
#include "platform/widgets/PlainText.h"
#include "ui/DocumentGuard.h"
#include "ui/DocumentRecovery.h"
#include "ui/WorkProgressDialog.h"

#include <QFileInfo>
#include <QLabel>
#include <QStatusBar>

namespace stumpex {

void TFormMain::SetLockEnvironment(const LockEnvironment& AEnvironment)
{
    if (FGuard)
        FGuard->Closed();
    FGuard = std::make_unique<DocumentGuard>(AEnvironment);
    delete FRecovery;
    const QString folder =
        PathFinder->UserDataDir().isEmpty() ? QString() : PathFinder->UserDataDir() + QStringLiteral("recovery/");
    FRecovery = new DocumentRecovery(
        this, RecoveryStore(folder, AEnvironment), AEnvironment.Now, [this] { return FGuard->Stamp(); },
        [this](const QString& text) { statusBar()->showMessage(text, 60000); });
}

void TFormMain::EndWithoutAsking()
{
    FRecovery->KeepChanges();
}

void TFormMain::UpdateSharingView()
{
    const bool readOnly = DMCuts->Opened() && FGuard->ReadOnly();
    setWindowTitle(readOnly ? PlainWindowTitle(QStringLiteral("Таксомер — %1 (только чтение)")
                                                   .arg(QFileInfo(DMCuts->FileName()).fileName()))
                            : QStringLiteral("Таксомер"));
    ReadOnlyLabel->setVisible(readOnly);
}

void TFormMain::OfferRecovery()
{
    RunCommand([this] {
        const QDateTime now = FGuard->Environment().Now();
        for (const RecoveryCopy& copy : FRecovery->Store().LeftBehind()) {
            MessageRequest question;
            question.icon = MessageIcon::Question;
            question.caption = QStringLiteral("Восстановление");
            question.text = QStringLiteral("После аварийного завершения найдены несохранённые изменения документа «%1» "
                                           "(%2). Восстановить?")
                                .arg(copy.Document.isEmpty() ? QStringLiteral("Без имени")
                                                             : QFileInfo(copy.Document).fileName(),
                                     ShortTime(copy.Written, now));
            question.buttons = MessageButton::Yes | MessageButton::No | MessageButton::Cancel;
            question.defaultButton = MessageButton::Yes;
            question.cancelText = QStringLiteral("Позже");
            const MessageButton answer = ShowMessage(question);
            if (answer == MessageButton::No) {
                RecoveryStore::Discard(copy);
            } else if (answer == MessageButton::Yes) {
                // One document at a time: the copies not asked about yet wait for the next start.
                if (RestoreCopy(copy))
                    return;
            }
        }
    });
}

bool TFormMain::RestoreCopy(const RecoveryCopy& ACopy)
{
    DocumentGuard::OpenMode mode = DocumentGuard::OpenMode::Edit;
    if (!ACopy.Document.isEmpty()) {
        mode = FGuard->AskBeforeOpen(ACopy.Document);
        if (mode == DocumentGuard::OpenMode::Cancel)
            return false;
    }
    if (!CloseDocument())
        return false;
    try {
        WorkProgressDialog progress(this, QStringLiteral("Открытие документа..."));
        DMCuts->LoadFromFile(ACopy.CopyFile);
    } catch (...) {
        // A copy that can't be read is said, and kept: nothing is deleted that might still help.
        DMCuts->SetOpened(false);
        UpdateView();
        throw;
    }
    DMCuts->TakeRecovered(ACopy.Document);
    // The document's file as the crashed program knew it: a save asks when it changed since.
    if (!ACopy.Document.isEmpty())
        FGuard->Opened(ACopy.Document, mode, ACopy.Original);
    UpdateView();
    // The copy becomes this program's own; the old one goes once the new one is written.
    FRecovery->WriteNow();
    if (FRecovery->HasCopy())
        RecoveryStore::Discard(ACopy);
    return true;
}

} // namespace stumpex
