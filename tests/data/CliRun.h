#pragma once

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace stumpex::test {

// One run of the built stumpex-cli: its exit status (-1 when it crashed or hung), what it printed.
struct CliRun
{
    int status = -1;
    QByteArray out;
    QString err;
};

// The same run with what it printed on standard output read as UTF-8 text.
struct CliTextRun
{
    int status = -1;
    QString out;
    QString err;
};

inline CliRun RunProgram(const QString& program, const QStringList& arguments,
                         const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    CliRun run;
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.status = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

inline CliTextRun RunProgramForText(const QString& program, const QStringList& arguments,
                                    const QProcessEnvironment& environment)
{
    const CliRun run = RunProgram(program, arguments, environment);
    return {run.status, QString::fromUtf8(run.out), run.err};
}

inline CliRun RunCli(const QStringList& arguments)
{
    return RunProgram(QStringLiteral(STUMPEX_CLI_PATH), arguments);
}

} // namespace stumpex::test
