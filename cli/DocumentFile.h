#pragma once

#include <QString>

#include <cstdint>

namespace stumpex {
class TDMCuts;
}

namespace stumpex::cli {

// Reads a document into a fresh cuts module, as the window reads it, and gives its version. A
// file that is no document of this program is an Error here (the window would open it as an empty
// document; a command that checks or converts a file says what the file is).
std::int32_t ReadDocument(TDMCuts& document, const QString& fileName);

} // namespace stumpex::cli
