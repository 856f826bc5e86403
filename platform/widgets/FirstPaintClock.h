#pragma once

#include <QEvent>
#include <QObject>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace stumpex {

// For timing a start: when the environment names STUMPEX_EXIT_AT_FIRST_PAINT, the first paint of
// the watched window prints the clock (CLOCK_REALTIME, in nanoseconds) and ends the process at
// once, so that a script compares it with the moment it started the program. The program and a
// bare window are timed by this same class, the same way.
class FirstPaintClock : public QObject
{
public:
    // Watches the window when the environment asks for it; does nothing otherwise.
    static void WatchIfAsked(QWidget& window)
    {
        if (qEnvironmentVariableIsSet("STUMPEX_EXIT_AT_FIRST_PAINT"))
            window.installEventFilter(new FirstPaintClock(&window));
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint)
            return false;
        // The window paints first; the clock is read once the paint is done.
        watched->removeEventFilter(this);
        watched->event(event);
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        std::printf("%lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
        std::fflush(stdout);
        std::_Exit(0);
    }

private:
    explicit FirstPaintClock(QObject* parent) : QObject(parent) {}
};

} // namespace stumpex
