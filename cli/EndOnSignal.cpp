#include "cli/EndOnSignal.h"

#include "platform/text/FileWrite.h"

#include <csignal>

#include <unistd.h>

namespace stumpex::cli {

namespace {

constexpr int Handled[] = {SIGTERM, SIGHUP, SIGINT};

volatile std::sig_atomic_t Received = 0;

void SetAction(void (*AHandler)(int))
{
    struct sigaction action = {};
    action.sa_handler = AHandler;
    // While the handler runs the other two wait, and then meet the default action it put back.
    sigemptyset(&action.sa_mask);
    for (int signal : Handled)
        sigaddset(&action.sa_mask, signal);
    action.sa_flags = SA_RESTART;
    for (int signal : Handled)
        ::sigaction(signal, &action, nullptr);
}

// Only async-signal-safe calls: sigaction, lock-free atomics and _exit.
extern "C" void OnEndSignal(int ASignal)
{
    SetAction(SIG_DFL);
    Received = ASignal;
    StopCheckedWrites();
    // Nothing half done on the disk: the end comes at once, as the default action would bring it.
    if (!CheckedWriteInProgress())
        ::_exit(128 + ASignal);
}

} // namespace

void InstallEndOnSignal()
{
    SetAction(&OnEndSignal);
}

int ExitStatusAfterSignal(int ACommandStatus)
{
    return Received != 0 ? 128 + Received : ACommandStatus;
}

} // namespace stumpex::cli
