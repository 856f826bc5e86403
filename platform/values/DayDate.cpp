/*
 * Converts between QDate and day counts from 1899-12-30, and gives today's date through a clock
 * that one static function holds and tests can replace.
 */
#include "platform/values/DayDate.h"

namespace stumpex {

namespace {

const QDate Epoch(1899, 12, 30);

std::function<QDate()>& TodayProvider()
{
    static std::function<QDate()> provider;
    return provider;
}

} // namespace

DayNumber DayNumberFromDate(const QDate& date)
{
    // daysTo is negative before the epoch, so 1899-12-29 gives -1.
    return static_cast<DayNumber>(Epoch.daysTo(date));
}

QDate DateFromDayNumber(DayNumber day)
{
    return Epoch.addDays(day);
}

QDate Today()
{
    const auto& provider = TodayProvider();
    return provider ? provider() : QDate::currentDate();
}

void SetTodayProviderForTesting(std::function<QDate()> provider)
{
    TodayProvider() = std::move(provider);
}

} // namespace stumpex
