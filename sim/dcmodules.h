#pragma once
// The DC acquisition and high-frequency modules on the simulator: their
// identity, a plausible register image (readings and the settings block) and
// the answers to their calibration frames.
#include <QString>

namespace xw::sim {

class Simulator;

// 32-channel collector (QAKY/QAGU): readings in every read mode, settings
// 0x00E9..0x00EF and the AD status at 0x00FF.
void addDcCollector32(Simulator &sim, int address, const QString &model = QStringLiteral("QAGU21"),
                      int voltage = 250, int current = 250);
// 12-channel isolated DC collector (QABI): five 12-register blocks, the fine
// voltages at 0x00B0 and the settings at 0x00E4..0x00EF; its calibration
// frames 1A 31 and 1A 37 are answered with 359 and 358 bytes.
void addIsolatedDcCollector(Simulator &sim, int address, const QString &model = QStringLiteral("QABI11"),
                            int voltage = 5, int current = 5);
// The long answers of the isolated collector's calibration frames.
inline constexpr int kIsolatedRatedReplyBytes = 359;
inline constexpr int kIsolatedZeroReplyBytes = 358;
// Reduced isolated collector (QAMA): polarity block, values and raw AD values.
void addReducedIsolatedDcCollector(Simulator &sim, int address, const QString &model = QStringLiteral("QAMA11"),
                                   int voltage = 5, int current = 5);
// 16-channel DC collector (QAME): values, maxima, fine values, polarity and gains.
void addDcCollector16(Simulator &sim, int address, const QString &model = QStringLiteral("QAME11"),
                      int voltage = 5, int current = 5);
// 8-channel high-frequency collector (QABE): measurement blocks and six settings.
void addHighFrequencyCollector(Simulator &sim, int address, const QString &model = QStringLiteral("QABE11"),
                               int voltage = 250, int current = 5);

} // namespace xw::sim
