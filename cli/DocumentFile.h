#pragma once

#include <QString>

#include <cstdint>

namespace stumpex {
class TDMCuts;
}

namespace stumpex::cli {

// Throws Error ("Файл «…» не является документом Таксомера.") for a file that does not start like
// a document, an empty one included: the window opens an empty file as an empty document, but for
// a command an export or a report of it would be an empty list written as if all were well.
void RequireDocument(const QString& fileName);

// Reads a document into a fresh cuts module, as the window reads it, and gives its version. A
// file that is no document of this program (RequireDocument) is an Error here.
std::int32_t ReadDocument(TDMCuts& document, const QString& fileName);
// The same for the cuts alone: the species lines are checked as they are read, but not kept.
std::int32_t ReadDocumentCuts(TDMCuts& document, const QString& fileName);

} // namespace stumpex::cli
