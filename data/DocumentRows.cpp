#include "DocumentRows.h"

#include "data/CutItems.h"
#include "data/SpicesItems.h"
#include "data/TableText.h"
#include "platform/values/DayDate.h"

#include <cmath>

namespace stumpex {

QDate DateFromDays(double days)
{
    if (!(days > -2147483649.0 && days < 2147483648.0))
        return {};
    // Truncation, not floor: a date before the epoch keeps its day in the whole part and the
    // time of day as a positive fraction (-1.25 is 1899-12-29, 6 o'clock).
    return DateFromDayNumber(static_cast<DayNumber>(std::trunc(days)));
}

double DaysFromDate(const QDate& date)
{
    return date.isValid() ? static_cast<double>(DayNumberFromDate(date)) : 0.0;
}

void DecodeStoredText(QByteArrayView stored, QString& into)
{
    if (stored.isEmpty()) {
        if (!into.isEmpty())
            into.resize(0);
        return;
    }
    const char first = stored.front();
    if (first != '\xEF' && first != '\xFF' && first != '\xFE') {
        DecodeWindows1251(stored, into);
        return;
    }
    DecodedText decoded = DecodeText(stored);
    into = decoded.encoding != TextEncoding::Windows1251 ? TableText(decoded.text) : std::move(decoded.text);
}

QString StoredText(QByteArrayView stored)
{
    QString text;
    DecodeStoredText(stored, text);
    return text;
}

void AppendCutRow(const TCutBuffer& buffer, TableAppender& rows)
{
    namespace C = CutsColumn;
    rows.BeginRow();
    const TLocationBuffer& location = buffer.Location;
    const TTicketBuffer& ticket = buffer.Ticket;
    const TInfoBuffer& info = buffer.Info;
    rows.SetInteger(C::ID, buffer.ID);
    rows.SetInteger(C::GPLHOID, location.GPLHOID);
    rows.SetInteger(C::ForestryID, location.ForestryID);
    rows.SetInteger(C::SubForestryID, location.SubForestryID);
    rows.SetStoredText(C::Compartment, location.Compartment, &DecodeStoredText);
    rows.SetStoredText(C::Stand, location.Stand, &DecodeStoredText);
    rows.SetStoredText(C::Cut, location.Cut, &DecodeStoredText);
    rows.SetStoredText(C::TicketNumber, ticket.Number, &DecodeStoredText);
    rows.SetDate(C::TicketDate, DateFromDays(ticket.IssueDate));
    rows.SetInteger(C::Year, ticket.Year);
    rows.SetDate(C::CalcDate, DateFromDays(buffer.CalcDate));
    rows.SetStoredText(C::Customer, ticket.Customer, &DecodeStoredText);
    rows.SetDouble(C::Allowed, buffer.Allowed);
    rows.SetDouble(C::Actual, buffer.Actual);
    rows.SetDouble(C::Over, buffer.Over);
    rows.SetMoney(C::Cost, buffer.Price);
    rows.SetMoney(C::AverageCost, buffer.PriceAverage);
    rows.SetMoney(C::ToPay, buffer.ToPay);
    rows.SetStoredText(C::GPLHO, location.GPLHO, &DecodeStoredText);
    rows.SetStoredText(C::Forestry, location.Forestry, &DecodeStoredText);
    rows.SetStoredText(C::SubForestry, location.SubForestry, &DecodeStoredText);
    rows.SetStoredText(C::Position, buffer.PersonPosition, &DecodeStoredText);
    rows.SetStoredText(C::Person, buffer.PersonName, &DecodeStoredText);
    rows.SetStoredText(C::Note, buffer.Note, &DecodeStoredText);
    rows.SetInteger(C::CutKind, std::int32_t{info.CutKind});
    rows.SetInteger(C::ForestCategory, std::int32_t{info.ForestCategory});
    rows.SetInteger(C::ForestType, std::int32_t{info.ForestType});
    rows.SetInteger(C::Age, std::int32_t{info.Age});
    rows.SetInteger(C::TaxesRank, std::int32_t{info.TaxesRank});
    rows.SetBoolean(C::HardAccessed, info.HardAccessed);
    rows.SetBoolean(C::Polluted, info.Polluted);
    rows.SetDate(C::InspectionDate, DateFromDays(info.InspectionDate));
    rows.SetBoolean(C::Building, info.Building);
    rows.SetDouble(C::Discount, info.Discount);
    rows.SetDouble(C::UserCoefficient, info.UserCoefficient);
    rows.SetInteger(C::MainSpices, info.MainSpices);
    rows.EndRow();
}

void AppendSpicesRow(const TSpicesBuffer& buffer, TableAppender& rows)
{
    namespace C = SpicesColumn;
    rows.BeginRow();
    const TCostBuffer& cost = buffer.Cost;
    rows.SetInteger(C::ID, buffer.ID);
    rows.SetStoredText(C::Spices, buffer.Spices, &DecodeStoredText);
    rows.SetInteger(C::SpicesID, buffer.SpicesID);
    rows.SetDouble(C::VolumeAllowed, buffer.Allowed);
    rows.SetDouble(C::VolumeActual, buffer.Actual);
    rows.SetDouble(C::VolumeOver, buffer.Over);
    rows.SetMoney(C::Cost, buffer.Price);
    rows.SetMoney(C::CostAverage, buffer.PriceAverage);
    rows.SetMoney(C::CostToPay, buffer.ToPay);
    rows.SetDouble(C::VolumeBig, cost.Volume.Big);
    rows.SetDouble(C::VolumeMed, cost.Volume.Med);
    rows.SetDouble(C::VolumeSml, cost.Volume.Sml);
    rows.SetDouble(C::VolumeFireWood, cost.Volume.FireWood);
    rows.SetDouble(C::VolumeCrown, cost.Volume.Crown);
    rows.SetMoney(C::TaxesBig, cost.Taxes.Big);
    rows.SetMoney(C::TaxesMed, cost.Taxes.Med);
    rows.SetMoney(C::TaxesSml, cost.Taxes.Sml);
    rows.SetMoney(C::TaxesFireWood, cost.Taxes.FireWood);
    rows.SetMoney(C::TaxesCrown, cost.Taxes.Crown);
    rows.SetBoolean(C::HasValue, cost.HasValue);
    rows.EndRow();
}

} // namespace stumpex
