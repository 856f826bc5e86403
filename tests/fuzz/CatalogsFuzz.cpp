// The seven catalogs as the program loads them: the catalogs module reads every catalog file of
// the program folder into a table of its real schema and links associations, enterprises and
// districts master to detail. The first byte of an input picks the catalog whose file the rest of
// the input replaces; the other six are the shipped ones. Whatever the file holds, the module is
// made (a catalog that fails to load is told, the others load), every detail shows exactly the rows
// of its master's current row, and what a catalog holds saves and reads back the same.
#include "FuzzCheck.h"
#include "data/CatalogSchemas.h"
#include "data/CatalogText.h"
#include "data/ForestryItems.h"
#include "platform/table/TableFile.h"
#include "platform/text/MessageBoxes.h"
#include "platform/values/Error.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <array>
#include <map>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

using namespace stumpex;
using namespace Qt::StringLiterals;

namespace {

// The values of a row's key fields (at most two): each the number, or nothing when the field is empty.
using RowKey = std::array<std::optional<std::int32_t>, 2>;
using KeyCounts = std::map<RowKey, int>;

std::unique_ptr<QTemporaryDir> ProgramDir;
std::unique_ptr<QTemporaryDir> CopiesDir;
std::array<QByteArray, 7> Shipped;
// The shipped catalogs read on their own, and the rows of enterprises and districts by their
// masters' keys: made once, since six of the seven are the same in every run.
std::array<std::unique_ptr<DataTable>, 7> ShippedAlone;
KeyCounts ShippedEnterprisesOf;
KeyCounts ShippedDistrictsOf;
int Messages = 0;

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    Check(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    Check(file.write(bytes) == bytes.size());
}

QByteArray Saved(DataTable& table)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    TableFile::Save(table, buffer);
    return buffer.data();
}

// The rows of a catalog read on their own, without any link: what a detail must show is counted here.
std::unique_ptr<DataTable> LoadAlone(Catalog catalog, const QByteArray& bytes, bool& loaded)
{
    auto table = MakeCatalogTable(catalog);
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    loaded = true;
    try {
        TableFile::Load(*table, buffer, u"fuzz.cds"_s);
    } catch (const Error&) {
        loaded = false;
    }
    return table;
}

std::optional<std::int32_t> KeyValue(const FieldValue& value)
{
    const auto* number = std::get_if<std::int32_t>(&value);
    return number ? std::optional<std::int32_t>(*number) : std::nullopt;
}

std::vector<int> FieldIndexes(const DataTable& table, const QStringList& fields)
{
    std::vector<int> indexes;
    for (const QString& field : fields)
        indexes.push_back(table.FieldIndex(field));
    return indexes;
}

RowKey KeyOf(const TableCursor& cursor, const std::vector<int>& indexes)
{
    RowKey key;
    for (std::size_t i = 0; i < indexes.size(); ++i)
        key[i] = KeyValue(cursor.Value(indexes[i]));
    return key;
}

// How many rows of a catalog read on its own carry each value of the key fields.
KeyCounts CountByKey(DataTable& all, const QStringList& fields)
{
    const std::vector<int> indexes = FieldIndexes(all, fields);
    KeyCounts counts;
    const TableCursor& cursor = all.Cursor();
    for (int row = 0; row < cursor.RecordCount(); ++row) {
        RowKey key;
        for (std::size_t i = 0; i < indexes.size(); ++i)
            key[i] = KeyValue(cursor.ValueAt(row, indexes[i]));
        ++counts[key];
    }
    return counts;
}

// Every row the detail shows belongs to the master's current row, and none of them is missing.
void CheckDetail(DataTable& detail, const KeyCounts& counts, const TableCursor& master, const QStringList& fields)
{
    const RowKey key = KeyOf(master, FieldIndexes(master.Table(), fields));
    const std::vector<int> indexes = FieldIndexes(detail, fields);
    TableCursor shown(detail);
    for (shown.First(); !shown.Eof(); shown.Next())
        Check(KeyOf(shown, indexes) == key);
    const auto found = counts.find(key);
    Check(shown.RecordCount() == (found == counts.end() ? 0 : found->second));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SetMessageHandlerForTesting([](const MessageRequest&) {
        ++Messages;
        return MessageButton::Ok;
    });
    ProgramDir = std::make_unique<QTemporaryDir>();
    CopiesDir = std::make_unique<QTemporaryDir>();
    Check(ProgramDir->isValid() && CopiesDir->isValid());
    // The shipped catalogs, made from their readable sources as the build makes them.
    const QDir sources(QStringLiteral(STUMPEX_CATALOG_SOURCES));
    for (const CatalogSchema& schema : CatalogSchemas()) {
        const auto table = MakeCatalogTable(schema.Id);
        QByteArray text = CatalogText::ReadFile(sources.filePath(schema.SourceName));
        if (text.startsWith("\xEF\xBB\xBF"))
            text.remove(0, 3);
        CatalogText::Read(*table, QString::fromUtf8(text), schema.SourceName);
        Shipped[static_cast<std::size_t>(schema.Id)] = Saved(*table);
        WriteFile(ProgramDir->filePath(schema.FileName), Shipped[static_cast<std::size_t>(schema.Id)]);
    }
    for (const CatalogSchema& schema : CatalogSchemas()) {
        const auto i = static_cast<std::size_t>(schema.Id);
        bool loaded = true;
        ShippedAlone[i] = LoadAlone(schema.Id, Shipped[i], loaded);
        Check(loaded);
    }
    ShippedEnterprisesOf = CountByKey(*ShippedAlone[1], {u"GPLHOID"_s});
    ShippedDistrictsOf = CountByKey(*ShippedAlone[2], {u"GPLHOID"_s, u"ForestryID"_s});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const auto chosen = static_cast<std::size_t>(data[0] % 7);
    const CatalogSchema& schema = CatalogSchemas()[chosen];
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    const QString file = ProgramDir->filePath(schema.FileName);
    WriteFile(file, bytes);

    // The chosen catalog read on its own; the others are the shipped ones, read once.
    bool chosenLoads = true;
    const std::unique_ptr<DataTable> chosenAlone = LoadAlone(schema.Id, bytes, chosenLoads);
    const auto alone = [&](std::size_t i) -> DataTable& { return i == chosen ? *chosenAlone : *ShippedAlone[i]; };

    Messages = 0;
    {
        TDMForestry module(ProgramDir->path(), ProgramDir->filePath(u"none.ini"_s));
        // A catalog that does not load is told, once for all of them.
        Check(Messages == (chosenLoads ? 0 : 1));
        Check(module.ForestryTable().Master() == &module.GPLHOTable().Cursor());
        Check(module.SubForestryTable().Master() == &module.ForestryTable().Cursor());
        Check(module.SpicesCloned().RecordCount() == module.SpicesTable().TotalCount());
        for (const CatalogSchema& each : CatalogSchemas()) {
            const auto i = static_cast<std::size_t>(each.Id);
            // Rows read before a damage stay in the module as they do alone.
            Check(module.Table(each.Id).TotalCount() == alone(i).TotalCount());
        }

        // Walk a few associations and, under each, a few enterprises: the links show exactly their rows.
        const KeyCounts enterprisesOf =
            chosen == 1 ? CountByKey(alone(1), {u"GPLHOID"_s}) : ShippedEnterprisesOf;
        const KeyCounts districtsOf =
            chosen == 2 ? CountByKey(alone(2), {u"GPLHOID"_s, u"ForestryID"_s}) : ShippedDistrictsOf;
        TableCursor& associations = module.GPLHOTable().Cursor();
        TableCursor& enterprises = module.ForestryTable().Cursor();
        int walked = 0;
        for (associations.First(); !associations.Eof() && walked < 16; associations.Next(), ++walked) {
            CheckDetail(module.ForestryTable(), enterprisesOf, associations, {u"GPLHOID"_s});
            Check(module.ForestryIsEmpty() == enterprises.IsEmpty());
            int inner = 0;
            for (enterprises.First(); !enterprises.Eof() && inner < 8; enterprises.Next(), ++inner)
                CheckDetail(module.SubForestryTable(), districtsOf, enterprises, {u"GPLHOID"_s, u"ForestryID"_s});
        }

        // What the catalog holds saves and reads back to the same rows. Now and then through the
        // copy the catalog viewer saves: a file that replaces another is synced to the disk, which
        // takes far longer than everything else here.
        DataTable& table = module.Table(schema.Id);
        static unsigned calls = 0;
        QByteArray copied;
        if (calls++ % 256 == 0) {
            module.SaveTable(table, CopiesDir->path());
            QFile copy(TDMForestry::TableCopyPath(table, CopiesDir->path()));
            Check(copy.open(QIODevice::ReadOnly));
            copied = copy.readAll();
        } else {
            copied = Saved(table);
        }
        bool reloaded = true;
        const auto again = LoadAlone(schema.Id, copied, reloaded);
        Check(reloaded);
        Check(again->TotalCount() == table.TotalCount());
        Check(Saved(*again) == copied);
    }
    WriteFile(file, Shipped[chosen]);
    return 0;
}
