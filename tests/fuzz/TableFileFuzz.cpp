// Feeds arbitrary bytes to the table file reader. Besides the sanitizers' own findings it stops
// when a table that was read does not write and read back the same, when the rows under an
// order by a real number and a text are not in order (NaN, -0 and empty values included), or
// when a master link presents a row of another master row.
#include "FuzzCheck.h"
#include "platform/table/DataTable.h"
#include "platform/values/Error.h"
#include "platform/table/TableFile.h"

#include <QBuffer>
#include <QByteArray>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

using namespace stumpex;
using namespace Qt::StringLiterals;

namespace {

std::vector<FieldDef> Fields()
{
    return {{u"ID"_s, FieldType::Integer},    {u"Name"_s, FieldType::Text, 20},
            {u"Volume"_s, FieldType::Double}, {u"Cost"_s, FieldType::Money},
            {u"Issued"_s, FieldType::Date},   {u"HasValue"_s, FieldType::Boolean}};
}

bool Load(DataTable& table, const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    try {
        TableFile::Load(table, buffer, u"fuzz.cds"_s);
        return true;
    } catch (const Error& error) {
        Check(!error.Message().isEmpty());
        return false;
    }
}

QByteArray Save(DataTable& table)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    TableFile::Save(table, buffer);
    return buffer.data();
}

// -1, 0 or 1 as the table orders two real numbers: empty first, NaN last, -0 equal to 0.
int CompareVolumes(const FieldValue& a, const FieldValue& b)
{
    const bool emptyA = std::holds_alternative<std::monostate>(a);
    const bool emptyB = std::holds_alternative<std::monostate>(b);
    if (emptyA || emptyB)
        return static_cast<int>(emptyB) - static_cast<int>(emptyA);
    const double x = std::get<double>(a);
    const double y = std::get<double>(b);
    if (std::isnan(x) || std::isnan(y))
        return static_cast<int>(std::isnan(x)) - static_cast<int>(std::isnan(y));
    return x < y ? -1 : (y < x ? 1 : 0);
}

void CheckOrder(const DataTable& table)
{
    const TableCursor& cursor = table.Cursor();
    for (int row = 1; row < cursor.RecordCount(); ++row)
        Check(CompareVolumes(cursor.ValueAt(row - 1, 2), cursor.ValueAt(row, 2)) <= 0);
}

// Links the rows to a master holding the first ids read: each master row presents exactly the
// rows of its id, and deleting one of them deletes one row.
void CheckLink(DataTable& lines)
{
    std::vector<FieldValue> ids;
    for (int row = 0; row < lines.Cursor().RecordCount(); ++row)
        ids.push_back(lines.Cursor().ValueAt(row, 0));
    DataTable master({{u"ID"_s, FieldType::Integer}});
    for (std::size_t row = 0; row < ids.size() && row < 4; ++row) {
        RowValues values = master.NewRow();
        values.Set(0, ids[row]);
        master.Append(values);
    }
    lines.SetMaster(&master.Cursor(), u"ID"_s);
    for (master.Cursor().First(); !master.Cursor().Eof(); master.Cursor().Next()) {
        const FieldValue id = master.Cursor().Value(0);
        const auto expected = std::count(ids.begin(), ids.end(), id);
        Check(lines.Cursor().RecordCount() == expected);
        for (int row = 0; row < lines.Cursor().RecordCount(); ++row)
            Check(lines.Cursor().ValueAt(row, 0) == id);
        if (lines.Cursor().HasCurrent()) {
            const int total = lines.TotalCount();
            lines.Delete();
            Check(lines.TotalCount() == total - 1);
            ids.erase(std::find(ids.begin(), ids.end(), id));
        }
    }
    lines.SetMaster(nullptr, QString());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

    DataTable table(Fields());
    table.SetIndexFieldNames(u"Volume;Name"_s);
    const bool loaded = Load(table, bytes);
    CheckOrder(table);
    if (!loaded)
        return 0;

    // What was read writes and reads back the same, whatever order the reader keeps.
    const QByteArray saved = Save(table);
    DataTable again(Fields());
    again.SetIndexFieldNames(u"Volume;Name"_s);
    Check(Load(again, saved));
    Check(again.TotalCount() == table.TotalCount());
    Check(Save(again) == saved);

    CheckLink(table);
    return 0;
}
