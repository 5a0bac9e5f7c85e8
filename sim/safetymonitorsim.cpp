/*
 * Answers the safety monitor's 0xCE frames. A request with 0xAA 0x55 at bytes 2 and 3 gets
 * counting bytes, their number chosen by byte 4. Any other request gets its first four bytes
 * passed to rawFrame. The handler is installed raw, so the simulator adds nothing.
 */
#include "sim/safetymonitorsim.h"

#include "bus/frame.h"

namespace xw::sim {

namespace {

// counting(3) is 01 02 03, and n of 0 gives an empty reply.
QByteArray counting(int n)
{
    QByteArray out;
    for (int k = 1; k <= n; ++k)
        out.append(char(k));
    return out;
}

} // namespace

QByteArray safetyMonitorCeReply(const QByteArray &request)
{
    // A request shorter than five bytes takes the gain branch.
    if (request.size() >= 5 && std::uint8_t(request.at(2)) == 0xAA && std::uint8_t(request.at(3)) == 0x55) {
        switch (std::uint8_t(request.at(4))) {
        case 0x00:
        case 0x01:
            return counting(3);
        case 0x55:
            return counting(24);
        case 0xAA:
            return counting(80);
        default:
            return counting(1);
        }
    }
    // The gain calibration: the first four request bytes and the CRC.
    return rawFrame(request.left(4));
}

void addSafetyMonitor(Simulator &sim, int address)
{
    sim.addModule(address);
    QList<std::uint16_t> regs;
    for (int r = 0; r < 69; ++r)
        regs.append(std::uint16_t(r));
    sim.setRegisters(address, 0, regs);
    sim.setCeHandler(address, [](const QByteArray &request) { return safetyMonitorCeReply(request); }, true);
}

} // namespace xw::sim
