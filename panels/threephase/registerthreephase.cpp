#include "panels/common/panelregistry.h"
#include "panels/threephase/threephasepanel.h"

namespace xw {

// Registers this family's panels with the dispatch registry.
void registerThreePhasePanels()
{
    for (const threephase::ThreePhaseDescription &d : threephase::ThreePhaseDescription::all()) {
        const QString name = d.panel;
        PanelRegistry::instance().add(name, [name]() -> QWidget * {
            return new threephase::ThreePhasePanel(*threephase::ThreePhaseDescription::find(name));
        });
    }
}

} // namespace xw
