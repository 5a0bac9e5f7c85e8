#include "panels/common/outofsight.h"

#include <QEvent>
#include <QGroupBox>
#include <QLayout>
#include <QScrollArea>
#include <QWidget>

#include "panels/common/formwidgets.h"
#include "platform/screenfit.h"

namespace xw {

namespace {
constexpr int kBeyond = 16; // how far beyond the edge the hidden controls lie
} // namespace

OutOfSight::OutOfSight(QWidget *window) : QObject(window), m_window(window)
{
    window->installEventFilter(this);
}

QWidget *OutOfSight::beyondEdge(Edge edge)
{
    QPointer<QWidget> &container = edge == Edge::Left ? m_leftEdge : m_edge;
    if (!container) {
        container = new QWidget(m_window);
        container->setObjectName(edge == Edge::Left ? QStringLiteral("beyondLeftEdge") : QStringLiteral("beyondEdge"));
        // Beyond the edge of the window, also when the window scrolls its contents.
        keepOnWindow(container);
    }
    return container;
}

QGroupBox *OutOfSight::frontFrame()
{
    if (!m_front) {
        behindFrame(); // created first: it lies under the frame
        m_front = new QGroupBox(m_window);
        m_front->setObjectName(QStringLiteral("Frame4"));
        m_front->setAutoFillBackground(true);
    }
    return m_front;
}

QWidget *OutOfSight::behindFrame()
{
    if (!m_behind) {
        m_behind = new QWidget(m_window);
        m_behind->setObjectName(QStringLiteral("behindFrame4"));
    }
    return m_behind;
}

void OutOfSight::fit()
{
    compactLayouts(m_window); // before the window takes its size from them
    if (m_front) {
        m_front->adjustSize();
        m_window->setFixedSize(m_front->sizeHint());
        // The frame reaches beyond the window on the right and at the bottom;
        // its contents keep to the part that shows.
        if (QLayout *l = m_front->layout()) {
            const QMargins m = l->contentsMargins();
            l->setContentsMargins(m.left(), m.top(), m.right() + kBeyond, m.bottom() + kBeyond);
        }
        // When the frame's contents change their size (boxes sized for other
        // ranges), the window takes the frame's size again.
        setNaturalSize(m_window, [front = m_front, extra = m_front->layout() ? kBeyond : 0] {
            return front ? front->sizeHint() - QSize(extra, extra) : QSize();
        });
    } else if (m_window->layout()) {
        m_window->layout()->setSizeConstraint(QLayout::SetFixedSize);
        m_window->adjustSize();
    }
    if (m_behind)
        m_behind->adjustSize();
    place();
}

void OutOfSight::place()
{
    if (m_front) {
        // Larger than the area it covers (the window, or the window's
        // contents where the window scrolls them), so nothing behind it
        // shows at any edge.
        QWidget *area = m_front->parentWidget();
        m_front->setGeometry(0, 0, area->width() + kBeyond, area->height() + kBeyond);
        // The contents a window scrolls can change their size alone.
        if (area != m_window)
            area->installEventFilter(this);
        m_front->raise();
    }
    if (m_behind) {
        m_behind->move(0, 0);
        m_behind->lower();
    }
    if (m_edge) {
        m_edge->adjustSize();
        m_edge->move(m_window->width() + kBeyond, 0);
    }
    if (m_leftEdge) {
        m_leftEdge->adjustSize();
        m_leftEdge->move(-m_leftEdge->width() - kBeyond, 0);
    }
}

bool OutOfSight::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        place();
    else if (m_front && watched == m_front->parentWidget() && event->type() == QEvent::Resize)
        place();
    return QObject::eventFilter(watched, event);
}

bool isOutOfSight(const QWidget *widget)
{
    if (!widget)
        return true;
    // Judged where the window lays the control out: in the scrolled contents
    // when the window scrolls them (a control merely scrolled out of view is
    // scrolled back by the user), else on the window itself (the containers
    // beyond its edges stay there).
    const QWidget *area = widget->window();
    if (const QScrollArea *scroll = screenScrollArea(area))
        if (scroll->widget() && scroll->widget()->isAncestorOf(widget))
            area = scroll->widget();
    const QPoint middle = widget->mapTo(area, widget->rect().center());
    if (!area->rect().contains(middle))
        return true;
    const QWidget *at = area->childAt(middle);
    return !(at == widget || widget->isAncestorOf(at));
}

} // namespace xw
