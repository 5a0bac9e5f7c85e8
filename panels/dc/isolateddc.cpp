/*
 * Builds the two isolated 12-channel DC panels from one class: the DQAMA description gives the
 * full form and DQAMAD the reduced one. The full form shows six frames of twelve value boxes, a
 * gain frame with eight write buttons, four upload and sample-rate settings with confirm buttons,
 * and a read-only zero-mask box. The reduced form shows three frames and keeps its range boxes
 * among the debug controls. Each Timer1 tick builds the block list with pollBlocks and hands it to
 * runPoll, scaling readings by the range boxes. The mode options start or stop both timers and
 * switch the write controls, and every write runs inside runCommand.
 */
#include "panels/dc/isolateddc.h"

#include <QBoxLayout>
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
#include "panels/common/portguard.h"
#include "panels/common/widestvalues.h"
#include "panels/common/energyclear.h"
#include "panels/common/outofsight.h"
#include "panels/common/modulesettings.h"
#include "panels/common/numbers.h"
#include "panels/dc/dcwidgets.h"
#include "platform/dialogs.h"

namespace xw::dc {

// Built once on first use and returned by reference, so every panel made from it starts from the
// same description.
const IsolatedDescription &dqamaDescription()
{
    static const IsolatedDescription d{QStringLiteral("DQAMA"), QStringLiteral("XW-QABI 12路全隔离直流产品测试窗口"), false};
    return d;
}

const IsolatedDescription &dqamadDescription()
{
    static const IsolatedDescription d{QStringLiteral("DQAMAD"), QStringLiteral("XW-QAMA 12路全隔离直流产品测试窗口"), true};
    return d;
}

// Lists the buttons in gain_Click's index order. The first seven write codes 0 to 6, for gains 1
// to 64. The last (reset) writes code 0 again, with its own echo text.
const QList<GainButton> &gainButtons()
{
    static const QList<GainButton> list = {
        {QStringLiteral("Command8"), QStringLiteral("1"), 0, QStringLiteral(" E8 01 =>")},
        {QStringLiteral("Command10"), QStringLiteral("2"), 1, QStringLiteral(" E8 02 =>")},
        {QStringLiteral("Command12"), QStringLiteral("4"), 2, QStringLiteral(" E8 04 =>")},
        {QStringLiteral("Command13"), QStringLiteral("8"), 3, QStringLiteral(" E8 08 =>")},
        {QStringLiteral("Command5"), QStringLiteral("16"), 4, QStringLiteral(" E8 10 =>")},
        {QStringLiteral("Command7"), QStringLiteral("32"), 5, QStringLiteral(" E8 20 =>")},
        {QStringLiteral("Command14"), QStringLiteral("64"), 6, QStringLiteral(" E8 40=>")},
        {QStringLiteral("Command15"), QStringLiteral("复位"), 0, QStringLiteral(" E8 00=>")},
    };
    return list;
}

namespace {

// The one-register settings that the full form reads each tick and writes from its buttons.
enum : std::uint16_t {
    RegAdGain = 0x00E8,
    RegRs485Upload = 0x00E4,
    RegUploadCount = 0x00E5,
    RegCanUpload = 0x00E6,
    RegZeroMask = 0x00EE,
    RegSampleRate = 0x00EF,
};

const QString kUploadTitle = QStringLiteral("更新是否主动上传");

// The commands of this panel take a reply of fewer than two bytes for none:
// the echo stays alone and the byte count is left as it was.
constexpr MinReply kNoReplyBelow = MinReply::TwoBytes;

// Makes an editable combo that shows designText at start and is wide enough for eight characters.
QComboBox *editableCombo(const QString &name, const QString &designText)
{
    auto *c = named(new QComboBox, name);
    c->setEditable(true);
    c->setMinimumContentsLength(8);
    c->setEditText(designText);
    return c;
}

} // namespace

IsolatedDcPanel::IsolatedDcPanel(const IsolatedDescription &description, QWidget *parent)
    : PanelBase(description.panel, parent), m_desc(description)
{
    setWindowTitle(m_desc.caption);
    Option3 = named(new QRadioButton(QStringLiteral("停止读数,开始修改")), QStringLiteral("Option3"));
    Option4 = named(new QRadioButton(QStringLiteral("开始读数,停止修改")), QStringLiteral("Option4"));
    // Only the option being turned on runs its handler, so switching between the two options runs
    // one handler, not two.
    connect(Option3, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            Option3_Click();
    });
    connect(Option4, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            Option4_Click();
    });
    Command4 = named(new QPushButton(QStringLiteral("电量清零")), QStringLiteral("Command4"));
    connect(Command4, &QPushButton::clicked, this, &IsolatedDcPanel::Command4_Click);
    Command16 = named(new QPushButton(kPortCloseCaption), QStringLiteral("Command16"));
    portToggle = new PortToggle(Command16, PortToggleVariant::ModeSwitch, this, Option3);
    // The button waits for a running exchange of this panel before it acts.
    disconnect(Command16, &QPushButton::clicked, portToggle, nullptr);
    connect(Command16, &QPushButton::clicked, this, &IsolatedDcPanel::Command16_Click);

    // Built before the readings. In the reduced form, buildReadings inserts the range row at index
    // 0 of the debug layout, which puts it above the command row inserted there now.
    buildDebugControls();

    auto *front = new QWidget;
    auto *main = new QHBoxLayout(front);
    main->setContentsMargins(0, 0, 0, 0);
    auto *left = new QVBoxLayout;
    left->addWidget(buildReadings());
    main->addLayout(left, 1);

    auto *right = new QVBoxLayout;
    // Only the full form has the settings column. In the reduced form, Combo1..Combo4, the gain
    // buttons, Text5 and Texta are never created.
    if (!m_desc.reduced)
        right->addWidget(buildSettings());
    auto *modes = new QHBoxLayout;
    modes->addWidget(Option4);
    modes->addWidget(Option3);
    right->addLayout(modes);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(Command4);
    buttons->addWidget(Command16);
    right->addLayout(buttons);
    right->addWidget(stopwatchGroup());
    right->addWidget(countersGroup());
    // The reduced form shows the switch and debug groups in its right column. The full form places
    // them behind the front frame and beyond the edge instead.
    if (m_desc.reduced) {
        right->addWidget(switchGroup());
        right->addWidget(debugGroup());
    }
    right->addStretch(1);
    main->addLayout(right);

    if (m_desc.reduced) {
        auto *l = new QVBoxLayout(this);
        l->addWidget(front);
    } else {
        // Behind the front frame: the read/debug switch and the debug box, the
        // debug box also beyond the window's right edge.
        outOfSight = new OutOfSight(this);
        auto *bl = new QHBoxLayout(outOfSight->behindFrame());
        bl->addWidget(switchGroup());
        bl->addStretch(1);
        Frame4 = outOfSight->frontFrame();
        auto *fl = new QVBoxLayout(Frame4);
        fl->addWidget(front);
        auto *edge = new QVBoxLayout(outOfSight->beyondEdge());
        edge->addWidget(debugGroup());
    }

    // The ranges as the module reported them: unsigned 16-bit values.
    Text1->setText(QString::number(M1().Voltage));
    Text2->setText(QString::number(M1().Current));
    formLoad();
    // The reduced form polls at once, every 100 ms, with both calibration buttons disabled.
    // buildDebugControls never connected them in this form.
    if (m_desc.reduced) {
        Timer1->setInterval(100);
        Timer1->setEnabled(true);
        Command11->setEnabled(false);
        comi->setEnabled(false);
    } else {
        // Adding the first item to the empty editable combo makes it current and replaces the edit
        // text, so the placeholder is set back afterwards.
        for (int i = 0; i <= 12; ++i)
            Combo2->addItem(QString::number(i));
        Combo2->setEditText(QStringLiteral("个数"));
        // combo2Box wraps the same 0..12 list as the items just added. Unlike the other setting
        // boxes, it is made here, after Combo2 has its items.
        combo2Box = new SettingBox(Combo2, SettingList::prefixed(QStringLiteral("主动上传个数"),
                                                                 [] {
                                                                     QStringList t;
                                                                     for (int i = 0; i <= 12; ++i)
                                                                         t.append(QString::number(i));
                                                                     return t;
                                                                 }()),
                                   false);
    }
    // The value boxes are as wide as the widest values the ranges give.
    followRanges(this, {Text1, Text2}, [this] { sizeBlockBoxes(Text3, widestBlockTexts(pollBlocks())); });
    // outOfSight is set only in the full form.
    if (outOfSight)
        outOfSight->fit();
}

QWidget *IsolatedDcPanel::buildReadings()
{
    auto *host = new QWidget;
    auto *grid = new QGridLayout(host);
    grid->setContentsMargins(0, 0, 0, 0);
    const QStringList labels = numberedLabels(QString(), 12, QStringLiteral("路:"));
    QStringList frames;
    if (m_desc.reduced)
        frames = {QStringLiteral("极性十万分之一"), QStringLiteral("万分之一分辨率"), QStringLiteral("AD原始数值")};
    else
        frames = {QStringLiteral("瞬时值"), QStringLiteral("电压有效值"), QStringLiteral("直流平均值"),
                  QStringLiteral("频率"), QStringLiteral("峰值"), QStringLiteral("电压")};
    // Frame f takes Text3 boxes 12f..12f+11 and sits at row f / 3, column f % 3. The full form's
    // six frames fill boxes 0..71 in two rows; the reduced form's three fill boxes 0..35 in one.
    for (int f = 0; f < frames.size(); ++f)
        grid->addWidget(valueFrame(frames[f], labels, 12 * f, 2, Text3), f / 3, f % 3);

    Text1 = named(new QLineEdit(QStringLiteral("5")), QStringLiteral("Text1"));
    Text2 = named(new QLineEdit(QStringLiteral("5")), QStringLiteral("Text2"));
    for (QLineEdit *e : {Text1, Text2})
        sizeToText(e, widest::range);
    auto *ranges = new QWidget;
    auto *rl = new QGridLayout(ranges);
    rl->addWidget(plainLabel(m_desc.reduced ? QStringLiteral("1-6计算数据:") : QStringLiteral("1-6系数量程:")), 0, 0);
    rl->addWidget(Text1, 0, 1);
    rl->addWidget(plainLabel(m_desc.reduced ? QStringLiteral("7-12计算数据:") : QStringLiteral("7-12系数量程:")), 0, 2);
    rl->addWidget(Text2, 0, 3);
    rl->addWidget(named(plainLabel(m_desc.reduced ? QStringLiteral("客户用")
                                                  : QStringLiteral("请在文本框中输入实际量程(量程值详见产品标签)")),
                        QStringLiteral("LabHint")),
                  1, 0, 1, 4);
    // The reduced form keeps the range boxes with the debug controls. The full form puts them
    // below the frames, across all three columns.
    if (m_desc.reduced)
        debugLayout()->insertWidget(0, ranges);
    else
        grid->addWidget(ranges, 2, 0, 1, 3);
    return host;
}

QWidget *IsolatedDcPanel::buildSettings()
{
    auto *host = new QWidget;
    auto *v = new QVBoxLayout(host);
    v->setContentsMargins(0, 0, 0, 0);

    auto *gainFrame = named(new QGroupBox(QStringLiteral("放大倍数")), QStringLiteral("FrameGain"));
    auto *gg = new QGridLayout(gainFrame);
    Text5 = named(new QLineEdit(QStringLiteral("1")), QStringLiteral("Text5"));
    sizeToText(Text5, widest::word); // a register's 15 bits
    gg->addWidget(plainLabel(QStringLiteral("AD放大倍数:")), 0, 0);
    gg->addWidget(Text5, 0, 1, 1, 3);
    int i = 0;
    // i counts the buttons in gainButtons order, so the index a button passes to gain_Click is its
    // entry in that list. Buttons fill grid rows 1 and 2, four per row.
    for (const GainButton &g : gainButtons()) {
        auto *b = named(new QPushButton(g.caption), g.name);
        connect(b, &QPushButton::clicked, this, [this, i] { gain_Click(i); });
        gg->addWidget(b, 1 + i / 4, i % 4);
        gains.append(b);
        ++i;
    }
    gg->addWidget(plainLabel(QStringLiteral("1,2,4,8,16,32,64倍  对应0-6")), 3, 0, 1, 4);
    gg->addWidget(plainLabel(QStringLiteral("先暂停读数，再点击修改！")), 4, 0, 1, 4);
    v->addWidget(gainFrame);

    auto *sg = new QGridLayout;
    Combo1 = editableCombo(QStringLiteral("Combo1"), QStringLiteral("0 or 1"));
    Combo2 = editableCombo(QStringLiteral("Combo2"), QStringLiteral("个数"));
    Combo3 = editableCombo(QStringLiteral("Combo3"), QStringLiteral("0 or 1"));
    Combo4 = editableCombo(QStringLiteral("Combo4"), QStringLiteral("Hz"));
    combo1Box = new SettingBox(Combo1, SettingList::prefixed(QStringLiteral("RS485主动上传"),
                                                             {QStringLiteral("0 不上传"), QStringLiteral("1 上传")}));
    combo3Box = new SettingBox(Combo3, SettingList::prefixed(QStringLiteral("CAN主动上传"),
                                                             {QStringLiteral("0 自动上传"), QStringLiteral("1 不上传")}));
    combo4Box = new SettingBox(
        Combo4, SettingList::prefixed(QStringLiteral("采样率设置"),
                                      {QStringLiteral("0 2.5Hz"), QStringLiteral("1 5Hz"), QStringLiteral("2 10Hz"),
                                       QStringLiteral("3 15Hz"), QStringLiteral("4 25Hz"), QStringLiteral("5 30Hz"),
                                       QStringLiteral("6 50Hz"), QStringLiteral("7 60Hz"), QStringLiteral("8 100Hz"),
                                       QStringLiteral("9 500Hz"), QStringLiteral("10 1000Hz")}));
    Command29 = named(new QPushButton(QStringLiteral("确认")), QStringLiteral("Command29"));
    Command30 = named(new QPushButton(QStringLiteral("确认")), QStringLiteral("Command30"));
    Command31 = named(new QPushButton(QStringLiteral("确认")), QStringLiteral("Command31"));
    Command28 = named(new QPushButton(QStringLiteral("确认")), QStringLiteral("Command28"));
    connect(Command29, &QPushButton::clicked, this, &IsolatedDcPanel::Command29_Click);
    connect(Command30, &QPushButton::clicked, this, &IsolatedDcPanel::Command30_Click);
    connect(Command31, &QPushButton::clicked, this, &IsolatedDcPanel::Command31_Click);
    connect(Command28, &QPushButton::clicked, this, &IsolatedDcPanel::Command28_Click);
    const QStringList captions = {QStringLiteral("RS485主动上传:"), QStringLiteral("主动上传个数:"),
                                  QStringLiteral("CAN主动上传:"), QStringLiteral("采样率设置")};
    QComboBox *combos[] = {Combo1, Combo2, Combo3, Combo4};
    QPushButton *oks[] = {Command29, Command30, Command31, Command28};
    // The sample-rate row moves down to row 4 so the CAN note can take row 3 above it.
    for (int r = 0; r < 4; ++r) {
        if (r == 3)
            sg->addWidget(plainLabel(QStringLiteral("(RS485或以太网通讯需关闭CAN上传功能)")), 3, 0, 1, 3);
        const int row = r == 3 ? 4 : r;
        sg->addWidget(plainLabel(captions[r]), row, 0);
        sg->addWidget(combos[r], row, 1);
        sg->addWidget(oks[r], row, 2);
    }
    v->addLayout(sg);

    // The zero-mask frame is disabled in the form: Texta only shows the value read.
    auto *zero = named(new QGroupBox(QStringLiteral("零点屏蔽设定")), QStringLiteral("FrameZeroMask"));
    auto *zl = new QHBoxLayout(zero);
    Texta = named(new QLineEdit(QStringLiteral("10")), QStringLiteral("Texta"));
    sizeToText(Texta, widest::word); // a register's 15 bits
    Command25 = named(new QPushButton(QStringLiteral("零点屏蔽设定")), QStringLiteral("Command25"));
    zl->addWidget(plainLabel(QStringLiteral("零点值写入值:")));
    zl->addWidget(Texta);
    zl->addWidget(plainLabel(QStringLiteral("%")));
    zl->addWidget(Command25);
    zero->setEnabled(false);
    v->addWidget(zero);
    return host;
}

void IsolatedDcPanel::buildDebugControls()
{
    Command11 = named(new QPushButton(m_desc.reduced ? QStringLiteral("额定值校准") : QStringLiteral("所有额定值校准")),
                      QStringLiteral("Command11"));
    comi = named(new QPushButton(QStringLiteral("零点调试")), QStringLiteral("comi"));
    checkoutsendtxt = named(new QLineEdit(QStringLiteral("0")), QStringLiteral("checkoutsendtxt"));
    sizeToText(checkoutsendtxt, widest::hexCommand);
    // Only the full form connects the calibration buttons. In the reduced form they stay
    // unconnected and are disabled by the constructor and by Option4_Click.
    if (!m_desc.reduced) {
        connect(Command11, &QPushButton::clicked, this, &IsolatedDcPanel::Command11_Click);
        connect(comi, &QPushButton::clicked, this, &IsolatedDcPanel::comi_Click);
    }
    auto *row = new QHBoxLayout;
    row->addWidget(plainLabel(QStringLiteral("调试命令发送框:")));
    row->addWidget(checkoutsendtxt);
    row->addWidget(Command11);
    row->addWidget(comi);
    // Inserted at index 0 of the debug layout. In the reduced form, buildReadings later inserts
    // the range row above it.
    debugLayout()->insertLayout(0, row);
}

// --- modes ---

void IsolatedDcPanel::selectReadModeAtLoad()
{
    // The reduced form always starts reading through Option4; the full form leaves the choice to
    // PanelBase.
    if (m_desc.reduced)
        Option4->setChecked(true); // runs Option4_Click
    else
        PanelBase::selectReadModeAtLoad();
}

// Clears every mode option except the one given, so only one of the four stays selected.
void IsolatedDcPanel::selectOnly(QRadioButton *option)
{
    for (QRadioButton *o : {Option1, Option2, Option3, Option4})
        if (o != option)
            deselect(o);
}

// on enables or disables the port button, the four setting combos, their confirm buttons and the
// gain buttons. calibration says whether Command11 and comi follow too. The reduced form has none
// of these setting widgets, so it returns at once.
void IsolatedDcPanel::setCommandControls(bool on, bool calibration)
{
    if (m_desc.reduced)
        return;
    for (QWidget *w : std::initializer_list<QWidget *>{Command16, Combo1, Combo2, Combo3, Combo4, Command28, Command29,
                                                        Command30, Command31})
        w->setEnabled(on);
    for (QPushButton *b : gains)
        b->setEnabled(on);
    if (calibration) {
        Command11->setEnabled(on);
        comi->setEnabled(on);
    }
}

// Option2 and Option4 are the reading modes: both timers run and every write control is off, the
// calibration buttons included.
void IsolatedDcPanel::Option2_Click()
{
    selectOnly(Option2);
    Timer1->setEnabled(true);
    Timer2->setEnabled(true);
    setCommandControls(false, true);
}

void IsolatedDcPanel::Option4_Click()
{
    selectOnly(Option4);
    Timer1->setEnabled(true);
    Timer2->setEnabled(true);
    setCommandControls(false, true);
    // setCommandControls does nothing in the reduced form, so the calibration buttons are turned
    // off here directly.
    if (m_desc.reduced) {
        Command11->setEnabled(false);
        comi->setEnabled(false);
    }
}

// Stops both timers and enables every write control, the calibration buttons included.
void IsolatedDcPanel::Option1_Click()
{
    selectOnly(Option1);
    Timer1->setEnabled(false);
    Timer2->setEnabled(false);
    setCommandControls(true, true);
}

// Like Option1 but with calibration false, so Command11 and comi keep whatever state they had.
void IsolatedDcPanel::Option3_Click()
{
    selectOnly(Option3);
    Timer1->setEnabled(false);
    Timer2->setEnabled(false);
    setCommandControls(true, false);
}

// --- the poll ---

double IsolatedDcPanel::range(int channel) const
{
    // Channels 0..5 scale by Text1 and channels 6..11 by Text2. The box text is read on each call,
    // so a changed range applies from the next decoded block.
    return numericValue((channel < 6 ? Text1 : Text2)->text());
}

// Each of the 12 words is split into sign and magnitude, then scaled by the channel's range over
// the divisor. Example: magnitude 12345, range 5, divisor 10000 and 4 decimals give the sign
// followed by fixed(6.1725, 4).
QMap<int, QString> IsolatedDcPanel::signed16Texts(const QByteArray &data, int first, double divisor, int decimals) const
{
    QMap<int, QString> out;
    for (int n = 0; n < 12; ++n) {
        const SignedValue v = signedWord(std::uint8_t(data.at(2 * n)), std::uint8_t(data.at(2 * n + 1)));
        out.insert(first + n, v.sign + fixed(v.magnitude * range(n) / divisor, decimals));
    }
    return out;
}

// Same scaling for unsigned words, shown by numberText. Example: word 250 in the frequency block
// (divisor 100) with range 5 gives 12.5.
QMap<int, QString> IsolatedDcPanel::unsignedTexts(const QByteArray &data, int first, double divisor) const
{
    QMap<int, QString> out;
    for (int n = 0; n < 12; ++n) {
        const std::uint16_t w = unsignedWord(std::uint8_t(data.at(2 * n)), std::uint8_t(data.at(2 * n + 1)));
        out.insert(first + n, numberText(w * range(n) / divisor));
    }
    return out;
}

QList<PollBlock> IsolatedDcPanel::pollBlocks()
{
    QList<PollBlock> blocks;
    const auto block = [&](const QString &name, std::uint16_t start, std::uint16_t count, int timeoutMs, int pause,
                           int firstBox, std::function<void(const QByteArray &)> decode) {
        PollBlock b;
        b.name = name;
        b.start = start;
        b.count = count;
        b.timeoutMs = timeoutMs;
        b.pauseBeforeMs = pause;
        b.firstBox = firstBox;
        b.decode = std::move(decode);
        blocks.append(b);
    };
    // A block of value boxes.
    const auto values = [&](const QString &name, std::uint16_t start, std::uint16_t count, int timeoutMs, int pause,
                            int firstBox, std::function<QMap<int, QString>(const QByteArray &)> texts) {
        block(name, start, count, timeoutMs, pause, firstBox, {});
        showTexts(blocks.last(), Text3, std::move(texts));
    };
    // The reduced form reads three blocks into boxes 0..35, with no pause before any of them, and
    // stops there.
    if (m_desc.reduced) {
        values(QStringLiteral("IsolatedPolarityBlock"), 0x0036, 24, 5000, 0, 0,
               [this](const QByteArray &d) { return signed16Texts(d, 0, 100000, 5); });
        values(QStringLiteral("IsolatedValueBlock"), 0x0000, 12, 3000, 0, 12,
               [this](const QByteArray &d) { return unsignedTexts(d, 12, 10000); });
        values(QStringLiteral("RawAdBlock"), 0x2000, 24, 5000, 0, 24, [](const QByteArray &d) {
            // One 32-bit raw AD value per channel, high register first.
            QMap<int, QString> out;
            for (int n = 0; n < 12; ++n)
                out.insert(24 + n, hexDump(d.mid(4 * n, 4)));
            return out;
        });
        return blocks;
    }
    // The full form reads six value blocks into boxes 0..71, the first after a 200 ms pause and
    // the rest 50 ms apart, then six one-register settings.
    values(QStringLiteral("InstantValueBlock"), 0x0000, 12, 5000, 200, 0,
           [this](const QByteArray &d) { return signed16Texts(d, 0, 10000, 4); });
    values(QStringLiteral("RmsValueBlock"), 0x000C, 12, 3000, 50, 12,
           [this](const QByteArray &d) { return unsignedTexts(d, 12, 10000); });
    values(QStringLiteral("DcAverageBlock"), 0x0018, 12, 3000, 50, 24,
           [this](const QByteArray &d) { return signed16Texts(d, 24, 10000, 4); });
    values(QStringLiteral("ChannelFrequencyBlock"), 0x0024, 12, 3000, 50, 36,
           [this](const QByteArray &d) { return unsignedTexts(d, 36, 100); });
    values(QStringLiteral("PeakValueBlock"), 0x0030, 12, 3000, 50, 48,
           [this](const QByteArray &d) { return unsignedTexts(d, 48, 10000); });
    values(QStringLiteral("FineVoltageBlock"), 0x00B0, 24, 3000, 50, 60, [](const QByteArray &d) {
        QMap<int, QString> out;
        for (int n = 0; n < 12; ++n) {
            // Channel n's 32-bit value is register 2n (high) then 2n+1 (low). With bit 31 set, it
            // shows as a minus sign and the two's-complement magnitude: raw 0xFFFF0000 gives
            // 65536, shown as "-" followed by fixed4(0.65536). Otherwise raw 250000 shows as 2.5.
            const std::uint32_t raw = std::uint32_t(word(d, 2 * n)) << 16 | word(d, 2 * n + 1);
            if (raw & 0x80000000u)
                out.insert(60 + n, QStringLiteral("-") + fixed4((4294967296.0 - raw) / 100000));
            else
                out.insert(60 + n, numberText(raw / 100000.0));
        }
        return out;
    });
    // A setting reads one register, keeps its low 15 bits and shows the value in the plain box if
    // one is given, or else through its SettingBox.
    const auto setting = [this](QLineEdit *box, SettingBox *list) {
        return [box, list](const QByteArray &d) {
            const int v = word(d, 0) & 0x7FFF;
            if (box)
                box->setText(numberText(v));
            else
                list->showRead(v, numberText(v));
        };
    };
    // These blocks show through their own decoders, so nothing they read lands in Text3.
    block(QStringLiteral("AdGainCode"), RegAdGain, 1, 3000, 80, 0, setting(Text5, nullptr));
    block(QStringLiteral("Rs485UploadFlag"), RegRs485Upload, 1, 3000, 50, 0, setting(nullptr, combo1Box));
    block(QStringLiteral("UploadCount"), RegUploadCount, 1, 3000, 50, 0, setting(nullptr, combo2Box));
    block(QStringLiteral("CanUploadFlag"), RegCanUpload, 1, 3000, 50, 0, setting(nullptr, combo3Box));
    block(QStringLiteral("ZeroMaskValue"), RegZeroMask, 1, 3000, 50, 0, setting(Texta, nullptr));
    block(QStringLiteral("SampleRateCode"), RegSampleRate, 1, 3000, 50, 0, setting(nullptr, combo4Box));
    return blocks;
}

void IsolatedDcPanel::Timer1_Timer()
{
    QList<PollBlock> blocks = pollBlocks();
    // Whether the poll runs now, before the first pause: a mode chosen during
    // that pause (debug or settings) stops the tick before its first read.
    const bool polling = Timer1->isEnabled();
    if (!m_desc.reduced) {
        // The tick's first pause comes before the debug box is cleared.
        livePause(blocks.first().pauseBeforeMs);
        // Zeroed so runPoll does not wait out the same pause a second time.
        blocks.first().pauseBeforeMs = 0;
        // The tick ends without reading if the panel is closing, or if the poll was running when
        // the tick began and Timer1 was stopped during the pause.
        if (closing() || (polling && !Timer1->isEnabled()))
            return;
    }
    setDebugText(QString());
    runPoll(*this, blocks, Labtx1, LabErr, PanelBase::pollErrorText, polling);
}

// --- commands ---

void IsolatedDcPanel::Command4_Click()
{
    // On a closed port nothing is sent, Text4 says so and the port is opened.
    runCommand([this] { runEnergyClear(*this, EnergyClearVariant::C); });
}

// Routes the port toggle through runCommand; the toggle's own click connection was removed in the
// constructor.
void IsolatedDcPanel::Command16_Click()
{
    runCommand([this] {
        if (portToggle)
            portToggle->click();
    });
}

void IsolatedDcPanel::gain_Click(int index)
{
    // The GainButton is copied before runCommand, so the lambda carries its own echo and code. The
    // write waits up to 25000 ms with BlankSide::After and CountRule::Set, and sends the code as a
    // 16-bit value.
    const GainButton g = gainButtons().at(index);
    runCommand([this, g] {
        runSettingWrite(*this,
                        {.reg = RegAdGain,
                         .echo = g.echo,
                         .timeoutMs = 25000,
                         .minReply = kNoReplyBelow,
                         .side = BlankSide::After,
                         .count = CountRule::Set},
                        std::uint16_t(g.code));
    });
}

void IsolatedDcPanel::uploadWrite(SettingBox *box, std::uint16_t reg, const QString &question, const QString &title,
                                  const QString &echo)
{
    // Sends the value held by box, with the question and title given. The pointer is dereferenced,
    // so box must be non-null; that holds in the full form, the only one with these buttons. The
    // write waits up to 13000 ms with BlankSide::Before and CountRule::Add.
    runCommand([=, this] {
        runSettingWrite(*this,
                        {.reg = reg,
                         .question = question,
                         .title = title,
                         .echo = echo,
                         .timeoutMs = 13000,
                         .minReply = kNoReplyBelow,
                         .side = BlankSide::Before,
                         .count = CountRule::Add},
                        *box);
    });
}

// Each confirm button pairs its setting box with its register and its echo text.
void IsolatedDcPanel::Command29_Click()
{
    uploadWrite(combo1Box, RegRs485Upload, QStringLiteral("你确定要更新RS485是否主动上传吗？按ENTER确认"), kUploadTitle,
                QStringLiteral(" 00 E4=>"));
}

void IsolatedDcPanel::Command30_Click()
{
    uploadWrite(combo2Box, RegUploadCount, QStringLiteral("你确定要更新主动上传个数吗？按ENTER确认"), kUploadTitle,
                QStringLiteral(" 00 E5=>"));
}

void IsolatedDcPanel::Command31_Click()
{
    uploadWrite(combo3Box, RegCanUpload, QStringLiteral("你确定要更新CAN是否主动上传吗？按ENTER确认"), kUploadTitle,
                QStringLiteral(" 00 E6=>"));
}

void IsolatedDcPanel::Command28_Click()
{
    // The sample-rate write uses the shared sample-rate question and title rather than
    // kUploadTitle.
    uploadWrite(combo4Box, RegSampleRate, kSampleRateQuestion, kSampleRateTitle, QStringLiteral(" 00 EF=>"));
}

void IsolatedDcPanel::Command11_Click()
{
    // ratedConfirm is asked before runCommand, so a refusal queues nothing; the address and the
    // port are checked only once inside.
    if (!ratedConfirm(this))
        return;
    runCommand([this] {
        std::uint8_t a = 0;
        if (!M1().address(&a) || refuseOnClosedPort(*this))
            return;
        // The echo is the fixed command bytes followed by the trailer's hex dump, trimmed and
        // lower-cased.
        const QByteArray t = calibrationTrailer();
        runCalibration(*this, {.frame = trailerFrame(a, CalGroupRated, 0x31),
                               .echo = addressEcho(a, QStringLiteral(" ce 1a 31 ")
                                                          + hexDump(t, DumpBlank::After).trimmed().toLower()
                                                          + QStringLiteral("=>")),
                               .expected = 359,
                               .timeoutMs = 25000,
                               .minReply = kNoReplyBelow,
                               .dumpLength = 359,
                               .side = BlankSide::Before,
                               .count = CountRule::Add});
    });
}

void IsolatedDcPanel::comi_Click()
{
    // Unlike Command11, this asks for no confirmation. It passes expected 358 and dumpLength 256,
    // with BlankSide::After and CountRule::Set.
    runCommand([this] {
        std::uint8_t a = 0;
        // A missing address or a closed port ends the command before the frame is built.
        if (!M1().address(&a) || refuseOnClosedPort(*this))
            return;
        runCalibration(*this, {.frame = trailerFrame(a, CalGroupRated, 0x37),
                               .echo = addressEcho(a, QStringLiteral(" 1A 37=>")),
                               .expected = 358,
                               .timeoutMs = 25000,
                               .minReply = kNoReplyBelow,
                               .dumpLength = 256,
                               .side = BlankSide::After,
                               .count = CountRule::Set});
    });
}

} // namespace xw::dc
