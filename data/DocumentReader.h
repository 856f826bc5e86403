#pragma once

#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <optional>

class QIODevice;

namespace stumpex {

class DataTable;

// Reads the bytes of a charge document into the cuts table and the species lines table; the
// caller has emptied both and suspended the link between them. Returns the version from the
// header, or nothing when the bytes do not start with the magic (nothing is read then). A damaged
// document or an unknown version throws Error naming displayName and what is wrong; the complete
// records read before a damage stay.
std::optional<std::int32_t> ReadDocument(QByteArrayView bytes, const QString& displayName, DataTable& cuts,
                                         DataTable& lines);
// The same from a file open for reading, size bytes long, read piece by piece.
std::optional<std::int32_t> ReadDocument(QIODevice& device, qint64 size, const QString& displayName,
                                         DataTable& cuts, DataTable& lines);
// Reads only the cuts, for what needs no species line (a list of the cuts): the lines are read
// through and checked as ReadDocument checks them, so a damaged document gives the same Error,
// but none is kept.
std::optional<std::int32_t> ReadDocumentCuts(QByteArrayView bytes, const QString& displayName, DataTable& cuts);
std::optional<std::int32_t> ReadDocumentCuts(QIODevice& device, qint64 size, const QString& displayName,
                                             DataTable& cuts);

} // namespace stumpex
