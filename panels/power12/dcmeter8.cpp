/*
 * Drives the eight-channel DC power meter window (DQALU4 or DQALU3H, chosen by a
 * DcMeter8Description) over the module bus. At each timer tick the panel reads 56 holding
 * registers and keeps the good reply's data bytes in ReplyHex. It then derives the sixteen energy
 * boxes from those bytes and the range boxes. Registers 0..23 then go either through dcMeterValue
 * or, while the check box is ticked, through the automatic data check. The command slots share one
 * CommandGuard flag, so only one command runs at a time, and each command needs a module address
 * and an open port.
 */
#include "panels/power12/dcmeter8.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>

#include "bus/frame.h"
#include "bus/module1.h"
#include "panels/common/autodatacheck.h"
#include "panels/common/calkit.h"
#include "panels/common/dcmetercommands.h"
#include "panels/common/decoding.h"
#include "panels/common/energyclear.h"
#include "panels/common/numbers.h"
#include "panels/common/phasecode.h"
#include "panels/common/portguard.h"
#include "panels/common/textcolour.h"
#include "platform/dialogs.h"
#include "platform/namedwidget.h"

namespace xw {

namespace {

const QString kPollError = QStringLiteral("Error! 通讯错误 ");
// Fifty-six registers: 24 single value registers (8 voltages, 8 currents, 8 powers) and sixteen
// energies of two registers each, ending at register 55.
constexpr int kPollRegisters = 56;
// The exact reply length the exchange waits for: five bytes besides the 112 data bytes.
constexpr int kPollBytes = 5 + 2 * kPollRegisters; // 117

// Forty labels in prefix-major order: index i gets prefix i/8 and number i%8+1. So index 24 is
// "kWH1:" and 39 is "-kWH8:". The Text3 keys and the register numbers of the decode follow this
// order.
QStringList boxLabels()
{
    QStringList l;
    for (const char *prefix : {"V", "I", "P", "kWH", "-kWH"})
        for (int k = 1; k <= 8; ++k)
            l << QString::fromUtf8(prefix) + QString::number(k) + u':';
    return l;
}

// Runs a command handler once at a time; a click during another command of
// the panel is ignored.
class CommandGuard {
public:
    // m_ok records whether the flag was clear on entry. The flag is set either way, but only a
    // guard that found it clear resets it. A refused nested click therefore never releases the
    // lock of the command still running.
    explicit CommandGuard(bool &flag) : m_flag(flag), m_ok(!flag) { m_flag = true; }
    ~CommandGuard()
    {
        if (m_ok)
            m_flag = false;
    }
    bool ok() const { return m_ok; }

private:
    bool &m_flag;
    bool m_ok;
};

} // namespace

const DcMeter8Description &DcMeter8Description::dqalu4()
{
    // Built once, on the first call. The panel keeps its own copy in m_desc.
    static const DcMeter8Description d{QStringLiteral("DQALU4"),
                                       QStringLiteral("XW-QALU4/QALU1/QALU2 8路单相直流功率产品测试－Tarvex"),
                                       false, QStringLiteral("24"), QStringLiteral("相位手动")};
    return d;
}

const DcMeter8Description &DcMeter8Description::dqalu3h()
{
    static const DcMeter8Description d{QStringLiteral("DQALU3H"),
                                       QStringLiteral("XW-QALU3H 高精度8路单相直流功率产品测试－Tarvex"),
                                       true, QStringLiteral("0"), QStringLiteral("相位与额定手动")};
    return d;
}

DcMeterValue dcMeterValue(const DcMeter8Description &d, int reg, std::uint8_t high, std::uint8_t low,
                          double voltageRange, double currentRange)
{
    // High byte first: high 0x61 and low 0xA8 give word 25000.
    const std::uint16_t word = std::uint16_t(high << 8 | low);
    // High-precision voltages are unsigned. Word 25000 with a 250 V range gives 25000*250/50000 =
    // 125. These results never request black, so the box colour is left as it was.
    if (d.highPrecision && reg < 8)
        return {numberText(word * voltageRange / 50000.0), false};
    if (d.highPrecision && reg < 16)
        return {fixed4(word / 50000.0 * currentRange), false};
    // The signed path covers every register of DQALU4 and the powers (16..23) of DQALU3H. Example:
    // power magnitude 5000 with 250 V and 10 A gives scale 2500/10000 = 0.25, so the text is the
    // sign text plus "1250.0000". Black is requested only when the value is not negative.
    const SignedValue v = signedWord(high, low);
    const double scale = reg < 8 ? voltageRange / 10000.0
                                 : (reg < 16 ? currentRange / 10000.0 : voltageRange * currentRange / 10000.0);
    return {v.sign + fixed4(v.magnitude * scale), !v.negative()};
}

DcMeter8Panel::DcMeter8Panel(const DcMeter8Description &description, QWidget *parent)
    : PanelBase(description.panel, parent), m_desc(description)
{
    setWindowTitle(m_desc.caption);
    auto *main = new QHBoxLayout(this);
    auto *left = new QVBoxLayout;
    main->addLayout(left, 1);

    if (!m_desc.highPrecision)
        left->addWidget(new QLabel(QStringLiteral("请在文本框中输入实际量程(量程值详见产品标签)")));

    auto *grid = new QGridLayout;
    const QStringList labels = boxLabels();
    for (int i = 0; i < labels.size(); ++i) {
        auto *label = namedWidget<QLabel>(QStringLiteral("LabText3_%1").arg(i), labels[i], nullptr);
        auto *box = namedWidget<QLineEdit>(QStringLiteral("Text3_%1").arg(i), QString(), nullptr);
        // Wide enough for the longest expected text, a negative five-digit value with four
        // decimals and a marker.
        box->setMinimumWidth(box->fontMetrics().horizontalAdvance(QStringLiteral("-00000.0000超标")) + 8);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Eight rows, five label/box column pairs: box i sits in row i%8, column (i/8)*2+1. For
        // example, box 24 (kWH1) is in row 0, column 7.
        grid->addWidget(label, i % 8, (i / 8) * 2);
        grid->addWidget(box, i % 8, (i / 8) * 2 + 1);
        // Text3 keys equal the label index, so Text3[r] is the box of register r for 0..23 and
        // energy k lands in Text3[24+k].
        Text3.insert(i, box);
    }
    left->addLayout(grid);

    Text1 = namedWidget<QLineEdit>(QStringLiteral("Text1"), QStringLiteral("250"), nullptr);
    Text2 = namedWidget<QLineEdit>(QStringLiteral("Text2"), QStringLiteral("10"), nullptr);
    Command4 = namedWidget<QPushButton>(QStringLiteral("Command4"), QStringLiteral("电量清零"), nullptr);
    Command5 = namedWidget<QPushButton>(QStringLiteral("Command5"), QStringLiteral("极性切换"), nullptr);
    Text7 = namedWidget<QLineEdit>(QStringLiteral("Text7"), QStringLiteral("1"), nullptr);
    auto *ranges = new QGridLayout;
    ranges->addWidget(new QLabel(QStringLiteral("电压量程:")), 0, 0);
    ranges->addWidget(Text1, 0, 1);
    ranges->addWidget(new QLabel(QStringLiteral("V")), 0, 2);
    ranges->addWidget(new QLabel(QStringLiteral("电流量程:")), 1, 0);
    ranges->addWidget(Text2, 1, 1);
    ranges->addWidget(new QLabel(QStringLiteral("A")), 1, 2);
    ranges->addWidget(Command4, 0, 3);
    ranges->addWidget(Command5, 1, 3);
    ranges->addWidget(Text7, 1, 4);
    if (m_desc.highPrecision) {
        Command8 = namedWidget<QPushButton>(QStringLiteral("Command8"), QStringLiteral("复位"), nullptr);
        ranges->addWidget(Command8, 0, 4);
        // The module reset is the power family's shared command; until it is
        // wired here the button stays disabled.
        Command8->setEnabled(false);
    } else {
        // The read-only meter has no polarity switch.
        Command5->hide();
        Text7->hide();
    }
    ranges->setColumnStretch(5, 1);
    left->addLayout(ranges);
    connect(Command4, &QPushButton::clicked, this, &DcMeter8Panel::Command4_Click);
    connect(Command5, &QPushButton::clicked, this, &DcMeter8Panel::Command5_Click);

    // DQALU3H gets empty check lists, DQALU4 the standard ones.
    check = new AutoDataCheckControls(m_desc.highPrecision ? AutoDataCheckControls::Lists::Empty
                                                          : AutoDataCheckControls::Lists::Standard,
                                      this);
    left->addWidget(check->group());

    // buildDebugBox creates FraOrder, so it has to run before FraOrder is added to the layout.
    buildDebugBox();
    left->addWidget(FraOrder);
    left->addStretch(1);
    main->addWidget(commonsColumn());

    formLoad();
    // These start disabled. setModeControls turns them and the rest of the debug set on only in
    // debug mode.
    comi->setEnabled(false);
    Comv->setEnabled(false);
    Comfzjz->setEnabled(false);
    Command7->setEnabled(false);
    if (m_desc.highPrecision)
        check->preselect(); // its lists are empty: nothing is selected
    Command10->setEnabled(false);
    // The design texts "250" and "10" are replaced by the module's voltage and current. The decode
    // and the energy computation read these boxes again at every tick.
    Text1->setText(QString::number(M1().Voltage));
    Text2->setText(QString::number(M1().Current));

    adjustSize();
    // Centres the window on the primary screen. Without a screen it stays where it was placed.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void DcMeter8Panel::buildDebugBox()
{
    // checkoutsendtxt is the shared entry: ComPhaseAngle and Comfzjz read a channel number from
    // it, and the ChannelSelector is given it as well.
    checkoutsendtxt = namedWidget<QLineEdit>(QStringLiteral("checkoutsendtxt"), QStringLiteral("6C"), nullptr);
    Txt_Phase = namedWidget<QLineEdit>(QStringLiteral("Txt_Phase"), m_desc.phaseText, nullptr);
    Check_Phase = namedWidget<QCheckBox>(QStringLiteral("Check_Phase"), m_desc.manualCaption, nullptr);
    auto button = [](const char *name, const QString &text) {
        return namedWidget<QPushButton>(QLatin1String(name), text, nullptr);
    };
    comi = button("comi", QStringLiteral("零点调试1"));
    Comv = button("Comv", QStringLiteral("零点调试2"));
    comzbzj = button("comzbzj", QStringLiteral("额定值校正1"));
    Command10 = button("Command10", QStringLiteral("额定值校正2"));
    Comfzjz = button("Comfzjz", QStringLiteral("单路校正"));
    Command7 = button("Command7", QStringLiteral("置初始相位值"));
    ComPhaseAngle = button("ComPhaseAngle", QStringLiteral("相位调试"));
    connect(comi, &QPushButton::clicked, this, &DcMeter8Panel::comi_Click);
    connect(Comv, &QPushButton::clicked, this, &DcMeter8Panel::Comv_Click);
    connect(comzbzj, &QPushButton::clicked, this, &DcMeter8Panel::comzbzj_Click);
    connect(Command10, &QPushButton::clicked, this, &DcMeter8Panel::Command10_Click);
    connect(Comfzjz, &QPushButton::clicked, this, &DcMeter8Panel::Comfzjz_Click);
    connect(Command7, &QPushButton::clicked, this, &DcMeter8Panel::Command7_Click);
    connect(ComPhaseAngle, &QPushButton::clicked, this, &DcMeter8Panel::ComPhaseAngle_Click);

    auto *entry = new QGridLayout;
    entry->addWidget(new QLabel(QStringLiteral("调试命令发送框:")), 0, 0);
    entry->addWidget(checkoutsendtxt, 0, 1);
    entry->addWidget(new QLabel(QStringLiteral("置初始相位值")), 1, 0);
    entry->addWidget(Txt_Phase, 1, 1);
    entry->addWidget(Check_Phase, 1, 2);
    auto *buttons = new QGridLayout;
    buttons->addWidget(comi, 0, 0);
    buttons->addWidget(Comv, 0, 1);
    buttons->addWidget(comzbzj, 1, 0);
    buttons->addWidget(Command10, 1, 1);
    buttons->addWidget(Comfzjz, 2, 0);
    buttons->addWidget(Command7, 2, 1);
    buttons->addWidget(ComPhaseAngle, 3, 0);
    // Inserted at positions 0 and 1, so the entry row and the buttons come before whatever
    // debugLayout already holds.
    debugLayout()->insertLayout(0, entry);
    debugLayout()->insertLayout(1, buttons);

    // The selector's frame becomes FraOrder, which the constructor places and setModeControls
    // enables or disables with the other debug controls.
    channelSelector = new ChannelSelector(ChannelLayout::Twelve, checkoutsendtxt, this);
    FraOrder = channelSelector->frame();
}

bool DcMeter8Panel::autoCheckTicked() const
{
    // False until the check controls exist.
    return check && check->ticked();
}

void DcMeter8Panel::setModeControls(bool debug)
{
    // Each widget is null-checked, so the call is harmless before the widgets are built.
    for (QWidget *w : {static_cast<QWidget *>(Comv), static_cast<QWidget *>(comi),
                       static_cast<QWidget *>(ComPhaseAngle), static_cast<QWidget *>(Comfzjz),
                       static_cast<QWidget *>(comzbzj), static_cast<QWidget *>(Command7),
                       static_cast<QWidget *>(FraOrder), static_cast<QWidget *>(Command10)}) {
        if (w)
            w->setEnabled(debug);
    }
    // The automatic data check is offered only outside debug mode, so it and the calibration
    // controls are never enabled together.
    if (check)
        check->CheAutodata->setEnabled(!debug);
}

// --- the poll ---

void DcMeter8Panel::Timer1_Timer()
{
    check->Text5->clear();
    setDebugText(QString());
    std::uint8_t address = 0;
    if (!M1().address(&address))
        return;
    // The exchange can let other events run. The QPointer shows whether the panel was deleted
    // meanwhile, and then nothing more is touched.
    QPointer<DcMeter8Panel> guard(this);
    // Reads registers 0..55 from the module and waits up to 3000 ms for exactly 117 bytes.
    const Reply r = exchange(Exchange::exact(readHoldingFrame(address, 0, kPollRegisters), kPollBytes, 3000));
    // A cancelled exchange or a closing window changes no box and no counter.
    if (!guard || closing() || r.status == ReplyStatus::Cancelled)
        return;
    // ReplyHex is replaced only by a good reply, so a failed poll keeps the previous data bytes.
    if (r.good())
        ReplyHex = replyByteTexts(r.bytes, 2 * kPollRegisters);

    // Energies from the last good reply, with the range boxes as they are now.
    if (ReplyHex.size() > 1) {
        for (int k = 0; k < 16; ++k) {
            const double v = numericValue(Text1->text()), i = numericValue(Text2->text());
            // Energy k is the 32-bit value of registers 24+2k and 25+2k. For example, 3600000 with
            // 250 V and 10 A gives 3600000*2500/1000/3600 = "2500.0000".
            Text3[24 + k]->setText(fixed4(value32Register(ReplyHex, 24 + 2 * k) * v * i / 1000.0 / 3600.0));
        }
    }
    // The failure is reported after the energies are refreshed. LabErr counts it and LabTX does
    // not.
    if (!r.good()) {
        setDebugText(kPollError);
        increment(LabErr);
        return;
    }
    // While ticked, the automatic check takes the place of the decode of registers 0..23. The
    // energies are already written above either way.
    if (check->ticked()) {
        AutoCheckTarget target;
        target.box = [this](int i) { return Text3.value(i, nullptr); };
        target.Text1 = Text1;
        target.Text2 = Text2;
        target.useControls(*check);
        target.report = [this](const QString &line) { appendBoundedLine(Text4, line); };
        AutoDataCheck(AutoCheckLayout::dcMeter(), ReplyHex, target);
    } else {
        decode();
    }
    increment(LabTX);
}

void DcMeter8Panel::decode()
{
    // Register r uses ReplyHex elements 2r+1 (high) and 2r+2 (low). Boxes whose value is negative
    // or high-precision keep their previous colour.
    for (int r = 0; r < 24; ++r) {
        const DcMeterValue v = dcMeterValue(m_desc, r, byteValue(ReplyHex.value(2 * r + 1)),
                                            byteValue(ReplyHex.value(2 * r + 2)), numericValue(Text1->text()),
                                            numericValue(Text2->text()));
        Text3[r]->setText(v.text);
        if (v.black)
            setTextColour(Text3[r], Qt::black);
    }
}

// --- commands ---

bool DcMeter8Panel::commandAddress(std::uint8_t *address)
{
    // The address is taken first. Without one, the port is not examined.
    if (!M1().address(address))
        return false;
    return !refuseOnClosedPort(*this);
}

void DcMeter8Panel::calibrate(const CalibrationCommand &command)
{
    runCalibration(*this, command);
}

void DcMeter8Panel::comi_Click()
{
    // Every command slot starts with this guard on the same flag. A click while another command
    // runs returns at once.
    CommandGuard g(m_commandRunning);
    std::uint8_t a = 0;
    if (!g.ok() || !commandAddress(&a))
        return;
    // comi and Comv differ only in frame and echo text, and both use BlankSide::After with
    // CountRule::Set.
    calibrate({zeroCalibrateFrame(a), addressEcho(a, QStringLiteral(" 0A 30 =>")), 26, 13000, 26,
               BlankSide::After, CountRule::Set});
}

void DcMeter8Panel::Comv_Click()
{
    CommandGuard g(m_commandRunning);
    std::uint8_t a = 0;
    if (!g.ok() || !commandAddress(&a))
        return;
    calibrate({voltageZeroCalibrateFrame(a), addressEcho(a, QStringLiteral(" CE 0A 31 =>")), 26, 13000, 26,
               BlankSide::After, CountRule::Set});
}

void DcMeter8Panel::comzbzj_Click()
{
    CommandGuard g(m_commandRunning);
    std::uint8_t a = 0;
    // The confirmation is asked before the address and port checks. Declining sends nothing.
    if (!g.ok() || !ratedConfirm(this) || !commandAddress(&a))
        return;
    // The rated commands use BlankSide::Before with CountRule::Add. comzbzj sends group 1 and
    // Command10 group 2.
    calibrate({groupRatedCalibrateFrame(a, 1), addressEcho(a, QStringLiteral(" 1A 32 =>")), 26, 13000, 26,
               BlankSide::Before, CountRule::Add});
}

void DcMeter8Panel::Command10_Click()
{
    CommandGuard g(m_commandRunning);
    std::uint8_t a = 0;
    if (!g.ok() || !ratedConfirm(this) || !commandAddress(&a))
        return;
    calibrate({groupRatedCalibrateFrame(a, 2), addressEcho(a, QStringLiteral(" 1A 33 =>")), 26, 13000, 26,
               BlankSide::Before, CountRule::Add});
}

void DcMeter8Panel::Command7_Click()
{
    CommandGuard g(m_commandRunning);
    if (!g.ok())
        return;
    // The phase value must lie in 0..255. An invalid value stops the command before the address
    // and port checks.
    const auto value = checkedPhaseValue(Txt_Phase->text(), 0, 255, this);
    std::uint8_t a = 0;
    if (!value || !commandAddress(&a))
        return;
    // No echo text is given for the initial phase command.
    calibrate({initialPhaseSetFrame(a, std::uint8_t(*value)), std::nullopt, 8, 500, 8, BlankSide::After,
               CountRule::Set});
}

void DcMeter8Panel::ComPhaseAngle_Click()
{
    CommandGuard g(m_commandRunning);
    if (!g.ok())
        return;
    // These meters show no power factor: only the code typed into Txt_Phase
    // with the manual box ticked is sent.
    if (!Check_Phase->isChecked()) {
        showMessage(kDcAutoPhaseRefusal, QStringLiteral("提示"), Dialogs::Icon::Information,
                    Dialogs::Buttons::Ok, this);
        return;
    }
    // Channels 1..12 here, matching the twelve-button ChannelSelector.
    const auto channel = checkedChannel(checkoutsendtxt->text(), 1, 12, this);
    if (!channel)
        return;
    const auto code = checkedPhaseValue(Txt_Phase->text(), 0, 255, this);
    std::uint8_t a = 0;
    if (!code || !commandAddress(&a))
        return;
    runChannelPhaseAdjust(*this, a, *channel, std::uint8_t(*code));
}

void DcMeter8Panel::Comfzjz_Click()
{
    CommandGuard g(m_commandRunning);
    if (!g.ok())
        return;
    // With the manual box ticked, the entry box goes to the manual gain write instead of a channel
    // calibration.
    if (Check_Phase->isChecked()) {
        runManualGainWrite(*this, checkoutsendtxt);
        return;
    }
    // Channels 1 to 24 only: higher numbers are the module's rated and group
    // commands.
    const auto channel = checkedChannel(checkoutsendtxt->text(), 1, 24, this);
    std::uint8_t a = 0;
    if (!channel || !commandAddress(&a))
        return;
    calibrate({channelCalibrateFrame(a, std::uint8_t(*channel)), QString(), 5, 5000, 5, BlankSide::Before,
               CountRule::Set});
}

void DcMeter8Panel::Command5_Click()
{
    CommandGuard g(m_commandRunning);
    if (g.ok())
        runPolaritySelect(*this, Text7);
}

void DcMeter8Panel::Command4_Click()
{
    CommandGuard g(m_commandRunning);
    if (!g.ok())
        return;
    if (refuseOnClosedPort(*this)) {
        // The energy clear opens the port after its exchange; nothing went out.
        Bus::instance().port().setPortOpen(true);
        return;
    }
    // Variant C of the energy clear.
    runEnergyClear(*this, EnergyClearVariant::C);
}

} // namespace xw
