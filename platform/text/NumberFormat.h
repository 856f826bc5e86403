#pragma once

#include "platform/values/Money.h"

#include <QLocale>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>

namespace stumpex {

// How numbers are written for the user, in one place. Separators always come from a locale
// (by default the user's, QLocale()); rate tables and other machine formats never come here.
//
// Rounding follows the old Windows formatter the documents were written with: the value is
// first taken to 18 significant digits, then rounded half away from zero at the last shown
// digit. Money is formatted from its exact decimal value.

// C-style conversions of one value, as in "%1.4f", "%2.3f" and "%2.3n":
// 'f' fixed notation, 'n' fixed with thousands separators; width pads on the left with blanks.
// A negative value gets "-" in front, unless it rounds to zero. Decimals are kept within 0..18
// as the old formatter did. NaN and infinities are written "NAN", "INF" and "-INF".
QString FormatFixed(long double value, int decimals, const QLocale& locale = QLocale(), int width = 0);
QString FormatThousands(long double value, int decimals, const QLocale& locale = QLocale(), int width = 0);
QString FormatFixed(Money value, int decimals, const QLocale& locale = QLocale(), int width = 0);
QString FormatThousands(Money value, int decimals, const QLocale& locale = QLocale(), int width = 0);

// A single "%W.Pf" or "%W.Pn" conversion given as text ("%1.4f"); text around it is kept.
// "%%" is a percent sign. W and .P may be left out (two decimals then), "-" before W pads on the
// right, 'F' and 'N' work as well. An unsupported format (another conversion, a second one, or
// none at all) is written back unchanged with the value appended in general format, so that a
// wrong format shows rather than hides the value.
QString FormatC(QStringView format, long double value, const QLocale& locale = QLocale());

// Display patterns such as "#,##0.00", "#,##0.###", ",0.###;(,0)" and "0.0000":
// up to three sections (positive;negative;zero) separated by ';'; '0' a required digit,
// '#' an optional digit, '.' the decimal point, ',' anywhere in the integer part turns on
// thousands separators; quoted text and other characters are copied as they stand. A value
// formatted by the negative section is written without its minus sign (the section shows it).
// An empty negative or zero section counts as absent. A value that rounds to zero at the decimals
// of its section is shown as zero: by the zero section when there is one, otherwise by the first
// section, without a minus sign. Whole digits beyond the placeholders go to the first one.
// An empty pattern (or an empty first section that has to be used) writes the value in general
// format.
QString FormatPattern(long double value, QStringView pattern, const QLocale& locale = QLocale());
QString FormatPattern(Money value, QStringView pattern, const QLocale& locale = QLocale());

// General format: up to 15 significant digits, no trailing zeros, scientific notation only
// where fixed notation would need more than 15 digits before the point or the value is below 1e-5,
// then as "1,5E-7" or "1E20" (no plus sign, no padded exponent). Zero, also negative, is "0".
QString FormatGeneral(double value, const QLocale& locale = QLocale());

// Reads a real written with the locale's decimal separator ("1,5" in Russian): optional blanks
// around, optional sign, digits, optional fraction, optional exponent. No thousands separators.
// A value too large for a double is rejected; one too small for it reads as zero.
std::optional<double> ParseReal(QStringView text, const QLocale& locale = QLocale());

// A count with its noun in the form Russian takes after it: CountOf(1, "лесхоз", "лесхоза",
// "лесхозов") is "1 лесхоз", then "3 лесхоза", "5 лесхозов", "11 лесхозов", "21 лесхоз".
QString CountOf(qint64 count, const char* one, const char* few, const char* many);

// Reads a decimal integer: optional sign and decimal digits only, within 32 bits.
std::optional<std::int32_t> ParseInt32(QStringView text);

} // namespace stumpex
