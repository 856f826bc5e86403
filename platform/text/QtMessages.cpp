/*
 * Installs a Qt message handler that drops debug, info and warning messages unless
 * QT_LOGGING_RULES was set at install time, hands fatal messages to the hook first, and passes
 * everything else on to the handler installed before.
 */
#include "platform/text/QtMessages.h"

#include <QtGlobal>

namespace stumpex {

namespace {

QtMessageHandler PreviousHandler = nullptr;
QtFatalHook FatalHook = nullptr;
bool ShowAll = false;

void Handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtFatalMsg && FatalHook)
        FatalHook(message);
    const bool diagnostic = type == QtDebugMsg || type == QtInfoMsg || type == QtWarningMsg;
    if (diagnostic && !ShowAll)
        return;
    if (PreviousHandler)
        PreviousHandler(type, context, message);
}

} // namespace

void HideQtDiagnostics(QtFatalHook onFatal)
{
    FatalHook = onFatal;
    ShowAll = !qEnvironmentVariableIsEmpty("QT_LOGGING_RULES");
    const QtMessageHandler previous = qInstallMessageHandler(&Handle);
    // On a second call the old handler is Handle itself; keeping it would make Handle call itself
    // without end.
    if (previous != &Handle)
        PreviousHandler = previous;
}

} // namespace stumpex
