/*
 * Answers rate lookups from a rate table held in an IniDocument. GetTaxes fetches the value of
 * entry ARank in section ASpices, and ParseTaxes turns it into the rates of TTaxes. SplitFields
 * cuts the value into fields, with ReadQuoted reading a quoted one. ParseRate converts each field
 * to Money in 1/10000 units straight from its decimal digits, with no floating point. Quoted
 * shortens text placed in error messages.
 */
#include "TaxesStore.h"

#include "platform/values/Error.h"
#include "platform/text/TextCodec.h"

#include <cstdint>
#include <limits>

namespace stumpex {

namespace {

// Large, medium and small commercial timber and firewood; crown wood has no field of its own.
constexpr qsizetype RateFieldCount = 4;

// Entries and fields quoted in a message are cut to this many characters, so that a damaged
// file with an enormous line still gives a message one can read.
constexpr qsizetype QuotedLength = 80;

bool IsSeparatingBlank(QChar c)
{
    // Every character at or below U+0020, so tabs and other control characters separate fields
    // too.
    return c.unicode() <= u' ';
}

QString Quoted(QStringView text)
{
    if (text.size() <= QuotedLength)
        return text.toString();
    return text.left(QuotedLength).toString() + u'…';
}

// Reads a double-quoted field starting at text[pos] == '"'; a doubled quote stands for one.
// A field without its closing quote runs to the end of the value.
QString ReadQuoted(QStringView text, qsizetype& pos)
{
    QString field;
    // Steps over the opening quote; pos ends just past the closing one, or at the end of the text.
    ++pos;
    while (pos < text.size()) {
        const QChar c = text[pos++];
        if (c != u'"') {
            field += c;
            continue;
        }
        // A quote followed by another is one literal quote: "a""b" reads as a"b.
        if (pos < text.size() && text[pos] == u'"') {
            field += c;
            ++pos;
            continue;
        }
        break;
    }
    return field;
}

} // namespace

TTaxesStore::TTaxesStore(const QString& AFileName) : FFileName(AFileName)
{
    FStore.LoadFromFile(AFileName);
}

TTaxesStore::TTaxesStore(const QByteArray& bytes, const QString& displayName) : FFileName(displayName)
{
    // Only the decoded text is kept; the encoding DecodeText reports is not stored.
    FStore.Parse(DecodeText(bytes).text);
}

QStringList TTaxesStore::SplitFields(QStringView value, qsizetype maxFields)
{
    QStringList fields;
    const qsizetype size = value.size();
    qsizetype pos = 0;
    while (pos < size && IsSeparatingBlank(value[pos]))
        ++pos;
    // Stops at the end or once maxFields fields are in, so with four fields the value "1;2;3;4;x"
    // never reads x.
    while (pos < size && (maxFields < 0 || fields.size() < maxFields)) {
        if (value[pos] == u'"') {
            // A quoted field followed directly by text gives two fields: "1"2 yields 1 and 2.
            fields.append(ReadQuoted(value, pos));
        } else {
            const qsizetype start = pos;
            while (pos < size && !IsSeparatingBlank(value[pos]) && value[pos] != u';')
                ++pos;
            fields.append(value.mid(start, pos - start).toString());
        }
        while (pos < size && IsSeparatingBlank(value[pos]))
            ++pos;
        if (pos < size && value[pos] == u';') {
            // A ';' that ends the value still closes a field: the empty one after it.
            if (pos + 1 == size)
                fields.append(QString());
            ++pos;
            while (pos < size && IsSeparatingBlank(value[pos]))
                ++pos;
        }
    }
    // The empty field added for a final ';' can push the count one past maxFields; it is trimmed
    // here.
    if (maxFields >= 0 && fields.size() > maxFields)
        fields.resize(maxFields);
    return fields;
}

std::optional<Money> TTaxesStore::ParseRate(QStringView text)
{
    qsizetype pos = 0;
    bool negative = false;
    if (pos < text.size() && (text[pos] == u'+' || text[pos] == u'-')) {
        negative = text[pos] == u'-';
        ++pos;
    }

    // The value in 1/10000 is the integer digits followed by the first four fraction digits;
    // the fifth fraction digit and whether anything non-zero follows it decide the rounding.
    constexpr std::uint64_t Limit = (std::numeric_limits<std::uint64_t>::max() - 9) / 10;
    std::uint64_t units = 0;
    bool saturated = false;
    // Once units passes Limit, one more digit could overflow, so later digits only mark the value
    // saturated, which ends in Money::Max() or Money::Min().
    const auto append = [&](int digit) {
        if (units > Limit)
            saturated = true;
        else
            units = units * 10 + static_cast<std::uint64_t>(digit);
    };

    const auto isDigit = [&] { return pos < text.size() && text[pos] >= u'0' && text[pos] <= u'9'; };
    bool anyDigit = false;
    while (isDigit()) {
        append(text[pos].unicode() - u'0');
        anyDigit = true;
        ++pos;
    }
    int fractionDigits = 0;
    int roundingDigit = 0;
    bool sticky = false;
    if (pos < text.size() && text[pos] == u'.') {
        ++pos;
        while (isDigit()) {
            const int digit = text[pos].unicode() - u'0';
            // Example: "40.123456" appends 4, 0, 1, 2, 3, 4 for units 401234; 5 becomes the
            // rounding digit and the 6 sets sticky, so it rounds up to 401235.
            if (fractionDigits < 4)
                append(digit);
            else if (fractionDigits == 4)
                roundingDigit = digit;
            else if (digit != 0)
                sticky = true;
            // The count stops at 5, so the padding below adds zeros only when fewer than four
            // fraction digits were written.
            if (fractionDigits <= 4)
                ++fractionDigits;
            anyDigit = true;
            ++pos;
        }
    }
    // pos falls short of the end at a blank, a ',' or a second '.'; a lone sign or "." has no
    // digit at all.
    if (!anyDigit || pos != text.size())
        return std::nullopt;
    for (; fractionDigits < 4; ++fractionDigits)
        append(0);
    // Half to even: "40.12345" stays at 401234 (even, nothing after the 5), while "40.12355" goes
    // from 401235 (odd) to 401236.
    if (roundingDigit > 5 || (roundingDigit == 5 && (sticky || units % 2 != 0)))
        ++units;

    constexpr auto MaxUnits = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    if (negative) {
        // The magnitude of the smallest int64 is beyond MaxUnits, so it too becomes Money::Min().
        if (saturated || units > MaxUnits)
            return Money::Min();
        return Money::FromUnits(-static_cast<std::int64_t>(units));
    }
    if (saturated || units > MaxUnits)
        return Money::Max();
    return Money::FromUnits(static_cast<std::int64_t>(units));
}

void TTaxesStore::GetTaxes(int ASpices, int ARank, TTaxes& ATaxes) const
{
    // A missing section or key gives an empty value, handled like an entry written as "3=".
    const QString value = FStore.Value(QString::number(ASpices), QString::number(ARank)).value_or(QString());
    // Cleared before parsing, so a throw from ParseTaxes leaves HasValue false.
    ATaxes.SetHasValue(false);
    if (value.isEmpty())
        return;
    ParseTaxes(ASpices, ARank, value, ATaxes);
    ATaxes.SetHasValue(true);
}

void TTaxesStore::ParseTaxes(int ASpices, int ARank, const QString& value, TTaxes& ATaxes) const
{
    // The entry as written, cut to 80 characters, for both messages below.
    const QString entry = Quoted(QString::number(ARank) + u'=' + value);
    // At most four fields are taken; anything after the fourth is neither read nor checked.
    const QStringList fields = SplitFields(value, RateFieldCount);
    if (fields.size() < RateFieldCount)
        throw Error(
            QStringLiteral("Ошибка в файле такс «%1»: в разделе [%2] запись «%3» содержит меньше четырёх "
                           "такс (нужны таксы крупной, средней и мелкой деловой и дровяной древесины).")
                .arg(FFileName, QString::number(ASpices), entry));

    for (qsizetype i = 0; i < RateFieldCount; ++i) {
        const std::optional<Money> rate = ParseRate(fields[i]);
        if (!rate)
            throw Error(
                QStringLiteral("Ошибка в файле такс «%1»: в разделе [%2] запись «%3»: поле %4 («%5») не "
                               "является числом. Таксы записываются цифрами с точкой в качестве "
                               "десятичного разделителя, например 40.12.")
                    .arg(FFileName, QString::number(ASpices), entry, QString::number(i + 1),
                         Quoted(fields[i])));
        switch (i) {
        case 0:
            ATaxes.SetBig(*rate);
            break;
        case 1:
            ATaxes.SetMed(*rate);
            break;
        case 2:
            ATaxes.SetSml(*rate);
            break;
        // The fourth field fills two rates, so four fields give TTaxes five values.
        default:
            ATaxes.SetFireWood(*rate);
            ATaxes.SetCrown(*rate);
            break;
        }
    }
}

} // namespace stumpex
