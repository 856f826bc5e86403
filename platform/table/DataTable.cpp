/*
 * A table of typed rows kept in a sorted order, optionally narrowed to the rows of a master
 * table's current row. Storage holds the row values (rows), the sorted vector of slots (order) and
 * appended slots not yet placed (pending); PlacePending or Resort folds them in, and each change
 * to the order bumps orderVersion so that cursors and the presented range are worked out again.
 * SyncLink reads the master cursor's key values and SyncRange finds the run of matching rows.
 * Changes reach views through RowsChanged, RowChanged, RowRemoved and CurrentChanged, held back
 * while DisableControls is in force and replayed once by the last EnableControls.
 */
#include "platform/table/DataTable.h"

#include "platform/table/FreedMemory.h"
#include "platform/table/TableStorage.h"
#include "platform/values/Error.h"

#include <algorithm>
#include <limits>

namespace stumpex {

namespace {

// Appended rows this few are inserted one by one; more are sorted and merged in one pass.
constexpr std::size_t FewPending = 8;
// Appended rows this many are checked for their order by ranks of their texts.
constexpr std::size_t ManyPending = 64;

// The key's null mask in Pend shifts by key position and row masks by field, so a key of distinct
// fields never needs a bit past 63.
constexpr int MaxFields = 64; // one bit per field in a row's masks
// Emptying a table of this many bytes hands the memory back to the system.
constexpr std::size_t LargeTable = std::size_t{16} << 20;

} // namespace

// The row keeps its number of values; each becomes empty (monostate).
void RowValues::Clear()
{
    for (FieldValue& value : FValues)
        value = std::monostate{};
}

// ---- Storage ----

void DataTable::Storage::Pend(std::uint32_t slot, const std::uint64_t* words, std::uint64_t nulls)
{
    // keyWords and lastKeyWords are swapped at the end, so the two buffers alternate from row to
    // row without a new allocation.
    keyWords.resize(key.size());
    std::uint64_t keyNulls = 0;
    for (std::size_t k = 0; k < key.size(); ++k) {
        const int field = key[k];
        bool null = false;
        // With words given, the caller hands the row's raw words and a null mask indexed by field;
        // otherwise they are read from the stored slot. keyNulls is indexed by key position, not
        // by field.
        if (words != nullptr) {
            null = (nulls >> field & 1U) != 0;
            keyWords[k] = words[field];
        } else {
            keyWords[k] = rows.WordOrNull(slot, field, null);
        }
        if (null)
            keyNulls |= std::uint64_t{1} << k;
    }
    // Rows often arrive in order already (a file saved in order, appends by increasing key): each
    // new row is compared with the one before it, texts through a cache of their order, so that
    // the collator sees each pair of distinct texts about once.
    if (!pending.empty() && pendingInOrder)
        pendingInOrder = rows.CompareKeyWords(key, lastKeyWords.data(), lastKeyNulls, keyWords.data(), keyNulls,
                                              collator) <= 0;
    // The first pending row has nothing to compare with; once a row is found out of order,
    // pendingInOrder stays false until PlacePending resets it.
    pending.push_back(slot);
    lastKeyWords.swap(keyWords);
    lastKeyNulls = keyNulls;
}

// Four cases: into an empty order, after its last row, a few inserted one by one, or many appended
// and merged. Example: order with keys [1,3,5] and pending [6,7] takes the second case and is
// simply appended.
void DataTable::Storage::PlacePending()
{
    if (pending.empty())
        return;
    // Less is strict, so a pending row equal to the last ordered one goes to insertion or merge,
    // not to the append case.
    const auto less = [this](std::uint32_t a, std::uint32_t b) { return Less(a, b); };
    if (!pendingInOrder)
        rows.Sort(pending, key, collator);
    // A swap leaves pending holding order's old (empty) buffer, which the capacity check below
    // keeps or frees.
    if (order.empty()) {
        // A bulk load into an empty table: the placed rows are the order, without a copy.
        order.swap(pending);
    } else if (Less(order.back(), pending.front())) {
        order.insert(order.end(), pending.begin(), pending.end());
    } else if (pending.size() <= FewPending) {
        // upper_bound puts each new row after the rows of equal key, so equal rows keep their
        // arrival order.
        for (const std::uint32_t slot : pending)
            order.insert(std::upper_bound(order.begin(), order.end(), slot, less), slot);
    } else {
        const auto middle = static_cast<std::ptrdiff_t>(order.size());
        order.insert(order.end(), pending.begin(), pending.end());
        // inplace_merge is stable: among equal keys the rows already ordered stay before the newly
        // placed ones.
        std::inplace_merge(order.begin(), order.begin() + middle, order.end(), less);
    }
    // The room a bulk load took for its rows goes back; a few appends keep theirs.
    if (pending.capacity() > ManyPending)
        std::vector<std::uint32_t>().swap(pending);
    else
        pending.clear();
    pendingInOrder = true;
    // Cursors and the presented range compare their remembered version with this one and work out
    // their positions again.
    ++orderVersion;
}

// Master fields lead, then the index fields not already present. Example: master [2], index fields
// [0, 2] gives key [2, 0]. The key has no repeated field.
std::vector<int> DataTable::Storage::KeyWith(const std::vector<int>& fields) const
{
    std::vector<int> withMaster = masterFields;
    for (const int field : fields) {
        if (std::find(withMaster.begin(), withMaster.end(), field) == withMaster.end())
            withMaster.push_back(field);
    }
    return withMaster;
}

// Pending rows join the order unsorted and the whole order is sorted once. When Sort returns false
// and no pending rows joined, false is returned and callers tell no view.
bool DataTable::Storage::Resort()
{
    const bool placed = !pending.empty();
    order.insert(order.end(), pending.begin(), pending.end());
    pending.clear();
    pendingInOrder = true;
    if (!rows.Sort(order, key, collator) && !placed)
        return false;
    ++orderVersion;
    // Zero forces SyncRange to find the presented range again.
    rangeOrderVersion = 0;
    return true;
}

// Works out which master row the table is linked to. The early return spares rereading key values
// while neither the master cursor's row nor the master's data changed.
void DataTable::Storage::SyncLink(const DataTable& table)
{
    if (table.FMaster == nullptr)
        return;
    const TableCursor& master = *table.FMaster;
    master.Resolve();
    const Storage& source = *master.FTable->FStorage;
    const std::uint32_t slot = master.FSlot;
    const std::uint64_t serial = master.FSerial;
    if (linkKnown && slot == linkSlot && serial == linkSerial && source.dataVersion == linkMasterVersion)
        return;

    std::vector<KeyValue> values;
    // Serial 0 means the master cursor stands on no row; values stay empty and the table presents
    // no rows.
    if (serial != 0) {
        values.reserve(masterSourceFields.size());
        for (const int field : masterSourceFields)
            values.push_back(source.rows.Key(slot, field));
    }
    // A change elsewhere in the master's rows leaves the link where it is, and so does linking
    // again to the row the table was linked to before; only another master row or other key
    // values of it move the link.
    bool same =
        !relinkNeeded && slot == linkSlot && serial == linkSerial && values.size() == linkValues.size();
    for (std::size_t i = 0; same && i < values.size(); ++i) {
        // The type is this table's field type; SetMaster refused any master field of another type,
        // so both sides compare alike.
        const FieldType type = table.FFields[static_cast<std::size_t>(masterFields[i])].Type;
        same = TableRows::CompareKeys(type, values[i], linkValues[i], collator) == 0;
    }
    linkKnown = true;
    relinkNeeded = false;
    linkMasterVersion = source.dataVersion;
    if (same)
        return;
    linkSlot = slot;
    linkSerial = serial;
    linkValues = std::move(values);
    // A new generation is what OnMasterChanged and EnableControls look at to decide whether views
    // must hear of the change.
    ++linkGeneration;
    rangeOrderVersion = 0;
}

// Finds the presented rows: the whole order without a master, none when the master has no row,
// else the run whose master fields equal linkValues.
void DataTable::Storage::SyncRange(const DataTable& table)
{
    if (rangeOrderVersion == orderVersion)
        return;
    rangeOrderVersion = orderVersion;
    if (table.FMaster == nullptr) {
        rangeBegin = 0;
        rangeEnd = order.size();
        return;
    }
    if (linkSerial == 0) {
        rangeBegin = rangeEnd = 0;
        return;
    }
    // The master fields lead the key, so the rows of the master row are one run in the order.
    const auto compare = [this](std::uint32_t slot) {
        for (std::size_t i = 0; i < masterFields.size(); ++i) {
            const int byField = rows.Compare(slot, masterFields[i], linkValues[i], collator);
            if (byField != 0)
                return byField;
        }
        return 0;
    };
    // The order is sorted with master fields first, so rows below the link come first, then the
    // equal run. Example: master keys [1,1,2,2,2,3] with link 2 give begin 2 and end 5.
    const auto first = std::partition_point(order.begin(), order.end(),
                                            [&](std::uint32_t slot) { return compare(slot) < 0; });
    const auto last =
        std::partition_point(first, order.end(), [&](std::uint32_t slot) { return compare(slot) == 0; });
    rangeBegin = static_cast<std::size_t>(first - order.begin());
    rangeEnd = static_cast<std::size_t>(last - order.begin());
}

// Returns the slot's index in order; when it is absent, the linear search returns order.size().
std::size_t DataTable::Storage::PositionOf(std::uint32_t slot) const
{
    const auto found = std::lower_bound(order.begin(), order.end(), slot,
                                        [this](std::uint32_t a, std::uint32_t b) { return Less(a, b); });
    if (found != order.end() && *found == slot)
        return static_cast<std::size_t>(found - order.begin());
    // Unreachable while the order is sorted; a linear search keeps a wrong order from doing harm.
    return static_cast<std::size_t>(std::find(order.begin(), order.end(), slot) - order.begin());
}

// The cached maximum is only raised here; an unknown one stays unknown until MaxInteger scans
// again. Example: cached 10, new row 12 makes it 12.
void DataTable::Storage::NoteAdded(std::uint32_t slot)
{
    for (const int field : integerFields) {
        MaxValue& m = max[static_cast<std::size_t>(field)];
        if (!m.known || rows.IsNull(slot, field))
            continue;
        const auto value = static_cast<std::int32_t>(rows.Word(slot, field));
        if (!m.value || value > *m.value)
            m.value = value;
    }
}

// The same, from raw words and a null mask indexed by field, as Pend takes them.
void DataTable::Storage::NoteAdded(const std::uint64_t* words, std::uint64_t nulls)
{
    for (const int field : integerFields) {
        MaxValue& m = max[static_cast<std::size_t>(field)];
        if (!m.known || (nulls >> field & 1U) != 0)
            continue;
        const auto value = static_cast<std::int32_t>(words[field]);
        if (!m.value || value > *m.value)
            m.value = value;
    }
}

// A removed row holding the maximum may or may not share it with another row, so the cache is
// dropped. Example: cached 12, removing 12 makes it unknown; removing 5 keeps 12. Call it before
// the row is removed, while its values can be read.
void DataTable::Storage::NoteRemoved(std::uint32_t slot)
{
    for (const int field : integerFields) {
        MaxValue& m = max[static_cast<std::size_t>(field)];
        if (!m.known || rows.IsNull(slot, field))
            continue;
        if (m.value && static_cast<std::int32_t>(rows.Word(slot, field)) == *m.value)
            m.known = false;
    }
}

// ---- DataTable ----

DataTable::DataTable(std::vector<FieldDef> fields, QObject* parent)
    : QObject(parent), FFields(std::move(fields))
{
    // Every check runs before Storage and the cursor are made, so a refused field list leaves no
    // half-built table.
    if (FFields.size() > MaxFields)
        throw Error(QStringLiteral("В таблице не может быть больше %1 полей.").arg(MaxFields));
    for (std::size_t i = 0; i < FFields.size(); ++i) {
        const FieldDef& field = FFields[i];
        if (field.Name.isEmpty())
            throw Error(QStringLiteral("У поля таблицы нет имени."));
        const auto type = static_cast<int>(field.Type);
        // The range check relies on Integer and Text being the first and last values of FieldType.
        if (type < static_cast<int>(FieldType::Integer) || type > static_cast<int>(FieldType::Text))
            throw Error(QStringLiteral("У поля «%1» неизвестный тип.").arg(field.Name));
        if (field.Type == FieldType::Text && field.Size <= 0)
            throw Error(QStringLiteral("У текстового поля «%1» не задана длина.").arg(field.Name));
        // Names are unique ignoring case, matching FindField's case-insensitive lookup.
        for (std::size_t j = 0; j < i; ++j) {
            if (FFields[j].Name.compare(field.Name, Qt::CaseInsensitive) == 0)
                throw Error(QStringLiteral("Поле «%1» встречается в таблице дважды.").arg(field.Name));
        }
    }
    FStorage = std::make_unique<Storage>(FFields);
    FCursor = std::make_unique<TableCursor>(*this);
}

// The table's own cursor stays in the list; it is destroyed with the table itself.
DataTable::~DataTable()
{
    // Cursors made on the table may outlive it; they must not reach for it afterwards.
    for (TableCursor* cursor : FStorage->cursors) {
        if (cursor != FCursor.get())
            cursor->FTable = nullptr;
    }
    FStorage->cursors.erase(std::remove_if(FStorage->cursors.begin(), FStorage->cursors.end(),
                                           [this](TableCursor* cursor) { return cursor != FCursor.get(); }),
                            FStorage->cursors.end());
}

// Linear and case-insensitive; -1 when no field matches. FieldIndex is the throwing variant.
int DataTable::FindField(QStringView name) const
{
    for (std::size_t i = 0; i < FFields.size(); ++i) {
        if (QStringView(FFields[i].Name).compare(name, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

int DataTable::FieldIndex(QStringView name) const
{
    const int field = FindField(name);
    if (field < 0)
        throw Error(QStringLiteral("В таблице нет поля «%1».").arg(name));
    return field;
}

// Names are separated by ';', trimmed, and empty pieces skipped: "A; ;b" gives the fields A and b.
// An unknown name throws before any caller changes its state.
std::vector<int> DataTable::ParseFieldNames(const QString& names) const
{
    std::vector<int> fields;
    for (const QStringView name : QStringView(names).split(u';')) {
        const QStringView trimmed = name.trimmed();
        if (!trimmed.isEmpty())
            fields.push_back(FieldIndex(trimmed));
    }
    return fields;
}

void DataTable::Append(const RowValues& values)
{
    // Check runs before anything changes, so refused values throw with the table untouched.
    DropEdit();
    Storage& s = *FStorage;
    s.rows.Check(values);
    // Slots are capped below INT_MAX so positions and counts still fit an int.
    if (s.rows.SlotCount() >= static_cast<std::uint32_t>(std::numeric_limits<int>::max()))
        throw Error(QStringLiteral("В таблице нет места для новой строки."));
    // The link is brought up to date first, so that a move of the master seen later does not
    // take the new row's cursor back to the first row.
    s.SyncLink(*this);
    const std::uint32_t slot = s.rows.Add(values);
    // The row is only pended here; it enters the order when the pending rows are next placed.
    s.Pend(slot);
    ++s.dataVersion;
    s.NoteAdded(slot);
    Appended(slot);
}

// Puts the table's cursor on the new row; FOrderVersion 0 makes it find its position again, and
// the current link generation keeps the link check from sending it back.
void DataTable::Appended(std::uint32_t lastSlot)
{
    const Storage& s = *FStorage;
    TableCursor& cursor = *FCursor;
    cursor.FSlot = lastSlot;
    cursor.FSerial = s.rows.Serial(lastSlot);
    cursor.FOrderVersion = 0;
    cursor.FLinkGeneration = s.linkGeneration;
    cursor.FEof = cursor.FBof = false;
    NotifyRows();
    NotifyCurrent();
}

void DataTable::Overwrite(const RowValues& values)
{
    DropEdit();
    Storage& s = *FStorage;
    TableCursor& cursor = *FCursor;
    // Old key and integer values are captured before the overwrite so that both the order and the
    // cached maxima can be compared afterwards.
    const std::uint32_t slot = cursor.CurrentSlot();
    s.rows.Check(values);

    std::vector<KeyValue> oldKey;
    oldKey.reserve(s.key.size());
    for (const int field : s.key)
        oldKey.push_back(s.rows.Key(slot, field));
    std::vector<KeyValue> oldIntegers(FFields.size());
    for (std::size_t field = 0; field < FFields.size(); ++field) {
        if (FFields[field].Type == FieldType::Integer)
            oldIntegers[field] = s.rows.Key(slot, static_cast<int>(field));
    }

    s.rows.Overwrite(slot, values);
    ++s.dataVersion;

    for (std::size_t field = 0; field < FFields.size(); ++field) {
        Storage::MaxValue& m = s.max[field];
        if (FFields[field].Type != FieldType::Integer || !m.known)
            continue;
        const KeyValue& before = oldIntegers[field];
        const KeyValue after = s.rows.Key(slot, static_cast<int>(field));
        const auto beforeValue = static_cast<std::int32_t>(before.word);
        const auto afterValue = static_cast<std::int32_t>(after.word);
        // Example: cached max 10 held by this row, overwritten to 7 or to empty, makes it unknown;
        // overwritten to 12 makes it 12.
        if (!before.null && m.value && beforeValue == *m.value && (after.null || afterValue < beforeValue))
            m.known = false;
        else if (!after.null && (!m.value || afterValue > *m.value))
            m.value = afterValue;
    }

    bool keyChanged = false;
    for (std::size_t i = 0; i < s.key.size() && !keyChanged; ++i) {
        const int field = s.key[i];
        keyChanged = TableRows::CompareKeys(FFields[static_cast<std::size_t>(field)].Type, oldKey[i],
                                            s.rows.Key(slot, field), s.collator) != 0;
    }
    // With the key unchanged the row keeps its place and only its cells are reported.
    if (!keyChanged) {
        NotifyRow(cursor.RecNo());
        return;
    }
    // The row moves to its new place; the cursor stays on it if it is still presented.
    s.order.erase(s.order.begin() + static_cast<std::ptrdiff_t>(cursor.FPosition));
    // lower_bound places the row before rows of equal key.
    const auto place = std::lower_bound(s.order.begin(), s.order.end(), slot,
                                        [&s](std::uint32_t a, std::uint32_t b) { return s.Less(a, b); });
    s.order.insert(place, slot);
    ++s.orderVersion;
    NotifyRows();
    NotifyCurrent();
}

// Removes the current row, keeping views and every cursor on it consistent.
void DataTable::Delete()
{
    // Deleting a row that is being inserted only drops it: it never was a row of the table.
    if (FState == TableState::Insert) {
        DropEdit();
        return;
    }
    DropEdit();
    Storage& s = *FStorage;
    TableCursor& cursor = *FCursor;
    // Every cursor resolves first, so its slot and position describe the order before it changes.
    cursor.Resolve();
    if (cursor.FSerial == 0)
        return;
    for (const TableCursor* other : s.cursors)
        other->Resolve();

    const std::uint32_t slot = cursor.FSlot;
    const std::uint64_t serial = cursor.FSerial;
    const std::size_t position = cursor.FPosition;
    // The row that followed takes its place; after the last row, the one before it.
    std::optional<std::uint32_t> next;
    // Example: presented range [3, 6) and position 5, the last, takes order[4]; with no other row
    // in the range every cursor on it is forgotten.
    if (position + 1 < s.rangeEnd)
        next = s.order[position + 1];
    else if (position > s.rangeBegin)
        next = s.order[position - 1];

    // Views hear of the one row, before it goes and after; with their notifications suspended,
    // they read everything again once they resume.
    const bool tell = FDisableCount == 0;
    // Views count rows from the start of the presented range, not of the whole order.
    const auto presented = static_cast<int>(position - s.rangeBegin);
    if (tell)
        emit RowAboutToBeRemoved(presented);
    // NoteRemoved reads the row's value, so it comes before Remove.
    s.NoteRemoved(slot);
    s.rows.Remove(slot);
    s.order.erase(s.order.begin() + static_cast<std::ptrdiff_t>(position));
    ++s.orderVersion;
    ++s.dataVersion;

    for (const TableCursor* other : s.cursors) {
        // Only cursors whose slot and serial both match stood on the deleted row.
        if (other->FSlot != slot || other->FSerial != serial)
            continue;
        if (next) {
            other->FSlot = *next;
            other->FSerial = s.rows.Serial(*next);
            other->FOrderVersion = 0;
            other->FEof = other->FBof = false;
        } else {
            other->Forget();
        }
    }
    if (tell)
        emit RowRemoved(presented);
    else
        s.rowsPending = true;
    NotifyCurrent();
}

// Removes every presented row whose integer field equals value and returns the count; rows outside
// the presented range stay. A non-integer field throws.
int DataTable::DeleteWhere(int field, std::int32_t value)
{
    if (field < 0 || field >= FieldCount() || FFields[static_cast<std::size_t>(field)].Type != FieldType::Integer)
        throw Error(QStringLiteral("Строки удаляются только по значению целого поля."));
    DropEdit();
    Storage& s = *FStorage;
    // rangeBegin and rangeEnd are read right after this call.
    s.Sync(*this);
    const auto begin = s.order.begin() + static_cast<std::ptrdiff_t>(s.rangeBegin);
    const auto end = s.order.begin() + static_cast<std::ptrdiff_t>(s.rangeEnd);
    const auto deleted = [&](std::uint32_t slot) {
        bool null = false;
        const auto word = s.rows.WordOrNull(slot, field, null);
        return !null && static_cast<std::int32_t>(word) == value;
    };
    // The rows kept move together within the presented range; the deleted ones go from its end.
    const auto kept = std::stable_partition(begin, end, [&](std::uint32_t slot) { return !deleted(slot); });
    const auto count = static_cast<int>(end - kept);
    if (count == 0)
        return 0;
    for (auto it = kept; it != end; ++it) {
        s.NoteRemoved(*it);
        s.rows.Remove(*it);
    }
    s.order.erase(kept, end);
    ++s.orderVersion;
    ++s.dataVersion;
    // A cursor on a deleted row finds it gone and starts again at the first presented row.
    FCursor->First();
    NotifyRows();
    NotifyCurrent();
    return count;
}

// Empties the table and forgets every cursor's position.
void DataTable::RemoveAll()
{
    DropEdit();
    Storage& s = *FStorage;
    // A large table's memory goes back to the system, not only to the C library's free lists.
    const bool large = s.rows.MemoryBytes() >= LargeTable;
    s.rows.Clear();
    // Swapping with empty vectors frees their capacity, which clear() would keep.
    std::vector<std::uint32_t>().swap(s.order);
    std::vector<std::uint32_t>().swap(s.pending);
    s.snapshotRoom.reset(); // a snapshot still out frees its array when it goes
    s.pendingInOrder = true;
    ++s.orderVersion;
    ++s.dataVersion;
    for (Storage::MaxValue& m : s.max)
        m = Storage::MaxValue{};
    for (const TableCursor* cursor : s.cursors)
        cursor->Forget();
    if (large)
        ReturnFreedMemory();
    NotifyRows();
    NotifyCurrent();
}

int DataTable::TotalCount() const
{
    return FStorage->rows.LiveCount();
}

// Counts capacities, so room reserved but unused is included.
std::size_t DataTable::MemoryBytes() const
{
    const Storage& s = *FStorage;
    return s.rows.MemoryBytes() + (s.order.capacity() + s.pending.capacity()) * sizeof(std::uint32_t);
}

void DataTable::SetIndexFieldNames(const QString& names)
{
    // Parsing comes first, so an unknown name throws with the old index still in force.
    std::vector<int> fields = ParseFieldNames(names);
    FIndexFieldNames = names;
    FStorage->indexFields = std::move(fields);
    // Views are told only when ApplyKey reports that the order changed.
    if (ApplyKey()) {
        NotifyRows();
        NotifyCurrent();
    }
}

// Adopts the named order only if the rows already stand in it: no sort and no notification.
// Pending rows are placed first so that InOrder sees every row; on false the index stays as it
// was.
bool DataTable::OrderByIfStanding(const QString& names)
{
    std::vector<int> fields = ParseFieldNames(names);
    Storage& s = *FStorage;
    std::vector<int> key = s.KeyWith(fields);
    s.PlacePending();
    if (key != s.key && !s.rows.InOrder(s.order.data(), s.order.size(), key, s.collator))
        return false;
    FIndexFieldNames = names;
    s.indexFields = std::move(fields);
    s.key = std::move(key);
    return true;
}

// Returns true when the key changed and Resort reports a change; an equal key returns false at
// once.
bool DataTable::ApplyKey()
{
    Storage& s = *FStorage;
    std::vector<int> key = s.KeyWith(s.indexFields);
    // Detaching and attaching the same link again keeps the order as it is, and so does a key the
    // rows stand in already (the views need not hear of it).
    if (key == s.key)
        return false;
    s.key = std::move(key);
    return s.Resort();
}

void DataTable::SetMaster(TableCursor* master, const QString& masterFields)
{
    Storage& s = *FStorage;
    // A null master detaches; detaching a table with no master does nothing.
    if (master == nullptr) {
        if (FMaster == nullptr)
            return;
        for (const QMetaObject::Connection& connection : s.masterConnections)
            disconnect(connection);
        DropMaster();
        return;
    }

    DataTable& source = master->Table();
    // Walks the chain of masters from the new one; finding this table there would close a loop.
    for (const DataTable* table = &source; table != nullptr;
         table = table->FMaster != nullptr ? &table->FMaster->Table() : nullptr) {
        if (table == this)
            throw Error(QStringLiteral("Таблица не может быть главной для самой себя."));
    }
    std::vector<int> fields;
    std::vector<int> sourceFields;
    for (const QStringView name : QStringView(masterFields).split(u';')) {
        const QStringView trimmed = name.trimmed();
        if (trimmed.isEmpty())
            continue;
        const int field = FieldIndex(trimmed);
        // Master fields are found by the same names in the master table, and must have the same
        // type.
        const int sourceField = source.FindField(trimmed);
        if (sourceField < 0)
            throw Error(QStringLiteral("В главной таблице нет поля «%1».").arg(trimmed));
        if (source.FFields[static_cast<std::size_t>(sourceField)].Type !=
            FFields[static_cast<std::size_t>(field)].Type)
            throw Error(QStringLiteral("Поле «%1» главной таблицы другого типа.").arg(trimmed));
        fields.push_back(field);
        sourceFields.push_back(sourceField);
    }
    if (fields.empty())
        throw Error(QStringLiteral("Не заданы поля связи с главной таблицей."));

    // All checks precede this point, so any throw above leaves the previous link and its
    // connections in force.
    for (const QMetaObject::Connection& connection : s.masterConnections)
        disconnect(connection);
    s.masterConnections.clear();
    // Attaching again to the same master with the same fields keeps the link on the row values it
    // had; anything else forces SyncLink to move it.
    s.relinkNeeded = master != s.lastMaster || fields != s.lastFields || sourceFields != s.lastSourceFields;
    s.lastMaster = master;
    s.lastFields = fields;
    s.lastSourceFields = sourceFields;
    FMaster = master;
    FMasterFieldNames = masterFields;
    s.masterFields = std::move(fields);
    s.masterSourceFields = std::move(sourceFields);
    s.linkKnown = false;
    s.rangeOrderVersion = 0;
    s.masterConnections.push_back(
        connect(&source, &DataTable::RowsChanged, this, [this] { OnMasterChanged(); }));
    s.masterConnections.push_back(
        connect(&source, &DataTable::RowChanged, this, [this] { OnMasterChanged(); }));
    s.masterConnections.push_back(
        connect(&source, &DataTable::RowRemoved, this, [this] { OnMasterChanged(); }));
    s.masterConnections.push_back(
        connect(&source, &DataTable::CurrentChanged, this, [this] { OnMasterChanged(); }));
    // When the master is destroyed the link is dropped.
    s.masterConnections.push_back(connect(&source, &QObject::destroyed, this, [this] { DropMaster(); }));
    ApplyKey();
    s.SyncLink(*this);
    NotifyRows();
    NotifyCurrent();
}

// Clears the connections without disconnecting; the key falls back to the index fields alone.
void DataTable::DropMaster()
{
    Storage& s = *FStorage;
    s.masterConnections.clear();
    FMaster = nullptr;
    FMasterFieldNames.clear();
    s.masterFields.clear();
    s.masterSourceFields.clear();
    s.linkKnown = false;
    s.rangeOrderVersion = 0;
    ApplyKey();
    NotifyRows();
    NotifyCurrent();
}

void DataTable::OnMasterChanged()
{
    FStorage->SyncLink(*this);
    // Master changes that leave the link generation unchanged (another master row's data, the same
    // key values) reach no view.
    if (FStorage->linkGeneration != FStorage->notifiedGeneration) {
        NotifyRows();
        NotifyCurrent();
    }
}

// An unknown maximum is rebuilt by scanning every live slot (serial 0 marks a free one), not just
// the presented range; no non-empty value gives an empty result.
std::optional<std::int32_t> DataTable::MaxInteger(int field) const
{
    if (field < 0 || field >= FieldCount() ||
        FFields[static_cast<std::size_t>(field)].Type != FieldType::Integer)
        throw Error(QStringLiteral("Наибольшее значение ищется только в целом поле."));
    Storage& s = *FStorage;
    Storage::MaxValue& m = s.max[static_cast<std::size_t>(field)];
    if (!m.known) {
        m.value.reset();
        for (std::uint32_t slot = 0; slot < s.rows.SlotCount(); ++slot) {
            if (s.rows.Serial(slot) == 0 || s.rows.IsNull(slot, field))
                continue;
            const auto value = static_cast<std::int32_t>(s.rows.Word(slot, field));
            if (!m.value || value > *m.value)
                m.value = value;
        }
        m.known = true;
    }
    return m.value;
}

void DataTable::DisableControls()
{
    // Calls nest; each needs its own EnableControls.
    ++FDisableCount;
}

void DataTable::EnableControls()
{
    // An extra EnableControls at zero is ignored. Example: two disables, an append and one enable
    // emit nothing; the second enable emits RowsChanged and CurrentChanged once.
    if (FDisableCount == 0 || --FDisableCount > 0)
        return;
    Storage& s = *FStorage;
    s.SyncLink(*this);
    // A single row change or removal missed while disabled is replayed as a whole RowsChanged.
    const bool missed = s.rowsPending || s.currentPending || s.linkGeneration != s.notifiedGeneration;
    s.rowsPending = s.currentPending = false;
    if (missed) {
        s.notifiedGeneration = s.linkGeneration;
        emit RowsChanged();
        emit CurrentChanged();
    }
}

void DataTable::NotifyRows()
{
    if (FDisableCount > 0) {
        FStorage->rowsPending = true;
        return;
    }
    // Records the generation views now know of, which OnMasterChanged compares against.
    FStorage->notifiedGeneration = FStorage->linkGeneration;
    emit RowsChanged();
}

void DataTable::NotifyRow(int presentedIndex)
{
    if (FDisableCount > 0) {
        // A single row's change counts as missed rows, replayed as a whole reset.
        FStorage->rowsPending = true;
        return;
    }
    emit RowChanged(presentedIndex);
}

void DataTable::NotifyCurrent()
{
    if (FDisableCount > 0) {
        FStorage->currentPending = true;
        return;
    }
    emit CurrentChanged();
}

// ---- Scoped helpers ----

MasterLinkSuspension::MasterLinkSuspension(DataTable& table)
    : FTable(table), FMaster(table.Master()), FFields(table.MasterFields())
{
    // Remembers the link and detaches; the destructor attaches the same master and fields again,
    // so relinkNeeded stays false and the link returns to the same master row values.
    FTable.SetMaster(nullptr, QString());
}

MasterLinkSuspension::~MasterLinkSuspension()
{
    if (FMaster == nullptr)
        return;
    // A destructor must not throw; a failed reattach leaves the table without a master.
    try {
        FTable.SetMaster(FMaster, FFields);
    } catch (const Error&) {
        // The same link was in force before; it can only fail if the master changed its fields.
    }
}

} // namespace stumpex
