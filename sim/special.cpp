/*
 * Seeds a simulated battery monitor and analog output module with fixed register values through
 * the Simulator setters; neither function writes the identity block.
 */
#include "sim/special.h"

#include <QByteArray>
#include <QList>

namespace xw::sim {

void addBatteryMonitor(Simulator &sim, int address)
{
    sim.addModule(address);
    QList<std::uint16_t> values;
    // Temperatures and pack values first, then cells of about 3.3 V.
    values << 2500 << 5000 << 1234 << 2600;
    // The four values above land at 0x01FF..0x0202, so cell register r gets 3300 plus its offset
    // from 0x0203, for example 3300 at 0x0203 and 3358 at 0x023D.
    for (int r = 0x0203; r <= 0x023D; ++r)
        values << std::uint16_t(3300 + (r - 0x0203));
    sim.setRegisters(address, 0x01FF, values);
    sim.setRegister(address, 0x5006, 200);
    sim.setRegister(address, 0x17F9, 200);
    sim.setRegister(address, 0x1016, 3);
    sim.setRegister(address, 0x14F9, 3);
}

void addAnalogOutput(Simulator &sim, int address, const QString &model)
{
    sim.addModule(address);
    // Padding with NUL bytes keeps at(4) and at(5) valid for codes shorter than six; "HQAMY1" puts
    // 'Y' in the high byte and '1' in the low byte.
    const QByteArray code = model.toLatin1().leftJustified(6, '\0');
    sim.setRegister(address, 0x0057, std::uint16_t(std::uint8_t(code.at(4)) << 8 | std::uint8_t(code.at(5))));
    QList<std::uint16_t> outputs;
    for (int i = 0; i < 10; ++i)
        outputs << std::uint16_t(1000 * (i + 1));
    sim.setRegisters(address, 0x0000, outputs);
    sim.setRegister(address, 0x0027, 0);
    sim.setRegisters(address, 0x0028, QList<std::uint16_t>(10, 5000));
}

} // namespace xw::sim
