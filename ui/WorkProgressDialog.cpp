/*
 * Shows a QProgressDialog for work whose progress reaches OnProgress through the callback given to
 * FWatch, but only once the work has run past the delay. Each report creates the dialog if it is
 * still missing, scales done/total to the dialog's range and pumps events. When cancelling is
 * offered, a report that follows a cancel throws WorkCanceled.
 */
#include "ui/WorkProgressDialog.h"

#include <QCoreApplication>
#include <QProgressDialog>

#include <algorithm>

namespace stumpex {

namespace {

constexpr int Steps = 1000;

// One delay shared by every instance, so a test's setting holds until it is given back.
qint64& ShowAfter()
{
    static qint64 ms = WorkProgressDialog::ShowAfterMs;
    return ms;
}

} // namespace

WorkProgressDialog::WorkProgressDialog(QWidget* parent, const QString& text, Cancel cancel)
    : FParent(parent), FText(text), FCancel(cancel),
      FWatch([this](qint64 done, qint64 total) { OnProgress(done, total); })
{
    FTimer.start();
}

// FWatch is declared last, so it is destroyed first, before the dialog its callback feeds.
WorkProgressDialog::~WorkProgressDialog() = default;

void WorkProgressDialog::SetShowAfterMsForTesting(qint64 ms)
{
    ShowAfter() = ms < 0 ? ShowAfterMs : ms;
}

void WorkProgressDialog::OnProgress(qint64 done, qint64 total)
{
    if (!FDialog) {
        if (FTimer.elapsed() < ShowAfter())
            return;
        const bool offered = FCancel == Cancel::Offered;
        // An empty cancel text, together with the null button below, leaves the window with no
        // cancel control.
        FDialog = std::make_unique<QProgressDialog>(FText, offered ? QStringLiteral("Отмена") : QString(), 0, Steps,
                                                    FParent.data());
        FDialog->setObjectName(QStringLiteral("WorkProgressDialog"));
        FDialog->setWindowTitle(QStringLiteral("Таксомер"));
        if (!offered)
            FDialog->setCancelButton(nullptr);
        // Reaching the maximum neither hides nor resets the window; it lasts as long as this
        // object.
        FDialog->setAutoClose(false);
        FDialog->setAutoReset(false);
        // The delay has already been counted here, so the dialog shows at once.
        FDialog->setMinimumDuration(0);
        if (offered) {
            // Only this window takes clicks and keys while the work runs.
            FDialog->setWindowModality(Qt::ApplicationModal);
            QObject::connect(FDialog.get(), &QProgressDialog::canceled, [this] { FCanceled = true; });
            // Escape or closing the window rejects it, and that counts as a cancel too.
            QObject::connect(FDialog.get(), &QDialog::rejected, [this] { FCanceled = true; });
        }
        FDialog->show();
    }
    const bool offered = FCancel == Cancel::Offered;
    if (offered && (FCanceled || FDialog->wasCanceled()))
        throw WorkCanceled();
    // Example: 3 of 8 done gives 3 × 1000 / 8 = 375 of 1000 steps; a total of 0 leaves the bar at
    // 0.
    const qint64 step = total > 0 ? std::clamp<qint64>(done * Steps / total, 0, Steps) : 0;
    FDialog->setValue(static_cast<int>(step));
    if (offered) {
        // The modal window keeps the rest of the program still; its button and Esc are heard.
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (FCanceled || FDialog->wasCanceled())
            throw WorkCanceled();
    } else {
        // The windows repaint; clicks and keys wait until the work is done.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
}

} // namespace stumpex
