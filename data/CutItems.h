#pragma once

#include "data/SpicesItems.h"
#include "platform/table/DataSource.h"
#include "platform/table/DataTable.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace stumpex {

class TCut;
class TCutRows;
class TInfo;
class TLocation;
class TTicket;

// Positions of the fields of the cuts table.
namespace CutsColumn {
inline constexpr int ID = 0;
inline constexpr int GPLHOID = 1;
inline constexpr int ForestryID = 2;
inline constexpr int SubForestryID = 3;
inline constexpr int Compartment = 4;
inline constexpr int Stand = 5;
inline constexpr int Cut = 6;
inline constexpr int TicketNumber = 7;
inline constexpr int TicketDate = 8;
inline constexpr int Year = 9;
inline constexpr int CalcDate = 10;
inline constexpr int Customer = 11;
inline constexpr int Allowed = 12;
inline constexpr int Actual = 13;
inline constexpr int Over = 14;
inline constexpr int Cost = 15;
inline constexpr int AverageCost = 16;
inline constexpr int ToPay = 17;
inline constexpr int GPLHO = 18;
inline constexpr int Forestry = 19;
inline constexpr int SubForestry = 20;
inline constexpr int Position = 21;
inline constexpr int Person = 22;
inline constexpr int Note = 23;
inline constexpr int CutKind = 24;        // "ID_CUTKIND"
inline constexpr int ForestCategory = 25; // "ID_FORESTCATEGORY"
inline constexpr int ForestType = 26;     // "ID_FORESTTYPE"
inline constexpr int Age = 27;
inline constexpr int TaxesRank = 28;
inline constexpr int HardAccessed = 29;
inline constexpr int Polluted = 30;
inline constexpr int InspectionDate = 31;
inline constexpr int Building = 32;
inline constexpr int Discount = 33;
inline constexpr int UserCoefficient = 34;
inline constexpr int MainSpices = 35;
inline constexpr int Count = 36;
} // namespace CutsColumn

// The thirty-six fields of the cuts table, in column order.
std::vector<FieldDef> CutsFieldDefs();
// The characters a text field of the cuts table holds (0 for the other fields): what the boxes
// bound to the field take.
int CutsFieldSize(int column);

// The open document: the cuts table, one row per cut with its totals, and the species lines of
// every cut in a lines module of its own, linked by ID so that it presents the lines of the
// current cut. Turns cut records into rows and back, hands out cut identifiers and keeps the
// document's state (open, file name, never saved, unsaved changes). The file itself is read and
// written by TStreamCutFile.
class TDMCuts
{
public:
    // An empty, closed document.
    TDMCuts();
    ~TDMCuts();
    TDMCuts(const TDMCuts&) = delete;
    TDMCuts& operator=(const TDMCuts&) = delete;

    DataTable& CutsTable() { return *FCutsTable; }
    const DataTable& CutsTable() const { return *FCutsTable; }
    DataSource& DSCuts() { return *FDSCuts; }
    TDMSpices& DMCutsSpices() { return *FDMCutsSpices; }
    const TDMSpices& DMCutsSpices() const { return *FDMCutsSpices; }
    // The largest cut ID in the table; empty when there is no cut.
    std::optional<std::int32_t> MaxID() const;

    bool Changed() const { return FChanged; }
    bool Opened() const { return FOpened; }
    void SetOpened(bool Value);
    const QString& FileName() const { return FFileName; }
    bool NoName() const { return FNoName; }

    // The next free identifier; throws Error once every identifier is taken.
    std::int32_t NewID() const;
    void AddCut(const TCut& Value);
    // Does nothing when there is no current cut.
    void EditCut(const TCut& Value);
    // False, touching nothing, when there is no current cut.
    bool GetCut(TCut& Value);
    // Does nothing when there is no current cut.
    void DeleteCut();
    bool IsEmpty() const;

    void NewFile();
    // Empties both tables and hands their memory back, leaving the document's state as it is: a
    // closed document keeps nothing in memory.
    void ReleaseRows();
    // Throws Error when the file cannot be read; the document is then open, unnamed and holds
    // what was read before the damage. A file that is not a document (nor empty) is refused
    // before anything changes: the open document stays as it was. An empty file opens as an
    // empty document under its name.
    void LoadFromFile(const QString& AFileName);
    // Throws Error when the file cannot be written; the document's state stays as it was and an
    // existing file is untouched.
    void SaveToFile(const QString& AFileName);
    // Writes the document into another file (a recovery copy) and leaves its name and state alone.
    void WriteCopy(const QString& AFileName);
    // After LoadFromFile of a recovery copy: the document becomes the one the copy was made of,
    // under that document's name (none for a document never saved), with changes not saved.
    void TakeRecovered(const QString& AFileName);
    // Counts every change made to the document; what a recovery copy holds is told by it.
    quint64 ChangeCount() const { return FChangeCount; }

    // What undo and redo put the document back through.
    //
    // Makes the cut with that ID current; false, leaving the cursor, when there is none.
    bool GotoCut(std::int32_t AID);
    // The cuts kept in AFrom go (with their lines) and those kept in ATo come, exactly as they were
    // kept: same IDs, same values, lines in their order. A cut in both is rewritten where it
    // stands; a cut that comes back takes its place in the list again. The first cut of ATo
    // becomes current (after removals only, the row that followed the first cut removed). Counts
    // as a change; whether the document then differs from its file is the caller's to tell
    // (SetChanged).
    void ReplaceCuts(const TCutRows& AFrom, const TCutRows& ATo);
    // Undoing back to the state last saved leaves nothing unsaved; undoing away from it, or
    // redoing, makes the document changed again.
    void SetChanged(bool Value) { FChanged = Value; }
    // True when the cuts stand in the order of their IDs, as every document this program (or the
    // old one) wrote keeps them; from the first look on, the table keeps that order, so a cut that
    // comes back lands exactly where it stood. A document read in another order keeps its order,
    // and a cut put back there goes to the end.
    bool OrderedByID();

private:
    void FillRow(const TCut& Value);
    void AddSpicesSet(std::int32_t AID, const TCut& Value);
    void GetLocation(TLocation& Value) const;
    void GetTicket(TTicket& Value) const;
    void GetInfo(TInfo& Value) const;
    void UpdateMaxID();
    // The table is left in its own order until undo needs to find cuts by ID: a reader that fills
    // the table straight (the command line) keeps the file's order.
    void ForgetIDOrder();
    // Presented positions of the cuts with these IDs (-1 for an ID not in the table).
    std::vector<int> PositionsOf(const std::vector<std::int32_t>& AIDs);
    void RemoveKept(const TCutRows& ARows, const std::vector<int>& AWhich);
    void PutKept(const TCutRows& ARows);
    // Whether two cuts stand under one ID, as only a damaged document has them; looked at once a
    // document. Undo and redo then go the way of ReplaceAmongTwins.
    bool HasTwinIDs();
    // Positions of the kept cuts: each is the first cut standing with its ID and all its values
    // that no kept cut before it took (-1 for none). ACounts, when given, gets the number of cuts
    // standing under each ID kept and under each ID it holds already.
    std::vector<int> PlacesOfKept(const TCutRows& ARows, std::unordered_map<std::int32_t, int>* ACounts);
    void ReplaceAmongTwins(const TCutRows& AFrom, const TCutRows& ATo);

    std::unique_ptr<DataTable> FCutsTable;
    std::unique_ptr<DataSource> FDSCuts;
    std::unique_ptr<TDMSpices> FDMCutsSpices;
    std::int32_t FMaxID = 0;
    bool FChanged = false;
    quint64 FChangeCount = 0;
    QString FFileName;
    bool FOpened = false;
    bool FNoName = false;
    enum class IDOrder : std::uint8_t { Unknown, Kept, Other };
    IDOrder FIDOrder = IDOrder::Unknown;
    std::optional<bool> FTwinIDs; // unknown until looked at
    RowValues FRow; // reused by every add and edit
};

// The open document; made at program start.
extern TDMCuts* DMCuts;

} // namespace stumpex
