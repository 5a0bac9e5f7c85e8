/*
 * Fills the simulator's register store for the two alarm-module families. For the seven-relay
 * family it also installs a 0xCE handler that picks the reply length from the request's group byte
 * (2) and command byte (3). Each of those replies is built by counted(), so a test can tell the
 * reply lengths apart by their content as well as by their size.
 */
#include "sim/alarm.h"

#include <QByteArray>
#include <QList>

namespace xw::sim {

namespace {

// Byte 0 is the address, then i for i = 1 .. bodyLength - 1. For example, counted(a, 3) is a 01
// 02, which is three bytes. A bodyLength below 2 yields the address byte alone.
QByteArray counted(std::uint8_t address, int bodyLength)
{
    QByteArray b;
    b.append(char(address));
    for (int i = 1; i < bodyLength; ++i)
        b.append(char(i));
    return b;
}

} // namespace

void addAlarmModule7(Simulator &sim, int address, std::function<std::uint16_t(int)> autoReading)
{
    sim.addModule(address);
    QList<std::uint16_t> values;
    // 0x4A readings (0x0000..0x0049) of 100, 101, ...; register 0x0049 holds 173.
    for (int r = 0; r < 0x4A; ++r)
        values << std::uint16_t(100 + r);
    sim.setRegisters(address, 0x0000, values);
    sim.setRegister(address, 0x004A, 0x0500);
    sim.setRegisters(address, 0x012A, {3, 10});
    // Seven relays, r = 1..7, each with one value in four 7-register blocks. Relay 1 uses 0x012C,
    // 0x0133, 0x013A and 0x0141; relay 7 ends the block at 0x0147.
    for (int r = 1; r <= 7; ++r) {
        sim.setRegister(address, 0x012B + r, std::uint16_t(10 + r));  // alarm parameter
        sim.setRegister(address, 0x0132 + r, std::uint16_t(100 + r)); // threshold 1
        sim.setRegister(address, 0x0139 + r, std::uint16_t(20 + r));  // threshold 2
        sim.setRegister(address, 0x0140 + r, std::uint16_t(r % 5));   // function code
    }
    // The handler captures address and autoReading by value, so it outlives this call. byte()
    // reads past the end of the request as 0, so a short request still selects a reply.
    sim.setCeHandler(address, [address, autoReading](const QByteArray &req) -> QByteArray {
        const auto a = std::uint8_t(address);
        auto byte = [&req](int i) { return i < req.size() ? std::uint8_t(req.at(i)) : std::uint8_t(0); };
        const std::uint8_t group = byte(2), command = byte(3);
        if (group == 0x0A)
            return counted(a, 36); // 38 with the CRC
        if (group == 0x1A && command == 0x31)
            return counted(a, 215); // 217
        // Only an 8-byte request with byte 4 zero is the automatic calibration. Byte 5 is the
        // channel index. The 16-bit result is written big-endian over bytes 1 and 2 of the
        // counting reply. Without autoReading both bytes are 0.
        if (group == 0x1A && command == 0x32 && req.size() == 8 && byte(4) == 0) {
            QByteArray b = counted(a, 63); // 65
            const std::uint16_t v = autoReading ? autoReading(byte(5)) : 0;
            b[1] = char(v >> 8);
            b[2] = char(v & 0xFF);
            return b;
        }
        // Every other group or command, including 0x1A 0x32 with another length or a nonzero byte
        // 4, ends here.
        return counted(a, 3); // 5: a channel calibration
    });
}

// No 0xCE handler is installed, so the simulator echoes calibration frames sent to this module.
void addAlarmModule24(Simulator &sim, int address)
{
    sim.addModule(address);
    QList<std::uint16_t> volts;
    // Channel c (0-based) reads 1000 * (c + 1), which runs from 1000 to 24000.
    for (int c = 0; c < 24; ++c)
        volts << std::uint16_t(1000 * (c + 1));
    sim.setRegisters(address, 0x0000, volts);
    sim.setRegisters(address, 0x0018, {0x1234, 0x5678});
    sim.setRegister(address, 0x0061, 5);
    // Three 24-register blocks for c = 1..24: thresholds 1 at 0x0064..0x007B, codes at
    // 0x007C..0x0093, and thresholds 2 at 0x0094..0x00AB. The codes cycle 1, 2, 3, 4, 0.
    for (int c = 1; c <= 24; ++c) {
        sim.setRegister(address, 0x0063 + c, std::uint16_t(40 + c)); // threshold 1
        sim.setRegister(address, 0x007B + c, std::uint16_t(c % 5));  // function code
        sim.setRegister(address, 0x0093 + c, std::uint16_t(10 + c)); // threshold 2
    }
}

} // namespace xw::sim
