#include "panels/meter/meterpanel.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "bus/frame.h"
#include "bus/module1.h"
#include "panels/common/formwidgets.h"
#include "panels/common/alarmblock.h"
#include "panels/common/energyclear.h"
#include "panels/common/identitywrites.h"
#include "panels/common/numbers.h"
#include "panels/common/portguard.h"
#include "panels/common/widestvalues.h"
#include "panels/meter/meterdecode.h"
#include "panels/meter/meterwidgets.h"
#include "platform/dialogs.h"

namespace xw::meter {

namespace {

// Typed alarm values and pulse values are rounded to whole numbers (a half to
// the even neighbour) before they are checked and sent.
constexpr AlarmValueRule kValueRule = AlarmValueRule::RoundHalfEven;

QLineEdit *smallBox(const QString &name, const QString &text)
{
    auto *e = new QLineEdit(text);
    e->setObjectName(name);
    sizeToText(e, QStringLiteral("0000000")); // a range, or a setting of a word
    return e;
}


} // namespace

MeterPanel::MeterPanel(const MeterDescription &description, QWidget *parent)
    : PanelBase(description.panel, parent), m_desc(description)
{
    setWindowTitle(m_desc.caption);
    m_pulse = m_deferred.add(QStringLiteral("PulseRequested"), [this] { sendRelayPulse(); });
    m_deferred.setPanel(this);

    pulseButton = button(m_desc.pulseButton, QStringLiteral("继电器脉冲输出"));
    Command8 = button(QStringLiteral("Command8"), QStringLiteral("参数设置"));
    rangeButton = button(m_desc.rangeButton, QStringLiteral("量程写入"));
    Command4 = button(QStringLiteral("Command4"), QStringLiteral("电量清零"));
    connect(pulseButton, &QPushButton::clicked, this, &MeterPanel::pulseButton_Click);
    connect(Command8, &QPushButton::clicked, this, &MeterPanel::Command8_Click);
    connect(rangeButton, &QPushButton::clicked, this, &MeterPanel::rangeButton_Click);
    connect(Command4, &QPushButton::clicked, this, &MeterPanel::Command4_Click);
}

QWidget *MeterPanel::buildRanges()
{
    auto *w = new QWidget;
    auto *grid = new QGridLayout(w);
    grid->setContentsMargins(0, 0, 0, 0);
    Text1 = smallBox(QStringLiteral("Text1"), m_desc.voltageDesign);
    Text2 = smallBox(QStringLiteral("Text2"), m_desc.currentDesign);
    grid->addWidget(plainLabel(QStringLiteral("电压量程:")), 0, 0);
    grid->addWidget(Text1, 0, 1);
    grid->addWidget(plainLabel(QStringLiteral("V")), 0, 2);
    grid->addWidget(plainLabel(QStringLiteral("电流量程:")), 0, 3);
    grid->addWidget(Text2, 0, 4);
    grid->addWidget(plainLabel(QStringLiteral("A")), 0, 5);
    grid->addWidget(plainLabel(QStringLiteral("请在文本框中输入实际量程(量程值详见产品标签)")), 1, 0, 1, 6);
    grid->setColumnStretch(6, 1);
    return w;
}

QLineEdit *MeterPanel::valueBox(int index, const QString &label)
{
    auto *box = new QLineEdit;
    box->setObjectName(QStringLiteral("Text3_%1").arg(index));
    sizeToText(box, QStringLiteral("超标-00000.0000"));
    auto *l = plainLabel(label);
    l->setObjectName(QStringLiteral("LabText3_%1").arg(index));
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Text3.insert(index, box);
    Text3Label.insert(index, l);
    return box;
}

void MeterPanel::followValueRanges(const std::function<QMap<int, QStringList>(double V, double I)> &widest)
{
    followRanges(this, {Text1, Text2}, [this, widest] { sizeValueBoxes(Text3, widest(V(), I())); });
}

QGroupBox *MeterPanel::buildSettings(bool delayBox)
{
    settingsFrame = new QGroupBox(QStringLiteral("设置"));
    settingsFrame->setObjectName(QStringLiteral("FrameSettings"));
    auto *v = new QVBoxLayout(settingsFrame);
    auto *grid = new QGridLayout;
    struct Field {
        int box;
        QString label, design;
        bool percent; // a threshold in per cent of the range
    };
    QList<Field> fields = {{0, QStringLiteral("报警参数"), QStringLiteral("1"), false},
                           {1, QStringLiteral("报警阀值1"), QStringLiteral("10"), true},
                           {3, QStringLiteral("报警功能"), QStringLiteral("1"), false},
                           {2, QStringLiteral("报警阀值2"), QStringLiteral("80"), true}};
    if (!m_desc.hysteresisDesign.isEmpty())
        fields << Field{5, m_desc.hysteresisLabel, m_desc.hysteresisDesign, false};
    // Two fields a row: label, box and (for the thresholds on the panels that
    // carry it) a "%" after the box.
    const auto place = [grid](int at, QWidget *label, QWidget *box, QWidget *unit) {
        const int row = at / 2, col = (at % 2) * 3;
        grid->addWidget(label, row, col);
        grid->addWidget(box, row, col + 1);
        if (unit)
            grid->addWidget(unit, row, col + 2);
    };
    int at = 0;
    for (const Field &f : fields) {
        QLineEdit *box = smallBox(QStringLiteral("Text7_%1").arg(f.box), f.design);
        Text7.insert(f.box, box);
        QLabel *unit = nullptr;
        if (f.percent && m_desc.thresholdPercent) {
            unit = plainLabel(QStringLiteral("%"));
            unit->setObjectName(QStringLiteral("LabPercent%1").arg(f.box));
        }
        place(at++, plainLabel(f.label), box, unit);
    }
    if (at % 2)
        ++at;
    // The relay state box: shown where the panel shows it, otherwise it exists
    // unseen and the poll still fills it.
    QLineEdit *relay = smallBox(QStringLiteral("Text7_4"), QString());
    Text7.insert(4, relay);
    QLabel *relayLabel = plainLabel(m_desc.relayStateLabel);
    relayLabel->setObjectName(QStringLiteral("LabRelayState"));
    place(at++, relayLabel, relay, nullptr);
    relay->setVisible(m_desc.relayStateShown);
    Txtmc = smallBox(QStringLiteral("Txtmc"), QStringLiteral("20"));
    place(at++, plainLabel(m_desc.pulseLabel), Txtmc, nullptr);
    if (delayBox) {
        // The delay is shown but no command writes it.
        QLineEdit *delay = smallBox(QStringLiteral("Text7_6"), QStringLiteral("1"));
        Text7.insert(6, delay);
        auto *delaySet = button(QStringLiteral("CommandDelay"), QStringLiteral("延时设置"));
        delaySet->setEnabled(false);
        place(at++, plainLabel(QStringLiteral("延时报警")), delay, delaySet);
    }
    grid->setColumnStretch(6, 1);
    v->addLayout(grid);
    for (const QString &note : m_desc.alarmNotes)
        v->addWidget(plainLabel(note));
    return settingsFrame;
}

double MeterPanel::V() const
{
    return numericValue(Text1->text());
}

double MeterPanel::I() const
{
    return numericValue(Text2->text());
}

// --- the poll ---

Reply MeterPanel::readBlock(int start, int count)
{
    std::uint8_t a = 0;
    if (!M1().address(&a))
        return Reply{}; // no frame can be built: a failed read
    return exchange(Exchange::exact(readHoldingFrame(a, std::uint16_t(start), std::uint16_t(count)),
                                    5 + 2 * count, 300));
}

bool MeterPanel::tickInterrupted() const
{
    return closing() || debugMode();
}

void MeterPanel::readAlarmBlock()
{
    const Reply r = readBlock(AlarmParameter, m_desc.alarmRegisters);
    if (!r.good() || closing())
        return; // a failed read changes nothing and is not counted
    const QStringList texts = alarmBlockTexts(r.bytes, m_desc.alarmRegisters);
    for (int i = 0; i < texts.size(); ++i)
        if (QLineEdit *box = Text7.value(i))
            box->setText(texts[i]);
}

void MeterPanel::servePulse()
{
    if (!tickInterrupted())
        m_deferred.serve([this] { return tickInterrupted(); });
}

void MeterPanel::pulseButton_Click()
{
    // A pulse value that cannot be sent is refused at once, and nothing is
    // requested; the tick checks the box again when it sends.
    if (!relayPulseWord(Txtmc->text(), kPulseSpecialSingleCircuit, kValueRule)) {
        showMessage(relayPulseRefusal(kValueRule), kAlarmRefusalTitle, Dialogs::Icon::Information,
                    Dialogs::Buttons::Ok, this);
        return;
    }
    m_deferred.requestAtClick(m_pulse);
}

void MeterPanel::sendRelayPulse()
{
    runRelayPulse(*this, Txtmc->text(), kPulseSpecialSingleCircuit, kValueRule);
}

// --- commands ---

void MeterPanel::Command8_Click()
{
    runCommand([this] { alarmWrite(); });
}

void MeterPanel::alarmWrite()
{
    // Parameter, thresholds, function and hysteresis; the relay register
    // (the pulse) and the delay are not written.
    QList<AlarmField> fields = {
        {AlarmParameter, Text7.value(0)->text(), AlarmWidth::Byte, QStringLiteral("报警参数")},
        {AlarmThreshold1, Text7.value(1)->text(), AlarmWidth::Word, QStringLiteral("报警阀值1")},
        {AlarmThreshold2, Text7.value(2)->text(), AlarmWidth::Word, QStringLiteral("报警阀值2")},
        {AlarmFunction, Text7.value(3)->text(), AlarmWidth::Byte, QStringLiteral("报警功能")},
    };
    if (QLineEdit *hysteresis = Text7.value(5))
        fields.append({AlarmHysteresis, hysteresis->text(), AlarmWidth::Byte, m_desc.hysteresisLabel});
    runAlarmBlockWrite(*this, fields, kValueRule);
}

void MeterPanel::rangeButton_Click()
{
    runCommand([this] {
        if (refuseOnClosedPort(*this))
            return;
        // Voltage and Current follow the boxes once the module confirmed them.
        const RangeWrite write(RangeWriteProfile::forPanel(m_desc.panel));
        write.perform(Text1->text(), Text2->text(), [this](const Exchange &ex) { return exchange(ex); });
    });
}

void MeterPanel::Command4_Click()
{
    // On a closed port nothing is sent, Text4 says so and the port is opened.
    runCommand([this] { runEnergyClear(*this, m_desc.energyClear); });
}

void MeterPanel::closeEvent(QCloseEvent *event)
{
    m_deferred.dropAll();
    PanelBase::closeEvent(event);
}

} // namespace xw::meter
