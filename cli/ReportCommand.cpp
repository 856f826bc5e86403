#include "cli/ReportCommand.h"

#include "cli/Command.h"
#include "cli/DocumentFile.h"
#include "data/CutItems.h"
#include "platform/values/Error.h"
#include "platform/text/NumberFormat.h"
#include "platform/text/FileWrite.h"
#include "report/ChargeReport.h"
#include "report/ReportLayout.h"
#include "report/ReportPainter.h"
#include "report/ReportRtf.h"

#include <QFileInfo>

#include <optional>
#include <vector>

namespace stumpex::cli {

namespace {

struct ReportArguments
{
    QString Document;
    QString Output;
    std::optional<std::int32_t> CutID;
    bool Rtf = false;
};

// Nothing when the command line is wrong (the usage is printed then).
std::optional<ReportArguments> ParseArguments(const QStringList& arguments)
{
    ReportArguments parsed;
    QStringList positional;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == u"--cut") {
            if (i + 1 >= arguments.size() || parsed.CutID) {
                PrintText(stderr, QStringLiteral("После --cut нужен один идентификатор лесосеки.\n"));
                return std::nullopt;
            }
            parsed.CutID = ParseInt32(arguments[++i]);
            if (!parsed.CutID) {
                PrintText(stderr, QStringLiteral("Идентификатор лесосеки должен быть целым числом: «%1».\n")
                                      .arg(arguments[i]));
                return std::nullopt;
            }
        } else {
            positional.append(arguments[i]);
        }
    }
    if (positional.size() != 2)
        return std::nullopt;
    parsed.Document = positional[0];
    parsed.Output = positional[1];
    const QString suffix = QFileInfo(parsed.Output).suffix().toLower();
    if (suffix != u"pdf" && suffix != u"rtf") {
        PrintText(stderr, QStringLiteral("Файл отчета должен иметь расширение .pdf или .rtf: «%1».\n").arg(parsed.Output));
        return std::nullopt;
    }
    parsed.Rtf = suffix == u"rtf";
    return parsed;
}

// The reports of the document's cuts in the order of its cuts table, or of the one cut asked for.
std::vector<ChargeReport> CollectReports(TDMCuts& document, const QString& documentName,
                                        const std::optional<std::int32_t>& cutID)
{
    std::vector<ChargeReport> reports;
    TableCursor& cuts = document.CutsTable().Cursor();
    // The lines table follows the cuts table's own cursor and presents the lines of its cut.
    TableCursor lines(document.DMCutsSpices().Spices());
    for (cuts.First(); !cuts.Eof(); cuts.Next()) {
        if (cutID && cuts.AsInteger(CutsColumn::ID) != *cutID)
            continue;
        reports.push_back(ChargeReport::FromTables(cuts, lines));
        if (cutID)
            break;
    }
    if (cutID && reports.empty())
        throw Error(QStringLiteral("В документе «%1» нет лесосеки с идентификатором %2.")
                        .arg(documentName)
                        .arg(*cutID));
    if (reports.empty())
        throw Error(QStringLiteral("В документе «%1» нет ни одной лесосеки.").arg(documentName));
    return reports;
}

} // namespace

int RunReport(const QStringList& arguments)
{
    const std::optional<ReportArguments> parsed = ParseArguments(arguments);
    if (!parsed)
        return ExitUsage;
    try {
        TDMCuts document;
        ReadDocument(document, parsed->Document);
        const std::vector<ChargeReport> reports = CollectReports(document, parsed->Document, parsed->CutID);
        const QByteArray bytes = parsed->Rtf
                                     ? ReportRtf(reports)
                                     : ReportPdf(LayOutReports(reports), QStringLiteral("Расчет доначислений"));
        WriteFileChecked(parsed->Output, bytes);
    } catch (const Error& error) {
        PrintText(stderr, error.Message() + QLatin1Char('\n'));
        return ExitFailed;
    }
    return ExitOk;
}

} // namespace stumpex::cli
