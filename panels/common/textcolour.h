#pragma once
// The text colour of a value box: the polls set it black for a plain or "+"
// value, the automatic data check red for a value out of tolerance. One
// mechanism (the widget's palette) for every panel, so the two never fight.
#include <QColor>

class QWidget;

namespace xw {

void setTextColour(QWidget *box, const QColor &colour);
QColor textColour(const QWidget *box);

} // namespace xw
