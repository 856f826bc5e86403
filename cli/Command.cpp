/*
 * Writes user text to a C stream as UTF-8 bytes and flushes it straight away.
 */
#include "Command.h"

namespace stumpex::cli {

void PrintText(std::FILE* stream, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
    std::fflush(stream);
}

} // namespace stumpex::cli
