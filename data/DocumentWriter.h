#pragma once

#include "platform/table/TableScan.h"

#include <QString>

class QIODevice;

namespace stumpex {

class DataTable;

// A document's rows as they stood when it was taken: every cut in the cuts table's order, then
// every line of every cut in the lines table's order. Written on another thread while the user
// goes on working (see TableSnapshot).
struct DocumentSnapshot
{
    TableSnapshot Cuts;
    TableSnapshot Lines;
};

// Writes the cuts table and the species lines table as a charge document of the current version
// onto the device: every cut in the cuts table's order, then every line in the lines table's
// order. The caller has suspended the link of the lines table, so that it presents the lines of
// all cuts. A device that fails to take the bytes throws Error naming displayName.
void WriteDocument(QIODevice& device, const QString& displayName, DataTable& cuts, DataTable& lines);

// The same from a snapshot, on any thread; no progress is reported.
void WriteDocument(QIODevice& device, const QString& displayName, const DocumentSnapshot& snapshot);

} // namespace stumpex
