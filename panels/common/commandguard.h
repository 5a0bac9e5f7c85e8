#pragma once
// The checks before a command clicked on a panel goes on the wire.
#include <cstdint>
#include <optional>

#include "panels/common/identitywrites.h"
#include "panels/common/portguard.h"

namespace xw {

class PanelBase;

// The module address for a command clicked on the panel, or nullopt when the
// command must not start: another command of the panel still waits (one at a
// time), modAddress is no bus address (told in a box), or the port is closed
// (told in Text4, refuseOnClosedPort).
std::optional<std::uint8_t> commandAddress(PanelBase &panel);

// The two range boxes of a panel's range write, checked (refusal shown), or
// nullopt; also nullopt (told in Text4) when the port is closed.
std::optional<RangeValues> rangeWriteValues(PanelBase &panel, const QString &voltageText,
                                            const QString &currentText);

} // namespace xw
