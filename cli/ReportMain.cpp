// stumpex-cli-report: the report command of stumpex-cli, in a program of its own because it sets
// text in fonts (Qt Gui). stumpex-cli hands `report` over to it; it can also be run by itself with
// the same arguments after the word "report".
#include "cli/Command.h"
#include "cli/Dispatch.h"
#include "cli/ReportCommand.h"

#include <QGuiApplication>
#include <QLocale>

#include <array>
#include <optional>

using namespace stumpex::cli;

int main(int argc, char** argv)
{
    // No display is needed to lay out text.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    const std::optional<QStringList> arguments = DecodeArguments(argc, argv);
    if (!arguments)
        return ExitFailed;
    static const std::array Commands{
        Command{u"report", u"ФАЙЛ.stx ОТЧЕТ.pdf|ОТЧЕТ.rtf [--cut ID]",
                u"записать расчет доначисления по каждой лесосеке (или по одной, --cut) в PDF или RTF", &RunReport},
    };
    // Reached from stumpex-cli as "stumpex-cli-report ФАЙЛ …": the command word is implied.
    QStringList words = *arguments;
    if (words.isEmpty() || words.front() != u"report")
        words.prepend(QStringLiteral("report"));
    return Dispatch(QStringLiteral("stumpex-cli"), Commands, words);
}
