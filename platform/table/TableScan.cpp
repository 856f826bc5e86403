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
    : FRows(storage.rows), FOrder(storage.order.data()), FBegin(storage.rangeBegin), FEnd(storage.rangeEnd),
      FNext(FBegin)
{
}

bool TableScan::Next()
{
    if (FNext >= FEnd)
        return false;
    FNulls = FRows.Unpack(FOrder[FNext++], FWords.data());
    return true;
}

QDate TableScan::Date(int field) const
{
    return IsNull(field) ? QDate() : TableRows::WordDate(Word(field));
}

QStringView TableScan::Text(int field) const
{
    return FRows.TextOf(Word(field));
}

} // namespace stumpex
