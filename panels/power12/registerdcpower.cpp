#include "panels/common/panelregistry.h"
#include "panels/power12/dcmeter8.h"
#include "panels/power12/dqali4.h"

namespace xw {

// Registers this family's panels with the dispatch registry.
void registerDcPowerPanels()
{
    auto &registry = PanelRegistry::instance();
    registry.add(QStringLiteral("DQALI4"), []() -> QWidget * { return new DcMeter4Panel; });
    registry.add(QStringLiteral("DQALU4"),
                 []() -> QWidget * { return new DcMeter8Panel(DcMeter8Description::dqalu4()); });
    registry.add(QStringLiteral("DQALU3H"),
                 []() -> QWidget * { return new DcMeter8Panel(DcMeter8Description::dqalu3h()); });
}

} // namespace xw
