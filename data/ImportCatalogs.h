#pragma once

#include "model/Limits.h"
#include "platform/table/DataTable.h"

#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

namespace stumpex {

// One line of a location import file: "association,code,enterprise,code,district,code", fields
// split at every ',' (no quoting), names taken as they stand, further fields ignored.
struct LocationImportLine
{
    QString GPLHOName;
    std::int32_t GPLHOID = 0;
    QString ForestryName;
    std::int32_t ForestryID = 0;
    QString SubForestryName;
    std::int32_t SubForestryID = 0;
};

// One line of a forest-type import file: "code;name;short name", further pieces ignored.
struct ForestTypeImportLine
{
    std::int32_t ID = 0;
    QString Name;
    QString ShortName;
    qsizetype Line = 0; // counted from 1
};

// The forest type codes a cut can hold.
inline constexpr std::int32_t LowestForestType = MinForestType;
inline constexpr std::int32_t HighestForestType = MaxForestType;

// The readers of both import files. Every line counts, an empty one included: a line with too
// few fields, or a code that is not a decimal integer (blanks around it are allowed), throws
// Error naming the file and the line; so does a forest type code a cut cannot hold or one given
// on an earlier line. Nothing is returned then, so a caller can leave its
// tables alone.
std::vector<LocationImportLine> ReadLocationImport(QStringView text, const QString& displayName);
std::vector<ForestTypeImportLine> ReadForestTypeImport(QStringView text, const QString& displayName);

// Rebuilds the association, enterprise and district catalogs from a location import file: each
// association, enterprise and district is added the first time its key occurs (the first name
// met is kept), and the rows added are counted. The whole file is read and checked before the
// tables are touched, so a faulty file leaves the catalogs as they were.
class TImportCatalogs
{
public:
    // Records the master links and row orders of the enterprise and district tables, which an
    // import suspends and gives back. The tables must outlive the importer.
    TImportCatalogs(DataTable& GPLHO, DataTable& Forestry, DataTable& SubForestry);

    // Throws Error when the file can't be read or a line is faulty; the tables keep their rows.
    void LoadFromFile(const QString& AFileName);
    // The same over a file's bytes: in the encoding of their byte-order mark, else Windows-1251.
    void LoadFromBytes(QByteArrayView bytes, const QString& displayName);

    // "Импортировано ГПЛХО <n>, лесхозов <n>, лесничеств <n>" with the rows the last import added.
    QString Message() const;
    int GPLHOCount() const { return FGPLHOCount; }
    int ForestryCount() const { return FForestryCount; }
    int SubForestryCount() const { return FSubForestryCount; }

private:
    class ImportScope;

    void Import(const std::vector<LocationImportLine>& lines);
    void ClearTables();
    void BeginImport();
    void EndImport();
    void AppendGPLHO(std::int32_t GPLHOID, const QString& name);
    void AppendForestry(std::int32_t GPLHOID, std::int32_t ForestryID, const QString& name);
    void AppendSubForestry(std::int32_t GPLHOID, std::int32_t ForestryID, std::int32_t SubForestryID,
                           const QString& name);

    DataTable& FGPLHO;
    DataTable& FForestry;
    DataTable& FSubForestry;
    int FGPLHOCount = 0;
    int FForestryCount = 0;
    int FSubForestryCount = 0;
    TableCursor* FForestryMaster;
    QString FForestryMasterFieldName;
    QString FForestryIndexName;
    TableCursor* FSubForestryMaster;
    QString FSubForestryMasterFieldName;
    QString FSubForestryIndexName;

    // The keys added so far: the tables are emptied first, so these are all the keys they hold,
    // and a lookup here costs nothing like a search through the rows would.
    std::set<std::int32_t> FGPLHOKeys;
    std::set<std::pair<std::int32_t, std::int32_t>> FForestryKeys;
    std::set<std::tuple<std::int32_t, std::int32_t, std::int32_t>> FSubForestryKeys;
};

} // namespace stumpex
