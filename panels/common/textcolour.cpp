/*
 * Keeps a widget's text colour in its palette: setting writes both Text and WindowText, reading
 * returns Text, and a null widget is ignored.
 */
#include "panels/common/textcolour.h"

#include <QPalette>
#include <QWidget>

namespace xw {

void setTextColour(QWidget *box, const QColor &colour)
{
    if (!box)
        return;
    QPalette p = box->palette();
    p.setColor(QPalette::Text, colour);
    p.setColor(QPalette::WindowText, colour);
    box->setPalette(p);
}

QColor textColour(const QWidget *box)
{
    return box ? box->palette().color(QPalette::Text) : QColor();
}

} // namespace xw
