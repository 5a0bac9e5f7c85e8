#include "panels/common/panelregistry.h"

namespace xw {

// Registers this family's panels with the dispatch registry.
void registerDcPanels()
{
}

} // namespace xw
