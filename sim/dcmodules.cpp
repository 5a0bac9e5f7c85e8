/*
 * Builds the register images of the DC and high-frequency collectors from arithmetic ramps, so
 * every value is deterministic and a test can predict it. Each add* call first writes the identity
 * through setIdentity, which also creates the module. It then writes the family's blocks with
 * setRegisters and the settings one register at a time. Only the isolated collector also installs
 * a 0xCE handler, built by longReplies, for its two long calibration answers.
 */
#include "sim/dcmodules.h"

#include "sim/simulator.h"

namespace xw::sim {

namespace {

// Value i is first + i * step, truncated to 16 bits. For example, ramp(3, 1000, 100) gives 1000,
// 1100, 1200.
QList<std::uint16_t> ramp(int n, std::uint16_t first, std::uint16_t step)
{
    QList<std::uint16_t> out;
    for (int i = 0; i < n; ++i)
        out.append(std::uint16_t(first + i * step));
    return out;
}

// Answers a 0xCE frame whose command bytes (2 and 3) are `a b` with `n`
// counting bytes (01 02 ...), CRC not added; any other frame is echoed.
Simulator::CeHandler longReplies(QList<std::pair<QByteArray, int>> answers)
{
    // The answer table is copied into the handler. Commands are compared on bytes 2 and 3 only, so
    // a request shorter than four bytes matches nothing and is echoed. The counting bytes wrap at
    // 256: the 359-byte reply runs 1..255, 0, 1, ...
    return [answers](const QByteArray &request) {
        for (const auto &[command, n] : answers) {
            if (request.mid(2, 2) == command) {
                QByteArray out;
                for (int i = 1; i <= n; ++i)
                    out.append(char(i & 0xFF));
                return out;
            }
        }
        return request;
    };
}

} // namespace

void addDcCollector32(Simulator &sim, int address, const QString &model, int voltage, int current)
{
    sim.setIdentity(address, model, voltage, current);
    // The same ramp of 32 values, 1000..4100, is written at five starts, each 0x20 apart, so the
    // blocks do not overlap.
    for (int start : {0x0100, 0x0120, 0x0140, 0x0080, 0x0060})
        sim.setRegisters(address, start, ramp(32, 1000, 100));
    sim.setRegister(address, 0x00E9, 0);
    sim.setRegister(address, 0x00EA, 1);
    sim.setRegister(address, 0x00EB, 0);
    sim.setRegister(address, 0x00ED, 0);
    sim.setRegister(address, 0x00EE, 50);
    sim.setRegister(address, 0x00EF, 3);
    sim.setRegister(address, 0x00FF, 0);
}

void addIsolatedDcCollector(Simulator &sim, int address, const QString &model, int voltage, int current)
{
    sim.setIdentity(address, model, voltage, current);
    // The 60 readings 1000..1590 fill 0x0000..0x003B. The 24 values 1..24 at 0x00B0 end at 0x00C7.
    sim.setRegisters(address, 0x0000, ramp(60, 1000, 10));
    sim.setRegisters(address, 0x00B0, ramp(24, 1, 1));
    sim.setRegister(address, 0x00E8, 0);
    sim.setRegister(address, 0x00E4, 0);
    sim.setRegister(address, 0x00E5, 12);
    sim.setRegister(address, 0x00E6, 1);
    sim.setRegister(address, 0x00EE, 10);
    sim.setRegister(address, 0x00EF, 6);
    // The true third argument makes the replies raw. The simulator then adds no CRC, and the
    // replies stay exactly 359 and 358 bytes.
    sim.setCeHandler(address, longReplies({{QByteArray("\x1A\x31", 2), kIsolatedRatedReplyBytes},
                                           {QByteArray("\x1A\x37", 2), kIsolatedZeroReplyBytes}}),
                     true);
}

void addReducedIsolatedDcCollector(Simulator &sim, int address, const QString &model, int voltage, int current)
{
    sim.setIdentity(address, model, voltage, current);
    sim.setRegisters(address, 0x0036, ramp(24, 100, 100));
    sim.setRegisters(address, 0x0000, ramp(12, 1000, 10));
    sim.setRegisters(address, 0x2000, ramp(24, 0x1000, 0x0101));
}

void addDcCollector16(Simulator &sim, int address, const QString &model, int voltage, int current)
{
    sim.setIdentity(address, model, voltage, current);
    sim.setRegisters(address, 0x0000, ramp(16, 1000, 100));
    sim.setRegisters(address, 0x0010, ramp(16, 2000, 100));
    sim.setRegisters(address, 0x0020, ramp(32, 0, 1));
    sim.setRegisters(address, 0x0040, ramp(32, 0, 1));
    // The 16 registers 0x00D7..0x00E6 all hold 1.
    sim.setRegisters(address, 0x00D7, QList<std::uint16_t>(16, 1));
}

void addHighFrequencyCollector(Simulator &sim, int address, const QString &model, int voltage, int current)
{
    sim.setIdentity(address, model, voltage, current);
    // 56 values from 0x0000 end at 0x0037. Then 0x0040..0x0047 hold 5000..5007, 0x0068..0x0077
    // hold 0..15, 0x0108..0x010F hold 400..407, and 0x0110..0x011F hold 300..315.
    sim.setRegisters(address, 0x0000, ramp(56, 100, 10));
    sim.setRegisters(address, 0x0040, ramp(8, 5000, 1));
    sim.setRegisters(address, 0x0068, ramp(16, 0, 1));
    sim.setRegisters(address, 0x0110, ramp(16, 300, 1));
    sim.setRegisters(address, 0x0108, ramp(8, 400, 1));
    sim.setRegister(address, 0x00E8, 2);
    sim.setRegister(address, 0x00E9, 0);
    sim.setRegister(address, 0x00EA, 1);
    sim.setRegister(address, 0x00EB, 0);
    sim.setRegister(address, 0x00ED, 0);
    sim.setRegister(address, 0x00EF, 2);
}

} // namespace xw::sim
