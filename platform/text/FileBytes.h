#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace stumpex {

// Why a whole-file read gave no bytes.
enum class FileReadProblem {
    None,
    Missing,    // no such file
    Folder,     // a folder stands there
    NotRegular, // a device, a pipe or a socket: reading it could block or never end
    NoAccess,   // it can't be opened
    TooLarge,   // larger than the reader allows
    ReadFailed, // the read itself failed
};

struct FileContent
{
    FileReadProblem Problem = FileReadProblem::None;
    QByteArray Bytes;
};

// Reads a regular file whole into memory of its own, in chunks, never more than the size it had
// when it was opened and never more than maxSize: a file that grows while it is read is taken as
// it was, one that shrinks gives fewer bytes (which a reader of a format then finds damaged).
// Pipes and devices are refused before they are opened, so a FIFO can't block the program and
// /dev/zero can't fill its memory. No file is mapped: a file cut short under a mapping would end
// the program with SIGBUS.
FileContent ReadRegularFile(const QString& fileName, qint64 maxSize);

// Opens a regular file for reading with the checks ReadRegularFile makes (no folder, pipe or
// device; no more than maxSize bytes), for a caller that reads it piece by piece. On success the
// file is open and size holds its size when it was opened; 0 may also mean a file of the kernel's
// own folders, whose size is not known (ReadRegularFile reads those).
FileReadProblem OpenRegularFile(const QString& fileName, qint64 maxSize, QFile& file, qint64& size);

// The reason in words, as it completes "Не удается открыть файл «…»: %1."
QString FileReadProblemText(FileReadProblem problem, qint64 maxSize = 0);

// The bytes of a file that is read whole, never more than maxSize of them: nothing when there is
// no file (a folder counts as none). Throws Error naming the file and the reason when it can't be
// read, is no regular file or is larger than maxSize ("слишком велик").
std::optional<QByteArray> ReadFileUpTo(const QString& fileName, qint64 maxSize);

} // namespace stumpex
