#include "platform/widgets/DatePicker.h"

#include "support/TestSupport.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using stumpex::DatePicker;
using namespace Qt::StringLiterals;

TEST(DatePicker, ShortDateWithFourDigitYearsAndACalendar)
{
    DatePicker picker;
    EXPECT_TRUE(picker.calendarPopup());
    picker.SetDate(QDate(2023, 3, 5));
    EXPECT_EQ(picker.Date(), QDate(2023, 3, 5));
    EXPECT_EQ(picker.text(), u"05.03.2023"_s);
}

TEST(DatePicker, NoDateStaysNoDateUntilTheUserPicksOne)
{
    DatePicker picker;
    picker.SetDate(QDate());
    EXPECT_FALSE(picker.Date().isValid());
    picker.setDate(QDate(2024, 1, 2)); // as the calendar does
    EXPECT_EQ(picker.Date(), QDate(2024, 1, 2));
    picker.SetDate(QDate(2020, 2, 29));
    EXPECT_EQ(picker.Date(), QDate(2020, 2, 29));
}

TEST(DatePicker, OtherLocalesAlsoGetFourDigitYears)
{
    DatePicker picker;
    picker.setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    picker.SetDate(QDate(2023, 3, 5));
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
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    picker->setFocus(Qt::TabFocusReason);
    picker->setCurrentSection(QDateTimeEdit::DaySection);
    QTest::keyClick(picker, Qt::Key_Tab);
    EXPECT_TRUE(after->hasFocus());
}
