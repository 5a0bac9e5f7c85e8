#include <QApplication>

#include "bus/bus.h"
#include "panels/common/calkit.h"
#include "shell/frmcomm.h"

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("XW"));
    QApplication::setOrganizationName(QStringLiteral("XW"));
    // The program ends by the menu's exit, never because a dialog closed last.
    QApplication::setQuitOnLastWindowClosed(false);

    // The calibration trailer is a setting of the user's; it is read once, here.
    xw::calibrationTrailer();
    xw::startUp();
    const int rc = QApplication::exec();

    // Leave the line quiet and the device free before the objects go.
    xw::Bus::instance().port().setPortOpen(false);
    return rc;
}
