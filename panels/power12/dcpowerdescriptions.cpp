/*
 * Builds the Power12Description tables for DQADA4 and the two DC meters DQALU4 and DQALU3H: box
 * captions, the register block polled at each tick, the per-register decoding kinds and scales,
 * and the command options. Each public accessor builds its description once in a function-local
 * static and returns the same object afterwards.
 */
#include "panels/power12/dcpowerdescriptions.h"

#include "panels/power12/power12panel.h"

namespace xw::power12 {

namespace {

// The channel buttons of DQADA4, captioned for its seven channels; never enabled.
QList<ChannelButton> dqada4Channels()
{
    // Twenty-four inert buttons with values 1..24 in order. ComV1..12 are captioned V1..V7 then
    // I1..I5. ComI1..12 are captioned I6, I7, C1..C7, then the plain numbers 22, 23 and 24 (n+12).
    QList<ChannelButton> out;
    for (int n = 1; n <= 12; ++n)
        out.append({QStringLiteral("ComV%1").arg(n),
                    n <= 7 ? QStringLiteral("V%1").arg(n) : QStringLiteral("I%1").arg(n - 7), n});
    for (int n = 1; n <= 12; ++n) {
        QString caption;
        if (n <= 2)
            caption = QStringLiteral("I%1").arg(n + 5);
        else if (n <= 9)
            caption = QStringLiteral("C%1").arg(n - 2);
        else
            caption = QString::number(n + 12);
        out.append({QStringLiteral("ComI%1").arg(n), caption, 12 + n});
    }
    return out;
}

Power12Description makeDqada4()
{
    Power12Description d;
    d.panel = QStringLiteral("DQADA4");
    d.caption = QStringLiteral("XW-QADA4 7路单相功率产品测试窗口");
    // Box indexes here are register+1: voltages 1..7, currents 8..14, frequency 15, active powers
    // 16..22, COS 23..29, Q 30..36, energies 37..50. Box 0 is unused.
    d.boxes = labelled(1, numbered(QString(), 1, 7, QStringLiteral("路电压:")));
    d.boxes += labelled(8, numbered(QString(), 1, 7, QStringLiteral("路电流:")));
    d.boxes += labelled(15, {QStringLiteral("频率:")});
    d.boxes += labelled(16, numbered(QString(), 1, 7, QStringLiteral("路有功:")));
    d.boxes += labelled(23, numbered(QStringLiteral("COS"), 1, 7));
    d.boxes += labelled(30, numbered(QStringLiteral("Q"), 1, 7));
    d.boxes += labelled(37, numbered(QStringLiteral("kWh"), 1, 7));
    d.boxes += labelled(44, numbered(QStringLiteral("-kWh"), 1, 7));
    d.columnBreaks = {8, 16, 23, 30, 37, 44};
    d.voltageText = QStringLiteral("10000");
    d.currentText = QStringLiteral("10000");
    d.rangesFromModule = true;
    d.hint = QStringLiteral("注:量程参数请对照产品标签上的输入量程填入");

    Block b;
    b.start = 0;
    // Sixty-four registers: 36 single registers (registers 0..35), then fourteen energies of two
    // registers each filling 36..63.
    b.count = 64;
    b.timeoutMs = 1000;
    b.values = run(0, 1, 7, Kind::Unsigned, perV());
    b.values += run(7, 8, 7, Kind::Unsigned, perA());
    b.values.append(makeValue(14, 15, Kind::Whole, hundredth())); // the top bit is kept
    b.values += run(15, 16, 7, Kind::Signed, perVA());
    b.values += run(22, 23, 7, Kind::Signed, tenThousandth());
    b.values += run(29, 30, 7, Kind::Signed, perVA());
    // Fourteen energies, kWh and -kWh for seven channels, at two registers each.
    b.values += run(36, 37, 14, Kind::Energy, energyVA(), 2);
    d.blocks = {b};
    d.energiesEveryTick = true;

    d.energyClear = EnergyClearVariant::C;
    d.lists = Lists::NoPhase;
    d.phaseText = QStringLiteral("24");
    d.captions = {{QStringLiteral("comzbzj"), QStringLiteral("额定值校正1-7")},
                  {QStringLiteral("Command10"), QStringLiteral("额定值校正8-14")},
                  {QStringLiteral("ComPhaseAngle"), QStringLiteral("单路相位调试")}};
    // No channel selector layout. The captioned inert buttons stand in its place.
    d.channelLayout = std::nullopt;
    d.inertChannels = dqada4Channels();
    d.channelTooltips = true; // the template's tooltips, whatever the captions say
    return d;
}

Power12Description makeDcMeter(bool highPrecision)
{
    Power12Description d;
    d.panel = highPrecision ? QStringLiteral("DQALU3H") : QStringLiteral("DQALU4");
    d.caption = highPrecision ? QStringLiteral("XW-QALU3H 高精度8路单相直流功率产品测试－Tarvex")
                              : QStringLiteral("XW-QALU4/QALU1/QALU2 8路单相直流功率产品测试－Tarvex");
    // Here box index equals register: V 0..7, I 8..15, P 16..23, energies 24..39.
    d.boxes = labelled(0, numbered(QStringLiteral("V"), 1, 8));
    d.boxes += labelled(8, numbered(QStringLiteral("I"), 1, 8));
    d.boxes += labelled(16, numbered(QStringLiteral("P"), 1, 8));
    d.boxes += labelled(24, numbered(QStringLiteral("kWH"), 1, 8));
    d.boxes += labelled(32, numbered(QStringLiteral("-kWH"), 1, 8));
    d.columnBreaks = {8, 16, 24, 32};
    d.voltageText = QStringLiteral("250");
    d.currentText = QStringLiteral("10");
    d.rangesFromModule = true;
    if (!highPrecision)
        d.hint = QStringLiteral("请在文本框中输入实际量程(量程值详见产品标签)");

    Block b;
    b.start = 0;
    // Fifty-six registers: 24 single registers plus sixteen two-register energies from 24 to 55,
    // with the same 3000 ms timeout as DcMeter8Panel's poll.
    b.count = 56;
    b.timeoutMs = 3000;
    // The high-precision voltages and currents are unsigned and divided by 50000, as in
    // dcMeterValue. DQALU4 reads them signed.
    if (highPrecision) {
        // Unsigned, divided by 50000.
        b.values = run(0, 0, 8, Kind::WholePlain, Scale{true, false, 1, 50000});
        b.values += run(8, 8, 8, Kind::WholeFixed, Scale{false, true, 1, 50000});
    } else {
        b.values = run(0, 0, 8, Kind::Signed, perV());
        b.values += run(8, 8, 8, Kind::Signed, perA());
    }
    b.values += run(16, 16, 8, Kind::Signed, perVA());
    b.values += run(24, 24, 16, Kind::Energy, energyVA(), 2);
    d.blocks = {b};
    d.energiesEveryTick = true;

    d.energyClear = EnergyClearVariant::C;
    d.resetButton = highPrecision;
    // DQALU3H gets empty check lists and DQALU4 the full ones.
    d.lists = highPrecision ? Lists::Empty : Lists::Full;
    d.preselectPoints = false; // DQALU3H asks for items its lists do not have
    d.autoDataCheck = true;
    d.checkLayout = AutoCheckLayout::dcMeter();
    d.entryText = QStringLiteral("6C");
    d.phaseText = highPrecision ? QStringLiteral("0") : QStringLiteral("24");
    d.captions = {{QStringLiteral("Check_Phase"),
                   highPrecision ? QStringLiteral("相位与额定手动") : QStringLiteral("相位手动")}};
    // Only DQALU3H lists debug-mode controls. DQALU4 has none to enable.
    if (highPrecision)
        d.debugEnables = {QStringLiteral("Comv"),    QStringLiteral("comi"),     QStringLiteral("ComPhaseAngle"),
                          QStringLiteral("Comfzjz"), QStringLiteral("comzbzj"),  QStringLiteral("Command7"),
                          QStringLiteral("FraOrder"), QStringLiteral("Command10")};
    return d;
}

} // namespace


const Power12Description &dqada4()
{
    // Built on the first call only. Every later call returns the same object.
    static const Power12Description d = makeDqada4();
    return d;
}

const Power12Description &dqalu4()
{
    static const Power12Description d = makeDcMeter(false);
    return d;
}

const Power12Description &dqalu3h()
{
    static const Power12Description d = makeDcMeter(true);
    return d;
}

} // namespace xw::power12
