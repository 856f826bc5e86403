#pragma once

#include "platform/table/DataTable.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_set>
#include <vector>

namespace stumpex {

class TDMCuts;

// Cuts with their species lines, kept aside exactly as the document held them: the same
// identifiers and field values, the lines of each cut in their order. The rows are packed as the
// document packs its own, so that keeping every cut of a document costs about what the document's
// rows cost. A step of the document's history keeps the cuts it changed in two of these: as they
// were before and as they are after.
class TCutRows
{
public:
    TCutRows();
    ~TCutRows();
    TCutRows(TCutRows&&) noexcept;
    TCutRows& operator=(TCutRows&&) noexcept;
    TCutRows(const TCutRows&) = delete;
    TCutRows& operator=(const TCutRows&) = delete;

    // Keeps a copy of the document's current cut and of its lines; nothing without a current cut.
    // The lines are kept once an ID: a damaged document may hold two cuts under one ID, and both
    // show the same lines, which the first of them kept brings along.
    void TakeCurrent(TDMCuts& ADocument);
    // Keeps copies of the cuts at these positions of the document's list (as its cursor counts
    // them), in the list's order, each with its lines: what TakeCurrent on each in turn keeps. Many
    // cuts are read in one pass over each table, so that keeping every cut of a large document
    // takes a fraction of a second; the cursor may be moved (cuts taken one by one move it).
    void TakeCuts(TDMCuts& ADocument, std::vector<int> APositions);

    int Count() const { return FCuts ? FCuts->TotalCount() : 0; }
    bool IsEmpty() const { return Count() == 0; }
    std::int32_t ID(int AIndex) const;
    // The cut's number ("Лесосека") as it was kept.
    QString CutNumber(int AIndex) const;

    // The kept rows: the cuts in the order they were taken, the lines of each cut together and in
    // their order (so the lines of the cuts come one cut after another). Null while nothing was
    // kept. Nothing else is kept beside them.
    DataTable* Cuts() const { return FCuts.get(); }
    DataTable* Lines() const { return FLines.get(); }
    int LineCount() const { return FLines ? FLines->TotalCount() : 0; }

    // The memory these rows hold.
    std::size_t MemoryBytes() const;

private:
    // The tables of the kept rows, made with the first cut kept.
    void MakeTables();

    std::unique_ptr<DataTable> FCuts;
    std::unique_ptr<DataTable> FLines;
    RowValues FCutRow;
    RowValues FLineRow;
    std::unordered_set<std::int32_t> FLinesKept; // the IDs whose lines are kept
};

} // namespace stumpex
