#include "panels/power12/registerpower12.h"

#include "panels/common/panelregistry.h"
#include "panels/power12/power12panel.h"

namespace xw {

// Registers this family's panels with the dispatch registry.
void registerPower12Panels()
{
    using namespace power12;
    for (const Power12Description *d : {&dqafi4(), &dqagi8(), &dqafy4()}) {
        PanelRegistry::instance().add(d->panel, [d]() -> QWidget * { return new Power12Panel(*d); });
    }
}

} // namespace xw
