// The anchor of the program's start: a bare Qt Widgets window, started and timed to its first
// paint exactly as the program is (STUMPEX_EXIT_AT_FIRST_PAINT, see FirstPaintClock). With --text
// it shows one line of text, and so pays for the fonts as every window with words does.
#include "platform/widgets/FirstPaintClock.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.resize(800, 600);
    if (QApplication::arguments().contains(QStringLiteral("--text")))
        window.setCentralWidget(new QLabel(QStringLiteral("Таксомер"), &window));
    stumpex::FirstPaintClock::WatchIfAsked(window);
    window.show();
    return QApplication::exec();
}
