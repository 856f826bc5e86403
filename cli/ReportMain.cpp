// stumpex-cli-report: the report command of stumpex-cli, in a program of its own because it sets
// text in fonts (Qt Gui). stumpex-cli hands `report` over to it; it can also be run by itself with
// the same arguments after the word "report".
#include "cli/Command.h"
#include "cli/CommandList.h"
#include "cli/Dispatch.h"
#include "cli/EndOnSignal.h"
#include "cli/ReportCommand.h"
#include "platform/text/QtMessages.h"

#include <QGuiApplication>
#include <QLocale>

#include <optional>

using namespace stumpex::cli;

int main(int argc, char** argv)
{
    // Qt's English start-up warnings (about XDG_RUNTIME_DIR, say) are not for the user's terminal.
    stumpex::HideQtDiagnostics();
    // No display is needed to lay out text.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    InstallEndOnSignal();
    const std::optional<QStringList> arguments = DecodeArguments(argc, argv);
    if (!arguments)
        return ExitFailed;
    // The whole list, for the same usage as stumpex-cli's; only `report` runs here.
    const auto commands = CommandList({.Report = &RunReport});
    // Reached from stumpex-cli as "stumpex-cli-report ФАЙЛ …": the command word is implied.
    QStringList words = *arguments;
    if (words.isEmpty() || words.front() != u"report")
        words.prepend(QStringLiteral("report"));
    return ExitStatusAfterSignal(Dispatch(QStringLiteral("stumpex-cli"), commands, words));
}
