#pragma once
// Window geometry of the temperature family's panels whose window is smaller
// than their form: controls beyond the window's lower edge are not seen but
// stay in the tab order and work from the keyboard (controls beyond the right
// edge or behind a front frame use OutOfSight). A panel lays its controls out
// in an inner form widget, then asks here for the part of it the window shows.
#include <QList>
#include <QPoint>
#include <QSize>

class QGroupBox;
class QPushButton;
class QWidget;

namespace xw::temperature {

// Lays the form out at its preferred size now (also while it is hidden), its
// nested layouts included, so positions inside it can be measured.
void layoutForm(QWidget *form);
// The position of a descendant in the form's coordinates.
QPoint positionIn(const QWidget *form, const QWidget *w);

// Re-arranges a frame's buttons in rows of `perRow`.
void arrangeButtons(QGroupBox *frame, const QList<QPushButton *> &buttons, int perRow);

// The whole form.
QSize fullForm(QWidget *form);
// The part of the form above the highest of `below` (which lie beyond the
// lower edge). `shiftable` is a top-aligned frame whose rows may be moved
// down (by its top margin) so that its hidden rows start at the same line.
QSize visibleAbove(QWidget *form, const QList<QWidget *> &below, QGroupBox *shiftable);

} // namespace xw::temperature
