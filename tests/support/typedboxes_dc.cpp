#include "support/typedboxes.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

#include "panels/common/panelbase.h"

// The DC collector panels: DQAKY1's zero mask and setting lists, DQAMA's
// setting lists, DQABE1's setting lists and the channel box of its three
// single-channel calibrations. DQAME and DQAMAD send nothing typed (their
// range and coefficient boxes only scale readings), nor does DQAMA's command
// box, which no command reads.

namespace xw::test {

namespace {

// Selects the option (a mode) when it is not selected, then clicks the button.
std::function<void(PanelBase &)> inMode(const QString &option, const QString &button)
{
    return [option, button](PanelBase &p) {
        if (auto *o = p.findChild<QRadioButton *>(option); o && !o->isChecked())
            o->click();
        click(button)(p);
    };
}

// A setting list is typed into through its combo box's line edit, which is
// given a name for the table.
QString listEdit(const QString &combo)
{
    return combo + QStringLiteral("Edit");
}

std::function<void(PanelBase &)> nameListEdit(const QString &combo)
{
    return [combo](PanelBase &p) {
        if (auto *c = p.findChild<QComboBox *>(combo); c && c->lineEdit())
            c->lineEdit()->setObjectName(listEdit(combo));
    };
}

// A setting list: its combo box, the name its refusal gives, the button that
// writes it, and an item typed in (as the list shows it, or as the rules of
// the lists take it: its name without its code, its bare code, any case,
// blanks around) with the frame that writes its code and
// the echo that goes before the reply in Text4 (the module echoes the write;
// "" when the panel only dumps the reply, a blank after each byte).
struct SettingList {
    QString combo, name, button, item, frame, echo = {};
};

// The rows of a panel's setting lists, written in the mode `option` selects:
// every standard input matches none of a list's items and is refused with a
// message naming the list; the item is written.
QList<TypedBox> listRows(const QString &panel, const QString &model, const QString &option,
                         const QList<SettingList> &lists)
{
    QList<TypedBox> rows;
    for (const SettingList &list : lists) {
        TypedBox row{panel, model, listEdit(list.combo), list.name, inMode(option, list.button),
                     {list.item, {list.frame}, QStringLiteral("Text4"),
                      list.echo.isEmpty() ? list.frame + QLatin1Char(' ') : list.echo + QLatin1Char(' ') + list.frame}};
        row.prepare = nameListEdit(list.combo);
        rows.append(row);
    }
    return rows;
}

} // namespace

QList<TypedBox> dcBoxes()
{
    QList<TypedBox> rows;
    const QString kyModel = QStringLiteral("QAGU21");

    // DQAKY1: the zero mask, 0 to 100, rounded half to even (works in every mode).
    rows.append({QStringLiteral("DQAKY1"), kyModel, QStringLiteral("Text7"), QStringLiteral("0到100"),
                 click(QStringLiteral("Command16")),
                 {QStringLiteral("100"), {QStringLiteral("01 06 00 EE 00 64 E8 14")}, QStringLiteral("Text4"),
                  QStringLiteral("01 06 00 EE 00 64 E8 14 ")},
                 accepts(QStringLiteral("12.5"), "01 06 00 EE 00 0C")});
    // DQAKY1: the four setting lists, written in settings mode.
    rows += listRows(QStringLiteral("DQAKY1"), kyModel, QStringLiteral("Option7"),
                     {{"Combo3", "响应时间", "Command13", "四分之一时间", "01 06 00 E9 00 02 D9 FF"},
                      {"Combo1", "脉宽值周期单位", "Command4", "100", "01 06 00 EA 00 02 29 FF"},
                      {"Combo2", "频率分辨率", "Command7", "0.1", "01 06 00 EB 00 01 38 3E"},
                      {"Combo5", "滤波器", "Command15", " 10hz高通滤波 ", "01 06 00 ED 00 02 98 3E"}});

    // DQAMA: the upload and sample-rate lists, written in settings mode.
    rows += listRows(QStringLiteral("DQAMA"), QStringLiteral("QABI11"), QStringLiteral("Option3"),
                     {{"Combo1", "RS485主动上传", "Command29", "上传", "01 06 00 E4 00 01 08 3D", " 1 00 E4=>"},
                      {"Combo2", "主动上传个数", "Command30", "12", "01 06 00 E5 00 0C 98 38", " 1 00 E5=>"},
                      {"Combo3", "CAN主动上传", "Command31", "1 不上传", "01 06 00 E6 00 01 A9 FD", " 1 00 E6=>"},
                      {"Combo4", "采样率设置", "Command28", "10", "01 06 00 EF 00 0A 38 38", " 1 00 EF=>"}});

    // DQABE1: the six setting lists, written in settings mode.
    const QString beModel = QStringLiteral("QABE11");
    rows += listRows(QStringLiteral("DQABE1"), beModel, QStringLiteral("Option3"),
                     {{"Combo1", "FFT计算滤波", "Command13", "20", "01 06 00 E8 00 14 09 F1", " 1 00 E8 =>"},
                      {"Combo2", "更新时间设置", "Command14", "四分之一时间", "01 06 00 E9 00 02 D9 FF", " 1 00 E9 =>"},
                      {"Combo3", "脉宽,周期单位", "Command15", "4=1000us", "01 06 00 EA 00 04 A9 FD", " 1 00 EA=>"},
                      {"Combo4", "频率分辨率设置", "Command16", "3=10hz", "01 06 00 EB 00 03 B9 FF", " 1 00 EB=>"},
                      {"Combo5", "滤波器设置", "Command17", "10Hz高通滤波", "01 06 00 ED 00 02 98 3E", " 1 00 ED=>"},
                      {"Combo6", "更新采样率设置", "Command4", " 11=150ksps ", "01 06 00 EF 00 0B F9 F8", " 1 00 EF =>"}});
    // DQABE1: the channel of the single-channel calibrations, 1 to 8 (debug
    // mode): command byte first, then the channel; the module echoes it, the
    // first dumped with a blank before each byte, the others after.
    struct ChannelCommand {
        QString button, frame, shown;
    };
    for (const ChannelCommand &c :
         {ChannelCommand{"Comfzjz", "01 CE 32 08 12 34 EA 17", " 1 CE 32 8 >=  01 CE 32 08 12 34 EA 17"},
          ChannelCommand{"Command7", "01 CE 34 08 12 34 EA 9F", " 1 CE 34 8 >= 01 CE 34 08 12 34 EA 9F "},
          ChannelCommand{"ComPhaseAngle", "01 CE 36 08 12 34 EB 27", " 1 CE 36 8 >= 01 CE 36 08 12 34 EB 27 "}})
        rows.append({QStringLiteral("DQABE1"), beModel, QStringLiteral("checkoutsendtxt"), QStringLiteral("1到8"),
                     inMode(QStringLiteral("Option1"), c.button),
                     {QStringLiteral("8"), {c.frame}, QStringLiteral("Text4"), c.shown}});
    return rows;
}

} // namespace xw::test
