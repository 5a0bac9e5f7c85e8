#pragma once

class QWidget;

namespace xw {

// Sizes a dialog to its contents and centres it on the primary screen.
void centreDialog(QWidget *dialog);

} // namespace xw
