#pragma once

#include "platform/values/Money.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace stumpex {

// Model setters never reject a value: a value outside a field's range becomes the nearer end
// of the range. NaN counts as below every range.

inline constexpr double MaxReal = std::numeric_limits<double>::max();
inline constexpr std::int32_t MinSpicesCode = 100100;
inline constexpr std::int32_t MaxSpicesCode = 999999;
// The codes of the catalogs a cut keeps in a byte.
inline constexpr int MinCutKind = 1;
inline constexpr int MaxCutKind = 38;
inline constexpr int MinForestCategory = 0;
inline constexpr int MaxForestCategory = 3;
inline constexpr int MinForestType = 0;
inline constexpr int MaxForestType = 31;
// The damage discount in percent, so the damage factor stays between 0.501 and 1.
inline constexpr double MaxDiscount = 49.9;

inline double LimitedReal(double value, double low, double high)
{
    if (std::isnan(value) || value < low)
        return low;
    return std::min(value, high);
}

// Volumes, coefficients and other non-negative reals.
inline double LimitedNonNegative(double value)
{
    return LimitedReal(value, 0.0, MaxReal);
}

// Rates and prices: 0 .. the largest money.
inline Money LimitedMoney(Money value)
{
    return value < Money::Zero() ? Money::Zero() : value;
}

} // namespace stumpex
