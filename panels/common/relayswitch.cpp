#include "panels/common/relayswitch.h"

#include "bus/frame.h"

namespace xw {

QByteArray relaySwitchFrame(std::uint8_t address, std::uint16_t reg, bool close)
{
    return writeSingleFrame(address, reg, close ? 0xFF00 : 0x0000);
}

RelaySwitchResult runRelaySwitch(const Exchanger &exchanger, std::uint8_t address, std::uint16_t reg, bool close,
                                 int timeoutMs)
{
    Exchange ex = Exchange::exact(relaySwitchFrame(address, reg, close), 8, timeoutMs);
    ex.flush = false;
    RelaySwitchResult r;
    r.reply = runExchange(exchanger, ex);
    r.confirmed = r.reply.good();
    return r;
}

} // namespace xw
