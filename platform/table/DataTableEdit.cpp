// Editing a table through a buffer: the state machine behind the grids' cell editing and the
// navigator bar. The rows themselves only ever change through Append, Overwrite and Delete.
#include "platform/table/DataTable.h"
#include "platform/table/TableScan.h"
#include "platform/text/TextCodec.h"
#include "platform/values/Error.h"

#include <algorithm>

namespace stumpex {

namespace {

// A zero serial marks an empty bookmark, so an empty bookmark never matches any row, not even
// another empty bookmark.
bool SameRow(const Bookmark& a, const Bookmark& b)
{
    return a.Serial != 0 && a.Slot == b.Slot && a.Serial == b.Serial;
}

} // namespace

// Gives the presented index of the row the buffer stands for. During Insert it is the index just
// past the last presented row. During Edit it is the cursor's index, but only while the cursor
// still stands on the edited row; otherwise, and while browsing, it is -1.
int DataTable::EditRowIndex() const
{
    switch (FState) {
    case TableState::Insert:
        return FCursor->RecordCount();
    case TableState::Edit:
        return SameRow(FEditBookmark, FCursor->GetBookmark()) ? FCursor->RecNo() : -1;
    case TableState::Browse:
        break;
    }
    return -1;
}

// A second call while editing keeps the buffer as it is. Otherwise the current row's values are
// copied into the buffer, and its bookmark is kept so that Post can find the row again.
void DataTable::Edit()
{
    if (Editing())
        return;
    TableCursor& cursor = *FCursor;
    if (!cursor.HasCurrent())
        throw Error(QStringLiteral("Нет строки, которую можно изменить."));
    FEditRow = cursor.CurrentValues();
    FEditBookmark = cursor.GetBookmark();
    FModified = false;
    FState = TableState::Edit;
    emit StateChanged();
}

void DataTable::Insert()
{
    // A pending edit is settled first: it is posted if modified, or dropped if not. If that post
    // fails, Insert throws before a new buffer is started.
    CheckBrowseMode();
    RowValues row = NewRow();
    // A new row of a detail belongs to the master's current row, or the detail would not show it.
    if (FMaster != nullptr && FMaster->HasCurrent()) {
        const DataTable& master = FMaster->Table();
        // The names are separated by ';' and trimmed, and empty entries are skipped, so "Code;
        // Year;" sets two fields.
        for (const QStringView name : QStringView(FMasterFieldNames).split(u';')) {
            const QStringView trimmed = name.trimmed();
            if (!trimmed.isEmpty())
                row.Set(FieldIndex(trimmed), FMaster->Value(master.FieldIndex(trimmed)));
        }
    }
    FEditRow = std::move(row);
    // An inserted row has no stored row yet, and EditRowIndex never reads the bookmark in Insert.
    FEditBookmark = {};
    FModified = false;
    FState = TableState::Insert;
    emit StateChanged();
}

const RowValues& DataTable::EditValues() const
{
    if (!Editing())
        throw Error(QStringLiteral("Строка таблицы сейчас не изменяется."));
    return FEditRow;
}

// Each check runs before the buffer is touched, so a refused value leaves both the buffer and
// FModified unchanged.
void DataTable::SetEditValue(int field, FieldValue value)
{
    if (!Editing())
        throw Error(QStringLiteral("Строка таблицы сейчас не изменяется."));
    if (field < 0 || field >= FieldCount())
        throw Error(QStringLiteral("В таблице нет поля номер %1.").arg(field));
    const FieldDef& def = FFields[static_cast<std::size_t>(field)];
    // Integers are welcome in a real field; otherwise the value must be of the field's own type.
    if (const auto* integer = std::get_if<std::int32_t>(&value); integer && def.Type == FieldType::Double)
        value = static_cast<double>(*integer);
    // Index 0 is the empty value and fits any field. Any other index is compared with the numeric
    // FieldType, so the enum order must match the order of FieldValue's alternatives.
    const auto kind = value.index();
    if (kind != 0 && kind != static_cast<std::size_t>(def.Type))
        throw Error(QStringLiteral("Значение поля «%1» другого типа.").arg(def.Name));
    // The length is counted in UTF-16 units, so a character outside the basic plane counts as two.
    if (const auto* text = std::get_if<QString>(&value); text && text->size() > def.Size)
        throw Error(QStringLiteral("В поле «%1» помещается не больше %2 знаков, а введено %3.")
                        .arg(def.Name)
                        .arg(def.Size)
                        .arg(text->size()));
    if (const auto* text = std::get_if<QString>(&value); text && def.Windows1251Only) {
        const auto lacking = std::find_if_not(text->begin(), text->end(), Windows1251Holds);
        if (lacking != text->end()) {
            // A character beyond the basic plane is two halves, neither of which the code page has.
            const qsizetype at = lacking - text->begin();
            // A high surrogate followed by another unit is shown with that unit, so the message
            // names the whole character. A lone final half is shown alone.
            const qsizetype length = lacking->isHighSurrogate() && at + 1 < text->size() ? 2 : 1;
            throw Error(QStringLiteral("В поле «%1» введен знак «%2», которого нет в кодировке Windows-1251: в "
                                       "документе и в выгрузке он стал бы знаком «?».")
                            .arg(def.Name, text->mid(at, length)));
        }
    }
    if (const auto* integer = std::get_if<std::int32_t>(&value);
        integer && (*integer < def.Lowest || *integer > def.Highest))
        throw Error(QStringLiteral("Значение поля «%1» должно быть от %2 до %3, а введено %4.")
                        .arg(def.Name)
                        .arg(def.Lowest)
                        .arg(def.Highest)
                        .arg(*integer));
    if (const auto* date = std::get_if<QDate>(&value); date && !date->isValid())
        throw Error(QStringLiteral("В поле «%1» введена несуществующая дата.").arg(def.Name));
    FEditRow.Set(field, std::move(value));
    FModified = true;
    // Only the edited row is repainted when it is shown; otherwise every row is refreshed.
    const int shown = EditRowIndex();
    if (shown >= 0)
        NotifyRow(shown);
    else
        NotifyRows();
}

// Every named field is checked before the set is replaced, so a non-integer field leaves the
// previous set in place.
void DataTable::SetUniqueFields(const QString& names)
{
    std::vector<int> fields = ParseFieldNames(names);
    for (const int field : fields) {
        if (FFields[static_cast<std::size_t>(field)].Type != FieldType::Integer)
            throw Error(QStringLiteral("Поле «%1» не целое: его значения не проверяются на повтор.")
                            .arg(FFields[static_cast<std::size_t>(field)].Name));
    }
    FUniqueFields = std::move(fields);
}

void DataTable::CheckUnique()
{
    // With no unique fields there is nothing to check. An empty value in any unique field skips
    // the check entirely.
    if (FUniqueFields.empty())
        return;
    std::vector<std::int32_t> key;
    for (const int field : FUniqueFields) {
        const auto* value = std::get_if<std::int32_t>(&FEditRow.Value(field));
        if (!value)
            return;
        key.push_back(*value);
    }
    // The edited row still holds its old values: when they are the buffer's, it is one of the
    // rows that match, and no other may.
    int allowed = 0;
    if (FState == TableState::Edit) {
        // A separate cursor is used so that the table's own cursor does not move and does not
        // notify the views.
        TableCursor edited(*this);
        if (edited.GotoBookmark(FEditBookmark)) {
            allowed = 1;
            for (std::size_t i = 0; i < key.size() && allowed == 1; ++i) {
                if (edited.IsNull(FUniqueFields[i]) || edited.AsInteger(FUniqueFields[i]) != key[i])
                    allowed = 0;
            }
        }
    }
    const TableCursor all(*this);
    TableScan row = TableScan::EveryRow(all);
    int matches = 0;
    while (row.Next()) {
        bool same = true;
        for (std::size_t i = 0; i < key.size() && same; ++i)
            same = !row.IsNull(FUniqueFields[i]) && row.Integer(FUniqueFields[i]) == key[i];
        if (same && ++matches > allowed) {
            QStringList values;
            for (std::size_t i = 0; i < key.size(); ++i)
                values << QStringLiteral("«%1» %2").arg(FFields[static_cast<std::size_t>(FUniqueFields[i])].Name).arg(key[i]);
            throw Error(QStringLiteral("Строка с %1 в таблице уже есть: код не может повторяться.")
                            .arg(values.join(QStringLiteral(", "))));
        }
    }
}

void DataTable::Post()
{
    if (!Editing())
        return;
    // The duplicate check runs before anything is cleared, so a refusal leaves the table editing
    // with its buffer intact.
    CheckUnique();
    const TableState state = FState;
    RowValues row = std::move(FEditRow);
    const Bookmark edited = FEditBookmark;
    // Browsing again before writing: the writes below drop any edit in progress.
    FState = TableState::Browse;
    FModified = false;
    FEditRow = RowValues();
    FEditBookmark = {};
    if (state == TableState::Insert) {
        Append(row);
    } else if (FCursor->GotoBookmark(edited)) {
        Overwrite(row);
    } else {
        NotifyRows();
        emit StateChanged();
        throw Error(QStringLiteral("Изменённая строка больше не показана в таблице; изменения отменены."));
    }
    emit StateChanged();
}

void DataTable::Cancel()
{
    // Cancel never writes and never checks uniqueness.
    DropEdit();
}

void DataTable::CheckBrowseMode()
{
    if (!Editing())
        return;
    // An unmodified edit is dropped rather than posted, so it skips the duplicate check. Post may
    // throw, which leaves the table editing.
    if (FModified)
        Post();
    else
        Cancel();
}

void DataTable::DropEdit()
{
    if (!Editing())
        return;
    // This is read before the state is cleared, because EditRowIndex depends on FState and the
    // bookmark.
    const int shown = EditRowIndex();
    const TableState state = FState;
    FState = TableState::Browse;
    FModified = false;
    FEditRow = RowValues();
    FEditBookmark = {};
    // A row being inserted was never a row of the table: the views take it away on StateChanged.
    if (state == TableState::Edit) {
        if (shown >= 0)
            NotifyRow(shown);
        else
            NotifyRows();
    }
    emit StateChanged();
}

} // namespace stumpex
