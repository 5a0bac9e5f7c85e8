#pragma once
// The temperature and resistance modules on the simulated bus: register maps
// of the thermocouple and RTD modules, the 16-channel resistance module and the
// resistance/RTD/NTC module with its compensation lock.
#include <QList>
#include <QString>
#include <cstdint>

namespace xw::sim {

class Simulator;

// The words that open and close the compensation registers of the
// resistance/RTD/NTC module (register 0x8000); the program's defaults for the
// settings "Calibration/CompensationUnlock" and "Calibration/CompensationLock".
inline constexpr std::uint16_t kCompensationUnlock = 0x5AA5;
inline constexpr std::uint16_t kCompensationLock = 0x0000;
inline constexpr int kCompensationLockRegister = 0x8000;

// Thermocouple or RTD module ("YX08TI", "YX08TC", "YX16PT", ...): sixteen
// temperatures at 0x0000 (raw words), cold junction at 0x2120 and 0x0040,
// sixteen sensor types at 0x0200 (all `type`), speed at 0x0081.
void addTemperatureModule(Simulator &sim, int address, const QString &model,
                          const QList<std::uint16_t> &temperatures = {}, std::uint16_t coldJunction = 0x00FD,
                          std::uint16_t type = 4, std::uint16_t speed = 2);

// 16-channel resistance module ("YX16R"): sixteen 32-bit values in 0.01 Ω at
// 0x0000 (high word first), range code at 0x0085, speed at 0x0081.
void addResistanceModule(Simulator &sim, int address, const QList<std::int32_t> &values = {},
                         std::uint16_t range = 3, std::uint16_t speed = 1);

// Resistance/RTD/NTC module ("YX08RB", ...): resistances at 0x1240, 16
// temperatures at 0x2000, compensation at 0x02E0, channel types at 0x0200,
// common point 0x0089, segmenting 0x0085, speed 0x0081. The compensation
// registers take writes only while register 0x8000 holds the unlock word.
void addResistanceRtdModule(Simulator &sim, int address, const QString &model = QStringLiteral("YX08RB"));

// For the standalone simulator: sets up a module of this family by its model
// code (identity with ranges 0); false, and nothing changed, for other models.
bool populateTemperatureModule(Simulator &sim, int address, const QString &model);

} // namespace xw::sim
