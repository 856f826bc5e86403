#pragma once

#include <QString>

namespace stumpex {

// Qt's own diagnostics are English texts for developers ("QStandardPaths: XDG_RUNTIME_DIR not set,
// defaulting to ...", "qt.qpa.xcb: could not connect to display"); a user who starts the program
// from a terminal should not meet them. Once this is called, Qt's debug, info and warning messages
// are dropped, unless QT_LOGGING_RULES is set (whoever sets it wants Qt's logging); critical and
// fatal messages go on to Qt's own handler. A fatal message goes to onFatal first, which may end
// the program with a message of its own (a fatal message otherwise ends it with an abort).
using QtFatalHook = void (*)(const QString& message);
void HideQtDiagnostics(QtFatalHook onFatal = nullptr);

} // namespace stumpex
