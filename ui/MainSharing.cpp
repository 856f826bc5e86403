// The main window and the other programs that open the same documents: the lock and read-only
// mode in the title and the status bar, and the recovery copies offered at start.
#include "ui/Main.h"

#include "ui/DocumentHistory.h"

#include "config/PathFinder.h"
#include "config/RecentDocuments.h"
#include "data/CutItems.h"
#include "platform/text/MessageBoxes.h"
#include "platform/values/Error.h"
#include "platform/widgets/PlainText.h"
#include "ui/DocumentGuard.h"
#include "ui/DocumentRecovery.h"
#include "ui/RecoveryWindow.h"
#include "ui/WorkProgressDialog.h"

#include <QDir>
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

QString TFormMain::EndWithoutAsking(int ASignal)
{
    return FRecovery->KeepChanges(ASignal);
}

void TFormMain::UpdateSharingView()
{
    const bool readOnly = DMCuts->Opened() && FGuard->ReadOnly();
    setWindowTitle(readOnly ? PlainWindowTitle(QStringLiteral("Таксомер — %1 (только чтение)")
                                                   .arg(QFileInfo(DMCuts->FileName()).fileName()))
                            : QStringLiteral("Таксомер"));
    ReadOnlyLabel->setVisible(readOnly);
}

void TFormMain::Begin(const QString& ADocument)
{
    const bool restored = OfferRecovery();
    if (!ADocument.isEmpty() && !restored)
        OpenDocumentAtStart(ADocument);
}

bool TFormMain::OfferRecovery()
{
    bool restored = false;
    RunCommand([this, &restored] {
        // A copy that had no room in the data folder at an end by a signal lies beside its document.
        QStringList folders;
        if (FRecent) {
            for (const QString& document : FRecent->Files())
                folders << QFileInfo(document).absolutePath();
        }
        std::vector<RecoveryCopy> copies = FRecovery->Store().LeftBehind(folders);
        if (copies.empty())
            return;
        RecoveryWindow window(this, std::move(copies), FGuard->Environment().Now());
        if (window.exec() != QDialog::Accepted || !window.Chosen())
            return; // "Позже": every copy not deleted waits for the next start
        const RecoveryCopy chosen = *window.Chosen();
        restored = RestoreCopy(chosen);
    });
    return restored;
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
    } catch (const Error& error) {
        // A copy that can't be read is said, and kept: nothing is deleted that might still help.
        DMCuts->SetOpened(false);
        UpdateView();
        throw Error(QStringLiteral("Копию для восстановления «%1» прочитать не удалось: %2\nКопия оставлена на месте.")
                        .arg(QDir::toNativeSeparators(ACopy.CopyFile), error.Message()));
    } catch (...) {
        DMCuts->SetOpened(false);
        UpdateView();
        throw;
    }
    DMCuts->TakeRecovered(ACopy.Document);
    // What the copy holds was never saved: no undo leads back to a saved state.
    FHistory->NoCleanPoint();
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
