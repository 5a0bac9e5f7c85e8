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
// writes it.
struct SettingList {
    QString combo, name, button;
};

// The rows of a panel's setting lists, written in the mode `option` selects:
// every standard input matches none of a list's items and is refused with a
// message naming the list.
QList<TypedBox> listRows(const QString &panel, const QString &model, const QString &option,
                         const QList<SettingList> &lists)
{
    QList<TypedBox> rows;
    for (const SettingList &list : lists) {
        TypedBox row{panel, model, listEdit(list.combo), list.name, inMode(option, list.button), {}};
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
                 accepts(QStringLiteral("12.5"), "01 06 00 EE 00 0C")});
    // DQAKY1: the four setting lists, written in settings mode.
    rows += listRows(QStringLiteral("DQAKY1"), kyModel, QStringLiteral("Option7"),
                     {{"Combo3", "响应时间", "Command13"},
                      {"Combo1", "脉宽值周期单位", "Command4"},
                      {"Combo2", "频率分辨率", "Command7"},
                      {"Combo5", "滤波器", "Command15"}});

    // DQAMA: the upload and sample-rate lists, written in settings mode.
    rows += listRows(QStringLiteral("DQAMA"), QStringLiteral("QABI11"), QStringLiteral("Option3"),
                     {{"Combo1", "RS485主动上传", "Command29"},
                      {"Combo2", "主动上传个数", "Command30"},
                      {"Combo3", "CAN主动上传", "Command31"},
                      {"Combo4", "采样率设置", "Command28"}});

    // DQABE1: the six setting lists, written in settings mode.
    const QString beModel = QStringLiteral("QABE11");
    rows += listRows(QStringLiteral("DQABE1"), beModel, QStringLiteral("Option3"),
                     {{"Combo1", "FFT计算滤波", "Command13"},
                      {"Combo2", "更新时间设置", "Command14"},
                      {"Combo3", "脉宽,周期单位", "Command15"},
                      {"Combo4", "频率分辨率设置", "Command16"},
                      {"Combo5", "滤波器设置", "Command17"},
                      {"Combo6", "更新采样率设置", "Command4"}});
    // DQABE1: the channel of the single-channel calibrations, 1 to 8 (debug mode).
    for (const QString &button : {QStringLiteral("Comfzjz"), QStringLiteral("Command7"), QStringLiteral("ComPhaseAngle")})
        rows.append({QStringLiteral("DQABE1"), beModel, QStringLiteral("checkoutsendtxt"), QStringLiteral("1到8"),
                     inMode(QStringLiteral("Option1"), button), {}});
    return rows;
}

} // namespace xw::test
