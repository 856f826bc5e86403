#pragma once

#include <QList>
#include <QMargins>
#include <QRect>

class QScreen;
class QWidget;

namespace stumpex {

// Where a window stored at `stored` (its rectangle without the window manager's frame) goes on
// screens with these available areas, `frame` being the frame around it (title bar on top). The
// frame decides: the window stays where it was while the top of its frame, where the title bar
// is, lies on a screen with enough of it to take hold of, even hanging over a side; larger than
// its screen, frame included, it is shrunk to the screen; off every screen, or with its title bar
// above the screen, it is brought onto the nearest one, frame and all.
QRect FitOnScreens(const QRect& stored, const QList<QRect>& screens, const QMargins& frame = QMargins());
// The available areas of the screens there are, in the program's coordinates (at QT_SCALE_FACTOR 2
// a screen of 1600 x 1000 pixels is 800 x 500).
QList<QRect> AvailableScreens();

// The frame a window manager puts around a top-level window, measured on a window it framed
// already; a guess from the screen's scale (title bar and borders of common window managers) for
// one not yet shown; none where windows get no frame (the offscreen platform of the tests).
QMargins FrameMarginsOf(const QWidget& window);
QMargins EstimatedFrameMargins(qreal devicePixelRatio);

// Sizes a window (and a dialog's least size) so that it fits the available area of its screen
// with its frame, before it is shown. A dialog keeps Qt's own placement over its owner, which
// keeps its frame on the screen once it fits.
void FitSizeOnScreen(QWidget& window, const QScreen* screen);
// The same, and places the window in the middle of the screen.
void CentreOnScreen(QWidget& window, const QScreen* screen);

// Checks the window once the window manager has framed it after each showing, and brings it back
// within the available area where its real frame does not fit (a title bar taller than guessed,
// say). Attach once; later calls do nothing.
void KeepOnScreen(QWidget& window);

} // namespace stumpex
