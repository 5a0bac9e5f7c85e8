/*
 * Sets up and drives the DC panel tests: settings in Qt's test mode, calibration frames ending in
 * 12 34, and the DC panels registered for the registry to create by name. Panels come from the
 * registry with a zero poll interval, and tick() runs one poll and collects what it sent.
 */
#include "support/dcfixture.h"

#include <QStandardPaths>

#include "panels/common/calkit.h"
#include "panels/common/panelbase.h"
#include "panels/common/panelregistry.h"
#include "support/simfixture.h"

namespace xw {
void registerDcPanels();
}

namespace xw::test {

void prepareDcTests()
{
    QStandardPaths::setTestModeEnabled(true);
    setCalibrationTrailer(hexBytes("12 34"));
    registerDcPanels();
}

PanelBase *openDcPanel(const QString &name)
{
    auto *p = qobject_cast<PanelBase *>(PanelRegistry::instance().create(name));
    // A name the registry cannot create, or one whose object is no PanelBase, leaves p null; it is
    // returned as null without touching a timer.
    if (p)
        p->Timer1->setInterval(0);
    return p;
}

QStringList tick(PanelBase *panel, SimFixture &fx)
{
    // Emptying the log first means the returned list holds only the requests of this one tick, not
    // those of the load or of earlier ticks.
    fx.sim.clearLog();
    panel->Timer1->fire();
    return fx.requestsHex();
}

} // namespace xw::test
