#pragma once
// Register maps and calibration replies of the alarm and relay-control
// modules: QABY8 (seven relays) and the 24-channel QAFI6 family.
#include <cstdint>
#include <functional>

#include "sim/simulator.h"

namespace xw::sim {

// QABY8 at `address`: measurements 0x0000..0x0019, energies 0x001A..0x0049,
// the relay alarm block 0x012A..0x0147, the relay state code 0x004A. Its
// 0xCE commands answer as the module does: the zero calibration with 38
// bytes, the rated calibration with 217, a channel calibration with 5, and
// the automatic channel calibration (0x1A 0x32 0x00 channel) with 65 bytes
// whose second and third bytes carry `autoReading(channel index)`.
void addAlarmModule7(Simulator &sim, int address,
                     std::function<std::uint16_t(int channelIndex)> autoReading = {});

// A QAFI6 at `address`: voltages 0x0000..0x0017, relay states 0x0018..0x0019,
// alarm delay 0x0061, thresholds and codes 0x0064..0x00AB.
void addAlarmModule24(Simulator &sim, int address);

} // namespace xw::sim
