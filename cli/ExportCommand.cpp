#include "cli/ExportCommand.h"

#include "cli/Command.h"
#include "cli/DocumentFile.h"
#include "data/CutItems.h"
#include "data/CutsList.h"
#include "platform/text/SameFile.h"
#include "platform/values/Error.h"

#include <QFileInfo>

namespace stumpex::cli {

int RunExport(const QStringList& arguments)
{
    if (arguments.size() != 2)
        return ExitUsage;
    const QString& documentName = arguments[0];
    const QString& outputName = arguments[1];
    const QString suffix = QFileInfo(outputName).suffix().toLower();
    if (suffix != u"csv" && suffix != u"xls" && suffix != u"xlsx") {
        PrintText(stderr,
                  QStringLiteral("Файл экспорта должен иметь расширение .csv, .xls или .xlsx: «%1».\n").arg(outputName));
        return ExitUsage;
    }
    const ListFormat format = suffix == u"xlsx" ? ListFormat::Xlsx
                              : suffix == u"xls" ? ListFormat::Xls
                                                 : ListFormat::Csv;
    try {
        // A document that happens to bear a list's name would be replaced by its own list.
        RefuseOutputThatIsInput(outputName, {documentName});
        TDMCuts document;
        // A list of the cuts needs none of the species lines: they are checked, not kept.
        ReadDocumentCuts(document, documentName);
        ExportList(document.DSCuts(), CutsListColumns(), outputName, format);
    } catch (const Error& error) {
        PrintText(stderr, error.Message() + QLatin1Char('\n'));
        return ExitFailed;
    }
    return ExitOk;
}

} // namespace stumpex::cli
