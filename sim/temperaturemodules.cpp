/*
 * Builds the register maps of three temperature and resistance module families by calling
 * Simulator setters, filling each channel from the caller's list or a per-channel default.
 * populateTemperatureModule picks a builder by exact model code. Only the resistance/RTD/NTC
 * builder installs a write guard, which ties its compensation registers to the lock register.
 */
#include "sim/temperaturemodules.h"

#include <QStringList>

#include "sim/simulator.h"

namespace xw::sim {

void addTemperatureModule(Simulator &sim, int address, const QString &model,
                          const QList<std::uint16_t> &temperatures, std::uint16_t coldJunction,
                          std::uint16_t type, std::uint16_t speed)
{
    sim.addModule(address);
    sim.setIdentity(address, model, 0, 0);
    // Missing entries default to 200 + n, so an empty list gives 200..215; entries past the
    // sixteenth are ignored.
    for (int n = 0; n < 16; ++n)
        sim.setRegister(address, n, temperatures.value(n, std::uint16_t(200 + n)));
    sim.setRegister(address, 0x2120, coldJunction);
    sim.setRegister(address, 0x0040, coldJunction);
    for (int n = 0; n < 16; ++n)
        sim.setRegister(address, 0x0200 + n, type);
    sim.setRegister(address, 0x0081, speed);
}

void addResistanceModule(Simulator &sim, int address, const QList<std::int32_t> &values,
                         std::uint16_t range, std::uint16_t speed)
{
    sim.addModule(address);
    sim.setIdentity(address, QStringLiteral("YX16R"), 0, 0);
    for (int n = 0; n < 16; ++n) {
        // The default 10000 * (n + 1) is 100.00 Ω steps; n = 7 gives 80000 = 0x13880, stored as
        // high word 1 and low word 0x3880.
        const auto v = std::uint32_t(values.value(n, 10000 * (n + 1)));
        sim.setRegister(address, 2 * n, std::uint16_t(v >> 16));
        sim.setRegister(address, 2 * n + 1, std::uint16_t(v & 0xFFFF));
    }
    sim.setRegister(address, 0x0085, range);
    sim.setRegister(address, 0x0081, speed);
}

void addResistanceRtdModule(Simulator &sim, int address, const QString &model)
{
    sim.addModule(address);
    sim.setIdentity(address, model, 0, 0);
    for (int n = 0; n < 8; ++n) {
        const std::uint32_t v = 10000u * std::uint32_t(n + 1); // (n + 1) x 100 ohms
        sim.setRegister(address, 0x1240 + 2 * n, std::uint16_t(v >> 16));
        sim.setRegister(address, 0x1241 + 2 * n, std::uint16_t(v & 0xFFFF));
    }
    // Sixteen temperatures (230..245) are written, although only eight resistances are.
    for (int n = 0; n < 16; ++n)
        sim.setRegister(address, 0x2000 + n, std::uint16_t(230 + n));
    for (int n = 0; n < 8; ++n) {
        sim.setRegister(address, 0x02E0 + n, 0);
        sim.setRegister(address, 0x0200 + n, 9); // PT100
    }
    sim.setRegister(address, 0x0089, 0);
    sim.setRegister(address, 0x0085, 1);
    sim.setRegister(address, 0x0081, 3);
    // Starting at the lock word means compensation writes are refused until a test writes
    // kCompensationUnlock to 0x8000.
    sim.setRegister(address, kCompensationLockRegister, kCompensationLock);
    // The guard sees the registers before the write, so one function-16 request that sets 0x8000
    // and a compensation register is still refused. An absent 0x8000 counts as locked.
    sim.setWriteGuard(address, [](const QHash<int, std::uint16_t> &regs, int reg, std::uint16_t) {
        if (reg < 0x02E0 || reg > 0x02E7)
            return true;
        return regs.value(kCompensationLockRegister, kCompensationLock) == kCompensationUnlock;
    });
}

bool populateTemperatureModule(Simulator &sim, int address, const QString &model)
{
    // Unknown models return false before any setter runs; YX16R uses the builder's own identity
    // and default values.
    if (model == QLatin1String("YX16R")) {
        addResistanceModule(sim, address);
    } else if (QStringList{"YX08R", "YX08RB", "X08NTC", "YX08RP", "YX04RI"}.contains(model)) {
        addResistanceRtdModule(sim, address, model);
    } else if (QStringList{"YX08TI", "YX08TC", "YX16TC", "YX08PT", "YX16PT"}.contains(model)) {
        addTemperatureModule(sim, address, model);
    } else {
        return false;
    }
    return true;
}

} // namespace xw::sim
