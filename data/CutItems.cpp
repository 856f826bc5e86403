/*
 * Holds the open document as a cuts table with one row per cut, plus a lines module linked to it
 * through a data source. It moves cut records into and out of those rows. FillRow fills one reused
 * row from a TCut; AddCut or EditCut then appends or overwrites it and rebuilds that cut's lines,
 * and GetCut reads the current row back. FMaxID tracks the highest ID found in cuts or lines so
 * that NewID never repeats one, and UpdateMaxID recomputes it whenever the tables are emptied or
 * loaded. The file operations keep the open, name and changed flags, while every edit bumps
 * FChangeCount.
 */
#include "CutItems.h"

#include "data/DataStore.h"
#include "data/TableText.h"
#include "model/Cut.h"
#include "platform/values/Error.h"

#include <algorithm>
#include <limits>

namespace stumpex {

// Null until the program makes the document.
TDMCuts* DMCuts = nullptr;

std::vector<FieldDef> CutsFieldDefs()
{
    const auto field = [](const char16_t* name, FieldType type, int size = 0) {
        return FieldDef{QString::fromUtf16(name), type, size};
    };
    // The entries must stay in the order of the CutsColumn constants, since rows are addressed by
    // position; there are CutsColumn::Count of them.
    return {
        field(u"ID", FieldType::Integer),
        field(u"GPLHOID", FieldType::Integer),
        field(u"ForestryID", FieldType::Integer),
        field(u"SubForestryID", FieldType::Integer),
        field(u"Compartment", FieldType::Text, 10),
        field(u"Stand", FieldType::Text, 20),
        field(u"Cut", FieldType::Text, 5),
        field(u"TicketNumber", FieldType::Text, 10),
        field(u"TicketDate", FieldType::Date),
        field(u"Year", FieldType::Integer),
        field(u"CalcDate", FieldType::Date),
        field(u"Customer", FieldType::Text, 120),
        field(u"Allowed", FieldType::Double),
        field(u"Actual", FieldType::Double),
        field(u"Over", FieldType::Double),
        field(u"Cost", FieldType::Money),
        field(u"AverageCost", FieldType::Money),
        field(u"ToPay", FieldType::Money),
        field(u"GPLHO", FieldType::Text, 30),
        field(u"Forestry", FieldType::Text, 40),
        field(u"SubForestry", FieldType::Text, 30),
        field(u"Position", FieldType::Text, 60),
        field(u"Person", FieldType::Text, 30),
        field(u"Note", FieldType::Text, 240),
        field(u"ID_CUTKIND", FieldType::Integer),
        field(u"ID_FORESTCATEGORY", FieldType::Integer),
        field(u"ID_FORESTTYPE", FieldType::Integer),
        field(u"Age", FieldType::Integer),
        field(u"TaxesRank", FieldType::Integer),
        field(u"HardAccessed", FieldType::Boolean),
        field(u"Polluted", FieldType::Boolean),
        field(u"InspectionDate", FieldType::Date),
        field(u"Building", FieldType::Boolean),
        field(u"Discount", FieldType::Double),
        field(u"UserCoefficient", FieldType::Double),
        field(u"MainSpices", FieldType::Integer),
    };
}

int CutsFieldSize(int column)
{
    // A copy made once, on the first call. An out-of-range column gives 0, as a non-text one does.
    static const std::vector<FieldDef> fields = CutsFieldDefs();
    if (column < 0 || column >= static_cast<int>(fields.size()))
        return 0;
    const FieldDef& field = fields[static_cast<std::size_t>(column)];
    return field.Type == FieldType::Text ? field.Size : 0;
}

// Members are initialised in declaration order, and FDSCuts reads FCutsTable's cursor, so
// FCutsTable must stay declared first. FRow is sized to every column.
TDMCuts::TDMCuts()
    : FCutsTable(std::make_unique<DataTable>(CutsFieldDefs())),
      FDSCuts(std::make_unique<DataSource>(FCutsTable->Cursor())),
      FDMCutsSpices(std::make_unique<TDMSpices>()), FRow(CutsColumn::Count)
{
    // This link is what makes the lines module present only the lines of the current cut.
    FDMCutsSpices->SetMasterTable(*FDSCuts);
}

// The lines are linked to the cuts table, so they go first.
TDMCuts::~TDMCuts()
{
    // The resets fix the order: the lines module, then the data source, both before the table they
    // refer to.
    FDMCutsSpices.reset();
    FDSCuts.reset();
}

std::optional<std::int32_t> TDMCuts::MaxID() const
{
    return FCutsTable->MaxInteger(CutsColumn::ID);
}

void TDMCuts::SetOpened(bool Value)
{
    // Only closing clears the name; opening leaves the name and FNoName as they were.
    FOpened = Value;
    if (!Value) {
        FFileName.clear();
        FNoName = true;
    }
}

std::int32_t TDMCuts::NewID() const
{
    // Checked so that FMaxID + 1 cannot overflow. NewID only looks; AddCut advances FMaxID after
    // appending.
    if (FMaxID == std::numeric_limits<std::int32_t>::max())
        throw Error(QStringLiteral("В документе не осталось свободных номеров лесосек."));
    return FMaxID + 1;
}

void TDMCuts::FillRow(const TCut& Value)
{
    namespace C = CutsColumn;
    const TLocation& location = Value.Location();
    const TTicket& ticket = Value.Ticket();
    const TInfo& info = Value.Info();
    // A null date stays an empty field rather than a date that was never entered.
    const auto date = [](const QDate& day) { return day.isValid() ? FieldValue(day) : FieldValue(); };

    // FRow is reused, so every column except ID must be written here, or it keeps the previous
    // cut's value. Callers set ID afterwards.
    FRow.Set(C::GPLHOID, location.GPLHOID());
    FRow.Set(C::ForestryID, location.ForestryID());
    FRow.Set(C::SubForestryID, location.SubForestryID());
    FRow.Set(C::Compartment, TableText(location.Compartment()));
    FRow.Set(C::Stand, TableText(location.Stand()));
    FRow.Set(C::Cut, TableText(location.Cut()));
    FRow.Set(C::TicketNumber, TableText(ticket.Number()));
    FRow.Set(C::TicketDate, date(ticket.IssueDate()));
    FRow.Set(C::Year, ticket.Year());
    FRow.Set(C::CalcDate, date(Value.CalcDate()));
    FRow.Set(C::Customer, TableText(ticket.Customer()));
    FRow.Set(C::Allowed, Value.Allowed());
    FRow.Set(C::Actual, Value.Actual());
    FRow.Set(C::Over, Value.Over());
    // Cost and AverageCost are stored as zero; only ToPay takes an amount from the cut.
    FRow.Set(C::Cost, Money::Zero());
    FRow.Set(C::AverageCost, Money::Zero());
    FRow.Set(C::ToPay, Value.ToPay());
    FRow.Set(C::GPLHO, TableText(location.GPLHO()));
    FRow.Set(C::Forestry, TableText(location.Forestry()));
    FRow.Set(C::SubForestry, TableText(location.SubForestry()));
    FRow.Set(C::Position, TableText(Value.PersonPosition()));
    FRow.Set(C::Person, TableText(Value.PersonName()));
    FRow.Set(C::Note, TableText(Value.Note()));
    FRow.Set(C::CutKind, std::int32_t{info.CutKind()});
    FRow.Set(C::ForestCategory, std::int32_t{info.ForestCategory()});
    FRow.Set(C::ForestType, std::int32_t{info.ForestType()});
    FRow.Set(C::Age, std::int32_t{info.Age()});
    FRow.Set(C::TaxesRank, std::int32_t{info.TaxesRank()});
    FRow.Set(C::HardAccessed, info.HardAccessed());
    FRow.Set(C::Polluted, info.Polluted());
    FRow.Set(C::InspectionDate, date(info.InspectionDate()));
    FRow.Set(C::Building, info.Building());
    FRow.Set(C::Discount, info.Discount());
    FRow.Set(C::UserCoefficient, info.UserCoefficient());
    FRow.Set(C::MainSpices, info.MainSpices());
}

void TDMCuts::AddCut(const TCut& Value)
{
    // Taken first, so that its Error comes before the table changes.
    const std::int32_t id = NewID();
    // The totals are computed before anything changes, so a sum out of range leaves no half cut.
    FillRow(Value);
    FRow.Set(CutsColumn::ID, id);
    FCutsTable->Append(FRow);
    // Example: with FMaxID 4 the new cut gets 5 and FMaxID becomes 5, so the next NewID gives 6.
    ++FMaxID;
    AddSpicesSet(id, Value);
    FChanged = true;
    ++FChangeCount;
}

void TDMCuts::EditCut(const TCut& Value)
{
    TableCursor& cursor = FCutsTable->Cursor();
    if (!cursor.HasCurrent())
        return;
    // The row keeps its ID: FillRow leaves ID alone, and it is put back before Overwrite.
    const std::int32_t id = cursor.AsInteger(CutsColumn::ID);
    FillRow(Value);
    FRow.Set(CutsColumn::ID, id);
    const Bookmark edited = cursor.GetBookmark();
    FCutsTable->Overwrite(FRow);
    // A view that no longer shows the changed cut (a filter of the list) has moved the current
    // cut to another: back to the changed one, whose lines are replaced and which stays current.
    cursor.GotoBookmark(edited);
    // The old lines are removed by ID before the new set is added, so lines dropped from the cut
    // do not remain.
    FDMCutsSpices->DeleteSpices(id);
    AddSpicesSet(id, Value);
    FChanged = true;
    ++FChangeCount;
}

void TDMCuts::AddSpicesSet(std::int32_t AID, const TCut& Value)
{
    // Lines are added in the cut's own item order, then the lines cursor returns to the first.
    for (int i = 0; i < Value.Count(); ++i)
        FDMCutsSpices->AddSpices(AID, Value.Items(i));
    FDMCutsSpices->First();
}

bool TDMCuts::GetCut(TCut& Value)
{
    namespace C = CutsColumn;
    const TableCursor& row = FCutsTable->Cursor();
    if (!row.HasCurrent())
        return false;
    Value.SetID(row.AsInteger(C::ID));
    Value.SetCalcDate(row.AsDate(C::CalcDate));
    Value.SetPersonPosition(row.AsText(C::Position));
    Value.SetPersonName(row.AsText(C::Person));
    Value.SetNote(row.AsText(C::Note));
    GetLocation(Value.Location());
    GetTicket(Value.Ticket());
    GetInfo(Value.Info());
    FDMCutsSpices->GetSpicesSet(Value);
    return true;
}

void TDMCuts::GetLocation(TLocation& Value) const
{
    namespace C = CutsColumn;
    const TableCursor& row = FCutsTable->Cursor();
    Value.SetGPLHOID(row.AsInteger(C::GPLHOID));
    Value.SetGPLHO(row.AsText(C::GPLHO));
    Value.SetForestryID(row.AsInteger(C::ForestryID));
    Value.SetForestry(row.AsText(C::Forestry));
    Value.SetSubForestryID(row.AsInteger(C::SubForestryID));
    Value.SetSubForestry(row.AsText(C::SubForestry));
    Value.SetCompartment(row.AsText(C::Compartment));
    Value.SetStand(row.AsText(C::Stand));
    Value.SetCut(row.AsText(C::Cut));
}

void TDMCuts::GetTicket(TTicket& Value) const
{
    namespace C = CutsColumn;
    const TableCursor& row = FCutsTable->Cursor();
    Value.SetCustomer(row.AsText(C::Customer));
    Value.SetNumber(row.AsText(C::TicketNumber));
    Value.SetIssueDate(row.AsDate(C::TicketDate));
    Value.SetYear(row.AsInteger(C::Year));
}

void TDMCuts::GetInfo(TInfo& Value) const
{
    namespace C = CutsColumn;
    const TableCursor& row = FCutsTable->Cursor();
    Value.SetCutKind(row.AsInteger(C::CutKind));
    Value.SetForestCategory(row.AsInteger(C::ForestCategory));
    Value.SetForestType(row.AsInteger(C::ForestType));
    Value.SetAge(row.AsInteger(C::Age));
    Value.SetTaxesRank(row.AsInteger(C::TaxesRank));
    Value.SetHardAccessed(row.AsBoolean(C::HardAccessed));
    Value.SetPolluted(row.AsBoolean(C::Polluted));
    Value.SetInspectionDate(row.AsDate(C::InspectionDate));
    Value.SetBuilding(row.AsBoolean(C::Building));
    Value.SetDiscount(row.AsDouble(C::Discount));
    Value.SetUserCoefficient(row.AsDouble(C::UserCoefficient));
    Value.SetMainSpices(row.AsInteger(C::MainSpices));
}

void TDMCuts::DeleteCut()
{
    TableCursor& cursor = FCutsTable->Cursor();
    if (!cursor.HasCurrent())
        return;
    const std::int32_t id = cursor.AsInteger(CutsColumn::ID);
    // The lines go first, while the ID is still at hand. FMaxID is not lowered: with cuts 1 to 5,
    // deleting 5 still leaves 6 as the next ID.
    FDMCutsSpices->DeleteSpices(id);
    FCutsTable->Delete();
    FChanged = true;
    ++FChangeCount;
}

bool TDMCuts::IsEmpty() const
{
    return FCutsTable->Cursor().IsEmpty();
}

// Lines are counted too: a damaged file may hold lines whose cut is missing, and a new cut must
// not take over such lines by receiving their ID.
void TDMCuts::UpdateMaxID()
{
    const std::int32_t cuts = MaxID().value_or(0);
    const std::int32_t lines = FDMCutsSpices->Spices().MaxInteger(SpicesColumn::ID).value_or(0);
    // Example: cuts up to 7 and lines up to 9 give FMaxID 9, so the next ID is 10. The 0 floor
    // makes an empty document start at 1.
    FMaxID = std::max({cuts, lines, 0});
}

void TDMCuts::NewFile()
{
    FDMCutsSpices->EmptyTable();
    FCutsTable->RemoveAll();
    ForgetIDOrder();
    FCutsTable->Cursor().First();
    UpdateMaxID();
    FChanged = false;
    FOpened = true;
    FFileName.clear();
    FNoName = true;
}

void TDMCuts::ReleaseRows()
{
    // Unlike NewFile, this leaves the open, name and changed flags alone.
    FDMCutsSpices->EmptyTable();
    FCutsTable->RemoveAll();
    ForgetIDOrder();
    UpdateMaxID();
}

void TDMCuts::LoadFromFile(const QString& AFileName)
{
    // A file of another kind is refused before the open document is given up: opened as an empty
    // document under its name, its own content would be replaced at the next save.
    const DocumentFileKind kind = CheckDocumentFile(AFileName);
    // The check runs before NewFile, so an Error it throws leaves the open document as it was.
    // From here on, a failure leaves an open, unnamed document.
    NewFile();
    // Any other kind that passes the check skips the read, leaving the empty document NewFile
    // made, named after the file below.
    if (kind == DocumentFileKind::Document) {
        try {
            TStreamCutFile reader(*FCutsTable, FDMCutsSpices->Spices());
            reader.LoadFile(AFileName);
            // The file was replaced by another kind between the look and the read.
            if (!reader.IsDocument())
                throw Error(NotADocumentText(AFileName));
        } catch (...) {
            // Whatever was read before the damage stays; new identifiers must not repeat it.
            UpdateMaxID();
            // FFileName stays cleared and FNoName stays true, both set by NewFile.
            throw;
        }
    }
    FFileName = AFileName;
    FChanged = false;
    FOpened = true;
    FNoName = false;
    UpdateMaxID();
    // The looks at the order undo needs, and at whether it can find every cut by its ID, are taken
    // now, passes over the cuts the open hardly notices, rather than at the first command, which the
    // user expects at once.
    OrderedByID();
    HasTwinIDs();
}

void TDMCuts::WriteCopy(const QString& AFileName)
{
    TStreamCutFile writer(*FCutsTable, FDMCutsSpices->Spices());
    // No flag or name changes, so the document keeps its name and its unsaved state.
    writer.SaveFile(AFileName);
}

void TDMCuts::TakeRecovered(const QString& AFileName)
{
    FFileName = AFileName;
    // An empty name marks the document as never saved.
    FNoName = AFileName.isEmpty();
    FChanged = true;
    ++FChangeCount;
}

void TDMCuts::SaveToFile(const QString& AFileName)
{
    TStreamCutFile writer(*FCutsTable, FDMCutsSpices->Spices());
    // The name and flags change only after SaveFile returns, so a throw leaves them as they were.
    // A save does not reset FChangeCount.
    writer.SaveFile(AFileName);
    FFileName = AFileName;
    FChanged = false;
    FNoName = false;
}

} // namespace stumpex
