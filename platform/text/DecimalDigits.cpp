#include "platform/text/DecimalDigits.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace stumpex::decimal {

bool FixedDigits::IsZero() const
{
    return Whole == "0" && std::all_of(Fraction.begin(), Fraction.end(), [](char c) { return c == '0'; });
}

namespace {

void StripLeadingZeros(std::string& digits)
{
    const auto first = digits.find_first_not_of('0');
    digits.erase(0, first == std::string::npos ? digits.size() : first);
}

} // namespace

bool IncrementLastDigit(std::string& digits)
{
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        if (*it != '9') {
            ++*it;
            return false;
        }
        *it = '0';
    }
    return true;
}

// Takes a finite real to 18 significant digits. std::to_chars is exact and, unlike printf,
// does not follow the C locale that QApplication switches to the user's.
Decimal DecimalFromReal(long double value)
{
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, SourceDigits - 1);
    Decimal decimal;
    const char* p = buffer;
    if (*p == '-') {
        decimal.Negative = true;
        ++p;
    }
    for (; p != result.ptr && *p != 'e'; ++p) {
        if (*p >= '0' && *p <= '9')
            decimal.Digits.push_back(*p);
    }
    int exponent = 0;
    if (p != result.ptr) {
        ++p;
        if (*p == '+')
            ++p;
        std::from_chars(p, result.ptr, exponent);
    }
    decimal.Exponent = exponent - static_cast<int>(decimal.Digits.size()) + 1;
    StripLeadingZeros(decimal.Digits);
    return decimal;
}

// Money is already decimal: its units are the digits, four of them after the point.
Decimal DecimalFromMoney(Money value)
{
    const std::int64_t units = value.Units();
    // Through unsigned so that the smallest value has a magnitude too.
    const std::uint64_t magnitude =
        units < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(units) : static_cast<std::uint64_t>(units);
    Decimal decimal;
    decimal.Negative = units < 0;
    decimal.Digits = std::to_string(magnitude);
    decimal.Exponent = -4;
    StripLeadingZeros(decimal.Digits);
    return decimal;
}

// Rounds half away from zero at the given decimal, looking at the decimal digits only.
FixedDigits RoundToDecimals(const Decimal& value, int decimals)
{
    std::string scaled; // the magnitude x 10^decimals, rounded to a whole number
    const long shift = static_cast<long>(value.Exponent) + decimals;
    if (shift >= 0) {
        scaled = value.Digits;
        if (!scaled.empty())
            scaled.append(static_cast<std::size_t>(shift), '0');
    } else {
        const long keep = static_cast<long>(value.Digits.size()) + shift;
        if (keep >= 0) {
            scaled = value.Digits.substr(0, static_cast<std::size_t>(keep));
            // The first dropped digit decides: 5 and above is at least half, so away from zero.
            if (static_cast<std::size_t>(keep) < value.Digits.size() &&
                value.Digits[static_cast<std::size_t>(keep)] >= '5' && IncrementLastDigit(scaled))
                scaled.insert(scaled.begin(), '1');
        }
    }
    StripLeadingZeros(scaled);

    FixedDigits fixed;
    fixed.Negative = value.Negative && !scaled.empty();
    const auto fractionLength = static_cast<std::size_t>(decimals);
    if (scaled.size() <= fractionLength)
        scaled.insert(0, fractionLength + 1 - scaled.size(), '0');
    fixed.Whole = scaled.substr(0, scaled.size() - fractionLength);
    fixed.Fraction = scaled.substr(scaled.size() - fractionLength);
    return fixed;
}

QString NonFiniteText(long double value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
}

} // namespace stumpex::decimal
