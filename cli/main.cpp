// stumpex-cli: the program's documents without its windows. A small dispatcher: the first
// argument names the command, the rest belong to it. It links Qt Core only; the report, which
// needs fonts, is written by stumpex-cli-report, to which `report` is handed over.
#include "cli/Command.h"
#include "cli/CommandList.h"
#include "cli/ConvertCommand.h"
#include "cli/Dispatch.h"
#include "cli/EndOnSignal.h"
#include "cli/DumpCommand.h"
#include "cli/ExportCommand.h"
#include "cli/FilesCommand.h"
#include "cli/InfoCommand.h"
#include "cli/ReportLauncher.h"
#include "cli/SummaryCommand.h"
#include "cli/TaxesCommand.h"
#include "platform/text/QtMessages.h"

#include <QCoreApplication>
#include <QLocale>

#include <optional>

using namespace stumpex::cli;

int main(int argc, char** argv)
{
    stumpex::HideQtDiagnostics();
    QCoreApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    InstallEndOnSignal();
    const std::optional<QStringList> arguments = DecodeArguments(argc, argv);
    if (!arguments)
        return ExitFailed;
    const auto commands = CommandList({.Info = &RunInfo,
                                       .Dump = &RunDump,
                                       .Export = &RunExport,
                                       .Summary = &RunSummary,
                                       .Convert = &RunConvert,
                                       .Files = &RunFiles,
                                       .Taxes = &RunTaxes,
                                       .Report = &RunReportProgram});
    return ExitStatusAfterSignal(Dispatch(QStringLiteral("stumpex-cli"), commands, *arguments));
}
