#include "platform/table/TableScan.h"

#include "platform/table/TableStorage.h"

#include <mutex>
#include <utility>

namespace stumpex {

// The array of row places a table's snapshots fill, handed from one to the next; a snapshot on
// another thread gives it back when it goes.
class SnapshotRoom
{
public:
    // The kept array (its old places to be written over), or an empty one when a snapshot has it.
    std::vector<std::uint64_t> Take()
    {
        const std::lock_guard lock(FMutex);
        return std::exchange(FSpare, {});
    }
    // Keeps the larger of the kept array and this one; the other goes on this thread.
    void Give(std::vector<std::uint64_t> places)
    {
        std::unique_lock lock(FMutex);
        if (places.capacity() > FSpare.capacity())
            std::swap(places, FSpare);
        lock.unlock();
    }
    bool ReadyFor(std::size_t rows)
    {
        const std::lock_guard lock(FMutex);
        return FSpare.capacity() >= rows;
    }

private:
    std::mutex FMutex;
    std::vector<std::uint64_t> FSpare;
};

namespace {

// Room for rows added after the room is made, so that a document that grows a little does not
// make the next snapshot take a fresh array.
std::size_t WithHeadroom(std::size_t rows)
{
    return rows + rows / 8 + 1024;
}

} // namespace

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

TableScan TableScan::EveryRow(const TableCursor& cursor)
{
    TableScan scan(Synced(cursor));
    scan.FBegin = 0;
    scan.FNext = 0;
    scan.FEnd = cursor.Table().FStorage->order.size();
    return scan;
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

bool TableScan::Next(int field)
{
    if (FNext >= FEnd)
        return false;
    if (FSnapshot) {
        FNulls = FSnapshot->Unpack(FNext++, FWords.data());
        return true;
    }
    bool null = false;
    FWords[static_cast<std::size_t>(field)] = FRows->WordOrNull(FOrder[FNext++], field, null);
    FNulls = null ? std::uint64_t{1} << field : 0;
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

std::unique_ptr<RowsSnapshot> TableScan::SnapshotOf(const TableCursor& cursor, SnapshotRoom& room)
{
    const DataTable::Storage& storage = Synced(cursor);
    const std::size_t count = storage.rangeEnd - storage.rangeBegin;
    std::vector<std::uint64_t> places = room.Take();
    if (places.capacity() < count)
        places.reserve(WithHeadroom(count));
    return std::make_unique<RowsSnapshot>(
        storage.rows.Snapshot(storage.order.data() + storage.rangeBegin, count, std::move(places)));
}

std::shared_ptr<SnapshotRoom> TableScan::RoomOf(const DataTable& table)
{
    std::shared_ptr<SnapshotRoom>& room = table.FStorage->snapshotRoom;
    if (!room)
        room = std::make_shared<SnapshotRoom>();
    return room;
}

std::size_t TableScan::RowsOf(const DataTable& table)
{
    return table.FStorage->order.size() + table.FStorage->pending.size();
}

TableSnapshot::TableSnapshot(const TableCursor& cursor)
    : FRoom(TableScan::RoomOf(cursor.Table())), FRows(TableScan::SnapshotOf(cursor, *FRoom))
{
}

TableSnapshot::~TableSnapshot()
{
    if (FRoom && FRows)
        FRoom->Give(FRows->TakePlaces());
}

std::function<void()> TableSnapshot::RoomMaker(const DataTable& table)
{
    const std::size_t rows = TableScan::RowsOf(table);
    std::shared_ptr<SnapshotRoom> room = TableScan::RoomOf(table);
    if (room->ReadyFor(rows))
        return {};
    return [room = std::move(room), size = WithHeadroom(rows)] {
        // Written, not left zero: every page is taken now, not at the snapshot's first write.
        room->Give(std::vector<std::uint64_t>(size, ~std::uint64_t{0}));
    };
}

bool TableSnapshot::RoomReadyFor(const DataTable& table, std::size_t rows)
{
    return TableScan::RoomOf(table)->ReadyFor(rows);
}
TableSnapshot::TableSnapshot(TableSnapshot&&) noexcept = default;

TableSnapshot& TableSnapshot::operator=(TableSnapshot&& other) noexcept
{
    if (this != &other) {
        if (FRoom && FRows)
            FRoom->Give(FRows->TakePlaces());
        FRoom = std::move(other.FRoom);
        FRows = std::move(other.FRows);
    }
    return *this;
}

int TableSnapshot::Count() const
{
    return static_cast<int>(FRows->Count());
}

} // namespace stumpex
