/*
 * Tests DatePicker, a date box that shows short dates with four-digit years, offers a calendar
 * popup, can hold no date, and takes typed digits part by part. Its own SetDate and Date work
 * alongside the inherited setDate that the calendar uses. The typing tests use the DateTyping
 * fixture, which shows the picker in an active window next to a second line edit, so that moving
 * focus there ends an entry. A typed date is judged only when the entry ends, by leaving the box
 * or by Return. The tests count EntryChanged: an accepted date emits none, and a refused one emits
 * a single message.
 */
#include "platform/widgets/DatePicker.h"

#include "support/TestSupport.h"

#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using stumpex::DatePicker;
using namespace Qt::StringLiterals;

TEST(DatePicker, ShortDateWithFourDigitYearsAndACalendar)
{
    DatePicker picker;
    // A new picker has the calendar popup on without any setup.
    EXPECT_TRUE(picker.calendarPopup());
    picker.SetDate(QDate(2023, 3, 5));
    EXPECT_EQ(picker.Date(), QDate(2023, 3, 5));
    // Day and month get leading zeros and the year keeps all four digits in the default short
    // format.
    EXPECT_EQ(picker.text(), u"05.03.2023"_s);
}

TEST(DatePicker, NoDateStaysNoDateUntilTheUserPicksOne)
{
    DatePicker picker;
    // An invalid QDate is the "no date" state, and Date() reports it as invalid rather than as
    // some minimum date.
    picker.SetDate(QDate());
    EXPECT_FALSE(picker.Date().isValid());
    // A value that arrives through the inherited setter also ends the empty state, so a date
    // picked in the calendar is what Date() returns.
    picker.setDate(QDate(2024, 1, 2)); // as the calendar does
    EXPECT_EQ(picker.Date(), QDate(2024, 1, 2));
    // A valid leap day set after a picked date replaces it unchanged.
    picker.SetDate(QDate(2020, 2, 29));
    EXPECT_EQ(picker.Date(), QDate(2020, 2, 29));
}

TEST(DatePicker, OtherLocalesAlsoGetFourDigitYears)
{
    DatePicker picker;
    picker.setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    picker.SetDate(QDate(2023, 3, 5));
    // Month and day keep the US order without leading zeros, while the year is still written with
    // four digits.
    EXPECT_EQ(picker.text(), u"3/5/2023"_s);
}

TEST(DatePicker, TabLeavesTheBoxInsteadOfSteppingThroughItsParts)
{
    QWidget window;
    auto* picker = new DatePicker(&window);
    auto* after = new QLineEdit(&window);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(picker);
    layout->addWidget(after);
    window.show();
    // Key clicks and focus moves reach the widgets only in the active window, so the test stops
    // here if activation fails.
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    picker->setFocus(Qt::TabFocusReason);
    // With the day section current, a plain QDateTimeEdit would move Tab to the month section; the
    // assertion below requires focus to go to the next widget instead.
    picker->setCurrentSection(QDateTimeEdit::DaySection);
    QTest::keyClick(picker, Qt::Key_Tab);
    EXPECT_TRUE(after->hasFocus());
}

namespace {

// A date box in a window with another box to leave to; the caret put at a place without a
// selection, as a click puts it.
class DateTyping : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FPicker = new DatePicker(&FWindow);
        // The refusal message quotes this name without its trailing colon, as the expected texts
        // below show.
        FPicker->setAccessibleName(u"Дата проведения:"_s);
        FAfter = new QLineEdit(&FWindow);
        auto* layout = new QVBoxLayout(&FWindow);
        layout->addWidget(FPicker);
        layout->addWidget(FAfter);
        FWindow.show();
        QApplication::setActiveWindow(&FWindow);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&FWindow));
        // 15.02.2024 is the starting date that every expected result below is built from.
        FPicker->SetDate(QDate(2024, 2, 15));
    }
    // The inner line edit holds the text and caret that the typing cases place and read.
    QLineEdit* Line() const { return FPicker->findChild<QLineEdit*>(); }
    void CaretAt(int position)
    {
        // Mouse focus rather than Tab focus, because a tabbed-in box fills from its first part no
        // matter where the caret sits.
        FPicker->setFocus(Qt::MouseFocusReason);
        // Focusing may select text, and typed digits would then replace the selection instead of
        // starting at the caret.
        Line()->deselect();
        Line()->setCursorPosition(position);
    }

    QWidget FWindow;
    DatePicker* FPicker = nullptr;
    QLineEdit* FAfter = nullptr;
};

} // namespace

TEST_F(DateTyping, DigitsFillDayMonthAndYearInTurnFromTheCaret)
{
    struct Case
    {
        const char* name;
        int caret;
        QString typed;
        QDate date;
    };
    // Positions index "15.02.2024". Caret 3 is the start of the month, so "11" gives 15.11.2024.
    // Caret 1 is the day's second digit, so "8" gives 18. Caret 8 is before the year's last two
    // digits, so "19" gives 2019. Caret 9 is before the last digit, so "5" gives 2025 and "67" is
    // dropped. In the first case, day 31 is typed while the month is still 02, and it stands
    // because the month is 03 by the time the entry ends.
    const Case cases[] = {
        {"a whole date from the start, through a day February lacks", 0, u"31032025"_s, QDate(2025, 3, 31)},
        {"the month alone", 3, u"11"_s, QDate(2024, 11, 15)},
        {"from the middle of the day", 1, u"8"_s, QDate(2024, 2, 18)},
        {"from a separator on", 2, u"0620"_s, QDate(2024, 6, 15)},
        {"the year's last digits", 8, u"19"_s, QDate(2019, 2, 15)},
        {"digits beyond the end go nowhere", 9, u"567"_s, QDate(2025, 2, 15)},
        {"a whole date with its separators", 0, u"15.03.2025"_s, QDate(2025, 3, 15)},
        {"parts of one digit ended by a separator", 0, u"1.3.2025"_s, QDate(2025, 3, 1)},
        {"other separators", 0, u"07/11-2023"_s, QDate(2023, 11, 7)},
        {"a separator after the year stays in the box", 0, u"01.01.2020."_s, QDate(2020, 1, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case changes the date, so it is reset before the next one.
        FPicker->SetDate(QDate(2024, 2, 15));
        // A fresh spy per case keeps the count to that case's notes.
        QSignalSpy notes(FPicker, &DatePicker::EntryChanged);
        CaretAt(c.caret);
        QTest::keyClicks(FPicker, c.typed);
        EXPECT_TRUE(FPicker->hasFocus()) << "typing never leaves the box";
        // Only leaving the box ends the entry, so Date() is read after this.
        FAfter->setFocus(Qt::TabFocusReason);
        EXPECT_EQ(FPicker->Date(), c.date);
        // An accepted entry produces no EntryChanged note.
        EXPECT_EQ(notes.count(), 0);
    }
}

TEST_F(DateTyping, ATabbedInBoxIsFilledFromItsFirstPart)
{
    // Tab focus alone, with no caret placed, makes the first digits go into the day.
    FPicker->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(FPicker, u"01122023"_s);
    QTest::keyClick(FPicker, Qt::Key_Return);
    EXPECT_EQ(FPicker->Date(), QDate(2023, 12, 1));
}

// A date that does not exist is refused when the entry ends: the box keeps the date it had,
// never a neighbouring one, and says so.
TEST_F(DateTyping, AnImpossibleDateIsRefusedAndTheOldOneKeptWithANote)
{
    // Each case types a full day-month-year that has no calendar date: a day past the month's end,
    // a leap day in a common year, month 13, or day 0.
    const std::pair<const char*, QString> cases[] = {
        {"31 February", u"31022024"_s},
        {"29 February of a common year", u"29022023"_s},
        {"month 13", u"01132024"_s},
        {"day 0", u"00032024"_s},
    };
    for (const auto& [name, typed] : cases) {
        SCOPED_TRACE(name);
        FPicker->SetDate(QDate(2024, 2, 15));
        QSignalSpy notes(FPicker, &DatePicker::EntryChanged);
        CaretAt(0);
        QTest::keyClicks(FPicker, typed);
        // The refused text is captured before leaving, because leaving restores the old text and
        // the message quotes what was shown.
        const QString shown = Line()->text();
        FAfter->setFocus(Qt::TabFocusReason);
        EXPECT_EQ(FPicker->Date(), QDate(2024, 2, 15));
        EXPECT_EQ(Line()->text(), u"15.02.2024"_s);
        ASSERT_EQ(notes.count(), 1);
        // The message names the field, quotes the refused text, and gives the date that was kept.
        EXPECT_EQ(notes.at(0).at(0).toString(),
                  u"В поле «Дата проведения» даты «%1» не существует: оставлена 15.02.2024."_s.arg(shown));
    }
    // A box that had no date keeps having none.
    FPicker->SetDate(QDate());
    {
        QSignalSpy notes(FPicker, &DatePicker::EntryChanged);
        CaretAt(0);
        // "3102" from an empty box makes 31 February, so the box stays empty and the message says
        // no date was entered.
        QTest::keyClicks(FPicker, u"3102"_s);
        FAfter->setFocus(Qt::TabFocusReason);
        EXPECT_FALSE(FPicker->Date().isValid());
        ASSERT_EQ(notes.count(), 1);
        EXPECT_TRUE(notes.at(0).at(0).toString().endsWith(u"не существует: дата не введена."_s));
    }
    FPicker->SetDate(QDate(2024, 2, 15));
    // Enter ends the entry as leaving the box does.
    QSignalSpy notes(FPicker, &DatePicker::EntryChanged);
    CaretAt(0);
    // "30" over the day makes 30.02.2024, and Return refuses it exactly as leaving the box would.
    QTest::keyClicks(FPicker, u"30"_s);
    QTest::keyClick(FPicker, Qt::Key_Return);
    EXPECT_EQ(FPicker->Date(), QDate(2024, 2, 15));
    EXPECT_EQ(notes.count(), 1);
}
