/*
 * Computes the rate coefficient of a cut. Coefficient multiplies seven factors, and Info writes a
 * sentence for each one that applies. The cut-kind factor may need the ripeness age, which RipeAge
 * looks up by main species and forest category. An unlisted main species makes both Coefficient
 * and Info throw, but only for cut kinds outside 1 .. 6.
 */
#include "TaxesDiscount.h"

#include "model/Limits.h"

#include "platform/values/Error.h"
#include "platform/text/NumberFormat.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <span>

namespace stumpex {

namespace {


// A linear search, which is enough for the short code lists below.
bool IsOneOf(std::int32_t code, std::span<const std::int32_t> codes)
{
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

// Species that get the conifer surcharge in ConiferCoefficient.
constexpr std::int32_t Conifers[] = {100100, 100101, 100200, 100300, 100400, 100508};
// The two species columns of the hard-access table; every other species takes the third.
constexpr std::int32_t AccessColumn1[] = {100100, 100101, 100200};
constexpr std::int32_t AccessColumn2[] = {302600, 304110};

bool IsConifer(std::int32_t spices)
{
    return IsOneOf(spices, Conifers);
}

// Ripeness ages in years by main species, one column per forest category 0 .. 3.
struct RipenessRow
{
    // The codes this row covers. The lookup takes the first row that contains the main species.
    std::span<const std::int32_t> mainSpices;
    std::array<int, 4> ages;
};

constexpr std::int32_t RipeConifers[] = {100100, 100101, 100200, 100300, 100400, 100508};
constexpr std::int32_t Ripe121[] = {202000, 202100, 202300, 202400, 202500, 202550, 508605, 511315};
constexpr std::int32_t Ripe81[] = {202200, 202805, 304200};
constexpr std::int32_t Ripe71[] = {302600};
constexpr std::int32_t Ripe61[] = {304110, 509800, 511800};
constexpr std::int32_t Ripe41[] = {202800, 302633, 304000, 304105, 304300, 304400,
                                   509000, 512800, 513410, 821500, 822100};
constexpr std::int32_t Ripe5[] = {504400};

// For example, main species 100100 in forest category 1 gives 121 years, and 504400 gives 5 in
// every category.
constexpr std::array<RipenessRow, 7> RipenessTable = {{
    {RipeConifers, {101, 121, 101, 81}},
    {Ripe121, {121, 141, 121, 101}},
    {Ripe81, {81, 91, 81, 71}},
    {Ripe71, {71, 81, 71, 61}},
    {Ripe61, {61, 71, 61, 51}},
    {Ripe41, {41, 51, 41, 41}},
    {Ripe5, {5, 5, 5, 5}},
}};

// One sentence of the explanation: the text's "%1" is the factor written as "%1.4f" would.
QString Piece(const QString& text, double factor)
{
    return text.arg(FormatFixed(factor, 4));
}

} // namespace

void TTaxesDiscount::SetDiscount(double value)
{
    // NaN becomes 0, and anything above 49.9 becomes 49.9.
    FDiscount = LimitedReal(value, 0.0, MaxDiscount);
}

void TTaxesDiscount::SetMainSpices(std::int32_t value)
{
    // An out-of-range code becomes the nearer end, so 0 is read as 100100.
    FMainSpices = std::clamp(value, MinSpicesCode, MaxSpicesCode);
}

void TTaxesDiscount::SetSpices(std::int32_t value)
{
    FSpices = std::clamp(value, MinSpicesCode, MaxSpicesCode);
}

void TTaxesDiscount::SetUserCoefficient(double value)
{
    FUserCoefficient = LimitedNonNegative(value);
}

int TTaxesDiscount::RipeAge() const
{
    // The cut record keeps the category within 0 .. 3; anything above is read as the last
    // column rather than refused, as every model setter prefers the nearer end of a range.
    const std::size_t category = std::min<std::size_t>(FForestCategory, 3);
    for (const RipenessRow& row : RipenessTable)
        if (IsOneOf(FMainSpices, row.mainSpices))
            return row.ages[category];
    // A code within range that no row lists, such as 100102, ends up here.
    throw Error(QStringLiteral("Неизвестный код породы %1").arg(FMainSpices));
}

bool TTaxesDiscount::IsRipe() const
{
    // For example, age 81 with main species 100100 in category 3 meets the ripeness age of 81, so
    // the stand counts as ripe.
    return FAge >= RipeAge();
}

double TTaxesDiscount::CutKindCoefficient() const
{
    switch (FCutKind) {
    case 1:
        return 1.0;
    case 2:
        return 0.8;
    case 3:
        return 0.85;
    case 4:
        return 0.95;
    case 5:
        return 0.9;
    case 6:
        return 0.8;
    // Kind 0, the default of FCutKind, and kinds 7 and above land here, so their factor depends on
    // ripeness.
    default:
        // Ripeness is asked first, so an unknown main species fails even for species 302633.
        if (IsRipe())
            return 1.0;
        return FSpices == 302633 ? 1.0 : 0.6;
    }
}

double TTaxesDiscount::PollutionCoefficient() const
{
    return FPolluted ? 0.7 : 1.0;
}

double TTaxesDiscount::HardAccessCoefficient() const
{
    return FHardAccessed ? ForestTypeAccessCoefficient() : 1.0;
}

double TTaxesDiscount::ForestTypeAccessCoefficient() const
{
    const bool column1 = IsOneOf(FSpices, AccessColumn1);
    const bool column2 = IsOneOf(FSpices, AccessColumn2);
    switch (FForestType) {
    case 7:
    case 10:
    case 25:
        // Forest types 7, 10 and 25 give 0.8 to the first species column and 0.6 to every other
        // species, including the second column.
        return column1 ? 0.8 : 0.6;
    case 8:
        return column1 ? 0.85 : 0.7;
    case 26:
    case 28:
    case 29:
        // In these types only the second column gets a discount.
        return column2 ? 0.5 : 1.0;
    default:
        return 1.0;
    }
}

double TTaxesDiscount::DamageCoefficient() const
{
    // For example, a discount of 20 gives 0.8, and the highest discount, 49.9, gives 0.501.
    return (100.0 - FDiscount) / 100.0;
}

double TTaxesDiscount::BuildingCoefficient() const
{
    // Building gives a discount only for cut kinds 1 .. 6. For other kinds the flag leaves the
    // factor at 1.
    return FBuilding && FCutKind >= 1 && FCutKind <= 6 ? 0.1 : 1.0;
}

double TTaxesDiscount::ConiferCoefficient() const
{
    return IsConifer(FSpices) && (FForestType == 1 || FForestType == 3) && !FHardAccessed ? 1.1 : 1.0;
}

double TTaxesDiscount::Coefficient() const
{
    // The product builds up in long double and narrows once at the end. For example, cut kind 2
    // (0.8) on polluted land (0.7) with all other factors at 1 gives 0.56.
    long double result = CutKindCoefficient();
    result *= PollutionCoefficient();
    result *= HardAccessCoefficient();
    result *= DamageCoefficient();
    result *= BuildingCoefficient();
    result *= ConiferCoefficient();
    result *= FUserCoefficient;
    return static_cast<double>(result);
}

QString TTaxesDiscount::Info() const
{
    QString result;
    const double cutKind = CutKindCoefficient();
    // Kind 1 and ripe stands give 1, so no sentence is written for them.
    if (cutKind < 1.0)
        result += Piece(QStringLiteral("Скидка на вид рубки К=%1. "), cutKind);
    if (FPolluted)
        result += Piece(QStringLiteral("Скидка на загрязенение 15-40 Ки К=%1."), PollutionCoefficient());
    if (FHardAccessed)
        result += Piece(QStringLiteral("Скидка труднодоступный К=%1. "), HardAccessCoefficient());
    if (FDiscount > 0.0)
        result += Piece(QStringLiteral("Скидка на поврежденную древесину К=%1. "), DamageCoefficient());
    // The sentence is written whenever the flag is set, even when the factor is 1 because the cut
    // kind lies outside 1 .. 6.
    if (FBuilding)
        result += Piece(QStringLiteral("Скидка строительство К=%1. "), BuildingCoefficient());
    const double conifer = ConiferCoefficient();
    if (conifer > 1.0)
        result += Piece(QStringLiteral("Надбавка на хвойные породы К=%1. "), conifer);
    // An exact comparison, so any user value other than 1, however close, gets a sentence.
    if (FUserCoefficient != 1.0)
        result += Piece(QStringLiteral("Коэффициент пользователя К=%1. "), FUserCoefficient);
    return result;
}

} // namespace stumpex
