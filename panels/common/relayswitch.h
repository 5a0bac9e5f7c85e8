#pragma once
// RelaySwitch: function 6 writing one relay register of a module, 0xFF00 to
// close the relay and 0x0000 to open it; the module answers with an echo of
// the request (8 bytes). Which register drives which relay belongs to the
// module family: a RelayBank names the register of relay 1 and how many
// relays follow it, so that a relay number can never address another
// register.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>

#include "bus/bus.h"
#include "panels/common/identitywrites.h"

class QWidget;

namespace xw {

enum : std::uint16_t {
    RelayCloseValue = 0xFF00,
    RelayOpenValue = 0x0000,
};

struct RelayBank {
    std::uint16_t firstRegister = 0; // register of relay 1
    int relays = 0;                  // relays 1 .. relays

    // The register of a relay; nullopt outside 1 .. relays.
    std::optional<std::uint16_t> registerOf(int relay) const;

    // The electrical-safety monitors: relay 1 at 0x0130 (304), relay 2 at 0x0131.
    static RelayBank safetyMonitor() { return {0x0130, 2}; }
    // The alarm and relay-control module QABY8: relays 1 to 7 at 0x0148 to 0x014E.
    static RelayBank alarm7() { return {0x0148, 7}; }
    // The 24-channel alarm modules: relays 1 to 24 at 0x00C8 to 0x00DF.
    static RelayBank alarm24() { return {0x00C8, 24}; }
};

// address, 0x06, register, 0xFF 0x00 (close) or 0x00 0x00 (open), CRC.
QByteArray relaySwitchFrame(std::uint8_t address, std::uint16_t reg, bool close);

// The exchange of a relay write: an 8-byte echo awaited within timeoutMs,
// judged by the bus's checks of a function-6 reply.
Exchange relaySwitchExchange(const QByteArray &frame, int timeoutMs);

// A write whose result a caption shows: the write counts as done only when the
// module confirmed it with a good 8-byte echo, awaited without emptying the
// receive buffer first.
struct RelaySwitchResult {
    bool confirmed = false; // a good 8-byte echo came
    Reply reply;            // what came back
};
RelaySwitchResult runRelaySwitch(const Exchanger &exchanger, std::uint8_t address, std::uint16_t reg, bool close,
                                 int timeoutMs = 200);

// A relay number typed into a box: it must be a number, is rounded half to
// even, and must then name one of the bank's relays. Otherwise a hint (title
// "提示") names the limits and nullopt is returned: send nothing.
std::optional<int> checkedRelay(const QString &text, const RelayBank &bank, QWidget *parent = nullptr);
QString relayNumberText(int relays); // the hint's text

} // namespace xw
