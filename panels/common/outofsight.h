#pragma once
// Controls that a panel's form places out of sight: behind a front frame that
// covers the window, or beyond the window's left or right edge. They are not
// visible, but they keep their place in the tab order and work when they
// receive the focus from the keyboard (a technician who knows the panel can
// still reach them). In Qt terms they stay "visible" widgets (so they can take
// the focus) that are covered by another widget or lie outside the window's
// area.
#include <QObject>
#include <QPointer>

class QGroupBox;
class QWidget;

namespace xw {

class OutOfSight : public QObject {
    Q_OBJECT
public:
    explicit OutOfSight(QWidget *window);

    enum class Edge { Right, Left };

    // A container kept just beyond the window's right (or left) edge,
    // whatever the window's size and the container's own. Put the
    // out-of-sight controls into its layout.
    QWidget *beyondEdge(Edge edge = Edge::Right);

    // The front frame `Frame4` (a frame without caption) that holds what the
    // user works with; it covers the whole window, and the container returned
    // by behindFrame() (`behindFrame4`) lies under it. The window takes the
    // frame's size hint as its fixed size in fit().
    QGroupBox *frontFrame();
    QWidget *behindFrame();

    // Sizes the window to what the user sees (the front frame, or the
    // window's own layout) and places the hidden containers. Call once the
    // controls are built. A window that sizes itself needs no fit(): the
    // containers follow it when it is shown or resized.
    void fit();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();
    QWidget *m_window;
    QPointer<QWidget> m_edge, m_leftEdge, m_behind;
    QPointer<QGroupBox> m_front;
};

// Whether the middle of the widget lies where its window shows something else
// (a front frame), or outside the window altogether. A window that scrolls its
// contents is judged by the whole contents: a control scrolled out of view is
// not out of sight.
bool isOutOfSight(const QWidget *widget);

} // namespace xw
