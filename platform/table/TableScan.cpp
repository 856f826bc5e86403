#include "platform/table/TableScan.h"

#include "platform/table/TableStorage.h"

namespace stumpex {

const DataTable::Storage& TableScan::Synced(const TableCursor& cursor)
{
    // The presented rows brought up to date (rows placed, link followed), as a cursor's move would.
    cursor.RecordCount();
    return *cursor.Table().FStorage;
}

TableScan::TableScan(const TableCursor& cursor) : TableScan(Synced(cursor)) {}

TableScan::TableScan(const DataTable::Storage& storage)
    : FRows(&storage.rows), FOrder(storage.order.data()), FBegin(storage.rangeBegin), FEnd(storage.rangeEnd),
      FNext(FBegin)
{
}

TableScan::TableScan(const TableSnapshot& snapshot)
    : FSnapshot(snapshot.FRows.get()), FBegin(0), FEnd(FSnapshot->Count()), FNext(0)
{
}

bool TableScan::Next()
{
    if (FNext >= FEnd)
        return false;
    FNulls = FRows ? FRows->Unpack(FOrder[FNext++], FWords.data()) : FSnapshot->Unpack(FNext++, FWords.data());
    return true;
}

QDate TableScan::Date(int field) const
{
    return IsNull(field) ? QDate() : TableRows::WordDate(Word(field));
}

QStringView TableScan::Text(int field) const
{
    return FRows ? FRows->TextOf(Word(field)) : FSnapshot->TextOf(Word(field));
}

std::unique_ptr<RowsSnapshot> TableScan::SnapshotOf(const TableCursor& cursor)
{
    const DataTable::Storage& storage = Synced(cursor);
    return std::make_unique<RowsSnapshot>(
        storage.rows.Snapshot(storage.order.data() + storage.rangeBegin, storage.rangeEnd - storage.rangeBegin));
}

TableSnapshot::TableSnapshot(const TableCursor& cursor) : FRows(TableScan::SnapshotOf(cursor)) {}

TableSnapshot::~TableSnapshot() = default;
TableSnapshot::TableSnapshot(TableSnapshot&&) noexcept = default;
TableSnapshot& TableSnapshot::operator=(TableSnapshot&&) noexcept = default;

int TableSnapshot::Count() const
{
    return static_cast<int>(FRows->Count());
}

} // namespace stumpex
