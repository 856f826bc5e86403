/*
 * Converts a document to the current version. The whole document is read through ReadDocument,
 * saved with the cuts module's own SaveToFile, and both versions are reported on standard output.
 * Any Error on the way becomes its message on standard error and ExitFailed.
 */
#include "cli/ConvertCommand.h"

#include "cli/Command.h"
#include "cli/DocumentFile.h"
#include "data/CutItems.h"
#include "data/DataStore.h"
#include "platform/values/Error.h"

#include <QDir>

namespace stumpex::cli {

int RunConvert(const QStringList& arguments)
{
    // Exactly two names are needed. Any other count is a usage error, and Dispatch answers it with
    // the usage text.
    if (arguments.size() != 2)
        return ExitUsage;
    const QString& sourceName = arguments[0];
    const QString& targetName = arguments[1];
    try {
        TDMCuts document;
        // A file that is no document would come out as an empty one: ReadDocument refuses it.
        const std::int32_t version = ReadDocument(document, sourceName);
        // Saving starts only after the source has been read whole into the module. That is what
        // lets the target name the source file itself.
        document.SaveToFile(targetName);
        // The target's version printed is TStreamCutFile::WrittenVersion, not the version read.
        // For example, a version 1 source is reported with its 1 beside the written version.
        PrintText(stdout, QStringLiteral("Документ «%1» (версия %2) сохранен в файле «%3» (версия %4).\n")
                              .arg(QDir::toNativeSeparators(sourceName))
                              .arg(version)
                              .arg(QDir::toNativeSeparators(targetName))
                              .arg(TStreamCutFile::WrittenVersion));
    } catch (const Error& error) {
        PrintText(stderr, error.Message() + QLatin1Char('\n'));
        return ExitFailed;
    }
    return ExitOk;
}

} // namespace stumpex::cli
