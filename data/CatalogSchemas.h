#pragma once

#include "platform/table/DataTable.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace stumpex {

// The seven reference catalogs, in the order they are loaded.
enum class Catalog
{
    GPLHO,
    Forestry,
    SubForestry,
    Spices,
    CutNames,
    ForestType,
    ForestCategory
};

// Everything that describes one catalog: the module, the build tool that makes the shipped
// files and the tests all take it from here, so the three can't drift apart.
struct CatalogSchema
{
    Catalog Id = Catalog::GPLHO;
    QString TableName;  // "GPLHOTable": the table's object name and the name of its copies (".cds1")
    QString FileName;   // "GPLHOTable.cds" in the program folder
    QString SourceName; // "GPLHO.txt": the readable source the build turns into FileName
    QString Caption;    // "ГПЛХО", as the catalog viewer titles it
    std::vector<FieldDef> Fields;
    QString IndexFieldNames;       // row order; empty for the order of the file
    std::optional<Catalog> Master; // the catalog whose current row picks the rows shown
    QString MasterFields;          // the key fields matched against the master's current row
    QString KeyFields;             // the code of a row, which an edit may not repeat
};

// All seven, in load order.
const std::vector<CatalogSchema>& CatalogSchemas();
const CatalogSchema& SchemaOf(Catalog catalog);

// An empty table with the catalog's fields, named after it; no order and no master link yet.
std::unique_ptr<DataTable> MakeCatalogTable(Catalog catalog);

} // namespace stumpex
