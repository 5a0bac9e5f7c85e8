/*
 * Checks the program's serial port before a command; when it is closed, writes the closed-port
 * text into the panel's debug box.
 */
#include "panels/common/portguard.h"

#include "bus/bus.h"
#include "panels/common/panelbase.h"

namespace xw {

bool refuseOnClosedPort(PanelBase &panel)
{
    if (Bus::instance().port().portOpen())
        return false;
    panel.setDebugText(kPortClosedText);
    return true;
}

} // namespace xw
