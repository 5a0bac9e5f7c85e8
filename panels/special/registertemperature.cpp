/*
 * Adds one registry factory per entry of temperatureDescriptions(), keyed by that entry's panel
 * name, then a separate DX08RB factory whose panel takes no description.
 */
#include "panels/common/panelregistry.h"
#include "panels/special/dx08rbpanel.h"
#include "panels/special/temperaturepanel.h"

namespace xw {

// Registers this family's panels with the dispatch registry.
void registerTemperaturePanels()
{
    for (const temperature::TemperatureDescription *d : temperature::temperatureDescriptions()) {
        // The lambda captures the description pointer and dereferences it only when a panel is
        // built, so each description must outlive the registry's use of it.
        PanelRegistry::instance().add(d->panel, [d]() -> QWidget * {
            return new temperature::TemperaturePanel(*d);
        });
    }
    PanelRegistry::instance().add(QStringLiteral("DX08RB"), []() -> QWidget * {
        return new temperature::Dx08rbPanel;
    });
}

} // namespace xw
