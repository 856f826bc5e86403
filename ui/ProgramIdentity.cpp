#include "ui/ProgramIdentity.h"

#include <QGuiApplication>

namespace stumpex {

void SetProgramIdentity()
{
    QCoreApplication::setApplicationName(QStringLiteral("Stumpex"));
    QCoreApplication::setApplicationVersion(QStringLiteral(STUMPEX_VERSION));
    // The desktop entry carries the name "Таксомер" for the desktop; the windows do not.
    QGuiApplication::setDesktopFileName(QStringLiteral("stumpex"));
}

} // namespace stumpex
