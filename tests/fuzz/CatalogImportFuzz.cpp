// Arbitrary bytes as a catalog import file and as a catalog text source: the location import into
// three linked catalogs, the forest-type import and the text reader of every catalog. A reader may
// fail with Error only, and then must leave its tables as they were; an import that succeeds must
// count exactly the rows it added.
#include "data/CatalogSchemas.h"
#include "data/CatalogText.h"
#include "data/ImportCatalogs.h"
#include "platform/table/DataTable.h"
#include "platform/values/Error.h"
#include "platform/text/TextCodec.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

using namespace stumpex;

namespace {

int AllRows(DataTable& table)
{
    return table.TotalCount();
}

void ImportLocations(const QByteArray& bytes)
{
    const auto associations = MakeCatalogTable(Catalog::GPLHO);
    const auto enterprises = MakeCatalogTable(Catalog::Forestry);
    const auto districts = MakeCatalogTable(Catalog::SubForestry);
    enterprises->SetIndexFieldNames(SchemaOf(Catalog::Forestry).IndexFieldNames);
    enterprises->SetMaster(&associations->Cursor(), SchemaOf(Catalog::Forestry).MasterFields);
    districts->SetIndexFieldNames(SchemaOf(Catalog::SubForestry).IndexFieldNames);
    districts->SetMaster(&enterprises->Cursor(), SchemaOf(Catalog::SubForestry).MasterFields);
    CatalogText::Read(*associations, u"9;Прежнее;", QStringLiteral("seed"));

    TImportCatalogs importer(*associations, *enterprises, *districts);
    try {
        importer.LoadFromBytes(bytes, QStringLiteral("fuzz.txt"));
    } catch (const Error&) {
        if (AllRows(*associations) != 1 || AllRows(*enterprises) != 0 || AllRows(*districts) != 0)
            __builtin_trap();
    }
    if (enterprises->Master() != &associations->Cursor() || districts->Master() != &enterprises->Cursor())
        __builtin_trap();
    if (importer.GPLHOCount() > 0 && AllRows(*associations) != importer.GPLHOCount())
        __builtin_trap();
    if (importer.ForestryCount() > 0 && AllRows(*enterprises) != importer.ForestryCount())
        __builtin_trap();
    if (importer.SubForestryCount() != AllRows(*districts))
        __builtin_trap();
    // The shown rows of the detail tables stay within what they hold.
    for (associations->Cursor().First(); !associations->Cursor().Eof(); associations->Cursor().Next())
        if (enterprises->Cursor().RecordCount() > AllRows(*enterprises))
            __builtin_trap();
    districts->SetMaster(nullptr, {});
    enterprises->SetMaster(nullptr, {});
}

void ReadForestTypes(const QString& text)
{
    try {
        const auto lines = ReadForestTypeImport(text, QStringLiteral("fuzz.txt"));
        if (static_cast<qsizetype>(lines.size()) != CatalogText::SplitLines(text).size())
            __builtin_trap();
    } catch (const Error&) {
    }
}

void ReadCatalogSources(const QString& text)
{
    for (const CatalogSchema& schema : CatalogSchemas()) {
        const auto table = MakeCatalogTable(schema.Id);
        try {
            CatalogText::Read(*table, text, QStringLiteral("fuzz.txt"));
        } catch (const Error&) {
            if (table->TotalCount() != 0)
                __builtin_trap();
            continue;
        }
        // What was read goes out again as lines of the same shape.
        TableCursor cursor(*table);
        for (cursor.First(); !cursor.Eof(); cursor.Next())
            if (!CatalogText::ExportLine(cursor).endsWith(u';'))
                __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    ImportLocations(bytes);
    const QString text = DecodeText(bytes).text;
    ReadForestTypes(text);
    ReadCatalogSources(text);
    return 0;
}
