/*
 * Turns two kinds of import text into checked line records, and rebuilds three linked catalog
 * tables from the location records. ReadLocationImport and ReadForestTypeImport split the text
 * into lines, check each line's field count and codes, and throw Error naming the line at the
 * first fault, so a caller gets every line or none. TImportCatalogs decodes a file's bytes and
 * reads all its lines first. Import then runs under an ImportScope: it empties the three tables
 * and appends each key the first time it appears. The scope detaches the enterprise and district
 * tables from their masters and row orders, and restores them when the import ends or throws.
 */
#include "ImportCatalogs.h"

#include "data/CatalogText.h"

#include "platform/values/Error.h"
#include "platform/text/NumberFormat.h"
#include "platform/text/TextCodec.h"

#include <QRegularExpression>

#include <array>

using namespace Qt::Literals::StringLiterals;

namespace stumpex {

namespace {

// Three name and code pairs: pieces 0, 2 and 4 are names, and 1, 3 and 5 are codes.
constexpr int LocationFieldCount = 6;
// Code, name and short name, in that order.
constexpr int ForestTypeFieldCount = 3;

// The pieces of one import line, or an Error naming the line when there are too few.
QStringList SplitImportLine(const QString& line, QChar separator, int needed, qsizetype lineNumber,
                            const QString& displayName)
{
    // Both failures below end with this rule, so it is built once; for 6 and ',' it asks for at
    // least 6 fields separated by ','.
    const QString rule = u"нужно не меньше %1 полей, разделенных знаком «%2»."_s.arg(needed).arg(separator);
    // An empty line gets its own message, because splitting an empty string gives one empty piece
    // and would be reported as a line of 1 field.
    if (line.isEmpty())
        throw Error(CatalogText::LineError(lineNumber, displayName, u"пустая строка, а "_s + rule));
    // Every separator splits and empty pieces are kept, so "a,,b" gives three pieces; pieces
    // beyond the needed count are returned but left unread by the callers.
    QStringList pieces = line.split(separator);
    if (pieces.size() < needed)
        throw Error(CatalogText::LineError(lineNumber, displayName,
                                           u"полей в строке: %1, а "_s.arg(pieces.size()) + rule));
    return pieces;
}

// Reads a code with blanks trimmed as a 32-bit integer. A failure throws one of two messages: one
// for a whole number out of range, such as "99999999999", and one for text that is no number.
std::int32_t ReadCode(const QString& piece, const QString& what, qsizetype lineNumber,
                      const QString& displayName)
{
    const QStringView digits = QStringView(piece).trimmed();
    if (const auto code = ParseInt32(digits))
        return *code;
    // Static, so the pattern is compiled once for all calls; it is tried only after parsing
    // failed, to choose the message, and both messages quote the piece untrimmed.
    static const QRegularExpression wholeNumber(u"^[+-]?[0-9]+$"_s);
    if (wholeNumber.match(digits).hasMatch())
        throw Error(CatalogText::LineError(lineNumber, displayName,
                                           u"%1 «%2» слишком велик."_s.arg(what, CatalogText::Quoted(piece))));
    throw Error(
        CatalogText::LineError(lineNumber, displayName,
                               u"%1 «%2» не является целым числом."_s.arg(what, CatalogText::Quoted(piece))));
}

} // namespace

std::vector<LocationImportLine> ReadLocationImport(QStringView text, const QString& displayName)
{
    std::vector<LocationImportLine> result;
    const QStringList lines = CatalogText::SplitLines(text);
    for (qsizetype index = 0; index < lines.size(); ++index) {
        // Line numbers count from 1 and include empty lines, so a message points at the line as an
        // editor shows it.
        const qsizetype number = index + 1;
        const QStringList pieces =
            SplitImportLine(lines[index], u',', LocationFieldCount, number, displayName);
        LocationImportLine line;
        // All three codes are read before anything of the line is kept.
        line.GPLHOID = ReadCode(pieces[1], u"код ГПЛХО"_s, number, displayName);
        line.ForestryID = ReadCode(pieces[3], u"код лесхоза"_s, number, displayName);
        line.SubForestryID = ReadCode(pieces[5], u"код лесничества"_s, number, displayName);
        line.GPLHOName = pieces[0];
        line.ForestryName = pieces[2];
        line.SubForestryName = pieces[4];
        // A line is kept only after all its checks pass; a throw on any later line discards the
        // whole result.
        result.push_back(std::move(line));
    }
    return result;
}

std::vector<ForestTypeImportLine> ReadForestTypeImport(QStringView text, const QString& displayName)
{
    std::vector<ForestTypeImportLine> result;
    std::array<qsizetype, HighestForestType - LowestForestType + 1> lineOf{}; // 0: the code not met yet
    const QStringList lines = CatalogText::SplitLines(text);
    for (qsizetype index = 0; index < lines.size(); ++index) {
        const qsizetype number = index + 1;
        const QStringList pieces =
            SplitImportLine(lines[index], u';', ForestTypeFieldCount, number, displayName);
        ForestTypeImportLine line;
        line.ID = ReadCode(pieces[0], u"код типа леса"_s, number, displayName);
        // A cut keeps its forest type in a byte of 0 to 31, and finds its name by the code: a code
        // beyond them, or one given twice, would be stored or shown as another type.
        if (line.ID < LowestForestType || line.ID > HighestForestType)
            throw Error(CatalogText::LineError(number, displayName,
                                               u"код типа леса %1 вне пределов %2…%3."_s.arg(line.ID)
                                                   .arg(LowestForestType)
                                                   .arg(HighestForestType)));
        // The range check above keeps this index inside lineOf: the code LowestForestType + 5 uses
        // slot 5.
        qsizetype& first = lineOf[static_cast<std::size_t>(line.ID - LowestForestType)];
        if (first != 0)
            throw Error(CatalogText::LineError(number, displayName,
                                               u"код типа леса %1 уже есть в строке %2."_s.arg(line.ID).arg(first)));
        first = number;
        line.Name = pieces[1];
        line.ShortName = pieces[2];
        // Kept so a later check, such as the name length test of ImportCutNamesFromBytes, can name
        // the line.
        line.Line = number;
        result.push_back(std::move(line));
    }
    return result;
}

// Suspends the links and views for one import and gives them back on leaving, also on an error.
class TImportCatalogs::ImportScope
{
public:
    // BeginImport runs on construction and EndImport in the destructor, so the links come back
    // even when ClearTables or an append throws.
    explicit ImportScope(TImportCatalogs& importer) : FImporter(importer) { FImporter.BeginImport(); }
    ~ImportScope() { FImporter.EndImport(); }
    ImportScope(const ImportScope&) = delete;
    ImportScope& operator=(const ImportScope&) = delete;

private:
    TImportCatalogs& FImporter;
};

// The master links, master fields and index names are taken as they are now, before BeginImport
// clears them; EndImport gives these back, so the importer should be made while the tables are
// linked as they must end up.
TImportCatalogs::TImportCatalogs(DataTable& GPLHO, DataTable& Forestry, DataTable& SubForestry)
    : FGPLHO(GPLHO), FForestry(Forestry), FSubForestry(SubForestry), FForestryMaster(Forestry.Master()),
      FForestryMasterFieldName(Forestry.MasterFields()), FForestryIndexName(Forestry.IndexFieldNames()),
      FSubForestryMaster(SubForestry.Master()), FSubForestryMasterFieldName(SubForestry.MasterFields()),
      FSubForestryIndexName(SubForestry.IndexFieldNames())
{
}

void TImportCatalogs::LoadFromFile(const QString& AFileName)
{
    LoadFromBytes(CatalogText::ReadFile(AFileName), AFileName);
}

void TImportCatalogs::LoadFromBytes(QByteArrayView bytes, const QString& displayName)
{
    // The whole text is parsed before Import starts, so a faulty line throws before any table is
    // emptied or detached.
    Import(ReadLocationImport(DecodeText(bytes).text, displayName));
}

QString TImportCatalogs::Message() const
{
    // Counts rows added by the last Import only; they are zero before any import and are reset by
    // ClearTables.
    return u"Импортировано ГПЛХО %1, лесхозов %2, лесничеств %3"_s.arg(FGPLHOCount)
        .arg(FForestryCount)
        .arg(FSubForestryCount);
}

void TImportCatalogs::Import(const std::vector<LocationImportLine>& lines)
{
    // The scope comes first, so the tables are detached and quiet before their rows are removed.
    const ImportScope scope(*this);
    // The key sets and counts are cleared along with the rows, so they describe only what this
    // import adds.
    ClearTables();
    for (const LocationImportLine& line : lines) {
        // Each line offers its association, then its enterprise, then its district; a file naming
        // one association on ten lines gives one association row and a count of 1.
        AppendGPLHO(line.GPLHOID, line.GPLHOName);
        AppendForestry(line.GPLHOID, line.ForestryID, line.ForestryName);
        AppendSubForestry(line.GPLHOID, line.ForestryID, line.SubForestryID, line.SubForestryName);
    }
}

void TImportCatalogs::ClearTables()
{
    FSubForestry.RemoveAll();
    FForestry.RemoveAll();
    FGPLHO.RemoveAll();
    FGPLHOKeys.clear();
    FForestryKeys.clear();
    FSubForestryKeys.clear();
    FGPLHOCount = 0;
    FForestryCount = 0;
    FSubForestryCount = 0;
}

void TImportCatalogs::BeginImport()
{
    // The association table only has its controls disabled; its master and order are left as they
    // are.
    FGPLHO.DisableControls();
    // Detached, the tables present every row; unordered, an append costs no reordering. Both come
    // back in EndImport.
    FForestry.SetMaster(nullptr, {});
    FForestry.SetIndexFieldNames({});
    FForestry.DisableControls();
    FSubForestry.SetMaster(nullptr, {});
    FSubForestry.SetIndexFieldNames({});
    FSubForestry.DisableControls();
}

void TImportCatalogs::EndImport()
{
    // Each table gets its order and master back before any controls are enabled again.
    FForestry.SetIndexFieldNames(FForestryIndexName);
    FForestry.SetMaster(FForestryMaster, FForestryMasterFieldName);
    FSubForestry.SetIndexFieldNames(FSubForestryIndexName);
    FSubForestry.SetMaster(FSubForestryMaster, FSubForestryMasterFieldName);
    FSubForestry.EnableControls();
    FForestry.EnableControls();
    FGPLHO.EnableControls();
}

void TImportCatalogs::AppendGPLHO(std::int32_t GPLHOID, const QString& name)
{
    // insert reports false for a key already present, so the first name met for a code stays:
    // "A,1,…" then "B,1,…" gives one row named A.
    if (!FGPLHOKeys.insert(GPLHOID).second)
        return;
    RowValues row = FGPLHO.NewRow();
    row.Set(FGPLHO.FieldIndex(u"GPLHOID"), GPLHOID);
    row.Set(FGPLHO.FieldIndex(u"Name"), name);
    FGPLHO.Append(row);
    ++FGPLHOCount;
}

void TImportCatalogs::AppendForestry(std::int32_t GPLHOID, std::int32_t ForestryID, const QString& name)
{
    // Keyed with the association code, so the same enterprise code under two associations gives
    // two rows.
    if (!FForestryKeys.insert({GPLHOID, ForestryID}).second)
        return;
    RowValues row = FForestry.NewRow();
    row.Set(FForestry.FieldIndex(u"GPLHOID"), GPLHOID);
    row.Set(FForestry.FieldIndex(u"ForestryID"), ForestryID);
    row.Set(FForestry.FieldIndex(u"Name"), name);
    FForestry.Append(row);
    ++FForestryCount;
}

void TImportCatalogs::AppendSubForestry(std::int32_t GPLHOID, std::int32_t ForestryID,
                                        std::int32_t SubForestryID, const QString& name)
{
    // Keyed by all three codes, so a district code is unique only within its enterprise and
    // association.
    if (!FSubForestryKeys.insert({GPLHOID, ForestryID, SubForestryID}).second)
        return;
    RowValues row = FSubForestry.NewRow();
    row.Set(FSubForestry.FieldIndex(u"GPLHOID"), GPLHOID);
    row.Set(FSubForestry.FieldIndex(u"ForestryID"), ForestryID);
    row.Set(FSubForestry.FieldIndex(u"SubForestryID"), SubForestryID);
    row.Set(FSubForestry.FieldIndex(u"Name"), name);
    FSubForestry.Append(row);
    ++FSubForestryCount;
}

} // namespace stumpex
