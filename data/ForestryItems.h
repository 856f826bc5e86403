#pragma once

#include "data/CatalogSchemas.h"
#include "data/DocumentStamp.h"

#include "config/StringTable.h"
#include "platform/table/DataSource.h"
#include "platform/table/DataTable.h"

#include <QString>

#include <array>
#include <memory>

namespace stumpex {

// The seven reference catalogs the dialogs offer in their lookup lists, and the three name lists
// the cut dialog grows. The catalogs are loaded whole when the module is made, each from the
// user's data folder when the program saved a copy there, else from the program folder, and are
// never written back to the program folder: edits live in memory until a catalog is saved
// (SaveCatalog) into the user's data folder, where the next start finds it. Associations, enterprises and districts are linked master to detail,
// so the enterprises shown are those of the current association and the districts those of the
// current enterprise.
class TDMForestry
{
public:
    // Catalog files from the global path finder, name lists from its settings file.
    TDMForestry();
    // Catalog files from programDir (their usual names), name lists from iniFile.
    TDMForestry(const QString& programDir, const QString& iniFile);
    // Saves the changed name lists (persons, positions, customers) and discards the catalogs.
    ~TDMForestry();
    TDMForestry(const TDMForestry&) = delete;
    TDMForestry& operator=(const TDMForestry&) = delete;

    DataTable& GPLHOTable() { return Table(Catalog::GPLHO); }
    DataTable& ForestryTable() { return Table(Catalog::Forestry); }
    DataTable& SubForestryTable() { return Table(Catalog::SubForestry); }
    DataTable& SpicesTable() { return Table(Catalog::Spices); }
    DataTable& CutNamesTable() { return Table(Catalog::CutNames); }
    DataTable& ForestTypeTable() { return Table(Catalog::ForestType); }
    DataTable& ForestCategoryTable() { return Table(Catalog::ForestCategory); }
    DataTable& Table(Catalog catalog) { return *FTables[Index(catalog)]; }

    DataSource& DSGPLHO() { return Source(Catalog::GPLHO); }
    DataSource& DSForestry() { return Source(Catalog::Forestry); }
    DataSource& DSSubForestry() { return Source(Catalog::SubForestry); }
    DataSource& DSSpices() { return Source(Catalog::Spices); }
    DataSource& DSCutNames() { return Source(Catalog::CutNames); }
    DataSource& DSForestType() { return Source(Catalog::ForestType); }
    DataSource& DSForestCategory() { return Source(Catalog::ForestCategory); }
    DataSource& Source(Catalog catalog) { return *FSources[Index(catalog)]; }

    // A second cursor over the species rows, in their order by name, with a position of its own:
    // two species lookups (a cut's main species and a line's species) can point apart.
    TableCursor& SpicesCloned() { return *FSpicesCloned; }
    DataSource& DSSpicesCloned() { return *FDSSpicesCloned; }

    TStringTable& Customers() { return FCustomers; }
    TStringTable& Positions() { return FPositions; }
    TStringTable& Persons() { return FPersons; }

    // True when the enterprise catalog shows no row: the current association has no enterprises.
    bool ForestryIsEmpty() const;
    // The name list of a button code of the cut dialog: 1, 10, 100 customers; 2, 20, 200
    // positions; 3, 30, 300 persons; null for any other code.
    TStringTable* TableOf(int AIndex);

    // Writes every row of a catalog, whatever its link or current row, in the table file format
    // to "<table name>.cds1" in AFolder (empty: the current folder), replacing that file. Throws
    // Error when it can't be written.
    void SaveTable(DataTable& ATable, const QString& AFolder = QString());
    // The file SaveTable writes.
    static QString TableCopyPath(const DataTable& ATable, const QString& AFolder = QString());
    // Saves a catalog, every row, under its file name into the user's data folder of the global
    // path finder (made when missing), where the next start reads it instead of the program
    // folder's. Throws Error when it can't be written; the catalog is not changed.
    void SaveCatalog(Catalog ACatalog);
    // Whether the user's copy of a catalog is no longer the file this program last read or wrote:
    // another program of the user has saved it since (or saved one where there was none), and
    // SaveCatalog would replace its changes. False without the global path finder.
    bool CatalogChangedOnDisk(Catalog ACatalog) const;
    // SaveCatalog on the forest-type catalog.
    void SaveTables();
    // Writes the rows the table shows as text (see CatalogText::Export); the table's cursor ends
    // on its last row.
    void SaveTableTXT(const QString& AFileName, DataTable& ATable);

    // Rebuilds the forest-type catalog from a UTF-8 file of "code;name;short name" lines and
    // returns "Done". A faulty file throws Error naming the line and leaves the catalog as it was.
    QString ImportCutNames(const QString& AFileName);
    // The same from the bytes of such a file; displayName names it in errors.
    QString ImportCutNamesFromBytes(const QByteArray& bytes, const QString& displayName);
    // Rebuilds the species catalog from a file of names, one per line (byte-order mark or
    // Windows-1251); the codes are left empty.
    void ImportSpices(const QString& AFileName);
    // The same from the bytes of such a file.
    void ImportSpicesFromBytes(const QByteArray& bytes);
    // Rebuilds the association, enterprise and district catalogs from a location import file and
    // returns the count sentence of TImportCatalogs.
    QString ImportSource(const QString& AFileName);

private:
    static std::size_t Index(Catalog catalog) { return static_cast<std::size_t>(catalog); }

    void Create(const std::array<QString, 7>& files, const QString& iniFile);
    void LoadTables(const std::array<QString, 7>& files);
    void LinkTables();
    void LoadNameLists(const QString& iniFile);
    // The user's copy of a catalog, where SaveCatalog writes it; empty without the global path finder.
    static QString UserCopyPath(Catalog catalog);
    void StampUserCopy(Catalog catalog);

    std::array<std::unique_ptr<DataTable>, 7> FTables;
    std::array<DocumentStamp, 7> FUserCopies; // as read or last written
    std::unique_ptr<TableCursor> FSpicesCloned;
    std::array<std::unique_ptr<DataSource>, 7> FSources;
    std::unique_ptr<DataSource> FDSSpicesCloned;
    TStringTable FCustomers;
    TStringTable FPositions;
    TStringTable FPersons;
};

// The one catalogs module of the program, made at start-up after the species lines module.
extern TDMForestry* DMForestry;

} // namespace stumpex
