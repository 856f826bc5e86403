#include "SpicesItems.h"

#include "data/TableText.h"
#include "model/Cut.h"
#include "model/SpicesItem.h"

namespace stumpex {

TDMSpices* DMSpices = nullptr;

std::vector<FieldDef> SpicesFieldDefs()
{
    const auto field = [](const char16_t* name, FieldType type, int size = 0) {
        return FieldDef{QString::fromUtf16(name), type, size};
    };
    return {
        field(u"ID", FieldType::Integer),
        field(u"Spices", FieldType::Text, SpicesColumn::SpicesSize),
        field(u"SpicesID", FieldType::Integer),
        field(u"VolumeAllowed", FieldType::Double),
        field(u"VolumeActual", FieldType::Double),
        field(u"VolumeOver", FieldType::Double),
        field(u"Cost", FieldType::Money),
        field(u"CostAverage", FieldType::Money),
        field(u"CostToPay", FieldType::Money),
        field(u"VolumeBig", FieldType::Double),
        field(u"VolumeMed", FieldType::Double),
        field(u"VolumeSml", FieldType::Double),
        field(u"VolumeFireWood", FieldType::Double),
        field(u"VolumeCrown", FieldType::Double),
        field(u"TaxesBig", FieldType::Money),
        field(u"TaxesMed", FieldType::Money),
        field(u"TaxesSml", FieldType::Money),
        field(u"TaxesFireWood", FieldType::Money),
        field(u"TaxesCrown", FieldType::Money),
        field(u"HasValue", FieldType::Boolean),
    };
}

TDMSpices::TDMSpices()
    : FSpices(std::make_unique<DataTable>(SpicesFieldDefs())),
      FDSSpices(std::make_unique<DataSource>(FSpices->Cursor())), FRow(SpicesColumn::Count)
{
}

// The views go before the cursor they read and the cursor before its table.
TDMSpices::~TDMSpices()
{
    FDSSpicesClone.reset();
    FSpicesClone.reset();
    FDSSpices.reset();
}

void TDMSpices::FillRow(const TSpicesItem& Value)
{
    namespace C = SpicesColumn;
    FRow.Set(C::Spices, TableText(Value.Spices()));
    FRow.Set(C::SpicesID, Value.SpicesID());
    FRow.Set(C::VolumeAllowed, Value.Allowed());
    FRow.Set(C::VolumeActual, Value.Actual());
    FRow.Set(C::VolumeOver, Value.Over());
    FRow.Set(C::Cost, Value.Price());
    FRow.Set(C::CostAverage, Value.PriceAverage());
    FRow.Set(C::CostToPay, Value.ToPay());

    // A line without a valuation keeps zeros in the assortment columns even if its parts still
    // report numbers: the document file keeps no valuation for it either.
    const TCostItem& cost = Value.Cost();
    const bool has = cost.HasValue();
    FRow.Set(C::VolumeBig, has ? cost.Volume().Big() : 0.0);
    FRow.Set(C::VolumeMed, has ? cost.Volume().Med() : 0.0);
    FRow.Set(C::VolumeSml, has ? cost.Volume().Sml() : 0.0);
    FRow.Set(C::VolumeFireWood, has ? cost.Volume().FireWood() : 0.0);
    FRow.Set(C::VolumeCrown, has ? cost.Volume().Crown() : 0.0);
    FRow.Set(C::TaxesBig, has ? cost.Taxes().Big() : Money::Zero());
    FRow.Set(C::TaxesMed, has ? cost.Taxes().Med() : Money::Zero());
    FRow.Set(C::TaxesSml, has ? cost.Taxes().Sml() : Money::Zero());
    FRow.Set(C::TaxesFireWood, has ? cost.Taxes().FireWood() : Money::Zero());
    FRow.Set(C::TaxesCrown, has ? cost.Taxes().Crown() : Money::Zero());
    FRow.Set(C::HasValue, has);
}

void TDMSpices::AddSpices(std::int32_t AID, const TSpicesItem& Value)
{
    FillRow(Value);
    FRow.Set(SpicesColumn::ID, AID);
    FSpices->Append(FRow);
}

void TDMSpices::EditSpices(const TSpicesItem& Value)
{
    TableCursor& cursor = FSpices->Cursor();
    if (!cursor.HasCurrent())
        return;
    FillRow(Value);
    FRow.Set(SpicesColumn::ID, cursor.AsInteger(SpicesColumn::ID));
    FSpices->Overwrite(FRow);
}

void TDMSpices::GetSpices(TSpicesItem& Value) const
{
    namespace C = SpicesColumn;
    const TableCursor& row = FSpices->Cursor();
    Value.SetSpices(row.AsText(C::Spices));
    Value.SetSpicesID(row.AsInteger(C::SpicesID));
    Value.SetAllowed(row.AsDouble(C::VolumeAllowed));
    Value.SetActual(row.AsDouble(C::VolumeActual));
    Value.SetPrice(row.AsMoney(C::Cost));

    TCostItem& cost = Value.Cost();
    cost.Volume().SetBig(row.AsDouble(C::VolumeBig));
    cost.Volume().SetMed(row.AsDouble(C::VolumeMed));
    cost.Volume().SetSml(row.AsDouble(C::VolumeSml));
    cost.Volume().SetFireWood(row.AsDouble(C::VolumeFireWood));
    cost.Volume().SetCrown(row.AsDouble(C::VolumeCrown));
    cost.Taxes().SetBig(row.AsMoney(C::TaxesBig));
    cost.Taxes().SetMed(row.AsMoney(C::TaxesMed));
    cost.Taxes().SetSml(row.AsMoney(C::TaxesSml));
    cost.Taxes().SetFireWood(row.AsMoney(C::TaxesFireWood));
    cost.Taxes().SetCrown(row.AsMoney(C::TaxesCrown));
    // Last, because it also sets the flags of the volumes and the rates.
    cost.SetHasValue(row.AsBoolean(C::HasValue));
}

void TDMSpices::GetSpicesSet(TCut& Value)
{
    ControlsFreeze freeze(*FSpices);
    TableCursor& cursor = FSpices->Cursor();
    const Bookmark current = cursor.GetBookmark();
    // The cursor goes back to its row however the walk ends.
    struct Return
    {
        TableCursor& cursor;
        const Bookmark& mark;
        ~Return() { cursor.GotoBookmark(mark); }
    } back{cursor, current};

    Value.Clear();
    for (cursor.First(); !cursor.Eof(); cursor.Next()) {
        auto line = std::make_unique<TSpicesItem>();
        GetSpices(*line);
        Value.AddItem(std::move(line));
    }
}

void TDMSpices::DeleteSpices()
{
    if (FSpices->Cursor().HasCurrent())
        FSpices->Delete();
}

void TDMSpices::DeleteSpices(std::int32_t AID)
{
    ControlsFreeze freeze(*FSpices);
    // Every presented line of the cut in one go: the lines of a cut lie together among the lines of
    // every cut, and taking them out one by one would move the rest of the order each time.
    FSpices->DeleteWhere(SpicesColumn::ID, AID);
    FSpices->Cursor().First();
}

void TDMSpices::ClearSpices()
{
    FSpices->RemoveAll();
}

void TDMSpices::EmptyTable()
{
    // The views hear once, of the empty table: unlinked for a moment, the table presents every
    // line, and a grid told of them would lay out a row for each.
    ControlsFreeze frozen(*FSpices);
    MasterLinkSuspension unlinked(*FSpices);
    FSpices->RemoveAll();
}

void TDMSpices::SetMasterTable(DataSource& DSMaster)
{
    FSpices->SetIndexFieldNames(QStringLiteral("ID;Spices"));
    FSpices->SetMaster(&DSMaster.Cursor(), QStringLiteral("ID"));
}

void TDMSpices::CloneSpices()
{
    if (FSpicesClone)
        return;
    FSpicesClone = std::make_unique<TableCursor>(*FSpices);
    FDSSpicesClone = std::make_unique<DataSource>(*FSpicesClone);
}

void TDMSpices::First()
{
    FSpices->Cursor().First();
}

void TDMSpices::SaveCursor()
{
    FBookmark = FSpices->Cursor().GetBookmark();
}

void TDMSpices::RestoreCursor()
{
    FSpices->Cursor().GotoBookmark(FBookmark);
}

bool TDMSpices::IsEmpty() const
{
    return FSpices->Cursor().IsEmpty();
}

} // namespace stumpex
