#pragma once
// The single-circuit meters on the simulator: their identity, value block
// and alarm block in the generic register store.
#include <QByteArray>
#include <QString>

namespace xw::sim {

class Simulator;

// A DC meter (DQAKO, DQAKOH) or single-phase meter (DQADI) at `address`: the
// identity block, zeroed values and the alarm block 300..306 with the
// panels' design values (1, 10, 80, 1, 0, 20, 1).
void addMeter(Simulator &sim, int address, const QString &model, int voltageRange, int currentRange);

} // namespace xw::sim

namespace xw::sim {

// The single-phase meter's phase frame: address, 0xCE, 0x1A, 0x40, the CRC of
// those four bytes, the phase code and two more bytes (9 bytes in all).
bool singlePhaseAdjustFrame(const QByteArray &frame);
// A frame a module takes: a valid CRC over all its bytes, or the phase frame
// above.
bool frameAccepted(const QByteArray &frame);

} // namespace xw::sim
