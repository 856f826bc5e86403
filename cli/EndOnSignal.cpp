#include "cli/EndOnSignal.h"

#include "platform/text/EndSignals.h"
#include "platform/text/FileWrite.h"

#include <atomic>
#include <csignal>

#include <unistd.h>

namespace stumpex::cli {

namespace {

std::atomic<int> Received{0};
static_assert(std::atomic<int>::is_always_lock_free, "read and set in a signal handler");

// Only async-signal-safe calls: sigaction, lock-free atomics and _exit.
extern "C" void OnCommandEndSignal(int ASignal)
{
    SetEndSignalsAction(SIG_DFL);
    // Two signals taken by two threads at once, both before the default action was back: the
    // second ends the program as its default action would.
    if (Received.exchange(ASignal) != 0)
        ::_exit(128 + ASignal);
    StopCheckedWrites();
    // Nothing half done on the disk: the end comes at once, as the default action would bring it.
    if (!CheckedWriteInProgress())
        ::_exit(128 + ASignal);
}

} // namespace

void InstallEndOnSignal()
{
    SetEndSignalsAction(&OnCommandEndSignal);
}

int ExitStatusAfterSignal(int ACommandStatus)
{
    const int received = Received;
    return received != 0 ? 128 + received : ACommandStatus;
}

} // namespace stumpex::cli
