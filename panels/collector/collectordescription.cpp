/*
 * Builds the four 24-channel collector descriptions and decodes poll replies and single-channel
 * corrections for them. makeDqafi3 is the base; the other makers copy it and change boxes, blocks,
 * reply shapes and debug controls, and each accessor keeps one copy built on first use.
 * decodeBlock maps each word of a reply to a box through the block's ValueMap list, reading it as
 * signed or unsigned and scaling it; widestBlockTexts reuses it over generated replies.
 * channelCorrection checks the typed channel and value, then turns range and reading into a code
 * and a 16-bit word split into two bytes.
 */
#include "panels/collector/collectordescription.h"

#include <cmath>

#include "panels/common/calkit.h"
#include "panels/common/decoding.h"
#include "panels/common/widestvalues.h"
#include "panels/common/numbers.h"

namespace xw::collector {

namespace {

QList<ValueBox> numberedBoxes(int first, int count, const QString &pattern, int firstNumber = 1)
{
    QList<ValueBox> out;
    for (int i = 0; i < count; ++i)
        out.append({first + i, pattern.arg(firstNumber + i), false});
    return out;
}

// Words first..first+count-1 of a block into boxes box..box+count-1.
QList<ValueMap> wordRun(int box, int word, int count, ValueDecode decode, ValueScale scale)
{
    QList<ValueMap> out;
    // Box and word advance together, so wordRun(29, 8, 6, ...) maps words 8 to 13 into boxes 29 to
    // 34; the word stays 1-based and decodeBlock subtracts one.
    for (int i = 0; i < count; ++i)
        out.append({box + i, word + i, decode, scale});
    return out;
}

// This is the full set that read mode disables, as switchedControls returns; panels that enable
// fewer controls in debug mode copy it and remove names.
const QStringList kAllDebug = {QStringLiteral("Comv"),     QStringLiteral("comi"),
                               QStringLiteral("Comfzjz"),  QStringLiteral("comzbzj"),
                               QStringLiteral("Command7"), QStringLiteral("FraOrder"),
                               QStringLiteral("Command10")};

// The 24 channels of the base panel: words 1-12 by the first range, 13-24 by the second.
PollBlock twentyFourChannels()
{
    PollBlock b;
    b.start = 0x0000;
    b.count = 24;
    // Box n takes word n: words 1-12 scale by the first range box and words 13-24 by the second.
    b.values = wordRun(1, 1, 12, ValueDecode::Magnitude, ValueScale::Range0)
        + wordRun(13, 13, 12, ValueDecode::Magnitude, ValueScale::Range1);
    return b;
}

CollectorDescription makeDqafi3()
{
    CollectorDescription d;
    d.panel = QStringLiteral("DQAFI3");
    d.caption = QStringLiteral("XW-QAFI3 12路/24路产品测试窗口");
    d.boxes = numberedBoxes(1, 24, QStringLiteral("%1路:"));
    d.range0Label = QStringLiteral("1-12路量程:");
    d.range1Label = QStringLiteral("13-24路量程:");
    d.hint = QStringLiteral("注:量程参数请对照产品标签上的输入量程填入");
    d.blocks = {twentyFourChannels()};
    // Each calibration button waits for 38 bytes for up to 13000 ms and shows at most 38.
    d.zero = {38, 13000, 38};
    d.comv = {38, 13000, 38};
    d.group1 = {38, 13000, 38};
    d.group2 = {38, 13000, 38};
    d.debugEnables = kAllDebug;
    return d;
}

CollectorDescription makeDqady3()
{
    // Starting from the base means fields not set below, such as the channel and phase reply
    // shapes, units and range texts, keep their base or default values.
    CollectorDescription d = makeDqafi3();
    d.panel = QStringLiteral("DQADY3");
    d.caption = QStringLiteral("XW-QADY3 14路产品测试窗口");
    d.boxes = numberedBoxes(1, 14, QStringLiteral("%1路:")) + numberedBoxes(15, 7, QStringLiteral("频率%1:"))
        + numberedBoxes(22, 14, QStringLiteral("D%1:"));
    d.rowsPerColumn = 14;
    d.range0Label = QStringLiteral("1-7路量程:");
    d.range1Label = QStringLiteral("8-14路量程:");
    d.hint = QStringLiteral("请在文本框中输入实际量程(量程值详见产品标签)");
    d.rangesFromModule = true;

    PollBlock values;
    values.start = 0x0000;
    // 21 words: seven channels on range 0, seven on range 1 and seven frequencies in hundredths
    // (5000 gives 50).
    values.count = 21;
    values.test = CountTest::Exactly; // a longer reply is waited out to the limit
    values.values = wordRun(1, 1, 7, ValueDecode::Magnitude, ValueScale::Range0)
        + wordRun(8, 8, 7, ValueDecode::Magnitude, ValueScale::Range1)
        + wordRun(15, 15, 7, ValueDecode::Magnitude, ValueScale::Hundredth);
    // D1 to D13; the block ends before the register D14 would need, so D14 stays empty.
    PollBlock dValues;
    // The D block starts at register 0x24 and numbers its own words from 1: words 1-7 fill D1-D7
    // on range 0 and words 8-13 fill D8-D13 on range 1, both signed.
    dValues.start = 0x0024;
    dValues.count = 13;
    dValues.values = wordRun(22, 1, 7, ValueDecode::Signed, ValueScale::Range0)
        + wordRun(29, 8, 6, ValueDecode::Signed, ValueScale::Range1);
    d.blocks = {values, dValues};

    // Zero calibration here awaits 42 bytes within 10000 ms, and the two rated groups await 21
    // bytes each.
    d.zero = {42, 10000, 42};
    d.group1Caption = QStringLiteral("额定值校正1-7");
    d.group2Caption = QStringLiteral("额定值校正8-14");
    d.group1 = {21, 13000, 21};
    d.group2 = {21, 13000, 21};
    d.debugEnables = kAllDebug;
    d.debugEnables.removeAll(QStringLiteral("Comv"));
    d.portToggle = true;
    return d;
}

CollectorDescription makeDqamo3()
{
    CollectorDescription d = makeDqafi3();
    d.panel = QStringLiteral("DQAMO3");
    d.caption = QStringLiteral("XW-QAMI2A/QALY2A/QAMO3A/QAFI2A 24路/10直流全隔离产品测试窗口");
    // Box 1 (total voltage) starts hidden and each tick shows it; boxes 2-25 carry channels 1-24.
    d.boxes = QList<ValueBox>{{1, QStringLiteral("总电压:"), true}}
        + numberedBoxes(2, 24, QStringLiteral("%1路:"));
    d.rowsPerColumn = 13;
    d.range0Label = QStringLiteral("电压量程:");
    d.range1Label = QStringLiteral("1-24路电流量程:");
    d.range0Text = QStringLiteral("200");
    d.range1Text = QStringLiteral("5");
    d.range0Unit = QStringLiteral("V");
    d.range1Unit = QStringLiteral("A");
    d.hint = QStringLiteral("请在文本框中输入实际量程(量程值详见产品标签)");
    d.rangesFromModule = true;
    PollBlock b;
    b.start = 0x0000;
    b.count = 24;
    // Words 22 to 24 are read and not shown.
    b.values = wordRun(1, 1, 1, ValueDecode::Magnitude, ValueScale::Range0)
        + wordRun(2, 2, 20, ValueDecode::Magnitude, ValueScale::Range1);
    d.blocks = {b};
    // Boxes 22 to 25 get no word, so every tick hides them, while box 1 is shown again.
    d.hiddenByTick = {22, 23, 24, 25};
    d.shownByTick = {1};
    d.group1Caption = QStringLiteral("额定值校正1-10");
    d.group2Caption = QStringLiteral("额定值校正11-20");
    // No debug controls and a read-only pair: the panel only polls, and its own Command5 writes
    // the ranges.
    d.debugEnables = {};
    d.readOnly = true;
    d.rangeWriteButton = true;
    return d;
}

CollectorDescription makeDqamu1()
{
    CollectorDescription d = makeDqafi3();
    d.panel = QStringLiteral("DQAMU1");
    d.caption = QStringLiteral("XW-QAMU1/QAMU2/QAMU3 24路全隔离直流产品测试窗口");
    d.rangesFromModule = true;
    d.zero = {18, 13000, 18};
    d.comvRole = ComvRole::GroupPresetInitial;
    d.comvCaption = QStringLiteral("额定2置初值");
    // Comv sends the group preset here and awaits 5 bytes; group 2 awaits 48 bytes within 5000 ms.
    d.comv = {5, 13000, 5};
    d.group1 = {18, 13000, 18};
    d.group2 = {48, 5000, 48};
    // Comfzjz sends the bytes built by channelCorrection rather than a plain channel calibration,
    // and manualCorrection lets Check_Phase choose the typed value.
    d.channelRole = ChannelRole::Correction;
    d.debugEnables = kAllDebug;
    d.debugEnables.removeAll(QStringLiteral("Command7"));
    d.manualCorrection = true;
    d.manualCaption = QStringLiteral("手动");
    d.phaseLabel = QStringLiteral("单路校准修正值");
    d.entryLabel = QStringLiteral("对应单路校准路号:");
    d.note = QStringLiteral("25-48为偏高减少命令");
    return d;
}

} // namespace

const CollectorDescription &dqafi3()
{
    static const CollectorDescription d = makeDqafi3();
    return d;
}

const CollectorDescription &dqady3()
{
    static const CollectorDescription d = makeDqady3();
    return d;
}

const CollectorDescription &dqamo3()
{
    static const CollectorDescription d = makeDqamo3();
    return d;
}

const CollectorDescription &dqamu1()
{
    static const CollectorDescription d = makeDqamu1();
    return d;
}

const QList<const CollectorDescription *> &collectorDescriptions()
{
    // These point at the accessors' function statics, which live for the whole program, so the
    // pointers stay valid.
    static const QList<const CollectorDescription *> all = {&dqafi3(), &dqady3(), &dqamo3(),
                                                            &dqamu1()};
    return all;
}

const QStringList &switchedControls()
{
    return kAllDebug;
}

// ---------------------------------------------------------------------------

QMap<int, QString> decodeBlock(const PollBlock &block, const QByteArray &reply, double range0,
                               double range1)
{
    QMap<int, QString> out;
    // The register helpers below read from these byte texts by 0-based register index.
    const QStringList texts = replyByteTexts(reply, 2 * block.count);
    for (const ValueMap &m : block.values) {
        const int reg = m.word - 1;
        // Example: Range0 with range0 10000 and raw 1234 gives 1234 × 10000 / 10000 = 1234;
        // Hundredth keeps factor 1, so 5000 gives 50.
        double factor = 1.0;
        double divisor = 10000.0;
        switch (m.scale) {
        case ValueScale::Range0: factor = range0; break;
        case ValueScale::Range1: factor = range1; break;
        case ValueScale::Hundredth: divisor = 100.0; break;
        }
        if (m.decode == ValueDecode::Magnitude) {
            const double raw = unsignedRegister(texts, reg);
            out.insert(m.box, numberText(raw * factor / divisor));
        } else {
            const SignedValue v = signedRegister(texts, reg);
            out.insert(m.box, v.sign + fixed4(double(v.magnitude) * factor / divisor));
        }
    }
    return out;
}

QMap<int, QStringList> widestBlockTexts(const QList<PollBlock> &blocks, double range0, double range1)
{
    QMap<int, QStringList> out;
    for (const PollBlock &block : blocks)
        addWidest(out, widestDecoded(block.count, [&](const QByteArray &data) {
                      return decodeBlock(block, replyAround(data), range0, range1);
                  }));
    return out;
}

// ---------------------------------------------------------------------------

QString correctionNotNumberText()
{
    return QStringLiteral("单路校准修正值必须是数字，请输入0到65535之间的数值！");
}

QString correctionRangeText()
{
    return QStringLiteral("单路校准修正值超范围，应为0到65535之间的整数！");
}

std::optional<CorrectionBytes> channelCorrection(const CorrectionRequest &request, QString *refusal)
{
    // Every refusal passes through here: the message is stored only when a refusal pointer is
    // given, and the caller always gets nullopt.
    const auto refuse = [&](const QString &text) -> std::optional<CorrectionBytes> {
        if (refusal)
            *refusal = text;
        return std::nullopt;
    };
    // The manual mode sends any code below 49, 0 included; the automatic mode
    // needs a channel with a value box.
    const int minChannel = request.manual ? 0 : 1;
    const int maxChannel = request.manual ? kCorrectionManualMax : kCorrectionAutoMax;
    // The two checks give different messages: one for an entry that is not a number, one for a
    // channel outside the limits.
    if (!strictNumber(request.entry))
        return refuse(channelNotNumberText(minChannel, maxChannel));
    const auto channel = roundedInRange(request.entry, minChannel, maxChannel);
    if (!channel)
        return refuse(channelRangeText(minChannel, maxChannel));
    const int n = int(*channel);

    CorrectionBytes bytes;
    bytes.code = std::uint8_t(n);
    double correction = 0;
    if (request.manual) {
        if (!strictNumber(request.manualValue))
            return refuse(correctionNotNumberText());
        // The typed value is taken as it is and must still fit 0 to 65535 below.
        correction = *strictNumber(request.manualValue);
    } else if (n == 1 || n == 5 || n == 9 || n == 13 || n == 17 || n == 21) {
        // The first channel of each group of four is the reference: no correction.
        correction = 0;
    } else {
        // Channels 2-12 compare against range 0 and 13-24 against range 1; without a reading
        // function the reading counts as 0.
        const double range = numericValue(n < 13 ? request.range0 : request.range1);
        const double reading = request.reading ? numericValue(request.reading(n)) : 0.0;
        // Example: range 10000 and reading 10012 for channel 6 give code 30 and correction 12;
        // reading 9700 gives code 6 and correction 300. A reading equal to the range keeps code n
        // with correction 0.
        if (reading > range) {
            bytes.code = std::uint8_t(n + 24);
            correction = reading - range;
        } else {
            correction = range - reading;
        }
    }
    // Rounded as a whole before it is split, so the low byte never reaches 256.
    const auto word = wholeInRange(correction, 0, 65535);
    if (!word)
        return refuse(correctionRangeText());
    // Example: 300 splits into high 1 and low 44 (1 × 256 + 44).
    bytes.high = std::uint8_t(*word / 256);
    bytes.low = std::uint8_t(*word % 256);
    return bytes;
}

} // namespace xw::collector
