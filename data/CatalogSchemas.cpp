/*
 * Builds the descriptions of the seven reference catalogs once, on the first call to
 * CatalogSchemas, and keeps them for the life of the program. SchemaOf finds an entry by the
 * numeric value of its Catalog, so MakeSchemas must push the entries in exactly the order the enum
 * lists them. MakeCatalogTable turns one entry into an empty table carrying its fields, object
 * name and unique key. Field names inside list strings such as KeyFields are separated by ';'.
 */
#include "CatalogSchemas.h"

#include "model/Limits.h"

using namespace Qt::Literals::StringLiterals;

namespace stumpex {

namespace {

// A field with size 0 and no bounds given, unlike Code.
FieldDef Integer(const char16_t* name)
{
    return {QString::fromUtf16(name), FieldType::Integer, 0};
}

// A code a cut keeps: an edit outside what the cut can hold is refused, as the cut would store
// another code in its place.
FieldDef Code(const char16_t* name, std::int32_t lowest, std::int32_t highest)
{
    // The bounds fill the fourth and fifth members of FieldDef by position, after a size of 0.
    return {QString::fromUtf16(name), FieldType::Integer, 0, lowest, highest};
}

// A name that goes into documents and text exports, both in Windows-1251.
FieldDef Text(const char16_t* name, int size)
{
    // Members not named keep their defaults.
    return {.Name = QString::fromUtf16(name), .Type = FieldType::Text, .Size = size, .Windows1251Only = true};
}

std::vector<CatalogSchema> MakeSchemas()
{
    std::vector<CatalogSchema> schemas;
    schemas.push_back({Catalog::GPLHO,
                       u"GPLHOTable"_s,
                       u"GPLHOTable.cds"_s,
                       u"GPLHO.txt"_s,
                       u"ГПЛХО"_s,
                       {Integer(u"GPLHOID"), Text(u"Name", 30)},
                       {},
                       std::nullopt,
                       {},
                       u"GPLHOID"_s});
    // Forestry rows follow the current GPLHO row through GPLHOID. The key pairs GPLHOID with
    // ForestryID, so a forestry code may repeat under different GPLHO entries but not under one.
    // The index sorts by name within each GPLHOID.
    schemas.push_back({Catalog::Forestry,
                       u"ForestryTable"_s,
                       u"ForestryTable.cds"_s,
                       u"Forestry.txt"_s,
                       u"Лесхозы"_s,
                       {Integer(u"GPLHOID"), Integer(u"ForestryID"), Text(u"Name", 50)},
                       u"GPLHOID;Name"_s,
                       Catalog::GPLHO,
                       u"GPLHOID"_s,
                       u"GPLHOID;ForestryID"_s});
    // One level deeper: matched on both parent codes, and a subforestry code is unique only within
    // that pair.
    schemas.push_back(
        {Catalog::SubForestry,
         u"SubForestryTable"_s,
         u"SubForestryTable.cds"_s,
         u"SubForestry.txt"_s,
         u"Лесничества"_s,
         {Integer(u"GPLHOID"), Integer(u"ForestryID"), Integer(u"SubForestryID"), Text(u"Name", 50)},
         u"GPLHOID;ForestryID;Name"_s,
         Catalog::Forestry,
         u"GPLHOID;ForestryID"_s,
                       u"GPLHOID;ForestryID;SubForestryID"_s});
    schemas.push_back({Catalog::Spices,
                       u"SpicesTable"_s,
                       u"SpicesTable.cds"_s,
                       u"Spices.txt"_s,
                       u"Породы"_s,
                       {Code(u"ID", MinSpicesCode, MaxSpicesCode), Text(u"Name", 20)},
                       u"Name"_s,
                       std::nullopt,
                       {},
                       u"ID"_s});
    // This and the two catalogs after it keep the order of their file and are keyed by their
    // range-checked code alone.
    schemas.push_back({Catalog::CutNames,
                       u"CutNamesTable"_s,
                       u"CutNamesTable.cds"_s,
                       u"CutNames.txt"_s,
                       u"Виды рубок леса"_s,
                       {Code(u"ID_CUTNAME", MinCutKind, MaxCutKind), Integer(u"ID_CUTGROUP"), Integer(u"ID_THINING"),
                        Text(u"NAME", 302), Text(u"SHORT_NAME", 65)},
                       {},
                       std::nullopt,
                       {},
                       u"ID_CUTNAME"_s});
    schemas.push_back({Catalog::ForestType,
                       u"ForestTypeTable"_s,
                       u"ForestTypeTable.cds"_s,
                       u"ForestType.txt"_s,
                       u"Типы леса"_s,
                       {Code(u"ID_FORESTTYPE", MinForestType, MaxForestType), Text(u"NAME", 22), Text(u"SHORT_NAME", 5)},
                       {},
                       std::nullopt,
                       {},
                       u"ID_FORESTTYPE"_s});
    schemas.push_back({Catalog::ForestCategory,
                       u"ForestCategoryTable"_s,
                       u"ForestCategoryTable.cds"_s,
                       u"ForestCategory.txt"_s,
                       u"Категории лесов"_s,
                       {Code(u"ID_ForestCategory", MinForestCategory, MaxForestCategory), Text(u"Name", 33)},
                       {},
                       std::nullopt,
                       {},
                       u"ID_ForestCategory"_s});
    return schemas;
}

} // namespace

const std::vector<CatalogSchema>& CatalogSchemas()
{
    // A function-local static is initialised once, thread-safely, so all callers share one vector
    // and the references handed out stay valid.
    static const std::vector<CatalogSchema> schemas = MakeSchemas();
    return schemas;
}

const CatalogSchema& SchemaOf(Catalog catalog)
{
    // Example: Catalog::Spices has value 3 and picks the fourth entry pushed, the Spices schema;
    // at() throws std::out_of_range for a value outside the vector.
    return CatalogSchemas().at(static_cast<std::size_t>(catalog));
}

std::unique_ptr<DataTable> MakeCatalogTable(Catalog catalog)
{
    const CatalogSchema& schema = SchemaOf(catalog);
    auto table = std::make_unique<DataTable>(schema.Fields);
    table->setObjectName(schema.TableName);
    table->SetUniqueFields(schema.KeyFields);
    return table;
}

} // namespace stumpex
