// stumpex-cli: the program's documents without its windows. A small dispatcher: the first
// argument names the command, the rest belong to it. It links Qt Core only; the report, which
// needs fonts, is written by stumpex-cli-report, to which `report` is handed over.
#include "cli/Command.h"
#include "cli/ConvertCommand.h"
#include "cli/Dispatch.h"
#include "cli/DumpCommand.h"
#include "cli/ExportCommand.h"
#include "cli/FilesCommand.h"
#include "cli/InfoCommand.h"
#include "cli/ReportLauncher.h"
#include "cli/SummaryCommand.h"

#include <QCoreApplication>
#include <QLocale>

#include <array>
#include <optional>

using namespace stumpex::cli;

namespace {

const std::array Commands{
    Command{u"info", u"ФАЙЛ.stx",
            u"открыть документ и вывести его версию, число лесосек и пород и сумму доначислений", &RunInfo},
    Command{u"dump", u"ФАЙЛ.stx", u"вывести документ (лесосеки и породы) в формате JSON", &RunDump},
    Command{u"export", u"ФАЙЛ.stx СПИСОК.csv|СПИСОК.xls|СПИСОК.xlsx",
            u"записать список лесосек в файл CSV или в книгу Excel, как команда «Экспорт ...»", &RunExport},
    Command{u"summary", u"[--strict] СВОДКА.xlsx|СВОДКА.csv ДОКУМЕНТ.stx|ПАПКА ...",
            u"свести лесосеки многих документов (и всех .stx в папках) в одну ведомость с итогами по лесхозам, "
            u"лесничествам и породам; --strict: ничего не записывать, если хоть один документ не прочитан",
            &RunSummary},
    Command{u"convert", u"СТАРЫЙ.stx НОВЫЙ.stx",
            u"открыть документ (версии 1 или 2) и сохранить его в версии 2; НОВЫЙ может быть СТАРЫМ", &RunConvert},
    Command{u"files", u"", u"показать, где программа ищет свои файлы и все ли они на месте", &RunFiles},
    Command{u"report", u"ФАЙЛ.stx ОТЧЕТ.pdf|ОТЧЕТ.rtf [--cut ID]",
            u"записать расчет доначисления по каждой лесосеке (или по одной, --cut) в PDF или RTF",
            &RunReportProgram},
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    const std::optional<QStringList> arguments = DecodeArguments(argc, argv);
    if (!arguments)
        return ExitFailed;
    return Dispatch(QStringLiteral("stumpex-cli"), Commands, *arguments);
}
