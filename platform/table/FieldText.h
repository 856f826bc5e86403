#pragma once

#include "platform/table/DataTable.h"

#include <QString>
#include <QVariant>

namespace stumpex {

// A field's value as the user types it in a cell, and back: what a grid's cell editor shows and
// what it hands back. Kept apart from the display texts, which may round (money with two
// decimals) where an editor must show the whole value.

// The text an editor starts from: integers in decimal, reals in general format, money with
// its four decimals (trailing zeros dropped), dates as dd.MM.yyyy, flags as "Да"/"Нет", "" for
// an empty field.
QString FieldEditText(const FieldValue& value);

// Reads a typed text into a value of the field's type. Blanks around a number, date or flag are
// ignored and a blank text empties the field; both "," and "." are taken as the decimal separator.
// A text that is no value of the type throws Error with a Russian message that names the field
// and says what it takes. The length of a text is not checked here: the table does that.
FieldValue ParseFieldText(const FieldDef& field, const QString& text);

// The same for what an editor hands back: a string is read by ParseFieldText, an invalid variant
// empties the field, and a typed value (int, double, Money, QDate, bool) is taken when it fits.
FieldValue FieldValueFromVariant(const FieldDef& field, const QVariant& value);

} // namespace stumpex
