// DQADO4A and DQAGI4A: the twelve-channel power panels without a read/debug
// switch, read in two and three blocks with a live 50 ms pause between them.
#include "panels/power12/power12description.h"

namespace xw::power12 {

namespace {

// The hint given to both panels by noSwitchDebugFrame.
const QString kNote = QStringLiteral("注:量程参数请对照产品标签上的输入量程填入");

// The greyed calibration buttons of the two panels.
void noSwitchDebugFrame(Power12Description &d, const QString &command7Caption)
{
    // These settings are shared by DQADO4A and DQAGI4A. The ranges come from the module, and 250
    // and 10 are only the boxes' starting texts.
    d.hintName = QStringLiteral("Label7");
    d.voltageText = QStringLiteral("250");
    d.currentText = QStringLiteral("10");
    d.rangesFromModule = true;
    d.hint = kNote;
    d.lists = Lists::None;
    d.resetButton = true;
    d.entryText = QStringLiteral("0");
    d.phaseText = QStringLiteral("24");
    // The captions rename buttons that already exist, and command7Caption is the only setting that
    // differs between the two panels.
    d.captions = {{QStringLiteral("comzbzj"), QStringLiteral("A相电压校准")},
                  {QStringLiteral("Command10"), QStringLiteral("B相电压校准")},
                  {QStringLiteral("Command7"), command7Caption}};
    d.extraCalibrationButtons = {{QStringLiteral("Command11"), QStringLiteral("C相电压校准")},
                                 {QStringLiteral("Command12"), QStringLiteral("所有额定值校准")}};
    // The channel layout is dropped. ComI1..ComI12 become inert buttons captioned I1..I9 and then
    // 10, 11, 12 for channels 1..12, and ComIX1..ComIX4 are captioned I1扩展..I4扩展 for channels
    // 13..16.
    d.channelLayout = std::nullopt;
    for (int n = 1; n <= 12; ++n)
        d.inertChannels.append(ChannelButton{QStringLiteral("ComI%1").arg(n),
                                             n <= 9 ? QStringLiteral("I%1").arg(n) : QString::number(n), n});
    for (int n = 1; n <= 4; ++n)
        d.inertChannels.append(ChannelButton{QStringLiteral("ComIX%1").arg(n), QStringLiteral("I%1扩展").arg(n), 12 + n});
}

Power12Description makeDqado4a()
{
    Power12Description d;
    // The boxes run F and V at 0..1, then ten groups of twelve starting at 2, 14 and so on up to
    // 98, then four extension currents at 110..113, for 114 boxes in all.
    d.panel = QStringLiteral("DQADO4A");
    d.caption = QStringLiteral("XW-QADO4A 12路单相功率产品测试窗口");
    d.boxes = labelled(0, {QStringLiteral("F:"), QStringLiteral("V:")});
    d.boxes += labelled(2, numbered(QStringLiteral("I"), 1, 12));
    d.boxes += labelled(14, numbered(QStringLiteral("P"), 1, 12));
    d.boxes += labelled(26, numbered(QStringLiteral("COS"), 1, 12));
    d.boxes += labelled(38, numbered(QStringLiteral("KWH"), 1, 4) + numbered(QStringLiteral("kWH"), 5, 12));
    d.boxes += labelled(50, numbered(QStringLiteral("-KWH"), 1, 12));
    d.boxes += labelled(62, numbered(QStringLiteral("KVarh"), 1, 12));
    d.boxes += labelled(74, numbered(QStringLiteral("-KVarh"), 1, 12));
    d.boxes += labelled(86, numbered(QStringLiteral("Q"), 1, 12));
    d.boxes += labelled(98, numbered(QStringLiteral("S"), 1, 12));
    d.boxes += labelled(110, numbered(QStringLiteral("I"), 1, 4, QStringLiteral("扩展:")));
    // Boxes 0 and 1 start with the same text.
    setInitial(d.boxes, {0, 1}, QStringLiteral("10001.90"));
    // Each break starts a new column, so F, V and I1..I12 (boxes 0..13) share the first column.
    d.columnBreaks = {14, 26, 38, 50, 62, 74, 86, 98, 110};
    d.unitLabels = {QStringLiteral("频率：Hz"), QStringLiteral("功率：W"), QStringLiteral("单位：有功电量：kWH "),
                    QStringLiteral("无功电量：Kvar/h")};

    // Registers 0 and 1 carry frequency and voltage in opposite order on the
    // two module models.
    const QString qado = QStringLiteral("QADO4A"), qadu = QStringLiteral("QADU4A");
    // Block 1 reads registers 0..109. The 36 energies take two registers each: registers 38..109
    // fill boxes 38..73, which are KWH, -KWH and KVarh.
    Block b1;
    b1.start = 0;
    b1.count = 110;
    b1.timeoutMs = 5000;
    b1.counter = GoodCounter::Labtx1;
    // Each register appears twice, tagged by model. Box 0 always gets the hundredth scale and box
    // 1 the per-volt scale, so F and V keep their boxes on either model.
    for (const auto &[reg, box, scale, model] :
         {std::tuple{0, 0, hundredth(), qado}, std::tuple{1, 1, perV(), qado}, std::tuple{0, 1, perV(), qadu},
          std::tuple{1, 0, hundredth(), qadu}}) {
        Value v = makeValue(reg, box, Kind::Unsigned, scale);
        v.model = model;
        b1.values.append(v);
    }
    b1.values += run(2, 2, 12, Kind::Unsigned, perA());
    b1.values += run(14, 14, 12, Kind::Signed, perVA());
    b1.values += run(26, 26, 12, Kind::Signed, tenThousandth());
    b1.values += run(38, 38, 36, Kind::Energy, thousandth(), 2);
    // Block 2 reads registers 110..161. Registers 110..133 fill -KVarh in boxes 74..85, registers
    // 134..157 fill Q and S in boxes 86..109, and registers 158..161 fill the extension currents
    // in boxes 110..113.
    Block b2;
    b2.start = 110;
    b2.count = 52;
    b2.timeoutMs = 5000;
    b2.pauseBeforeMs = 50;
    b2.values = run(110, 74, 12, Kind::Energy, thousandth(), 2);
    b2.values += run(134, 86, 24, Kind::Signed, perVA());
    b2.values += run(158, 110, 4, Kind::Unsigned, perA());
    d.blocks = {b1, b2};

    // Only DQADO4A sets a live range switch here.
    d.energyClear = EnergyClearVariant::E;
    d.rangeSwitch = RangeSwitchMode::Live;
    noSwitchDebugFrame(d, QStringLiteral("置初始相位值"));
    // This is set after noSwitchDebugFrame, which leaves debugPlacement untouched.
    d.debugPlacement = DebugPlacement::Greyed;
    return d;
}

Power12Description makeDqagi4a()
{
    Power12Description d;
    d.panel = QStringLiteral("DQAGI4A");
    d.caption = QStringLiteral("XW-QAGI4A 12路单相功率产品测试窗口");
    // There are 156 boxes: single values at 0..4, twelve per-phase currents at 5..16, four-box
    // groups from 17 to 48, per-phase groups of twelve, the three line voltages at 85..87, the
    // sums at 136..140 and the fifteen angles at 141..155.
    d.boxes = labelled(0, {QStringLiteral("电压相序:"), QStringLiteral("F:"), QStringLiteral("UAV:"),
                           QStringLiteral("UBV:"), QStringLiteral("UCV:")});
    d.boxes += labelled(5, perPhase(QStringLiteral("I"), QStringLiteral(":")));
    d.boxes += labelled(17, numbered(QStringLiteral("P"), 1, 4));
    d.boxes += labelled(21, numbered(QStringLiteral("Q"), 1, 4));
    d.boxes += labelled(25, numbered(QStringLiteral("COS"), 1, 4));
    d.boxes += labelled(29, numbered(QStringLiteral("S"), 1, 4));
    d.boxes += labelled(33, numbered(QStringLiteral("KWH"), 1, 4));
    d.boxes += labelled(37, numbered(QStringLiteral("KVarh"), 1, 4));
    d.boxes += labelled(41, numbered(QStringLiteral("-KWH"), 1, 4));
    d.boxes += labelled(45, numbered(QStringLiteral("-KVarh"), 1, 4));
    d.boxes += labelled(49, perPhase(QStringLiteral("P"), QStringLiteral(":")));
    d.boxes += labelled(61, perPhase(QStringLiteral("C"), QStringLiteral(":")));
    d.boxes += labelled(73, perPhase(QStringLiteral("Q"), QStringLiteral(":")));
    d.boxes += labelled(85, {QStringLiteral("UAB:"), QStringLiteral("UBC:"), QStringLiteral("UCA:")});
    d.boxes += labelled(88, perPhase(QStringLiteral("KWH"), QStringLiteral(":")));
    d.boxes += labelled(100, perPhase(QStringLiteral("KVarh"), QStringLiteral(":")));
    d.boxes += labelled(112, perPhase(QStringLiteral("-KWH"), QStringLiteral(":")));
    d.boxes += labelled(124, perPhase(QStringLiteral("-KVarh"), QStringLiteral(":")));
    d.boxes += labelled(136, {QStringLiteral("电压矢量和:")});
    d.boxes += labelled(137, numbered(QString(), 1, 4, QStringLiteral("组电流矢量和:")));
    QStringList angles;
    for (const char phase : {'A', 'B', 'C'})
        angles.append(QLatin1Char(phase) + QStringLiteral("1相电压角度:"));
    for (int loop = 1; loop <= 4; ++loop)
        for (const char phase : {'A', 'B', 'C'})
            angles.append(QLatin1Char(phase) + QString::number(loop) + QStringLiteral("相电流角度:"));
    d.boxes += labelled(141, angles);
    // Up to two groups to a column.
    d.columnBreaks = {17, 33, 49, 73, 88, 112, 136};
    // No column exceeds 24 rows. For example, boxes 49..72 fill exactly 24 rows, and boxes 0..16
    // take 17 rows.
    d.rowsPerColumn = 24;
    d.unitLabels = {QStringLiteral("频率：Hz"), QStringLiteral("单位：功率：W"),
                    QStringLiteral("单位：有功电量：kWH "), QStringLiteral("无功电量：Kvar/h")};

    // Registers and boxes match up to the energies (registers 33..64 fill boxes 33..48). From
    // register 65 on, each box is its register minus 16, ending with registers 101..103 in boxes
    // 85..87, which totals the 104 registers read.
    Block b1;
    b1.start = 0;
    b1.count = 104;
    b1.timeoutMs = 5000;
    b1.counter = GoodCounter::Labtx1;
    b1.values = {makeValue(0, 0, Kind::PhaseSequence, none()), makeValue(1, 1, Kind::Unsigned, hundredth())};
    b1.values += run(2, 2, 3, Kind::Unsigned, perV());
    b1.values += run(5, 5, 12, Kind::Unsigned, perA());
    // The loop totals are unsigned on this module, the per-phase values signed.
    b1.values += run(17, 17, 8, Kind::Unsigned, perVA3());
    b1.values += run(25, 25, 4, Kind::Unsigned, tenThousandth());
    b1.values += run(29, 29, 4, Kind::Unsigned, perVA3());
    b1.values += run(33, 33, 16, Kind::Energy, thousandth(), 2);
    b1.values += run(65, 49, 12, Kind::Signed, perVA());
    b1.values += run(77, 61, 12, Kind::Signed, tenThousandth());
    b1.values += run(89, 73, 12, Kind::Signed, perVA());
    b1.values += run(101, 85, 3, Kind::Signed, perV());
    Block b2;
    // Registers 104..204: 48 energies from registers 104..199 go to boxes 88..135, then registers
    // 200..204 go to boxes 136..140.
    b2.start = 104;
    b2.count = 101;
    b2.timeoutMs = 3000;
    b2.pauseBeforeMs = 50;
    b2.values = run(104, 88, 48, Kind::Energy, thousandth(), 2);
    b2.values += run(200, 136, 5, Kind::Signed, perV()); // voltage and current vector sums
    Block b3;
    // 0x0100 is register 256. Registers 256..270 fill the angle boxes 141..155.
    b3.start = 0x0100;
    b3.count = 18;
    b3.timeoutMs = 5000;
    b3.pauseBeforeMs = 50;
    b3.counter = GoodCounter::None;
    b3.values = run(256, 141, 15, Kind::Signed, hundredth(), 1, 2); // angles, "0.00"
    d.blocks = {b1, b2, b3};

    // rangeSwitch is not set here, so DQAGI4A keeps the description's default.
    d.energyClear = EnergyClearVariant::C;
    noSwitchDebugFrame(d, QStringLiteral("所有值置初始值"));
    d.debugPlacement = DebugPlacement::BeyondEdge;
    return d;
}

} // namespace

const Power12Description &dqado4a()
{
    // The description is built on first call and the same reference is returned every time after.
    static const Power12Description d = makeDqado4a();
    return d;
}

const Power12Description &dqagi4a()
{
    static const Power12Description d = makeDqagi4a();
    return d;
}

} // namespace xw::power12
