#pragma once
// Option buttons that the panels clear by code.
class QAbstractButton;

namespace xw {

// Clears an option button, even one whose group would keep it selected.
void deselect(QAbstractButton *option);

} // namespace xw
