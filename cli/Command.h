#pragma once

#include <QString>
#include <QStringList>

#include <cstdio>

namespace stumpex::cli {

// Exit statuses of every command.
inline constexpr int ExitOk = 0;
inline constexpr int ExitFailed = 1; // the command could not do its work (a file that can't be read, ...)
inline constexpr int ExitUsage = 2;  // the command line itself is wrong

// One command of stumpex-cli: its name, its line in the usage text and what it runs. Run gets
// the arguments after the command name and returns an exit status; it reports a usage error by
// returning ExitUsage, and the dispatcher prints the usage then.
using RunFunction = int (*)(const QStringList& arguments);
struct Command
{
    const char16_t* Name;
    const char16_t* Arguments;   // "ФАЙЛ.stx"
    const char16_t* Description; // "вывести документ в формате JSON"
    RunFunction Run;             // null: listed in the usage, run by the other program of the pair
    // The same line for the English manual page, kept here so that the two never drift apart.
    const char16_t* EnglishArguments = u"";
    const char16_t* EnglishDescription = u"";
};

// Text for the user, in UTF-8.
void PrintText(std::FILE* stream, const QString& text);

} // namespace stumpex::cli
