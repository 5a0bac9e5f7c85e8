#include "panels/common/frontframe.h"

#include <QEvent>
#include <QGroupBox>
#include <QWidget>

namespace xw {

FrontFrame::FrontFrame(QWidget *window, QGroupBox *front, QWidget *behind)
    : QObject(window), m_window(window), m_front(front), m_behind(behind)
{
    front->setParent(window);
    front->setObjectName(QStringLiteral("Frame4"));
    front->setTitle(QString());
    front->setAutoFillBackground(true); // hides what lies under it
    if (behind) {
        behind->setParent(window);
        behind->adjustSize();
        behind->move(0, 0);
        behind->show();
        behind->lower();
    }
    front->adjustSize();
    front->show();
    front->raise();
    window->resize(behind ? front->sizeHint().expandedTo(behind->size()) : front->sizeHint());
    window->installEventFilter(this);
    cover();
}

void FrontFrame::cover()
{
    if (!m_window || !m_front)
        return;
    // Larger than the window and than what lies behind it.
    QSize size = m_front->sizeHint().expandedTo(m_window->size());
    if (m_behind)
        size = size.expandedTo(m_behind->size());
    m_front->setGeometry(0, 0, size.width() + 8, size.height() + 8);
    m_front->raise();
}

bool FrontFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::Show && m_front && !m_shown) {
        // The window opens at the size of what the front frame holds.
        m_shown = true;
        QSize size = m_window->size().expandedTo(m_front->sizeHint());
        if (m_behind)
            size = size.expandedTo(m_behind->size());
        m_window->resize(size);
    }
    if (watched == m_window && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        cover();
    return QObject::eventFilter(watched, event);
}

bool FrontFrame::outOfSight(const QWidget *w)
{
    if (!w)
        return false;
    const QWidget *window = w->window();
    const QRect onWindow(w->mapTo(window, QPoint(0, 0)), w->size());
    if (!window->rect().intersects(onWindow))
        return true;
    // Behind a front frame: a sibling chain up to the window where a Frame4
    // that does not contain w covers it.
    const auto *front = window->findChild<QGroupBox *>(QStringLiteral("Frame4"), Qt::FindDirectChildrenOnly);
    if (!front || front->isAncestorOf(w))
        return false;
    return front->geometry().contains(onWindow);
}

void FrontFrame::placeBeyondEdge(QWidget *window, QWidget *w, bool left)
{
    w->setParent(window);
    w->adjustSize();
    w->move(left ? -w->width() - 20 : qMax(window->width(), 2000), 0);
    w->show();
}

} // namespace xw
