/*
 * Runs the report command by replacing this process with the report program that sits beside the
 * executable, passing the same arguments, each encoded as a file name. It returns only when the
 * program is missing or execv fails.
 */
#include "cli/ReportLauncher.h"

#include "cli/Command.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <vector>

#include <unistd.h>

namespace stumpex::cli {

int RunReportProgram(const QStringList& arguments)
{
    // The folder of the real executable: an installed stumpex-cli is reached through a link.
    const QString program =
        QDir(QCoreApplication::applicationDirPath()).filePath(QString::fromUtf16(ReportProgramName));
    if (!QFileInfo(program).isExecutable()) {
        PrintText(stderr, QStringLiteral("Не найдена программа отчетов «%1»: она ставится вместе со stumpex-cli.\n")
                              .arg(QDir::toNativeSeparators(program)));
        return ExitFailed;
    }
    // The argv array points into these byte arrays, so they must stay alive, and unchanged, until
    // execv.
    std::vector<QByteArray> encoded;
    encoded.push_back(QFile::encodeName(program));
    for (const QString& argument : arguments)
        encoded.push_back(QFile::encodeName(argument));
    std::vector<char*> argv;
    for (QByteArray& bytes : encoded)
        argv.push_back(bytes.data());
    argv.push_back(nullptr);
    // execv replaces the process without flushing stdio, so anything still buffered would be lost.
    std::fflush(stdout);
    std::fflush(stderr);
    ::execv(argv.front(), argv.data());
    // execv returns only when it fails.
    PrintText(stderr, QStringLiteral("Не удается запустить программу отчетов «%1».\n").arg(program));
    return ExitFailed;
}

} // namespace stumpex::cli
