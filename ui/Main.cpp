#include "Main.h"

namespace stumpex {

TFormMain* FormMain = nullptr;

TFormMain::TFormMain(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("FormMain"));
    setWindowTitle(QStringLiteral("Таксомер"));
    resize(900, 600);
}

} // namespace stumpex
