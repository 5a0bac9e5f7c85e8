#include "support/typedboxes.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "panels/common/panelbase.h"
#include "support/panelbench.h"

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
        if (auto *b = p.findChild<QPushButton *>(button))
            b->click();
    };
}

std::function<void(PanelBase &)> clickOnly(const QString &button)
{
    return [button](PanelBase &p) {
        if (auto *b = p.findChild<QPushButton *>(button))
            b->click();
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

// A row for a setting list: every standard input matches none of its items
// and is refused with a message naming the list.
TypedBox listRow(const QString &panel, const QString &model, const QString &combo, const QString &listName,
                 const QString &option, const QString &button)
{
    TypedBox row{panel, model, listEdit(combo), listName, inMode(option, button), {}};
    row.prepare = nameListEdit(combo);
    return row;
}

} // namespace

QList<TypedBox> dcBoxes()
{
    QList<TypedBox> rows;
    const QString kyModel = QStringLiteral("QAGU21");

    // DQAKY1: the zero mask, 0 to 100, rounded half to even (works in every mode).
    rows.append({QStringLiteral("DQAKY1"), kyModel, QStringLiteral("Text7"), QStringLiteral("0到100"),
                 clickOnly(QStringLiteral("Command16")),
                 {{QStringLiteral("12.5"), {frameText("01 06 00 EE 00 0C")}}}});
    // DQAKY1: the four setting lists, written in settings mode.
    rows.append(listRow(QStringLiteral("DQAKY1"), kyModel, QStringLiteral("Combo3"), QStringLiteral("响应时间"),
                        QStringLiteral("Option7"), QStringLiteral("Command13")));
    rows.append(listRow(QStringLiteral("DQAKY1"), kyModel, QStringLiteral("Combo1"), QStringLiteral("脉宽值周期单位"),
                        QStringLiteral("Option7"), QStringLiteral("Command4")));
    rows.append(listRow(QStringLiteral("DQAKY1"), kyModel, QStringLiteral("Combo2"), QStringLiteral("频率分辨率"),
                        QStringLiteral("Option7"), QStringLiteral("Command7")));
    rows.append(listRow(QStringLiteral("DQAKY1"), kyModel, QStringLiteral("Combo5"), QStringLiteral("滤波器"),
                        QStringLiteral("Option7"), QStringLiteral("Command15")));

    // DQAMA: the upload and sample-rate lists, written in settings mode.
    const QString maModel = QStringLiteral("QABI11");
    rows.append(listRow(QStringLiteral("DQAMA"), maModel, QStringLiteral("Combo1"), QStringLiteral("RS485主动上传"),
                        QStringLiteral("Option3"), QStringLiteral("Command29")));
    rows.append(listRow(QStringLiteral("DQAMA"), maModel, QStringLiteral("Combo2"), QStringLiteral("主动上传个数"),
                        QStringLiteral("Option3"), QStringLiteral("Command30")));
    rows.append(listRow(QStringLiteral("DQAMA"), maModel, QStringLiteral("Combo3"), QStringLiteral("CAN主动上传"),
                        QStringLiteral("Option3"), QStringLiteral("Command31")));
    rows.append(listRow(QStringLiteral("DQAMA"), maModel, QStringLiteral("Combo4"), QStringLiteral("采样率设置"),
                        QStringLiteral("Option3"), QStringLiteral("Command28")));

    // DQABE1: the six setting lists, written in settings mode.
    const QString beModel = QStringLiteral("QABE11");
    const QList<QPair<QString, QString>> lists = {
        {QStringLiteral("Combo1"), QStringLiteral("Command13")}, {QStringLiteral("Combo2"), QStringLiteral("Command14")},
        {QStringLiteral("Combo3"), QStringLiteral("Command15")}, {QStringLiteral("Combo4"), QStringLiteral("Command16")},
        {QStringLiteral("Combo5"), QStringLiteral("Command17")}, {QStringLiteral("Combo6"), QStringLiteral("Command4")}};
    const QStringList listNames = {QStringLiteral("FFT计算滤波"), QStringLiteral("更新时间设置"),
                                   QStringLiteral("脉宽,周期单位"), QStringLiteral("频率分辨率设置"),
                                   QStringLiteral("滤波器设置"), QStringLiteral("更新采样率设置")};
    for (int i = 0; i < lists.size(); ++i)
        rows.append(listRow(QStringLiteral("DQABE1"), beModel, lists[i].first, listNames[i], QStringLiteral("Option3"),
                            lists[i].second));
    // DQABE1: the channel of the single-channel calibrations, 1 to 8 (debug mode).
    for (const QString &button : {QStringLiteral("Comfzjz"), QStringLiteral("Command7"), QStringLiteral("ComPhaseAngle")})
        rows.append({QStringLiteral("DQABE1"), beModel, QStringLiteral("checkoutsendtxt"), QStringLiteral("1到8"),
                     inMode(QStringLiteral("Option1"), button), {}});
    return rows;
}

} // namespace xw::test
