/*
 * Turns table values into JSON text, appended as UTF-8 bytes to a std::string. AppendJsonValue
 * picks the writer by the alternative the FieldValue holds. Strings are walked one UTF-16 unit at
 * a time, so surrogate pairs are joined before encoding.
 */
#include "JsonText.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <type_traits>

namespace stumpex::cli {

namespace {

// Picks 1 to 4 bytes by the code point's range. For example, U+0414 is below 0x800 and becomes
// 0xD0 0x94.
void AppendUtf8(std::string& out, char32_t code)
{
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

void AppendEscape(std::string& out, char16_t unit)
{
    char escape[8];
    std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(unit));
    out += escape;
}

} // namespace

void AppendJsonString(std::string& out, QStringView text)
{
    out += '"';
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t unit = text[i].unicode();
        // Characters with a short escape are handled here and skip the checks below through
        // continue.
        switch (unit) {
        case u'"':
            out += "\\\"";
            continue;
        case u'\\':
            out += "\\\\";
            continue;
        case u'\b':
            out += "\\b";
            continue;
        case u'\f':
            out += "\\f";
            continue;
        case u'\n':
            out += "\\n";
            continue;
        case u'\r':
            out += "\\r";
            continue;
        case u'\t':
            out += "\\t";
            continue;
        default:
            break;
        }
        if (unit < 0x20) {
            AppendEscape(out, unit);
        } else if (QChar::isHighSurrogate(unit) && i + 1 < size &&
                   QChar::isLowSurrogate(text[i + 1].unicode())) {
            AppendUtf8(out, QChar::surrogateToUcs4(unit, text[i + 1].unicode()));
            ++i;
        } else if (QChar::isSurrogate(unit)) {
            AppendEscape(out, unit); // unpaired: UTF-8 cannot carry it
        } else {
            AppendUtf8(out, unit);
        }
    }
    out += '"';
}

void AppendJsonDouble(std::string& out, double value)
{
    if (std::isnan(value)) {
        out += "\"NaN\"";
        return;
    }
    if (std::isinf(value)) {
        out += value > 0 ? "\"Infinity\"" : "\"-Infinity\"";
        return;
    }
    char digits[32];
    // to_chars with no format or precision gives the shortest text that reads back to the same
    // double.
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, result.ptr);
}

void AppendJsonMoney(std::string& out, Money value)
{
    const std::int64_t units = value.Units();
    // The magnitude in unsigned arithmetic, so that the most negative amount has one too.
    const std::uint64_t magnitude =
        units < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(units) : static_cast<std::uint64_t>(units);
    char text[40];
    // The sign is written separately, so an amount between -1 and 0 still shows "-" even though
    // its whole part is 0. The remainder is zero-padded to four digits.
    std::snprintf(text, sizeof text, "\"%s%llu.%04llu\"", units < 0 ? "-" : "",
                  static_cast<unsigned long long>(magnitude / Money::Scale),
                  static_cast<unsigned long long>(magnitude % Money::Scale));
    out += text;
}

void AppendJsonDate(std::string& out, const QDate& date)
{
    if (!date.isValid()) {
        out += "null";
        return;
    }
    char text[32];
    const int year = date.year();
    // A negative year is written as "-" and its absolute value padded to four digits, so year -44
    // gives "-0044".
    std::snprintf(text, sizeof text, "\"%s%04d-%02d-%02d\"", year < 0 ? "-" : "", year < 0 ? -year : year,
                  date.month(), date.day());
    out += text;
}

void AppendJsonValue(std::string& out, const FieldValue& value)
{
    std::visit(
        [&out](const auto& held) {
            using T = std::decay_t<decltype(held)>;
            if constexpr (std::is_same_v<T, std::monostate>)
                out += "null";
            else if constexpr (std::is_same_v<T, std::int32_t>)
                out += std::to_string(held);
            else if constexpr (std::is_same_v<T, double>)
                AppendJsonDouble(out, held);
            else if constexpr (std::is_same_v<T, Money>)
                AppendJsonMoney(out, held);
            else if constexpr (std::is_same_v<T, QDate>)
                AppendJsonDate(out, held);
            else if constexpr (std::is_same_v<T, bool>)
                out += held ? "true" : "false";
            else
                AppendJsonString(out, held);
        },
        value);
}

} // namespace stumpex::cli
