/*
 * Converts field values to and from the text of a cell editor. FieldEditText writes a value in
 * full precision for editing. ParseFieldText reads typed text by the field's type and throws Error
 * with a message built by Refusal when the text is no value of that type. FieldValueFromVariant
 * takes a QVariant's typed value directly when it matches the field, and otherwise sends its text
 * through ParseFieldText. Reals accept either the locale's decimal separator or a point or comma.
 */
#include "platform/table/FieldText.h"

#include "platform/text/DateText.h"
#include "platform/text/NumberFormat.h"
#include "platform/values/Error.h"

#include <QLocale>

#include <cmath>
#include <limits>

namespace stumpex {

namespace {

QString Refusal(const FieldDef& field, const QString& text, const QString& takes)
{
    // The text is trimmed in the message, even though the original text is passed in.
    return QStringLiteral("«%1» не подходит для поля «%2»: %3").arg(text.trimmed(), field.Name, takes);
}

// A real typed with either separator: the locale's own, or a point.
std::optional<double> ReadReal(const QString& text)
{
    const QLocale locale;
    if (std::optional<double> value = ParseReal(text, locale))
        return value;
    // Both '.' and ',' become the locale's separator. In a comma locale, "12.5" fails the first
    // try and then reads as "12,5".
    QString swapped = text;
    swapped.replace(u'.', locale.decimalPoint()).replace(u',', locale.decimalPoint());
    return ParseReal(swapped, locale);
}

// A fixed date is formatted the same way the parser reads dates, so the message shows the expected
// form.
QString SampleDate()
{
    return FormatShortDate(QDate(2023, 3, 15));
}

} // namespace

QString FieldEditText(const FieldValue& value)
{
    // Every type is tried in turn; an empty value, or any other alternative, falls through to an
    // empty string.
    if (const auto* integer = std::get_if<std::int32_t>(&value))
        return QString::number(*integer);
    if (const auto* real = std::get_if<double>(&value))
        return FormatGeneral(*real);
    if (const auto* money = std::get_if<Money>(&value)) {
        // Example with a comma locale: "1250,7500" becomes "1250,75", and "3,0000" becomes "3".
        QString text = FormatFixed(*money, 4);
        // Trailing zeros of the fraction say nothing; keep at least the whole part.
        const QChar point = QLocale().decimalPoint().front();
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(point))
            text.chop(1);
        return text;
    }
    if (const auto* date = std::get_if<QDate>(&value))
        return FormatShortDate(*date);
    if (const auto* flag = std::get_if<bool>(&value))
        return *flag ? QStringLiteral("Да") : QStringLiteral("Нет");
    if (const auto* text = std::get_if<QString>(&value))
        return *text;
    return {};
}

FieldValue ParseFieldText(const FieldDef& field, const QString& text)
{
    // Text is kept exactly as typed, surrounding blanks included. Every other type is trimmed, and
    // a blank entry empties the field.
    if (field.Type == FieldType::Text)
        return text;
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::monostate{};
    switch (field.Type) {
    case FieldType::Integer:
        if (const std::optional<std::int32_t> value = ParseInt32(trimmed))
            return *value;
        throw Error(Refusal(field, text,
                            QStringLiteral("нужно целое число от %1 до %2.")
                                .arg(std::numeric_limits<std::int32_t>::min())
                                .arg(std::numeric_limits<std::int32_t>::max())));
    case FieldType::Double:
        // Infinities and NaN are refused, even though they parse.
        if (const std::optional<double> value = ReadReal(trimmed); value && std::isfinite(*value))
            return *value;
        throw Error(Refusal(field, text, QStringLiteral("нужно число, например 12,5.")));
    case FieldType::Money:
        // The magnitude must be strictly below Money::Max's real value; anything at or above it is
        // refused.
        if (const std::optional<double> value = ReadReal(trimmed);
            value && std::fabs(*value) < static_cast<double>(Money::Max().ToReal()))
            return Money::FromReal(static_cast<long double>(*value));
        throw Error(Refusal(field, text, QStringLiteral("нужна сумма, например 1250,75.")));
    case FieldType::Date:
        if (const QDate date = ParseShortDate(trimmed); date.isValid())
            return date;
        throw Error(Refusal(field, text, QStringLiteral("нужна существующая дата в виде %1.").arg(SampleDate())));
    case FieldType::Boolean:
        // Each word matches regardless of letter case; "1" and "0" are matched exactly.
        if (trimmed.compare(u"Да", Qt::CaseInsensitive) == 0 || trimmed == u"1" ||
            trimmed.compare(u"true", Qt::CaseInsensitive) == 0)
            return true;
        if (trimmed.compare(u"Нет", Qt::CaseInsensitive) == 0 || trimmed == u"0" ||
            trimmed.compare(u"false", Qt::CaseInsensitive) == 0)
            return false;
        throw Error(Refusal(field, text, QStringLiteral("нужно «Да» или «Нет».")));
    case FieldType::Text:
        break;
    }
    return text;
}

FieldValue FieldValueFromVariant(const FieldDef& field, const QVariant& value)
{
    // An invalid or null variant empties the field of any type, before any type is looked at.
    if (!value.isValid() || value.isNull())
        return std::monostate{};
    if (value.typeId() == QMetaType::QString)
        return ParseFieldText(field, value.toString());
    switch (field.Type) {
    case FieldType::Integer:
        if (value.typeId() == QMetaType::Int)
            return static_cast<std::int32_t>(value.toInt());
        break;
    case FieldType::Double:
        // An Int variant is also taken for a Double field and converted.
        if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Int)
            return value.toDouble();
        break;
    case FieldType::Money:
        if (value.metaType() == QMetaType::fromType<Money>())
            return value.value<Money>();
        break;
    case FieldType::Date:
        // An invalid date variant is not taken here; it falls through to the text reading below.
        if (value.typeId() == QMetaType::QDate && value.toDate().isValid())
            return value.toDate();
        break;
    case FieldType::Boolean:
        if (value.typeId() == QMetaType::Bool)
            return value.toBool();
        break;
    case FieldType::Text:
        break;
    }
    // Anything else is read as the text it shows, which names it in the refusal.
    return ParseFieldText(field, value.toString());
}

} // namespace stumpex
