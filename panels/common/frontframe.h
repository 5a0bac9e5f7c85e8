#pragma once
// The front frame of some panels: a frame without caption (Frame4) at the
// window's top-left corner, larger than the window, in front of every control
// that is not inside it. Controls behind it are not visible but keep their
// place in the tab order and work when they receive the focus from the
// keyboard. Controls beyond the window's edge are placed outside the client
// area, with the same reach.
#include <QObject>
#include <QPointer>

#include <QGroupBox>
class QWidget;

namespace xw {

class FrontFrame : public QObject {
    Q_OBJECT
public:
    // `window` gets no layout of its own: `front` (its child) is laid out and
    // sized to cover the window, `behind` (its child, may be null) lies under
    // it at the top-left corner. The window takes the front frame's size.
    FrontFrame(QWidget *window, QGroupBox *front, QWidget *behind);

    QGroupBox *front() const { return m_front; }
    // Whether `w` is out of sight: behind the front frame or beyond the window.
    static bool outOfSight(const QWidget *w);
    // Places `w` (a child of `window`) just beyond the window's right edge, or
    // beyond its left edge when `left`.
    static void placeBeyondEdge(QWidget *window, QWidget *w, bool left = false);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void cover();
    QPointer<QWidget> m_window;
    QPointer<QGroupBox> m_front;
    QPointer<QWidget> m_behind;
    bool m_shown = false;
};

} // namespace xw
