#include "platform/widgets/DialogFrame.h"

#include <QEvent>
#include <QWidget>

namespace stumpex {

namespace {

// Shows the focus frame of the box the keyboard is in as a dialog comes up, not only after a Tab:
// a dialog is filled from the keyboard, and Enter and the arrows act on that box. Qt takes the
// frame away whenever a window is activated; this puts it back right after.
class FocusShownOnActivation : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::WindowActivate) {
            auto* window = static_cast<QWidget*>(watched);
            window->setAttribute(Qt::WA_KeyboardFocusChange);
            if (QWidget* focus = window->focusWidget())
                focus->update();
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void SetDialogFrame(QWidget* dialog)
{
    dialog->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint);
    dialog->installEventFilter(new FocusShownOnActivation(dialog));
}

} // namespace stumpex
