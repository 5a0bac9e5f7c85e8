/*
 * Sets up the temperature and resistance panel tests: test settings, the 12 34 calibration trailer
 * and the temperature panels registered. closeMainWindow() clears every other visible window
 * before it destroys the main window.
 */
#include "support/temperaturefixture.h"

#include <QApplication>
#include <QStandardPaths>
#include <QToolButton>
#include <QTreeWidget>

#include "panels/common/calkit.h"
#include "panels/common/panelbase.h"
#include "shell/frmcomm.h"
#include "support/shellfixture.h"
#include "support/simfixture.h"

namespace xw {
void registerTemperaturePanels();
}

namespace xw::test {

void prepareTemperatureTests()
{
    QStandardPaths::setTestModeEnabled(true);
    setCalibrationTrailer(hexBytes("12 34"));
    registerTemperaturePanels();
}

void closeMainWindow()
{
    // The panels and dialogs close and their deletions run before frmComm is destroyed.
    closeAllButMain();
    frmComm::destroyInstance();
}

} // namespace xw::test
