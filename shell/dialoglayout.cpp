#include "shell/dialoglayout.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace xw {

void centreDialog(QWidget *dialog)
{
    dialog->adjustSize();
    if (QScreen *s = QGuiApplication::primaryScreen()) {
        const QRect r = s->availableGeometry();
        dialog->move(r.center() - QPoint(dialog->width() / 2, dialog->height() / 2));
    }
}

} // namespace xw
