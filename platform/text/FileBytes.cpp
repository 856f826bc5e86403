/*
 * Reads whole regular files up to a size cap, turning each refusal into a FileReadProblem or a
 * thrown Error. OpenRegularFile runs stat through Classify before anything is opened, so folders,
 * devices, pipes and sockets are turned away by type alone. ReadRegularFile opens through it and
 * then reads in chunks. ReadFileUpTo wraps that: it gives nothing for a missing file or a folder
 * and throws Error with FileReadProblemText's reason for everything else.
 */
#include "platform/text/FileBytes.h"

#include "platform/values/Error.h"

#include <QFile>

#include <sys/stat.h>

#include <cerrno>

#include <algorithm>

namespace stumpex {

namespace {

// The read size and buffer growth step, 1 MiB, so memory grows with the bytes that actually arrive
// rather than all at once.
constexpr qint64 Chunk = 1 << 20;

// stat follows links, so a link is judged by its target; any failure other than EACCES (ENOENT,
// ENOTDIR, ELOOP…) counts as Missing, and size is set only on None.
FileReadProblem Classify(const QByteArray& encodedName, qint64& size)
{
    struct stat info = {};
    if (::stat(encodedName.constData(), &info) != 0)
        return errno == EACCES ? FileReadProblem::NoAccess : FileReadProblem::Missing;
    if (S_ISDIR(info.st_mode))
        return FileReadProblem::Folder;
    if (!S_ISREG(info.st_mode))
        return FileReadProblem::NotRegular;
    size = info.st_size;
    return FileReadProblem::None;
}

} // namespace

FileContent ReadRegularFile(const QString& fileName, qint64 maxSize)
{
    FileContent content;
    if (fileName.isEmpty()) {
        content.Problem = FileReadProblem::Missing;
        return content;
    }
    qint64 size = 0;
    QFile file;
    content.Problem = OpenRegularFile(fileName, maxSize, file, size);
    if (content.Problem != FileReadProblem::None)
        return content;
    // Files of the kernel's own folders (/proc, /sys) say they are empty and yet have content:
    // those are read up to the limit, as a device would be if it were let in.
    const bool sizeUnknown = size == 0;
    // With maxSize 10 MiB and a stated size of 0, up to 10 MiB + 1 bytes are read; that one extra
    // byte tells a stream over the limit from one exactly at it.
    const qint64 limit = sizeUnknown ? maxSize + 1 : size;
    QByteArray& bytes = content.Bytes;
    qint64 done = 0;
    while (done < limit) {
        // The buffer only grows, one chunk past what was read; truncate below cuts it back to the
        // bytes that arrived.
        if (bytes.size() < std::min(limit, done + Chunk))
            bytes.resize(std::min(limit, done + Chunk));
        const qint64 got = file.read(bytes.data() + done, std::min(Chunk, limit - done));
        if (got < 0) {
            content.Problem = FileReadProblem::ReadFailed;
            bytes.clear();
            return content;
        }
        if (got == 0)
            break; // the file became shorter while it was read
        done += got;
    }
    bytes.truncate(done);
    // A known size already passed the maxSize check in OpenRegularFile, so only an unknown size
    // can end up too large here.
    if (sizeUnknown && done > maxSize) {
        content.Problem = FileReadProblem::TooLarge;
        bytes.clear();
    }
    return content;
}

FileReadProblem OpenRegularFile(const QString& fileName, qint64 maxSize, QFile& file, qint64& size)
{
    size = 0;
    if (fileName.isEmpty())
        return FileReadProblem::Missing;
    const FileReadProblem problem = Classify(QFile::encodeName(fileName), size);
    if (problem != FileReadProblem::None)
        return problem;
    if (size > maxSize)
        return FileReadProblem::TooLarge;
    file.setFileName(fileName);
    // Any open failure after a successful stat is reported as NoAccess, whatever its cause.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return FileReadProblem::NoAccess;
    return FileReadProblem::None;
}

QString FileReadProblemText(FileReadProblem problem, qint64 maxSize)
{
    switch (problem) {
    case FileReadProblem::None:
        return {};
    case FileReadProblem::Missing:
        return QStringLiteral("файл не найден");
    case FileReadProblem::Folder:
        return QStringLiteral("это папка, а не файл");
    case FileReadProblem::NotRegular:
        return QStringLiteral("это не обычный файл (устройство, канал или сокет)");
    case FileReadProblem::NoAccess:
        return QStringLiteral("нет доступа к файлу");
    case FileReadProblem::TooLarge:
        // Whole megabytes, rounded down: maxSize 64 MiB shows 64, and the default maxSize 0 shows
        // 0.
        return QStringLiteral("файл слишком велик: допускается не более %1 МБ").arg(maxSize / (1024 * 1024));
    case FileReadProblem::ReadFailed:
        return QStringLiteral("ошибка чтения с диска");
    }
    // Reached only for a value outside the listed enumerators.
    return {};
}

std::optional<QByteArray> ReadFileUpTo(const QString& fileName, qint64 maxSize)
{
    FileContent content = ReadRegularFile(fileName, maxSize);
    switch (content.Problem) {
    case FileReadProblem::None:
        return std::move(content.Bytes);
    case FileReadProblem::Missing:
    case FileReadProblem::Folder:
        return std::nullopt;
    case FileReadProblem::TooLarge:
        throw Error(QStringLiteral("Файл «%1» слишком велик: допускается не более %2 МБ.")
                        .arg(fileName)
                        .arg(maxSize / (1024 * 1024)));
    // NotRegular, NoAccess and ReadFailed end here, with their reason taken from
    // FileReadProblemText.
    default:
        throw Error(QStringLiteral("Не удается прочитать файл «%1»: %2.")
                        .arg(fileName, FileReadProblemText(content.Problem, maxSize)));
    }
}

} // namespace stumpex
