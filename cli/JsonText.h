#pragma once

#include "platform/table/DataTable.h"
#include "platform/values/Money.h"

#include <QDate>
#include <QStringView>

#include <string>

namespace stumpex::cli {

// Pieces of JSON text, appended to a UTF-8 buffer.

// A string with quotes; control characters, quotes and backslashes escaped, an unpaired
// surrogate as its \u escape, everything else in UTF-8.
void AppendJsonString(std::string& out, QStringView text);
// The shortest number that reads back as the same double; "NaN", "Infinity" and "-Infinity"
// as strings, since JSON has no numbers for them.
void AppendJsonDouble(std::string& out, double value);
// Money as a string with four decimals: "1234.5000", "-0.5000".
void AppendJsonMoney(std::string& out, Money value);
// "YYYY-MM-DD"; null for an empty date.
void AppendJsonDate(std::string& out, const QDate& date);
// Any table value; an empty field is null.
void AppendJsonValue(std::string& out, const FieldValue& value);

} // namespace stumpex::cli
