#pragma once
// Windows that show only part of their controls. On some panels the window
// is smaller than the panel's layout, so that controls placed beyond its right
// edge cannot be seen; on others a frame without caption at the top-left
// corner covers every control outside it. Such controls keep their place in
// the tab order and work when they receive the focus from the keyboard; the
// user simply does not see them.
class QWidget;

namespace xw {

enum class Offstage {
    BeyondEdge,  // the hidden part lies right of the window's edge
    BehindFront, // the hidden part lies under the front frame
};

// Builds the panel's window from `front` (the part the user sees) and
// `offstage` (a widget holding the rest). The window takes the size of the
// front part and keeps it; `offstage` goes beyond the right edge or behind
// `front`, which then covers it.
void buildOffstageWindow(QWidget *panel, QWidget *front, QWidget *offstage, Offstage how);

// Whether the middle of the widget lies where the window shows something
// else, or outside the window altogether.
bool outOfSight(const QWidget *widget);

} // namespace xw
