/*
 * Set-up for the register-collector tests. prepareCollectorTests changes process-wide state once,
 * and startCollectorModule adds module 1 to the started simulator and fills in the M1() selection.
 * closePanels closes only the top-level windows that are PanelBase panels.
 */
#include "support/collectorfixture.h"

#include <QApplication>
#include <QStandardPaths>

#include "bus/module1.h"
#include "panels/collector/registercollector.h"
#include "panels/common/calkit.h"
#include "panels/common/panelbase.h"
#include "support/shellfixture.h"
#include "support/simfixture.h"

namespace xw::test {

void prepareCollectorTests()
{
    QStandardPaths::setTestModeEnabled(true);
    setCalibrationTrailer(hexBytes("12 34"));
    registerCollectorPanels();
}

void closePanels()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<PanelBase *>(w))
            w->close();
    settle();
}

bool startCollectorModule(SimFixture &fx)
{
    // If the fixture fails to start, nothing is added and M1() is left unchanged.
    if (!fx.start())
        return false;
    fx.sim.addModule(1);
    M1().modAddress = QStringLiteral("1");
    M1().Voltage = 500;
    M1().Current = 5;
    return true;
}

} // namespace xw::test
