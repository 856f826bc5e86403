/*
 * Runs small scripts under one fixed Python interpreter and gives their results to tests.
 * PythonHasModule tries an import once per module name and caches the answer for the rest of the
 * run. RunPythonJson runs a script with its arguments, records a test failure when the run or the
 * JSON parse fails, and returns the printed object.
 */
#include "support/PythonReader.h"

#include <QHash>
#include <QJsonDocument>
#include <QProcess>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace stumpex::test {

namespace {

const QString Python = u"/usr/bin/python3"_s;

} // namespace

bool PythonHasModule(const QString& module)
{
    static QHash<QString, bool> known;
    if (const auto found = known.constFind(module); found != known.cend())
        return *found;
    QProcess python;
    python.start(Python, {u"-c"_s, u"import "_s + module});
    // A probe that hangs past a minute or crashes counts as the module being absent, and that
    // answer is cached like any other.
    const bool has = python.waitForFinished(60000) && python.exitStatus() == QProcess::NormalExit &&
                     python.exitCode() == 0;
    known.insert(module, has);
    return has;
}

QJsonObject RunPythonJson(const char* script, const QStringList& arguments, int timeoutMs)
{
    QProcess python;
    python.start(Python, QStringList{u"-c"_s, QString::fromUtf8(script)} + arguments);
    const bool finished = python.waitForFinished(timeoutMs);
    const QByteArray output = python.readAllStandardOutput();
    EXPECT_TRUE(finished && python.exitCode() == 0) << python.readAllStandardError().toStdString();
    QJsonParseError error;
    const QJsonDocument json = QJsonDocument::fromJson(output, &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    // When the output is not a JSON object, Qt returns an empty object here, so callers see no
    // keys.
    return json.object();
}

} // namespace stumpex::test
