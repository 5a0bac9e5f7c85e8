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
        {panel, model, QStringLiteral("Text1"), kRangeLimit, click(QStringLiteral("Command5")),
         accepts(QStringLiteral("12.5"), "01 10 00 53 00 02 04 00 0C 00 05")},
        {panel, model, QStringLiteral("Text2"), kRangeLimit, click(QStringLiteral("Command5")),
         accepts(QStringLiteral("12.5"), "01 10 00 53 00 02 04 00 FA 00 0C")},
    };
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
                     QStringLiteral("0到255"), debugClick(QStringLiteral("Command8")), {}});
    // Its relay pulse value: a whole number 0 to 65535, sent by the next tick.
    rows.append({QStringLiteral("DQAFYT"), QStringLiteral("QAFY34"), QStringLiteral("Txtmc"),
                 QStringLiteral("0到65535"), requestThenTick(QStringLiteral("Command10"), pulseRequested), {}});
    // Its typed phase bytes ("相位手动"): six hexadecimal digits.
    rows.append({QStringLiteral("DQAFYT"), QStringLiteral("QAFY34"), QStringLiteral("checkoutsendtxt"),
                 QStringLiteral("6位十六进制数"), debugClick(QStringLiteral("ComPhaseAngle")), {}, debugWith(true)});

    // The safety monitor's range write, asked for at the click and sent by
    // the next tick after its read (DQANI keeps the button disabled).
    const QString poll = frameText("01 03 00 00 00 3C");
    rows.append({QStringLiteral("DQAGA"), QStringLiteral("QAGA14"), QStringLiteral("Text1"), kRangeLimit,
                 requestThenTick(QStringLiteral("Command5"), rangeWriteRequested),
                 {{QStringLiteral("12.5"), {poll, frameText("01 10 00 53 00 02 04 00 0C 00 05")}}}});
    rows.append({QStringLiteral("DQAGA"), QStringLiteral("QAGA14"), QStringLiteral("Text2"), kRangeLimit,
                 requestThenTick(QStringLiteral("Command5"), rangeWriteRequested),
                 {{QStringLiteral("12.5"), {poll, frameText("01 10 00 53 00 02 04 00 FA 00 0C")}}}});
    return rows;
}

} // namespace xw::test
