/*
 * Fills the panel registry by calling each family's registration function once, in the listed
 * order.
 */
#include "panels/common/panelregistry.h"

namespace xw {

// Declared here, not taken from headers, so each must match its family's definition exactly or
// linking fails.
void registerAcCollectorPanels();
void registerCollectorPanels();
void registerPower12Panels();
void registerDcPowerPanels();
void registerThreePhasePanels();
void registerMeterPanels();
void registerDcPanels();
void registerTemperaturePanels();
void registerSpecialPanels();

// Each panel family registers its panels here.
void registerAllPanels()
{
    registerAcCollectorPanels();
    registerCollectorPanels();
    registerPower12Panels();
    registerDcPowerPanels();
    registerThreePhasePanels();
    registerMeterPanels();
    registerDcPanels();
    registerTemperaturePanels();
    registerSpecialPanels();
}

} // namespace xw
