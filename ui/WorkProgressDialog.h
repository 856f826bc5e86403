#pragma once

#include "platform/text/WorkProgress.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QString>

#include <exception>
#include <memory>

class QProgressDialog;
class QWidget;

namespace stumpex {

// Thrown out of the work, from its next progress report, when the user stops it in a progress
// window that offers to.
class WorkCanceled : public std::exception
{
public:
    const char* what() const noexcept override { return "work canceled"; }
};

// Shows how far a long piece of work (opening, saving, exporting a large document) has come,
// for the length of a scope: a small progress window appears once the work has taken about half
// a second, and from then on the windows repaint at every step. Input waits until the work is
// done, so nothing can change the document under it. Work that only reads the document and can be
// dropped without a trace (making a report's pages) may offer "Отмена": the window then holds the
// rest of the program still by itself (it is modal), and the next progress report after the
// button (or Esc) throws WorkCanceled. Other work runs to its end or to its error.
class WorkProgressDialog
{
public:
    static constexpr qint64 ShowAfterMs = 500;
    // Tests show the window at the first report (0) and give the usual delay back (a negative number).
    static void SetShowAfterMsForTesting(qint64 ms);

    enum class Cancel { NotOffered, Offered };

    WorkProgressDialog(QWidget* parent, const QString& text, Cancel cancel = Cancel::NotOffered);
    ~WorkProgressDialog();
    WorkProgressDialog(const WorkProgressDialog&) = delete;
    WorkProgressDialog& operator=(const WorkProgressDialog&) = delete;

    // The progress window, or null while the work has not taken long enough to show one.
    QProgressDialog* Dialog() const { return FDialog.get(); }

private:
    void OnProgress(qint64 done, qint64 total);

    QPointer<QWidget> FParent;
    QString FText;
    Cancel FCancel;
    bool FCanceled = false;
    QElapsedTimer FTimer;
    std::unique_ptr<QProgressDialog> FDialog;
    ProgressWatch FWatch;
};

} // namespace stumpex
