#include "panels/common/commandguard.h"

#include "bus/bus.h"
#include "panels/common/identitywrites.h"
#include "panels/common/panelbase.h"

namespace xw {

bool portReadyForCommand(PanelBase &panel)
{
    if (Bus::instance().port().portOpen())
        return true;
    panel.setDebugText(kCommandNotSent);
    return false;
}

std::optional<std::uint8_t> commandAddress(PanelBase &panel)
{
    if (panel.inExchange())
        return std::nullopt;
    WriteOutcome refusal;
    const auto a = selectedAddress(&refusal);
    if (!a) {
        reportWrite(refusal);
        return std::nullopt;
    }
    if (!portReadyForCommand(panel))
        return std::nullopt;
    return a;
}

} // namespace xw
