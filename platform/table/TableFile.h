#pragma once

#include <QString>

class QIODevice;

namespace stumpex {

class DataTable;

// The table's own binary file: a header, the schema (field names, types and text sizes) and
// every row, so a file can be checked against the table it is loaded into.
//
//   "STBL" | uint16 format version (1) | uint16 field count
//   per field: uint8 type | int32 text size | uint16 name length | name in UTF-8
//   uint32 row count
//   per row: null flags, one bit per field (ceil(fields / 8) bytes), then each non-null value:
//     integer int32 | double binary64 | money int64 (1/10000) | date int32 day number
//     (days since 1899-12-30) | boolean uint8 | text uint32 byte length + UTF-8
// All numbers little-endian.
namespace TableFile {

// Writes every row the table holds, whatever its master link, in the table's own order of
// rows with the link suspended. The file is replaced only once it is written completely; a
// failure throws Error naming the file and leaves an existing file as it was.
void Save(DataTable& table, const QString& fileName);
void Save(DataTable& table, QIODevice& device); // throws Error on a write failure

// Replaces the rows of the table by those of the file. Every field of the table must be in the
// file under the same name (letter case ignored) with the same type; fields of the file the
// table does not have are skipped. A missing or unreadable file, a damaged or truncated file
// or a schema that does not fit throws Error naming the file and what is wrong; rows read
// before a damage stay. Nothing is allocated beyond what the file's size can hold.
void Load(DataTable& table, const QString& fileName);
void Load(DataTable& table, QIODevice& device, const QString& displayName);

} // namespace TableFile

} // namespace stumpex
