/*
 * Checks the locale short-date helpers: ShortDateFormat widens a locale's short pattern to a
 * four-digit year, FormatShortDate writes a date with that pattern, and ParseShortDate reads text
 * back only when it fits the pattern. Calls without a locale take the user's locale, which is
 * Russian in these tests, so they are checked against dd.MM.yyyy.
 */
#include "platform/text/DateText.h"

#include <gtest/gtest.h>

namespace {

using stumpex::FormatShortDate;
using stumpex::ParseShortDate;
using stumpex::ShortDateFormat;

// Three fixed locales shared by the tests: one with a day-first dotted pattern, one month-first
// with slashes, and one whose own short pattern has a two-digit year.
const QLocale Russian(QLocale::Russian, QLocale::Russia);
const QLocale American(QLocale::English, QLocale::UnitedStates);
const QLocale German(QLocale::German, QLocale::Germany);

TEST(DateText, TheShortFormatAlwaysHasAFourDigitYear)
{
    EXPECT_EQ(ShortDateFormat(Russian), u"dd.MM.yyyy");
    EXPECT_EQ(ShortDateFormat(American), u"M/d/yyyy") << "widened from M/d/yy";
    EXPECT_EQ(ShortDateFormat(German), u"dd.MM.yyyy") << "widened from dd.MM.yy";
    EXPECT_EQ(ShortDateFormat(), ShortDateFormat(Russian))
        << "the user's locale by default (Russian in tests)";
}

// Long lists write their dates by a shortcut for the common pattern; it must give what the
// locale gives, for every kind of year and whichever locale came before.
TEST(DateText, ManyDatesInTurnAreWrittenAsTheLocaleWritesThem)
{
    const QLocale arabic(QLocale::Arabic, QLocale::Egypt);
    // Years of fewer than four digits, more than four, and before year one sit beside a leap day
    // and ordinary dates, so the shortcut is checked wherever yyyy stops being exactly four
    // digits.
    const QDate dates[] = {QDate(1, 1, 1),      QDate(999, 12, 31), QDate(1000, 1, 1), QDate(1899, 12, 30),
                           QDate(2024, 2, 29),  QDate(9999, 12, 31), QDate(10000, 1, 1), QDate(-44, 3, 15),
                           QDate(2026, 10, 9)};
    // Two rounds, with Russian both first and last in the list, show that nothing from the
    // previous locale or call leaks into the next result.
    for (int round = 0; round < 2; ++round) {
        for (const QLocale& locale : {Russian, German, American, arabic, Russian}) {
            for (const QDate& date : dates)
                EXPECT_EQ(FormatShortDate(date, locale), locale.toString(date, ShortDateFormat(locale)))
                    << locale.name().toStdString() << " " << date.toString(Qt::ISODate).toStdString();
        }
    }
}

TEST(DateText, DatesAreWrittenAndReadInTheLocaleShortFormat)
{
    struct Case
    {
        QLocale locale;
        QDate date;
        const char16_t* text;
    };
    // Each case is checked both ways: the date must write as the text, and the text must read back
    // as the same date.
    const Case cases[] = {
        {Russian, QDate(2024, 3, 5), u"05.03.2024"},    {Russian, QDate(1999, 12, 31), u"31.12.1999"},
        {Russian, QDate(2101, 1, 1), u"01.01.2101"},    {American, QDate(2024, 3, 5), u"3/5/2024"},
        {American, QDate(1950, 11, 30), u"11/30/1950"}, {German, QDate(1950, 11, 30), u"30.11.1950"},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        EXPECT_EQ(FormatShortDate(c.date, c.locale), text) << c.locale.name().toStdString();
        EXPECT_EQ(ParseShortDate(text, c.locale), c.date) << text.toStdString();
    }
    EXPECT_EQ(FormatShortDate(QDate(2024, 3, 5)), u"05.03.2024");
    EXPECT_EQ(ParseShortDate(u"05.03.2024"), QDate(2024, 3, 5));
    // An invalid QDate writes as empty text rather than as a malformed date.
    EXPECT_TRUE(FormatShortDate(QDate()).isEmpty());
}

TEST(DateText, ReadingForgivesBlanksAndOneDigitDaysAndMonths)
{
    // Blanks around the text are dropped and one-digit days or months are accepted. The American
    // text still reads month first, so 03/05 is March 5.
    EXPECT_EQ(ParseShortDate(u"  5.3.2024 ", Russian), QDate(2024, 3, 5));
    EXPECT_EQ(ParseShortDate(u"05.3.2024", Russian), QDate(2024, 3, 5));
    EXPECT_EQ(ParseShortDate(u"03/05/2024", American), QDate(2024, 3, 5));
}

TEST(DateText, TextThatIsNotADateGivesAnInvalidDate)
{
    // Each is refused: empty or blank text, a day that does not exist (31 February), ISO order, a
    // two-digit year, trailing letters, a month name, the wrong separator, day 32 and month 13.
    for (const char16_t* text : {u"", u"   ", u"31.02.2024", u"2024-03-05", u"05.03.24", u"05.03.2024г",
                                 u"5 марта", u"05/03/2024", u"32.01.2024", u"05.13.2024"})
        EXPECT_FALSE(ParseShortDate(QStringView(text), Russian).isValid())
            << QString::fromUtf16(text).toStdString();
}

} // namespace
