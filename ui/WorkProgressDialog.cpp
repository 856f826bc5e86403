#include "ui/WorkProgressDialog.h"

#include <QCoreApplication>
#include <QProgressDialog>

#include <algorithm>

namespace stumpex {

namespace {

constexpr int Steps = 1000;

} // namespace

WorkProgressDialog::WorkProgressDialog(QWidget* parent, const QString& text)
    : FParent(parent), FText(text), FWatch([this](qint64 done, qint64 total) { OnProgress(done, total); })
{
    FTimer.start();
}

WorkProgressDialog::~WorkProgressDialog() = default;

void WorkProgressDialog::OnProgress(qint64 done, qint64 total)
{
    if (!FDialog) {
        if (FTimer.elapsed() < ShowAfterMs)
            return;
        FDialog = std::make_unique<QProgressDialog>(FText, QString(), 0, Steps, FParent.data());
        FDialog->setObjectName(QStringLiteral("WorkProgressDialog"));
        FDialog->setWindowTitle(QStringLiteral("Таксомер"));
        FDialog->setCancelButton(nullptr);
        FDialog->setAutoClose(false);
        FDialog->setAutoReset(false);
        FDialog->setMinimumDuration(0);
        FDialog->show();
    }
    const qint64 step = total > 0 ? std::clamp<qint64>(done * Steps / total, 0, Steps) : 0;
    FDialog->setValue(static_cast<int>(step));
    // The windows repaint; clicks and keys wait until the work is done.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace stumpex
