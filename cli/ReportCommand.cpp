#include "cli/ReportCommand.h"

#include "cli/Command.h"
#include "cli/DocumentFile.h"
#include "data/CutItems.h"
#include "platform/values/Error.h"
#include "platform/text/NumberFormat.h"
#include "platform/text/FileWrite.h"
#include "platform/text/SameFile.h"
#include "report/ChargeReport.h"
#include "report/CutReports.h"
#include "report/ReportLayout.h"
#include "report/ReportPainter.h"
#include "report/ReportRtf.h"

#include <QFileInfo>

#include <numeric>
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

// The rows of the cuts to report: every cut in the order of the cuts table, or the one asked for.
std::vector<int> ChosenRows(const TDMCuts& document, const CutReportReader& reader,
                            const std::optional<std::int32_t>& cutID)
{
    std::vector<int> rows;
    if (cutID) {
        const int row = reader.RowOfID(*cutID);
        if (row < 0)
            throw Error(QStringLiteral("В документе «%1» нет лесосеки с идентификатором %2.")
                            .arg(document.FileName())
                            .arg(*cutID));
        rows.push_back(row);
    } else {
        rows.resize(static_cast<std::size_t>(reader.CutCount()));
        std::iota(rows.begin(), rows.end(), 0);
    }
    if (rows.empty())
        throw Error(QStringLiteral("В документе «%1» нет ни одной лесосеки.").arg(document.FileName()));
    return rows;
}

// Writes the reports cut by cut, so that memory does not grow with the document: each page goes
// to the file as soon as it is set. Returns the cuts left out; when every cut is left out there
// is nothing to write, and the old file stays as it was.
std::vector<ReportOmission> WriteReports(const QString& output, bool rtf, const CutReportReader& reader,
                                         const std::vector<int>& rows)
{
    std::vector<ReportOmission> omissions;
    WriteFileChecked(output, [&](QIODevice& out) {
        if (rtf) {
            ReportRtfStream stream(out);
            omissions = ForEachReport(reader, rows, [&](const ChargeReport& report) { stream.Add(report); });
            if (omissions.size() < rows.size())
                stream.Finish();
        } else {
            ReportTypesetter typesetter;
            ReportPdfStream pdf(out, QStringLiteral("Расчет доначислений"), typesetter.Typeface());
            omissions = ForEachReport(reader, rows, [&](const ChargeReport& report) {
                typesetter.LayOut(report, [&pdf](LaidOutPage&& page) { pdf.Add(page); });
            });
            if (omissions.size() < rows.size())
                pdf.Finish();
        }
        if (omissions.size() == rows.size())
            throw Error(omissions.size() == 1 ? omissions.front().Message : OmissionsText(omissions));
    });
    return omissions;
}

} // namespace

int RunReport(const QStringList& arguments)
{
    const std::optional<ReportArguments> parsed = ParseArguments(arguments);
    if (!parsed)
        return ExitUsage;
    try {
        RequireDocument(parsed->Document);
        RefuseOutputThatIsInput(parsed->Output, {parsed->Document});
        TDMCuts document;
        document.LoadFromFile(parsed->Document);
        const CutReportReader reader(document);
        const std::vector<int> rows = ChosenRows(document, reader, parsed->CutID);
        const std::vector<ReportOmission> omissions = WriteReports(parsed->Output, parsed->Rtf, reader, rows);
        if (!omissions.empty()) {
            // The others are written; the ones left out are named, and the run did not fully succeed.
            PrintText(stderr, OmissionsText(omissions) + QLatin1Char('\n'));
            return ExitFailed;
        }
    } catch (const Error& error) {
        PrintText(stderr, error.Message() + QLatin1Char('\n'));
        return ExitFailed;
    }
    return ExitOk;
}

} // namespace stumpex::cli
