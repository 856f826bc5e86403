#include "DocumentRows.h"

#include "data/TableText.h"
#include "platform/values/DayDate.h"

#include <cmath>

namespace stumpex {

QDate DateFromDays(double days)
{
    if (!(days > -2147483649.0 && days < 2147483648.0))
        return {};
    // Truncation, not floor: a date before the epoch keeps its day in the whole part and the
    // time of day as a positive fraction (-1.25 is 1899-12-29, 6 o'clock).
    return DateFromDayNumber(static_cast<DayNumber>(std::trunc(days)));
}

double DaysFromDate(const QDate& date)
{
    return date.isValid() ? static_cast<double>(DayNumberFromDate(date)) : 0.0;
}

void DecodeStoredText(QByteArrayView stored, QString& into)
{
    if (stored.isEmpty()) {
        if (!into.isEmpty())
            into.resize(0);
        return;
    }
    const char first = stored.front();
    if (first != '\xEF' && first != '\xFF' && first != '\xFE') {
        DecodeWindows1251(stored, into);
        return;
    }
    DecodedText decoded = DecodeText(stored);
    into = decoded.encoding != TextEncoding::Windows1251 ? TableText(decoded.text) : std::move(decoded.text);
}

QString StoredText(QByteArrayView stored)
{
    QString text;
    DecodeStoredText(stored, text);
    return text;
}

} // namespace stumpex
