#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace stumpex::test {

// The independent readers of the workbooks are small scripts for Debian's /usr/bin/python3 (the
// python3 on the PATH may be a shim that can't see Debian's modules).

// True when /usr/bin/python3 can import the module; asked once per module and run.
bool PythonHasModule(const QString& module);

// Runs the script with the arguments and gives the JSON object it prints. Fails the test when the
// script fails, runs longer than timeoutMs or prints no JSON object.
QJsonObject RunPythonJson(const char* script, const QStringList& arguments, int timeoutMs);

} // namespace stumpex::test
