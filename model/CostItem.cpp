#include "CostItem.h"

#include "platform/values/Error.h"

#include <cmath>
#include <limits>

namespace stumpex {

namespace {

// The money value of one assortment. The volume is first taken to whole 1/10000 m3, halves up;
// the count stays a long double (volumes reach the largest double, far beyond any integer type)
// and the product is carried in 1/10000 of money, so that an exact half such as 0.5 m3 at
// 0.0001 reaches the half-to-even rounding as an exact half.
Money AssortmentCost(double volume, Money rate, double coefficient)
{
    const long double tenThousandths = std::floor(static_cast<long double>(volume) * 10000.0L + 0.5L);
    const long double units =
        tenThousandths * static_cast<long double>(rate.Units()) * coefficient / 10000.0L;
    // A cost money can't hold is an error, as a sum of costs beyond it is; never a clipped value.
    // 2^63 - 0.5 is the first count of 1/10000 that rounds beyond Money::Max().
    if (units >= 9223372036854775807.5L)
        throw Error(QStringLiteral("Стоимость древесины выходит за допустимые пределы денежной суммы."));
    return Money::FromScaled(units);
}

} // namespace

void TTaxes::Assign(const TTaxes& Source)
{
    SetHasValue(Source.HasValue());
    SetBig(Source.Big());
    SetMed(Source.Med());
    SetSml(Source.Sml());
    SetFireWood(Source.FireWood());
    SetCrown(Source.Crown());
}

bool TTaxes::SameValue(const TTaxes& AValue) const
{
    return FBig == AValue.Big() && FMed == AValue.Med() && FSml == AValue.Sml() &&
           FFireWood == AValue.FireWood() && FCrown == AValue.Crown();
}

void TVolume::Assign(const TVolume& Source)
{
    SetHasValue(Source.HasValue());
    SetBig(Source.Big());
    SetMed(Source.Med());
    SetSml(Source.Sml());
    SetFireWood(Source.FireWood());
    SetCrown(Source.Crown());
}

double TVolume::Timber() const
{
    return Big() + Med() + Sml();
}

double TVolume::Total() const
{
    return Timber() + FireWood() + Crown();
}

void TCostItem::SetHasValue(bool value)
{
    FHasValue = value;
    FVolume.SetHasValue(value);
    FTaxes.SetHasValue(value);
}

void TCostItem::SetTaxesCoef(double value)
{
    FTaxesCoef = LimitedReal(value, 0.0, MaxTaxesCoef);
}

void TCostItem::Assign(const TCostItem& Source)
{
    FTaxes.Assign(Source.Taxes());
    FVolume.Assign(Source.Volume());
    SetTaxesCoef(Source.TaxesCoef());
    FHasValue = Source.HasValue();
}

Money TCostItem::Cost() const
{
    Money result = AssortmentCost(FVolume.Big(), FTaxes.Big(), FTaxesCoef);
    result += AssortmentCost(FVolume.Med(), FTaxes.Med(), FTaxesCoef);
    result += AssortmentCost(FVolume.Sml(), FTaxes.Sml(), FTaxesCoef);
    result += AssortmentCost(FVolume.FireWood(), FTaxes.FireWood(), FTaxesCoef);
    result += AssortmentCost(FVolume.Crown(), FTaxes.Crown(), FTaxesCoef);
    return result;
}

Money TCostItem::AverageCost() const
{
    const double total = FVolume.Total();
    if (total > 0.0)
        return Cost().DividedBy(total);
    return Money::Zero();
}

} // namespace stumpex
