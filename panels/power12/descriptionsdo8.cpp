// DQADO8 and DQADU4: the multi-function and common-voltage panels, read in
// one block, with the automatic data check in their first boxes while it is
// ticked.
#include "panels/power12/power12description.h"

namespace xw::power12 {

namespace {

// The value boxes both panels share from the currents on, starting at `first`:
// currents, active powers, power factors.
void currentsPowersFactors(Power12Description &d, Block &b, int first)
{
    d.boxes += labelled(first, numbered(QStringLiteral("I"), 1, 12));
    d.boxes += labelled(first + 12, numbered(QStringLiteral("P"), 1, 12));
    d.boxes += labelled(first + 24, numbered(QStringLiteral("COS"), 1, 12));
    b.values += run(first, first, 12, Kind::Unsigned, perA());
    b.values += run(first + 12, first + 12, 12, Kind::Signed, perVA());
    b.values += run(first + 24, first + 24, 12, Kind::Signed, tenThousandth());
}

// Twelve energies from register `reg` into boxes from `box`.
void energies(Power12Description &d, Block &b, int reg, int box)
{
    d.boxes += labelled(box, numbered(QStringLiteral("KWH"), 1, 4) + numbered(QStringLiteral("kWH"), 5, 12));
    b.values += run(reg, box, 12, Kind::Energy, energyVA(), 2);
    d.energiesEveryTick = true;
}

Power12Description makeDqado8()
{
    Power12Description d;
    d.panel = QStringLiteral("DQADO8");
    d.debugPlacement = DebugPlacement::Beside;
    d.caption = QStringLiteral("XW-QABY8/QADO8 多功能6路/12路单相功率产品测试窗口");
    Block b;
    b.start = 0;
    b.count = 75;
    b.timeoutMs = 2000;
    d.boxes = labelled(0, {QStringLiteral("开关量:"), QStringLiteral("F:"), QStringLiteral("V:")});
    b.values = {makeValue(0, 0, Kind::Unsigned, none()), makeValue(1, 1, Kind::Unsigned, hundredth()),
                makeValue(2, 2, Kind::Unsigned, perV())};
    currentsPowersFactors(d, b, 3);
    d.boxes += labelled(39, numbered(QStringLiteral("Q"), 1, 12));
    b.values += run(39, 39, 12, Kind::Signed, perVA());
    energies(d, b, 51, 51);
    d.blocks = {b};
    d.columnBreaks = {3, 15, 27, 39, 51};
    // The debug box keeps a relay reply until the next command or failure.
    d.clearsDebugBoxEachTick = false;

    d.voltageText = QStringLiteral("250");
    d.currentText = QStringLiteral("10");
    d.rangesFromModule = true;
    d.hint = QStringLiteral("注:量程参数请对照产品标签上的输入量程填入");
    d.unitLabels = {QStringLiteral("单位：有功电量：kWH "), QStringLiteral("无功电量：Kvar/h"), QStringLiteral("功率：W"),
                    QStringLiteral("频率：Hz")};
    d.energyClear = EnergyClearVariant::C;
    d.relays = Relays::Toggle;
    d.rangeSwitch = RangeSwitchMode::Greyed;
    d.autoDataCheck = true;
    d.entryText = QStringLiteral("6C");
    d.phaseText = QStringLiteral("24");
    return d;
}

Power12Description makeDqadu4()
{
    Power12Description d;
    d.panel = QStringLiteral("DQADU4");
    d.debugPlacement = DebugPlacement::Beside;
    d.caption = QStringLiteral("XW-QADU4 12路单相功率产品测试窗口");
    Block b;
    b.start = 0;
    b.count = 62;
    b.timeoutMs = 3000;
    d.boxes = labelled(0, {QStringLiteral("V:"), QStringLiteral("F:")});
    b.values = {makeValue(0, 0, Kind::Unsigned, perV()), makeValue(1, 1, Kind::Unsigned, hundredth())};
    currentsPowersFactors(d, b, 2);
    energies(d, b, 38, 38);
    d.blocks = {b};
    d.columnBreaks = {2, 14, 26, 38};

    d.voltageText = QStringLiteral("220");
    d.currentText = QStringLiteral("30");
    d.hint = QStringLiteral("请在文本框中输入实际量程(量程值详见产品标签)");
    d.unitLabels = {QStringLiteral("单位：有功电量：kWH "), QStringLiteral("功率：W"), QStringLiteral("频率：Hz")};
    d.energyClear = EnergyClearVariant::D;
    d.resetButton = true;
    d.autoDataCheck = true;
    d.gainKit = true;
    d.phaseText = QStringLiteral("24");
    d.channelLayout = std::nullopt; // the channel frame is empty
    return d;
}

} // namespace

const Power12Description &dqado8()
{
    static const Power12Description d = makeDqado8();
    return d;
}

const Power12Description &dqadu4()
{
    static const Power12Description d = makeDqadu4();
    return d;
}

} // namespace xw::power12
