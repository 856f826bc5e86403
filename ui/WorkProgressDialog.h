#pragma once

#include "platform/text/WorkProgress.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QString>

#include <memory>

class QProgressDialog;
class QWidget;

namespace stumpex {

// Shows how far a long piece of work (opening, saving, exporting a large document) has come,
// for the length of a scope: a small progress window appears once the work has taken about half
// a second, and from then on the windows repaint at every step. Input waits until the work is
// done, so nothing can change the document under it; there is no cancel, the work runs to its
// end or to its error.
class WorkProgressDialog
{
public:
    static constexpr qint64 ShowAfterMs = 500;

    WorkProgressDialog(QWidget* parent, const QString& text);
    ~WorkProgressDialog();
    WorkProgressDialog(const WorkProgressDialog&) = delete;
    WorkProgressDialog& operator=(const WorkProgressDialog&) = delete;

    // The progress window, or null while the work has not taken long enough to show one.
    QProgressDialog* Dialog() const { return FDialog.get(); }

private:
    void OnProgress(qint64 done, qint64 total);

    QPointer<QWidget> FParent;
    QString FText;
    QElapsedTimer FTimer;
    std::unique_ptr<QProgressDialog> FDialog;
    ProgressWatch FWatch;
};

} // namespace stumpex
