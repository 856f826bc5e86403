#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace stumpex {

// The bytes of a file that is read whole, never more than maxSize of them: nothing when there is
// no file (a folder counts as none). Throws Error naming the file when it can't be read or is
// larger than maxSize ("слишком велик"), so a huge or endless file never fills the memory.
std::optional<QByteArray> ReadFileUpTo(const QString& fileName, qint64 maxSize);

} // namespace stumpex
