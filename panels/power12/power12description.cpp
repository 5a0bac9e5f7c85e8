/*
 * Turns the data bytes of a block of holding registers into box texts for the twelve-channel power
 * template, and builds three panel descriptions from small list helpers. decodeValue finds a
 * value's bytes by its register offset from the block start, scales the raw number by the range
 * boxes and formats it by its Kind. widestValueTexts runs that same decoder on one value in a
 * block of its own, so box sizing matches what the poll writes. Each description is built once, on
 * the first call of its accessor, and read by reference afterwards.
 */
#include "panels/power12/power12description.h"

#include <functional>

#include "panels/common/decoding.h"
#include "panels/common/numbers.h"
#include "panels/common/widestvalues.h"

namespace xw::power12 {

QString phaseSequenceText(std::uint16_t code)
{
    // Any code other than 1 or 2, zero included, gives "无信号".
    if (code == 1)
        return QStringLiteral("正序");
    if (code == 2)
        return QStringLiteral("错序");
    return QStringLiteral("无信号");
}

namespace {

// A raw value as the value shows it: raw (x V) (x A) x mul / div.
double scaledValue(const Value &value, double raw, double voltageRange, double currentRange)
{
    // The factor is built first and the division comes last. Example: perV() at 250 V takes raw
    // 10000 to 10000 × 250 / 10000 = 250. energyVA() at 250 V and 32 A takes raw 450 to 450 × 8000
    // / 3600000 = 1.
    double factor = value.scale.mul;
    if (value.scale.byV)
        factor *= voltageRange;
    if (value.scale.byA)
        factor *= currentRange;
    return raw * factor / value.scale.div;
}

} // namespace

std::optional<ValueText> decodeValue(const Value &value, const Block &block, const QByteArray &data,
                                     double voltageRange, double currentRange)
{
    // Byte offset of the value's high byte, two bytes per register counted from block.start. In
    // the second DQAGI8 block, which starts at 0x41 = 65, register 77 sits at byte 24.
    const int at = 2 * (value.reg - block.start);
    const int width = value.kind == Kind::Energy ? 4 : 2;
    // Both tests run before any byte is read, so a register below the start, whose offset is
    // negative, never indexes the data. Example: DQAFI4's last energy is at register 71 and needs
    // bytes 142..145, exactly the end of the 146 bytes of 73 registers.
    if (value.reg < block.start || at + width > data.size())
        return std::nullopt;
    const auto byte = [&](int i) { return std::uint8_t(data.at(at + i)); };

    const auto scaled = [&](double raw) { return scaledValue(value, raw, voltageRange, currentRange); };

    switch (value.kind) {
    // Unsigned goes through unsignedWord; the Whole kinds keep all sixteen bits as byte(0) × 256 +
    // byte(1).
    case Kind::Unsigned:
        return ValueText{numberText(scaled(unsignedWord(byte(0), byte(1)))), true};
    case Kind::Whole:
        return ValueText{numberText(scaled(byte(0) * 256 + byte(1))), true};
    case Kind::WholePlain:
        return ValueText{numberText(scaled(byte(0) * 256 + byte(1))), false};
    case Kind::WholeFixed:
        return ValueText{fixed(scaled(byte(0) * 256 + byte(1)), value.decimals), false};
    case Kind::Signed: {
        const SignedValue s = signedWord(byte(0), byte(1));
        // Only a non-negative reading turns the box black; a negative one keeps whatever colour
        // the box has.
        return ValueText{s.sign + fixed(scaled(s.magnitude), value.decimals), !s.negative()};
    }
    case Kind::Energy:
        return ValueText{fixed4(scaled(value32(byte(0), byte(1), byte(2), byte(3)))), false};
    case Kind::PhaseSequence:
        return ValueText{phaseSequenceText(unsignedWord(byte(0), byte(1))), false};
    }
    // Reached only for a Kind value outside the enum.
    return std::nullopt;
}

QStringList widestValueTexts(const Value &value, double voltageRange, double currentRange)
{
    // Through the decoder itself, the value alone in a block of its own.
    Block block;
    block.start = std::uint16_t(value.reg);
    // Two registers give the decoder four bytes, enough for an Energy pair as well as a single
    // word.
    block.count = 2;
    // The decoded text goes under key 0, and .value(0) takes that list back out; a value that
    // never decodes gives an empty list.
    return widestDecoded(block.count, [&](const QByteArray &data) {
               QMap<int, QString> out;
               if (const auto t = decodeValue(value, block, data, voltageRange, currentRange))
                   out.insert(0, t->text);
               return out;
           })
        .value(0);
}

// --- description helpers ---

QList<Value> run(int firstReg, int firstBox, int n, Kind kind, Scale scale, int regStep, int decimals)
{
    QList<Value> out;
    // With regStep 2 the low register of each energy pair is skipped: run(49, 49, 12,
    // Kind::Energy, energyVA(), 2) maps registers 49, 51, … 71 to boxes 49..60.
    for (int i = 0; i < n; ++i)
        out.append(makeValue(firstReg + regStep * i, firstBox + i, kind, scale, decimals));
    return out;
}

QList<Box> labelled(int firstBox, const QStringList &labels)
{
    QList<Box> out;
    // The design text is left empty here; setInitial fills it in afterwards.
    for (int i = 0; i < labels.size(); ++i)
        out.append(Box{firstBox + i, labels[i], QString()});
    return out;
}

QStringList numbered(const QString &prefix, int from, int to, const QString &suffix)
{
    QStringList out;
    // Both bounds are inclusive, and from > to gives an empty list. numbered("V", 1, 12) gives
    // "V1:" .. "V12:" with the default suffix.
    for (int i = from; i <= to; ++i)
        out.append(prefix + QString::number(i) + suffix);
    return out;
}

QStringList perPhase(const QString &prefix, const QString &suffix)
{
    QStringList out;
    // The loop is outer and the phase inner, so the twelve labels run PA1, PB1, PC1, PA2 … PC4.
    for (int loop = 1; loop <= 4; ++loop)
        for (const char phase : {'A', 'B', 'C'})
            out.append(prefix + QLatin1Char(phase) + QString::number(loop) + suffix);
    return out;
}

void setInitial(QList<Box> &boxes, const QList<int> &indices, const QString &text)
{
    // Every box whose index is in the list gets the text; indices that no box has are ignored.
    for (Box &b : boxes)
        if (indices.contains(b.index))
            b.initial = text;
}

namespace {

const QString kHintLabel = QStringLiteral("请在文本框中输入实际量程(量程值详见产品标签)");

Power12Description makeDqafi4()
{
    // One 73-register block read within 3000 ms. Register 0 is the frequency; registers 1..48 hold
    // twelve each of voltages, currents, signed powers and power factors, each into the box of the
    // same index; the energy pairs 49..72 go into boxes 49..60.
    Power12Description d;
    d.panel = QStringLiteral("DQAFI4");
    d.debugPlacement = DebugPlacement::Beside;
    d.caption = QStringLiteral("XW-QAFI4 12路单相功率产品测试窗口");
    d.boxes = labelled(0, {QStringLiteral("F:")});
    d.boxes += labelled(1, numbered(QStringLiteral("V"), 1, 12));
    d.boxes += labelled(13, numbered(QStringLiteral("I"), 1, 12));
    d.boxes += labelled(25, numbered(QStringLiteral("P"), 1, 12));
    d.boxes += labelled(37, numbered(QStringLiteral("COS"), 1, 12));
    d.boxes += labelled(49, numbered(QStringLiteral("KWH"), 1, 4) + numbered(QStringLiteral("kWH"), 5, 12));
    // With 13 rows per column, "F:" and V1..V12 fill the first column, so each break falls where
    // the row limit would break anyway.
    d.columnBreaks = {13, 25, 37, 49};
    d.voltageText = QStringLiteral("250");
    d.currentText = QStringLiteral("32");
    d.hint = kHintLabel;
    d.unitLabels = {QStringLiteral("单位:有功电量:kWH ,功率:W,频率:Hz")};

    Block b;
    b.start = 0;
    b.count = 73;
    b.timeoutMs = 3000;
    b.values = {makeValue(0, 0, Kind::Unsigned, hundredth())};
    b.values += run(1, 1, 12, Kind::Unsigned, perV());
    b.values += run(13, 13, 12, Kind::Unsigned, perA());
    b.values += run(25, 25, 12, Kind::Signed, perVA());
    b.values += run(37, 37, 12, Kind::Signed, tenThousandth());
    b.values += run(49, 49, 12, Kind::Energy, energyVA(), 2);
    d.blocks = {b};
    // The energies are rewritten at each tick from the last good reply, even when the new read
    // fails.
    d.energiesEveryTick = true;

    d.energyClear = EnergyClearVariant::C;
    d.hideDebugButton = true;
    d.channelTooltips = true;
    return d;
}

Power12Description makeDqagi8()
{
    // Two blocks. The first holds the switch word, frequency, phase voltages, twelve currents,
    // loop totals and sixteen energies. The second holds the per-phase powers and power factors,
    // whose boxes follow on from box 49.
    Power12Description d;
    d.panel = QStringLiteral("DQAGI8");
    d.caption = QStringLiteral("XW-QAGI4/QAGE4   2路/4回路三相功率产品测试窗口");
    d.boxes = labelled(0, {QStringLiteral("开关量"), QStringLiteral("F"), QStringLiteral("VA"), QStringLiteral("VB"),
                           QStringLiteral("VC")});
    d.boxes += labelled(5, numbered(QStringLiteral("I"), 1, 12, QString()));
    d.boxes += labelled(17, numbered(QStringLiteral("P"), 1, 4, QStringLiteral("总")));
    d.boxes += labelled(21, numbered(QStringLiteral("Q"), 1, 4, QStringLiteral("总")));
    d.boxes += labelled(25, numbered(QStringLiteral("C"), 1, 4, QStringLiteral("总")));
    d.boxes += labelled(29, numbered(QStringLiteral("S"), 1, 4, QStringLiteral("总")));
    d.boxes += labelled(33, numbered(QStringLiteral("kWH"), 1, 4, QString()));
    d.boxes += labelled(37, numbered(QStringLiteral("kVarH"), 1, 4, QString()));
    d.boxes += labelled(41, numbered(QStringLiteral("NkWH"), 1, 4, QString()));
    d.boxes += labelled(45, numbered(QStringLiteral("NkVarH"), 1, 4, QString()));
    d.boxes += labelled(49, perPhase(QStringLiteral("P")));
    d.boxes += labelled(61, perPhase(QStringLiteral("COS")));
    // Box 36 is kWH4, which shows this design text until the poll first writes it.
    setInitial(d.boxes, {36}, QStringLiteral("123456789"));
    d.columnBreaks = {17, 33, 49, 61};
    d.valueFrameTitle = QStringLiteral("NkWH1:NkWH1:");
    d.voltageText = QStringLiteral("36");
    d.currentText = QStringLiteral("5");
    d.rangesFromModule = true;
    d.hint = kHintLabel;
    d.unitLabels = {QStringLiteral("频率：Hz"), QStringLiteral("功率：W"), QStringLiteral("单位：有功电量：kWH ")};

    Block b1;
    b1.start = 0;
    b1.count = 65;
    b1.timeoutMs = 2000;
    // Register 0, the switch word, is unscaled; register 1 is the frequency in hundredths.
    b1.values = {makeValue(0, 0, Kind::Unsigned, none()), makeValue(1, 1, Kind::Unsigned, hundredth())};
    b1.values += run(2, 2, 3, Kind::Unsigned, perV());
    b1.values += run(5, 5, 12, Kind::Unsigned, perA());
    // Eight signed values from register 17 fill boxes 17..24, the P and then the Q totals, both
    // with the three-phase factor.
    b1.values += run(17, 17, 8, Kind::Signed, perVA3());
    b1.values += run(25, 25, 4, Kind::Signed, tenThousandth());
    b1.values += run(29, 29, 4, Kind::Signed, perVA3());
    // Sixteen pairs from register 33 take registers 33..64, which ends exactly at the block's 65
    // registers; they go into boxes 33..48.
    b1.values += run(33, 33, 16, Kind::Energy, energyVA(), 2);
    Block b2;
    // The second block starts right after the first, at register 65. From here the box index no
    // longer equals the register: registers 65..76 go to boxes 49..60, and registers 77..88 go to
    // boxes 61..72.
    b2.start = 0x41;
    b2.count = 36;
    b2.timeoutMs = 1000;
    b2.values = run(65, 49, 12, Kind::Signed, perVA());
    b2.values += run(77, 61, 12, Kind::Signed, tenThousandth());
    d.blocks = {b1, b2};

    d.energyClear = EnergyClearVariant::C;
    d.relays = Relays::Toggle;
    d.phaseText = QStringLiteral("24");
    d.captions = {{QStringLiteral("ComPhaseAngle"), QStringLiteral("相位调试(60度)")}};
    d.channelTooltips = true;
    return d;
}

Power12Description makeDqafy4()
{
    Power12Description d;
    d.panel = QStringLiteral("DQAFY4");
    d.debugPlacement = DebugPlacement::Beside;
    d.caption = QStringLiteral("XW-QAFY4 4回路三相组合功率采集器测试窗口");
    d.boxes = labelled(0, {QStringLiteral("开关量")});
    d.boxes += labelled(1, numbered(QStringLiteral("I"), 1, 12));
    d.boxes += labelled(13, numbered(QStringLiteral("V"), 1, 12));
    d.boxes += labelled(25, numbered(QStringLiteral("P"), 1, 4, QStringLiteral("总")));
    d.boxes += labelled(29, numbered(QStringLiteral("kWH"), 1, 4));
    d.boxes += labelled(33, perPhase(QStringLiteral("P"), QStringLiteral(":")));
    d.boxes += labelled(45, {QStringLiteral("F:")});
    d.boxes += labelled(46, numbered(QStringLiteral("Q总"), 1, 4));
    d.boxes += labelled(50, numbered(QStringLiteral("COS总"), 1, 4));
    // The four energy boxes and the boxes PC4 and COS总4 start with design texts; sizeForRanges
    // also makes room for these texts.
    setInitial(d.boxes, {29, 30, 31, 32}, QStringLiteral("123456789"));
    setInitial(d.boxes, {44, 53}, QStringLiteral("10001.01"));
    d.columnBreaks = {1, 13, 25, 33, 45};
    d.voltageText = QStringLiteral("36");
    d.currentText = QStringLiteral("5");
    d.rangesFromModule = true;
    d.hint = kHintLabel;
    d.unitLabels = {QStringLiteral("单位:有功电量:kWH ,功率:W,频率:Hz")};

    Block b;
    b.start = 0;
    b.count = 73;
    b.timeoutMs = 3000;
    // Register 0 is the switch word and current 1 at once; each current and
    // voltage goes beside its own label.
    b.values = {makeValue(0, 0, Kind::Unsigned, none())};
    // Currents and voltages alternate in the registers. k = 1 puts register 0 in box 1 and
    // register 1 in box 13; k = 12 puts register 22 in box 12 and register 23 in box 24.
    for (int k = 1; k <= 12; ++k) {
        b.values.append(makeValue(2 * (k - 1), k, Kind::Unsigned, perA()));
        b.values.append(makeValue(2 * (k - 1) + 1, 12 + k, Kind::Unsigned, perV()));
    }
    b.values += run(24, 25, 4, Kind::Signed, perVA3());
    // Energy pairs at registers 28, 30, 32 and 34 go to boxes 29..32, after the four P totals from
    // registers 24..27.
    b.values += run(28, 29, 4, Kind::Energy, energyVA(), 2);
    b.values += run(36, 33, 12, Kind::Signed, perVA());
    // The frequency is at register 48, past the twelve per-phase powers, and goes to box 45.
    b.values.append(makeValue(48, 45, Kind::Unsigned, hundredth()));
    b.values += run(49, 46, 4, Kind::Signed, perVA3());
    b.values += run(53, 50, 4, Kind::Signed, tenThousandth());
    d.blocks = {b};
    d.energiesEveryTick = true;

    d.energyClear = EnergyClearVariant::C;
    d.relays = Relays::Inert;
    d.phaseText = QStringLiteral("24");
    d.captions = {{QStringLiteral("Comfzjz"), QStringLiteral("单路额定校正")},
                  {QStringLiteral("ComPhaseAngle"), QStringLiteral("自动与手动相位调试  (输入60度相位角)")},
                  {QStringLiteral("Check_Phase"), QStringLiteral("相位单路手动校准")}};
    d.channelTooltips = true;
    return d;
}

} // namespace

const Power12Description &dqafi4()
{
    // A function-local static is built on the first call, and the language makes that
    // initialisation thread-safe; the returned reference stays valid for the rest of the program.
    static const Power12Description d = makeDqafi4();
    return d;
}

const Power12Description &dqagi8()
{
    static const Power12Description d = makeDqagi8();
    return d;
}

const Power12Description &dqafy4()
{
    static const Power12Description d = makeDqafy4();
    return d;
}

} // namespace xw::power12
