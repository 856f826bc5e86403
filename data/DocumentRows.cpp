#include "DocumentRows.h"

#include "data/CutItems.h"
#include "data/SpicesItems.h"
#include "platform/values/DayDate.h"

#include <cmath>

namespace stumpex {

FieldValue DateFieldFromDays(double days)
{
    if (!(days > -2147483649.0 && days < 2147483648.0))
        return {};
    // Truncation, not floor: a date before the epoch keeps its day in the whole part and the
    // time of day as a positive fraction (-1.25 is 1899-12-29, 6 o'clock).
    const QDate date = DateFromDayNumber(static_cast<DayNumber>(std::trunc(days)));
    if (!date.isValid())
        return {};
    return date;
}

double DaysFromDate(const QDate& date)
{
    return date.isValid() ? static_cast<double>(DayNumberFromDate(date)) : 0.0;
}

void CutRowFromBuffer(const TCutBuffer& buffer, RowValues& row)
{
    namespace C = CutsColumn;
    const TLocationBuffer& location = buffer.Location;
    const TTicketBuffer& ticket = buffer.Ticket;
    const TInfoBuffer& info = buffer.Info;
    row.Set(C::ID, buffer.ID);
    row.Set(C::GPLHOID, location.GPLHOID);
    row.Set(C::ForestryID, location.ForestryID);
    row.Set(C::SubForestryID, location.SubForestryID);
    row.Set(C::Compartment, location.Compartment);
    row.Set(C::Stand, location.Stand);
    row.Set(C::Cut, location.Cut);
    row.Set(C::TicketNumber, ticket.Number);
    row.Set(C::TicketDate, DateFieldFromDays(ticket.IssueDate));
    row.Set(C::Year, ticket.Year);
    row.Set(C::CalcDate, DateFieldFromDays(buffer.CalcDate));
    row.Set(C::Customer, ticket.Customer);
    row.Set(C::Allowed, buffer.Allowed);
    row.Set(C::Actual, buffer.Actual);
    row.Set(C::Over, buffer.Over);
    row.Set(C::Cost, buffer.Price);
    row.Set(C::AverageCost, buffer.PriceAverage);
    row.Set(C::ToPay, buffer.ToPay);
    row.Set(C::GPLHO, location.GPLHO);
    row.Set(C::Forestry, location.Forestry);
    row.Set(C::SubForestry, location.SubForestry);
    row.Set(C::Position, buffer.PersonPosition);
    row.Set(C::Person, buffer.PersonName);
    row.Set(C::Note, buffer.Note);
    row.Set(C::CutKind, std::int32_t{info.CutKind});
    row.Set(C::ForestCategory, std::int32_t{info.ForestCategory});
    row.Set(C::ForestType, std::int32_t{info.ForestType});
    row.Set(C::Age, std::int32_t{info.Age});
    row.Set(C::TaxesRank, std::int32_t{info.TaxesRank});
    row.Set(C::HardAccessed, info.HardAccessed);
    row.Set(C::Polluted, info.Polluted);
    row.Set(C::InspectionDate, DateFieldFromDays(info.InspectionDate));
    row.Set(C::Building, info.Building);
    row.Set(C::Discount, info.Discount);
    row.Set(C::UserCoefficient, info.UserCoefficient);
    row.Set(C::MainSpices, info.MainSpices);
}

void CutBufferFromRow(const TableCursor& row, TCutBuffer& buffer)
{
    namespace C = CutsColumn;
    TLocationBuffer& location = buffer.Location;
    TTicketBuffer& ticket = buffer.Ticket;
    TInfoBuffer& info = buffer.Info;
    buffer.ID = row.AsInteger(C::ID);
    location.GPLHOID = row.AsInteger(C::GPLHOID);
    location.ForestryID = row.AsInteger(C::ForestryID);
    location.SubForestryID = row.AsInteger(C::SubForestryID);
    location.Compartment = row.AsText(C::Compartment);
    location.Stand = row.AsText(C::Stand);
    location.Cut = row.AsText(C::Cut);
    ticket.Number = row.AsText(C::TicketNumber);
    ticket.IssueDate = DaysFromDate(row.AsDate(C::TicketDate));
    ticket.Year = row.AsInteger(C::Year);
    buffer.CalcDate = DaysFromDate(row.AsDate(C::CalcDate));
    ticket.Customer = row.AsText(C::Customer);
    buffer.Allowed = row.AsDouble(C::Allowed);
    buffer.Actual = row.AsDouble(C::Actual);
    buffer.Over = row.AsDouble(C::Over);
    buffer.Price = row.AsMoney(C::Cost);
    buffer.PriceAverage = row.AsMoney(C::AverageCost);
    buffer.ToPay = row.AsMoney(C::ToPay);
    location.GPLHO = row.AsText(C::GPLHO);
    location.Forestry = row.AsText(C::Forestry);
    location.SubForestry = row.AsText(C::SubForestry);
    buffer.PersonPosition = row.AsText(C::Position);
    buffer.PersonName = row.AsText(C::Person);
    buffer.Note = row.AsText(C::Note);
    // The file keeps these in one or two bytes; the program's values always fit, anything else
    // keeps its lowest bits.
    info.CutKind = static_cast<std::uint8_t>(row.AsInteger(C::CutKind));
    info.ForestCategory = static_cast<std::uint8_t>(row.AsInteger(C::ForestCategory));
    info.ForestType = static_cast<std::uint8_t>(row.AsInteger(C::ForestType));
    info.Age = static_cast<std::uint16_t>(row.AsInteger(C::Age));
    info.TaxesRank = static_cast<std::uint8_t>(row.AsInteger(C::TaxesRank));
    info.HardAccessed = row.AsBoolean(C::HardAccessed);
    info.Polluted = row.AsBoolean(C::Polluted);
    info.InspectionDate = DaysFromDate(row.AsDate(C::InspectionDate));
    info.Building = row.AsBoolean(C::Building);
    info.Discount = row.AsDouble(C::Discount);
    info.UserCoefficient = row.AsDouble(C::UserCoefficient);
    info.MainSpices = row.AsInteger(C::MainSpices);
    info.AutoDiscount = true;
}

void SpicesRowFromBuffer(const TSpicesBuffer& buffer, RowValues& row)
{
    namespace C = SpicesColumn;
    const TCostBuffer& cost = buffer.Cost;
    row.Set(C::ID, buffer.ID);
    row.Set(C::Spices, buffer.Spices);
    row.Set(C::SpicesID, buffer.SpicesID);
    row.Set(C::VolumeAllowed, buffer.Allowed);
    row.Set(C::VolumeActual, buffer.Actual);
    row.Set(C::VolumeOver, buffer.Over);
    row.Set(C::Cost, buffer.Price);
    row.Set(C::CostAverage, buffer.PriceAverage);
    row.Set(C::CostToPay, buffer.ToPay);
    row.Set(C::VolumeBig, cost.Volume.Big);
    row.Set(C::VolumeMed, cost.Volume.Med);
    row.Set(C::VolumeSml, cost.Volume.Sml);
    row.Set(C::VolumeFireWood, cost.Volume.FireWood);
    row.Set(C::VolumeCrown, cost.Volume.Crown);
    row.Set(C::TaxesBig, cost.Taxes.Big);
    row.Set(C::TaxesMed, cost.Taxes.Med);
    row.Set(C::TaxesSml, cost.Taxes.Sml);
    row.Set(C::TaxesFireWood, cost.Taxes.FireWood);
    row.Set(C::TaxesCrown, cost.Taxes.Crown);
    row.Set(C::HasValue, cost.HasValue);
}

void SpicesBufferFromRow(const TableCursor& row, TSpicesBuffer& buffer)
{
    namespace C = SpicesColumn;
    TCostBuffer& cost = buffer.Cost;
    buffer.ID = row.AsInteger(C::ID);
    buffer.Spices = row.AsText(C::Spices);
    buffer.SpicesID = row.AsInteger(C::SpicesID);
    buffer.Allowed = row.AsDouble(C::VolumeAllowed);
    buffer.Actual = row.AsDouble(C::VolumeActual);
    buffer.Over = row.AsDouble(C::VolumeOver);
    buffer.Price = row.AsMoney(C::Cost);
    buffer.PriceAverage = row.AsMoney(C::CostAverage);
    buffer.ToPay = row.AsMoney(C::CostToPay);
    cost.HasValue = row.AsBoolean(C::HasValue);
    cost.Volume.HasValue = cost.HasValue;
    cost.Taxes.HasValue = cost.HasValue;
    cost.Volume.Big = row.AsDouble(C::VolumeBig);
    cost.Volume.Med = row.AsDouble(C::VolumeMed);
    cost.Volume.Sml = row.AsDouble(C::VolumeSml);
    cost.Volume.FireWood = row.AsDouble(C::VolumeFireWood);
    cost.Volume.Crown = row.AsDouble(C::VolumeCrown);
    cost.Taxes.Big = row.AsMoney(C::TaxesBig);
    cost.Taxes.Med = row.AsMoney(C::TaxesMed);
    cost.Taxes.Sml = row.AsMoney(C::TaxesSml);
    cost.Taxes.FireWood = row.AsMoney(C::TaxesFireWood);
    cost.Taxes.Crown = row.AsMoney(C::TaxesCrown);
}

} // namespace stumpex
