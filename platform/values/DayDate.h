#pragma once

#include <QDate>

#include <cstdint>
#include <functional>

namespace stumpex {

// Dates as stored values: whole days counted from 1899-12-30, the epoch of the documents
// written on Windows. Day 0 is 1899-12-30, day 1 is 1899-12-31, day 45000 is 2023-03-15.
using DayNumber = std::int32_t;

DayNumber DayNumberFromDate(const QDate& date);
// An invalid date for a day number outside what QDate can hold.
QDate DateFromDayNumber(DayNumber day);

// The current date without time. Tests may replace the clock; an empty function restores it.
QDate Today();
void SetTodayProviderForTesting(std::function<QDate()> provider);

} // namespace stumpex
