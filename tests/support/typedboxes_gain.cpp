#include "support/typedboxes.h"

#include "panels/common/panelbase.h"

namespace xw::test {

// The gain entry of the shared gain calibration ("单路校正"), on every panel
// that can reach it (DQADO8 carries it too, but its panel never enters debug
// mode, so its buttons stay disabled): after the code button "6C" the box must hold a channel
// code with the gain computed from the reading, or a code with six
// hexadecimal gain digits; no standard input is either, so each is refused
// with the one gain refusal and nothing is sent.
QList<TypedBox> gainEntryBoxes()
{
    const auto debugAndCode = debugClick(QStringLiteral("Com6C"));
    const auto send = click(QStringLiteral("Comfzjz"));
    QList<TypedBox> rows;
    const QList<QPair<QString, QString>> panels = {
        {QStringLiteral("DQAFYT"), QStringLiteral("QAFY34")},
        {QStringLiteral("DQABY3H"), QStringLiteral("QABY33")}, {QStringLiteral("DQAGA"), QStringLiteral("QAGAB4")},
        {QStringLiteral("DQANI"), QStringLiteral("QANI54")},   {QStringLiteral("DQADI"), QStringLiteral("QADI10")},
    };
    for (const auto &[panel, model] : panels)
        rows.append({panel, model, QStringLiteral("checkoutsendtxt"), QStringLiteral("请在校验值栏内输入准确的校验值"),
                     send, {}, debugAndCode});
    return rows;
}

} // namespace xw::test
