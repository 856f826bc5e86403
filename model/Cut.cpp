/*
 * Sets the defaults of a cut's location, permit and characteristics, and keeps the cut's owned
 * list of species lines with totals over it. Most defaults go through the setters, so each one
 * passes through its range. TCut::Init resets its own fields, then the three parts, and leaves the
 * lines alone. Items and DeleteItem check the index before touching the list, so a bad index
 * throws and changes nothing. The four totals add up each line's own figure in list order.
 */
#include "Cut.h"

#include "model/Limits.h"

#include "platform/values/DayDate.h"
#include "platform/values/Error.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace stumpex {

namespace {

// Plain std::clamp over ints, so the value is limited while still an int and only then narrowed by
// the caller; low must not be above high.
int Limited(int value, int low, int high)
{
    return std::clamp(value, low, high);
}


} // namespace

void TLocation::Init()
{
    FCompartment = QStringLiteral("1");
    FCut = QStringLiteral("1");
    FForestryID = 3;
    FGPLHOID = 4;
    FStand = QStringLiteral("1");
    FSubForestryID = 1;
}

void TTicket::Init()
{
    FCustomer = QStringLiteral("Лесопользователь");
    FIssueDate = Today();
    FNumber = QStringLiteral("1");
    // The year before the current one is what a permit being checked usually carries.
    SetYear(Today().year() - 1);
}

void TTicket::SetYear(std::int32_t value)
{
    // Only a lower bound is kept: 2005 becomes 2010, while any larger year stays as it is.
    FYear = std::max(value, MinYear);
}

void TInfo::Init()
{
    SetAge(81);
    FAutoDiscount = true;
    FBuilding = false;
    SetCutKind(1);
    SetDiscount(0.0);
    SetForestCategory(3);
    SetForestType(2);
    FHardAccessed = false;
    FInspectionDate = Today();
    SetMainSpices(100100);
    FPolluted = false;
    SetTaxesRank(1);
    SetUserCoefficient(1.0);
}

void TInfo::SetAge(int value)
{
    // Clamped before the cast: 70000 becomes 1000, whereas a cast alone would wrap it to 4464.
    FAge = static_cast<std::uint16_t>(Limited(value, 1, 1000));
}

void TInfo::SetCutKind(int value)
{
    FCutKind = static_cast<std::uint8_t>(Limited(value, MinCutKind, MaxCutKind));
}

void TInfo::SetDiscount(double value)
{
    FDiscount = LimitedReal(value, 0.0, MaxDiscount);
}

void TInfo::SetForestCategory(int value)
{
    FForestCategory = static_cast<std::uint8_t>(Limited(value, MinForestCategory, MaxForestCategory));
}

void TInfo::SetForestType(int value)
{
    FForestType = static_cast<std::uint8_t>(Limited(value, MinForestType, MaxForestType));
}

void TInfo::SetMainSpices(std::int32_t value)
{
    // The code is an int32 already, so no narrowing follows the clamp.
    FMainSpices = Limited(value, MinSpicesCode, MaxSpicesCode);
}

void TInfo::SetTaxesRank(int value)
{
    FTaxesRank = static_cast<std::uint8_t>(Limited(value, 1, 5));
}

void TInfo::SetUserCoefficient(double value)
{
    FUserCoefficient = LimitedNonNegative(value);
}

void TCut::Init()
{
    FID = 0;
    FCalcDate = Today();
    FNote.clear();
    FPersonName.clear();
    FPersonPosition.clear();
    FInfo.Init();
    FLocation.Init();
    FTicket.Init();
}

void TCut::CheckIndex(int Index) const
{
    // Count() is an int, so an empty cut rejects every index, 0 included.
    if (Index < 0 || Index >= Count())
        throw Error(
            QStringLiteral("Нет строки породы с индексом %1: строк в лесосеке %2.").arg(Index).arg(Count()));
}

TSpicesItem& TCut::Items(int Index)
{
    CheckIndex(Index);
    return *FObjects[static_cast<std::size_t>(Index)];
}

const TSpicesItem& TCut::Items(int Index) const
{
    CheckIndex(Index);
    return *FObjects[static_cast<std::size_t>(Index)];
}

void TCut::AddItem(std::unique_ptr<TSpicesItem> Value)
{
    if (Value)
        FObjects.push_back(std::move(Value));
}

void TCut::DeleteItem(int AIndex)
{
    CheckIndex(AIndex);
    // The erased line is destroyed with its unique_ptr, and any reference taken from Items to it
    // becomes invalid.
    FObjects.erase(FObjects.begin() + AIndex);
}

void TCut::Clear()
{
    FObjects.clear();
}

double TCut::Actual() const
{
    double sum = 0.0;
    for (const auto& line : FObjects)
        sum += line->Actual();
    return sum;
}

double TCut::Allowed() const
{
    double sum = 0.0;
    for (const auto& line : FObjects)
        sum += line->Allowed();
    return sum;
}

double TCut::Over() const
{
    double sum = 0.0;
    for (const auto& line : FObjects)
        sum += line->Over();
    return sum;
}

Money TCut::ToPay() const
{
    Money sum;
    for (const auto& line : FObjects)
        sum += line->ToPay();
    return sum;
}

} // namespace stumpex
