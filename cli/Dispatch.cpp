/*
 * Turns a decoded command line into one command's run. DecodeArguments rejects names that are not
 * UTF-8. Dispatch answers --help and --version, then finds the command named by the first argument
 * and hands the rest to RunCommand. Every path that ends in ExitUsage prints the usage text on
 * standard error.
 */
#include "cli/Dispatch.h"

#include "platform/values/Version.h"

#include <QStringDecoder>

#include <new>

namespace stumpex::cli {

namespace {

void PrintUsage(std::FILE* stream, const QString& program, std::span<const Command> commands)
{
    QString text = QStringLiteral("Использование:\n");
    // Each command gives two lines: the program, name and arguments, then the description indented
    // under it, e.g. "  stumpex-cli dump ФАЙЛ.stx".
    for (const Command& command : commands)
        text += QStringLiteral("  %1 %2%3\n      %4\n")
                    .arg(program, QString::fromUtf16(command.Name),
                         command.Arguments[0] ? u' ' + QString::fromUtf16(command.Arguments) : QString(),
                         QString::fromUtf16(command.Description));
    PrintText(stream, text);
}

} // namespace

std::optional<QStringList> DecodeArguments(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i) {
        // A fresh stateless decoder is made for each argument. Its error flag therefore belongs to
        // this argument alone and cannot carry over from an earlier one.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString text = decoder(QByteArrayView(argv[i]));
        if (decoder.hasError()) {
            PrintText(stderr, QStringLiteral("Имя «%1» записано не в кодировке UTF-8: такой файл не открыть по "
                                             "имени. Переименуйте файл.\n")
                                  .arg(text));
            // One undecodable argument rejects the whole command line before any command runs.
            return std::nullopt;
        }
        arguments.push_back(text);
    }
    return arguments;
}

int RunCommand(const Command& command, const QStringList& arguments)
{
    // A null Run marks a command this program only lists. Returning ExitUsage makes Dispatch print
    // the usage after this message.
    if (!command.Run) {
        PrintText(stderr, QStringLiteral("Команду «%1» выполняет stumpex-cli.\n").arg(QString::fromUtf16(command.Name)));
        return ExitUsage;
    }
    try {
        return command.Run(arguments);
    } catch (const std::bad_alloc&) {
        PrintText(stderr, QStringLiteral("Недостаточно памяти для выполнения команды.\n"));
    } catch (const std::exception& error) {
        PrintText(stderr, QString::fromUtf8(error.what()) + QLatin1Char('\n'));
    }
    return ExitFailed;
}

int Dispatch(const QString& program, std::span<const Command> commands, const QStringList& arguments)
{
    // Help and version count only as the sole argument. For example, "--help info" falls through
    // to the unknown-command message and the usage.
    if (arguments.size() == 1 && (arguments.front() == u"--help" || arguments.front() == u"-h")) {
        PrintUsage(stdout, program, commands);
        return ExitOk;
    }
    if (arguments.size() == 1 && arguments.front() == u"--version") {
        PrintText(stdout, QStringLiteral("%1 (Таксомер) %2\n").arg(program, ProgramVersion()));
        return ExitOk;
    }
    if (!arguments.isEmpty()) {
        for (const Command& command : commands) {
            // Names are compared exactly, case included, and the first matching entry runs.
            if (arguments.front() != QStringView(command.Name))
                continue;
            const int status = RunCommand(command, arguments.mid(1));
            if (status == ExitUsage)
                PrintUsage(stderr, program, commands);
            return status;
        }
        PrintText(stderr, QStringLiteral("неизвестная команда: %1\n").arg(arguments.front()));
    }
    // An empty command line also reaches this point, and it prints only the usage, with no
    // unknown-command message.
    PrintUsage(stderr, program, commands);
    return ExitUsage;
}

} // namespace stumpex::cli
