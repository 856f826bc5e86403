#pragma once

#include "platform/sheet/SheetExport.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>

namespace stumpex {

class SheetRows;

// A list as semicolon-separated text: the column titles first, then one line per row; every cell
// is the text a grid shows, in double quotes with quotes inside doubled; lines end with CR LF.
// The text is UTF-8 with a byte-order mark, by which spreadsheet programs tell it from the local
// 8-bit code page and show Cyrillic right. A text cell that a spreadsheet would run as a formula
// (first character = + - @, a tab or a carriage return) gets an apostrophe in front, and so does
// every later line of a text that starts with = + - @ or a tab; numbers stay numbers. The rows are
// written as they come, a piece at a time.
void WriteCsv(const SheetRows& rows, QIODevice& device);
// Through the checked write: a failure leaves an older file as it was.
void WriteCsv(const SheetRows& rows, const QString& fileName);

// The same for a sheet of cells made already.
QByteArray CsvBytes(const Sheet& sheet);
void WriteCsv(const Sheet& sheet, QIODevice& device);
void WriteCsv(const Sheet& sheet, const QString& fileName);

} // namespace stumpex
