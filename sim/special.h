#pragma once
// Register maps of the special-purpose modules: battery monitors and the
// ten-channel analog output modules.
#include <QString>
#include <cstdint>

#include "sim/simulator.h"

namespace xw::sim {

// A battery monitor at `address`: the 24-cell block (0x01FF, 28 registers)
// and the 54-cell block (0x0200, 58 registers) overlap; every register from
// 0x01FF to 0x023D holds a reading, so the battery scan (8 registers from
// 0x0203) finds it. Range registers 0x5006 (24-cell) and 0x17F9 (54-cell)
// hold 200, the baud registers 0x1016 and 0x14F9 hold 3 (9600 bps).
void addBatteryMonitor(Simulator &sim, int address);

// The word the analog output modules want in register 0x0027 before they
// take calibration values; the same default as the program's setting
// "Calibration/EnableWord".
inline constexpr std::uint16_t kAnalogOutputEnableWord = 0x5AA5;

// An analog output module with the model code `model` ("HQAMY1" .. "HQAMY4"):
// outputs 0x0000..0x0009, the enable register 0x0027 (0: calibration locked),
// calibration values 0x0028..0x0031 (5000 each); register 0x0057 holds the
// model code's fifth and sixth characters (the rest of the identity is the caller's).
void addAnalogOutput(Simulator &sim, int address, const QString &model);

} // namespace xw::sim
