// stumpex-cli: the program's documents without its windows. A small dispatcher: the first
// argument names the command, the rest belong to it.
#include "cli/Command.h"
#include "cli/DumpCommand.h"
#include "cli/ExportCommand.h"
#include "cli/ReportCommand.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLocale>

#include <array>
#include <cstring>
#include <memory>

using namespace stumpex::cli;

namespace {

const std::array Commands{
    Command{u"dump", u"ФАЙЛ.stx", u"вывести документ (лесосеки и породы) в формате JSON", &RunDump},
    Command{u"export", u"ФАЙЛ.stx СПИСОК.csv|СПИСОК.xls",
            u"записать список лесосек в файл CSV или в книгу Excel, как команда «Экспорт ...»", &RunExport},
    Command{u"report", u"ФАЙЛ.stx ОТЧЕТ.pdf|ОТЧЕТ.rtf [--cut ID]",
            u"записать расчет доначисления по каждой лесосеке (или по одной, --cut) в PDF или RTF", &RunReport},
};

void PrintUsage(std::FILE* stream)
{
    QString text = QStringLiteral("Использование:\n");
    for (const Command& command : Commands)
        text += QStringLiteral("  stumpex-cli %1 %2\n      %3\n")
                    .arg(QString::fromUtf16(command.Name), QString::fromUtf16(command.Arguments),
                         QString::fromUtf16(command.Description));
    PrintText(stream, text);
}

} // namespace

int main(int argc, char** argv)
{
    // The report sets text in fonts, which needs Qt Gui; no display is needed for it.
    const bool needsFonts = argc > 1 && std::strcmp(argv[1], "report") == 0;
    if (needsFonts && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const std::unique_ptr<QCoreApplication> app =
        needsFonts ? std::make_unique<QGuiApplication>(argc, argv) : std::make_unique<QCoreApplication>(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    if (arguments.size() == 1 && (arguments.front() == u"--help" || arguments.front() == u"-h")) {
        PrintUsage(stdout);
        return ExitOk;
    }
    if (!arguments.isEmpty()) {
        for (const Command& command : Commands) {
            if (arguments.front() != QStringView(command.Name))
                continue;
            const int status = command.Run(arguments.mid(1));
            if (status == ExitUsage)
                PrintUsage(stderr);
            return status;
        }
    }
    PrintUsage(stderr);
    return ExitUsage;
}
