#pragma once

#include "platform/table/DataTable.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace stumpex {

// The catalogs as plain text: the export the catalog viewer writes (one line per row, every
// field's value followed by ';', Windows-1251, CR LF), the readable sources the build turns into
// the shipped catalog files (the same lines in UTF-8, with '#' comment lines), and the pieces the
// import files share with them.
namespace CatalogText {

// Text files larger than this are refused rather than read: catalogs and import files are a few
// thousand lines, so anything this big is not one of them.
inline constexpr qint64 MaxFileSize = 32 * 1024 * 1024;

// The whole file. Throws Error naming the file when it is missing, unreadable or too large.
QByteArray ReadFile(const QString& fileName);

// Lines as a text editor shows them: CR LF, LF or a lone CR ends a line, and a line break at the
// very end does not start one more (empty) line.
QStringList SplitLines(QStringView text);

// "Строка <n> файла «<name>»: <what>" - how every reader of these files names a faulty line.
QString LineError(qsizetype lineNumber, const QString& displayName, const QString& what);
// A piece of a line as a message quotes it: cut short when it is long.
QString Quoted(QStringView text);

// A field's value as the export writes it: integers in plain decimal, an empty field as nothing.
QString FieldText(const FieldValue& value);

// The line of the cursor's current row: every field's value followed by ';'. Nothing is quoted.
QString ExportLine(const TableCursor& cursor);

// Writes the rows the table presents, from its first to its last, in Windows-1251 with CR LF
// after every line, replacing the file. The views of the table are not refreshed meanwhile, and
// its cursor ends on the last row. Throws Error naming the file when it can't be written.
void Export(DataTable& table, const QString& fileName);

// Replaces the rows of the table by the lines of a text in the export's shape. Blank lines and
// lines starting with '#' are skipped; every other line must hold one piece per field (the
// closing ';' may be left out); an empty integer piece is an empty field. A faulty line throws
// Error naming it, and the table keeps the rows it had.
void Read(DataTable& table, QStringView text, const QString& displayName);

} // namespace CatalogText

} // namespace stumpex
