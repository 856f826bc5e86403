#include "ui/ProgramIdentity.h"

#include "platform/values/Version.h"

#include <QGuiApplication>
#include <QSettings>

namespace stumpex {

void SetProgramIdentity()
{
    QCoreApplication::setApplicationName(QStringLiteral("Stumpex"));
    QCoreApplication::setApplicationVersion(ProgramVersion());
    // The desktop entry carries the name "Таксомер" for the desktop; the windows do not.
    QGuiApplication::setDesktopFileName(QStringLiteral("stumpex"));
}

void KeepToolkitSettingsIn(const QString& folder)
{
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder);
}

} // namespace stumpex
