/*
 * Sizes the dialog to its layout's size hint, then centres it.
 */
#include "shell/dialoglayout.h"

#include <QWidget>

#include "platform/screenfit.h"

namespace xw {

void centreDialog(QWidget *dialog)
{
    dialog->adjustSize();
    centreOnScreen(dialog);
}

} // namespace xw
