/*
 * A cursor over a table's presented rows, registered with the table's storage for its whole life.
 * It identifies its row by slot and serial and caches that row's position in the storage's order.
 * Every read or move first calls Resolve, which syncs the storage and repairs this cached state.
 * The cursor returns to the first row when the master moved, the row is gone or it has left the
 * range, and holds no row when the range is empty. Moves compare the row before and after, and
 * only the table's own cursor notifies the table. Value readers check the field's number and type,
 * then read from the rows by slot.
 */
#include "platform/table/DataTable.h"

#include "platform/values/Error.h"
#include "platform/table/TableStorage.h"

#include <algorithm>

namespace stumpex {

TableCursor::TableCursor(DataTable& table) : FTable(&table)
{
    // The storage keeps this pointer until the destructor removes it, so a cursor must not outlive
    // its table's storage.
    table.FStorage->cursors.push_back(this);
}

TableCursor::~TableCursor()
{
    if (FTable == nullptr)
        return;
    auto& cursors = FTable->FStorage->cursors;
    cursors.erase(std::remove(cursors.begin(), cursors.end(), this), cursors.end());
}

// This is const but repairs the cached fields. The generation test comes before the liveness test,
// so a master move resets even a cursor whose row is still live. The position is looked up again
// only when the order version changed.
void TableCursor::Resolve() const
{
    DataTable::Storage& s = *FTable->FStorage;
    s.Sync(*FTable);
    if (s.rangeBegin == s.rangeEnd) {
        FLinkGeneration = s.linkGeneration;
        Forget();
        return;
    }
    if (FLinkGeneration != s.linkGeneration) {
        // The master moved: every cursor of the detail starts again at its first row.
        FLinkGeneration = s.linkGeneration;
        LandFirst();
        return;
    }
    if (!s.rows.IsLive(FSlot, FSerial)) {
        LandFirst();
        return;
    }
    if (FOrderVersion != s.orderVersion) {
        FPosition = s.PositionOf(FSlot);
        FOrderVersion = s.orderVersion;
    }
    if (FPosition < s.rangeBegin || FPosition >= s.rangeEnd)
        LandFirst();
}

// Eof and Bof are left to the caller. The position must lie within the order.
void TableCursor::Land(std::size_t position) const
{
    const DataTable::Storage& s = *FTable->FStorage;
    FSlot = s.order[position];
    FSerial = s.rows.Serial(FSlot);
    FPosition = position;
    FOrderVersion = s.orderVersion;
}

void TableCursor::LandFirst() const
{
    Land(FTable->FStorage->rangeBegin);
    FBof = true;
    FEof = false;
}

// A zero serial is the "no row" mark tested by HasCurrent, RecNo, GetBookmark and CurrentSlot.
void TableCursor::Forget() const
{
    FSlot = 0;
    FSerial = 0;
    FPosition = 0;
    FOrderVersion = 0;
    FEof = FBof = true;
}

void TableCursor::Moved(std::uint32_t slot, std::uint64_t serial) const
{
    // Callers capture slot and serial before Resolve, so a repair made by Resolve also counts as a
    // move and notifies.
    if (this == &FTable->Cursor() && (slot != FSlot || serial != FSerial))
        FTable->NotifyCurrent();
}

int TableCursor::RecordCount() const
{
    const DataTable::Storage& s = *FTable->FStorage;
    // This syncs the range without repairing the cursor's own row.
    FTable->FStorage->Sync(*FTable);
    return static_cast<int>(s.rangeEnd - s.rangeBegin);
}

int TableCursor::RecNo() const
{
    Resolve();
    if (FSerial == 0)
        return -1;
    return static_cast<int>(FPosition - FTable->FStorage->rangeBegin);
}

bool TableCursor::HasCurrent() const
{
    Resolve();
    return FSerial != 0;
}

bool TableCursor::Eof() const
{
    Resolve();
    return FEof;
}

bool TableCursor::Bof() const
{
    Resolve();
    return FBof;
}

bool TableCursor::MoveTo(int presentedIndex)
{
    const std::uint32_t slot = FSlot;
    const std::uint64_t serial = FSerial;
    Resolve();
    const DataTable::Storage& s = *FTable->FStorage;
    if (FSerial == 0) {
        Moved(slot, serial);
        return false;
    }
    const auto count = static_cast<int>(s.rangeEnd - s.rangeBegin);
    // Example with 5 rows: index 9 lands on 4, and -2 lands on 0. The method returns false only
    // when there is no row at all.
    const int index = std::clamp(presentedIndex, 0, count - 1);
    Land(s.rangeBegin + static_cast<std::size_t>(index));
    FEof = FBof = false;
    Moved(slot, serial);
    return true;
}

void TableCursor::First()
{
    const std::uint32_t slot = FSlot;
    const std::uint64_t serial = FSerial;
    Resolve();
    if (FSerial != 0)
        LandFirst();
    Moved(slot, serial);
}

void TableCursor::Last()
{
    const std::uint32_t slot = FSlot;
    const std::uint64_t serial = FSerial;
    Resolve();
    if (FSerial != 0) {
        // Last sets Eof at once. Next only sets Eof when a step past the last row is tried, and
        // then stays on that row.
        Land(FTable->FStorage->rangeEnd - 1);
        FEof = true;
        FBof = false;
    }
    Moved(slot, serial);
}

void TableCursor::Next()
{
    const std::uint32_t slot = FSlot;
    const std::uint64_t serial = FSerial;
    Resolve();
    if (FSerial != 0) {
        if (FPosition + 1 < FTable->FStorage->rangeEnd) {
            Land(FPosition + 1);
            FEof = FBof = false;
        } else {
            FEof = true;
        }
    }
    Moved(slot, serial);
}

void TableCursor::Prior()
{
    const std::uint32_t slot = FSlot;
    const std::uint64_t serial = FSerial;
    Resolve();
    if (FSerial != 0) {
        // At the first row the cursor stays put and only Bof is set.
        if (FPosition > FTable->FStorage->rangeBegin) {
            Land(FPosition - 1);
            FEof = FBof = false;
        } else {
            FBof = true;
        }
    }
    Moved(slot, serial);
}

Bookmark TableCursor::GetBookmark() const
{
    Resolve();
    if (FSerial == 0)
        return {};
    return Bookmark{FSlot, FSerial};
}

bool TableCursor::GotoBookmark(const Bookmark& bookmark)
{
    const std::uint32_t slot = FSlot;
    const std::uint64_t serial = FSerial;
    Resolve();
    const DataTable::Storage& s = *FTable->FStorage;
    // A dead bookmark, or a row outside the presented range, leaves the cursor where Resolve put
    // it and returns false.
    if (!s.rows.IsLive(bookmark.Slot, bookmark.Serial)) {
        Moved(slot, serial);
        return false;
    }
    const std::size_t position = s.PositionOf(bookmark.Slot);
    const bool presented = position >= s.rangeBegin && position < s.rangeEnd;
    if (presented) {
        Land(position);
        FEof = FBof = false;
    }
    Moved(slot, serial);
    return presented;
}

std::uint32_t TableCursor::CurrentSlot() const
{
    Resolve();
    if (FSerial == 0)
        throw Error(QStringLiteral("В таблице нет текущей строки."));
    return FSlot;
}

int TableCursor::Field(int field) const
{
    if (field < 0 || field >= FTable->FieldCount())
        throw Error(QStringLiteral("В таблице нет поля номер %1.").arg(field + 1));
    // The number is returned so that checking and reading fit into one expression.
    return field;
}

int TableCursor::Field(int field, FieldType type) const
{
    Field(field);
    const FieldType actual = FTable->Fields()[static_cast<std::size_t>(field)].Type;
    // A whole number reads as a real one as well; any other mismatch is a mistake of the caller.
    if (actual != type && !(type == FieldType::Double && actual == FieldType::Integer))
        throw Error(QStringLiteral("Поле «%1» другого типа.")
                        .arg(FTable->Fields()[static_cast<std::size_t>(field)].Name));
    return field;
}

bool TableCursor::IsNull(int field) const
{
    return FTable->FStorage->rows.IsNull(CurrentSlot(), Field(field));
}

FieldValue TableCursor::Value(int field) const
{
    return FTable->FStorage->rows.Value(CurrentSlot(), Field(field));
}

std::int32_t TableCursor::AsInteger(int field) const
{
    const FieldValue value = FTable->FStorage->rows.Value(CurrentSlot(), Field(field, FieldType::Integer));
    // An empty field reads as 0 here, and the sibling readers give 0.0, Money(), an invalid QDate
    // or false.
    return std::holds_alternative<std::int32_t>(value) ? std::get<std::int32_t>(value) : 0;
}

double TableCursor::AsDouble(int field) const
{
    const FieldValue value = FTable->FStorage->rows.Value(CurrentSlot(), Field(field, FieldType::Double));
    if (std::holds_alternative<std::int32_t>(value))
        return std::get<std::int32_t>(value);
    return std::holds_alternative<double>(value) ? std::get<double>(value) : 0.0;
}

Money TableCursor::AsMoney(int field) const
{
    const FieldValue value = FTable->FStorage->rows.Value(CurrentSlot(), Field(field, FieldType::Money));
    return std::holds_alternative<Money>(value) ? std::get<Money>(value) : Money();
}

QDate TableCursor::AsDate(int field) const
{
    const FieldValue value = FTable->FStorage->rows.Value(CurrentSlot(), Field(field, FieldType::Date));
    return std::holds_alternative<QDate>(value) ? std::get<QDate>(value) : QDate();
}

bool TableCursor::AsBoolean(int field) const
{
    const FieldValue value = FTable->FStorage->rows.Value(CurrentSlot(), Field(field, FieldType::Boolean));
    return std::holds_alternative<bool>(value) && std::get<bool>(value);
}

QString TableCursor::AsText(int field) const
{
    // The current row is required first, so a missing row is reported before a bad field.
    const std::uint32_t slot = CurrentSlot();
    Field(field, FieldType::Text);
    return FTable->FStorage->rows.Text(slot, field);
}

std::int32_t TableCursor::AsInteger(QStringView name) const
{
    return AsInteger(FTable->FieldIndex(name));
}

double TableCursor::AsDouble(QStringView name) const
{
    return AsDouble(FTable->FieldIndex(name));
}

Money TableCursor::AsMoney(QStringView name) const
{
    return AsMoney(FTable->FieldIndex(name));
}

QDate TableCursor::AsDate(QStringView name) const
{
    return AsDate(FTable->FieldIndex(name));
}

bool TableCursor::AsBoolean(QStringView name) const
{
    return AsBoolean(FTable->FieldIndex(name));
}

QString TableCursor::AsText(QStringView name) const
{
    return AsText(FTable->FieldIndex(name));
}

RowValues TableCursor::CurrentValues() const
{
    const std::uint32_t slot = CurrentSlot();
    const TableRows& rows = FTable->FStorage->rows;
    RowValues values(FTable->FieldCount());
    for (int field = 0; field < values.Count(); ++field)
        values.Set(field, rows.Value(slot, field));
    return values;
}

FieldValue TableCursor::ValueAt(int presentedIndex, int field) const
{
    const DataTable::Storage& s = *FTable->FStorage;
    // RecordCount syncs the storage, so the range and order read below are current. The cursor
    // itself does not move.
    const int count = RecordCount();
    if (presentedIndex < 0 || presentedIndex >= count)
        throw Error(QStringLiteral("В таблице нет строки номер %1.").arg(presentedIndex + 1));
    return s.rows.Value(s.order[s.rangeBegin + static_cast<std::size_t>(presentedIndex)], Field(field));
}

void TableCursor::ValuesAt(int presentedIndex, RowValues& values) const
{
    const DataTable::Storage& s = *FTable->FStorage;
    const int count = RecordCount();
    if (presentedIndex < 0 || presentedIndex >= count)
        throw Error(QStringLiteral("В таблице нет строки номер %1.").arg(presentedIndex + 1));
    // A row of the wrong size is replaced, so a caller can reuse one RowValues for every row it
    // reads.
    if (values.Count() != FTable->FieldCount())
        values = FTable->NewRow();
    const std::uint32_t slot = s.order[s.rangeBegin + static_cast<std::size_t>(presentedIndex)];
    for (int field = 0; field < values.Count(); ++field)
        values.Set(field, s.rows.Value(slot, field));
}

} // namespace stumpex
