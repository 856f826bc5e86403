// The anchor of the program's start: a bare Qt Widgets window, started and timed to its first
// paint exactly as the program is (STUMPEX_EXIT_AT_FIRST_PAINT, see FirstPaintClock).
#include "platform/widgets/FirstPaintClock.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.resize(800, 600);
    stumpex::FirstPaintClock::WatchIfAsked(window);
    window.show();
    return QApplication::exec();
}
