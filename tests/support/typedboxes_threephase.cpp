#include "support/typedboxes.h"

#include "panels/common/panelbase.h"
#include "panels/threephase/safetymonitorpanel.h"
#include "panels/threephase/threephasepanel.h"
#include "support/panelbench.h"

namespace xw::test {

namespace {

using threephase::SafetyMonitorPanel;
using threephase::ThreePhasePanel;

bool rangeWriteRequested(PanelBase &p)
{
    auto *monitor = qobject_cast<SafetyMonitorPanel *>(&p);
    return monitor && monitor->requested(QStringLiteral("CMD5"));
}

bool pulseRequested(PanelBase &p)
{
    auto *meter = qobject_cast<ThreePhasePanel *>(&p);
    return meter && meter->pulseRequested();
}

// Both range refusals name the limit: "数据超范围，应小于65536!" and
// "请输入0到65535之间的数值!".
const QString kRangeLimit = QStringLiteral("6553");

// The range write of a panel that sends it at the click: voltage box and
// current box rows; 12.5 is rounded to 12.
QList<TypedBox> rangeRows(const QString &panel, const QString &model)
{
    return {
        {panel, model, QStringLiteral("Text1"), kRangeLimit, click(QStringLiteral("Command5")), rangeWrite65535(true),
         accepts(QStringLiteral("12.5"), "01 10 00 53 00 02 04 00 0C 00 05")},
        {panel, model, QStringLiteral("Text2"), kRangeLimit, click(QStringLiteral("Command5")), rangeWrite65535(false),
         accepts(QStringLiteral("12.5"), "01 10 00 53 00 02 04 00 FA 00 0C")},
    };
}

// The four writes of "参数设置", registers 300 to 303, with field `k`
// holding 255 and the others their design texts 1, 10, 80 and 1. The module
// echoes each, and the panel dumps the echoes, a blank before each byte.
QStringList alarmBlockWith255(int k)
{
    const int design[] = {1, 10, 80, 1};
    QStringList out;
    for (int i = 0; i < 4; ++i) {
        const QByteArray body = QStringLiteral("01 06 01 %1 00 %2")
                                    .arg(0x2C + i, 2, 16)
                                    .arg(i == k ? 255 : design[i], 2, 16, QLatin1Char('0'))
                                    .toUpper()
                                    .toLatin1();
        out.append(frameText(body.constData()));
    }
    return out;
}

} // namespace

QList<TypedBox> threePhaseBoxes()
{
    QList<TypedBox> rows;
    rows += rangeRows(QStringLiteral("DQABU4"), QStringLiteral("QABU41"));
    rows += rangeRows(QStringLiteral("DQAFYT"), QStringLiteral("QAFY34"));
    rows += rangeRows(QStringLiteral("DQABY3H"), QStringLiteral("QABY33"));
    rows += rangeRows(QStringLiteral("DQALO3"), QStringLiteral("QALO31"));

    // DQAFYT's alarm block: four one-byte fields, whole numbers 0 to 255.
    for (int k = 0; k < 4; ++k)
        rows.append({QStringLiteral("DQAFYT"), QStringLiteral("QAFY34"), QStringLiteral("Text7_%1").arg(k),
                     QStringLiteral("0到255"), debugClick(QStringLiteral("Command8")),
                     {QStringLiteral("255"), alarmBlockWith255(k), QStringLiteral("Text4"),
                      QLatin1Char(' ') + alarmBlockWith255(k).join(QLatin1Char(' '))}});
    // Its relay pulse value: a whole number 0 to 65535, sent by the next tick
    // after its first two reads, before its last two.
    rows.append({QStringLiteral("DQAFYT"), QStringLiteral("QAFY34"), QStringLiteral("Txtmc"),
                 QStringLiteral("0到65535"), requestThenTick(QStringLiteral("Command10"), pulseRequested),
                 {QStringLiteral("65535"),
                  {QStringLiteral("01 03 00 00 00 18 45 C0"), QStringLiteral("01 03 00 1F 00 03 34 0D"),
                   QStringLiteral("01 06 01 30 FF FF 89 89"), QStringLiteral("01 03 00 2F 00 01 B5 C3"),
                   QStringLiteral("01 03 01 2C 00 05 45 FC")},
                  QStringLiteral("Text4"), QStringLiteral(" 01 06 01 30 FF FF 89 89")}});
    // Its typed phase bytes ("相位手动"): six hexadecimal digits, sent as typed.
    rows.append({QStringLiteral("DQAFYT"), QStringLiteral("QAFY34"), QStringLiteral("checkoutsendtxt"),
                 QStringLiteral("6位十六进制数"), debugClick(QStringLiteral("ComPhaseAngle")),
                 {QStringLiteral("1A1818"), {QStringLiteral("01 CE 2A 1A 18 18 4B CF")}, QStringLiteral("Text4"),
                  QStringLiteral("01 CE 2A 1A FE 8C ")},
                 {}, debugWith(true)});

    // The safety monitor's range write, asked for at the click and sent by
    // the next tick after its read (DQANI keeps the button disabled).
    const QString poll = frameText("01 03 00 00 00 3C");
    const QString done = QStringLiteral("模块配置成功!");
    rows.append({QStringLiteral("DQAGA"), QStringLiteral("QAGA14"), QStringLiteral("Text1"), kRangeLimit,
                 requestThenTick(QStringLiteral("Command5"), rangeWriteRequested), rangeWrite65535(true, {}, done, {poll}),
                 {{QStringLiteral("12.5"), {poll, frameText("01 10 00 53 00 02 04 00 0C 00 05")}}}});
    rows.append({QStringLiteral("DQAGA"), QStringLiteral("QAGA14"), QStringLiteral("Text2"), kRangeLimit,
                 requestThenTick(QStringLiteral("Command5"), rangeWriteRequested), rangeWrite65535(false, {}, done, {poll}),
                 {{QStringLiteral("12.5"), {poll, frameText("01 10 00 53 00 02 04 00 FA 00 0C")}}}});
    return rows;
}

} // namespace xw::test
