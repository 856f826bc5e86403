// stumpex-cli: the program's documents without its windows. A small dispatcher: the first
// argument names the command, the rest belong to it.
#include "cli/Command.h"
#include "cli/ConvertCommand.h"
#include "cli/DumpCommand.h"
#include "cli/ExportCommand.h"
#include "cli/InfoCommand.h"

#include <QCoreApplication>
#include <QLocale>
#include <QStringDecoder>

#include <array>
#include <new>
#include <optional>

using namespace stumpex::cli;

namespace {

const std::array Commands{
    Command{u"info", u"ФАЙЛ.stx",
            u"открыть документ и вывести его версию, число лесосек и пород и сумму доначислений", &RunInfo},
    Command{u"dump", u"ФАЙЛ.stx", u"вывести документ (лесосеки и породы) в формате JSON", &RunDump},
    Command{u"export", u"ФАЙЛ.stx СПИСОК.csv|СПИСОК.xls",
            u"записать список лесосек в файл CSV или в книгу Excel, как команда «Экспорт ...»", &RunExport},
    Command{u"convert", u"СТАРЫЙ.stx НОВЫЙ.stx",
            u"открыть документ (версии 1 или 2) и сохранить его в версии 2; НОВЫЙ может быть СТАРЫМ", &RunConvert},
};

// The arguments as text. A name that is not valid UTF-8 would otherwise turn into one with
// replacement characters and be reported as a missing file.
std::optional<QStringList> DecodeArguments(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i) {
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString text = decoder(QByteArrayView(argv[i]));
        if (decoder.hasError()) {
            PrintText(stderr, QStringLiteral("Имя «%1» записано не в кодировке UTF-8: такой файл не открыть по "
                                             "имени. Переименуйте файл.\n")
                                  .arg(text));
            return std::nullopt;
        }
        arguments.push_back(text);
    }
    return arguments;
}

int RunCommand(const Command& command, const QStringList& arguments)
{
    try {
        return command.Run(arguments);
    } catch (const std::bad_alloc&) {
        PrintText(stderr, QStringLiteral("Недостаточно памяти для выполнения команды.\n"));
    } catch (const std::exception& error) {
        PrintText(stderr, QString::fromUtf8(error.what()) + QLatin1Char('\n'));
    }
    return ExitFailed;
}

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
    QCoreApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    const std::optional<QStringList> decoded = DecodeArguments(argc, argv);
    if (!decoded)
        return ExitFailed;
    const QStringList& arguments = *decoded;
    if (arguments.size() == 1 && (arguments.front() == u"--help" || arguments.front() == u"-h")) {
        PrintUsage(stdout);
        return ExitOk;
    }
    if (!arguments.isEmpty()) {
        for (const Command& command : Commands) {
            if (arguments.front() != QStringView(command.Name))
                continue;
            const int status = RunCommand(command, arguments.mid(1));
            if (status == ExitUsage)
                PrintUsage(stderr);
            return status;
        }
    }
    PrintUsage(stderr);
    return ExitUsage;
}
