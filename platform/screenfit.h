#pragma once
// Windows open wholly on the screen they open on. Each time a window is shown
// it is limited to the available area of its screen (less its frame) and
// placed inside that area with its title bar in reach; a centred window opens
// in the middle of the area by the size it shows at.
//
// A window whose contents are larger than that area shows them in a scroll
// area that fills the window, so every control can still be reached with the
// mouse. Everything the window holds moves into the scrolled contents at the
// place it had, so controls a window keeps out of sight (behind a front
// frame, below its lower edge) stay where they were; children kept on the
// window itself (containers held beyond its left or right edge) stay out of
// the scrolled contents, so scrolling never brings them into view. A window
// that grows later (a part of it shown on request) is kept on the screen the
// same way.
//
// What a window must do to be wrapped so: build its whole content (its
// layout and every child) before its first showing, since the move into the
// scroll area happens once, when the window first needs it. A child added to
// the window itself after that is not moved into the scroll area: it lies on
// top of the scrolled contents and does not scroll. Add later children to a
// widget of the contents (screenScrollArea(window)->widget(), or any
// container the window built before its first showing).
//
// A wrapped window keeps its natural size as its layout changes: when the
// contents' layout asks for another size (a part hidden or shown, a box
// grown), the window takes that size again, larger or smaller, still limited
// to its screen (it scrolls what does not fit). A window that is not wrapped
// does so when told (takeNaturalSize), for instance after its value boxes
// were sized for other ranges; a window that outgrows its screen then is
// wrapped as above.
#include <QMargins>
#include <QSize>

#include <functional>

class QScrollArea;
class QWidget;

namespace xw {

// Fits `window` (a top-level widget) to its screen at each showing, keeping
// the place it has, moved inside the screen where it would reach beyond it.
void fitOnScreen(QWidget *window);
// As fitOnScreen, and the window opens centred on its screen by the size it
// shows at (at its first showing; later showings keep the place it has).
void centreOnScreen(QWidget *window);

// A child of a window that stays on the window itself when the window's
// contents move into a scroll area: it is never scrolled into view.
void keepOnWindow(QWidget *child);

// The scroll area holding the window's contents, or nullptr while the window
// has never needed one.
QScrollArea *screenScrollArea(const QWidget *window);

// The client size the window's contents take when nothing limits them (its
// size when it fits its screen).
QSize wholeSize(const QWidget *window);

// The window takes its natural size again now that its contents changed
// their size (boxes sized again), larger or smaller: the size its layout asks
// for (as adjustSize gives it, which is the size a window opens at), or, for
// a window of fixed size that named one, what setNaturalSize gives. It keeps
// its top-left corner where the screen allows; a window that no longer fits
// its screen is wrapped, and a wrapped window follows its contents by itself.
// Does nothing for a hidden window.
void takeNaturalSize(QWidget *window);

// For a window whose fixed size is not given by a layout (it is sized to a
// frame it holds): the size its contents take now. takeNaturalSize fixes the
// window (or, where it scrolls them, its contents) to it.
void setNaturalSize(QWidget *window, std::function<QSize()> natural);

// The frame the window system puts around a window's client area: the window
// system's own figures once it has given them, else an allowance for a title
// bar and borders.
QMargins windowFrameMargins(const QWidget *window);

} // namespace xw
