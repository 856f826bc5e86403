// Reading numbers the user typed or the settings file holds.
#include "platform/text/NumberFormat.h"

#include <charconv>
#include <cstdint>
#include <limits>
#include <string>

namespace stumpex {

std::optional<double> ParseReal(QStringView text, const QLocale& locale)
{
    // Blanks around the number are dropped here. Inside it, any character other than those parsed
    // below rejects the text.
    const QStringView trimmed = text.trimmed();
    const QString decimalPoint = locale.decimalPoint();
    // Only ASCII digits count. QChar::isDigit would also accept digits of other scripts.
    auto isDigit = [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); };

    // Rewritten in the one syntax std::from_chars reads, whatever the locale.
    std::string normal;
    normal.reserve(static_cast<std::size_t>(trimmed.size()) + 1);
    qsizetype i = 0;
    const qsizetype size = trimmed.size();
    // A '+' is read but not copied, since std::from_chars does not accept a leading plus.
    if (i < size && (trimmed[i] == QLatin1Char('+') || trimmed[i] == QLatin1Char('-'))) {
        if (trimmed[i] == QLatin1Char('-'))
            normal.push_back('-');
        ++i;
    }
    std::string mantissa; // the digits alone, to tell underflow from overflow below
    qsizetype wholeDigits = 0;
    for (; i < size && isDigit(trimmed[i]); ++i, ++wholeDigits)
        mantissa.push_back(static_cast<char>(trimmed[i].unicode()));
    // The locale's point is matched as a whole string. Digits may be missing on either side of it,
    // so "5," and ",5" both read.
    if (!decimalPoint.isEmpty() && trimmed.mid(i).startsWith(decimalPoint)) {
        i += decimalPoint.size();
        normal += mantissa;
        normal.push_back('.');
        for (; i < size && isDigit(trimmed[i]); ++i) {
            mantissa.push_back(static_cast<char>(trimmed[i].unicode()));
            normal.push_back(mantissa.back());
        }
    } else {
        normal += mantissa;
    }
    // Text with no digit at all, such as "", "-" or ",", is rejected.
    if (mantissa.empty())
        return std::nullopt;

    long exponent = 0;
    if (i < size && (trimmed[i] == QLatin1Char('e') || trimmed[i] == QLatin1Char('E'))) {
        normal.push_back('e');
        ++i;
        bool negativeExponent = false;
        if (i < size && (trimmed[i] == QLatin1Char('+') || trimmed[i] == QLatin1Char('-'))) {
            negativeExponent = trimmed[i] == QLatin1Char('-');
            if (negativeExponent)
                normal.push_back('-');
            ++i;
        }
        const qsizetype exponentStart = i;
        for (; i < size && isDigit(trimmed[i]); ++i) {
            normal.push_back(static_cast<char>(trimmed[i].unicode()));
            // The exponent's value saturates at a billion so the long cannot overflow. It only
            // feeds the magnitude estimate below.
            exponent = std::min(exponent * 10 + (trimmed[i].unicode() - '0'), 1'000'000'000L);
        }
        // "1e" and "1e-" are rejected.
        if (i == exponentStart)
            return std::nullopt;
        if (negativeExponent)
            exponent = -exponent;
    }
    // Anything left over, such as a thousands separator, a second point or letters, rejects the
    // text.
    if (i != size)
        return std::nullopt;

    double value = 0;
    const auto result = std::from_chars(normal.data(), normal.data() + normal.size(), value);
    if (result.ptr != normal.data() + normal.size())
        return std::nullopt;
    if (result.ec == std::errc::result_out_of_range) {
        // Too small for a double reads as zero, as the old conversion did; too large is an error.
        const auto firstNonZero = mantissa.find_first_not_of('0');
        // This is the decimal exponent of the first non-zero digit. For "0,0001e-400" it is 1 - 1
        // - 4 - 400 = -404, so the text reads as zero. For "1e400" it is 400, which is rejected.
        const long magnitude =
            static_cast<long>(wholeDigits) - 1 - static_cast<long>(firstNonZero) + exponent;
        if (firstNonZero == std::string::npos || magnitude >= 0)
            return std::nullopt;
        // A zero read this way keeps the sign the text gave.
        return normal.front() == '-' ? -0.0 : 0.0;
    }
    if (result.ec != std::errc())
        return std::nullopt;
    return value;
}

std::optional<std::int32_t> ParseInt32(QStringView text)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    // Empty text or a sign alone is rejected. Nothing is trimmed, so blanks fail at the digit
    // check.
    if (i == text.size())
        return std::nullopt;
    std::int64_t magnitude = 0;
    // A limit of 2^31 lets "-2147483648" through. Stopping as soon as the limit is passed keeps
    // the 64-bit sum from overflowing, and "2147483648" is caught after the loop.
    constexpr std::int64_t Limit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        magnitude = magnitude * 10 + (c.unicode() - '0');
        if (magnitude > Limit)
            return std::nullopt;
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (value > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

} // namespace stumpex
