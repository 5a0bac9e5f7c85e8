/*
 * Runs the DQAKY1 panel for 32-channel DC modules. The constructor builds two frames: a front
 * frame with values, ranges, read modes, setting lists, zero mask, sample rate and AD status, and
 * a behind frame with counters, single-channel buttons and calibration buttons, which stay
 * disabled. Each Timer1 tick reads one 32-word block at the address of the chosen read mode, then
 * five single-register readbacks, then the AD status, and then serves queued sample-rate requests.
 * Option7 stops both timers and enables the setting buttons. A write that is sent calls
 * returnToReading, which restarts reading through Option2 and clears Option7.
 */
#include "panels/dc/dqaky1.h"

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
#include "panels/common/calkit.h"
#include "panels/common/decoding.h"
#include "panels/common/outofsight.h"
#include "panels/common/modulesettings.h"
#include "panels/common/numbers.h"
#include "panels/common/widestvalues.h"
#include "panels/dc/dcpoll.h"
#include "panels/dc/dcwidgets.h"
#include "platform/dialogs.h"

namespace xw {

namespace {

// The first four addresses back the setting lists and RegZeroMask backs Text7; RegSampleRate and
// RegAdStatus are only read or written through statusRead and plainWrite.
enum : std::uint16_t {
    RegResponseTime = 0x00E9,
    RegPulseUnit = 0x00EA,
    RegFrequencyResolution = 0x00EB,
    RegFilter = 0x00ED,
    RegZeroMask = 0x00EE,
    RegSampleRate = 0x00EF,
    RegAdStatus = 0x00FF,
};

// Appended to the debug text, and counted in LabErr, each time a statusRead block fails.
const QString kError2 = QStringLiteral("Error! 通讯错误2 ");

// " 01 03 02 00 00 B8 44 ": a blank, then each byte followed by a blank.
QString statusDump(const QByteArray &reply)
{
    // Bytes after the seventh are left out of the dump.
    return QLatin1Char(' ') + hexDump(reply.left(7), DumpBlank::After);
}

// Every write on this panel uses these options: a 500 ms timeout and a reply of at least one byte.
// Only the register differs between writes.
SettingWrite plainWrite(std::uint16_t reg)
{
    return {.reg = reg,
            .timeoutMs = 500,
            .minReply = MinReply::OneByte,
            .side = BlankSide::After,
            .count = CountRule::Set};
}

} // namespace

Dqaky1::Dqaky1(QWidget *parent) : PanelBase(QStringLiteral("DQAKY1"), parent)
{
    setWindowTitle(QStringLiteral("XW-QAKY1/QAKY2/QAKY3 32路直流产品测试－Tarvex"));
    auto *sight = new OutOfSight(this);
    Frame4 = sight->frontFrame();
    auto *frontLayout = new QVBoxLayout(Frame4);
    frontLayout->addWidget(buildFront());
    buildBehind(sight->behindFrame());

    // Command11 and Command12 pass only these ids to requestAtClick; Timer1_Timer serves pending
    // requests after its blocks.
    SampleRateWriteRequest = requests.add(QStringLiteral("采样率设置"), [this] { WriteSampleRate(); });
    SampleRateReadRequest = requests.add(QStringLiteral("采样率读取"), [this] { ReadSampleRate(); });
    requests.setPanel(this);

    formLoad();
    // Starts with every setting, port and calibration button disabled; of the shown code, only
    // Option7_Click enables the setting and port buttons.
    setModeControls(false);
    Command5->setEnabled(false);

    // The ranges as the module reported them: unsigned 16-bit values.
    const QString voltage = QString::number(M1().Voltage);
    const QString current = QString::number(M1().Current);
    // Order matters here. Text1's textChanged handler copies its text into Text2, Text8 and Text9,
    // so Text1 is set first and Text8 and Text9 are overwritten afterwards. For example, Voltage
    // 250 and Current 5 end as 250, 250, 5, 5.
    Text1->setText(voltage);
    Text2->setText(voltage);
    Text8->setText(current);
    Text9->setText(current);

    const QString code = M1().ModelCode;
    // These three model codes hide the duty, pulse and frequency modes, the setting lists, their
    // buttons and unit labels. RMS, average, Option7, zero mask and sample rate remain. The poll
    // still reads all five readbacks.
    if (code == QLatin1String("QAKY11") || code == QLatin1String("QAKY21") || code == QLatin1String("QAKY31")) {
        for (QWidget *w : std::initializer_list<QWidget *>{Option3, Option5, Option6, Command4, Command7, Command13,
                                                            Command15, Combo1, Combo2, Combo3, Combo5, LabUs, LabHz})
            w->hide();
    }
    for (QPushButton *b : {Command4, Command7, Command13, Command15})
        b->setEnabled(false);

    // The value boxes follow the ranges and the pulse-unit and resolution lists.
    followRanges(this, {Text1, Text2, Text8, Text9, Combo1->lineEdit(), Combo2->lineEdit()},
                 [this] { sizeReadModeBoxes(); });
    // Called after both frames are built, so it sees their full contents.
    sight->fit();

    // The sample-rate read of the load runs once the window is on screen.
    loadAfterShow([this] { ReadSampleRate(); });
}

QWidget *Dqaky1::buildFront()
{
    auto *host = new QWidget;
    auto *v = new QVBoxLayout(host);
    v->setContentsMargins(0, 0, 0, 0);

    // The 32 values, 8 rows of 4.
    v->addWidget(dc::valueFrame(QString(), dc::numberedLabels(QString(), 32, QStringLiteral("路:")), 0, 4, Text3,
                                QStringLiteral("FrameValues")));

    auto *ranges = new QGridLayout;
    const QStringList rangeLabels = {QStringLiteral("1-8路量程值:"), QStringLiteral("9-16路量程值:"),
                                     QStringLiteral("17-24路量程值:"), QStringLiteral("25-32路量程值:")};
    const QStringList rangeNames = {QStringLiteral("Text1"), QStringLiteral("Text2"), QStringLiteral("Text8"),
                                    QStringLiteral("Text9")};
    // Pointers to the members let one loop create, size and store all four range boxes, each
    // starting at 250.
    QLineEdit **rangeBoxes[] = {&Text1, &Text2, &Text8, &Text9};
    for (int i = 0; i < 4; ++i) {
        *rangeBoxes[i] = named(new QLineEdit(QStringLiteral("250")), rangeNames[i]);
        sizeToText(*rangeBoxes[i], widest::range);
        ranges->addWidget(plainLabel(rangeLabels[i]), 0, 2 * i);
        ranges->addWidget(*rangeBoxes[i], 0, 2 * i + 1);
    }
    // Only Text1 is connected. Editing it overwrites the other three ranges, while editing Text2,
    // Text8 or Text9 changes only that box.
    connect(Text1, &QLineEdit::textChanged, this, &Dqaky1::Text1_Change);
    v->addLayout(ranges);

    // Read modes, sharing one group with Option7.
    auto *modes = named(new QGroupBox(QStringLiteral("读取方式")), QStringLiteral("FrameReadMode"));
    auto *modeRow = new QHBoxLayout(modes);
    OptReadRms = named(new QRadioButton(QStringLiteral("有效值读取")), QStringLiteral("OptReadRms"));
    OptReadPjz = named(new QRadioButton(QStringLiteral("平均值读取")), QStringLiteral("OptReadPjz"));
    Option3 = named(new QRadioButton(QStringLiteral("占空比读取")), QStringLiteral("Option3"));
    Option5 = named(new QRadioButton(QStringLiteral("脉宽读取")), QStringLiteral("Option5"));
    Option6 = named(new QRadioButton(QStringLiteral("频率读取")), QStringLiteral("Option6"));
    Option7 = named(new QRadioButton(QStringLiteral("停止读数再修改")), QStringLiteral("Option7"));
    for (QRadioButton *r : {OptReadRms, OptReadPjz, Option3, Option5, Option6, Option7})
        modeRow->addWidget(r);
    OptReadRms->setChecked(true);
    CheAutodata = named(new QCheckBox(QStringLiteral("执行自动检验数据")), QStringLiteral("CheAutodata"));
    modeRow->addWidget(CheAutodata);
    // Only the turn-on edge acts. Leaving Option7 by picking another mode runs nothing here.
    connect(Option7, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            Option7_Click();
    });
    v->addWidget(modes);

    // Settings lists and their writes.
    auto *settings = named(new QGroupBox(QStringLiteral("模块设置")), QStringLiteral("FrameSettings"));
    auto *sg = new QGridLayout(settings);
    // The lists are editable, so the box can hold text the list does not contain; runSettingWrite
    // decides what such text does.
    auto combo = [](const QString &name) {
        auto *c = named(new QComboBox, name);
        c->setEditable(true);
        c->setMinimumContentsLength(8);
        return c;
    };
    Combo1 = combo(QStringLiteral("Combo1"));
    Combo2 = combo(QStringLiteral("Combo2"));
    Combo3 = combo(QStringLiteral("Combo3"));
    Combo5 = combo(QStringLiteral("Combo5"));
    // Each SettingBox ties a combo to its list. Readbacks turn a register code into text through
    // box->list().textOf.
    combo1Box = new SettingBox(Combo1, SettingList::numbered(QStringLiteral("脉宽值周期单位"),
                                                             {QStringLiteral("1"), QStringLiteral("10"), QStringLiteral("100")}));
    combo2Box = new SettingBox(Combo2, SettingList::numbered(QStringLiteral("频率分辨率"),
                                                             {QStringLiteral("0.01"), QStringLiteral("0.1"), QStringLiteral("1")}));
    combo3Box = new SettingBox(Combo3, SettingList::numbered(QStringLiteral("响应时间"),
                                                             {QStringLiteral("正常时间"), QStringLiteral("时间减半"),
                                                              QStringLiteral("四分之一时间")}));
    combo5Box = new SettingBox(Combo5, SettingList::numbered(QStringLiteral("滤波器"),
                                                             {QStringLiteral("不滤波"), QStringLiteral("5Hz高通滤波"),
                                                              QStringLiteral("10Hz高通滤波")}));
    // Cleared so each box stays empty until a readback shows the module's setting.
    for (QComboBox *c : {Combo1, Combo2, Combo3, Combo5})
        c->setEditText(QString());
    LabUs = named(plainLabel(QStringLiteral("us")), QStringLiteral("LabUs"));
    LabHz = named(plainLabel(QStringLiteral("Hz")), QStringLiteral("LabHz"));
    Command13 = named(new QPushButton(QStringLiteral("响应时间设置")), QStringLiteral("Command13"));
    Command4 = named(new QPushButton(QStringLiteral("脉宽值周期单位修改")), QStringLiteral("Command4"));
    Command7 = named(new QPushButton(QStringLiteral("频率分辨率设置")), QStringLiteral("Command7"));
    Command15 = named(new QPushButton(QStringLiteral("滤波器设置")), QStringLiteral("Command15"));
    sg->addWidget(Combo3, 0, 0);
    sg->addWidget(Command13, 0, 2);
    sg->addWidget(Combo1, 1, 0);
    sg->addWidget(LabUs, 1, 1);
    sg->addWidget(Command4, 1, 2);
    sg->addWidget(Combo2, 2, 0);
    sg->addWidget(LabHz, 2, 1);
    sg->addWidget(Command7, 2, 2);
    sg->addWidget(Combo5, 3, 0);
    sg->addWidget(Command15, 3, 2);
    connect(Command13, &QPushButton::clicked, this, &Dqaky1::Command13_Click);
    connect(Command4, &QPushButton::clicked, this, &Dqaky1::Command4_Click);
    connect(Command7, &QPushButton::clicked, this, &Dqaky1::Command7_Click);
    connect(Command15, &QPushButton::clicked, this, &Dqaky1::Command15_Click);

    // Zero mask.
    auto *zero = named(new QGroupBox(QStringLiteral("零点屏蔽设置")), QStringLiteral("FrameZeroMask"));
    auto *zg = new QGridLayout(zero);
    Text7 = named(new QLineEdit, QStringLiteral("Text7"));
    // What the read shows (a register's 15 bits, whatever the module holds)
    // and what a refused value leaves there.
    sizeToText(Text7, {widest::word, kZeroMaskError});
    Command16 = named(new QPushButton(QStringLiteral("确认")), QStringLiteral("Command16"));
    zg->addWidget(plainLabel(QStringLiteral("零点屏蔽值")), 0, 0);
    zg->addWidget(Text7, 0, 1);
    zg->addWidget(plainLabel(QStringLiteral("(0-100)")), 0, 2);
    zg->addWidget(Command16, 0, 3);
    zg->addWidget(plainLabel(QStringLiteral("50=0.5%以下不测量,0则不屏蔽")), 1, 0, 1, 4);
    connect(Command16, &QPushButton::clicked, this, &Dqaky1::Command16_Click);

    // Sample rate.
    auto *rate = named(new QGroupBox(QStringLiteral("采样率设置")), QStringLiteral("FrameSampleRate"));
    auto *rg = new QGridLayout(rate);
    const QStringList rates = {QStringLiteral("1ksps"), QStringLiteral("2ksps"), QStringLiteral("4ksps"),
                               QStringLiteral("5ksps"), QStringLiteral("10ksps"), QStringLiteral("20ksps"),
                               QStringLiteral("40ksps")};
    // Seven rates in rows of four: i=5 (20ksps) lands at row 1, column 1, and the two buttons take
    // row 2. The index i is also the code ReadSampleRate checks and WriteSampleRate sends.
    for (int i = 0; i < 7; ++i) {
        Option4[i] = named(new QRadioButton(rates[i]), QStringLiteral("Option4_%1").arg(i));
        rg->addWidget(Option4[i], i / 4, i % 4);
    }
    Command11 = named(new QPushButton(QStringLiteral("采样率设置")), QStringLiteral("Command11"));
    Command12 = named(new QPushButton(QStringLiteral("采样率读取")), QStringLiteral("Command12"));
    rg->addWidget(Command11, 2, 0, 1, 2);
    rg->addWidget(Command12, 2, 2, 1, 2);
    connect(Command11, &QPushButton::clicked, this, &Dqaky1::Command11_Click);
    connect(Command12, &QPushButton::clicked, this, &Dqaky1::Command12_Click);

    auto *row = new QHBoxLayout;
    row->addWidget(settings);
    auto *col = new QVBoxLayout;
    col->addWidget(zero);
    col->addWidget(rate);
    row->addLayout(col);
    v->addLayout(row);

    Label4 = named(plainLabel(QStringLiteral("AD状态：")), QStringLiteral("Label4"));
    Command5 = named(new QPushButton(kPortCloseCaption), QStringLiteral("Command5"));
    portToggle = new PortToggle(Command5, PortToggleVariant::ReadLock, this);
    auto *last = new QHBoxLayout;
    last->addWidget(Label4, 1);
    last->addWidget(Command5);
    v->addLayout(last);
    Label13 = named(plainLabel(QStringLiteral("要修改脉宽值周期单位等设置，请先停止读数，修改完再点击有效值读取或者其他数值读取,点击关闭串口后可以使用当前串口")),
                    QStringLiteral("Label13"));
    Label13->setWordWrap(true);
    v->addWidget(Label13);
    return host;
}

void Dqaky1::buildBehind(QWidget *host)
{
    // What the front frame hides: counters, stopwatch, channel buttons, the
    // read/debug switch and the debug box with the calibration buttons.
    auto *h = new QHBoxLayout(host);
    countersGroup()->setObjectName(QStringLiteral("Frame5"));

    FraOrder = named(new QGroupBox(QStringLiteral("单路校准命令")), QStringLiteral("FraOrder"));
    auto *og = new QGridLayout(FraOrder);
    // 32 buttons in 4 rows of 8, so n=9 sits at row 1, column 0. None is connected, and their
    // frame is disabled.
    for (int n = 1; n <= 32; ++n) {
        auto *b = named(new QPushButton(QString::number(n)), QStringLiteral("ComV%1").arg(n));
        og->addWidget(b, (n - 1) / 8, (n - 1) % 8);
    }
    FraOrder->setEnabled(false);

    const QList<QPair<QString, QString>> cal = {{QStringLiteral("comvi"), QStringLiteral("零点校准")},
                                                {QStringLiteral("Comv"), QStringLiteral("额定值校准")},
                                                {QStringLiteral("Comjl"), QStringLiteral("交流校准")},
                                                {QStringLiteral("comzbzj"), QStringLiteral("单路校准")},
                                                {QStringLiteral("Command10"), QStringLiteral("平均值校准")}};
    auto *calRow = new QHBoxLayout;
    // Created disabled and kept in calibrationButtons so setModeControls can disable them again;
    // no code here enables them.
    for (const auto &c : cal) {
        auto *b = named(new QPushButton(c.second), c.first);
        b->setEnabled(false);
        calibrationButtons.append(b);
        calRow->addWidget(b);
    }
    // Placed above whatever debugLayout already holds.
    debugLayout()->insertLayout(0, calRow);

    h->addWidget(commonsColumn());
    h->addWidget(FraOrder);
}

// --- modes ---

int Dqaky1::readModeStart() const
{
    // Maps the checked read mode to the start register of its 32-word block. It returns -1 when
    // none of the five is checked, as when Option7 is chosen; Timer1_Timer then reads address 0
    // without showing anything.
    if (OptReadRms->isChecked())
        return 0x0100;
    if (OptReadPjz->isChecked())
        return 0x0120;
    if (Option3->isChecked())
        return 0x0140;
    if (Option5->isChecked())
        return 0x0080;
    if (Option6->isChecked())
        return 0x0060;
    return -1;
}

bool Dqaky1::autoCheckTicked() const
{
    // False while CheAutodata does not exist yet.
    return CheAutodata && CheAutodata->isChecked();
}

void Dqaky1::setModeControls(bool debug)
{
    Q_UNUSED(debug); // debug mode cannot be reached on this panel
    for (QPushButton *b : {Command4, Command7, Command13, Command15, Command5})
        b->setEnabled(false);
    for (QPushButton *b : calibrationButtons)
        b->setEnabled(false);
    // The auto-check box stays usable, since Option7_Click consults it to refuse settings mode.
    CheAutodata->setEnabled(true);
}

void Dqaky1::Option7_Click()
{
    // With auto-check ticked, settings mode is refused: reading restarts and a message explains
    // why. Option2_Click is called directly when Option2 is already checked, because
    // setChecked(true) on a checked button changes nothing.
    if (CheAutodata->isChecked()) {
        deselect(Option1);
        if (Option2->isChecked())
            Option2_Click();
        else
            Option2->setChecked(true);
        showMessage(autoCheckRefusal, autoCheckRefusalTitle, Dialogs::Icon::Information, Dialogs::Buttons::Ok,
                    this);
        return;
    }
    // Both timers stop before the setting and port buttons are enabled.
    Timer1->setEnabled(false);
    Timer2->setEnabled(false);
    deselect(Option2);
    deselect(Option1);
    for (QPushButton *b : {Command4, Command7, Command13, Command15, Command5})
        b->setEnabled(true);
}

void Dqaky1::returnToReading()
{
    // Nothing restarts while the panel is closing.
    if (closing())
        return;
    if (Option2->isChecked())
        Option2_Click();
    else
        Option2->setChecked(true);
    // Cleared after reading restarts, so Option7 no longer shows as chosen.
    deselect(Option7);
}

void Dqaky1::Text1_Change()
{
    // Also runs while the constructor sets Text1, which is why all four ranges first take the
    // voltage.
    const QString t = Text1->text();
    Text2->setText(t);
    Text8->setText(t);
    Text9->setText(t);
}

// --- the poll ---

QMap<int, QString> Dqaky1::blockTexts(int start, const QByteArray &data) const
{
    // ranges[k / 8] uses Text1 for channels 0-7, Text2 for 8-15, Text8 for 16-23 and Text9 for
    // 24-31.
    QLineEdit *const ranges[] = {Text1, Text2, Text8, Text9};
    // A list text that is not a number leaves pulseUnit or resolution empty. The pulse or
    // frequency mode then skips all 32 channels.
    const auto unit = [](QComboBox *c) { return strictNumber(c->currentText()); };
    const std::optional<double> pulseUnit = unit(Combo1), resolution = unit(Combo2);
    QMap<int, QString> out;
    for (int k = 0; k < 32; ++k) {
        // Two bytes per channel, so data must hold at least 64 bytes.
        const std::uint8_t high = std::uint8_t(data.at(2 * k)), low = std::uint8_t(data.at(2 * k + 1));
        const std::uint16_t w = dc::word(data, k);
        const std::uint16_t magnitude = unsignedWord(high, low);
        QString text;
        switch (start) {
        case 0x0100:
        case 0x0120: {
            // RMS and average scale by range/10000. With range 250, w=10000 gives "+" and
            // fixed4(250). When fuhao(high) gives "-", w=65280 gives "-" and
            // fixed4((65536-65280)*250/10000) = fixed4(6.4).
            const double r = numericValue(ranges[k / 8]->text());
            if (fuhao(high) == QLatin1String("-"))
                text = QStringLiteral("-") + fixed4((65536.0 - w) * r / 10000);
            else
                text = QStringLiteral("+") + fixed4(w * r / 10000);
            break;
        }
        case 0x0140:
            // Duty cycle in hundredths: magnitude 5000 shows 50.
            text = numberText(magnitude / 100.0);
            break;
        case 0x0080:
            if (!pulseUnit)
                continue; // a unit that is not a number leaves the boxes as they are
            // Pulse width times the unit: magnitude 3 with unit 10 shows 30.
            text = numberText(magnitude * *pulseUnit);
            break;
        case 0x0060:
            if (!resolution)
                continue;
            // Frequency times the resolution: magnitude 12345 with resolution 0.01 shows 123.45.
            text = numberText(magnitude * *resolution);
            break;
        default:
            // Any other start inserts nothing for the channel.
            continue;
        }
        out.insert(k, text);
    }
    return out;
}

void Dqaky1::sizeReadModeBoxes()
{
    // Every read mode writes the same boxes: they are as wide as the widest
    // value any mode gives at the ranges and list texts as they are now.
    QMap<int, QStringList> widest;
    // All five starts are measured, so switching modes needs no resize. The list must match the
    // cases in blockTexts.
    for (int start : {0x0100, 0x0120, 0x0140, 0x0080, 0x0060})
        addWidest(widest, widestDecoded(32, [this, start](const QByteArray &d) { return blockTexts(start, d); }));
    dc::sizeBlockBoxes(Text3, widest);
}

void Dqaky1::Timer1_Timer()
{
    QList<dc::PollBlock> blocks;
    const int start = readModeStart();
    dc::PollBlock values;
    values.name = QStringLiteral("ReadModeBlock");
    // A start of -1 is sent as address 0.
    values.start = std::uint16_t(start < 0 ? 0 : start);
    values.count = 32;
    values.timeoutMs = 3000;
    if (start < 0) {
        // No read mode: the block is read, and nothing is shown or counted.
        values.countGood = false;
        values.failed = [](const Reply &) {};
    } else {
        dc::showTexts(values, Text3, [this, start](const QByteArray &data) { return blockTexts(start, data); });
    }
    blocks.append(values);

    struct Readback {
        std::uint16_t reg;
        SettingBox *box;
    };
    // Each readback is one word with a 2000 ms timeout and a 50 ms pause before it. The zero
    // mask's null box sends its code to Text7.
    const Readback readbacks[] = {{RegResponseTime, combo3Box}, {RegPulseUnit, combo1Box},
                                  {RegFrequencyResolution, combo2Box}, {RegFilter, combo5Box}, {RegZeroMask, nullptr}};
    for (const Readback &rb : readbacks) {
        dc::PollBlock b;
        b.start = rb.reg;
        b.count = 1;
        b.timeoutMs = 2000;
        b.pauseBeforeMs = 50;
        SettingBox *box = rb.box;
        b.decode = [this, box](const QByteArray &data) {
            // The top bit is dropped: 0x8002 becomes code 2.
            const int code = dc::word(data, 0) & 0x7FFF;
            if (!box) {
                // Shown as read, even above the 0-100 that Command16 accepts.
                Text7->setText(QString::number(code));
                return;
            }
            const QString text = box->list().textOf(code);
            if (!text.isEmpty())
                box->showRead(code, text); // other codes leave the box as it was
        };
        blocks.append(b);
    }

    blocks.append(statusRead(RegAdStatus, QStringLiteral("AD状态："), [this](std::uint8_t s) {
        // A status byte of 0 reads as normal. Any other byte is shown through hex2 after the
        // abnormal-state text.
        Label4->setText(s == 0 ? QStringLiteral("AD状态：正常") : QStringLiteral("AD状态异常(8421码6-1位):") + hex2(s));
    }));

    // Captured before the poll, because Option7 can disable Timer1 while the poll runs.
    const bool polling = Timer1->isEnabled();
    const dc::PollResult result = dc::runPoll(*this, blocks, LabTX, LabErr, pollErrorText, polling);
    // A stopped poll or a closing panel skips serving the sample-rate requests on this tick.
    if (result.stopped || closing())
        return;
    // The sample-rate requests wait as well when settings mode is chosen
    // during one of them.
    requests.serve([this, polling] { return closing() || (polling && !Timer1->isEnabled()); });
}

dc::PollBlock Dqaky1::statusRead(std::uint16_t reg, const QString &prefix, std::function<void(std::uint8_t)> onCode)
{
    // A single register whose reply is shown as a dump: not counted when good,
    // "Error! 通讯错误2 " appended and counted when not.
    dc::PollBlock read;
    // The reply needs at least five bytes for reply.at(4). onCode gets that byte, while the debug
    // text shows the first seven.
    read.start = reg;
    read.count = 1;
    read.timeoutMs = 1000;
    read.countGood = false;
    read.decodeReply = [this, prefix, onCode](const QByteArray &reply) {
        setDebugText(prefix + statusDump(reply));
        onCode(std::uint8_t(reply.at(4)));
    };
    // Only failures are counted, in LabErr; good replies add nothing to the counters.
    read.failed = [this](const Reply &) {
        appendDebug(kError2);
        increment(LabErr);
    };
    return read;
}

void Dqaky1::ReadSampleRate()
{
    dc::runPoll(*this, {statusRead(RegSampleRate, QStringLiteral("采样率返回："), [this](std::uint8_t code) {
                    // Codes 0..6 check the matching Option4 radio. Larger codes change no radio
                    // but still appear in the dump.
                    if (code <= 6)
                        Option4[code]->setChecked(true);
                })},
                LabTX, LabErr);
}

void Dqaky1::WriteSampleRate()
{
    // The checked index is the code. With none checked, code stays 0, which is 1ksps.
    int code = 0;
    for (int i = 0; i < 7; ++i)
        if (Option4[i]->isChecked())
            code = i;
    runSettingWrite(*this, plainWrite(RegSampleRate), std::uint16_t(code));
}

void Dqaky1::Command11_Click()
{
    // Only the id is handed over; WriteSampleRate runs when requests serves it.
    requests.requestAtClick(SampleRateWriteRequest);
}

void Dqaky1::Command12_Click()
{
    requests.requestAtClick(SampleRateReadRequest);
}

// --- setting writes ---

void Dqaky1::settingWrite(SettingBox *box, std::uint16_t reg)
{
    // Only the Sent outcome returns to reading. Any other outcome leaves settings mode on with the
    // buttons enabled.
    runCommand([this, box, reg] {
        if (runSettingWrite(*this, plainWrite(reg), *box) == SettingWriteOutcome::Sent)
            returnToReading();
    });
}

void Dqaky1::Command13_Click() { settingWrite(combo3Box, RegResponseTime); }
void Dqaky1::Command4_Click() { settingWrite(combo1Box, RegPulseUnit); }
void Dqaky1::Command7_Click() { settingWrite(combo2Box, RegFrequencyResolution); }
void Dqaky1::Command15_Click() { settingWrite(combo5Box, RegFilter); }

void Dqaky1::Command16_Click()
{
    const auto refuse = [this] {
        showMessage(kZeroMaskRefusal, QStringLiteral("提示"), Dialogs::Icon::Information, Dialogs::Buttons::Ok,
                    this);
    };
    // Non-numbers and negatives are refused before rounding, so -0.4 is refused even though it
    // would round to 0.
    const auto typed = strictNumber(Text7->text());
    if (!typed || *typed < 0) {
        refuse();
        return;
    }
    // Halves round to even: 100.5 gives 100 and is written, 100.6 gives 101 and is refused, and
    // 2.5 gives 2.
    const double value = roundHalfEven(*typed);
    if (value > 100) {
        // Too large: the box says "错误", the message names the range, and
        // the panel goes back to reading as after a write.
        Text7->setText(kZeroMaskError);
        refuse();
        returnToReading();
        return;
    }
    // value lies in 0..100 here, so the cast to uint16 keeps it whole.
    runCommand([this, value] {
        if (runSettingWrite(*this, plainWrite(RegZeroMask), std::uint16_t(value)) == SettingWriteOutcome::Sent)
            returnToReading();
    });
}

} // namespace xw
