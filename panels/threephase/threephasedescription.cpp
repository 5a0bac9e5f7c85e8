/*
 * Builds the poll descriptions of five three-phase meter panels and decodes their replies. Each
 * factory function fills a ThreePhaseDescription with captions, range defaults, flags and a list
 * of MapEntry records built with triple() and totalEnergies(); all() builds the list once and
 * find() looks a panel up by name. At poll time readFromZero reads the block from register 0 and
 * keeps the data-byte texts of a good reply. showEntries and decodeEntries then pick the entries
 * of one refresh class, and decodeEntry turns each into box text scaled by the range values V and
 * I. widestEntryTexts reuses decodeEntry to find how wide each box must be.
 */
#include "panels/threephase/threephasedescription.h"

#include <QLineEdit>

#include "bus/frame.h"
#include "bus/module1.h"
#include "panels/common/decoding.h"
#include "panels/common/panelbase.h"
#include "panels/common/numbers.h"
#include "panels/common/textcolour.h"
#include "panels/common/widestvalues.h"

namespace xw::threephase {

namespace {

using K = RegKind;

// Divisor of the energies scaled by both ranges: raw x V x I / 3 600 000. With raw 3 600 000, V
// 250 and I 5 the box shows 1250.
constexpr double kEnergyDiv = 1000.0 * 3600.0; // x V x I / 1000 / 3600

// Three registers in a row into three boxes in a row.
void triple(QList<MapEntry> &map, int reg, int box, RegKind kind, bool v, bool i, double mul, double div,
            const QStringList &labels, int regStep = 1, bool everyTick = false)
{
    // Box k takes register reg + k x regStep. With regStep 2 (32-bit pairs), reg 30 and box 23
    // give registers 30, 32 and 34 into boxes 23, 24 and 25. `labels` must hold at least three
    // texts.
    for (int k = 0; k < 3; ++k)
        map.append({reg + k * regStep, kind, v, i, mul, div, box + k, labels.at(k), everyTick});
}

// Four 32-bit energies at reg, reg+2, reg+4 and reg+6 go into boxes box..box+3, all refreshed
// every tick from the stored bytes.
void totalEnergies(QList<MapEntry> &map, int reg, int box, bool ranged)
{
    const QStringList labels = {"+kWH:", "+kVarH:", "-kWH:", "-kVarH:"};
    for (int k = 0; k < 4; ++k)
        map.append({reg + 2 * k, K::Energy, ranged, ranged, 1, ranged ? kEnergyDiv : 1000.0, box + k, labels.at(k),
                    true});
}

// Shared label lists; every triple() call reads exactly three of them.
const QStringList kPhaseVolts = {"A相电压:", "B相电压:", "C相电压:"};
const QStringList kPhaseAmps = {"A相电流:", "B相电流:", "C相电流:"};
const QStringList kPowers = {"Pa:", "Pb:", "Pc:"};
const QStringList kCos = {"COSA:", "COSB:", "COSC:"};
const QStringList kReactive = {"QA:", "QB:", "QC:"};
const QStringList kPhaseEnergies = {"+kWHA:", "+kWHB:", "+kWHC:"};
const QString kRangeHint = QStringLiteral("请在文本框中输入实际量程(量程值详见产品标签)");

// DQABU4 reads 36 registers into 26 boxes. Up to register 15 the box equals the register.
// Registers 16..23 hold the four total energies in boxes 16..19, the reactive powers 24..26 go to
// boxes 20..22, and the phase energies 30, 32 and 34 go to 23..25. Registers 27..29 are read but
// shown nowhere.
ThreePhaseDescription dqabu4()
{
    ThreePhaseDescription d;
    d.panel = "DQABU4";
    d.caption = "QABU4产品测试窗口";
    d.text1 = "250";
    d.text2 = "5";
    d.boxCount = 26;
    d.hint = kRangeHint;
    d.rangeWriteCaption = "量程写入";
    d.command8 = Command8Role::HiddenModelWrite;
    d.hasChkQabo4 = true;
    d.boxesDisabled = true;
    d.unitLines = {"有功电量：kWH 无功电量：Kvar/h功率：W频率：Hz"};
    d.registers = 36;
    d.timeoutMs = 400;
    auto &m = d.map;
    triple(m, 0, 0, K::Magnitude, true, false, 1, 10000, kPhaseVolts);
    triple(m, 3, 3, K::Magnitude, false, true, 1, 10000, kPhaseAmps);
    m.append({6, K::Frequency, false, false, 1, 100, 6, "频率:"});
    triple(m, 7, 7, K::Signed, true, true, 1, 10000, kPowers);
    triple(m, 10, 10, K::Signed, false, false, 1, 10000, kCos);
    m.append({13, K::Signed, true, true, 3, 10000, 13, "总有功:"});
    m.append({14, K::Signed, true, true, 3, 10000, 14, "总无功:"});
    m.append({15, K::Signed, false, false, 1, 10000, 15, "功率因数:"});
    totalEnergies(m, 16, 16, true);
    triple(m, 24, 20, K::Signed, true, true, 1, 10000, kReactive);
    triple(m, 30, 23, K::Energy, true, true, 1, kEnergyDiv, kPhaseEnergies, 2);
    return d;
}

// The 24-register map of the three-phase three- and four-wire meters.
void fourWireMap(ThreePhaseDescription &d, const QStringList &volts, double totalMul)
{
    // Registers 0..15 map one to one onto boxes 0..15, and the energies in registers 16..23 fill
    // boxes 16..19. `totalMul` is 1 for DQAFO and 3 for DQAFYT.
    auto &m = d.map;
    triple(m, 0, 0, K::Magnitude, true, false, 1, 10000, volts);
    triple(m, 3, 3, K::Magnitude, false, true, 1, 10000, kPhaseAmps);
    triple(m, 6, 6, K::Signed, true, true, 1, 10000, kPowers);
    triple(m, 9, 9, K::Signed, false, false, 1, 10000, kCos);
    m.append({12, K::Signed, true, true, totalMul, 10000, 12, "总有功:"});
    m.append({13, K::Signed, true, true, totalMul, 10000, 13, "总无功:"});
    m.append({14, K::Signed, false, false, 1, 10000, 14, "功率因数:"});
    m.append({15, K::Frequency, false, false, 1, 100, 15, "频率:"});
    totalEnergies(m, 16, 16, true);
    d.registers = 24;
    d.timeoutMs = 300;
}

ThreePhaseDescription dqafo()
{
    ThreePhaseDescription d;
    d.panel = "DQAFO";
    d.caption = "QAFO产品测试窗口";
    d.text1 = "400";
    d.text2 = "50";
    // The range boxes keep 400 and 50 here; the other panels overwrite them with the module's
    // values in the panel constructor.
    d.rangesFromModule = false;
    d.boxCount = 20;
    d.hint = kRangeHint;
    d.command8 = Command8Role::Reset;
    // In the four-wire map these are the B-phase voltage, current, power and cos boxes.
    d.hiddenBoxes = {1, 4, 7, 10};
    d.autoCheck = true;
    fourWireMap(d, {"AB相电压:", "B相电压:", "CA相电压:"}, 1);
    return d;
}

ThreePhaseDescription dqafyt()
{
    ThreePhaseDescription d;
    d.panel = "DQAFYT";
    d.caption = "QAFY产品测试窗口";
    d.text1 = "250";
    d.text2 = "5";
    d.boxCount = 24;
    d.hint = kRangeHint;
    d.rangeWriteCaption = "量程写入";
    d.command8 = Command8Role::AlarmWrite;
    d.switchUsable = true;
    d.hasChkQabo4 = true;
    d.relayAlarm = true;
    d.debugEnables = {"Comv", "comi", "comzbzj", "Command7", "FraOrder", "ComPhaseAngle", "Command11"};
    d.startDisabled = {"Command11"};
    fourWireMap(d, kPhaseVolts, 3);
    return d;
}

ThreePhaseDescription dqaby3h()
{
    ThreePhaseDescription d;
    d.panel = "DQABY3H";
    d.caption = "QABY3H 6路谐波型产品测试窗口";
    d.text1 = "250";
    d.text2 = "5";
    d.boxCount = 31;
    d.rangeWriteCaption = "量程值写入";
    d.switchUsable = true;
    d.hasComv = false;
    d.hasCheckPhase = false;
    d.channelsInFraOrder = true;
    d.debugEnables = {"comzbzj", "FraOrder", "ComPhaseAngle"};
    d.startDisabled = {"comi", "Comfzjz", "Command7", "ComPhaseAngle"};
    d.unitLines = {"单位：有功电量：kWH ", "无功电量：Kvar/h", "功率：W", "频率：Hz"};
    d.registers = 38;
    d.timeoutMs = 400;
    // The rated-value calibration waits for 60 reply bytes here instead of the default 16.
    d.ratedBytes = 60;
    auto &m = d.map;
    triple(m, 0, 0, K::Magnitude, true, false, 1, 10000, kPhaseVolts);
    triple(m, 3, 3, K::Magnitude, false, true, 1, 10000, kPhaseAmps);
    triple(m, 6, 6, K::Frequency, false, false, 1, 100, {"频率A:", "频率B:", "频率C:"});
    triple(m, 9, 9, K::Signed, true, true, 1, 10000, kPowers);
    triple(m, 12, 12, K::Signed, false, false, 1, 10000, kCos);
    m.append({15, K::Signed, true, true, 3, 10000, 15, "总有功:"});
    m.append({16, K::Signed, true, true, 3, 10000, 16, "总无功:"});
    m.append({17, K::Signed, false, false, 1, 10000, 17, "功率因数:"});
    // Unranged totals: raw / 1000.
    totalEnergies(m, 18, 18, false);
    triple(m, 26, 22, K::Signed, true, true, 1, 10000, kReactive);
    triple(m, 29, 25, K::Signed, true, true, 1, 10000, {"视在功率A:", "视在功率B:", "视在功率C:"});
    // The per-phase energies are also raw / 1000, and triple() leaves them out of the every-tick
    // refresh.
    triple(m, 32, 28, K::Energy, false, false, 1, 1000, kPhaseEnergies, 2);
    return d;
}

ThreePhaseDescription dqalo3()
{
    ThreePhaseDescription d;
    d.panel = "DQALO3";
    d.caption = "QALO3产品测试窗口";
    d.text1 = "250";
    d.text2 = "5";
    d.boxCount = 22;
    // DQALO3 has no energy clear and no Command8 role. Its Command5 writes ranges that this hint
    // says only scale the display.
    d.hint = "量程值只代表软件上运算系数，不代表改变产品量程";
    d.energyClear = false;
    d.rangeWriteCaption = "量程值写入";
    d.hasChkQabo4 = true;
    d.registers = 22;
    d.timeoutMs = 400;
    auto &m = d.map;
    triple(m, 0, 0, K::Magnitude, true, false, 1, 10000, {"1路电压:", "2路电压:", "3路电压:"});
    triple(m, 3, 3, K::Magnitude, false, true, 1, 10000, {"1路电流:", "2路电流:", "3路电流:"});
    triple(m, 6, 6, K::Signed, true, true, 1, 10000, {"1路功率:", "2路功率:", "3路功率:"});
    triple(m, 9, 9, K::Signed, true, false, 1, 10000, {"正负V1:", "正负V2:", "正负V3:"});
    triple(m, 12, 12, K::Signed, false, true, 1, 10000, {"正负I1:", "正负I2:", "正负I3:"});
    triple(m, 15, 15, K::Signed, true, true, 1, 10000, {"正负功率1:", "正负功率2:", "正负功率3:"});
    m.append({18, K::Frequency, false, false, 1, 100, 18, "频率:"});
    triple(m, 19, 19, K::Signed, false, false, 1, 10000, {"COS1:", "COS2:", "COS3:"});
    return d;
}

} // namespace

// Without a module address nothing is sent and a default Reply comes back.
Reply readFromZero(PanelBase &panel, int registers, int timeoutMs, QStringList &stored)
{
    std::uint8_t addr = 0;
    if (!M1().address(&addr))
        return Reply{};
    // Only a reply of exactly 5 + 2 x registers bytes passes; 24 registers expect 53 bytes.
    const Reply reply = panel.exchange(
        Exchange::exact(readHoldingFrame(addr, 0, std::uint16_t(registers)), 5 + 2 * registers, timeoutMs));
    // A failed read leaves `stored` untouched, so later ticks keep decoding the previous good
    // bytes.
    if (reply.good())
        stored = replyByteTexts(reply.bytes, 2 * registers);
    return reply;
}

void showEntries(const QList<MapEntry> &map, const QStringList &texts, double V, double I, bool everyTick,
                 const std::function<void(int, const BoxText &)> &show)
{
    // `texts` is empty until the first good reply, so nothing is shown before then.
    if (texts.isEmpty())
        return; // nothing stored yet
    const auto values = decodeEntries(map, texts, V, I, everyTick);
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        show(it.key(), it.value());
}

void showBoxText(QLineEdit *box, const BoxText &t)
{
    if (!box)
        return;
    box->setText(t.text);
    if (t.black)
        setTextColour(box, Qt::black);
}

BoxText decodeEntry(const MapEntry &e, const QStringList &texts, double V, double I)
{
    auto scaled = [&](double raw) {
        double v = raw;
        if (e.v)
            v *= V;
        if (e.i)
            v *= I;
        return v * e.mul / e.div;
    };
    switch (e.kind) {
    case RegKind::Magnitude:
        // Both Magnitude and Frequency turn the text black. Frequency reads all 16 bits by passing
        // HexRule::None.
        return {numberText(scaled(unsignedRegister(texts, e.reg))), true};
    case RegKind::Frequency:
        return {numberText(scaled(unsignedRegister(texts, e.reg, HexRule::None))), true};
    case RegKind::Signed: {
        const SignedValue s = signedRegister(texts, e.reg);
        // The sign text goes in front of the scaled magnitude. The colour is reset to black only
        // when the value is not negative.
        return {s.sign + fixed4(scaled(s.magnitude)), !s.negative()};
    }
    case RegKind::Energy:
        // black is false, so an energy box keeps whatever colour it has.
        return {fixed4(scaled(value32Register(texts, e.reg))), false};
    case RegKind::SignMagnitude: {
        const std::uint16_t word = unsignedRegister(texts, e.reg, HexRule::None);
        // Raw 0x8005 shows "-" followed by the scaled magnitude 5.
        const bool negative = word & 0x8000;
        return {(negative ? QStringLiteral("-") : QStringLiteral("+")) + fixed4(scaled(word & 0x7FFF)), !negative};
    }
    case RegKind::Temperature: {
        const SignedValue s = signedRegister(texts, e.reg);
        const QString magnitude = numberText(scaled(s.magnitude));
        // Only a negative value gets a prefix, and no "+" is ever added.
        return {s.negative() ? QStringLiteral("-") + magnitude : magnitude, !s.negative()};
    }
    case RegKind::Wiring:
        // Only the low byte is compared; any value other than 0x33 counts as four-wire.
        return {(unsignedRegister(texts, e.reg, HexRule::None) & 0xFF) == 0x33 ? QStringLiteral("三相三线")
                                                                               : QStringLiteral("三相四线"),
                true};
    case RegKind::PhaseOrder:
        // Only low byte 0x01 shows the wrong-order text; every other value shows the correct-order
        // text.
        return {(unsignedRegister(texts, e.reg, HexRule::None) & 0xFF) == 0x01 ? QStringLiteral("错序")
                                                                               : QStringLiteral("正序"),
                true};
    }
    // Reached only for a kind value outside the enumerators: empty text, colour untouched.
    return {};
}

QMap<int, QStringList> widestEntryTexts(const QList<MapEntry> &map, double V, double I)
{
    // The register count is the highest reg + 2, so the second word of a 32-bit entry is covered
    // as well.
    int registers = 0;
    for (const MapEntry &e : map)
        registers = qMax(registers, e.reg + 2);
    return widestDecoded(registers, [&](const QByteArray &data) {
        // Each candidate data block is turned into the same data-byte texts as a real reply, and
        // every entry is decoded through decodeEntry.
        const QStringList texts = replyByteTexts(replyAround(data), int(data.size()));
        QMap<int, QString> out;
        for (const MapEntry &e : map)
            out.insert(e.box, decodeEntry(e, texts, V, I).text);
        return out;
    });
}

QMap<int, BoxText> decodeEntries(const QList<MapEntry> &map, const QStringList &texts, double V, double I,
                                 bool everyTick)
{
    QMap<int, BoxText> out;
    // Only entries of the requested refresh class are decoded. If two entries share a box, the
    // later one replaces the earlier in the map.
    for (const MapEntry &e : map)
        if (e.everyTick == everyTick)
            out.insert(e.box, decodeEntry(e, texts, V, I));
    return out;
}

const QList<ThreePhaseDescription> &ThreePhaseDescription::all()
{
    // Built on first use. find() hands out pointers into this static list, and they stay valid for
    // the program's lifetime.
    static const QList<ThreePhaseDescription> list = {dqabu4(), dqafo(), dqafyt(), dqaby3h(), dqalo3()};
    return list;
}

const ThreePhaseDescription *ThreePhaseDescription::find(const QString &panel)
{
    // The first description with a matching name wins; an unknown name gives nullptr.
    for (const ThreePhaseDescription &d : all())
        if (d.panel == panel)
            return &d;
    return nullptr;
}

} // namespace xw::threephase
