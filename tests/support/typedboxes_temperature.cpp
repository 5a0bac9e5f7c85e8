// The boxes of the temperature and resistance panels whose value goes into a
// frame: the sixteen sensor-type boxes of DX08TI, DX08TC and DX08PT (written
// by the tick after its reads), DX08TI's calibration channel, and DX08RB's
// channel, channel type and line compensation. (DX08R sets its range and
// speed by options only.)
#include "support/typedboxes.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "panels/common/panelbase.h"
#include "panels/special/temperaturepanel.h"
#include "support/panelbench.h"

namespace xw::test {

namespace {

// "传感器规格设置" only records the write; when it took it, the next tick
// (its own reads first) sends it.
bool typesWriteRequested(PanelBase &p)
{
    auto *t = qobject_cast<temperature::TemperaturePanel *>(&p);
    return t && t->requests().pending(t->settingsWriteRequest);
}

// The compensation write after "解锁", with the other of its two boxes set.
std::function<void(PanelBase &)> unlocked(const QString &otherBox, const QString &otherText)
{
    return [otherBox, otherText](PanelBase &p) {
        p.Option1->click();
        p.findChild<QPushButton *>("Command17")->click();
        p.findChild<QLineEdit *>(otherBox)->setText(otherText);
    };
}

} // namespace

QList<TypedBox> temperatureBoxes()
{
    QList<TypedBox> rows;
    const auto typesWrite = requestThenTick(QStringLiteral("Comd2"), typesWriteRequested);
    const QString letters = QStringLiteral("B/C/E/J/K/N/R/S/T");
    const QString rtd = QStringLiteral("PT100/0/Cu100/1/Cu50/2/J/K/N/R/S/T");
    for (const auto &[panel, model, accepted] : {std::tuple{QStringLiteral("DX08TI"), QStringLiteral("YX08TI"), letters},
                                                 std::tuple{QStringLiteral("DX08TC"), QStringLiteral("YX16TC"), letters},
                                                 std::tuple{QStringLiteral("DX08PT"), QStringLiteral("YX16PT"), rtd}}) {
        for (int n = 0; n < 16; ++n)
            rows += TypedBox{panel, model, QStringLiteral("TXT_type_%1").arg(n), accepted, typesWrite, {}};
    }
    // Option1 is these panels' setting mode: debugClick turns the setting
    // frames on before its click.
    rows += TypedBox{"DX08TI", "YX08TI", "checkoutsendtxt", "0到24", debugClick("Comfzjz"),
                     accepts(QStringLiteral("12.5"), "01 CE 1A 0C 12 34")};

    // DX08RB: the channel and the type of the channel-type write; the
    // channel and the value of the compensation write (behind the lock).
    rows += TypedBox{"DX08RB", "YX08RB", "Text5", "1到8", debugClick("Comd2"), {}};
    rows += TypedBox{"DX08RB", "YX08RB", "OptR_text", "请从列表中选择", debugClick("Comd2"), {}};
    rows += TypedBox{"DX08RB", "YX08RB", "Text2", "1到8", debugClick("Command8"), {}, unlocked("Text1", "10")};
    rows += TypedBox{"DX08RB", "YX08RB", "Text1", "-370到370", debugClick("Command8"),
                     {{QStringLiteral("-5"), {frameText("01 06 02 E0 FF FB")}},
                      {QStringLiteral("12.5"), {frameText("01 06 02 E0 00 0C")}}},
                     unlocked("Text2", "1")};
    return rows;
}

} // namespace xw::test
