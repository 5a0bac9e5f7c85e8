#include "support/typedboxes.h"

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>

#include "bus/module1.h"
#include "panels/common/panelbase.h"
#include "panels/meter/meterpanel.h"
#include "platform/paneltimer.h"
#include "sim/population.h"
#include "support/panelbench.h"

// The single-circuit meter panels: the alarm block (DQAKO, DQADI; DQAKOH
// cannot reach the debug mode that writes it), the relay pulse value, the
// range write and DQAKOH's address box, and DQADI's manual phase code.
// (DQADI's gain entry belongs to the shared gain calibration kit.)

namespace xw::test {

namespace {

// The pulse button only flags the pulse; the next tick sends it after its two
// reads. A refused value flags nothing, so no tick is fired for it.
bool pulseRequested(PanelBase &p)
{
    auto *m = qobject_cast<meter::MeterPanel *>(&p);
    return m && m->PulseRequested();
}

// The five writes of "参数设置" with `reg` holding `value` and the other
// fields their design texts. The module echoes each, and the panel dumps
// the echoes, a blank before each byte.
QStringList alarmFrames(const QList<int> &design, int reg, int value)
{
    const int regs[] = {300, 301, 302, 303, 305};
    QStringList out;
    for (int i = 0; i < 5; ++i) {
        const int v = regs[i] == reg ? value : design[i];
        const QByteArray body = QStringLiteral("01 06 01 %1 %2 %3")
                                    .arg(regs[i] & 0xFF, 2, 16, QLatin1Char('0'))
                                    .arg(v >> 8, 2, 16, QLatin1Char('0'))
                                    .arg(v & 0xFF, 2, 16, QLatin1Char('0'))
                                    .toUpper()
                                    .toLatin1();
        out.append(frameText(body.constData()));
    }
    return out;
}

} // namespace

QList<TypedBox> meterBoxes()
{
    QList<TypedBox> rows;

    // The alarm block: one-byte fields 0 to 255, words 0 to 65535, a typed
    // number rounded half to even.
    struct Panel {
        QString name, model;
        QList<int> design; // registers 300, 301, 302, 303, 305 as the boxes open
    };
    for (const Panel &panel : {Panel{QStringLiteral("DQAKO"), QStringLiteral("QAKO11"), {1, 10, 80, 1, 20}},
                               Panel{QStringLiteral("DQADI"), QStringLiteral("QADI10"), {1, 10, 80, 1, 1}}}) {
        const struct {
            int box, reg;
            bool word;
        } fields[] = {{0, 300, false}, {1, 301, true}, {2, 302, true}, {3, 303, false}, {5, 305, false}};
        for (const auto &f : fields) {
            const int top = f.word ? 65535 : 255;
            rows.append({panel.name, panel.model, QStringLiteral("Text7_%1").arg(f.box),
                         f.word ? QStringLiteral("0到65535") : QStringLiteral("0到255"),
                         debugClick(QStringLiteral("Command8")),
                         {QString::number(top), alarmFrames(panel.design, f.reg, top), QStringLiteral("Text4"),
                          QLatin1Char(' ') + alarmFrames(panel.design, f.reg, top).join(QLatin1Char(' '))},
                         {{QStringLiteral("12.5"), alarmFrames(panel.design, f.reg, 12)}}});
        }
    }

    // The relay pulse value, 0 to 65535, rounded half to even; sent by the
    // tick after its value and alarm-block reads.
    struct Pulse {
        QString name, model, button;
        int valueCount, alarmCount;
    };
    for (const Pulse &p : {Pulse{QStringLiteral("DQAKO"), QStringLiteral("QAKO11"), QStringLiteral("Command9"), 9, 6},
                           Pulse{QStringLiteral("DQAKOH"), QStringLiteral("QAKOH1"), QStringLiteral("Command9"), 9, 5},
                           Pulse{QStringLiteral("DQADI"), QStringLiteral("QADI10"), QStringLiteral("Command5"), 22, 6}}) {
        const QByteArray valueRead = QStringLiteral("01 03 00 00 00 %1").arg(p.valueCount, 2, 16, QLatin1Char('0')).toUpper().toLatin1();
        const QByteArray alarmRead = QStringLiteral("01 03 01 2C 00 %1").arg(p.alarmCount, 2, 16, QLatin1Char('0')).toUpper().toLatin1();
        rows.append({p.name, p.model, QStringLiteral("Txtmc"), QStringLiteral("0到65535"),
                     requestThenTick(p.button, pulseRequested),
                     {QStringLiteral("65535"),
                      {frameText(valueRead.constData()), frameText(alarmRead.constData()),
                       QStringLiteral("01 06 01 30 FF FF 89 89")},
                      QStringLiteral("Text4"), QStringLiteral(" 01 06 01 30 FF FF 89 89")},
                     {{QStringLiteral("12.5"),
                       {frameText(valueRead.constData()), frameText(alarmRead.constData()),
                        frameText("01 06 01 30 00 0C")}}}});
    }

    // The range write: each range 0 to 65535, rounded half to even; the other
    // box holds the range the module was selected with (250 V, 5 A). Its two
    // refusals name the limit, "应小于65536" and "0到65535之间".
    struct Range {
        QString name, model, button;
    };
    for (const Range &r : {Range{QStringLiteral("DQAKO"), QStringLiteral("QAKO11"), QStringLiteral("Command7")},
                           Range{QStringLiteral("DQAKOH"), QStringLiteral("QAKOH1"), QStringLiteral("Command7")},
                           Range{QStringLiteral("DQADI"), QStringLiteral("QADI10"), QStringLiteral("Command10")}}) {
        rows.append({r.name, r.model, QStringLiteral("Text1"), QStringLiteral("6553"), click(r.button),
                     rangeWrite65535(true),
                     accepts(QStringLiteral("12.5"), "01 10 00 53 00 02 04 00 0C 00 05")});
        rows.append({r.name, r.model, QStringLiteral("Text2"), QStringLiteral("6553"), click(r.button),
                     rangeWrite65535(false),
                     accepts(QStringLiteral("12.5"), "01 10 00 53 00 02 04 00 FA 00 0C")});
    }

    // DQAKOH's address box: a whole number 1 to 255 addresses the next
    // requests; anything else keeps the address in use and says so. The
    // row fires the next tick once the box moved the address away from the
    // module at 1: the valid input sends that tick's two reads to the
    // module at 2.
    TypedBox address{QStringLiteral("DQAKOH"), QStringLiteral("QAKOH1"), QStringLiteral("Text8_0"),
                     QStringLiteral("1到255"),
                     [](PanelBase &p) {
                         if (M1().modAddress != QStringLiteral("1"))
                             p.Timer1->fire();
                     },
                     {QStringLiteral("2"),
                      {QStringLiteral("02 03 00 00 00 09 85 FF"), QStringLiteral("02 03 01 2C 00 05 45 CF")},
                      QStringLiteral("Text7_0"), QStringLiteral("7")}};
    address.module = [](sim::Simulator &sim) {
        sim::populateModule(sim, 2, QStringLiteral("QAKOH1"), 250, 5);
        sim.setRegister(2, 300, 7); // its alarm parameter, shown in Text7_0
    };
    rows.append(address);

    // DQADI's manual phase code ("相位手动"): exactly two hexadecimal digits.
    TypedBox phase{QStringLiteral("DQADI"), QStringLiteral("QADI10"), QStringLiteral("checkoutsendtxt"),
                   QStringLiteral("2位十六进制数"), click(QStringLiteral("ComPhaseAngle")),
                   {QStringLiteral("ff"), {QStringLiteral("01 CE 1A 40 6A B7 FF 34 34")}, QStringLiteral("Text4"),
                    QStringLiteral("01 CE 1A 40 6A B7 FF 34 ")},
                   {{QStringLiteral("1A"), {QStringLiteral("01 CE 1A 40 6A B7 1A 34 34")}}}};
    phase.prepare = [](PanelBase &p) {
        p.Option1->click();
        if (auto *c = p.findChild<QCheckBox *>(QStringLiteral("Check_Phase")))
            c->setChecked(true);
        if (auto *n = p.findChild<QPushButton *>(QStringLiteral("ComN")))
            n->click(); // enables "相位调试"
    };
    rows.append(phase);
    return rows;
}

} // namespace xw::test
