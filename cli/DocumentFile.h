#pragma once

#include <QString>

#include <cstdint>

namespace stumpex {
class TDMCuts;
}

namespace stumpex::cli {

// Reads a document into a fresh cuts module, as the window reads it, and gives its version. A
// file that is no document of this program is an Error here, for every command: an export or a
// report of it would otherwise be an empty list written as if all were well.
std::int32_t ReadDocument(TDMCuts& document, const QString& fileName);

} // namespace stumpex::cli
