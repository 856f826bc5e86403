// The cuts module's side of undo and redo: cuts kept aside go and come back exactly as they were.
#include "data/CutItems.h"

#include "data/CutRows.h"
#include "platform/table/TableAppender.h"
#include "platform/table/TableScan.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <optional>
#include <unordered_map>
#include <unordered_set>

namespace stumpex {

namespace {

// Putting back more cuts than this appends them in one go, with the lines unlinked meanwhile.
constexpr int FewCuts = 32;

// Every row of one table appended to another with the same fields, value for value (an empty
// field stays empty).
void CopyRows(DataTable& AFrom, DataTable& ATo)
{
    const TableCursor from(AFrom);
    TableScan row(from);
    TableAppender to(ATo, static_cast<std::size_t>(row.Count()));
    while (row.Next())
        to.CopyRow(row);
}

} // namespace

void TDMCuts::ForgetIDOrder()
{
    if (!FCutsTable->IndexFieldNames().isEmpty())
        FCutsTable->SetIndexFieldNames(QString());
    FIDOrder = IDOrder::Unknown;
    FTwinIDs.reset();
}

bool TDMCuts::OrderedByID()
{
    if (FIDOrder != IDOrder::Unknown)
        return FIDOrder == IDOrder::Kept;
    // Ordering the table by a field it is not ordered by would change the order its file is written
    // in. Cuts added later take rising IDs, so the order holds.
    const bool ordered = FCutsTable->OrderByIfStanding(QStringLiteral("ID"));
    FIDOrder = ordered ? IDOrder::Kept : IDOrder::Other;
    return ordered;
}

std::vector<int> TDMCuts::PositionsOf(const std::vector<std::int32_t>& AIDs)
{
    std::vector<int> positions(AIDs.size(), -1);
    const bool ordered = OrderedByID();
    const TableCursor& cursor = FCutsTable->Cursor();
    const int count = cursor.RecordCount();
    if (count == 0)
        return positions;
    if (ordered && AIDs.size() < 64) {
        // The rows stand by ID: a binary search for each (an empty ID stands first).
        const auto idAt = [&cursor](int position) {
            const FieldValue value = cursor.ValueAt(position, CutsColumn::ID);
            const std::int32_t* id = std::get_if<std::int32_t>(&value);
            return id ? std::int64_t{*id} : std::numeric_limits<std::int64_t>::min();
        };
        for (std::size_t i = 0; i < AIDs.size(); ++i) {
            int low = 0;
            int high = count;
            while (low < high) {
                const int middle = low + (high - low) / 2;
                if (idAt(middle) < AIDs[i])
                    low = middle + 1;
                else
                    high = middle;
            }
            if (low < count && idAt(low) == AIDs[i])
                positions[i] = low;
        }
        return positions;
    }
    // One pass over the rows for many IDs, or for a table in another order.
    std::unordered_map<std::int32_t, int> wanted;
    wanted.reserve(AIDs.size());
    for (std::size_t i = 0; i < AIDs.size(); ++i)
        wanted.emplace(AIDs[i], static_cast<int>(i));
    const TableCursor rows(*FCutsTable);
    TableScan row(rows);
    int position = 0;
    std::size_t found = 0;
    while (found < wanted.size() && row.Next(CutsColumn::ID)) {
        if (!row.IsNull(CutsColumn::ID)) {
            const auto it = wanted.find(row.Integer(CutsColumn::ID));
            if (it != wanted.end() && positions[static_cast<std::size_t>(it->second)] < 0) {
                positions[static_cast<std::size_t>(it->second)] = position;
                ++found;
            }
        }
        ++position;
    }
    // An ID asked for twice is found where it stands for each.
    for (std::size_t i = 0; i < AIDs.size(); ++i)
        if (positions[i] < 0)
            if (const auto it = wanted.find(AIDs[i]); it != wanted.end())
                positions[i] = positions[static_cast<std::size_t>(it->second)];
    return positions;
}

bool TDMCuts::GotoCut(std::int32_t AID)
{
    const int position = PositionsOf({AID}).front();
    if (position < 0)
        return false;
    FCutsTable->Cursor().MoveTo(position);
    return true;
}

void TDMCuts::RemoveKept(const TCutRows& ARows, const std::vector<int>& AWhich)
{
    if (AWhich.empty())
        return;
    std::vector<std::int32_t> ids;
    ids.reserve(AWhich.size());
    for (const int i : AWhich)
        ids.push_back(ARows.ID(i));
    std::vector<int> positions = PositionsOf(ids);
    positions.erase(std::remove(positions.begin(), positions.end(), -1), positions.end());
    std::sort(positions.begin(), positions.end(), std::greater<>());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    if (positions.empty())
        return;
    DataTable& lines = FDMCutsSpices->Spices();
    // Every cut goes, and no line is left that belongs to none: both tables are emptied at once
    // rather than cut by cut.
    if (static_cast<int>(positions.size()) == FCutsTable->TotalCount() &&
        static_cast<int>(AWhich.size()) == ARows.Count() && lines.TotalCount() == ARows.LineCount()) {
        FDMCutsSpices->EmptyTable();
        FCutsTable->RemoveAll();
        return;
    }
    // One cut is taken away under the views' eyes (they hear of the one row); more are taken with
    // the views told once at the end.
    std::optional<ControlsFreeze> cutsFrozen;
    std::optional<ControlsFreeze> linesFrozen;
    if (positions.size() > 1) {
        cutsFrozen.emplace(*FCutsTable);
        linesFrozen.emplace(lines);
    }
    // From the last to the first, so that the positions still to go stay good.
    TableCursor& cursor = FCutsTable->Cursor();
    for (const int position : positions) {
        if (!cursor.MoveTo(position) || cursor.RecNo() != position)
            continue;
        FDMCutsSpices->DeleteSpices(cursor.AsInteger(CutsColumn::ID));
        FCutsTable->Delete();
    }
}

void TDMCuts::PutKept(const TCutRows& ARows)
{
    if (ARows.IsEmpty())
        return;
    DataTable& kept = *ARows.Cuts();
    DataTable& keptLines = *ARows.Lines();
    DataTable& lines = FDMCutsSpices->Spices();
    const TableCursor keptCuts(kept);
    const TableCursor keptLine(keptLines);
    RowValues row = FCutsTable->NewRow();
    RowValues line = lines.NewRow();
    for (int i = 0; i < ARows.Count(); ++i)
        FMaxID = std::max(FMaxID, ARows.ID(i));

    std::vector<std::int32_t> ids;
    ids.reserve(static_cast<std::size_t>(ARows.Count()));
    for (int i = 0; i < ARows.Count(); ++i)
        ids.push_back(ARows.ID(i));
    const std::vector<int> positions = PositionsOf(ids);
    const bool noneThere = std::all_of(positions.begin(), positions.end(), [](int p) { return p < 0; });

    if (noneThere && ARows.Count() > FewCuts) {
        // Many cuts come back (a delete of many undone): appended in one go each table, the lines
        // unlinked meanwhile and the views told once.
        ControlsFreeze cutsFrozen(*FCutsTable);
        ControlsFreeze linesFrozen(lines);
        {
            MasterLinkSuspension unlinked(lines);
            CopyRows(kept, *FCutsTable);
            CopyRows(keptLines, lines);
        }
    } else {
        // The kept lines come cut after cut, in the order of the cuts.
        int next = 0;
        const int lineCount = ARows.LineCount();
        for (int i = 0; i < ARows.Count(); ++i) {
            const std::int32_t id = ids[static_cast<std::size_t>(i)];
            keptCuts.ValuesAt(i, row);
            if (GotoCut(id)) {
                FCutsTable->Overwrite(row);
                FDMCutsSpices->DeleteSpices(id);
            } else {
                FCutsTable->Append(row);
            }
            for (; next < lineCount; ++next) {
                keptLine.ValuesAt(next, line);
                const std::int32_t* lineID = std::get_if<std::int32_t>(&line.Value(SpicesColumn::ID));
                if (!lineID || *lineID != id)
                    break;
                lines.Append(line);
            }
        }
    }
    GotoCut(ids.front());
    FDMCutsSpices->First();
}

void TDMCuts::ReplaceCuts(const TCutRows& AFrom, const TCutRows& ATo)
{
    if (HasTwinIDs()) {
        ReplaceAmongTwins(AFrom, ATo);
    } else {
        std::unordered_set<std::int32_t> staying;
        for (int i = 0; i < ATo.Count(); ++i)
            staying.insert(ATo.ID(i));
        std::vector<int> going;
        for (int i = 0; i < AFrom.Count(); ++i)
            if (staying.count(AFrom.ID(i)) == 0)
                going.push_back(i);
        RemoveKept(AFrom, going);
        PutKept(ATo);
    }
    FChanged = true;
    ++FChangeCount;
}

} // namespace stumpex
