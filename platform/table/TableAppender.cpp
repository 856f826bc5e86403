#include "platform/table/TableAppender.h"

#include "platform/table/TableStorage.h"
#include "platform/values/Error.h"

#include <bit>
#include <cstring>
#include <limits>

namespace stumpex {

namespace {

// A cheap hash of a short run of bytes: its length and, in two loads that may overlap, its first
// and its last eight bytes (four, or single bytes, when it is shorter).
std::uint32_t HashOf(const char* bytes, std::size_t size)
{
    std::uint64_t head = 0;
    std::uint64_t tail = 0;
    if (size >= 8) {
        std::memcpy(&head, bytes, sizeof head);
        std::memcpy(&tail, bytes + size - 8, sizeof tail);
    } else if (size >= 4) {
        std::uint32_t first = 0;
        std::uint32_t last = 0;
        std::memcpy(&first, bytes, sizeof first);
        std::memcpy(&last, bytes + size - 4, sizeof last);
        head = first;
        tail = last;
    } else if (size > 0) {
        const auto byte = [bytes](std::size_t at) { return std::uint64_t{static_cast<unsigned char>(bytes[at])}; };
        head = byte(0) | byte(size / 2) << 8 | byte(size - 1) << 16;
    }
    const std::uint64_t hash = head * 0x9E3779B97F4A7C15ULL ^ (tail + size) * 0xC2B2AE3D27D4EB4FULL;
    return static_cast<std::uint32_t>(hash >> 32) ^ static_cast<std::uint32_t>(hash);
}

} // namespace

TableAppender::TableAppender(DataTable& table, std::size_t expectedRows)
    : FTable(table), FRows(table.FStorage->rows), FKnown(table.FFields.size())
{
    // As Append does, an edit in progress is dropped before any row comes in.
    FTable.DropEdit();
    // A table has at most 64 fields, one bit each in the row masks.
    for (std::size_t i = 0; i < FTable.FFields.size(); ++i)
        FFieldsOf[static_cast<std::size_t>(FTable.FFields[i].Type)] |= std::uint64_t{1} << i;
    DataTable::Storage& s = *FTable.FStorage;
    // As for a single append: the link is brought up to date first, so that a move of the master
    // seen later does not take the cursor back to the first row.
    s.SyncLink(FTable);
    s.rows.Reserve(expectedRows);
    s.pending.reserve(s.pending.size() + expectedRows);
}

TableAppender::~TableAppender()
{
    // A row left unfinished was never stored.
    if (!FAppended)
        return;
    FTable.Appended(FLast);
}

void TableAppender::BeginRow()
{
    DataTable::Storage& s = *FTable.FStorage;
    if (FOpen)
        throw Error(QStringLiteral("Предыдущая строка таблицы не завершена."));
    if (s.rows.SlotCount() >= static_cast<std::uint32_t>(std::numeric_limits<int>::max()))
        throw Error(QStringLiteral("В таблице нет места для новой строки."));
    s.rows.StartRow();
    FOpen = true;
}

void TableAppender::Refuse(int field) const
{
    if (!FOpen)
        throw Error(QStringLiteral("Строка таблицы не начата."));
    if (field < 0 || field >= FTable.FieldCount())
        throw Error(QStringLiteral("В таблице нет поля номер %1.").arg(field));
    throw Error(QStringLiteral("Значение поля «%1» другого типа.")
                    .arg(FTable.FFields[static_cast<std::size_t>(field)].Name));
}

bool TableAppender::SetKnownText(int field, QByteArrayView stored)
{
    FNewPlace = nullptr;
    if (stored.isEmpty()) {
        FRows.SetWord(field, 0);
        return true;
    }
    const auto size = static_cast<std::size_t>(stored.size());
    if (size > KnownText::MostBytes)
        return false;
    auto& known = FKnown[static_cast<std::size_t>(field)];
    if (!known) [[unlikely]]
        known = std::make_unique<KnownTexts>();
    const std::uint32_t hash = HashOf(stored.data(), size);
    KnownText& entry = (*known)[hash >> 26];
    if (entry.size == size && entry.hash == hash && std::memcmp(entry.bytes.data(), stored.data(), size) == 0) {
        FRows.SetWord(field, entry.reference);
        return true;
    }
    FNewPlace = &entry;
    FNewHash = hash;
    return false;
}

void TableAppender::SetNewText(int field, QByteArrayView stored, QStringView decoded)
{
    const std::uint32_t reference = FRows.StoreText(field, decoded);
    FRows.SetWord(field, reference);
    if (FNewPlace == nullptr)
        return;
    KnownText& entry = *FNewPlace;
    FNewPlace = nullptr;
    entry.hash = FNewHash;
    entry.reference = reference;
    entry.size = static_cast<std::size_t>(stored.size());
    std::memcpy(entry.bytes.data(), stored.data(), entry.size);
}

void TableAppender::EndRow()
{
    if (!FOpen)
        throw Error(QStringLiteral("Строка таблицы не начата."));
    DataTable::Storage& s = *FTable.FStorage;
    const std::uint32_t slot = s.rows.FinishRow();
    s.Pend(slot, s.rows.StagedWords(), s.rows.StagedNulls());
    ++s.dataVersion;
    s.NoteAdded(s.rows.StagedWords(), s.rows.StagedNulls());
    FOpen = false;
    FAppended = true;
    FLast = slot;
}

void TableAppender::CopyRow(const TableScan& row)
{
    BeginRow();
    // A scanned word is the stored word of its field (a text's is its place in the other table),
    // so every field but a text is copied as it stands.
    const std::uint64_t texts = FFieldsOf[static_cast<std::size_t>(FieldType::Text)];
    const std::size_t fields = FTable.FFields.size();
    const std::uint64_t all = fields >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << fields) - 1;
    for (std::uint64_t given = ~row.FNulls & all; given != 0; given &= given - 1) {
        const int field = std::countr_zero(given);
        if ((texts >> field & 1U) != 0)
            FRows.SetText(field, row.Text(field));
        else
            FRows.SetWord(field, row.Word(field));
    }
    EndRow();
}

} // namespace stumpex
