#pragma once
// Decoding and checked values of the single-circuit meters, as plain
// functions: reply bytes and range numbers in, box texts out; box texts in,
// register values (or a refusal) out.
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <cstdint>
#include <optional>

namespace xw::meter {

// --- the DC meters' value block (registers 0..8) ---

// Texts of Text3(1)..Text3(5) (voltage, current, power, forward and reverse
// energy) from a good 23-byte reply. `fine`: the high-precision form (sign and
// magnitude / 50000, energies with three decimals) instead of two's
// complement / 10000. V and I are the numbers in the range boxes.
QMap<int, QString> dcMeterTexts(const QByteArray &reply, double V, double I, bool fine);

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

// --- the alarm block (registers 300..) ---

// Texts of Text7(0).. from a good alarm-block reply: each register's low 15
// bits as a decimal number.
QList<QString> alarmTexts(const QByteArray &reply, int registers);

// A field of the alarm-block write: its register, the box it comes from,
// its name in messages and its width.
struct AlarmField {
    int reg;        // 300..305
    int box;        // Text7 index
    QString name;   // "报警参数", ...
    bool word;      // a 16-bit word (else one byte)
};
// The five fields "参数设置" writes, in order: 300, 301, 302, 303, 305.
const QList<AlarmField> &alarmFields();

// A typed value sent in a register: a number, rounded half to even, within
// 0..maxValue. nullopt otherwise, with the message naming the limit.
std::optional<std::uint16_t> checkedRegisterValue(const QString &text, const QString &name,
                                                  int maxValue, QString *refusal);

// The relay pulse word: 62580 gives 0xFF00, otherwise the value itself
// (0..65535, rounded half to even). nullopt with the message otherwise.
std::optional<std::uint16_t> pulseWord(const QString &text, QString *refusal);

} // namespace xw::meter
