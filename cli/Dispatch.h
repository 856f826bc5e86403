#pragma once

#include "cli/Command.h"

#include <QStringList>

#include <optional>
#include <span>

namespace stumpex::cli {

// The arguments after the program name as text. A name that is not valid UTF-8 would otherwise
// turn into one with replacement characters and be reported as a missing file: it is reported as
// such, and nothing is returned.
std::optional<QStringList> DecodeArguments(int argc, char** argv);

// Runs one command; an error that escapes it (out of memory among them) is a message and
// ExitFailed, never an abort.
int RunCommand(const Command& command, const QStringList& arguments);

// Picks the command the first argument names and runs it with the rest. Prints the usage for
// --help (on standard output), and the same usage for any wrong command line: none at all, an
// unknown command (named first: "неизвестная команда: X") or a command's own usage error.
// --version prints the program's name and version.
int Dispatch(const QString& program, std::span<const Command> commands, const QStringList& arguments);

} // namespace stumpex::cli
