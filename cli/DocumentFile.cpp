#include "cli/DocumentFile.h"

#include "data/CutItems.h"
#include "data/DataStore.h"
#include "data/DocumentFormat.h"
#include "platform/text/FileBytes.h"
#include "platform/values/Error.h"

#include <QByteArrayView>
#include <QDir>

namespace stumpex::cli {

namespace {

Error NotADocument(const QString& fileName)
{
    return Error(QStringLiteral("Файл «%1» не является документом Таксомера.").arg(QDir::toNativeSeparators(fileName)));
}

// An empty file, or one shorter than a document's first bytes that does not begin like them: the
// reader takes it for a document cut short in its header, but it never was one.
bool TooShortForADocument(const QString& fileName)
{
    const QByteArrayView magic(DocumentFormat::Magic, sizeof DocumentFormat::Magic);
    const FileContent content = ReadRegularFile(fileName, magic.size());
    if (content.Problem != FileReadProblem::None || content.Bytes.size() >= magic.size())
        return false;
    return content.Bytes.isEmpty() || !magic.startsWith(content.Bytes);
}

} // namespace

std::int32_t ReadDocument(TDMCuts& document, const QString& fileName)
{
    document.NewFile();
    TStreamCutFile reader(document.CutsTable(), document.DMCutsSpices().Spices());
    try {
        reader.LoadFile(fileName);
    } catch (const Error&) {
        if (TooShortForADocument(fileName))
            throw NotADocument(fileName);
        throw;
    }
    if (!reader.IsDocument())
        throw NotADocument(fileName);
    return reader.Version();
}

} // namespace stumpex::cli
