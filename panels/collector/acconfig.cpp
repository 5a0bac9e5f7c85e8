/*
 * Builds the four AC collector panel descriptions and decodes their poll replies. Each make
 * function fills an AcConfig through addRun, which keeps values, boxes and labels in step, and
 * addRowsOfFour, which lays the boxes out; acConfig hands out one shared copy per panel. acDecode
 * turns one reply to one read block into box texts, choosing a scale and format per value kind
 * and, for inputs, range A or B through acInputUsesRangeB. acWidestTexts runs the same decoder
 * over generated replies for both blocks and both regroup states, and acRatedDump formats the
 * rated-calibration reply.
 */
#include "panels/collector/acconfig.h"

#include "panels/common/decoding.h"
#include "panels/common/widestvalues.h"
#include "panels/common/numbers.h"

namespace xw {

namespace {

// These become the blocks' errorText: readA always takes kReadError, while readB takes the energy
// or the harmonic text according to the panel.
const QString kReadError = QStringLiteral("Error! 通讯错误 ");
const QString kEnergyReadError = QStringLiteral("Error! 电量读取通讯错误 ");
const QString kHarmonicReadError = QStringLiteral("Error! 谐波读取通讯错误 ");

// Adds `count` consecutive values: registers from `reg` (step `regStep`), boxes
// from `box`, with labels prefix + n + suffix for n = 1..count.
void addRun(AcConfig &c, AcKind kind, int reg, int regStep, int box, int count,
            const QString &prefix, const QString &suffix, bool inputs = false)
{
    // Example: addRun(c, Energy, 28, 2, 35, 6, ...) gives registers 28, 30 ... 38 in boxes 35 to
    // 40, and the step of 2 leaves room for each pair's low register. Only inputs get a 1-based
    // input number, which acInputUsesRangeB needs; other kinds keep 0.
    for (int i = 0; i < count; ++i) {
        AcValue v{reg + i * regStep, box + i, kind, inputs ? i + 1 : 0};
        c.values.append(v);
        c.boxes.append(box + i);
        c.labels.insert(box + i, prefix + QString::number(i + 1) + suffix);
    }
}

// Rows of four over the boxes first..last.
void addRowsOfFour(AcConfig &c, int first, int last)
{
    // A last row shorter than four holds whatever boxes remain.
    for (int b = first; b <= last; b += 4) {
        QList<int> row;
        for (int k = b; k < b + 4 && k <= last; ++k)
            row.append(k);
        c.rows.append(row);
    }
}

AcConfig makeDQADE3()
{
    AcConfig c;
    c.id = AcPanel::DQADE3;
    c.panel = QStringLiteral("DQADE3");
    c.caption = QStringLiteral("XW-QADE3 8路交流产品测试窗口");
    // readA covers registers 0 to 27 (inputs, frequencies, active, power factor, reactive); readB
    // starts at 28, and its 24 registers hold the twelve two-register energies 28 to 51.
    c.readA = {0x0000, 28, kReadError};
    c.readB = {0x001C, 24, kEnergyReadError};
    // Box 0 is the hint box: it is listed among the boxes but no value maps to it.
    c.boxes.append(0);
    addRun(c, AcKind::Input, 0, 1, 1, 8, QString(), QStringLiteral("路:"), true);
    c.values.append({8, 9, AcKind::Frequency});
    c.values.append({9, 10, AcKind::Frequency});
    c.boxes << 9 << 10;
    c.labels.insert(9, QStringLiteral("AD1频率:"));
    c.labels.insert(10, QStringLiteral("AD2频率:"));
    // Each six-channel run starts eight boxes after the previous one, so boxes 17, 18, 25, 26, 33,
    // 34, 41 and 42 have no value.
    addRun(c, AcKind::Power, 10, 1, 11, 6, QString(), QStringLiteral("路有功:"));
    addRun(c, AcKind::PowerFactor, 16, 1, 19, 6, QStringLiteral("COS"), QStringLiteral(":"));
    addRun(c, AcKind::Power, 22, 1, 27, 6, QString(), QStringLiteral("路无功:"));
    addRun(c, AcKind::Energy, 28, 2, 35, 6, QStringLiteral("KWh"), QStringLiteral(":"));
    addRun(c, AcKind::Energy, 40, 2, 43, 6, QStringLiteral("-KWh"), QStringLiteral(":"));
    // With 4 per group, inputs 1-4 take range A and 5-8 take range B; regroupBox lets Check2
    // switch to only inputs 1 and 5 on range A.
    c.inputsPerGroup = 4;
    c.regroupBox = true;
    // Inputs in two rows of four; one row per power channel (power factor,
    // reactive, active, negative energy); frequencies with energies 1 and 2;
    // energies 3 to 6.
    c.rows << QList<int>{1, 2, 3, 4} << QList<int>{5, 6, 7, 8};
    for (int ch = 0; ch < 6; ++ch)
        c.rows << QList<int>{19 + ch, 27 + ch, 11 + ch, 43 + ch};
    c.rows << QList<int>{9, 10, 35, 36} << QList<int>{37, 38, 39, 40};
    c.rangeLabelA = QStringLiteral("1-4路量程:");
    c.rangeLabelB = QStringLiteral("5-8路量程:");
    c.hasEnergyClear = true;
    c.energyClear = EnergyClearVariant::A;
    c.channels = ChannelLayout::Eight;
    // The rated-calibration reply is awaited as 48 bytes, and acRatedDump marks the channel change
    // after byte 25.
    c.ratedExpected = 48;
    c.ratedMarkers = {25};
    return c;
}

AcConfig makeDQAFA3()
{
    AcConfig c;
    c.id = AcPanel::DQAFA3;
    c.panel = QStringLiteral("DQAFA3");
    c.caption = QStringLiteral("XW-QAFA3 16路交流产品测试窗口");
    // readA spans registers 0 to 42 and readB spans 43 to 74, so the last negative-energy pair
    // (73, 74) closes the block exactly.
    c.readA = {0x0000, 43, kReadError};
    c.readB = {0x002B, 32, kEnergyReadError};
    c.boxes.append(0);
    addRun(c, AcKind::Input, 0, 1, 1, 16, QString(), QStringLiteral("路:"), true);
    addRun(c, AcKind::Frequency, 16, 1, 17, 3, QStringLiteral("AD"), QStringLiteral("频率"));
    addRun(c, AcKind::Power, 19, 1, 20, 8, QString(), QStringLiteral("路有功:"));
    addRun(c, AcKind::PowerFactor, 27, 1, 28, 8, QStringLiteral("COS"), QStringLiteral(":"));
    addRun(c, AcKind::Power, 35, 1, 36, 8, QString(), QStringLiteral("路无功:"));
    addRun(c, AcKind::Energy, 43, 2, 44, 8, QStringLiteral("Kwh"), QStringLiteral(":"));
    // Negative energies start at register 59, right after the positive pair 57-58, and take boxes
    // 52 to 59, so the two energy runs sit in consecutive boxes.
    addRun(c, AcKind::Energy, 59, 2, 52, 8, QStringLiteral("-Kwh"), QStringLiteral(":"));
    c.inputsPerGroup = 8;
    addRowsOfFour(c, 1, 16);
    c.rows << QList<int>{17, 18, 19};
    // Boxes 20 to 59 form ten full rows, two rows for each of the five eight-channel kinds.
    addRowsOfFour(c, 20, 59);
    c.rangeLabelA = QStringLiteral("1-8路量程:");
    c.rangeLabelB = QStringLiteral("9-16路量程:");
    c.hasEnergyClear = true;
    c.energyClear = EnergyClearVariant::B;
    c.energyClearDebugOnly = true;
    c.channels = ChannelLayout::Eight;
    c.ratedExpected = 48;
    c.ratedMarkers = {25};
    return c;
}

AcConfig makeDQAFI3F()
{
    AcConfig c;
    c.id = AcPanel::DQAFI3F;
    c.panel = QStringLiteral("DQAFI3F");
    c.caption = QStringLiteral("XW-QAFI1H/QAFI2H/QAFI1H 12路/24路交流产品测试窗口");
    // readA holds inputs 0-23, four frequencies at 24-27 and four phase-sequence words at 28-31;
    // readB reads 24 harmonic registers from 0x023C, which the harmonic run addresses directly.
    c.readA = {0x0000, 32, kReadError};
    c.readB = {0x023C, 24, kHarmonicReadError};
    c.boxes.append(0);
    addRun(c, AcKind::Input, 0, 1, 1, 24, QString(), QStringLiteral("路:"), true);
    addRun(c, AcKind::Frequency, 24, 1, 25, 4, QStringLiteral("AD"), QStringLiteral("频率"));
    addRun(c, AcKind::RawWord, 28, 1, 29, 4, QStringLiteral("AD"), QStringLiteral("相序"));
    addRun(c, AcKind::Harmonic, 0x023C, 1, 33, 24, QString(), QStringLiteral("谐波含量"));
    c.inputsPerGroup = 12;
    addRowsOfFour(c, 1, 56);
    c.rangeLabelA = QStringLiteral("1-12路量程:");
    c.rangeLabelB = QStringLiteral("13-24路量程:");
    c.presetRanges = false;
    c.debugUsable = false;
    c.channels = ChannelLayout::Collector24;
    c.harmonicNote = true;
    return c;
}

AcConfig makeDQAFA1()
{
    AcConfig c;
    c.id = AcPanel::DQAFA1;
    c.panel = QStringLiteral("DQAFA1");
    c.caption = QStringLiteral("XW-QAFA2A 16路交流产品测试窗口");
    // readA still reads 32 registers, but only inputs 0-15 and frequencies 24-26 are mapped, so
    // registers 16-23 and 27-31 are read and dropped, as are the last eight harmonic registers of
    // readB.
    c.readA = {0x0000, 32, kReadError};
    c.readB = {0x023C, 24, kHarmonicReadError};
    c.boxes.append(0);
    addRun(c, AcKind::Input, 0, 1, 1, 16, QString(), QStringLiteral("路:"), true);
    addRun(c, AcKind::Frequency, 24, 1, 25, 3, QStringLiteral("AD"), QStringLiteral("频率:"));
    addRun(c, AcKind::Harmonic, 0x023C, 1, 33, 16, QString(), QStringLiteral("谐波含量:"));
    c.inputsPerGroup = 8;
    addRowsOfFour(c, 1, 16);
    c.rows << QList<int>{25, 26, 27};
    addRowsOfFour(c, 33, 48);
    c.hintShown = false;
    c.rangeLabelA = QStringLiteral("1-8路量程:");
    c.rangeLabelB = QStringLiteral("9-16路量程:");
    c.channels = ChannelLayout::Sixteen;
    // 72 bytes with markers 25 and 49 give acRatedDump two channel marks: " 2路=>" after byte 25
    // and " 3路=>" after byte 49.
    c.ratedExpected = 72;
    c.ratedMarkers = {25, 49};
    return c;
}

quint16 wordAt(const QByteArray &reply, int index) // index: register offset in the block
{
    // Index 0 is the first data byte, after three header bytes (address, function, byte count);
    // each register is two bytes, high byte first. Example: index 2 reads bytes 7 and 8.
    const int at = 3 + 2 * index;
    return quint16(std::uint8_t(reply.at(at)) << 8 | std::uint8_t(reply.at(at + 1)));
}

} // namespace

const AcConfig &acConfig(AcPanel panel)
{
    // Each description is built once, on the first call, and lives for the rest of the program, so
    // callers may keep the returned reference.
    static const AcConfig de3 = makeDQADE3();
    static const AcConfig fa3 = makeDQAFA3();
    static const AcConfig fi3f = makeDQAFI3F();
    static const AcConfig fa1 = makeDQAFA1();
    switch (panel) {
    case AcPanel::DQADE3: return de3;
    case AcPanel::DQAFA3: return fa3;
    case AcPanel::DQAFI3F: return fi3f;
    case AcPanel::DQAFA1: return fa1;
    }
    // Reached only with a value outside the enum; it falls back to the first panel.
    return de3;
}

bool acInputUsesRangeB(const AcConfig &config, int input, bool regrouped)
{
    // Example for the 8-input panel: unticked, inputs 1-4 use A and 5-8 use B; ticked, only inputs
    // 1 and 5 use A. Without regroupBox the tick has no effect.
    if (config.regroupBox && regrouped)
        return !(input == 1 || input == 5);
    return input > config.inputsPerGroup;
}

QHash<int, QString> acDecode(const AcConfig &config, const AcBlock &block, const QByteArray &reply,
                             double rangeA, double rangeB, bool regrouped)
{
    QHash<int, QString> out;
    if (reply.size() < block.replyLength())
        return out; // never read a byte that did not arrive
    for (const AcValue &v : config.values) {
        // offset is the register's position inside this block, so a value of the other block comes
        // out negative or at least count and is skipped; an energy pair also needs its low
        // register inside the block.
        const int offset = v.reg - block.start;
        const int words = v.kind == AcKind::Energy ? 2 : 1;
        if (offset < 0 || offset + words > block.count)
            continue;
        const quint16 word = wordAt(reply, offset);
        const std::uint8_t high = std::uint8_t(word >> 8), low = std::uint8_t(word & 0xFF);
        QString text;
        switch (v.kind) {
        case AcKind::Input: {
            // Bit 15 is not part of the reading.
            const double raw = double(unsignedWord(high, low));
            const double range = acInputUsesRangeB(config, v.input, regrouped) ? rangeB : rangeA;
            // Example: raw 5000 with range 10 gives 5000 × 10 / 10000 = 5.
            text = numberText(raw * range / 10000);
            break;
        }
        case AcKind::Frequency:
        case AcKind::Harmonic:
            // Example: a word of 5000 shows as 50.
            text = numberText(double(word) / 100);
            break;
        case AcKind::RawWord:
            text = numberText(double(word));
            break;
        case AcKind::Power: {
            const SignedValue sv = signedWord(high, low);
            // Power scales by both ranges: magnitude 10000 with range A 100 and range B 5 gives
            // 500, written after its sign.
            text = sv.sign + fixed4(double(sv.magnitude) * rangeB * rangeA / 10000);
            break;
        }
        case AcKind::PowerFactor: {
            const SignedValue sv = signedWord(high, low);
            text = sv.sign + fixed4(double(sv.magnitude) / 10000);
            break;
        }
        case AcKind::Energy: {
            // One two's-complement 32-bit number, high register first.
            const quint16 lowWord = wordAt(reply, offset + 1);
            // The high word is read as signed so the pair keeps its sign: high 0xFFFF and low
            // 0xFFFE give -1 × 65536 + 65534 = -2, which shows as -0.002.
            const qint64 value = qint64(qint16(word)) * 65536 + lowWord;
            text = fixed4(double(value) / 1000);
            break;
        }
        }
        out.insert(v.box, text);
    }
    return out;
}

QMap<int, QStringList> acWidestTexts(const AcConfig &config, double rangeA, double rangeB)
{
    QMap<int, QStringList> out;
    // Both regroup states are tried because Check2 moves inputs between ranges and so changes the
    // widest text an input box can reach.
    for (const AcBlock &block : {config.readA, config.readB})
        for (const bool regrouped : {false, true})
            addWidest(out, widestDecoded(block.count, [&](const QByteArray &data) {
                          const QHash<int, QString> texts =
                              acDecode(config, block, replyAround(data), rangeA, rangeB, regrouped);
                          // The lambda hands back a QMap, so the decoded QHash is copied into one.
                          QMap<int, QString> out;
                          for (auto it = texts.cbegin(); it != texts.cend(); ++it)
                              out.insert(it.key(), it.value());
                          return out;
                      }));
    return out;
}

QString acRatedDump(const QByteArray &bytes, int maxBytes, const QList<int> &markers)
{
    QString out;
    // A reply shorter than maxBytes is dumped whole; bytes past maxBytes are left out.
    const int n = qMin(int(bytes.size()), maxBytes);
    for (int i = 0; i < n; ++i) {
        out += QLatin1Char(' ') + hex2(std::uint8_t(bytes.at(i)));
        // i + 1 is the 1-based number of the byte just written, and the marker found at list
        // position k labels channel k + 2.
        const int marker = markers.indexOf(i + 1);
        if (marker >= 0)
            out += QStringLiteral(" %1路=>").arg(marker + 2);
    }
    return out;
}

} // namespace xw
