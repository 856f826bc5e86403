#include "NumberFormat.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace stumpex {

namespace {

// The old formatter never wrote more than 18 decimals; the cap also keeps a wild argument
// from asking for an enormous string.
constexpr int MaxDecimals = 18;
constexpr int MaxWidth = 1024;
// Significant digits kept from a real before any rounding, as the old formatter did.
constexpr int SourceDigits = 18;
constexpr int GeneralDigits = 15;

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

    bool IsZero() const
    {
        return Whole == "0" && std::all_of(Fraction.begin(), Fraction.end(), [](char c) { return c == '0'; });
    }
};

void StripLeadingZeros(std::string& digits)
{
    const auto first = digits.find_first_not_of('0');
    digits.erase(0, first == std::string::npos ? digits.size() : first);
}

// Adds one at the last digit; returns true when the carry ran past the first digit
// (all nines), in which case the digits are now all zeros.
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

// Whole-number digits with the locale's group separator between groups of three.
QString GroupedDigits(const std::string& digits, bool thousands, const QLocale& locale)
{
    QString text;
    const QString separator = locale.groupSeparator();
    for (std::size_t i = 0; i < digits.size(); ++i) {
        text += QLatin1Char(digits[i]);
        const std::size_t remaining = digits.size() - 1 - i;
        if (thousands && remaining > 0 && remaining % 3 == 0)
            text += separator;
    }
    return text;
}

QString NonFiniteText(long double value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
}

QString PadLeft(QString text, int width)
{
    width = std::min(width, MaxWidth);
    if (text.size() < width)
        text.prepend(QString(width - text.size(), QLatin1Char(' ')));
    return text;
}

QString FormatDecimal(const Decimal& value, int decimals, bool thousands, const QLocale& locale, int width)
{
    decimals = std::clamp(decimals, 0, MaxDecimals);
    const FixedDigits fixed = RoundToDecimals(value, decimals);
    QString text;
    if (fixed.Negative && !fixed.IsZero())
        text += QLatin1Char('-');
    text += GroupedDigits(fixed.Whole, thousands, locale);
    if (decimals > 0) {
        text += locale.decimalPoint();
        text += QLatin1String(fixed.Fraction.data(), static_cast<qsizetype>(fixed.Fraction.size()));
    }
    return PadLeft(text, width);
}

QString FormatReal(long double value, int decimals, bool thousands, const QLocale& locale, int width)
{
    if (!std::isfinite(value))
        return PadLeft(NonFiniteText(value), width);
    return FormatDecimal(DecimalFromReal(value), decimals, thousands, locale, width);
}

// ---- Display patterns ---------------------------------------------------------------------

bool IsQuote(QChar c)
{
    return c == QLatin1Char('\'') || c == QLatin1Char('"');
}

// Splits a pattern at the ';' that are outside quotes; at most three sections count.
std::vector<QStringView> SplitSections(QStringView pattern)
{
    std::vector<QStringView> sections;
    qsizetype start = 0;
    QChar quote;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (IsQuote(c)) {
            quote = c;
        } else if (c == QLatin1Char(';')) {
            sections.push_back(pattern.mid(start, i - start));
            start = i + 1;
            if (sections.size() == 3)
                return sections;
        }
    }
    sections.push_back(pattern.mid(start));
    return sections;
}

bool IsDigitPlaceholder(QChar c)
{
    return c == QLatin1Char('0') || c == QLatin1Char('#');
}

// What one section asks of the digits, read before anything is written.
struct SectionLayout
{
    int WholePlaceholders = 0;
    int WholeRequired = 0; // placeholders from the first '0' before the point
    int FractionMin = 0;   // fraction placeholders up to the last '0'
    int FractionMax = 0;   // all fraction placeholders
    bool HasPoint = false;
    bool Thousands = false;
};

SectionLayout ReadLayout(QStringView section)
{
    SectionLayout layout;
    bool seenRequired = false;
    QChar quote;
    for (const QChar c : section) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (IsQuote(c)) {
            quote = c;
        } else if (c == QLatin1Char('.')) {
            layout.HasPoint = true;
        } else if (c == QLatin1Char(',') && !layout.HasPoint) {
            layout.Thousands = true;
        } else if (IsDigitPlaceholder(c)) {
            if (layout.HasPoint) {
                ++layout.FractionMax;
                if (c == QLatin1Char('0'))
                    layout.FractionMin = layout.FractionMax;
            } else {
                ++layout.WholePlaceholders;
                seenRequired = seenRequired || c == QLatin1Char('0');
                if (seenRequired)
                    ++layout.WholeRequired;
            }
        }
    }
    return layout;
}

// Writes a section with digits already rounded to its decimals. Digits go to the placeholders
// from the right; whole digits beyond the placeholders all go to the first one; literal text
// stays where it stands between them.
QString RenderSection(QStringView section, const SectionLayout& layout, const FixedDigits& fixed,
                      const QLocale& locale)
{
    std::string whole = fixed.Whole == "0" ? std::string() : fixed.Whole;
    if (static_cast<int>(whole.size()) < layout.WholeRequired)
        whole.insert(0, static_cast<std::size_t>(layout.WholeRequired) - whole.size(), '0');
    std::string fraction = fixed.Fraction;
    fraction.resize(static_cast<std::size_t>(layout.FractionMax), '0');
    while (static_cast<int>(fraction.size()) > layout.FractionMin && fraction.back() == '0')
        fraction.pop_back();

    const QString groupSeparator = locale.groupSeparator();
    const int excess = static_cast<int>(whole.size()) - layout.WholePlaceholders;
    QString text;
    auto writeWholeDigit = [&](int index) {
        text += QLatin1Char(whole[static_cast<std::size_t>(index)]);
        const int remaining = static_cast<int>(whole.size()) - 1 - index;
        if (layout.Thousands && remaining > 0 && remaining % 3 == 0)
            text += groupSeparator;
    };
    auto writeExcess = [&] {
        for (int i = 0; i < excess; ++i)
            writeWholeDigit(i);
    };

    int wholeIndex = 0;
    int fractionIndex = 0;
    bool afterPoint = false;
    QChar quote;
    for (const QChar c : section) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                text += c;
            continue;
        }
        if (IsQuote(c)) {
            quote = c;
        } else if (IsDigitPlaceholder(c)) {
            if (afterPoint) {
                if (fractionIndex < static_cast<int>(fraction.size()))
                    text += QLatin1Char(fraction[static_cast<std::size_t>(fractionIndex)]);
                ++fractionIndex;
            } else {
                if (wholeIndex == 0)
                    writeExcess();
                const int index = wholeIndex + excess;
                if (index >= 0)
                    writeWholeDigit(index);
                ++wholeIndex;
            }
        } else if (c == QLatin1Char('.')) {
            if (afterPoint)
                continue; // only the first point counts
            if (layout.WholePlaceholders == 0)
                writeExcess();
            afterPoint = true;
            if (!fraction.empty())
                text += locale.decimalPoint();
        } else if (c == QLatin1Char(',')) {
            // a switch, not a character of the output
        } else {
            text += c;
        }
    }
    // A section without whole-number placeholders or point still shows the whole digits.
    if (layout.WholePlaceholders == 0 && !layout.HasPoint)
        writeExcess();
    return text;
}

// `general` is the value as a double, for a first section left empty.
QString FormatDecimalPattern(const Decimal& value, bool exactZero, double general, QStringView pattern,
                             const QLocale& locale)
{
    const std::vector<QStringView> sections = SplitSections(pattern);
    auto hasSection = [&](std::size_t index) {
        return sections.size() > index && !sections[index].isEmpty();
    };

    std::size_t chosen = 0;
    if (value.Negative && !exactZero && hasSection(1))
        chosen = 1;
    else if (exactZero && hasSection(2))
        chosen = 2;
    if (sections[chosen].isEmpty())
        return FormatGeneral(general, locale); // the first section is empty and nothing else applies

    SectionLayout layout = ReadLayout(sections[chosen]);
    FixedDigits fixed = RoundToDecimals(value, std::min(layout.FractionMax, MaxDecimals));
    if (fixed.IsZero() && chosen != 2) {
        // A value that rounds to zero is shown as zero: by the zero section when there is one,
        // otherwise by the first section, and never with a minus sign.
        chosen = hasSection(2) ? 2 : 0;
        layout = ReadLayout(sections[chosen]);
        fixed = RoundToDecimals(Decimal{}, std::min(layout.FractionMax, MaxDecimals));
    }
    QString text = RenderSection(sections[chosen], layout, fixed, locale);
    if (chosen == 0 && fixed.Negative)
        text.prepend(QLatin1Char('-'));
    return text;
}

} // namespace

QString FormatFixed(long double value, int decimals, const QLocale& locale, int width)
{
    return FormatReal(value, decimals, false, locale, width);
}

QString FormatThousands(long double value, int decimals, const QLocale& locale, int width)
{
    return FormatReal(value, decimals, true, locale, width);
}

QString FormatFixed(Money value, int decimals, const QLocale& locale, int width)
{
    return FormatDecimal(DecimalFromMoney(value), decimals, false, locale, width);
}

QString FormatThousands(Money value, int decimals, const QLocale& locale, int width)
{
    return FormatDecimal(DecimalFromMoney(value), decimals, true, locale, width);
}

QString FormatC(QStringView format, long double value, const QLocale& locale)
{
    auto unsupported = [&] { return format.toString() + FormatGeneral(static_cast<double>(value), locale); };
    auto readNumber = [&](qsizetype& i) {
        int number = 0;
        for (; i < format.size() && format[i].isDigit() && format[i].unicode() < 128; ++i)
            number = std::min(number * 10 + (format[i].unicode() - '0'), MaxWidth);
        return number;
    };

    QString text;
    bool converted = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        if (format[i] != QLatin1Char('%')) {
            text += format[i];
            continue;
        }
        ++i;
        if (i < format.size() && format[i] == QLatin1Char('%')) {
            text += QLatin1Char('%');
            continue;
        }
        if (converted)
            return unsupported(); // there is only one value to write
        const bool leftAligned = i < format.size() && format[i] == QLatin1Char('-');
        if (leftAligned)
            ++i;
        const int width = readNumber(i);
        int decimals = 2; // the old formatter's default when no precision is given
        if (i < format.size() && format[i] == QLatin1Char('.')) {
            const qsizetype digitsStart = ++i;
            decimals = readNumber(i);
            if (i == digitsStart)
                return unsupported();
        }
        if (i >= format.size())
            return unsupported();
        const QChar kind = format[i].toLower();
        if (kind != QLatin1Char('f') && kind != QLatin1Char('n'))
            return unsupported();
        QString number = FormatReal(value, decimals, kind == QLatin1Char('n'), locale, 0);
        if (leftAligned)
            number = number.leftJustified(std::min(width, MaxWidth), QLatin1Char(' '));
        else
            number = PadLeft(number, width);
        text += number;
        converted = true;
    }
    if (!converted)
        return unsupported();
    return text;
}

QString FormatPattern(long double value, QStringView pattern, const QLocale& locale)
{
    if (pattern.isEmpty())
        return FormatGeneral(static_cast<double>(value), locale);
    if (!std::isfinite(value))
        return NonFiniteText(value);
    return FormatDecimalPattern(DecimalFromReal(value), value == 0, static_cast<double>(value), pattern,
                                locale);
}

QString FormatPattern(Money value, QStringView pattern, const QLocale& locale)
{
    if (pattern.isEmpty())
        return FormatGeneral(value.ToDouble(), locale);
    return FormatDecimalPattern(DecimalFromMoney(value), value == Money::Zero(), value.ToDouble(), pattern,
                                locale);
}

QString FormatGeneral(double value, const QLocale& locale)
{
    if (!std::isfinite(value))
        return NonFiniteText(value);
    Decimal decimal = DecimalFromReal(value);
    if (decimal.Digits.empty())
        return QStringLiteral("0");

    // Round to 15 significant digits, half away from zero, then drop trailing zeros.
    if (decimal.Digits.size() > static_cast<std::size_t>(GeneralDigits)) {
        const bool up = decimal.Digits[GeneralDigits] >= '5';
        decimal.Exponent += static_cast<int>(decimal.Digits.size()) - GeneralDigits;
        decimal.Digits.resize(GeneralDigits);
        if (up && IncrementLastDigit(decimal.Digits)) {
            decimal.Digits.insert(decimal.Digits.begin(), '1');
            decimal.Digits.pop_back();
            ++decimal.Exponent;
        }
    }
    while (decimal.Digits.back() == '0') {
        decimal.Digits.pop_back();
        ++decimal.Exponent;
    }

    const std::string& digits = decimal.Digits;
    const int count = static_cast<int>(digits.size());
    // Digits before the point: the value is 0.ddd x 10^pointPosition.
    const int pointPosition = count + decimal.Exponent;
    auto ascii = [](const std::string& s) {
        return QLatin1String(s.data(), static_cast<qsizetype>(s.size()));
    };

    QString text;
    if (decimal.Negative)
        text += QLatin1Char('-');
    if (pointPosition > GeneralDigits || pointPosition < -4) {
        // Scientific: "1,5E-7", "1E20" — no plus sign and no padding of the exponent.
        text += QLatin1Char(digits[0]);
        if (count > 1) {
            text += locale.decimalPoint();
            text += ascii(digits.substr(1));
        }
        text += QLatin1Char('E');
        text += QString::number(pointPosition - 1);
    } else if (pointPosition <= 0) {
        text += QLatin1Char('0');
        text += locale.decimalPoint();
        text += QString(-pointPosition, QLatin1Char('0'));
        text += ascii(digits);
    } else if (pointPosition >= count) {
        text += ascii(digits);
        text += QString(pointPosition - count, QLatin1Char('0'));
    } else {
        text += ascii(digits.substr(0, static_cast<std::size_t>(pointPosition)));
        text += locale.decimalPoint();
        text += ascii(digits.substr(static_cast<std::size_t>(pointPosition)));
    }
    return text;
}

std::optional<double> ParseReal(QStringView text, const QLocale& locale)
{
    const QStringView trimmed = text.trimmed();
    const QString decimalPoint = locale.decimalPoint();
    auto isDigit = [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); };

    // Rewritten in the one syntax std::from_chars reads, whatever the locale.
    std::string normal;
    normal.reserve(static_cast<std::size_t>(trimmed.size()) + 1);
    qsizetype i = 0;
    const qsizetype size = trimmed.size();
    if (i < size && (trimmed[i] == QLatin1Char('+') || trimmed[i] == QLatin1Char('-'))) {
        if (trimmed[i] == QLatin1Char('-'))
            normal.push_back('-');
        ++i;
    }
    std::string mantissa; // the digits alone, to tell underflow from overflow below
    qsizetype wholeDigits = 0;
    for (; i < size && isDigit(trimmed[i]); ++i, ++wholeDigits)
        mantissa.push_back(static_cast<char>(trimmed[i].unicode()));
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
            exponent = std::min(exponent * 10 + (trimmed[i].unicode() - '0'), 1'000'000'000L);
        }
        if (i == exponentStart)
            return std::nullopt;
        if (negativeExponent)
            exponent = -exponent;
    }
    if (i != size)
        return std::nullopt;

    double value = 0;
    const auto result = std::from_chars(normal.data(), normal.data() + normal.size(), value);
    if (result.ptr != normal.data() + normal.size())
        return std::nullopt;
    if (result.ec == std::errc::result_out_of_range) {
        // Too small for a double reads as zero, as the old conversion did; too large is an error.
        const auto firstNonZero = mantissa.find_first_not_of('0');
        const long magnitude =
            static_cast<long>(wholeDigits) - 1 - static_cast<long>(firstNonZero) + exponent;
        if (firstNonZero == std::string::npos || magnitude >= 0)
            return std::nullopt;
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
    if (i == text.size())
        return std::nullopt;
    std::int64_t magnitude = 0;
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
