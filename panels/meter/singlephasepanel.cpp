/*
 * Builds and drives the single-phase meter panel DQADI across three OutOfSight areas. The front
 * frame holds fourteen value boxes, the ranges, settings and buttons; the behind frame holds the
 * stopwatch, debug group and the calibration buttons of the shared GainCalibrationKit; and the
 * area beyond the edge holds the send box and the data-check controls. Each poll tick reads 0x16
 * registers, keeps 44 bytes of a good reply for the energies and shows the decoded values. The
 * zero calibration and phase commands run through runCommand and runCalibration, with the phase
 * code taken from the power factor or from a typed hex byte.
 */
#include "panels/meter/singlephasepanel.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>

#include "bus/crc16.h"
#include "bus/module1.h"
#include "panels/common/calkit.h"
#include "panels/common/decoding.h"
#include "panels/common/formwidgets.h"
#include "panels/common/gaincalibration.h"
#include "panels/common/numbers.h"
#include "panels/common/outofsight.h"
#include "panels/common/phasecode.h"
#include "panels/common/portguard.h"
#include "panels/meter/meterdecode.h"
#include "panels/meter/meterwidgets.h"
#include "platform/dialogs.h"

namespace xw::meter {

namespace {

// The poll-failure text and the three refusals phaseCode shows.
const QString kPollError = QStringLiteral("Error! 通讯错误 ");
const QString kPowerFactorText = QStringLiteral("功率因数不是数值，未发送相位命令！");
const QString kPhaseCodeRangeText = QStringLiteral("相位码超出0到255的范围，未发送相位命令！");
const QString kManualPhaseText = QStringLiteral("相位手动时请在调试命令发送框中输入2位十六进制数！");

} // namespace

// The phase frame: address, 0xCE, 0x1A, 0x40, the CRC of those four bytes
// (low byte first), the code, and twice the second trailer byte.
QByteArray singlePhaseAdjustFrame(std::uint8_t address, std::uint8_t code)
{
    QByteArray f;
    f.append(char(address));
    f.append(char(0xCE));
    f.append(char(0x1A));
    f.append(char(0x40));
    // The CRC covers only the four bytes in f at this point, so it must be appended before the
    // code and trailer bytes.
    appendCrc(f);
    // Only byte 1 of the trailer is used, so the frame is 4 + 2 CRC + 1 code + 2 = 9 bytes.
    const QByteArray trailer = calibrationTrailer();
    f.append(char(code));
    f.append(trailer.at(1));
    f.append(trailer.at(1));
    return f;
}

// buildBehind must run before buildBeyondEdge, which places the send box, Com40 and ComN that the
// gain kit creates in buildBehind.
SinglePhasePanel::SinglePhasePanel(QWidget *parent) : MeterPanel(dqadi(), parent)
{
    outOfSight = new OutOfSight(this);
    buildFront();
    buildBehind();
    buildBeyondEdge();

    formLoad();
    // After formLoad these start disabled; setModeControls later enables comi and Command7 in
    // debug mode, while Comfzjz and ComPhaseAngle are only ever switched off there.
    comi->setEnabled(false);
    Comfzjz->setEnabled(false);
    for (QGroupBox *f : {Fraline, Fravolt, Fraphase})
        f->setEnabled(false);
    Command7->setEnabled(false);
    ComPhaseAngle->setEnabled(false);
    // The ranges are set after formLoad and before followValueRanges, which sizes the boxes from
    // them.
    Text1->setText(QString::number(M1().Voltage));
    Text2->setText(QString::number(M1().Current));
    // The value boxes are as wide as the widest values the ranges give.
    followValueRanges(singlePhaseWidestTexts);

    outOfSight->fit();
}

void SinglePhasePanel::buildFront()
{
    auto *v = new QVBoxLayout(outOfSight->frontFrame());
    auto *values = new QGridLayout;
    const QStringList labels = {QStringLiteral("A相电压:"), QStringLiteral("A相电流:"), QStringLiteral("总有功:"),
                                QStringLiteral("总无功:"),  QStringLiteral("功率因数:"), QStringLiteral("频率:"),
                                QStringLiteral("+kWH:"),    QStringLiteral("+kVarH:"),  QStringLiteral("-kWH:"),
                                QStringLiteral("-kVarH:"),  QStringLiteral("视在功率:"), QStringLiteral("谐波有功:"),
                                QStringLiteral("基波有功:"), QStringLiteral("基波无功:")};
    // Fourteen boxes keyed 0..13 in two columns of seven: box i goes to row i % 7 and label column
    // (i / 7) × 2, so box 9 ("-kVarH:") sits in row 2, columns 2 and 3. Box 4 is the power factor
    // phaseCode reads.
    for (int i = 0; i < labels.size(); ++i) {
        QLineEdit *box = valueBox(i, labels[i]);
        const int row = i % 7, col = (i / 7) * 2;
        values->addWidget(Text3Label.value(i), row, col);
        values->addWidget(box, row, col + 1);
    }
    v->addLayout(values);
    auto *units = new QHBoxLayout;
    for (const QString &u : {QStringLiteral("单位：有功电量：kWH "), QStringLiteral("无功电量：Kvar/h"),
                             QStringLiteral("功率：W"), QStringLiteral("频率：Hz")})
        units->addWidget(plainLabel(u));
    units->addStretch(1);
    v->addLayout(units);
    v->addWidget(buildRanges());
    v->addWidget(buildSettings(false));
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {pulseButton, Command8, rangeButton, Command4})
        buttons->addWidget(b);
    buttons->addStretch(1);
    v->addLayout(buttons);
    v->addWidget(switchGroup());
    v->addStretch(1);
}

void SinglePhasePanel::buildBehind()
{
    // Behind the front frame: the debug frame with the counters and the phase
    // buttons, the stopwatch, the calibration and code buttons.
    comi = button(QStringLiteral("comi"), QStringLiteral("零点调试"));
    ComPhaseAngle = button(QStringLiteral("ComPhaseAngle"), QStringLiteral("相位调试"));
    ComPhaseAngle->setToolTip(QStringLiteral("三隔离产品使用"));
    Command7 = button(QStringLiteral("Command7"), QStringLiteral("置初始相位值"));
    Check_Phase = new QCheckBox(QStringLiteral("相位手动"));
    Check_Phase->setObjectName(QStringLiteral("Check_Phase"));
    connect(comi, &QPushButton::clicked, this, &SinglePhasePanel::comi_Click);
    connect(ComPhaseAngle, &QPushButton::clicked, this, &SinglePhasePanel::ComPhaseAngle_Click);
    connect(Command7, &QPushButton::clicked, this, &SinglePhasePanel::Command7_Click);

    // The shared gain calibration with this meter's two codes. Its codes name
    // the other quantity than on the three-phase meters: 0x6C is the current
    // (box 1 against the current range), 0x75 the voltage (box 0 against the
    // voltage range).
    GainKitConfig config;
    config.codes = {0x6C, 0x75};
    config.captions = {{0x6C, QStringLiteral("I")}, {0x75, QStringLiteral("U")}};
    config.measuredBox = {{0x6C, 1}, {0x75, 0}};
    // Replies to these two codes are judged as 8 bytes within 0.5 s.
    config.replyBytes = 8;
    config.timeoutMs = 500;
    // The kit reads a measured value through the first lambda, which gives an empty text for a
    // missing box, and a range through the second: Text1 when its flag is true, otherwise Text2.
    gainKit = new GainCalibrationKit(
        this, config, [this](int box) { return Text3.value(box) ? Text3.value(box)->text() : QString(); },
        [this](bool threePhaseCurrent) { return (threePhaseCurrent ? Text1 : Text2)->text(); }, ComPhaseAngle);
    // These controls are the kit's members; the panel keeps the pointers only to place and enable
    // them.
    checkoutsendtxt = gainKit->checkoutsendtxt;
    Comfzjz = gainKit->Comfzjz;
    Com40 = gainKit->Com40;
    ComN = gainKit->ComN;
    // Code buttons are picked out by object name; a button with any other name is still placed in
    // the grid but not kept.
    for (QPushButton *b : gainKit->codeButtons) {
        if (b->objectName() == QLatin1String("Com6C"))
            Com6C = b;
        else if (b->objectName() == QLatin1String("Com75"))
            Com75 = b;
    }

    auto *phase = new QHBoxLayout;
    phase->addWidget(ComPhaseAngle);
    phase->addWidget(Command7);
    phase->addWidget(Check_Phase);
    debugLayout()->addLayout(phase);

    auto *calibration = new QGridLayout;
    calibration->addWidget(comi, 0, 0);
    calibration->addWidget(Comfzjz, 0, 1);
    // Two columns: comi and Comfzjz fill row 0, then the button at position at lands in row at /
    // 2, column at % 2, so the first two codes share row 1.
    int at = 2;
    for (QPushButton *b : gainKit->codeButtons) {
        calibration->addWidget(b, at / 2, at % 2);
        ++at;
    }
    // FraOrder is drawn around the code buttons but does not hold them.
    FraOrder = new QGroupBox(QStringLiteral("单路校准命令"));
    FraOrder->setObjectName(QStringLiteral("FraOrder"));

    auto *behind = new QVBoxLayout(outOfSight->behindFrame());
    behind->addWidget(stopwatchGroup());
    behind->addWidget(debugGroup());
    behind->addLayout(calibration);
    behind->addWidget(FraOrder);
}

void SinglePhasePanel::buildBeyondEdge()
{
    CheAutodata = new QCheckBox(QStringLiteral("执行自动检验数据"));
    CheAutodata->setObjectName(QStringLiteral("CheAutodata"));
    connect(CheAutodata, &QCheckBox::toggled, this, &SinglePhasePanel::CheAutodata_Click);
    // The point lists start empty, and no member keeps them; only their frames are enabled
    // together by CheAutodata_Click.
    Fraline = pointFrame(QStringLiteral("Fraline"), QStringLiteral("电流线性点"), pointList(QStringLiteral("ComCurren")));
    Fravolt = pointFrame(QStringLiteral("Fravolt"), QStringLiteral("电压线性点"), pointList(QStringLiteral("ComVolt")));
    Fraphase = pointFrame(QStringLiteral("Fraphase"), QStringLiteral("相位角测试点"), pointList(QStringLiteral("Comphase")));

    auto *edge = new QVBoxLayout(outOfSight->beyondEdge());
    edge->addWidget(plainLabel(QStringLiteral("调试命令发送框:")));
    edge->addWidget(checkoutsendtxt);
    edge->addWidget(Com40);
    edge->addWidget(ComN);
    edge->addWidget(Command2); // "清空显示"
    edge->addWidget(CheAutodata);
    edge->addWidget(plainLabel(QStringLiteral(" 线性测试为自动跟踪")));
    for (QGroupBox *f : {Fraline, Fravolt, Fraphase})
        edge->addWidget(f);
}

// --- modes ---

void SinglePhasePanel::setModeControls(bool debug)
{
    // The data-check box can be used only outside debug mode, the calibration controls only inside
    // it.
    comi->setEnabled(debug);
    Command7->setEnabled(debug);
    Command8->setEnabled(debug);
    FraOrder->setEnabled(debug);
    CheAutodata->setEnabled(!debug);
    if (!debug) {
        Comfzjz->setEnabled(false);
        ComPhaseAngle->setEnabled(false);
    }
}

bool SinglePhasePanel::autoCheckTicked() const
{
    return CheAutodata->isChecked();
}

void SinglePhasePanel::CheAutodata_Click()
{
    const bool on = CheAutodata->isChecked();
    for (QGroupBox *f : {Fraline, Fravolt, Fraphase})
        f->setEnabled(on);
}

// --- poll ---

void SinglePhasePanel::Timer1_Timer()
{
    // 0x16 = 22 registers make a whole reply of 5 + 2 × 22 = 49 bytes; mid(3, 44) keeps the 44
    // bytes after the first three, leaving the last two out.
    const Reply r = readBlock(0, 0x16);
    if (closing())
        return;
    // Only a good reply replaces the kept bytes; the energies are recomputed
    // from them at every tick with the ranges as they are now.
    if (r.good())
        m_kept = r.bytes.mid(3, 44);
    // The energies are written before the fresh decoding, so on a good reply any box
    // singlePhaseTexts also fills ends with its value; after a failed read the kept bytes still
    // give energies under the ranges now typed.
    if (!m_kept.isEmpty()) {
        const QMap<int, QString> energies = singlePhaseEnergies(m_kept, V(), I());
        for (auto it = energies.cbegin(); it != energies.cend(); ++it)
            Text3.value(it.key())->setText(it.value());
    }
    if (r.good()) {
        const QMap<int, QString> texts = singlePhaseTexts(r.bytes, V(), I());
        for (auto it = texts.cbegin(); it != texts.cend(); ++it)
            Text3.value(it.key())->setText(it.value());
    } else {
        setDebugText(kPollError);
        increment(LabErr);
    }
    // Label16 counts every tick, good or failed; LabErr counts only failures.
    increment(Label16);
    if (tickInterrupted())
        return;
    readAlarmBlock();
    servePulse();
}

// --- calibration commands ---

void SinglePhasePanel::comi_Click()
{
    runCommand([this] {
        // The command stops, with nothing sent, when the module address does not give a byte or
        // the port is closed.
        std::uint8_t a = 0;
        if (!M1().address(&a) || refuseOnClosedPort(*this))
            return;
        // The zero calibration expects 16 reply bytes and waits up to 10 s for them.
        runCalibration(*this, {.frame = zeroCalibrateFrame(a),
                               .echo = QStringLiteral(" 10 0A 30 =>"), // the command byte 0x0A in decimal
                               .expected = 16,
                               .timeoutMs = 10000,
                               .minReply = MinReply::OneByte,
                               .side = BlankSide::After});
    });
}

// Shared by both phase buttons, always inside their runCommand: ComPhaseAngle passes replace as
// true, Command7 as false.
void SinglePhasePanel::sendPhase(std::uint8_t code, bool replace)
{
    std::uint8_t a = 0;
    if (!M1().address(&a) || refuseOnClosedPort(*this))
        return;
    runCalibration(*this, {.frame = singlePhaseAdjustFrame(a, code),
                           .expected = 8,
                           .timeoutMs = 500,
                           .minReply = MinReply::OneByte,
                           .side = BlankSide::After,
                           .replaceWithDump = replace});
}

void SinglePhasePanel::ComPhaseAngle_Click()
{
    runCommand([this] {
        if (const auto code = phaseCode())
            sendPhase(*code, true);
    });
}

void SinglePhasePanel::Command7_Click()
{
    // Sends the fixed code 24 (0x18) with no phase-code checks.
    runCommand([this] { sendPhase(24, false); });
}

// Gives the byte ComPhaseAngle sends, or nothing after a message telling the user why. With
// Check_Phase ticked the byte is typed in the send box; otherwise it is derived from the power
// factor in box 4.
std::optional<std::uint8_t> SinglePhasePanel::phaseCode()
{
    const auto refuse = [this](const QString &text) -> std::optional<std::uint8_t> {
        showMessage(text, QStringLiteral("提示"), Dialogs::Icon::Information, Dialogs::Buttons::Ok, this);
        return std::nullopt;
    };
    if (Check_Phase->isChecked()) {
        // The typed code: the entry, blanks trimmed, must be exactly two
        // hexadecimal digits (the one byte the frame carries).
        const QString t = checkoutsendtxt->text().trimmed();
        static const QRegularExpression twoHex(QStringLiteral("^[0-9A-Fa-f]{2}$"));
        if (!twoHex.match(t).hasMatch())
            return refuse(kManualPhaseText);
        // The pattern guarantees that the conversion succeeds and fits a byte: "ff" gives 255, and
        // " 1a " gives 26 once trimmed.
        return std::uint8_t(t.toUInt(nullptr, 16));
    }
    const auto p = powerFactorOf(Text3.value(4)->text());
    if (!p)
        return refuse(kPowerFactorText);
    // A power factor whose code falls outside 0..255 gives no code, and the range refusal is
    // shown.
    const auto code = PhaseCodeRule::singlePhaseMeter().byteFor(*p);
    if (!code)
        return refuse(kPhaseCodeRangeText);
    return code;
}

} // namespace xw::meter
