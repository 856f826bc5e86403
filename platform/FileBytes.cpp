#include "platform/FileBytes.h"

#include "platform/Error.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace stumpex {

std::optional<QByteArray> ReadFileUpTo(const QString& fileName, qint64 maxSize)
{
    const QFileInfo info(fileName);
    if (!info.exists() || info.isDir())
        return std::nullopt;
    const auto tooLarge = [&] {
        return Error(QStringLiteral("Файл «%1» слишком велик: допускается не более %2 МБ.")
                         .arg(fileName)
                         .arg(maxSize / (1024 * 1024)));
    };
    if (info.size() > maxSize)
        throw tooLarge();
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Не удается прочитать файл «%1».").arg(fileName));
    // Read in chunks up to one byte past the limit: a device or a growing file may report a
    // smaller size, and asking for the whole limit at once would reserve it for every small file.
    QByteArray bytes;
    bytes.reserve(info.size());
    constexpr qint64 Chunk = 64 * 1024;
    while (bytes.size() <= maxSize) {
        const QByteArray chunk = file.read(std::min<qint64>(Chunk, maxSize + 1 - bytes.size()));
        if (file.error() != QFileDevice::NoError)
            throw Error(QStringLiteral("Не удается прочитать файл «%1».").arg(fileName));
        if (chunk.isEmpty())
            break;
        bytes += chunk;
    }
    if (bytes.size() > maxSize)
        throw tooLarge();
    return bytes;
}

} // namespace stumpex
