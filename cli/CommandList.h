#pragma once

#include "cli/Command.h"

#include <array>

namespace stumpex::cli {

// What runs each command. stumpex-cli runs them all (`report` by handing over to its partner);
// stumpex-cli-report runs `report` only, but prints the same usage, so a wrong command line reads
// the same whichever of the two meets it.
struct CommandRuns
{
    RunFunction Info = nullptr;
    RunFunction Dump = nullptr;
    RunFunction Export = nullptr;
    RunFunction Summary = nullptr;
    RunFunction Convert = nullptr;
    RunFunction Files = nullptr;
    RunFunction Taxes = nullptr;
    RunFunction Report = nullptr;
};

// Every command of stumpex-cli in the order its usage lists them. A command without a run is
// listed but not run by this program.
std::array<Command, 8> CommandList(const CommandRuns& runs);

} // namespace stumpex::cli
