#include "platform/text/EndSignals.h"

#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <unistd.h>

namespace stumpex {

namespace {

// The pipe's write end, for the handler: a plain int, set before the handlers are installed and
// cleared after they are gone.
volatile std::sig_atomic_t WriteEnd = -1;
// Set by the first signal. Two signals that come together may be taken by two threads at once,
// both before the default action is back: the one that comes second ends the program itself.
std::atomic<bool> Heard{false};
static_assert(std::atomic<bool>::is_always_lock_free, "read and set in a signal handler");

// Only async-signal-safe calls: sigaction, raise, a lock-free atomic and write, with errno kept for the code it interrupted.
extern "C" void OnProgramEndSignal(int ASignal)
{
    const int savedErrno = errno;
    SetEndSignalsAction(SIG_DFL);
    if (Heard.exchange(true)) {
        // Blocked while this handler runs, it comes with its default action the moment it ends.
        ::raise(ASignal);
        errno = savedErrno;
        return;
    }
    const unsigned char number = static_cast<unsigned char>(ASignal);
    if (WriteEnd >= 0) {
        [[maybe_unused]] const ssize_t written = ::write(WriteEnd, &number, 1);
    }
    errno = savedErrno;
}

} // namespace

void SetEndSignalsAction(void (*AHandler)(int)) noexcept
{
    constexpr int Handled[] = {SIGTERM, SIGHUP, SIGINT};
    struct sigaction action = {};
    action.sa_handler = AHandler;
    sigemptyset(&action.sa_mask);
    for (int signal : Handled)
        sigaddset(&action.sa_mask, signal);
    action.sa_flags = SA_RESTART;
    for (int signal : Handled)
        ::sigaction(signal, &action, nullptr);
}

EndSignals::EndSignals(QObject* AParent) : QObject(AParent)
{
    int ends[2] = {-1, -1};
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
        return; // no pipe: the signals keep their default action, as without this object
    FReadEnd = ends[0];
    WriteEnd = ends[1];
    Heard = false;
    FNotifier = new QSocketNotifier(FReadEnd, QSocketNotifier::Read, this);
    connect(FNotifier, &QSocketNotifier::activated, this, &EndSignals::OnReadable);
    SetEndSignalsAction(&OnProgramEndSignal);
}

EndSignals::~EndSignals()
{
    if (FReadEnd < 0)
        return;
    SetEndSignalsAction(SIG_DFL);
    const int writeEnd = WriteEnd;
    WriteEnd = -1;
    ::close(writeEnd);
    delete FNotifier;
    ::close(FReadEnd);
}

void EndSignals::OnReadable()
{
    unsigned char number = 0;
    while (::read(FReadEnd, &number, 1) == 1) {
        // Only the first signal asks; any later one has ended the program by its default action.
        if (FReceived != 0)
            continue;
        FReceived = number;
        emit EndRequested(FReceived);
    }
}

} // namespace stumpex
