#include "platform/widgets/DialogFrame.h"

#include <QWidget>

namespace stumpex {

void SetDialogFrame(QWidget* dialog)
{
    dialog->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint);
}

} // namespace stumpex
