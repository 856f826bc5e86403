#pragma once

#include "platform/table/DataSource.h"
#include "platform/table/DataTable.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace stumpex {

class TCut;
class TSpicesItem;

// Positions of the fields of a species lines table, so that the hot paths (reading a document,
// AddSpices) never look a field up by name.
namespace SpicesColumn {
inline constexpr int ID = 0;
inline constexpr int Spices = 1;
inline constexpr int SpicesID = 2;
inline constexpr int VolumeAllowed = 3;
inline constexpr int VolumeActual = 4;
inline constexpr int VolumeOver = 5;
inline constexpr int Cost = 6;
inline constexpr int CostAverage = 7;
inline constexpr int CostToPay = 8;
inline constexpr int VolumeBig = 9;
inline constexpr int VolumeMed = 10;
inline constexpr int VolumeSml = 11;
inline constexpr int VolumeFireWood = 12;
inline constexpr int VolumeCrown = 13;
inline constexpr int TaxesBig = 14;
inline constexpr int TaxesMed = 15;
inline constexpr int TaxesSml = 16;
inline constexpr int TaxesFireWood = 17;
inline constexpr int TaxesCrown = 18;
inline constexpr int HasValue = 19;
inline constexpr int Count = 20;
inline constexpr int SpicesSize = 20;
} // namespace SpicesColumn

// The twenty fields of a species lines table, in column order.
std::vector<FieldDef> SpicesFieldDefs();

// Species lines in a table with a cursor, for the grids, footers and the report, and the copying
// between that table and the species line and cut records. Two instances live in the program:
// DMSpices holds the lines of the cut the cut dialog edits (every ID 0, rows in the order they
// were added); the cuts module owns one more that holds the lines of every cut of the document,
// linked to its cuts table so that it presents the lines of the current cut only.
class TDMSpices
{
public:
    TDMSpices();
    ~TDMSpices();
    TDMSpices(const TDMSpices&) = delete;
    TDMSpices& operator=(const TDMSpices&) = delete;

    DataTable& Spices() { return *FSpices; }
    const DataTable& Spices() const { return *FSpices; }
    DataSource& DSSpices() { return *FDSSpices; }
    // The report's cursor; null until CloneSpices.
    TableCursor* SpicesClone() { return FSpicesClone.get(); }
    DataSource* DSSpicesClone() { return FDSSpicesClone.get(); }

    // Appends a row from the line with the cut's identifier AID.
    void AddSpices(std::int32_t AID, const TSpicesItem& Value);
    // Overwrites the current row from the line, all but ID; does nothing without a current row.
    void EditSpices(const TSpicesItem& Value);
    // Copies the current row into the line. Throws Error when the table presents no row.
    void GetSpices(TSpicesItem& Value) const;
    // The lines of the cut become one line per presented row, in the table's order.
    void GetSpicesSet(TCut& Value);
    // Deletes the current row, if any.
    void DeleteSpices();
    // Deletes every presented row whose ID is AID.
    void DeleteSpices(std::int32_t AID);
    void ClearSpices();
    // Removes the rows of every cut, also while linked to a master.
    void EmptyTable();
    // Presents only the lines of the master's current cut, ordered by ID and species name.
    void SetMasterTable(DataSource& DSMaster);
    // Makes the second cursor (once; later calls keep the one that views may already use).
    void CloneSpices();
    void First();
    void SaveCursor();
    // Returns to the remembered row if it still exists; otherwise the cursor stays.
    void RestoreCursor();
    bool IsEmpty() const;

private:
    void FillRow(const TSpicesItem& Value);

    std::unique_ptr<DataTable> FSpices;
    std::unique_ptr<DataSource> FDSSpices;
    std::unique_ptr<TableCursor> FSpicesClone;
    std::unique_ptr<DataSource> FDSSpicesClone;
    Bookmark FBookmark;
    RowValues FRow; // reused by every append and overwrite
};

// The scratch lines of the cut dialog; made at program start.
extern TDMSpices* DMSpices;

} // namespace stumpex
