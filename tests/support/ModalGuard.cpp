#include "support/ModalGuard.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QProgressDialog>
#include <QStringList>
#include <QTimer>

#include <gtest/gtest.h>

namespace stumpex::test {

namespace {

int& Expected()
{
    static int expected = 0;
    return expected;
}

// A dialog that waits for an answer: shown by exec() (which marks it modal before showing it) or
// made modal by its owner. A progress window never waits for anyone.
bool WaitsForAnswer(const QDialog* dialog)
{
    if (qobject_cast<const QProgressDialog*>(dialog))
        return false;
    return dialog->isModal() || dialog->windowModality() != Qt::NonModal ||
           dialog->testAttribute(Qt::WA_ShowModal);
}

class ModalGuard : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Show || !watched->isWidgetType())
            return false;
        auto* dialog = qobject_cast<QDialog*>(watched);
        if (!dialog || !dialog->isWindow() || !WaitsForAnswer(dialog))
            return false;
        if (Expected() > 0) {
            --Expected();
            return false;
        }
        ADD_FAILURE() << "unexpected modal dialog " << DescribeDialog(dialog).toStdString();
        // Closed once its own loop runs: closing it while it is being shown would leave exec()
        // waiting for ever.
        QPointer<QDialog> guard(dialog);
        QTimer::singleShot(0, dialog, [guard] {
            if (guard && guard->isVisible())
                guard->reject();
        });
        return false;
    }
};

class ExpectationReset : public ::testing::EmptyTestEventListener
{
    void OnTestStart(const ::testing::TestInfo&) override { Expected() = 0; }
};

} // namespace

void ExpectModalDialog()
{
    ++Expected();
}

int ExpectedModalDialogs()
{
    return Expected();
}

QString DescribeDialog(const QWidget* dialog)
{
    QStringList texts;
    if (const auto* box = qobject_cast<const QMessageBox*>(dialog)) {
        texts << box->text();
    } else {
        for (const QLabel* label : dialog->findChildren<QLabel*>()) {
            if (!label->text().isEmpty())
                texts << label->text();
            if (texts.size() == 4)
                break;
        }
    }
    QString description =
        QStringLiteral("«%1» (%2)")
            .arg(dialog->windowTitle(), QString::fromLatin1(dialog->metaObject()->className()));
    if (!texts.isEmpty())
        description += QStringLiteral(": ") + texts.join(QStringLiteral(" | "));
    return description;
}

void InstallModalGuard()
{
    qApp->installEventFilter(new ModalGuard(qApp));
    ::testing::UnitTest::GetInstance()->listeners().Append(new ExpectationReset);
}

} // namespace stumpex::test
