#pragma once
// Electrical-safety monitors on the simulated bus: the 0xAA 0x55 calibration
// family answered with the monitors' reply lengths (one byte for a single
// temperature input, three for all four, 24 for the zero-sequence current, 80
// for the all-rated calibration; no CRC is added to these), and the gain
// calibration (0x1A) answered with six bytes.
#include <QByteArray>

#include "sim/simulator.h"

namespace xw::sim {

// The whole reply (as it goes on the line) to a 0xCE request.
QByteArray safetyMonitorCeReply(const QByteArray &request);

// Adds the module: registers 0..68 hold their own numbers (register r = r),
// the calibration answers are installed.
void addSafetyMonitor(Simulator &sim, int address);

} // namespace xw::sim
