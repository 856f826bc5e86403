#include "ui/ScreenFit.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <limits>

namespace stumpex {

namespace {

// Pixels of a title bar and of a border that common window managers draw (openbox, xfwm, KWin,
// Mutter), at scale 1; a little more than most, so that a guess never leaves a title bar short.
constexpr int TitleBarPixels = 40;
constexpr int BorderPixels = 8;
// How long a window manager may take to frame a window it maps.
constexpr int FrameWaitMs = 50;
constexpr int FrameWaitTries = 20;

// Platforms that draw no frame around windows.
bool PlatformFramesWindows()
{
    const QString platform = QGuiApplication::platformName();
    return platform != u"offscreen" && platform != u"minimal";
}

int Within(int value, int low, int high)
{
    return std::max(low, std::min(value, high));
}

QSize Room(const QSize& area, const QMargins& frame)
{
    return (area - QSize(frame.left() + frame.right(), frame.top() + frame.bottom())).expandedTo(QSize(1, 1));
}

const QScreen* ScreenOf(const QWidget& window, const QScreen* screen)
{
    if (screen)
        return screen;
    if (window.screen())
        return window.screen();
    return QGuiApplication::primaryScreen();
}

// Watches a window's showings; see KeepOnScreen.
class ScreenKeeper : public QObject
{
public:
    explicit ScreenKeeper(QWidget& window) : QObject(&window), FWindowObject(&window), FWindow(&window)
    {
        setObjectName(QStringLiteral("ScreenKeeper"));
        window.installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == FWindowObject && event->type() == QEvent::Show) {
            FTries = 0;
            QTimer::singleShot(0, this, [this] { Check(); });
        }
        return false;
    }

private:
    void Check()
    {
        QWidget* window = FWindow;
        if (!window || !window->isVisible() || (window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen |
                                                                           Qt::WindowMinimized)))
            return;
        const QWindow* handle = window->windowHandle();
        const QMargins frame = handle ? handle->frameMargins() : QMargins();
        // Until the window manager has framed the window its frame is unknown: look again shortly.
        if (frame.isNull() && PlatformFramesWindows() && ++FTries < FrameWaitTries) {
            QTimer::singleShot(FrameWaitMs, this, [this] { Check(); });
            return;
        }
        const QRect client = window->geometry();
        const QRect fitted = FitOnScreens(client, AvailableScreens(), frame);
        if (fitted != client)
            window->setGeometry(fitted);
    }

    const QObject* FWindowObject; // for comparing only: events come also while the window is taken down
    QPointer<QWidget> FWindow;
    int FTries = 0;
};

} // namespace

QList<QRect> AvailableScreens()
{
    QList<QRect> areas;
    for (const QScreen* screen : QGuiApplication::screens())
        areas.append(screen->availableGeometry());
    return areas;
}

QRect FitOnScreens(const QRect& stored, const QList<QRect>& screens, const QMargins& frame)
{
    if (screens.isEmpty() || stored.isEmpty())
        return stored;
    const QRect framed = stored.marginsAdded(frame);
    // The screen the window belongs to: the one holding the middle of its frame, or else the nearest.
    const QPoint centre = framed.center();
    const QRect* home = &screens.front();
    qint64 nearest = std::numeric_limits<qint64>::max();
    for (const QRect& screen : screens) {
        if (screen.contains(centre)) {
            home = &screen;
            break;
        }
        const qint64 dx = std::max<qint64>({qint64(screen.left()) - centre.x(), 0, qint64(centre.x()) - screen.right()});
        const qint64 dy = std::max<qint64>({qint64(screen.top()) - centre.y(), 0, qint64(centre.y()) - screen.bottom()});
        if (dx * dx + dy * dy < nearest) {
            nearest = dx * dx + dy * dy;
            home = &screen;
        }
    }
    // Larger than the screen, frame and all (stored at another scale, say): shrunk to fit. A window
    // hanging over an edge stays as the user left it, as long as the top of its frame, where the
    // title bar is, lies on the screen with enough of it to take hold of.
    const QSize client = stored.size().boundedTo(Room(home->size(), frame));
    QRect fitted(framed.topLeft(), client.grownBy(frame));
    constexpr int Grip = 100;
    const int overlap = std::min(fitted.right(), home->right()) - std::max(fitted.left(), home->left()) + 1;
    const bool reachable = fitted.top() >= home->top() && fitted.top() <= home->bottom() - Grip / 4 &&
                           overlap >= std::min(Grip, fitted.width());
    if (!reachable || client != stored.size()) {
        fitted.moveLeft(Within(fitted.left(), home->left(), home->right() + 1 - fitted.width()));
        fitted.moveTop(Within(fitted.top(), home->top(), home->bottom() + 1 - fitted.height()));
    }
    return fitted.marginsRemoved(frame);
}

QMargins EstimatedFrameMargins(qreal devicePixelRatio)
{
    const qreal ratio = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    const int border = static_cast<int>(std::ceil(BorderPixels / ratio));
    return QMargins(border, static_cast<int>(std::ceil(TitleBarPixels / ratio)), border, border);
}

QMargins FrameMarginsOf(const QWidget& window)
{
    if (const QWindow* handle = window.windowHandle()) {
        const QMargins real = handle->frameMargins();
        if (!real.isNull())
            return real;
    }
    if (!PlatformFramesWindows())
        return {};
    const QScreen* screen = ScreenOf(window, nullptr);
    return EstimatedFrameMargins(screen ? screen->devicePixelRatio() : 1.0);
}

void FitSizeOnScreen(QWidget& window, const QScreen* screen)
{
    screen = ScreenOf(window, screen);
    if (!screen)
        return;
    const QSize room = Room(screen->availableGeometry().size(), FrameMarginsOf(window));
    const bool fixed = window.minimumSize() == window.maximumSize();
    if (fixed) {
        if (window.width() > room.width() || window.height() > room.height())
            window.setFixedSize(window.size().boundedTo(room));
        return;
    }
    if (window.minimumWidth() > room.width() || window.minimumHeight() > room.height())
        window.setMinimumSize(window.minimumSize().boundedTo(room));
    // A window never sized gets the size its contents ask for when it is shown: that is the size
    // to fit, and a window that fits is left alone.
    if (!window.testAttribute(Qt::WA_Resized))
        window.adjustSize();
    if (window.width() > room.width() || window.height() > room.height())
        window.resize(window.size().boundedTo(room));
}

void CentreOnScreen(QWidget& window, const QScreen* screen)
{
    screen = ScreenOf(window, screen);
    if (!screen)
        return;
    FitSizeOnScreen(window, screen);
    QRect framed(QPoint(), window.size().grownBy(FrameMarginsOf(window)));
    framed.moveCenter(screen->availableGeometry().center());
    // A window's position is that of its frame.
    window.move(framed.topLeft());
}

void KeepOnScreen(QWidget& window)
{
    if (window.findChild<ScreenKeeper*>(QStringLiteral("ScreenKeeper"), Qt::FindDirectChildrenOnly))
        return;
    new ScreenKeeper(window);
}

} // namespace stumpex
