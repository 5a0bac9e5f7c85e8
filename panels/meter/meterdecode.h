#pragma once
// Decoding and checked values of the single-circuit meters, as plain
// functions: reply bytes and range numbers in, box texts out; box texts in,
// register values (or a refusal) out.
#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <cstdint>

namespace xw::meter {

// --- the DC meters' value block (registers 0..8) ---

// Texts of Text3(1)..Text3(5) (voltage, current, power, forward and reverse
// energy) from a good 23-byte reply. `fine`: the high-precision form (sign and
// magnitude / 50000, energies with three decimals) instead of two's
// complement / 10000. V and I are the numbers in the range boxes.
QMap<int, QString> dcMeterTexts(const QByteArray &reply, double V, double I, bool fine);
// The widest texts of Text3(1)..(5) at these ranges, through dcMeterTexts.
QMap<int, QStringList> dcMeterWidestTexts(double V, double I, bool fine);

// The high-precision meter's data check: the linearity point chosen from a
// reading's ratio to its range, and whether the reading is within tolerance.
struct CheckPoint {
    int entry = 0;    // index in the point list
    double point = 0; // per cent of the range
};
CheckPoint voltagePoint(double ratio);     // list 100, 50, 20, 0
CheckPoint currentPoint(double ratio);     // list 100, 70, 50, 20, 10, 5, 0
// The current tolerance in per cent of the range at a current point.
double currentTolerancePercent(const CheckPoint &p);
// True when value lies outside expected +- tolerance.
bool outOfTolerance(double value, double expected, double tolerance);

// --- the single-phase meter's value block (registers 0..0x15) ---

// Texts of Text3(0)..(5) and (10)..(13) from a good 49-byte reply.
QMap<int, QString> singlePhaseTexts(const QByteArray &reply, double V, double I);
// Texts of the energies Text3(6)..(9) from the 44 kept data bytes.
QMap<int, QString> singlePhaseEnergies(const QByteArray &data, double V, double I);
// The widest texts of Text3(0)..(13) at these ranges, through the two above.
QMap<int, QStringList> singlePhaseWidestTexts(double V, double I);

} // namespace xw::meter
