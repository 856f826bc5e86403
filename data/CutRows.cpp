#include "data/CutRows.h"

#include "data/CutItems.h"
#include "data/SpicesItems.h"
#include "platform/table/TableAppender.h"
#include "platform/table/TableScan.h"

#include <algorithm>

namespace stumpex {

TCutRows::TCutRows() = default;
TCutRows::~TCutRows() = default;
TCutRows::TCutRows(TCutRows&&) noexcept = default;
TCutRows& TCutRows::operator=(TCutRows&&) noexcept = default;

void TCutRows::MakeTables()
{
    if (FCuts)
        return;
    FCuts = std::make_unique<DataTable>(CutsFieldDefs());
    FLines = std::make_unique<DataTable>(SpicesFieldDefs());
    FCutRow = FCuts->NewRow();
    FLineRow = FLines->NewRow();
}

void TCutRows::TakeCurrent(TDMCuts& ADocument)
{
    const TableCursor& cut = ADocument.CutsTable().Cursor();
    if (!cut.HasCurrent())
        return;
    MakeTables();
    cut.ValuesAt(cut.RecNo(), FCutRow);
    FCuts->Append(FCutRow);
    const FieldValue& id = FCutRow.Value(CutsColumn::ID);
    if (const std::int32_t* number = std::get_if<std::int32_t>(&id); number && !FLinesKept.insert(*number).second)
        return;
    // The lines are read through a cursor of their own: the one the lower grid follows stays put.
    TableCursor lines(ADocument.DMCutsSpices().Spices());
    const int lineCount = lines.RecordCount();
    for (int i = 0; i < lineCount; ++i) {
        lines.ValuesAt(i, FLineRow);
        FLines->Append(FLineRow);
    }
}

namespace {

// Fewer cuts than this are taken one by one: a pass over every line of a large document costs more.
constexpr std::size_t FewCuts = 64;

// The IDs of the cuts at the positions (ascending), when each is given and larger than the one
// before, as in a document whose cuts stand in the order of their IDs; none otherwise.
std::vector<std::int32_t> RisingIDs(DataTable& ACuts, const std::vector<int>& APositions)
{
    std::vector<std::int32_t> ids;
    ids.reserve(APositions.size());
    const TableCursor rows(ACuts);
    TableScan row(rows);
    int position = 0;
    for (const int wanted : APositions) {
        while (position <= wanted && row.Next(CutsColumn::ID))
            ++position;
        if (position != wanted + 1 || row.IsNull(CutsColumn::ID))
            return {};
        const std::int32_t id = row.Integer(CutsColumn::ID);
        if (!ids.empty() && id <= ids.back())
            return {};
        ids.push_back(id);
    }
    return ids;
}

} // namespace

void TCutRows::TakeCuts(TDMCuts& ADocument, std::vector<int> APositions)
{
    std::sort(APositions.begin(), APositions.end());
    APositions.erase(std::unique(APositions.begin(), APositions.end()), APositions.end());
    DataTable& cuts = ADocument.CutsTable();
    TableCursor& cursor = cuts.Cursor();
    const int count = cursor.RecordCount();
    APositions.erase(std::remove_if(APositions.begin(), APositions.end(),
                                    [count](int position) { return position < 0 || position >= count; }),
                     APositions.end());
    // A cut's lines stand together under its ID: with the cuts in the order of their IDs, the
    // lines of the cuts taken come in one pass in that same order. A few cuts, or a document in
    // another order (or with a cut without an ID), go cut by cut.
    const std::vector<std::int32_t> ids =
        APositions.size() < FewCuts ? std::vector<std::int32_t>() : RisingIDs(cuts, APositions);
    if (ids.empty()) {
        for (const int position : APositions) {
            if (cursor.MoveTo(position) && cursor.RecNo() == position)
                TakeCurrent(ADocument);
        }
        return;
    }
    MakeTables();
    FLinesKept.insert(ids.begin(), ids.end());
    {
        const TableCursor rows(cuts);
        TableScan row(rows);
        TableAppender to(*FCuts, APositions.size());
        int position = 0;
        for (const int wanted : APositions) {
            while (position <= wanted && row.Next())
                ++position;
            to.CopyRow(row);
        }
    }
    const TableCursor lineRows(ADocument.DMCutsSpices().Spices());
    TableScan line = TableScan::EveryRow(lineRows);
    TableAppender to(*FLines, 0);
    std::size_t next = 0;
    while (next < ids.size() && line.Next()) {
        if (line.IsNull(SpicesColumn::ID))
            continue;
        const std::int32_t id = line.Integer(SpicesColumn::ID);
        while (next < ids.size() && ids[next] < id)
            ++next;
        if (next < ids.size() && ids[next] == id)
            to.CopyRow(line);
    }
}

std::int32_t TCutRows::ID(int AIndex) const
{
    const TableCursor cuts(*FCuts);
    const FieldValue id = cuts.ValueAt(AIndex, CutsColumn::ID);
    const std::int32_t* value = std::get_if<std::int32_t>(&id);
    return value ? *value : 0;
}

QString TCutRows::CutNumber(int AIndex) const
{
    if (!FCuts || AIndex < 0 || AIndex >= Count())
        return {};
    const TableCursor cuts(*FCuts);
    const FieldValue number = cuts.ValueAt(AIndex, CutsColumn::Cut);
    const QString* text = std::get_if<QString>(&number);
    return text ? *text : QString();
}

std::size_t TCutRows::MemoryBytes() const
{
    return FCuts ? FCuts->MemoryBytes() + FLines->MemoryBytes() : 0;
}

} // namespace stumpex
