// Cuts that share an ID, which only a damaged document holds. Both show the lines filed under the
// ID, and the ID alone does not tell which of them a kept cut is: undo and redo find each by its
// values as well, and the lines go only when no cut shows them any more.
#include "data/CutItems.h"

#include "data/CutRows.h"
#include "platform/table/TableScan.h"

#include <algorithm>
#include <bit>
#include <functional>
#include <optional>
#include <unordered_map>
#include <unordered_set>

namespace stumpex {

namespace {

// Two values are the same when they are stored the same: a real by its bits, so that a value
// that is not a number (a damaged file may hold one) is the same as itself.
bool SameValue(const FieldValue& a, const FieldValue& b)
{
    if (a.index() != b.index())
        return false;
    if (const double* real = std::get_if<double>(&a))
        return std::bit_cast<std::uint64_t>(*real) == std::bit_cast<std::uint64_t>(std::get<double>(b));
    return a == b;
}

bool SameRow(const RowValues& a, const RowValues& b)
{
    if (a.Count() != b.Count())
        return false;
    for (int field = 0; field < a.Count(); ++field)
        if (!SameValue(a.Value(field), b.Value(field)))
            return false;
    return true;
}

} // namespace

bool TDMCuts::HasTwinIDs()
{
    if (FTwinIDs)
        return *FTwinIDs;
    std::vector<std::int32_t> ids;
    ids.reserve(static_cast<std::size_t>(FCutsTable->TotalCount()));
    const TableCursor rows(*FCutsTable);
    TableScan row(rows);
    while (row.Next(CutsColumn::ID))
        if (!row.IsNull(CutsColumn::ID))
            ids.push_back(row.Integer(CutsColumn::ID));
    // A document kept in the order of its IDs needs no sort.
    if (!std::is_sorted(ids.begin(), ids.end()))
        std::sort(ids.begin(), ids.end());
    FTwinIDs = std::adjacent_find(ids.begin(), ids.end()) != ids.end();
    return *FTwinIDs;
}

std::vector<int> TDMCuts::PlacesOfKept(const TCutRows& ARows, std::unordered_map<std::int32_t, int>* ACounts)
{
    std::vector<int> places(static_cast<std::size_t>(ARows.Count()), -1);
    // Where the cuts with the IDs kept (and those counted) stand, in the list's order.
    std::unordered_map<std::int32_t, std::vector<int>> standing;
    for (int i = 0; i < ARows.Count(); ++i)
        standing.try_emplace(ARows.ID(i));
    if (ACounts)
        for (const auto& counted : *ACounts)
            standing.try_emplace(counted.first);
    if (standing.empty())
        return places;
    {
        const TableCursor rows(*FCutsTable);
        TableScan row(rows);
        int position = 0;
        while (row.Next(CutsColumn::ID)) {
            if (!row.IsNull(CutsColumn::ID))
                if (const auto it = standing.find(row.Integer(CutsColumn::ID)); it != standing.end())
                    it->second.push_back(position);
            ++position;
        }
    }
    if (ACounts)
        for (const auto& [id, positions] : standing)
            (*ACounts)[id] = static_cast<int>(positions.size());
    if (ARows.IsEmpty())
        return places;
    // Each kept cut is the first standing cut with its ID and its values not taken by another.
    const TableCursor kept(*ARows.Cuts());
    const TableCursor rows(*FCutsTable);
    RowValues keptRow = FCutsTable->NewRow();
    RowValues standingRow = FCutsTable->NewRow();
    for (int i = 0; i < ARows.Count(); ++i) {
        kept.ValuesAt(i, keptRow);
        for (int& position : standing[ARows.ID(i)]) {
            if (position < 0)
                continue;
            rows.ValuesAt(position, standingRow);
            if (SameRow(keptRow, standingRow)) {
                places[static_cast<std::size_t>(i)] = position;
                position = -1;
                break;
            }
        }
    }
    return places;
}

void TDMCuts::ReplaceAmongTwins(const TCutRows& AFrom, const TCutRows& ATo)
{
    DataTable& lines = FDMCutsSpices->Spices();
    TableCursor& cursor = FCutsTable->Cursor();
    // Where the cuts going (or changing) stand; one not found as it was kept is left alone, so
    // that nothing is lost that cannot be told apart.
    std::unordered_map<std::int32_t, int> standingCount;
    for (int k = 0; k < ATo.Count(); ++k)
        standingCount.try_emplace(ATo.ID(k), 0);
    const std::vector<int> from = PlacesOfKept(AFrom, &standingCount);
    // The k-th cut coming under an ID is written over the k-th cut going under it.
    std::vector<int> over(static_cast<std::size_t>(ATo.Count()), -1);
    std::vector<bool> paired(from.size(), false);
    for (int k = 0; k < ATo.Count(); ++k) {
        for (std::size_t j = 0; j < from.size(); ++j) {
            if (!paired[j] && AFrom.ID(static_cast<int>(j)) == ATo.ID(k)) {
                paired[j] = true;
                over[static_cast<std::size_t>(k)] = from[j];
                break;
            }
        }
    }
    std::vector<int> removed;
    std::unordered_map<std::int32_t, int> change; // per ID: cuts that come less cuts that go
    for (std::size_t j = 0; j < from.size(); ++j) {
        if (!paired[j] && from[j] >= 0) {
            removed.push_back(from[j]);
            --change[AFrom.ID(static_cast<int>(j))];
        }
    }
    std::unordered_set<std::int32_t> coming;
    for (int k = 0; k < ATo.Count(); ++k) {
        coming.insert(ATo.ID(k));
        if (over[static_cast<std::size_t>(k)] < 0)
            ++change[ATo.ID(k)];
    }

    std::optional<ControlsFreeze> cutsFrozen;
    std::optional<ControlsFreeze> linesFrozen;
    if (AFrom.Count() + ATo.Count() > 1) {
        cutsFrozen.emplace(*FCutsTable);
        linesFrozen.emplace(lines);
    }
    // The lines of an ID go when the cuts coming bring their own, or when no cut under it stays;
    // they are taken away through a cut that shows them, before any cut moves.
    std::vector<std::int32_t> emptied;
    for (const auto& [id, count] : standingCount) {
        if (count == 0 || (coming.count(id) == 0 && count + change[id] > 0))
            continue;
        if (GotoCut(id)) {
            FDMCutsSpices->DeleteSpices(id);
            emptied.push_back(id);
        }
    }
    RowValues row = FCutsTable->NewRow();
    std::optional<TableCursor> kept;
    if (!ATo.IsEmpty())
        kept.emplace(*ATo.Cuts());
    for (int k = 0; k < ATo.Count(); ++k) {
        const int position = over[static_cast<std::size_t>(k)];
        if (position >= 0 && cursor.MoveTo(position) && cursor.RecNo() == position) {
            kept->ValuesAt(k, row);
            FCutsTable->Overwrite(row);
        }
    }
    std::sort(removed.begin(), removed.end(), std::greater<>());
    for (const int position : removed)
        if (cursor.MoveTo(position) && cursor.RecNo() == position)
            FCutsTable->Delete();
    for (int k = 0; k < ATo.Count(); ++k) {
        FMaxID = std::max(FMaxID, ATo.ID(k));
        if (over[static_cast<std::size_t>(k)] < 0) {
            kept->ValuesAt(k, row);
            FCutsTable->Append(row);
        }
    }
    // The lines that came with the cuts, where those of their ID went (or there were none).
    if (!ATo.IsEmpty()) {
        const std::unordered_set<std::int32_t> refilled(emptied.begin(), emptied.end());
        const TableCursor keptLines(*ATo.Lines());
        RowValues line = lines.NewRow();
        for (int i = 0; i < ATo.LineCount(); ++i) {
            keptLines.ValuesAt(i, line);
            const std::int32_t* id = std::get_if<std::int32_t>(&line.Value(SpicesColumn::ID));
            if (id && coming.count(*id) != 0 && (refilled.count(*id) != 0 || standingCount[*id] == 0))
                lines.Append(line);
        }
        const int first = PlacesOfKept(ATo, nullptr).front();
        if (first >= 0)
            cursor.MoveTo(first);
    }
    FDMCutsSpices->First();
}

} // namespace stumpex
