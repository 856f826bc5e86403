#pragma once

#include "platform/table/DataTable.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>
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
    void TakeCurrent(TDMCuts& ADocument);

    int Count() const { return static_cast<int>(FIDs.size()); }
    bool IsEmpty() const { return FIDs.empty(); }
    std::int32_t ID(int AIndex) const { return FIDs.at(static_cast<std::size_t>(AIndex)); }
    // The cut's number ("Лесосека") as it was kept.
    QString CutNumber(int AIndex) const;

    // The kept rows: the cuts in the order they were taken, the lines of each cut together and
    // in their order. Null while nothing was kept.
    DataTable* Cuts() const { return FCuts.get(); }
    DataTable* Lines() const { return FLines.get(); }
    // Lines of the cut at AIndex: [LinesBegin, LinesEnd) in Lines().
    int LinesBegin(int AIndex) const { return FLineStarts.at(static_cast<std::size_t>(AIndex)); }
    int LinesEnd(int AIndex) const;

    // The memory these rows hold.
    std::size_t MemoryBytes() const;

private:
    std::unique_ptr<DataTable> FCuts;
    std::unique_ptr<DataTable> FLines;
    std::vector<std::int32_t> FIDs;
    std::vector<int> FLineStarts;
    RowValues FCutRow;
    RowValues FLineRow;
};

} // namespace stumpex
