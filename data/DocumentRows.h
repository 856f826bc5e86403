#pragma once

#include <QByteArrayView>
#include <QDate>
#include <QString>

namespace stumpex {

// What a document file being read gives the tables in the shape the rows keep: dates as days and
// texts as the file stores them. (The writer reads the rows straight.)

// A date as the file keeps it: days since 1899-12-30, the time of day (the fraction) dropped.
// A value no date can be made of (not a number, beyond the days a 32-bit count holds) is an
// invalid date, which a table keeps as an empty field.
QDate DateFromDays(double days);
// An empty date is written as day 0.
double DaysFromDate(const QDate& date);

// A text of a record as the table keeps it, decoded into the string given, whose room is used
// again: most texts are Windows-1251 and cost no allocation at all. A text stored with a
// byte-order mark may hold characters Windows-1251 lacks; the table keeps only what the document
// can carry, as for texts typed in, so that the rows, their order and the next save agree.
void DecodeStoredText(QByteArrayView stored, QString& into);
QString StoredText(QByteArrayView stored);

} // namespace stumpex
