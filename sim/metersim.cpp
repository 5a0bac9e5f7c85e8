/*
 * Registers single-circuit meters in the generic store and decides which frames a module takes.
 * Every frame must pass frameAccepted before a module sees it.
 */
#include "sim/metersim.h"

#include "bus/crc16.h"
#include "sim/simulator.h"

namespace xw::sim {

void addMeter(Simulator &sim, int address, const QString &model, int voltageRange, int currentRange)
{
    sim.addModule(address);
    sim.setIdentity(address, model, voltageRange, currentRange);
    sim.setRegisters(address, 0, QList<std::uint16_t>(22, 0));
    // The alarm block at 300..306.
    sim.setRegisters(address, 300, {1, 10, 80, 1, 0, 20, 1});
}

} // namespace xw::sim

namespace xw::sim {

bool singlePhaseAdjustFrame(const QByteArray &frame)
{
    // The CRC is checked over the first four bytes only (left(6) takes those four and their two
    // CRC bytes). Bytes 6..8 are not covered.
    return frame.size() == 9 && std::uint8_t(frame.at(1)) == 0xCE && std::uint8_t(frame.at(2)) == 0x1A
        && std::uint8_t(frame.at(3)) == 0x40 && crcValid(frame.left(6));
}

bool frameAccepted(const QByteArray &frame)
{
    return crcValid(frame) || singlePhaseAdjustFrame(frame);
}

} // namespace xw::sim
