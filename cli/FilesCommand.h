#pragma once

#include <QStringList>

namespace stumpex::cli {

// stumpex-cli files: where the program looks for its files (the settings file, the help, the
// catalogs, the rate-class register and the rate tables), whether each is there and, where the
// user's data folder holds a copy, that the copy is the one read; then the rate tables one can
// choose, the chosen one marked. Shows that an installed program finds its folders; fails when a
// file that ships with the program is missing or the chosen rate table is nowhere.
int RunFiles(const QStringList& arguments);

} // namespace stumpex::cli
