#pragma once

#include <QStringList>

namespace stumpex::cli {

// stumpex-cli convert OLD.stx NEW.stx: opens a document of any version this program reads and
// saves it in the current version, as the window's "Сохранить как ..." does. NEW may be OLD
// itself: the document is read whole before anything is written.
int RunConvert(const QStringList& arguments);

} // namespace stumpex::cli
