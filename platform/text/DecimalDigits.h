#pragma once

// Decimal digits of reals and money, shared by the number formatting functions: a value is
// taken to 18 significant digits (money exactly) and rounded half away from zero on those
// digits, as the old Windows formatter did. Internal to the platform layer.

#include "platform/values/Money.h"

#include <QString>

#include <string>

namespace stumpex::decimal {

// The old formatter never wrote more than 18 decimals; the caps also keep a wild argument
// from asking for an enormous string.
constexpr int MaxDecimals = 18;
constexpr int MaxWidth = 1024;
// Significant digits kept from a real before any rounding, as the old formatter did.
constexpr int SourceDigits = 18;

// A non-negative decimal number: Digits x 10^Exponent, Digits without leading zeros
// (empty for zero). The sign travels beside it.
struct Decimal
{
    bool Negative = false;
    std::string Digits;
    int Exponent = 0;
};

// A number rounded to a fixed count of decimals: integer digits (at least "0") and exactly
// as many fraction digits as asked for.
struct FixedDigits
{
    bool Negative = false;
    std::string Whole;
    std::string Fraction;

    bool IsZero() const;
};

// Adds one at the last digit; returns true when the carry ran past the first digit
// (all nines), in which case the digits are now all zeros.
bool IncrementLastDigit(std::string& digits);

// A finite real taken to 18 significant digits.
Decimal DecimalFromReal(long double value);
// Money is already decimal: its units are the digits, four of them after the point.
Decimal DecimalFromMoney(Money value);
// Rounds half away from zero at the given decimal, looking at the decimal digits only.
FixedDigits RoundToDecimals(const Decimal& value, int decimals);

// "NAN", "INF" or "-INF".
QString NonFiniteText(long double value);

} // namespace stumpex::decimal
