/*
 * Builds and drives the single-channel DC meter panel for DQAKO and, when m_fine is set from the
 * DQAKOH description, its finer variant. The constructor lays out five value boxes, the shared
 * ranges and settings, the buttons and the linearity-point lists, then loads the form and sizes
 * the value boxes from the ranges. Each poll tick reads nine registers from 0. It either shows the
 * decoded texts or, with the data check ticked, runs dataCheck, which picks the linearity points
 * and marks values out of tolerance in red. The address box acts on its own, while the model-code
 * write goes through runCommand so it never overlaps a tick.
 */
#include "panels/meter/singledcmeterpanel.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "bus/module1.h"
#include "panels/common/formwidgets.h"
#include "panels/common/identitywrites.h"
#include "panels/common/numbers.h"
#include "panels/common/outofsight.h"
#include "panels/common/portguard.h"
#include "panels/common/textcolour.h"
#include "panels/meter/meterdecode.h"
#include "panels/meter/meterwidgets.h"

namespace xw::meter {

// m_fine is decided once, from the description's panel name; every later difference between the
// two meters tests it.
SingleDcMeterPanel::SingleDcMeterPanel(const MeterDescription &description, QWidget *parent)
    : MeterPanel(description, parent), m_fine(description.panel == QLatin1String("DQAKOH"))
{
    // Created first because the DQAKOH branch below puts controls into its beyondEdge() area, and
    // fit() at the end needs every control placed.
    m_outOfSight = new OutOfSight(this);
    Command10 = button(QStringLiteral("Command10"), QStringLiteral("QAKE写入"));
    connect(Command10, &QPushButton::clicked, this, &SingleDcMeterPanel::Command10_Click);

    auto *main = new QHBoxLayout(this);
    auto *left = new QVBoxLayout;
    main->addLayout(left, 1);

    auto *values = new QGridLayout;
    const QStringList labels = {QStringLiteral("直流电压:"), QStringLiteral("直流电流："), QStringLiteral("直流功率："),
                                QStringLiteral("正向电度："), QStringLiteral("反向电度：")};
    // Boxes are keyed 1..5 in Text3 in label order: 1 voltage, 2 current, 3 power, 4 and 5 the
    // forward and reverse energy; showTexts and dataCheck rely on these keys.
    for (int i = 1; i <= 5; ++i) {
        QLineEdit *box = valueBox(i, labels[i - 1]);
        values->addWidget(Text3Label.value(i), i - 1, 0);
        values->addWidget(box, i - 1, 1);
    }
    // The empty third column takes the spare width, so the value boxes keep the width
    // followValueRanges gives them.
    values->setColumnStretch(2, 1);
    left->addLayout(values);
    left->addWidget(buildRanges());
    // DQAKO passes delayBox true, DQAKOH false.
    left->addWidget(buildSettings(!m_fine));

    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {pulseButton, Command8, Command10, rangeButton, Command4})
        buttons->addWidget(b);
    // The box starts at "1" and Text8_Change is connected only after the text is set, so the
    // initial text does not run the address check.
    if (m_fine) {
        // The address box: its number addresses this panel's requests.
        Text8_0 = new QLineEdit(QStringLiteral("1"));
        Text8_0->setObjectName(QStringLiteral("Text8_0"));
        sizeToText(Text8_0, QStringLiteral("00000"));
        buttons->addWidget(Text8_0);
        connect(Text8_0, &QLineEdit::textChanged, this, &SingleDcMeterPanel::Text8_Change);
    }
    buttons->addStretch(1);
    left->addLayout(buttons);

    // The linearity-point lists; on DQAKOH they show the data check's points.
    ComVolt = pointList(QStringLiteral("ComVolt"),
                        m_fine ? QStringList{"100", "50", "20", "0"} : QStringList{});
    ComCurren = pointList(QStringLiteral("ComCurren"),
                          m_fine ? QStringList{"100", "70", "50", "20", "10", "5", "0"} : QStringList{});
    // Fravolt is disabled after formLoad; on DQAKOH CheAutodata_Click later switches both frames
    // together.
    Fravolt = pointFrame(QStringLiteral("Fravolt"), QStringLiteral("电压线性点"), ComVolt);
    Fraline = pointFrame(QStringLiteral("Fraline"), QStringLiteral("电流线性点"), ComCurren);
    auto *points = new QHBoxLayout;
    points->addWidget(Fravolt);
    points->addWidget(Fraline);
    // CheAutodata exists only on DQAKOH; the null checks in Timer1_Timer and autoCheckTicked cover
    // DQAKO, where it stays null.
    if (m_fine) {
        CheAutodata = new QCheckBox(QStringLiteral("执行自动检验数据"));
        CheAutodata->setObjectName(QStringLiteral("CheAutodata"));
        connect(CheAutodata, &QCheckBox::toggled, this, &SingleDcMeterPanel::CheAutodata_Click);
        auto *v = new QVBoxLayout;
        v->addWidget(CheAutodata);
        v->addWidget(plainLabel(QStringLiteral(" 线性测试为自动跟踪")));
        points->addLayout(v);
    }
    points->addStretch(1);
    left->addLayout(points);
    left->addStretch(1);

    // The debug frame: its calibration controls are out of reach on both
    // panels (DQAKO: the whole frame is disabled; DQAKOH: not shown).
    debugLayout()->insertWidget(0, buildDebugCommands());
    if (!m_fine)
        Frame3->setEnabled(false);
    main->addWidget(commonsColumn());

    // The enable states below are set after formLoad, so Fravolt starts disabled on both meters
    // and, on DQAKO, stays so because no check box exists to enable it.
    formLoad();
    Fravolt->setEnabled(false);
    if (m_fine) {
        Command8->setEnabled(false); // debug mode cannot be reached
        // "清空显示" and "40 00 00" lie beyond the window's right edge.
        auto *edge = new QVBoxLayout(m_outOfSight->beyondEdge());
        edge->addWidget(Com40);
        edge->addWidget(Command2);
    }
    // Ranges as the module reported them (unsigned 16-bit values).
    Text1->setText(QString::number(M1().Voltage));
    Text2->setText(QString::number(M1().Current));
    // The value boxes are as wide as the widest values the ranges give; on
    // DQAKOH the data check may put "超标" before the voltage, current and power.
    followValueRanges([fine = m_fine](double v, double i) {
        QMap<int, QStringList> widest = dcMeterWidestTexts(v, i, fine);
        if (fine)
            for (int box = 1; box <= 3; ++box)
                for (const QString &text : widest.value(box))
                    widest[box].append(QStringLiteral("超标") + text);
        return widest;
    });

    // Runs last, once every control, including those moved beyond the edge, is in place.
    m_outOfSight->fit();
}

// Builds the widget put at the top of the debug layout: the hex send box across two columns, then
// the disabled frame of code buttons. On DQAKO Com40 sits in that frame's first row; on DQAKOH it
// is left out here and the constructor moves it beyond the edge.
QWidget *SingleDcMeterPanel::buildDebugCommands()
{
    auto *w = new QWidget;
    auto *grid = new QGridLayout(w);
    grid->setContentsMargins(0, 0, 0, 0);
    checkoutsendtxt = new QLineEdit;
    checkoutsendtxt->setObjectName(QStringLiteral("checkoutsendtxt"));
    sizeToText(checkoutsendtxt, widest::hexCommand);
    Com40 = button(QStringLiteral("Com40"), QStringLiteral("40 00 00"));
    connect(Com40, &QPushButton::clicked, this, &SingleDcMeterPanel::Com40_Click);
    grid->addWidget(checkoutsendtxt, 0, 0, 1, 2);
    // The code buttons and (on DQAKO) the calibration buttons never work on
    // these panels: they stand in a frame that nothing enables.
    auto *commands = new QGroupBox(QStringLiteral("调试命令集"));
    commands->setObjectName(QStringLiteral("FraCommands"));
    auto *g = new QGridLayout(commands);
    g->addWidget(button(QStringLiteral("ComU"), QStringLiteral("U")), 0, 0);
    g->addWidget(button(QStringLiteral("ComI"), QStringLiteral("I")), 0, 1);
    if (!m_fine) {
        g->addWidget(Com40, 0, 2);
        const QList<QPair<QString, QString>> calibration = {
            {QStringLiteral("comi"), QStringLiteral("交流零点调试")}, {QStringLiteral("Comv"), QStringLiteral("直流零点调试")},
            {QStringLiteral("comzbzj"), QStringLiteral("额定值校准")}, {QStringLiteral("Comfzjz"), QStringLiteral("单路校正")},
            {QStringLiteral("CommandReset"), QStringLiteral("产品复位")}};
        int at = 3;
        for (const auto &c : calibration) {
            g->addWidget(button(c.first, c.second), at / 3, at % 3);
            ++at;
        }
    }
    commands->setEnabled(false);
    grid->addWidget(commands, 1, 0, 1, 2);
    if (m_fine)
        grid->addWidget(button(QStringLiteral("ComHide"), QStringLiteral("隐藏调试窗口")), 2, 0); // no action
    return w;
}

// --- modes ---

void SingleDcMeterPanel::setModeControls(bool debug)
{
    // On DQAKOH entering debug mode changes nothing and leaving it only re-enables CheAutodata; on
    // DQAKO the alarm-block write and the QAKE write follow the mode.
    if (m_fine) {
        // Read mode only: the alarm-block write stays off, the model write on.
        if (CheAutodata && !debug)
            CheAutodata->setEnabled(true);
        return;
    }
    Command8->setEnabled(debug);
    Command10->setEnabled(debug);
}

// False on DQAKO, where CheAutodata is never created.
bool SingleDcMeterPanel::autoCheckTicked() const
{
    return CheAutodata && CheAutodata->isChecked();
}

void SingleDcMeterPanel::CheAutodata_Click()
{
    // Both point frames follow the check box together.
    const bool on = CheAutodata->isChecked();
    Fravolt->setEnabled(on);
    Fraline->setEnabled(on);
}

// --- address box ---

void SingleDcMeterPanel::Text8_Change()
{
    // Only a whole number 1..255 is taken; anything else keeps the address
    // in use, shows the box's text in red and says so in the debug box.
    const auto v = strictNumber(Text8_0->text());
    // strictNumber gives nothing for a non-number, and the rounding test refuses fractions: "2.5"
    // rounds half-even to 2 and differs, while "3" passes; 0 and 256 fail the range test.
    const bool ok = v && *v == roundHalfEven(*v) && *v >= 1 && *v <= 255;
    if (ok)
        M1().modAddress = QString::number(int(*v));
    setTextColour(Text8_0, ok ? Qt::black : Qt::red);
    if (!ok) {
        // modAddress is read after the failed test, so the message names the address still in use.
        setDebugText(addressRefusal(M1().modAddress));
        m_addressRefused = true;
    } else if (m_addressRefused) {
        // The first 8 characters come before the %1 placeholder, so they match the refusal
        // whatever address it named; a message written to the debug box since then is left alone.
        if (debugText().startsWith(addressRefusal(QString()).left(8)))
            setDebugText(QString());
        m_addressRefused = false;
    }
}

QString SingleDcMeterPanel::addressRefusal(const QString &inUse)
{
    return QStringLiteral("地址应为1到255的整数，仍使用地址%1！").arg(inUse);
}

// --- poll ---

void SingleDcMeterPanel::Timer1_Timer()
{
    // Nine registers from 0 make a whole reply of 5 + 2 × 9 = 23 bytes.
    const Reply r = readBlock(0, 9);
    // A panel closed during the read leaves the tick before any control is touched.
    if (closing())
        return;
    if (r.good()) {
        // With the data check ticked, dataCheck shows and marks the values; otherwise the texts
        // are shown and every box goes back to black, clearing red left by an earlier check.
        if (CheAutodata && CheAutodata->isChecked()) {
            dataCheck(r.bytes);
        } else {
            showTexts(dcMeterTexts(r.bytes, V(), I(), m_fine));
            for (QLineEdit *box : std::as_const(Text3))
                setTextColour(box, Qt::black);
        }
        // LabTX counts good replies, LabErr failed ones.
        increment(LabTX);
    } else {
        increment(LabErr);
    }
    // A failed read does not stop the alarm read or a requested pulse; only an interruption does.
    if (tickInterrupted())
        return;
    readAlarmBlock();
    servePulse();
}

// Keys with no box are skipped, and boxes with no key keep their text.
void SingleDcMeterPanel::showTexts(const QMap<int, QString> &texts)
{
    for (auto it = texts.cbegin(); it != texts.cend(); ++it)
        if (QLineEdit *box = Text3.value(it.key()))
            box->setText(it.value());
}

// A range reading 0 becomes 1 in its box before dataCheck divides the measured values by the
// ranges.
void SingleDcMeterPanel::checkRange(QLineEdit *range)
{
    if (numericValue(range->text()) == 0)
        range->setText(QStringLiteral("1"));
}

// The prefix is the one the DQAKOH boxes were widened for in the constructor.
void SingleDcMeterPanel::mark(QLineEdit *box, bool out)
{
    if (!out)
        return; // an unmarked box keeps its colour
    box->setText(QStringLiteral("超标") + box->text());
    setTextColour(box, Qt::red);
}

void SingleDcMeterPanel::dataCheck(const QByteArray &reply)
{
    checkRange(Text1);
    checkRange(Text2);
    const double v = V(), i = I();
    // The texts are decoded with the corrected ranges and read back from the boxes, so the check
    // judges exactly what the boxes show.
    showTexts(dcMeterTexts(reply, v, i, m_fine));

    const double voltage = numericValue(Text3.value(1)->text());
    const CheckPoint vp = voltagePoint(voltage / v);
    // The chosen entry is shown in each list; only DQAKOH fills the lists with points.
    ComVolt->setCurrentIndex(vp.entry);
    mark(Text3.value(1), outOfTolerance(voltage, v * vp.point / 100, v * 0.16 / 100));

    const double current = numericValue(Text3.value(2)->text());
    const CheckPoint cp = currentPoint(current / i);
    ComCurren->setCurrentIndex(cp.entry);
    mark(Text3.value(2), outOfTolerance(current, i * cp.point / 100, i * currentTolerancePercent(cp) / 100));

    const double power = numericValue(Text3.value(3)->text());
    mark(Text3.value(3), outOfTolerance(power, v * i * cp.point / 100 * vp.point / 100, v * i * 0.9 / 100));
}

// --- commands ---

void SingleDcMeterPanel::Command10_Click()
{
    // Runs through runCommand, so it never overlaps the poll tick.
    runCommand([this] {
        if (refuseOnClosedPort(*this))
            return;
        // "QAKO..." becomes "QAKE...": characters 3 and 4 of the model code.
        const ModelCodeWrite write(ModelCodeProfile::variant0056());
        // Every exchange of the write goes through this panel's exchange().
        const WriteOutcome o = write.perform(QStringLiteral("KE"), [this](const Exchange &ex) { return exchange(ex); });
        // A refused write or a closing panel leaves the display untouched.
        if (o.refused() || closing())
            return;
        // The byte count is shown for any write not refused, the hex dump only for a good reply.
        setByteCount(int(o.reply.bytes.size()));
        if (o.good())
            setDebugText(hexDump(o.reply.bytes, DumpBlank::Before));
    });
}

void SingleDcMeterPanel::Com40_Click()
{
    // Only appends the hex text to what is already typed; nothing is sent.
    checkoutsendtxt->setText(checkoutsendtxt->text() + QStringLiteral("400000"));
}

} // namespace xw::meter
