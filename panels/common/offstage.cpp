/*
 * Builds a panel window from a visible front part and a hidden offstage part, with the window
 * fixed to the front's size. It also tells whether a widget's middle point is covered by another
 * widget or lies outside its window.
 */
#include "panels/common/offstage.h"

#include <QWidget>

namespace xw {

void buildOffstageWindow(QWidget *panel, QWidget *front, QWidget *offstage, Offstage how)
{
    front->setParent(panel);
    offstage->setParent(panel);
    const QSize offSize = offstage->sizeHint().expandedTo(offstage->minimumSizeHint());
    QSize size = front->sizeHint().expandedTo(front->minimumSizeHint());
    if (how == Offstage::BehindFront)
        size = size.expandedTo(offSize); // the front frame covers all of it
    front->setGeometry(0, 0, size.width(), size.height());
    if (how == Offstage::BeyondEdge)
        offstage->setGeometry(size.width(), 0, offSize.width(), qMax(offSize.height(), size.height()));
    else
        offstage->setGeometry(0, 0, offSize.width(), offSize.height());
    front->raise();
    panel->setFixedSize(size);
}

bool outOfSight(const QWidget *widget)
{
    if (!widget)
        return true;
    const QWidget *top = widget->window();
    const QPoint middle = widget->mapTo(top, widget->rect().center());
    if (!top->rect().contains(middle))
        return true;
    // childAt returns the topmost child at the point, and the front is raised when the window is
    // built. Where the front covers the widget, it returns the front or one of its children
    // instead.
    const QWidget *at = top->childAt(middle);
    return !(at == widget || widget->isAncestorOf(at));
}

} // namespace xw
