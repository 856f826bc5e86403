/*
 * Checks that dates and day numbers convert both ways around the documents' day zero, and that the
 * source of today's date can be replaced and restored.
 */
#include "platform/values/DayDate.h"

#include <gtest/gtest.h>

using namespace stumpex;

namespace {

TEST(DayDate, CountsDaysFromTheEpochOfTheDocuments)
{
    struct Case
    {
        QDate date;
        DayNumber day;
    };
    // Days before day zero are negative.
    const Case cases[] = {{QDate(1899, 12, 30), 0}, {QDate(1899, 12, 31), 1},  {QDate(1900, 1, 1), 2},
                          {QDate(1900, 3, 1), 61},  {QDate(2023, 3, 15), 45000}, {QDate(1899, 12, 29), -1}};
    for (const Case& c : cases) {
        EXPECT_EQ(DayNumberFromDate(c.date), c.day) << c.date.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(DateFromDayNumber(c.day), c.date) << c.day;
    }
}

TEST(DayDate, TodayCanBeReplacedAndRestored)
{
    SetTodayProviderForTesting([] { return QDate(2024, 2, 29); });
    EXPECT_EQ(Today(), QDate(2024, 2, 29));
    // An empty provider goes back to the system date.
    SetTodayProviderForTesting({});
    EXPECT_EQ(Today(), QDate::currentDate());
}

} // namespace
