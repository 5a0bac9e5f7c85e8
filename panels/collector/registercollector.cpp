/*
 * Registers one factory per collector description, and each factory builds a CollectorPanel from
 * that description.
 */
#include "panels/collector/registercollector.h"

#include "panels/collector/collectorpanel.h"
#include "panels/common/panelregistry.h"

namespace xw {

void registerCollectorPanels()
{
    for (const collector::CollectorDescription *d : collector::collectorDescriptions()) {
        PanelRegistry::instance().add(d->panel, [d]() -> QWidget * {
            return new collector::CollectorPanel(*d);
        });
    }
}

} // namespace xw
