/*
 * Adds this family's panel factories to the registry. Two fixed keys each build their own panel
 * class, and each of the two shared descriptions builds a DcPowerMeterPanel under its own panel
 * key.
 */
#include "panels/common/panelregistry.h"
#include "panels/power12/dcpowermeterpanel.h"
#include "panels/power12/dcpowerdescriptions.h"
#include "panels/power12/dqada4panel.h"
#include "panels/power12/dqali4.h"

namespace xw {

// Registers this family's panels with the dispatch registry.
void registerDcPowerPanels()
{
    using namespace power12;
    auto &registry = PanelRegistry::instance();
    registry.add(QStringLiteral("DQADA4"), []() -> QWidget * { return new Dqada4Panel; });
    registry.add(QStringLiteral("DQALI4"), []() -> QWidget * { return new DcMeter4Panel; });
    for (const Power12Description *d : {&dqalu4(), &dqalu3h()})
        registry.add(d->panel, [d]() -> QWidget * { return new DcPowerMeterPanel(*d); });
}

} // namespace xw
