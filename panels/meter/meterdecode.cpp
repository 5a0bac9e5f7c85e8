/*
 * Turns read replies of the single-circuit meters into box texts keyed by Text3 index. dataOf
 * strips the three header bytes, the hi/lo helpers read registers high byte first, and each text
 * builder scales the raw values by the voltage range V and current range I. The widest-text
 * functions pass the same builders to widestDecoded. voltagePoint and currentPoint pick the
 * linearity check point for a reading's ratio to its range.
 */
#include "panels/meter/meterdecode.h"

#include <cmath>

#include "panels/common/decoding.h"
#include "panels/common/numbers.h"
#include "panels/common/widestvalues.h"

namespace xw::meter {

namespace {

// Byte i of the data (after address, function and count), 0 when absent.
std::uint8_t dataByte(const QByteArray &data, int i)
{
    // Any index outside the data yields 0, so a short reply decodes its missing registers as zero
    // instead of reading past the end.
    return i >= 0 && i < data.size() ? std::uint8_t(data.at(i)) : 0;
}

// Register r of a block of data bytes, high byte first.
std::uint8_t hi(const QByteArray &data, int r) { return dataByte(data, 2 * r); }
std::uint8_t lo(const QByteArray &data, int r) { return dataByte(data, 2 * r + 1); }

SignedValue signedAt(const QByteArray &data, int r)
{
    return signedWord(hi(data, r), lo(data, r));
}

SignedValue signMagnitudeAt(const QByteArray &data, int r)
{
    return signMagnitude15(hi(data, r), lo(data, r));
}

SignedValue signMagnitude31At(const QByteArray &data, int r)
{
    return signMagnitude31(hi(data, r), lo(data, r), hi(data, r + 1), lo(data, r + 1));
}

std::uint32_t value32At(const QByteArray &data, int r)
{
    return value32(hi(data, r), lo(data, r), hi(data, r + 1), lo(data, r + 1));
}

// The sign character followed by the scaled magnitude ("+12.5000", "-0.0300").
QString signedText(const SignedValue &v, double scaled, int decimals)
{
    return v.sign + fixed(scaled, decimals);
}

// The registers of the DC meters' and the single-phase meter's value blocks.
constexpr int kDcMeterRegisters = 9;
constexpr int kSinglePhaseRegisters = 0x16;

QByteArray dataOf(const QByteArray &reply)
{
    // The byte at index 2 gives the data length: a 23-byte reply with count 18 keeps 18 bytes
    // (nine registers) and drops the last two. A reply of three bytes or fewer gives no data, so
    // every register reads 0.
    return reply.size() > 3 ? reply.mid(3, std::uint8_t(reply.at(2))) : QByteArray();
}

} // namespace

QMap<int, QString> dcMeterTexts(const QByteArray &reply, double V, double I, bool fine)
{
    const QByteArray d = dataOf(reply);
    QMap<int, QString> out;
    if (fine) {
        const SignedValue u = signMagnitudeAt(d, 0), i = signMagnitudeAt(d, 1), p = signMagnitudeAt(d, 2);
        // Sign and magnitude over 50000 of the range: magnitude 25000 at V = 500 gives +250.0000.
        out[1] = signedText(u, u.magnitude / 50000.0 * V, 4);
        out[2] = signedText(i, i.magnitude / 50000.0 * I, 4);
        out[3] = signedText(p, p.magnitude / 50000.0 * V * I, 4);
    } else {
        const SignedValue u = signedAt(d, 0), i = signedAt(d, 1), p = signedAt(d, 2);
        out[1] = signedText(u, u.magnitude * V / 10000, 4);
        out[2] = signedText(i, i.magnitude * I / 10000, 4);
        out[3] = signedText(p, p.magnitude * V * I / 10000, 4);
    }
    const int energyDecimals = fine ? 3 : 4;
    const SignedValue forward = signMagnitude31At(d, 3), reverse = signMagnitude31At(d, 5);
    // Energies sit in registers 3-4 and 5-6: magnitude 36000 at V = 10, I = 10 gives 36000 * 100 /
    // 1000 / 3600 = 1.
    out[4] = signedText(forward, forward.magnitude * V * I / 1000 / 3600, energyDecimals);
    out[5] = signedText(reverse, reverse.magnitude * V * I / 1000 / 3600, energyDecimals);
    return out;
}

QMap<int, QStringList> dcMeterWidestTexts(double V, double I, bool fine)
{
    return widestDecoded(kDcMeterRegisters, [&](const QByteArray &data) {
        return dcMeterTexts(replyAround(data), V, I, fine);
    });
}

namespace {

// A negative ratio above -1 counts by its magnitude; -1 or less picks the
// zero point (it lies in no band).
double bandRatio(double ratio)
{
    // For example, -0.5 becomes 0.5 and picks the 50 point, while -1 stays -1 and falls through to
    // the zero point.
    return ratio < 0 && ratio > -1 ? -ratio : ratio;
}

bool within(double r, double from, double below)
{
    return r >= from && r < below;
}

} // namespace

CheckPoint voltagePoint(double ratio)
{
    const double r = bandRatio(ratio);
    // Bands are tried in order and leave gaps; a ratio of 0.8 lies in none of them and gets the
    // zero point.
    if (within(r, 0.5, 0.7))
        return {1, 50};
    if (within(r, 0.1, 0.3))
        return {2, 20};
    if (within(r, 0.9, 2))
        return {0, 100};
    return {3, 0};
}

CheckPoint currentPoint(double ratio)
{
    const double r = bandRatio(ratio);
    // Each band hugs its nominal value: 0.7 gives entry 1 (70 per cent), while 0.6 lies between
    // bands and gets entry 6.
    if (within(r, 0.68, 0.73))
        return {1, 70};
    if (within(r, 0.48, 0.53))
        return {2, 50};
    if (within(r, 0.18, 0.23))
        return {3, 20};
    if (within(r, 0.08, 0.13))
        return {4, 10};
    if (within(r, 0.04, 0.06))
        return {5, 5};
    if (within(r, 0.98, 2))
        return {0, 100};
    return {6, 0};
}

double currentTolerancePercent(const CheckPoint &p)
{
    return p.point == 10 ? 0.6 : 0.9;
}

bool outOfTolerance(double value, double expected, double tolerance)
{
    return value < expected - tolerance || value > expected + tolerance;
}

QMap<int, QString> singlePhaseTexts(const QByteArray &reply, double V, double I)
{
    const QByteArray d = dataOf(reply);
    QMap<int, QString> out;
    out[0] = numberText(unsignedWord(hi(d, 0), lo(d, 0)) * V / 10000);
    out[1] = numberText(unsignedWord(hi(d, 1), lo(d, 1)) * I / 10000);
    const auto power = [&](int r) {
        const SignedValue v = signedAt(d, r);
        return signedText(v, v.magnitude * V * I / 10000, 4);
    };
    out[2] = power(2);
    out[3] = power(3);
    const SignedValue pf = signedAt(d, 4);
    out[4] = signedText(pf, pf.magnitude / 10000.0, 4);
    // Register 5 is unsigned and divided by 100, so 5000 becomes 50.
    out[5] = numberText((hi(d, 5) * 256 + lo(d, 5)) / 100.0);
    for (int box = 10; box <= 13; ++box)
        out[box] = power(box + 4); // registers 0x0E..0x11
    return out;
}

QMap<int, QString> singlePhaseEnergies(const QByteArray &data, double V, double I)
{
    QMap<int, QString> out;
    // Four unsigned 32-bit counts at registers 6, 8, 10 and 12 fill boxes 6..9; they are read
    // straight from the data bytes, not from a reply.
    for (int k = 0; k < 4; ++k)
        out[6 + k] = fixed4(value32At(data, 6 + 2 * k) * V * I / 1000 / 3600);
    return out;
}

QMap<int, QStringList> singlePhaseWidestTexts(double V, double I)
{
    return widestDecoded(kSinglePhaseRegisters, [&](const QByteArray &data) {
        QMap<int, QString> texts = singlePhaseTexts(replyAround(data), V, I);
        // The energy keys 6..9 do not collide with the keys 0..5 and 10..13 of the other texts.
        texts.insert(singlePhaseEnergies(data, V, I));
        return texts;
    });
}

} // namespace xw::meter
