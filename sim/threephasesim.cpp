/*
 * Builds a simulated three-phase module. addThreePhaseMeter adds the module, writes the sample map
 * at register 0 and the seven-word block at 300, and installs a 0xCE handler that captures
 * ratedBytes. Each frame the handler gets goes to threePhaseCeReply, which asks
 * threePhaseCeReplyLength for the full reply size, takes off the two CRC bytes and pads a prefix
 * of the request with counting bytes.
 */
#include "sim/threephasesim.h"

namespace xw::sim {

int threePhaseCeReplyLength(const QByteArray &request, int ratedBytes)
{
    // A frame too short to carry the group and command bytes at indexes 2 and 3 is echoed at its
    // own length.
    if (request.size() < 4)
        return int(request.size());
    const auto group = std::uint8_t(request.at(2));
    const auto command = std::uint8_t(request.at(3));
    if (group == 0x2A)
        return 6;
    if (group == 0x0A && command == 0x31)
        return 22;
    if (group == 0x0A && command == 0x30)
        return 16;
    if (group == 0x1A && command == 0x31)
        return ratedBytes;
    if (group == 0x1A)
        return 6;
    return int(request.size());
}

QByteArray threePhaseCeReply(const QByteArray &request, int ratedBytes)
{
    // Example: group 0x0A with command 0x30 gives length 16, so the body is 14 bytes: six request
    // bytes, then the bytes 7 to 14.
    const int body = threePhaseCeReplyLength(request, ratedBytes) - 2;
    QByteArray out = request.left(qMin(6, body));
    for (int k = int(out.size()); k < body; ++k)
        out.append(char(k + 1));
    return out;
}

QList<std::uint16_t> threePhaseSampleRegisters()
{
    // 48 words reach offset 47, the highest one set below; every offset that is not set stays 0.
    QList<std::uint16_t> r(48, 0);
    for (int k = 0; k < 3; ++k) {
        r[k] = 9900;      // voltages: 0.99 of the range
        r[3 + k] = 9950;  // currents
    }
    r[6] = 5000;          // frequency or first power
    for (int k = 7; k < 16; ++k)
        r[k] = 7071;
    r[16] = 0;
    r[17] = 3600;         // energies
    r[31] = 10000;
    r[32] = 10000;
    r[33] = 10000;
    r[47] = 500;
    return r;
}

void addThreePhaseMeter(Simulator &sim, int address, int ratedBytes)
{
    sim.addModule(address);
    sim.setRegisters(address, 0, threePhaseSampleRegisters());
    sim.setRegisters(address, 300, {1, 10, 80, 1, 0, 5, 1});
    sim.setCeHandler(address, [ratedBytes](const QByteArray &request) {
        return threePhaseCeReply(request, ratedBytes);
    });
}

} // namespace xw::sim
