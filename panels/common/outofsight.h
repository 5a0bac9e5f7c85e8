#pragma once
// Controls that a panel's form places out of sight: behind a front frame that
// covers the window, or beyond the window's right edge. They are not visible,
// but they keep their place in the tab order and work when they receive the
// focus from the keyboard (a technician who knows the panel can still reach
// them). In Qt terms they stay "visible" widgets (so they can take the focus)
// that are covered by another widget or lie outside the window's area.
#include <QObject>
#include <QPointer>

class QGroupBox;
class QWidget;

namespace xw {

class OutOfSight : public QObject {
    Q_OBJECT
public:
    explicit OutOfSight(QWidget *window);

    // A container kept just beyond the window's right edge, whatever its size.
    // Put the out-of-sight controls into its layout.
    QWidget *beyondEdge();

    // The front frame `Frame4` (a frame without caption) that holds what the
    // user works with; it covers the whole window, and the container returned
    // by behindFrame() lies under it. The window takes the frame's size hint
    // as its fixed size in fit().
    QGroupBox *frontFrame();
    QWidget *behindFrame();

    // Sizes the window to what the user sees (the front frame, or the
    // window's own layout) and places the hidden containers. Call once the
    // controls are built.
    void fit();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();
    QWidget *m_window;
    QPointer<QWidget> m_edge, m_behind;
    QPointer<QGroupBox> m_front;
};

} // namespace xw
