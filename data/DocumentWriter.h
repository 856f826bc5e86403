#pragma once

#include <QString>

class QIODevice;

namespace stumpex {

class DataTable;

// Writes the cuts table and the species lines table as a charge document of the current version
// onto the device: every cut in the cuts table's order, then every line in the lines table's
// order. The caller has suspended the link of the lines table, so that it presents the lines of
// all cuts. A device that fails to take the bytes throws Error naming displayName.
void WriteDocument(QIODevice& device, const QString& displayName, DataTable& cuts, DataTable& lines);

} // namespace stumpex
