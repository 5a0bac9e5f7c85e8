#pragma once
// Three-phase meters on the simulated bus: a register map with a value in
// every register that the three-phase panels show (measurements from register
// 0, line voltages at 31, second frequency at 47, the alarm block at 300) and
// the answers to their 0xCE calibration frames with the meters' reply lengths.
#include <QByteArray>
#include <QList>
#include <cstdint>

#include "sim/simulator.h"

namespace xw::sim {

// Length of the meters' reply to a 0xCE frame (CRC included): gain (1A code),
// phase (2A) and initial phase 6; voltage zero (0A 31) 22; zero (0A 30) 16;
// rated (1A 31) `ratedBytes`. Other 0xCE frames are echoed.
int threePhaseCeReplyLength(const QByteArray &request, int ratedBytes = 16);
// The reply body (the CRC is added by the simulator): up to six of the
// request's first bytes, then counting bytes up to the length.
QByteArray threePhaseCeReply(const QByteArray &request, int ratedBytes = 16);

// The registers of a module at 250 V / 5 A near full scale (for tests that
// only need values in every box); returns them from register 0.
QList<std::uint16_t> threePhaseSampleRegisters();

// Adds the module with the sample map, the alarm block (1, 10, 80, 1, 0, 5, 1)
// and the calibration answers.
void addThreePhaseMeter(Simulator &sim, int address, int ratedBytes = 16);

} // namespace xw::sim
