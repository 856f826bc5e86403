#pragma once

#include "data/CatalogSchemas.h"
#include "data/CatalogText.h"
#include "platform/table/DataTable.h"
#include "platform/table/TableFile.h"

#include <QDir>
#include <QString>
#include <QStringList>

#include <memory>

namespace stumpex::test {

// Writes a catalog file into the folder from lines in the catalog text shape ("1;Имя;").
inline void WriteCatalog(const QString& folder, Catalog catalog, QStringView lines)
{
    const auto table = MakeCatalogTable(catalog);
    CatalogText::Read(*table, lines, QStringLiteral("fixture"));
    QDir().mkpath(folder);
    TableFile::Save(*table, QDir(folder).filePath(SchemaOf(catalog).FileName));
}

// The rows a cursor presents, as their text-export lines, in the order presented.
inline QStringList ShownLines(DataTable& table)
{
    QStringList lines;
    TableCursor cursor(table);
    for (cursor.First(); !cursor.Eof(); cursor.Next())
        lines.append(CatalogText::ExportLine(cursor));
    return lines;
}

// The three location catalogs linked and ordered as the catalogs module links them.
struct LocationTables
{
    LocationTables()
        : GPLHO(MakeCatalogTable(Catalog::GPLHO)), Forestry(MakeCatalogTable(Catalog::Forestry)),
          SubForestry(MakeCatalogTable(Catalog::SubForestry))
    {
        Forestry->SetIndexFieldNames(SchemaOf(Catalog::Forestry).IndexFieldNames);
        Forestry->SetMaster(&GPLHO->Cursor(), SchemaOf(Catalog::Forestry).MasterFields);
        SubForestry->SetIndexFieldNames(SchemaOf(Catalog::SubForestry).IndexFieldNames);
        SubForestry->SetMaster(&Forestry->Cursor(), SchemaOf(Catalog::SubForestry).MasterFields);
    }
    ~LocationTables()
    {
        SubForestry->SetMaster(nullptr, {});
        Forestry->SetMaster(nullptr, {});
    }
    LocationTables(const LocationTables&) = delete;
    LocationTables& operator=(const LocationTables&) = delete;

    std::unique_ptr<DataTable> GPLHO;
    std::unique_ptr<DataTable> Forestry;
    std::unique_ptr<DataTable> SubForestry;
};

} // namespace stumpex::test
