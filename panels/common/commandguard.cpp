#include "panels/common/commandguard.h"

#include "bus/bus.h"
#include "panels/common/panelbase.h"

namespace xw {

bool portReadyForCommand(PanelBase &panel)
{
    if (Bus::instance().port().portOpen())
        return true;
    panel.setDebugText(kCommandNotSent);
    return false;
}

} // namespace xw
