#pragma once

#include <QStringList>

namespace stumpex::cli {

// stumpex-cli info DOC.stx: opens the document as the window opens it and prints its version, the
// number of cuts and of species lines and the charge of all cuts together. A quick check of a
// file for the user, and the whole cost of opening a document as one process for anyone timing it.
int RunInfo(const QStringList& arguments);

} // namespace stumpex::cli
