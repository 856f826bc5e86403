#pragma once

#include <QByteArray>
#include <QString>

namespace stumpex {

// A compound document (the container of Office 97-2003 files, version 3 with 512-byte sectors)
// holding one stream under the root storage. The allocation table grows through extra
// DIFAT sectors as needed, so the stream's size is bounded only by MaxCompoundStreamSize.
//
// A stream shorter than the mini-stream cutoff (4096 bytes) would have to be kept in the
// mini stream; it is stored padded with zeros to the cutoff instead, so its readers must
// know where their own data ends (a workbook stream does: at its last EOF record).
QByteArray CompoundFileWithStream(const QString& streamName, const QByteArray& stream);

// The same in three parts, so that a large stream can be written as it is made: the header, then
// the stream's bytes (exactly streamSize of them), then this tail.
QByteArray CompoundFileHead(const QString& streamName, qint64 streamSize);
QByteArray CompoundFileTail(const QString& streamName, qint64 streamSize);

// Version 3 keeps stream sizes in 32 bits and some readers take them as signed.
inline constexpr qint64 MaxCompoundStreamSize = 0x7FFFFFFF;

} // namespace stumpex
