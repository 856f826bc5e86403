/*
 * Turns long double into a count of 1/10000, saturating and rounding halves to even, and adds
 * exactly with integers, throwing Error instead of wrapping.
 */
#include "platform/values/Money.h"

#include "platform/values/Error.h"

#include <cfenv>
#include <cmath>

namespace stumpex {

namespace {

// 2^63 as a long double: the first value past the largest count of 1/10000.
constexpr long double TwoPow63 = 9223372036854775808.0L;

[[noreturn]] void ThrowOverflow()
{
    throw Error(QStringLiteral("Денежная сумма выходит за допустимые пределы."));
}

} // namespace

Money Money::FromScaled(long double units)
{
    if (std::isnan(units))
        return Zero();
    if (units >= TwoPow63)
        return Max();
    if (units < -TwoPow63)
        return Min();
    // Round half to even independently of the current floating-point rounding mode.
    long double whole = std::floor(units);
    const long double fraction = units - whole;
    // Worked examples: 2.5 stays 2, 3.5 becomes 4, and -2.5 floors to -3 with fraction 0.5, odd,
    // so it becomes -2.
    if (fraction > 0.5L || (fraction == 0.5L && std::fmod(whole, 2.0L) != 0.0L))
        whole += 1.0L;
    // Rounding up from just below 2^63 can reach it, so the bound is checked again before the
    // cast.
    if (whole >= TwoPow63)
        return Max();
    return Money(static_cast<std::int64_t>(whole));
}

Money Money::FromReal(long double value)
{
    return FromScaled(value * Scale);
}

Money Money::operator+(Money other) const
{
    std::int64_t result = 0;
    if (__builtin_add_overflow(FUnits, other.FUnits, &result))
        ThrowOverflow();
    return Money(result);
}

Money Money::operator-(Money other) const
{
    std::int64_t result = 0;
    if (__builtin_sub_overflow(FUnits, other.FUnits, &result))
        ThrowOverflow();
    return Money(result);
}

Money Money::operator-() const
{
    // The int64 range reaches one further below zero than above, so the minimum has no negation.
    if (FUnits == std::numeric_limits<std::int64_t>::min())
        ThrowOverflow();
    return Money(-FUnits);
}

} // namespace stumpex
