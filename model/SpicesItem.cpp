/*
 * Implements the species line. The setters clamp the volumes and the price through the Limits
 * helpers, and ToPay chains PriceAverage and Over, so it always reads the current Actual, Allowed
 * and Price.
 */
#include "SpicesItem.h"

#include "model/Limits.h"

#include <cmath>
#include <limits>

namespace stumpex {

namespace {

// Below this a volume counts as none when the average price is taken.
constexpr double NoVolume = 0.00000001;

} // namespace

void TSpicesItem::Init()
{
    FActual = 0.0;
    FAllowed = 0.0;
    FID = 0;
    FPrice = Money::Zero();
    FSpices = QStringLiteral("Сосна");
    FSpicesID = 100100;
}

void TSpicesItem::Assign(const TSpicesItem& Source)
{
    FActual = Source.FActual;
    FAllowed = Source.FAllowed;
    FCost.Assign(Source.FCost);
    FID = Source.FID;
    FPrice = Source.FPrice;
    FSpices = Source.FSpices;
    FSpicesID = Source.FSpicesID;
}

void TSpicesItem::SetActual(double value)
{
    FActual = LimitedNonNegative(value);
}

void TSpicesItem::SetAllowed(double value)
{
    FAllowed = LimitedNonNegative(value);
}

void TSpicesItem::SetPrice(Money value)
{
    FPrice = LimitedMoney(value);
}

double TSpicesItem::Over() const
{
    const double over = FActual - FAllowed;
    return over > 0.0 ? over : 0.0;
}

Money TSpicesItem::PriceAverage() const
{
    // The threshold keeps a near-zero volume from blowing up the average; for example, Price 1000
    // with Allowed 0 and Actual 20 gives 50 per cubic metre.
    if (FAllowed > NoVolume)
        return FPrice.DividedBy(FAllowed);
    if (FActual > NoVolume)
        return FPrice.DividedBy(FActual);
    return Money::Zero();
}

Money TSpicesItem::ToPay() const
{
    // For example, Actual 25, Allowed 20 and Price 1000 give an average of 50 and an over-harvest
    // of 5, so 250 to pay.
    return PriceAverage().MultipliedBy(Over());
}

} // namespace stumpex
