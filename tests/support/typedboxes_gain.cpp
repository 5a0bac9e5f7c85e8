#include "support/typedboxes.h"

#include "panels/common/panelbase.h"

namespace xw::test {

// The gain entry of the shared gain calibration ("单路校正"), on every panel
// that can reach it (DQADO8 carries it too, but its panel never enters debug
// mode, so its buttons stay disabled): after the code button "6C" the box must hold a channel
// code with the gain computed from the reading, or six hexadecimal digits
// (the code, then the gain); no standard input is either, so each is refused
// with the one gain refusal and nothing is sent. The manual entry "6c3fa0"
// sends code 6C with the gain 3FA0 as typed.
QList<TypedBox> gainEntryBoxes()
{
    const auto debugAndCode = debugClick(QStringLiteral("Com6C"));
    const auto send = click(QStringLiteral("Comfzjz"));
    // The three-phase modules answer with six bytes, the single-phase meter
    // echoes the frame; the reply replaces Text4, a blank before each byte.
    const QString frame = QStringLiteral("01 CE 1A 6C 3F A0 BE 97");
    const QString sixBytes = QStringLiteral(" 01 CE 1A 6C 6B 6A");
    struct Panel {
        QString name, model, shown;
    };
    QList<TypedBox> rows;
    for (const Panel &p : {Panel{"DQAFYT", "QAFY34", sixBytes}, Panel{"DQABY3H", "QABY33", sixBytes},
                           Panel{"DQAGA", "QAGAB4", sixBytes}, Panel{"DQANI", "QANI54", sixBytes},
                           Panel{"DQADI", "QADI10", QLatin1Char(' ') + frame}})
        rows.append({p.name, p.model, QStringLiteral("checkoutsendtxt"), QStringLiteral("请在校验值栏内输入准确的校验值"),
                     send, {QStringLiteral("6c3fa0"), {frame}, QStringLiteral("Text4"), p.shown}, {}, debugAndCode});
    return rows;
}

} // namespace xw::test
