#pragma once

#include <QString>

namespace stumpex {

// The program's version, set once at the top of the build ("1.0.0.0"). It lives in one object
// file, so that a new version rebuilds that file alone.
QString ProgramVersion();
// The address the program's users write to: the one the package names as its maintainer's.
QString ProgramContactAddress();

} // namespace stumpex
