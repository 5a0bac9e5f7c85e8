/*
 * Drives a panel for an eight-channel resistance module. Each poll tick reads the resistance,
 * temperature, compensation and channel-type blocks through readBlock, then the common-point and
 * segment switches through readSwitch, then the speed setting. The tick stops early when the panel
 * closes or enters debug mode. Each button runs its write through runCommand, and every write goes
 * through writeRegister as one single-register write. Compensation writes need Command8, which
 * only the unlock button enables, and setModeControls enables the setting frames only in debug
 * mode.
 */
#include "panels/special/dx08rbpanel.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "bus/frame.h"
#include "bus/module1.h"
#include "panels/common/calkit.h"
#include "panels/common/formwidgets.h"
#include "panels/common/identitywrites.h"
#include "panels/common/outofsight.h"
#include "panels/common/portguard.h"
#include "platform/dialogs.h"

namespace xw::temperature {

namespace {

const QString kHintTitle = QStringLiteral("提示");

// One information box with only an Ok button, used for refusals made before anything is sent.
void hint(const QString &text, QWidget *parent)
{
    Dialogs::instance().message(text, kHintTitle, Dialogs::Icon::Information, Dialogs::Buttons::Ok, parent);
}

} // namespace

QString unknownChannelTypeText(const QString &text)
{
    return QStringLiteral("型号或量程“%1”不在列表中，请从列表中选择，未发送设置命令！").arg(text);
}

QString compensationRangeText()
{
    // The range is symmetric, -kRbCompensationLimit to kRbCompensationLimit, the same bounds
    // compensationWrite's range check uses.
    return QStringLiteral("线性校准超出范围，补偿值应为-%1到%1之间的整数（单位0.001Ω），按ENTER确认")
        .arg(kRbCompensationLimit);
}

const SettingList &channelTypes()
{
    // Each pair is the code written to a channel's type register and its text in OptR. The list
    // order is OptR's order, so 206 comes before 205 and the codes are not sorted.
    static const SettingList list{
        QString(),
        {
            {200, QStringLiteral("0.02-25Ω")},
            {201, QStringLiteral("0.02-1kΩ")},
            {202, QStringLiteral("0.02-5kΩ")},
            {203, QStringLiteral("0.02-20kΩ")},
            {204, QStringLiteral("0.02-100kΩ")},
            {206, QStringLiteral("0.02-1MΩ")},
            {205, QStringLiteral("0.02-10MΩ")},
            {207, QStringLiteral("0.02-40MΩ")},
            {9, QStringLiteral("PT100")},
            {10, QStringLiteral("PT1000")},
            {11, QStringLiteral("NTC 10K B=3454")},
            {12, QStringLiteral("PTC")},
            {13, QStringLiteral("电阻")},
            {14, QStringLiteral("Cu50")},
            {15, QStringLiteral("Cu100")},
            {16, QStringLiteral("NTC 100K B=3950")},
            {17, QStringLiteral("NTC 10K B=3950")},
            {kRbChannelOff, QStringLiteral("通道关闭")},
        },
        // A code typed as a number (the poll shows the channels' types as
        // codes) is taken when it is one of the list's.
        true,
    };
    return list;
}

Dx08rbPanel::Dx08rbPanel(QWidget *parent) : PanelBase(QStringLiteral("DX08RB"), parent)
{
    setWindowTitle(QStringLiteral("新 8路/16路电阻值采集模块产品测试窗口"));
    auto *sight = new OutOfSight(this);

    // Behind the front frame: the channel buttons and the debug frame; "4路",
    // "8路" and the stopwatch frame lie beyond the window's right edge as well.
    // They keep their place in the tab order.
    auto *behind = new QGridLayout(sight->behindFrame());
    auto *edge = new QVBoxLayout(sight->beyondEdge());
    auto *edgeButtons = new QHBoxLayout;
    edge->addLayout(edgeButtons);
    const QStringList buttonNames = {QStringLiteral("Command4"),  QStringLiteral("Command5"),
                                     QStringLiteral("Comman8"),   QStringLiteral("Command12"),
                                     QStringLiteral("Command13"), QStringLiteral("Command14"),
                                     QStringLiteral("Command15"), QStringLiteral("Command16")};
    for (int i = 0; i < 8; ++i) {
        // Each channel button only writes its number into Text5. It does not check the matching
        // radio option, which typeWriteChannel compares later.
        channelButtons[i] = named(new QPushButton(QStringLiteral("%1路").arg(i + 1)), buttonNames.at(i));
        connect(channelButtons[i], &QPushButton::clicked, this,
                [this, i] { Text5->setText(QString::number(i + 1)); });
        // Buttons 4 and 8 (i = 3 and 7) go beyond the edge. The others fill two rows of three
        // behind the frame, so i = 5 lands at row 1, column 1.
        if (i % 4 == 3)
            edgeButtons->addWidget(channelButtons[i]);
        else
            behind->addWidget(channelButtons[i], i / 4, i % 4);
    }
    // The debug group spans the third row under the two button rows.
    behind->addWidget(debugGroup(), 2, 0, 1, 3);
    edge->addWidget(stopwatchGroup());

    // The front frame and what the user works with.
    Frame4 = sight->frontFrame();
    auto *grid = new QGridLayout(Frame4);
    grid->addWidget(buildReadings(), 0, 0, 2, 1);
    grid->addWidget(buildTypeFrame(), 0, 1);
    grid->addWidget(buildCompensation(), 1, 1);
    auto *lower = new QHBoxLayout;
    lower->addWidget(buildSwitches());
    // The speed frame's read and write buttons are connected to this panel's slots, which wrap
    // them in runCommand.
    speed = new SpeedSetting({QStringLiteral("1档低速"), QStringLiteral("2档中低速"), QStringLiteral("3档中快速"),
                              QStringLiteral("4档快速")},
                             QStringLiteral("读取速度结果"), Frame4);
    connect(speed->Command7, &QPushButton::clicked, this, &Dx08rbPanel::Command7_Click);
    connect(speed->Comd13, &QPushButton::clicked, this, &Dx08rbPanel::Comd13_Click);
    lower->addWidget(speed->frame());

    // Laberr_type is added as a row of the counters group, next to the error count it explains.
    Laberr_type = addErrorTypeRow(countersGroup());
    lower->addWidget(countersGroup());
    Command11 = named(new QPushButton(kPortCloseCaption), QStringLiteral("Command11"));
    switchGroup()->layout()->addWidget(Command11);
    // Command11 starts with the close caption, and its caption and clicks are handled by the
    // PortToggle.
    portToggle = new PortToggle(Command11, PortToggleVariant::Plain, this);
    lower->addWidget(switchGroup());
    grid->addLayout(lower, 2, 0, 1, 2);

    formLoad();
    sight->fit();
    // The compensation write button starts disabled until the unlock button enables it.
    Command8->setEnabled(false);
    // The load's pause comes after the window is on screen, before the
    // poll's first tick.
    loadAfterShow([this] { livePause(50); });
}

QWidget *Dx08rbPanel::buildReadings()
{
    auto *box = named(new QGroupBox(QStringLiteral("测量值")), QStringLiteral("FrameReadings"));
    auto *grid = new QGridLayout(box);
    grid->setVerticalSpacing(2);
    // Channels 1, 3, 5, 7 on the left, 2, 4, 6, 8 on the right; the
    // temperatures below the resistances.
    for (int i = 1; i <= 16; ++i) {
        const bool temperature = i > 8;
        const int channel = temperature ? i - 8 : i;
        const QString label = temperature ? QStringLiteral("%1路温度:").arg(channel) : QStringLiteral("%1路阻值:").arg(channel);
        auto *l = named(plainLabel(label), QStringLiteral("LabText3_%1").arg(i));
        auto *e = named(new QLineEdit, QStringLiteral("Text3_%1").arg(i));
        sizeToText(e, {QStringLiteral("21474836.47"), kBrokenWire, kSensorFault});
        // Example: i = 3 is resistance channel 3 at row 1, column 0. i = 12 is temperature channel
        // 4 at row 5, column 3, four rows below its resistance.
        const int row = (channel - 1) / 2 + (temperature ? 4 : 0);
        const int col = ((channel - 1) % 2) * 3;
        grid->addWidget(l, row, col);
        grid->addWidget(e, row, col + 1);
        grid->addWidget(plainLabel(temperature ? QStringLiteral("℃") : QStringLiteral("Ω")), row, col + 2);
        // Text3 keys 1 to 8 hold resistances and 9 to 16 hold temperatures, which is how the poll
        // indexes them.
        Text3.insert(i, e);
    }

    auto *comp = named(new QGroupBox(QStringLiteral("线阻补偿")), QStringLiteral("FrameCompensationValues"));
    auto *cg = new QGridLayout(comp);
    for (int n = 1; n <= 8; ++n) {
        auto *e = named(new QLineEdit, QStringLiteral("Txt3_%1").arg(n));
        sizeToText(e, QStringLiteral("-32.768"));
        // Compensation n sits at row (n - 1) / 4 in column block (n - 1) % 4, so channel 6 is at
        // row 1, column 3.
        const int row = (n - 1) / 4, col = ((n - 1) % 4) * 3;
        cg->addWidget(plainLabel(QStringLiteral("%1路补偿:").arg(n)), row, col);
        cg->addWidget(e, row, col + 1);
        cg->addWidget(plainLabel(QStringLiteral("Ω")), row, col + 2);
        Txt3.insert(n, e);
    }
    cg->addWidget(plainLabel(QStringLiteral("写入前先解锁，选择路数后再写入，写入后请加锁")), 2, 0, 1, 8);
    cg->addWidget(plainLabel(QStringLiteral("单位：0.001Ω")), 2, 8, 1, 3);
    Label6 = named(plainLabel(QStringLiteral("写入状态")), QStringLiteral("Label6"));
    cg->addWidget(Label6, 3, 0, 1, 6);
    // Row 8 lies below the eight reading rows 0 to 7.
    grid->addWidget(comp, 8, 0, 1, 6);
    return box;
}

QGroupBox *Dx08rbPanel::buildTypeFrame()
{
    FrameType = named(new QGroupBox(QStringLiteral("电阻量程值修改")), QStringLiteral("FrameType"));
    auto *grid = new QGridLayout(FrameType);
    auto *group = new QButtonGroup(this);
    for (int n = 1; n <= 8; ++n) {
        // Radio n carries the name Option(n + 2) and, when clicked, writes n into Text5.
        auto *option = named(new QRadioButton(QStringLiteral("%1路").arg(n)), QStringLiteral("Option%1").arg(n + 2));
        group->addButton(option);
        connect(option, &QRadioButton::clicked, this, [this, n] { Text5->setText(QString::number(n)); });
        // The box shows the type code the poll reads, with the top bit masked off.
        TXT_type[n - 1] = named(new QLineEdit(QStringLiteral("0")), QStringLiteral("TXT_type_%1").arg(n - 1));
        sizeToText(TXT_type[n - 1], widest::word); // a register's 15 bits
        grid->addWidget(option, 0, n - 1);
        grid->addWidget(TXT_type[n - 1], 1, n - 1);
        channelOptions[n - 1] = option;
    }
    // The first channel is checked at start, matching Text5's initial "1".
    channelOptions[0]->setChecked(true);
    OptR0 = named(new QRadioButton(QStringLiteral("通道关闭 ")), QStringLiteral("OptR0"));
    // OptR0 shares the group with the eight channel radios, so choosing it unchecks them and lets
    // any Text5 channel pass typeWriteChannel.
    group->addButton(OptR0);
    // Text5 holds the channel typed by hand or set by a radio or channel button; the type write
    // reads it.
    Text5 = named(new QLineEdit(QStringLiteral("1")), QStringLiteral("Text5"));
    sizeToText(Text5, QStringLiteral("0000"));
    OptR = named(new QComboBox, QStringLiteral("OptR"));
    OptR->setEditable(true);
    OptR->lineEdit()->setObjectName(QStringLiteral("OptR_text")); // the text typed into the list
    OptR->addItems(channelTypes().texts());
    // The edit text starts as a prompt, not as an item of the list.
    OptR->setEditText(QStringLiteral("型号或量程"));
    Comd2 = named(new QPushButton(QStringLiteral("电阻量程设置")), QStringLiteral("Comd2"));
    connect(Comd2, &QPushButton::clicked, this, &Dx08rbPanel::Comd2_Click);
    Label4 = named(plainLabel(QStringLiteral("读取状态")), QStringLiteral("Label4"));

    grid->addWidget(plainLabel(QStringLiteral("需先从下方选择路数")), 2, 0, 1, 4);
    grid->addWidget(OptR0, 2, 4, 1, 2);
    grid->addWidget(plainLabel(QStringLiteral("已选路数")), 3, 0, 1, 2);
    grid->addWidget(Text5, 3, 2);
    grid->addWidget(OptR, 3, 3, 1, 3);
    grid->addWidget(Comd2, 4, 0, 1, 3);
    grid->addWidget(Label4, 4, 3, 1, 5);
    return FrameType;
}

QGroupBox *Dx08rbPanel::buildCompensation()
{
    FrameCompensation = named(new QGroupBox(QStringLiteral("线阻补偿操作部分")), QStringLiteral("FrameCompensation"));
    auto *grid = new QGridLayout(FrameCompensation);
    Text2 = named(new QLineEdit, QStringLiteral("Text2"));
    Text1 = named(new QLineEdit, QStringLiteral("Text1"));
    sizeToText(Text2, QStringLiteral("0000"));                                  // a channel
    sizeToText(Text1, QStringLiteral("-%1").arg(kRbCompensationLimit)); // a compensation
    Command8 = named(new QPushButton(QStringLiteral("写入")), QStringLiteral("Command8"));
    Command17 = named(new QPushButton(QStringLiteral("解锁")), QStringLiteral("Command17"));
    Command18 = named(new QPushButton(QStringLiteral("加锁")), QStringLiteral("Command18"));
    grid->addWidget(plainLabel(QStringLiteral("路数:")), 0, 0);
    grid->addWidget(Text2, 0, 1);
    grid->addWidget(plainLabel(QStringLiteral("补偿值:")), 1, 0);
    grid->addWidget(Text1, 1, 1);
    grid->addWidget(Command17, 0, 2);
    grid->addWidget(Command8, 1, 2);
    grid->addWidget(Command18, 2, 2);
    connect(Command8, &QPushButton::clicked, this, &Dx08rbPanel::Command8_Click);
    connect(Command17, &QPushButton::clicked, this, &Dx08rbPanel::Command17_Click);
    connect(Command18, &QPushButton::clicked, this, &Dx08rbPanel::Command18_Click);
    return FrameCompensation;
}

QWidget *Dx08rbPanel::buildSwitches()
{
    auto *host = new QWidget;
    auto *v = new QVBoxLayout(host);
    v->setContentsMargins(0, 0, 0, 0);
    const QStringList captions = {QStringLiteral("共点关"), QStringLiteral("共点开"), QStringLiteral("分段关"),
                                  QStringLiteral("分段开")};
    // Opt_gd[0] and [1] are "共点关" and "共点开", and [2] and [3] are "分段关" and "分段开". Two separate
    // button groups keep each pair exclusive on its own.
    for (int i = 0; i < 4; ++i)
        Opt_gd[i] = named(new QRadioButton(captions.at(i)), QStringLiteral("Opt_gd_%1").arg(i));

    FrameSegment = named(new QGroupBox(QStringLiteral("自动分段设置")), QStringLiteral("FrameSegment"));
    auto *sg = new QGridLayout(FrameSegment);
    auto *segGroup = new QButtonGroup(this);
    segGroup->addButton(Opt_gd[2]);
    segGroup->addButton(Opt_gd[3]);
    Command19 = named(new QPushButton(QStringLiteral("分段设置")), QStringLiteral("Command19"));
    Label17 = named(plainLabel(QStringLiteral("读取自动分段结果")), QStringLiteral("Label17"));
    sg->addWidget(Opt_gd[2], 0, 0);
    sg->addWidget(Opt_gd[3], 0, 1);
    sg->addWidget(Command19, 1, 0);
    sg->addWidget(Label17, 1, 1);

    FrameCommon = named(new QGroupBox(QStringLiteral("共点设置")), QStringLiteral("FrameCommon"));
    auto *cg = new QGridLayout(FrameCommon);
    auto *commonGroup = new QButtonGroup(this);
    commonGroup->addButton(Opt_gd[0]);
    commonGroup->addButton(Opt_gd[1]);
    cmd_gd = named(new QPushButton(QStringLiteral("共点设置")), QStringLiteral("cmd_gd"));
    Lab_gd = named(plainLabel(QStringLiteral("读取共点结果")), QStringLiteral("Lab_gd"));
    cg->addWidget(Opt_gd[0], 0, 0);
    cg->addWidget(Opt_gd[1], 0, 1);
    cg->addWidget(cmd_gd, 1, 0);
    cg->addWidget(Lab_gd, 1, 1);
    // In the design "分段关" and "共点关" are selected.
    Opt_gd[2]->setChecked(true);
    Opt_gd[0]->setChecked(true);

    connect(Command19, &QPushButton::clicked, this, &Dx08rbPanel::Command19_Click);
    connect(cmd_gd, &QPushButton::clicked, this, &Dx08rbPanel::cmd_gd_Click);
    v->addWidget(FrameSegment);
    v->addWidget(FrameCommon);
    return host;
}

// --- the poll ---

std::optional<QByteArray> Dx08rbPanel::readBlock(std::uint8_t address, bool haveAddress, std::uint16_t start,
                                                 int count, int errorType, const QString &echoPrefix)
{
    // The frame is kept in strQ and the raw reply in ComInp, so both stay readable after the call.
    strQ = readHoldingFrame(address, start, std::uint16_t(count));
    // The echo shows the request while its reply is awaited.
    if (!echoPrefix.isEmpty())
        setDebugText(requestEcho(echoPrefix, strQ));
    Reply reply;
    if (haveAddress) {
        // A block of count registers must come back as exactly 5 + 2 × count bytes, 37 for
        // sixteen.
        reply = exchange(exactReply(strQ, 5 + 2 * count, 1000));
        // Cancelled or closing returns nullopt without touching the counters; the caller then
        // stops on its own check.
        if (reply.status == ReplyStatus::Cancelled || closing())
            return std::nullopt;
    }
    ComInp = reply.bytes;
    if (!reply.good()) {
        setDebugText(kReadError1);
        // errorType records which block failed last: 1 for the measurements, 2 for compensation, 3
        // for channel type.
        Laberr_type->setText(QString::number(errorType));
        increment(LabErr);
        return std::nullopt;
    }
    increment(LabTX);
    // With an echo prefix, the reply dump is appended after the request echo shown while waiting.
    if (!echoPrefix.isEmpty()) {
        aa = replyDump(reply.bytes);
        appendDebug(kReplyData + aa);
    }
    return reply.bytes;
}

// Reads one register as a 7-byte reply within 500 ms and returns its low byte. A failure returns
// nullopt without raising any counter, and there is no cancel check here, so callers test
// closing() themselves.
std::optional<int> Dx08rbPanel::readSwitch(std::uint8_t address, bool haveAddress, std::uint16_t reg)
{
    setDebugText(QString());
    strQ = readHoldingFrame(address, reg, 1);
    Reply reply;
    if (haveAddress)
        reply = exchange(exactReply(strQ, 7, 500));
    ComInp = reply.bytes;
    if (!reply.good())
        return std::nullopt;
    return replyRegister(reply.bytes, 0).lo;
}

void Dx08rbPanel::Timer1_Timer()
{
    std::uint8_t address = 0;
    const bool haveAddress = M1().address(&address);
    // debugMode also stops the tick, so in debug mode only the resistance block is read before it
    // returns.
    const auto stopped = [this] { return closing() || debugMode(); };
    const QString echo = QStringLiteral(" >>读电阻:");

    setDebugText(QString());
    if (const auto r = readBlock(address, haveAddress, kRbResistanceBlock, 16, 1, echo)) {
        // Each resistance takes two registers, 2(n - 1) and 2n - 1, so sixteen registers give
        // eight channels.
        for (int n = 1; n <= 8; ++n)
            Text3.value(n)->setText(clearedResistance(replyRegister(*r, 2 * (n - 1)), replyRegister(*r, 2 * n - 1)));
    }
    if (stopped())
        return;
    // Sixteen temperatures are read; the panel shows the first eight.
    if (const auto r = readBlock(address, haveAddress, kRbTemperatureBlock, 16, 1, echo)) {
        for (int n = 1; n <= 8; ++n)
            Text3.value(8 + n)->setText(signMagnitudeTemperature(replyRegister(*r, n - 1)));
    }
    // Pauses of 50 ms separate the later block reads; a false livePause ends the tick.
    if (!livePause(50) || stopped())
        return;
    setDebugText(QString());
    if (const auto r = readBlock(address, haveAddress, kRbCompensationBlock, 8, 2, QString())) {
        for (int n = 1; n <= 8; ++n)
            Txt3.value(n)->setText(compensationText(replyRegister(*r, n - 1)));
    }
    if (!livePause(50) || stopped())
        return;
    setDebugText(QString());
    if (const auto r = readBlock(address, haveAddress, kRbChannelTypeBlock, 8, 3, QString())) {
        // Bit 15 is masked off before display, so 0x8009 shows as 9.
        for (int n = 0; n < 8; ++n)
            TXT_type[n]->setText(QString::number(replyRegister(*r, n).word() & 0x7FFF));
    }
    if (stopped())
        return;

    const auto common = readSwitch(address, haveAddress, kRbCommonPoint);
    // Checked even after a failed read, since readSwitch does not test for closing itself.
    if (closing())
        return;
    if (common) {
        // Only 0 and 1 pick a common-point option; a larger value leaves the options as they are
        // but still reports success.
        if (*common <= 1)
            Opt_gd[*common]->setChecked(true);
        Lab_gd->setText(QStringLiteral("共点读取成功"));
    } else {
        Lab_gd->setText(QStringLiteral("共点读取错误"));
    }
    if (stopped())
        return;
    const auto segment = readSwitch(address, haveAddress, kRbSegment);
    if (closing())
        return;
    if (segment) {
        // The segment switch runs the other way from common point: 0 checks "分段开" and 1 checks
        // "分段关", matching what Command19 writes.
        if (*segment == 0)
            Opt_gd[3]->setChecked(true); // "分段开"
        else if (*segment == 1)
            Opt_gd[2]->setChecked(true); // "分段关"
        Label17->setText(QStringLiteral("分段读取成功"));
    } else {
        Label17->setText(QStringLiteral("分段读取错误"));
    }
    if (stopped())
        return;
    // The speed read runs last, and only if nothing stopped the tick.
    speed->read(*this);
}

// --- commands ---
//
// Each button's command runs as one command of the panel: a click while the
// poll tick or another command runs waits for it and then runs.

Dx08rbPanel::WriteResult Dx08rbPanel::writeRegister(std::uint16_t reg, std::uint16_t value, int timeoutMs,
                                                     bool clearDebug)
{
    // Checks run in order: the address, whose refusal is reported, then the port, then one
    // single-register write awaiting exactly 8 bytes. sent stays false when refused, cancelled or
    // closing; good and received come from the reply.
    WriteResult result;
    if (clearDebug)
        setDebugText(QString());
    WriteOutcome refusal;
    const auto address = selectedAddress(&refusal);
    if (!address) {
        reportWrite(refusal);
        return result;
    }
    if (refuseOnClosedPort(*this))
        return result;
    strQ = writeSingleFrame(*address, reg, value);
    const Reply reply = exchange(exactReply(strQ, 8, timeoutMs));
    if (reply.status == ReplyStatus::Cancelled || closing())
        return result;
    ComInp = reply.bytes;
    result.sent = true;
    result.good = reply.good();
    result.received = int(reply.bytes.size());
    return result;
}

std::optional<int> Dx08rbPanel::typeWriteChannel()
{
    // Text5 must name a channel from 1 to 8. Then either OptR0 is checked or the checked channel
    // radio must equal it. Example: radio 3 checked and Text5 "5", set by the 5路 button, gives the
    // hint and nothing is sent.
    const auto typed = checkedChannel(Text5->text(), 1, 8, this);
    if (!typed)
        return std::nullopt;
    if (OptR0->isChecked())
        return typed;
    for (int n = 1; n <= 8; ++n) {
        if (channelOptions[n - 1]->isChecked() && n == *typed)
            return typed;
    }
    hint(QStringLiteral("已选路数与所选通道不一致，请重新选择路数，未发送设置命令！"), this);
    return std::nullopt;
}

void Dx08rbPanel::Comd2_Click()
{
    runCommand([this] { channelTypeWrite(); });
}

void Dx08rbPanel::channelTypeWrite()
{
    const auto channel = typeWriteChannel();
    if (!channel)
        return;
    const QString text = OptR->currentText();
    // Example: "PT100" resolves to 9, which for channel 3 is written to kRbChannelTypeBlock + 2.
    std::optional<int> code = resolveSetting(channelTypes(), text);
    // Text that does not resolve falls back to the off code only while OptR0 is checked.
    if (!code && OptR0->isChecked())
        code = kRbChannelOff;
    if (!code) {
        hint(unknownChannelTypeText(text), this);
        return;
    }
    const WriteResult r =
        writeRegister(std::uint16_t(kRbChannelTypeBlock + *channel - 1), std::uint16_t(*code), 1000, false);
    if (closing())
        return;
    const QString status = r.good ? QStringLiteral("修改成功") : QStringLiteral("修改不成功");
    if (r.sent) {
        setByteCount(r.received);
        setDebugText(status);
    }
    // Label4 gets the failure text even when nothing was sent, while the byte count and debug text
    // change only after a send.
    Label4->setText(status);
}

// Returns false only when the panel is closing. A refused or failed write still sets the label to
// failText and returns true, which is why Command17 enables Command8 after any answer.
bool Dx08rbPanel::statusWrite(std::uint16_t reg, std::uint16_t value, int timeoutMs, bool clearDebug, QLabel *label,
                              const QString &goodText, const QString &failText)
{
    const bool good = writeRegister(reg, value, timeoutMs, clearDebug).good;
    if (closing())
        return false;
    label->setText(good ? goodText : failText);
    return true;
}

void Dx08rbPanel::Command17_Click()
{
    runCommand([this] {
        if (statusWrite(kRbCompensationLock, compensationUnlockWord(), 500, true, Label6, QStringLiteral("解锁成功"),
                        QStringLiteral("解锁错误")))
            Command8->setEnabled(true); // whatever the answer: the lock is not read back
    });
}

void Dx08rbPanel::Command18_Click()
{
    runCommand([this] {
        if (statusWrite(kRbCompensationLock, compensationLockWord(), 500, true, Label6, QStringLiteral("加锁成功"),
                        QStringLiteral("加锁错误")))
            Command8->setEnabled(false);
    });
}

void Dx08rbPanel::Command8_Click()
{
    runCommand([this] { compensationWrite(); });
}

void Dx08rbPanel::compensationWrite()
{
    // Text2 gives the channel, 1 to 8, separately from Text5 and the channel radios.
    const auto channel = checkedChannel(Text2->text(), 1, 8, this);
    if (!channel)
        return;
    const QString text = Text1->text();
    // A non-number is refused before the range check, so the two cases get different messages.
    if (!strictNumber(text)) {
        hint(QStringLiteral("补偿值必须是数字，应为-%1到%1之间的整数（单位0.001Ω），未发送补偿值！")
                 .arg(kRbCompensationLimit),
             this);
        return;
    }
    const auto value = roundedInRange(text, -kRbCompensationLimit, kRbCompensationLimit);
    if (!value) {
        // Out of range: the warning, which names the range, and nothing is
        // sent whatever the answer.
        Dialogs::instance().message(compensationRangeText(), QStringLiteral("线性校准"), Dialogs::Icon::Warning,
                                    Dialogs::Buttons::OkCancel, this);
        return;
    }
    // The signed value goes out as its 16-bit two's complement, so -13 becomes 65523. The register
    // is the block plus channel - 1.
    statusWrite(std::uint16_t(kRbCompensationBlock + *channel - 1), std::uint16_t(std::int16_t(*value)), 500, true,
                Label6, QStringLiteral("补偿写入成功"), QStringLiteral("补偿写入错误"));
}

void Dx08rbPanel::Command19_Click()
{
    // "分段关" writes 1; "分段开", or no option, 0.
    runCommand([this] {
        statusWrite(kRbSegment, Opt_gd[2]->isChecked() ? 1 : 0, 1000, false, Label17, QStringLiteral("分段修改成功"),
                    QStringLiteral(" 分段修改出错"));
    });
}

void Dx08rbPanel::cmd_gd_Click()
{
    // "共点开" writes 1; "共点关", or no option, 0.
    runCommand([this] {
        statusWrite(kRbCommonPoint, Opt_gd[1]->isChecked() ? 1 : 0, 1000, false, Lab_gd,
                    QStringLiteral("共点修改成功"), QStringLiteral(" 共点修改出错"));
    });
}

void Dx08rbPanel::Command7_Click()
{
    // Command7 reads the speed and Comd13 writes it, each as one panel command.
    runCommand([this] { speed->read(*this); });
}

void Dx08rbPanel::Comd13_Click()
{
    runCommand([this] { speed->write(*this); });
}

// --- modes ---

void Dx08rbPanel::setModeControls(bool debug)
{
    // Debug on enables the setting frames and buttons. Command8 is not among them, so writing
    // compensation still needs the unlock. Leaving debug disables Command8 and blanks Label4.
    for (QWidget *w : {static_cast<QWidget *>(FrameType), static_cast<QWidget *>(speed->frame()),
                       static_cast<QWidget *>(FrameCommon), static_cast<QWidget *>(FrameSegment),
                       static_cast<QWidget *>(FrameCompensation), static_cast<QWidget *>(Comd2),
                       static_cast<QWidget *>(Command11), static_cast<QWidget *>(Command17),
                       static_cast<QWidget *>(Command18)}) {
        w->setEnabled(debug);
    }
    if (!debug) {
        Command8->setEnabled(false);
        Label4->setText(QStringLiteral(" "));
    }
}

} // namespace xw::temperature
