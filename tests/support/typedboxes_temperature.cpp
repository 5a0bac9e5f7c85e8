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

// The channel-type write: in setting mode (which enables the frame), the
// channel option `channel` selected (which puts its number into Text5) and
// the list showing `type`.
std::function<void(PanelBase &)> channelType(int channel, const QString &type)
{
    return [channel, type](PanelBase &p) {
        debugMode(p);
        p.findChild<QRadioButton *>(QStringLiteral("Option%1").arg(channel + 2))->click();
        p.findChild<QLineEdit *>(QStringLiteral("OptR_text"))->setText(type);
    };
}

// The types write with box `box` holding code `code` and the other fifteen
// the code 4 that the load read from the module, after the tick's `reads`.
QStringList typesFrames(const QStringList &reads, int box, int code)
{
    QString body = QStringLiteral("01 10 02 00 00 10 20");
    for (int n = 0; n < 16; ++n)
        body += QStringLiteral(" 00 0%1").arg(n == box ? code : 4);
    return reads + QStringList{frameText(body.toLatin1().constData())};
}

} // namespace

QList<TypedBox> temperatureBoxes()
{
    QList<TypedBox> rows;
    const auto typesWrite = requestThenTick(QStringLiteral("Comd2"), typesWriteRequested);
    const QString letters = QStringLiteral("B/C/E/J/K/N/R/S/T");
    const QString rtd = QStringLiteral("PT100/0/Cu100/1/Cu50/2/J/K/N/R/S/T");
    // The tick's reads before the write: temperatures, then the cold junction
    // where the panel has one. The boxes take their types in every form the
    // panels show or accept, any case, blanks around: each box of a panel is
    // given the next form (none gives code 4, which the other boxes hold).
    const QString temperatures = QStringLiteral("01 03 00 00 00 10 44 06");
    using Forms = QList<QPair<QString, int>>;
    const Forms thermocouple = {{"b", 0}, {" C ", 1}, {"e", 2}, {"J", 3}, {" n", 5}, {"R ", 6}, {"s", 7}, {"T", 8}};
    const Forms rtdForms = {{"PT100", 0}, {"cu100", 1}, {" Cu50 ", 2}, {"0", 0}, {"1", 1}, {"2", 2},
                       {"j", 3},     {"n", 5},      {" R ", 6},   {"s", 7}, {"T", 8}};
    struct Family {
        QString panel, model, accepted;
        Forms forms;
        QStringList reads;
    };
    for (const Family &f : {Family{"DX08TI", "YX08TI", letters, thermocouple, {temperatures, "01 03 21 20 00 01 8F FC"}},
                            Family{"DX08TC", "YX16TC", letters, thermocouple, {temperatures, "01 03 00 40 00 01 85 DE"}},
                            Family{"DX08PT", "YX16PT", rtd, rtdForms, {temperatures}}}) {
        for (int n = 0; n < 16; ++n) {
            const auto &[typed, code] = f.forms.at(n % f.forms.size());
            const Valid valid{typed, typesFrames(f.reads, n, code), QStringLiteral("Label4"), QStringLiteral("修改成功")};
            rows += TypedBox{f.panel, f.model, QStringLiteral("TXT_type_%1").arg(n), f.accepted, typesWrite, valid};
        }
    }
    // Option1 is these panels' setting mode: debugClick turns the setting
    // frames on before its click.
    rows += TypedBox{"DX08TI", "YX08TI", "checkoutsendtxt", "0到24", debugClick("Comfzjz"),
                     {"24", {"01 CE 1A 18 12 34 E2 72"}, "Text4", " 1 1A  =>24 01 CE 1A 18 12"},
                     accepts(QStringLiteral("12.5"), "01 CE 1A 0C 12 34")};

    // DX08RB: the channel and the type of the channel-type write; the
    // channel and the value of the compensation write (behind the lock).
    // The channel-type write: channel 8 with its option, "NTC 10K B=3950"
    // (code 17); channel 1 (the option the panel opens with), "0.02-25Ω"
    // (code 200).
    rows += TypedBox{"DX08RB", "YX08RB", "Text5", "1到8", debugClick("Comd2"),
                     {"8", {"01 06 02 07 00 11 F9 BF"}, "Label4", "修改成功"}, {},
                     channelType(8, QStringLiteral("NTC 10K B=3950"))};
    rows += TypedBox{"DX08RB", "YX08RB", "OptR_text", "请从列表中选择", debugClick("Comd2"),
                     {"0.02-25Ω", {"01 06 02 00 00 C8 89 E4"}, "Label4", "修改成功"}};
    // The compensation: channel 8 with the value 10; channel 1 with 370.
    rows += TypedBox{"DX08RB", "YX08RB", "Text2", "1到8", debugClick("Command8"),
                     {"8", {"01 06 02 E7 00 0A B8 42"}, "Label6", "补偿写入成功"}, {}, unlocked("Text1", "10")};
    rows += TypedBox{"DX08RB", "YX08RB", "Text1", "-370到370", debugClick("Command8"),
                     {"370", {"01 06 02 E0 01 72 08 31"}, "Label6", "补偿写入成功"},
                     {{QStringLiteral("-5"), {frameText("01 06 02 E0 FF FB")}},
                      {QStringLiteral("12.5"), {frameText("01 06 02 E0 00 0C")}}},
                     unlocked("Text2", "1")};
    return rows;
}

} // namespace xw::test
