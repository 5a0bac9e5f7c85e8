#include "panels/common/panelregistry.h"
#include "panels/power12/dqali4.h"

namespace xw {

// Registers this family's panels with the dispatch registry.
void registerDcPowerPanels()
{
    PanelRegistry::instance().add(QStringLiteral("DQALI4"), []() -> QWidget * { return new DcMeter4Panel; });
}

} // namespace xw
