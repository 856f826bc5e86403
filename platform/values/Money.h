#pragma once

#include <QtGlobal>

#include <compare>
#include <cstdint>
#include <limits>

namespace stumpex {

// Money as the documents and rate tables keep it: a signed 64-bit count of 1/10000.
// Sums are exact. A real number becomes money by rounding once to the nearest 1/10000,
// halves to even. Products such as volume x rate x coefficient are carried in long double
// and rounded once, through FromScaled on a value already expressed in 1/10000 units,
// so an exact half (0.5 m3 at 0.0001) is seen as a half and not as 0.50000000000000002.
class Money
{
public:
    static constexpr std::int64_t Scale = 10000;

    constexpr Money() = default;

    // The exact value of a count of 1/10000.
    static constexpr Money FromUnits(std::int64_t units) { return Money(units); }
    // A real number of roubles, rounded half to even; saturates at Min() and Max(), NaN gives 0.
    static Money FromReal(long double value);
    // A real number already counted in 1/10000 (for example units x volume), rounded half to even.
    static Money FromScaled(long double units);

    static constexpr Money Max() { return Money(std::numeric_limits<std::int64_t>::max()); }
    static constexpr Money Min() { return Money(std::numeric_limits<std::int64_t>::min()); }
    static constexpr Money Zero() { return Money(0); }

    constexpr std::int64_t Units() const { return FUnits; }
    // The value as a real number, for display and for arithmetic that leaves money behind.
    long double ToReal() const { return static_cast<long double>(FUnits) / Scale; }
    double ToDouble() const { return static_cast<double>(ToReal()); }

    // value x factor, rounded once to money.
    Money MultipliedBy(long double factor) const { return FromScaled(static_cast<long double>(FUnits) * factor); }
    // value / divisor, rounded once to money. The caller makes sure the divisor is not 0.
    Money DividedBy(long double divisor) const { return FromScaled(static_cast<long double>(FUnits) / divisor); }

    // Exact sums; a sum that leaves the range of money is an error, never a wrapped value.
    Money operator+(Money other) const;
    Money operator-(Money other) const;
    Money& operator+=(Money other) { return *this = *this + other; }
    Money& operator-=(Money other) { return *this = *this - other; }
    Money operator-() const;

    constexpr auto operator<=>(const Money&) const = default;

private:
    constexpr explicit Money(std::int64_t units) : FUnits(units) {}

    std::int64_t FUnits = 0;
};

} // namespace stumpex
