/*
 * Tests the number text routines used across the platform: fixed and grouped output of long double
 * and Money values, one-conversion printf-style texts, spreadsheet-style display patterns with
 * sections, the fifteen-digit general format and its reader, strict 32-bit integer reading, and
 * Russian noun agreement for counts. Most tests keep a table of cases and run each row in a loop
 * under SCOPED_TRACE, so a failure names its row. Calls without a locale use the default locale,
 * so the expectations rely on the first test's separator check. Expected grouped texts pass
 * through Ru, while ungrouped ones use Text unchanged.
 */
#include "platform/text/NumberFormat.h"
#include "platform/values/Money.h"

#include <QLocale>
#include <QString>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

using namespace stumpex;

namespace {

// The test runner pins the Russian locale as the default; English is always passed explicitly.
const QLocale English(QLocale::English, QLocale::UnitedStates);

// Russian groups digits with a no-break space; '_' stands for it so the tables stay readable.
QString Ru(const char16_t* text)
{
    // The argument must be a null-terminated UTF-16 literal; its length is found from the
    // terminator.
    QString result = QString::fromUtf16(text);
    // Every underscore is replaced, so a table passed through Ru cannot expect a literal
    // underscore in its output.
    result.replace(QLatin1Char('_'), QChar(0x00A0));
    return result;
}

// Keeps the text exactly as written, for outputs that have no group separators to stand in for.
QString Text(const char16_t* text)
{
    return QString::fromUtf16(text);
}

// If the runner's locale ever changes, every table below fails at once; this check points straight
// at the cause.
TEST(NumberFormatLocale, RussianAndEnglishSeparatorsAreTheOnesTheTablesAssume)
{
    EXPECT_EQ(QLocale().decimalPoint(), QStringLiteral(","));
    EXPECT_EQ(QLocale().groupSeparator(), QString(QChar(0x00A0)));
    EXPECT_EQ(English.decimalPoint(), QStringLiteral("."));
    EXPECT_EQ(English.groupSeparator(), QStringLiteral(","));
}

// ---- "%f" and "%n" of one value ----------------------------------------------------------------

struct FixedCase
{
    // Long double, so a row can set a double literal against a long double literal of the same
    // digits and show they round differently.
    long double value;
    int decimals;
    // Minimum field width; 0 asks for no padding.
    int width;
    const char16_t* expected;
};

// Worked example: 9.9996 at three decimals rounds the fourth decimal up, carries through 9.999 and
// gives 10,000.
TEST(NumberFormatFixed, RoundsTheEighteenDigitValueHalfAwayFromZero)
{
    const std::vector<FixedCase> cases = {
        {0.125L, 2, 0, u"0,13"},   // an exact binary half goes away from zero
        {-0.125L, 2, 0, u"-0,13"}, //
        {2.675, 2, 0, u"2,67"},    // the double is 2.67499999999999982..., below the half
        {2.675L, 2, 0, u"2,68"},   // the long double is 2.67499...99957, a half at 18 digits
        {0.5L, 0, 0, u"1"},        // no banker's rounding
        {2.5L, 0, 0, u"3"},
        {-2.5L, 0, 0, u"-3"},
        {1.1, 4, 0, u"1,1000"},
        {1.00001, 4, 0, u"1,0000"},
        {0.05544, 4, 0, u"0,0554"},
        {9.9996L, 3, 0, u"10,000"}, // the carry makes a new whole digit
        {999.9996L, 3, 0, u"1000,000"},
        {1234567.891, 2, 0, u"1234567,89"},
        {1234.4L, 0, 0, u"1234"}, // no point without decimals
        {0.1, 18, 0, u"0,100000000000000006"},
        {1e20L, 2, 0, u"100000000000000000000,00"},
        {-0.004L, 2, 0, u"0,00"}, // rounds to zero: no minus
        {-0.0L, 2, 0, u"0,00"},
        {1.5L, 2, 8, u"    1,50"}, // width pads on the left
        {-1.5L, 1, 6, u"  -1,5"},
        {1234.5L, 2, 2, u"1234,50"},            // a narrow width never cuts
        {1.25L, -3, 0, u"1"},                   // negative decimals count as none
        {1.0L, 40, 0, u"1,000000000000000000"}, // at most 18 decimals
    };
    for (const FixedCase& c : cases) {
        // The value is cast to double for the trace message only; the call below still receives
        // the full long double.
        SCOPED_TRACE(testing::Message() << static_cast<double>(c.value) << " with " << c.decimals);
        // Text, not Ru, because FormatFixed never writes group separators.
        EXPECT_EQ(FormatFixed(c.value, c.decimals, QLocale(), c.width), Text(c.expected));
    }
}

// Same rounding as FormatFixed, with the locale's group separator inserted every three whole
// digits after rounding.
TEST(NumberFormatFixed, ThousandsAreGroupedWithTheLocaleSeparator)
{
    const std::vector<FixedCase> cases = {
        {1234567.891, 2, 0, u"1_234_567,89"},
        // 999.99500000000000454... rounds up into a new group
        {999.995, 2, 0, u"1_000,00"},
        {-1234.5L, 3, 0, u"-1_234,500"},
        {123.0L, 3, 0, u"123,000"},
        {0.5L, 3, 0, u"0,500"},
        {1234567.0L, 0, 0, u"1_234_567"},
        {123456.0L, 0, 0, u"123_456"},
        {1234.5L, 1, 10, u"   1_234,5"},
        {-0.0004L, 3, 0, u"0,000"},
    };
    for (const FixedCase& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<double>(c.value) << " with " << c.decimals);
        // Ru turns each underscore into the no-break space that the default locale groups with.
        EXPECT_EQ(FormatThousands(c.value, c.decimals, QLocale(), c.width), Ru(c.expected));
    }
}

TEST(NumberFormatFixed, EnglishLocaleBringsItsOwnSeparators)
{
    EXPECT_EQ(FormatFixed(0.125L, 2, English), QStringLiteral("0.13"));
    // "-1234567.89" is eleven characters, so width 12 adds exactly one leading space, and the
    // minus stays next to the digits.
    EXPECT_EQ(FormatFixed(-1234567.891L, 2, English, 12), QStringLiteral(" -1234567.89"));
    // The English locale swaps both separators: comma for groups, full stop for the point.
    EXPECT_EQ(FormatThousands(-1234567.891L, 2, English), QStringLiteral("-1,234,567.89"));
}

TEST(NumberFormatFixed, NonFiniteValuesAreNamed)
{
    // Non-finite values are written by name whatever the decimals; the locale argument may be left
    // out.
    EXPECT_EQ(FormatFixed(std::numeric_limits<long double>::quiet_NaN(), 2), QStringLiteral("NAN"));
    // The width still applies to a name: "INF" is padded with two spaces to five characters.
    EXPECT_EQ(FormatThousands(std::numeric_limits<long double>::infinity(), 2, QLocale(), 5),
              QStringLiteral("  INF"));
    EXPECT_EQ(FormatFixed(-std::numeric_limits<long double>::infinity(), 2), QStringLiteral("-INF"));
}

struct MoneyFixedCase
{
    // A Money value; its cases show one unit is a ten-thousandth, so FromUnits(26750) is 2.675.
    Money value;
    int decimals;
    const char16_t* fixed;
    const char16_t* thousands;
};

// Each row is written both ungrouped and grouped from the same exact units, so the two outputs
// differ only in separators.
TEST(NumberFormatFixed, MoneyIsWrittenFromItsExactDecimalValue)
{
    // Money::Max with no decimals: 922337203685477.5807 rounds its ,5807 half up to ...478.
    const std::vector<MoneyFixedCase> cases = {
        // A double would see 922337203685477.5808 here; the units are exact.
        {Money::Max(), 4, u"922337203685477,5807", u"922_337_203_685_477,5807"},
        {Money::Min(), 4, u"-922337203685477,5808", u"-922_337_203_685_477,5808"},
        {Money::Max(), 2, u"922337203685477,58", u"922_337_203_685_477,58"},
        {Money::Max(), 0, u"922337203685478", u"922_337_203_685_478"},
        {Money::Max(), 6, u"922337203685477,580700", u"922_337_203_685_477,580700"},
        {Money::FromUnits(26750), 2, u"2,68", u"2,68"}, // 2.675 exactly: a half
        {Money::FromUnits(125), 3, u"0,013", u"0,013"},
        {Money::FromUnits(-125), 3, u"-0,013", u"-0,013"},
        {Money::FromUnits(5), 3, u"0,001", u"0,001"},
        {Money::FromUnits(-4), 3, u"0,000", u"0,000"}, // rounds to zero: no minus
        {Money::FromUnits(99995), 3, u"10,000", u"10,000"},
        {Money::FromUnits(12345678900), 2, u"1234567,89", u"1_234_567,89"},
        {Money::Zero(), 2, u"0,00", u"0,00"},
    };
    for (const MoneyFixedCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value.Units() << " units with " << c.decimals);
        // No locale is passed, so both calls use the default locale.
        EXPECT_EQ(FormatFixed(c.value, c.decimals), Text(c.fixed));
        EXPECT_EQ(FormatThousands(c.value, c.decimals), Ru(c.thousands));
    }
    // -15 units is -0.0015; at three decimals it rounds away from zero to -0,002, six characters
    // padded to eight.
    EXPECT_EQ(FormatFixed(Money::FromUnits(-15), 3, QLocale(), 8), QStringLiteral("  -0,002"));
    // 12345678900 units is exactly 1234567.89, whose twelve English characters are padded to
    // fourteen.
    EXPECT_EQ(FormatThousands(Money::FromUnits(12345678900), 2, English, 14),
              QStringLiteral("  1,234,567.89"));
}

// ---- "%W.Pf" format texts ----------------------------------------------------------------------

struct FormatCCase
{
    // Text holding at most one conversion; anything else in it is copied literally.
    const char16_t* format;
    long double value;
    const char16_t* expected;
};

// A conversion is %, an optional '-' for left alignment, an optional width, an optional point with
// digits, then f for plain or n or N for grouped; without a precision two decimals are written,
// and %% writes one percent sign.
TEST(NumberFormatC, WritesTheOneConversionInsideItsText)
{
    const std::vector<FormatCCase> cases = {
        {u"Скидка на вид рубки К=%1.4f. ", 0.6, u"Скидка на вид рубки К=0,6000. "},
        {u"Надбавка на хвойные породы К=%1.4f. ", 1.1, u"Надбавка на хвойные породы К=1,1000. "},
        {u"%2.3n", 1234.5678L, u"1_234,568"},
        {u"%2.3f", 1234.5678L, u"1234,568"},
        {u"%2.4n", 1234567.0L, u"1_234_567,0000"},
        {u"%8.2f", 3.14159L, u"    3,14"},
        {u"[%-8.2f]", 3.14159L, u"[3,14    ]"},
        {u"%f", 2.5L, u"2,50"}, // two decimals when none are given
        {u"%6f", 2.5L, u"  2,50"},
        {u"%.1f", 0.25L, u"0,3"},
        {u"%5n", 1234.0L, u"1_234,00"},
        {u"%2.3N", 1234.5L, u"1_234,500"},
        {u"100%% = %1.0f", 1.0L, u"100% = 1"},
        {u"%1.2f%%", 12.345L, u"12,35%"},
    };
    for (const FormatCCase& c : cases) {
        // The format is traced as UTF-8, so Cyrillic rows stay readable in a failure.
        SCOPED_TRACE(Text(c.format).toStdString());
        // Only the n and N rows contain underscores, so Ru changes nothing in the others.
        EXPECT_EQ(FormatC(c.format, c.value), Ru(c.expected));
    }
    // The locale argument sets the decimal point inside the conversion too.
    EXPECT_EQ(FormatC(u"K=%1.4f", 1.1L, English), QStringLiteral("K=1.1000"));
}

// When the text has no usable conversion, or more than one, the whole text is kept verbatim and
// the value follows it in general format, as in "%d" with 5 giving "%d5".
TEST(NumberFormatC, UnsupportedFormatShowsItselfAndTheValue)
{
    // "%1.f" fails because a point must be followed by digits, and a lone trailing % is not a
    // conversion.
    const std::vector<FormatCCase> cases = {
        {u"%d", 5.0L, u"%d5"},
        {u"%1.4e", 1.5L, u"%1.4e1,5"},
        {u"без значения", 1.5L, u"без значения1,5"},
        {u"%1.4f и %1.4f", 1.5L, u"%1.4f и %1.4f1,5"}, // only one value to write
        {u"%1.f", 2.0L, u"%1.f2"},
        {u"abc%", 2.0L, u"abc%2"},
        {u"", 2.5L, u"2,5"},
    };
    for (const FormatCCase& c : cases) {
        SCOPED_TRACE(Text(c.format).toStdString());
        // Text, since the general format appended here never groups digits.
        EXPECT_EQ(FormatC(c.format, c.value), Text(c.expected));
    }
}

// ---- Display patterns --------------------------------------------------------------------------

struct PatternCase
{
    long double value;
    const char16_t* pattern;
    const char16_t* expected;
};

// '0' is a required digit, '#' an optional one, a ',' before the point turns grouping on, and
// decimals beyond the placeholders are rounded half away from zero.
TEST(NumberFormatPattern, GridAndEditFormats)
{
    // With "#,##0.###", 0.0005 rounds to 0,001, trailing optional zeros are dropped, and 0 leaves
    // no decimals, so no point is written either.
    const std::vector<PatternCase> cases = {
        {1234567.891, u"#,##0.00", u"1_234_567,89"},
        {-1234.5678L, u"#,##0.00", u"-1_234,57"},
        {0.0L, u"#,##0.00", u"0,00"},
        {2.5L, u"#,##0.###", u"2,5"},
        {0.0L, u"#,##0.###", u"0"},
        {1234.0L, u"#,##0.###", u"1_234"},
        {0.0005L, u"#,##0.###", u"0,001"},
        {12.3456789L, u"#,##0.0000", u"12,3457"},
        {0.5L, u"#0.0000", u"0,5000"},
        {12345.6L, u"#0.0000", u"12345,6000"}, // no ',' means no groups
        {1234.5678L, u",0.###;(,0)", u"1_234,568"},
        {-1234.6L, u",0.###;(,0)", u"(1_235)"},
        {-1234.4L, u",0.###;(,0)", u"(1_234)"},
        {0.125L, u"0.00", u"0,13"},
        {2.675, u"0.00", u"2,67"},
        {9.9996L, u"0.000", u"10,000"},
        {999.9999L, u"#,##0.00", u"1_000,00"},
        {-0.0004L, u"0.00", u"0,00"}, // rounds to zero: no minus
    };
    // Every row here is formatted with the default locale.
    for (const PatternCase& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << static_cast<double>(c.value) << " as " << Text(c.pattern).toStdString());
        EXPECT_EQ(FormatPattern(c.value, c.pattern), Ru(c.expected));
    }
}

// Required placeholders are zero-filled, quoted or double-quoted text is copied as is, and a minus
// is put before the whole result, literals included.
TEST(NumberFormatPattern, PlaceholdersAndLiteralsKeepTheirPlaces)
{
    // "#.##" with 0.5 writes no whole digit because none is required; with 0 nothing at all is
    // required, so the result is empty.
    const std::vector<PatternCase> cases = {
        {0.5L, u"#.##", u",5"}, // no required whole digit
        {0.0L, u"#.##", u""},   // nothing required, nothing shown
        {5.0L, u"00000", u"00005"},
        {1.5L, u"000.00", u"001,50"},
        {1234567.0L, u"0", u"1234567"},
        {1234567.0L, u",0", u"1_234_567"},
        {1234567.0L, u"0,", u"1_234_567"}, // ',' anywhere before the point
        {12345.0L, u"0-0", u"1234-5"},     // extra whole digits go to the first placeholder
        {3.5L, u"0.0 'м3'", u"3,5 м3"},
        {3.5L, u"\"руб. \"0.00", u"руб. 3,50"},
        {5.0L, u"0 '#,0.;'", u"5 #,0.;"}, // quoted text is not a pattern, ';' included
        {-5.0L, u"0 'шт'", u"-5 шт"},     // the minus leads the whole text
        {2.0L, u"0.00.0", u"2,000"},      // only the first point counts
        {1.25L, u"=0.0=", u"=1,3="},
    };
    // The trace shows only the pattern, since each row's value is easy to find from it.
    for (const PatternCase& c : cases) {
        SCOPED_TRACE(Text(c.pattern).toStdString());
        EXPECT_EQ(FormatPattern(c.value, c.pattern), Ru(c.expected));
    }
}

// Sections separated by ';' are positive, negative and zero; the zero section wins whenever the
// value rounds to zero at the first section's precision, as 0.001 does at two decimals.
TEST(NumberFormatPattern, SectionsForNegativeAndZero)
{
    // ",0.###;(,0)" with -0.4: the negative section has no decimals, so the value rounds to zero
    // and is written as 0 through the first section.
    const std::vector<PatternCase> cases = {
        {5.0L, u"0.00;(0.00);'ноль'", u"5,00"},
        {-5.0L, u"0.00;(0.00);'ноль'", u"(5,00)"},
        {0.0L, u"0.00;(0.00);'ноль'", u"ноль"},
        {-0.0L, u"0.00;(0.00);'ноль'", u"ноль"},
        {0.001L, u"0.00;(0.00);'ноль'", u"ноль"}, // zero once rounded
        {-0.001L, u"0.00;(0.00);'ноль'", u"ноль"},
        {-5.0L, u"0.0;;'z'", u"-5,0"}, // empty negative section: the first, with a minus
        {0.0L, u"0.0;;'z'", u"z"},
        {0.0L, u"0.0;(0.0);", u"0,0"}, // empty zero section: the first
        {-0.4L, u",0.###;(,0)", u"0"}, // rounds to zero in its section: shown as zero
        {-0.0004L, u",0.###;(,0)", u"0"},
        {-7.0L, u"0;-0 'долг'", u"-7 долг"}, // the section writes its own minus
        {2.0L, u"0;(0);z;ignored", u"2"},    // a fourth section is ignored
        {2.5L, u";(0)", u"2,5"},             // an empty first section: general format
        {1.5L, u"", u"1,5"},                 // no pattern: general format
        {1e20L, u"", u"1E20"},
    };
    // Rows differ by value under the same pattern, so the trace carries both.
    for (const PatternCase& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << static_cast<double>(c.value) << " as " << Text(c.pattern).toStdString());
        // A section written with its own minus, such as "-0 'долг'", gets no second minus added.
        EXPECT_EQ(FormatPattern(c.value, c.pattern), Ru(c.expected));
    }
}

TEST(NumberFormatPattern, EnglishLocale)
{
    // The pattern's ',' and '.' are placeholders for the locale's separators, so English writes
    // comma groups and a full-stop point.
    EXPECT_EQ(FormatPattern(1234567.891L, u"#,##0.00", English), QStringLiteral("1,234,567.89"));
    EXPECT_EQ(FormatPattern(-1234.6L, u",0.###;(,0)", English), QStringLiteral("(1,235)"));
    // -12346000 units is -1234.6, written with two decimals as -1,234.60.
    EXPECT_EQ(FormatPattern(Money::FromUnits(-12346000), u"#,##0.00", English), QStringLiteral("-1,234.60"));
}

// Patterns read Money from its units, so the extreme values keep all four decimals instead of
// passing through a double.
TEST(NumberFormatPattern, MoneyIsWrittenFromItsExactDecimalValue)
{
    EXPECT_EQ(FormatPattern(Money::Max(), u"#,##0.0000"), Ru(u"922_337_203_685_477,5807"));
    EXPECT_EQ(FormatPattern(Money::Min(), u"#,##0.0000"), Ru(u"-922_337_203_685_477,5808"));
    EXPECT_EQ(FormatPattern(Money::Max(), u"#,##0.00"), Ru(u"922_337_203_685_477,58"));
    EXPECT_EQ(FormatPattern(Money::FromUnits(26750), u"0.00"), QStringLiteral("2,68"));
    // -1234.6 picks the negative section, which has no decimals, so it rounds half away from zero
    // to 1_235 inside the parentheses.
    EXPECT_EQ(FormatPattern(Money::FromUnits(-12346000), u",0.###;(,0)"), Ru(u"(1_235)"));
    EXPECT_EQ(FormatPattern(Money::FromUnits(-12346000), u"#,##0.00"), Ru(u"-1_234,60"));
    EXPECT_EQ(FormatPattern(Money::Zero(), u"0.00;(0.00);'нет'"), QStringLiteral("нет"));
    // -1 unit is -0.0001, which rounds to zero at two decimals and so loses its minus.
    EXPECT_EQ(FormatPattern(Money::FromUnits(-1), u"0.00"), QStringLiteral("0,00"));
    // An empty pattern falls back to the general format, which shows the exact 0.0015 without
    // trailing zeros.
    EXPECT_EQ(FormatPattern(Money::FromUnits(15), u""), QStringLiteral("0,0015"));
}

TEST(NumberFormatPattern, NonFiniteValuesAreNamed)
{
    EXPECT_EQ(FormatPattern(std::numeric_limits<long double>::quiet_NaN(), u"#,##0.00"),
              QStringLiteral("NAN"));
    // A non-finite value ignores the sections: even with a "(0)" negative section, minus infinity
    // is written as -INF.
    EXPECT_EQ(FormatPattern(-std::numeric_limits<long double>::infinity(), u"0;(0)"), QStringLiteral("-INF"));
}

// ---- General format and reading it back ---------------------------------------------------------

struct GeneralCase
{
    double value;
    const char16_t* expected;
};

// Values are rounded to fifteen significant digits and written without trailing zeros; from the
// cases, the plain form covers decimal exponents -5 to 14 and others use E with no plus sign and
// no leading exponent zeros.
TEST(NumberFormatGeneral, FifteenSignificantDigitsWithoutTrailingZeros)
{
    // 999999999999999.9 rounds to 1000000000000000, sixteen whole digits, so it moves to exponent
    // form as 1E15.
    const std::vector<GeneralCase> cases = {
        {0.0, u"0"},
        {-0.0, u"0"},
        {1.0, u"1"},
        {1.5, u"1,5"},
        {-1.5, u"-1,5"},
        {0.1, u"0,1"},
        {0.1 + 0.2, u"0,3"}, // 0.30000000000000004 within 15 digits
        {1.0 / 3.0, u"0,333333333333333"},
        {2.0 / 3.0, u"0,666666666666667"},
        {0.05544, u"0,05544"},
        {100.0, u"100"},
        {123456789012345.6, u"123456789012346"},
        {999999999999999.0, u"999999999999999"},
        {999999999999999.9, u"1E15"}, // the rounding carries into a sixteenth whole digit
        {1e15, u"1E15"},
        {1e20, u"1E20"},
        {-2.5e-300, u"-2,5E-300"},
        {1e-5, u"0,00001"},
        {1.5e-5, u"0,000015"},
        {9.99e-6, u"9,99E-6"},
        {1.5e-7, u"1,5E-7"},
        {std::numeric_limits<double>::max(), u"1,79769313486232E308"},
        {std::numeric_limits<double>::denorm_min(), u"4,94065645841247E-324"},
        {std::numeric_limits<double>::quiet_NaN(), u"NAN"},
    };
    for (const GeneralCase& c : cases) {
        SCOPED_TRACE(c.value);
        // Each row is checked in the default locale; the two English calls below cover the other
        // separator.
        EXPECT_EQ(FormatGeneral(c.value), Text(c.expected));
    }
    EXPECT_EQ(FormatGeneral(1.5, English), QStringLiteral("1.5"));
    EXPECT_EQ(FormatGeneral(-1.5e-7, English), QStringLiteral("-1.5E-7"));
}

// Formatting, reading and formatting again must give the same text, and the value read must lie
// within a relative 1e-14 of the original.
TEST(NumberFormatGeneral, ReadsBackWhatItWrites)
{
    // The largest double is left out, because its fifteen-digit text is above the range;
    // 1.79769313486231e308 stands near the top instead.
    const std::vector<double> values = {0.0,
                                        1.0,
                                        -1.5,
                                        0.1,
                                        1.0 / 3.0,
                                        0.501,
                                        49.9,
                                        1.00001,
                                        123456789012345.0,
                                        1e15,
                                        1e-5,
                                        9.99e-6,
                                        -2.5e-300,
                                        1.79769313486231e308,
                                        std::numeric_limits<double>::min()};
    // The round trip is repeated in both locales, so each reader is checked against its own
    // writer's separators.
    for (const QLocale& locale : {QLocale(), English}) {
        for (const double value : values) {
            SCOPED_TRACE(testing::Message() << value << " in " << locale.name().toStdString());
            const QString text = FormatGeneral(value, locale);
            const std::optional<double> read = ParseReal(text, locale);
            ASSERT_TRUE(read.has_value()) << text.toStdString();
            EXPECT_EQ(FormatGeneral(*read, locale), text);
            // For 0.0 the tolerance is zero, so the round trip must then be exact.
            EXPECT_NEAR(*read, value, std::abs(value) * 1e-14);
        }
    }
}

struct ParseCase
{
    const char16_t* text;
    std::optional<double> expected;
};

// Surrounding whitespace, tabs and newlines included, is trimmed; a sign, the locale's decimal
// point with digits on either side or one side only, and an e or E exponent with an optional sign
// are accepted.
TEST(NumberFormatParseReal, ReadsTheLocaleNotation)
{
    const std::vector<ParseCase> cases = {
        {u"1,5", 1.5},
        {u"  -2,25  ", -2.25},
        {u"\t7\n", 7.0},
        {u"+3", 3.0},
        {u"0", 0.0},
        {u"00012,5000", 12.5},
        {u"1,5E-7", 1.5e-7},
        {u"1e20", 1e20},
        {u"2,5e+3", 2500.0},
        {u",5", 0.5},
        {u"5,", 5.0},
        {u"0,1", 0.1}, // the nearest double, not an approximation of it
        {u"2,675", 2.675},
        {u"1E-400", 0.0}, // below the smallest double: zero
        {u"1,79769313486231E308", 1.79769313486231e308},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(Text(c.text).toStdString());
        // Comparing the optional requires an exact match, so "0,1" must give the same double as
        // the literal 0.1.
        EXPECT_EQ(ParseReal(c.text), c.expected);
    }
    EXPECT_EQ(ParseReal(u"1.5", English), 1.5);
    EXPECT_EQ(ParseReal(u"-1.5E-7", English), -1.5e-7);
}

// The general format and the reader are not inverses at the very top of the range.
TEST(NumberFormatParseReal, LargestDoubleInFifteenDigitsIsBeyondTheRange)
{
    // Fifteen digits round the largest double up past itself; such a text is refused, not read as infinity.
    EXPECT_EQ(FormatGeneral(std::numeric_limits<double>::max()), QStringLiteral("1,79769313486232E308"));
    // The refusal is a nullopt, not infinity.
    EXPECT_EQ(ParseReal(u"1,79769313486232E308"), std::nullopt);
}

// Group separators, a second point, trailing words, lone signs or points, an empty exponent, NaN
// and infinity names, values beyond the double range, hex and non-ASCII digits are all refused.
TEST(NumberFormatParseReal, RejectsEverythingElse)
{
    const std::vector<const char16_t*> texts = {
        u"",      u"   ",    u"1.5",  u"1 234,5", u"1\u00A0234,5", u"1,5,5",   u"abc",  u"1,5x",
        u"x1",    u"e5",     u"1e",   u"1e+",     u"1e-",          u"--1",     u"+-1",  u"-",
        u"+",     u",",      u"1 5",  u"nan",     u"NaN",          u"inf",     u"-inf", u"infinity",
        u"1E400", u"-1e309", u"0x10", u"\u0661",  u"\uFF11",       u"1,5 руб",
    };
    for (const char16_t* text : texts) {
        SCOPED_TRACE(Text(text).toStdString());
        EXPECT_EQ(ParseReal(text), std::nullopt);
    }
    // In English a comma is not a decimal point, and grouped English text is refused as well.
    EXPECT_EQ(ParseReal(u"1,5", English), std::nullopt);
    EXPECT_EQ(ParseReal(u"1,234.5", English), std::nullopt);
}

struct IntCase
{
    const char16_t* text;
    std::optional<std::int32_t> expected;
};

// Unlike ParseReal, no whitespace is trimmed: " 1" and "1 " are refused, while leading zeros and
// one plus or minus sign are allowed.
TEST(NumberFormatParseInt32, SignAndDigitsWithinThirtyTwoBits)
{
    // The two range limits are accepted and anything one beyond them on either side is refused, so
    // overflow gives nullopt instead of wrapping.
    const std::vector<IntCase> cases = {
        {u"0", 0},
        {u"123", 123},
        {u"-5", -5},
        {u"+7", 7},
        {u"007", 7},
        {u"100100", 100100},
        {u"2147483647", std::numeric_limits<std::int32_t>::max()},
        {u"-2147483648", std::numeric_limits<std::int32_t>::min()},
        {u"", std::nullopt},
        {u"+", std::nullopt},
        {u"-", std::nullopt},
        {u" 1", std::nullopt},
        {u"1 ", std::nullopt},
        {u"2147483648", std::nullopt},
        {u"-2147483649", std::nullopt},
        {u"99999999999999999999", std::nullopt},
        {u"1.0", std::nullopt},
        {u"1,0", std::nullopt},
        {u"12a", std::nullopt},
        {u"0x1F", std::nullopt},
        {u"--1", std::nullopt},
        {u"\u0661\u0662", std::nullopt},
    };
    for (const IntCase& c : cases) {
        SCOPED_TRACE(Text(c.text).toStdString());
        EXPECT_EQ(ParseInt32(c.text), c.expected);
    }
}

} // namespace

// The form follows the last two digits: 11 to 14 take the third noun; otherwise a last digit of 1
// takes the first, 2 to 4 the second, and the rest the third, so 1004 ends in 04 and takes the
// second form.
TEST(NumberFormatCountOf, TheNounTakesTheFormItsCountAsksFor)
{
    const struct
    {
        qint64 count;
        // Narrow UTF-8 literals, turned into QString with fromUtf8 before comparison.
        const char* expected;
    } cases[] = {
        {0, "0 лесхозов"},   {1, "1 лесхоз"},     {2, "2 лесхоза"},     {4, "4 лесхоза"},
        {5, "5 лесхозов"},   {11, "11 лесхозов"}, {12, "12 лесхозов"},  {14, "14 лесхозов"},
        {21, "21 лесхоз"},   {22, "22 лесхоза"},  {25, "25 лесхозов"},  {101, "101 лесхоз"},
        {111, "111 лесхозов"}, {112, "112 лесхозов"}, {1004, "1004 лесхоза"},
    };
    // The count is streamed after a failure, since the table has no SCOPED_TRACE.
    for (const auto& c : cases)
        EXPECT_EQ(CountOf(c.count, "лесхоз", "лесхоза", "лесхозов"), QString::fromUtf8(c.expected)) << c.count;
}
