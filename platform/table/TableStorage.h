#pragma once

// The inside of DataTable, shared by the table and its cursors; nothing else includes this.

#include "platform/table/DataTable.h"
#include "platform/table/TableRows.h"

#include <QCollator>
#include <QMetaObject>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace stumpex {

class SnapshotRoom;

// Rows, their order, the presented range under the master link and the counters that tell
// cursors and detail tables what changed since they last looked.
//
// The order is made good lazily: appended rows wait in `pending` until something needs
// positions, so a bulk load ends in one sort instead of one insertion per row. The range is
// found by binary search in the order, since the master's key fields come first in it.
struct DataTable::Storage
{
    explicit Storage(const std::vector<FieldDef>& fields) : rows(fields), max(fields.size())
    {
        for (std::size_t field = 0; field < fields.size(); ++field) {
            if (fields[field].Type == FieldType::Integer)
                integerFields.push_back(static_cast<int>(field));
        }
    }

    struct MaxValue
    {
        bool known = true; // false: the largest row went away; found again by a scan when asked
        std::optional<std::int32_t> value;
    };

    TableRows rows;
    QCollator collator; // of the user's locale; texts compare as the user sorts them

    std::vector<int> indexFields;
    std::vector<int> masterFields;       // fields of this table matched with the master
    std::vector<int> masterSourceFields; // the same fields in the master table
    std::vector<int> key;                // the master fields, then the index fields not among them
    std::vector<QMetaObject::Connection> masterConnections;

    std::vector<std::uint32_t> order;   // every placed row, in presented order, whatever the link
    std::vector<std::uint32_t> pending; // appended rows not placed yet
    // Whether the pending rows came in the order of the key, each not before the one pended before
    // it; told as they come, from the key of the last one, so that a bulk load sorted already
    // (a file saved in order) is placed without looking at its rows again.
    bool pendingInOrder = true;
    std::vector<std::uint64_t> lastKeyWords; // the key fields of the last pending row
    std::uint64_t lastKeyNulls = 0;          // bit i: key field i of it is empty
    std::vector<std::uint64_t> keyWords;     // room for the key of the row being pended
    std::uint64_t orderVersion = 1;     // changes whenever positions in `order` may have moved
    std::uint64_t dataVersion = 1;      // changes with every change of the rows; details watch it

    // The master row the presented range belongs to. It is kept while the link is suspended, so
    // that linking again to the same master row leaves the cursors where they were.
    bool linkKnown = false;   // false: to be checked against the master
    bool relinkNeeded = true; // the master or the fields changed: a new link whatever the row
    const TableCursor* lastMaster = nullptr;
    std::vector<int> lastFields;
    std::vector<int> lastSourceFields;
    std::uint32_t linkSlot = 0;
    std::uint64_t linkSerial = 0; // 0: the master has no current row, nothing is presented
    std::uint64_t linkMasterVersion = 0;
    std::vector<KeyValue> linkValues;
    std::uint64_t linkGeneration = 1;     // changes when the link moves to another master row
    std::uint64_t notifiedGeneration = 1; // the link the views were last told about

    std::size_t rangeBegin = 0;
    std::size_t rangeEnd = 0;
    std::uint64_t rangeOrderVersion = 0; // the range is good while this equals orderVersion

    std::vector<MaxValue> max; // per field; used for integer fields only
    std::vector<int> integerFields;

    std::vector<TableCursor*> cursors; // the own one and every other cursor on the table
    std::shared_ptr<SnapshotRoom> snapshotRoom; // the place array snapshots reuse (TableSnapshot)
    bool rowsPending = false;          // what the views missed while their controls were disabled
    bool currentPending = false;

    // Row a goes before row b: by the key fields, then in the order of appending.
    bool Less(std::uint32_t a, std::uint32_t b) const
    {
        for (const int field : key) {
            const int byField = rows.Compare(a, b, field, collator);
            if (byField != 0)
                return byField < 0;
        }
        return a < b;
    }

    // A row appended: it waits in `pending`. Its words are those of its fields when at hand (a row
    // made field by field), else they are taken from the stored row.
    void Pend(std::uint32_t slot, const std::uint64_t* words = nullptr, std::uint64_t nulls = 0);
    void PlacePending();
    // The key of an order by these index fields: the master fields, then the others.
    std::vector<int> KeyWith(const std::vector<int>& fields) const;
    bool Resort(); // whether the presented order may have changed
    void SyncLink(const DataTable& table);
    void SyncRange(const DataTable& table);
    void Sync(const DataTable& table)
    {
        PlacePending();
        SyncLink(table);
        SyncRange(table);
    }
    // Place of a placed row in `order`.
    std::size_t PositionOf(std::uint32_t slot) const;

    // Keep the largest values of the integer fields up to date.
    void NoteAdded(std::uint32_t slot);
    // The same for a row whose words (as TableRows::Word gives them) are at hand.
    void NoteAdded(const std::uint64_t* words, std::uint64_t nulls);
    void NoteRemoved(std::uint32_t slot);
};

} // namespace stumpex
