#pragma once

#include <QDate>
#include <QLocale>
#include <QString>
#include <QStringView>

namespace stumpex {

// Dates as the user reads and types them: the locale's short date format, but always with a
// four-digit year, so that a date written today still means the same day when read back in
// another century ("dd.MM.yyyy" in Russian, "M/d/yyyy" in American English).

// The locale's short format with a two-digit (or shorter) year widened to "yyyy".
QString ShortDateFormat(const QLocale& locale = QLocale());

// An invalid date gives an empty text.
QString FormatShortDate(const QDate& date, const QLocale& locale = QLocale());

// Reads a date written in ShortDateFormat. Blanks around the text are ignored and day and
// month may also be written with one digit ("1.2.2023"). An invalid QDate when the text does
// not parse or names no real day.
QDate ParseShortDate(QStringView text, const QLocale& locale = QLocale());

} // namespace stumpex
