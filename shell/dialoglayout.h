#pragma once

class QWidget;

namespace xw {

// Sizes a dialog to its contents; it opens centred on its screen (screenfit.h).
void centreDialog(QWidget *dialog);

} // namespace xw
