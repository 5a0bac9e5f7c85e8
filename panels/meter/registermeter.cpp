/*
 * Registers the meter family's panel factories: DQAKO and DQAKOH each build a SingleDcMeterPanel
 * from their own description, captured by pointer, and DQADI builds a SinglePhasePanel.
 */
#include "panels/common/panelregistry.h"
#include "panels/meter/singledcmeterpanel.h"
#include "panels/meter/meterdescription.h"
#include "panels/meter/singlephasepanel.h"

namespace xw {

// Registers this family's panels with the dispatch registry.
void registerMeterPanels()
{
    for (const meter::MeterDescription *d : {&meter::dqako(), &meter::dqakoh()}) {
        PanelRegistry::instance().add(d->panel, [d]() -> QWidget * { return new meter::SingleDcMeterPanel(*d); });
    }
    PanelRegistry::instance().add(meter::dqadi().panel, []() -> QWidget * { return new meter::SinglePhasePanel; });
}

} // namespace xw
