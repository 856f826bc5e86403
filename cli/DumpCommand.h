#pragma once

#include <QStringList>

namespace stumpex::cli {

// stumpex-cli dump FILE.stx: prints the document as JSON on the standard output,
//   {"version": N, "cuts": [{...}, ...], "lines": [{...}, ...]}
// every field of both tables under its field name in table order; the cuts as the file gives
// them, the lines by cut ID and species name. A file that cannot be read: the error on the
// standard error output, status 1.
int RunDump(const QStringList& arguments);

} // namespace stumpex::cli
