#pragma once

#include "platform/table/DataTable.h"

#include <QDate>
#include <QStringView>

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace stumpex {

class TableRows;
class RowsSnapshot;
class SnapshotRoom;

// The rows a cursor presents, in its order, as they stand at the moment it is taken: for a scan on
// another thread while the table goes on changing (rows added, edited, removed, the table emptied
// or destroyed). Taking one costs 8 bytes a row and copies no value; see RowsSnapshot.
//
// Those 8 bytes a row are the table's snapshot room, kept from one snapshot to the next: a fresh
// array of millions of rows costs the taking thread a page fault every 4 KiB, about as long again
// as filling it. The room goes with the table's rows (DataTable::RemoveAll).
class TableSnapshot
{
public:
    explicit TableSnapshot(const TableCursor& cursor);
    ~TableSnapshot();
    TableSnapshot(TableSnapshot&&) noexcept;
    TableSnapshot& operator=(TableSnapshot&&) noexcept;
    TableSnapshot(const TableSnapshot&) = delete;
    TableSnapshot& operator=(const TableSnapshot&) = delete;

    int Count() const;

    // The work that makes the table's snapshot room ready for all its rows and some more, to be run
    // on any thread ahead of the first snapshot (the table may change meanwhile); empty when the
    // room is ready already. Asked on the table's thread.
    static std::function<void()> RoomMaker(const DataTable& table);
    // Whether the table's snapshot room holds an array for this many rows (for tests).
    static bool RoomReadyFor(const DataTable& table, std::size_t rows);

private:
    friend class TableScan;
    std::shared_ptr<SnapshotRoom> FRoom;
    std::unique_ptr<RowsSnapshot> FRows;
};

// Reads the rows a cursor presents, one after another, straight from the table's storage: what a
// file writer or an export does with every row, without moving a cursor or making a value of every
// field. The cursor does not move; the table must not change while a scan runs.
//
// The getters read the current row (after a Next that returned true) and do not check the field's
// type, which is the caller's to match: an integer field by Integer, a real by Real, and so on. An
// empty field reads as 0, 0.0, money 0, day 0 (Date: an invalid date), false or "".
class TableScan
{
public:
    explicit TableScan(const TableCursor& cursor);
    // The rows of a snapshot, on any thread, for as long as the snapshot lives.
    explicit TableScan(const TableSnapshot& snapshot);
    // Every row the cursor's table holds, in the table's order, whatever rows its master link
    // presents: a detail table stands by the master's fields first, so the rows of one master row
    // come together, in the order a cursor linked to that row presents them.
    static TableScan EveryRow(const TableCursor& cursor);

    // Number of rows the scan goes through.
    int Count() const { return static_cast<int>(FEnd - FBegin); }
    // Moves to the next row (the first one at the first call); false past the last.
    bool Next();
    // The same, reading this one field of the row alone: the getters then answer for it only. For a
    // pass that looks at one field (a key, say) it spares unpacking the whole row.
    bool Next(int field);

    bool IsNull(int field) const { return (FNulls >> field & 1U) != 0; }
    std::int32_t Integer(int field) const { return static_cast<std::int32_t>(Word(field)); }
    double Real(int field) const { return std::bit_cast<double>(Word(field)); }
    Money MoneyValue(int field) const { return Money::FromUnits(static_cast<std::int64_t>(Word(field))); }
    // Days since 1899-12-30.
    std::int64_t Day(int field) const { return static_cast<std::int64_t>(Word(field)); }
    QDate Date(int field) const;
    bool Boolean(int field) const { return Word(field) != 0; }
    QStringView Text(int field) const;

private:
    friend class TableSnapshot;
    friend class TableAppender; // copies a row word for word
    explicit TableScan(const DataTable::Storage& storage);
    static const DataTable::Storage& Synced(const TableCursor& cursor);
    static std::unique_ptr<RowsSnapshot> SnapshotOf(const TableCursor& cursor, SnapshotRoom& room);
    static std::shared_ptr<SnapshotRoom> RoomOf(const DataTable& table);
    static std::size_t RowsOf(const DataTable& table);
    std::uint64_t Word(int field) const { return FWords[static_cast<std::size_t>(field)]; }

    const TableRows* FRows = nullptr;          // a live table's rows, in FOrder
    const RowsSnapshot* FSnapshot = nullptr; // or those of a snapshot
    const std::uint32_t* FOrder = nullptr;
    std::size_t FBegin;
    std::size_t FEnd;
    std::size_t FNext;
    std::array<std::uint64_t, 64> FWords{};
    std::uint64_t FNulls = 0;
};

} // namespace stumpex
