#include "panels/special/temperatureform.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLayout>
#include <QPushButton>
#include <QWidget>

#include <algorithm>

#include "panels/common/formwidgets.h"

namespace xw::temperature {

namespace {

// Drops every cached size of the tree, innermost first.
void invalidateTree(QWidget *w)
{
    for (QWidget *child : w->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        invalidateTree(child);
    if (QLayout *l = w->layout())
        l->invalidate();
    w->updateGeometry();
}

// Lays out every widget of the tree at its present size, outermost first.
void activateTree(QWidget *w)
{
    if (QLayout *l = w->layout())
        l->activate();
    for (QWidget *child : w->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        activateTree(child);
}

} // namespace

void layoutForm(QWidget *form)
{
    // Polished as showing would polish it, so the sizes measured now hold.
    form->ensurePolished();
    compactLayouts(form);
    invalidateTree(form);
    form->move(0, 0);
    form->resize(form->sizeHint());
    activateTree(form);
}

QPoint positionIn(const QWidget *form, const QWidget *w)
{
    QPoint p(0, 0);
    for (const QWidget *at = w; at && at != form; at = at->parentWidget())
        p += at->pos();
    return p;
}

void arrangeButtons(QGroupBox *frame, const QList<QPushButton *> &buttons, int perRow)
{
    auto *grid = qobject_cast<QGridLayout *>(frame->layout());
    if (!grid)
        return;
    for (QPushButton *b : buttons)
        grid->removeWidget(b);
    int i = 0;
    for (QPushButton *b : buttons) {
        grid->addWidget(b, i / perRow, i % perRow);
        ++i;
    }
}

QSize fullForm(QWidget *form)
{
    layoutForm(form);
    return form->size();
}

QSize visibleAbove(QWidget *form, const QList<QWidget *> &below, QGroupBox *shiftable)
{
    layoutForm(form);
    const auto lineOf = [&] {
        int y = form->height();
        for (const QWidget *w : below)
            if (w && (!shiftable || !shiftable->isAncestorOf(w)))
                y = std::min(y, positionIn(form, w).y());
        return y;
    };
    int line = lineOf();
    const auto firstOf = [&] {
        int y = form->height();
        for (const QWidget *w : below)
            if (w && shiftable->isAncestorOf(w))
                y = std::min(y, positionIn(form, w).y());
        return y;
    };
    // The frame's rows do not move by exactly its margin (its title and
    // spacing take part): adjust until its first hidden row starts at the line.
    for (int pass = 0; shiftable && shiftable->layout() && pass < 4; ++pass) {
        const int first = firstOf();
        if (first >= line)
            break;
        QMargins m = shiftable->layout()->contentsMargins();
        m.setTop(m.top() + line - first);
        shiftable->layout()->setContentsMargins(m);
        layoutForm(form);
        line = lineOf();
    }
    return QSize(form->width(), std::max(1, line - 2));
}

} // namespace xw::temperature
