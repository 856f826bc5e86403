// Display patterns such as "#,##0.00" and ",0.###;(,0)".
#include "platform/text/NumberFormat.h"

#include "platform/text/DecimalDigits.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace stumpex {

using namespace decimal;

namespace {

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

} // namespace stumpex
