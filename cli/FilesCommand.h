#pragma once

#include <QStringList>

namespace stumpex::cli {

// stumpex-cli files: where the program looks for its files (the settings file, the help, the
// catalogs, the rate-class register and the rate tables) and whether each is there. Shows that an
// installed program finds its folder; fails when a file that ships with the program is missing.
int RunFiles(const QStringList& arguments);

} // namespace stumpex::cli
