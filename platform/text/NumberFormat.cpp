/*
 * Turns numbers into text for the user. Real values pass through FormatReal, which writes NaN and
 * infinities itself and otherwise converts to a Decimal; Money is converted straight to a Decimal.
 * Both reach FormatDecimal, which rounds to the decimals asked for, adds the sign, the grouped
 * whole digits, the locale's decimal point and the fraction, then pads on the left. FormatC reads
 * one printf-like conversion and hands it to FormatReal, FormatGeneral builds its own digits, and
 * CountOf picks a Russian noun form.
 */
#include "platform/text/NumberFormat.h"

#include "platform/text/DecimalDigits.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace stumpex {

using namespace decimal;

namespace {

// Both the number of significant digits general format keeps and the most digits before the point
// it writes without an exponent.
constexpr int GeneralDigits = 15;

// Whole-number digits with the locale's group separator between groups of three.
QString GroupedDigits(const std::string& digits, bool thousands, const QLocale& locale)
{
    QString text;
    const QString separator = locale.groupSeparator();
    for (std::size_t i = 0; i < digits.size(); ++i) {
        text += QLatin1Char(digits[i]);
        // A separator follows a digit when the digits still to come are a positive multiple of
        // three: for "1234567" it follows the 1 (6 remain) and the 4 (3 remain), never the last
        // digit.
        const std::size_t remaining = digits.size() - 1 - i;
        if (thousands && remaining > 0 && remaining % 3 == 0)
            text += separator;
    }
    return text;
}

QString PadLeft(QString text, int width)
{
    // The width is capped at MaxWidth so a huge request cannot build a huge string; text already
    // longer than the width is kept whole.
    width = std::min(width, MaxWidth);
    if (text.size() < width)
        text.prepend(QString(width - text.size(), QLatin1Char(' ')));
    return text;
}

QString FormatDecimal(const Decimal& value, int decimals, bool thousands, const QLocale& locale, int width)
{
    // Out-of-range decimal counts are clamped, so a negative count writes no fraction.
    decimals = std::clamp(decimals, 0, MaxDecimals);
    const FixedDigits fixed = RoundToDecimals(value, decimals);
    QString text;
    // The sign is tested after rounding, so -0.004 at two decimals is written as zero with no
    // minus sign.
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
    // NaN and infinities have no digits to round; they only get padded.
    if (!std::isfinite(value))
        return PadLeft(NonFiniteText(value), width);
    return FormatDecimal(DecimalFromReal(value), decimals, thousands, locale, width);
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
    // The fallback echoes the whole format and appends the value in general format, narrowed to
    // double.
    auto unsupported = [&] { return format.toString() + FormatGeneral(static_cast<double>(value), locale); };
    auto readNumber = [&](qsizetype& i) {
        int number = 0;
        // Only ASCII digits count. The number saturates at MaxWidth, so a long run of digits
        // cannot overflow an int.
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
        // "%%" writes one percent sign and does not count as the conversion.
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
            // A point with no digits after it, as in "%5.f", makes the format unsupported.
            const qsizetype digitsStart = ++i;
            decimals = readNumber(i);
            if (i == digitsStart)
                return unsupported();
        }
        // A format that ends after its width, such as "%5", has no conversion letter.
        if (i >= format.size())
            return unsupported();
        const QChar kind = format[i].toLower();
        if (kind != QLatin1Char('f') && kind != QLatin1Char('n'))
            return unsupported();
        // The number is built unpadded and padded afterwards so that '-' can pad on the right:
        // "%-6.1f" with 2.5 gives "2.5" followed by three blanks.
        QString number = FormatReal(value, decimals, kind == QLatin1Char('n'), locale, 0);
        if (leftAligned)
            number = number.leftJustified(std::min(width, MaxWidth), QLatin1Char(' '));
        else
            number = PadLeft(number, width);
        text += number;
        converted = true;
    }
    // Text with no conversion, including text holding only "%%", also counts as unsupported, so
    // the value is always shown.
    if (!converted)
        return unsupported();
    return text;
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
        // The sixteenth digit decides the rounding, half away from zero.
        const bool up = decimal.Digits[GeneralDigits] >= '5';
        // Each dropped digit raises the exponent by one, so the value keeps its magnitude.
        decimal.Exponent += static_cast<int>(decimal.Digits.size()) - GeneralDigits;
        decimal.Digits.resize(GeneralDigits);
        // When IncrementLastDigit returns true, a '1' goes in front and the last digit is dropped,
        // keeping 15 digits, and the exponent rises by one.
        if (up && IncrementLastDigit(decimal.Digits)) {
            decimal.Digits.insert(decimal.Digits.begin(), '1');
            decimal.Digits.pop_back();
            ++decimal.Exponent;
        }
    }
    // Trailing zeros move into the exponent: digits "15000" with exponent -4 become "15" with
    // exponent -1.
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
    // For 1.5e-7 pointPosition is -6, so the result is "1,5E-7" with exponent pointPosition - 1.
    // For 0.00001 pointPosition is -4, which stays fixed. For 1e15 pointPosition is 16, which
    // gives "1E15".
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

QString CountOf(qint64 count, const char* one, const char* few, const char* many)
{
    const qint64 lastTwo = count % 100;
    const qint64 last = count % 10;
    const char* word = many;
    // The last two digits are checked first because 11 to 14 take the "many" form even though they
    // end in 1 to 4.
    if (last == 1 && lastTwo != 11)
        word = one;
    else if (last >= 2 && last <= 4 && (lastTwo < 12 || lastTwo > 14))
        word = few;
    return QStringLiteral("%1 %2").arg(count).arg(QString::fromUtf8(word));
}

} // namespace stumpex
