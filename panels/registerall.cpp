#include "panels/common/panelregistry.h"

namespace xw {

// Each panel family adds its registration function here.
void registerAllPanels()
{
    void registerAcCollectorPanels(); registerAcCollectorPanels();
    void registerCollectorPanels(); registerCollectorPanels();
}

} // namespace xw
