#pragma once

namespace stumpex::cli {

// SIGTERM, SIGHUP and SIGINT end a command at once, as they would without a handler, except while
// a file is being written: then the checked write stops at its next piece, its temporary file is
// removed and the old file stays, the command says the write was stopped, and the program ends
// with 128 and the signal's number. A target is never left half written either way (the checked
// write renames only a whole file); this keeps the temporary file from being left beside it.
// A second signal ends the program at once.
void InstallEndOnSignal();
// The exit status: the command's own, or 128 and the signal's number when a signal stopped it.
int ExitStatusAfterSignal(int ACommandStatus);

} // namespace stumpex::cli
