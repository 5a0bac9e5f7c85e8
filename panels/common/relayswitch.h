#pragma once
// RelaySwitch: the relay command of the modules with relays. Function 6 to
// one relay's register, 0xFF00 to close the relay or 0x0000 to open it; the
// module answers with an 8-byte echo. Which register drives which relay is
// the module family's (safety monitors: 0x0130 relay 1, 0x0131 relay 2).
//
// The write counts as done only when the module confirmed it with a good
// 8-byte reply; a panel that shows the relay's state in a caption changes the
// caption only then.
#include <QByteArray>
#include <cstdint>

#include "panels/common/identitywrites.h"

namespace xw {

QByteArray relaySwitchFrame(std::uint8_t address, std::uint16_t reg, bool close);

struct RelaySwitchResult {
    bool confirmed = false; // a good 8-byte echo came
    Reply reply;            // what came back
};

// Sends the write to the module at `address` and waits up to `timeoutMs`.
RelaySwitchResult runRelaySwitch(const Exchanger &exchanger, std::uint8_t address, std::uint16_t reg, bool close,
                                 int timeoutMs = 200);

} // namespace xw
