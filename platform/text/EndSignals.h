#pragma once

#include <QObject>

class QSocketNotifier;

namespace stumpex {

// Gives SIGTERM, SIGHUP and SIGINT this handler (or SIG_DFL / SIG_IGN), each blocking the other
// two while it runs, so that a handler which puts the default action back meets no second signal
// half way; a read or write the signal interrupts goes on where it was. Safe in a signal handler.
void SetEndSignalsAction(void (*AHandler)(int)) noexcept;

// The system asks the program to end: the desktop session ends (SIGTERM at logout or shutdown),
// the terminal goes (SIGHUP), Ctrl+C (SIGINT), or someone runs `kill`. The handler itself only
// writes the signal's number into a pipe, the one thing a signal handler may safely do; the other
// end of the pipe is watched on the thread that made this object, so what the program does about
// it runs there, between two events, as any command does.
//
// The first signal puts the default action back for all three, so a second one ends the program
// at once: an orderly end that hangs can still be killed.
//
// One object at a time; its destructor puts the default actions back.
class EndSignals : public QObject
{
    Q_OBJECT

public:
    explicit EndSignals(QObject* AParent = nullptr);
    ~EndSignals() override;
    EndSignals(const EndSignals&) = delete;
    EndSignals& operator=(const EndSignals&) = delete;

    // The signal that asked for the end once it has been heard on this thread; 0 before.
    int Received() const { return FReceived; }
    // The exit status of a program ended by that signal: 128 and the signal's number.
    static int ExitStatus(int ASignal) { return 128 + ASignal; }

signals:
    void EndRequested(int ASignal);

private:
    void OnReadable();

    QSocketNotifier* FNotifier = nullptr;
    int FReadEnd = -1;
    int FReceived = 0;
};

} // namespace stumpex
