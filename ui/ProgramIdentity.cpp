#include "ui/ProgramIdentity.h"

#include "platform/values/Version.h"

#include <QGuiApplication>

namespace stumpex {

void SetProgramIdentity()
{
    QCoreApplication::setApplicationName(QStringLiteral("Stumpex"));
    QCoreApplication::setApplicationVersion(ProgramVersion());
    // The desktop entry carries the name "Таксомер" for the desktop; the windows do not.
    QGuiApplication::setDesktopFileName(QStringLiteral("stumpex"));
}

} // namespace stumpex
