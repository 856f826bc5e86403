#include "platform/table/TableAppender.h"

#include "platform/table/TableStorage.h"
#include "platform/values/Error.h"

#include <limits>

namespace stumpex {

TableAppender::TableAppender(DataTable& table, std::size_t expectedRows)
    : FTable(table), FRows(table.FStorage->rows)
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

} // namespace stumpex
