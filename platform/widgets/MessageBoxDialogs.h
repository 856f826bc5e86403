#pragma once

namespace stumpex {

// Makes every ShowMessage of the program a modal QMessageBox over the active window. The program
// calls it once at start; until then (and in the command line, which never calls it) messages
// go to standard error.
void InstallMessageBoxes();

} // namespace stumpex
