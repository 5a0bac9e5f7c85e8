/*
 * Builds one window for either alarm module from an AlarmDescription, keeps its value boxes
 * current with a timed poll, and sends the setting, relay and calibration commands its buttons ask
 * for. The constructor creates the Text3 value boxes first, then the readings, settings and relay
 * widgets, which look those boxes up by index and register their buttons, boxes and frames by
 * object name in m_buttons, m_boxes and m_frames. Timer1_Timer reads each poll block in
 * description order, turns good replies into box texts and failed ones into the block's failure
 * marks, and ends each tick by serving queued requests. Button clicks pass through runCommand, so
 * a command waits for a running poll exchange. Most commands check their input boxes, get the
 * module address, send one frame, dump the reply into the debug box and then select read mode
 * again. The mode options enable or disable the named buttons and frames, and Option1 or Option3
 * stop the poll between blocks.
 */
#include "panels/special/alarmpanel.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSet>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>

#include "bus/frame.h"
#include "bus/module1.h"
#include "panels/common/calkit.h"
#include "panels/common/portguard.h"
#include "panels/common/decoding.h"
#include "panels/common/energyclear.h"
#include "panels/common/formwidgets.h"
#include "panels/common/identitywrites.h"
#include "panels/common/numbers.h"
#include "panels/common/outofsight.h"
#include "panels/common/textcolour.h"
#include "panels/special/typedvalue.h"
#include "platform/dialogs.h"

namespace xw::special {

namespace {

// Status texts that setStatus puts in Label3_5: black for a good read, red for an error.
const QString kStatusOk = QStringLiteral("通讯正常!");
const QString kStatusError = QStringLiteral("通讯错误!");

// Prefixes a relay or channel number to a label, e.g. numbered(3, "路电压:") gives "3路电压:".
QString numbered(int n, const QString &suffix)
{
    return QString::number(n) + suffix;
}

// A titled frame of value boxes with their labels, `rows` to a column.
QGroupBox *readoutFrame(const QString &title, const QList<std::pair<QString, QLineEdit *>> &boxes, int rows)
{
    auto *frame = new QGroupBox(title);
    auto *grid = new QGridLayout(frame);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(2);
    for (int i = 0; i < boxes.size(); ++i) {
        auto *l = plainLabel(boxes[i].first);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Fills the grid column-wise, `rows` pairs to a column, with each pair taking a label
        // column and a box column. For example, with rows 9, entry i = 10 goes to row 1, with its
        // label in column 2 and its box in column 3.
        grid->addWidget(l, i % rows, 2 * (i / rows));
        grid->addWidget(boxes[i].second, i % rows, 2 * (i / rows) + 1);
    }
    return frame;
}

} // namespace

// Builds every widget before formLoad runs, then lets the range boxes drive the value-box widths.
// The order of the steps below matters because each builder looks up widgets that an earlier step
// created.
AlarmPanel::AlarmPanel(const AlarmDescription &description, QWidget *parent)
    : PanelBase(description.panel, parent), m_desc(description)
{
    setWindowTitle(m_desc.caption);
    const bool by8 = m_desc.kind == AlarmKind::Qaby8;

    // An Energies block holds 32-bit values, two registers to a box, so it fills count / 2 boxes
    // starting at firstBox. Only those boxes get the wider energy width as their starting size.
    QSet<int> energies;
    for (const PollBlock &block : m_desc.blocks)
        if (block.decode == BlockDecode::Energies)
            for (int i = 0; i < block.count / 2; ++i)
                energies.insert(block.firstBox + i);
    // Text3 must be complete before buildReadings runs, because the readout frames take their
    // boxes by index with Text3.value(i).
    for (int i = 0; i < m_desc.valueBoxes; ++i) {
        auto *b = named(new QLineEdit, QStringLiteral("Text3_%1").arg(i));
        sizeToText(b, energies.contains(i) ? widest::energy : QStringLiteral("00000.0000"));
        Text3.insert(i, b);
    }

    auto *front = new QWidget;
    auto *frontLayout = new QVBoxLayout(front);
    auto *readings = new QWidget;
    buildReadings(readings);
    frontLayout->addWidget(readings);
    auto *lower = new QHBoxLayout;
    auto *settings = new QWidget;
    buildSettings(settings);
    lower->addWidget(settings);
    auto *relays = new QWidget;
    buildRelayControls(relays);
    lower->addWidget(relays);
    frontLayout->addLayout(lower);

    // The mode options and the link status.
    auto *modes = new QHBoxLayout;
    // DQABY8 adds a third mode option, "stop reading, send commands", to the switch group's own
    // layout. DQAFI6 instead moves Option1 to the top of the group.
    QWidget *sw = switchGroup();
    if (auto *v = qobject_cast<QBoxLayout *>(sw->layout())) {
        if (by8) {
            Option3 = named(new QRadioButton(QStringLiteral("停止读数，发送命令")), QStringLiteral("Option3"));
            v->addWidget(Option3);
            // toggled also fires when an option is cleared, so only the change to checked runs
            // Option3_Click.
            connect(Option3, &QRadioButton::toggled, this, [this](bool on) {
                if (on)
                    Option3_Click();
            });
        } else {
            v->removeWidget(Option1);
            v->insertWidget(0, Option1);
        }
    }
    modes->addWidget(sw);
    Label3_5 = named(plainLabel(QStringLiteral("通讯正常")), QStringLiteral("Label3_5"));
    modes->addWidget(Label3_5);
    modes->addStretch(1);
    frontLayout->addLayout(modes);

    OutOfSight *sight = nullptr;
    if (by8) {
        // The front frame holds what the user works with; the debug frames
        // lie behind it, reachable from the keyboard only.
        sw->setObjectName(QStringLiteral("commonsSwitch"));
        sight = new OutOfSight(this);
        Frame4 = sight->frontFrame();
        auto *f4 = new QVBoxLayout(Frame4);
        f4->addWidget(front);
        auto *b = new QVBoxLayout(sight->behindFrame());
        b->addWidget(buildCalibrationFrame());
        b->addWidget(debugGroup());
        // This panel has no stopwatch and no counters: their (empty) groups go here too.
        b->addWidget(stopwatchGroup());
        b->addWidget(countersGroup());
    } else {
        // DQAFI6 has no hidden frames: the debug group and the two buttons that buildRelayControls
        // left unplaced sit in a column to the right of the front widget.
        sw->setObjectName(QStringLiteral("Frame2"));
        auto *main = new QHBoxLayout(this);
        main->addWidget(front, 1);
        auto *right = new QVBoxLayout;
        right->addWidget(debugGroup());
        auto *ad = new QHBoxLayout;
        ad->addWidget(button(QStringLiteral("Command17")));
        ad->addWidget(button(QStringLiteral("Command21")));
        right->addLayout(ad);
        right->addStretch(1);
        main->addLayout(right);
        // A click on Command21 does not send anything. It queues this request, and Timer1_Timer's
        // serve call at the end of a tick runs adManualReset once the poll's exchanges are done.
        m_adReset = m_requests.add(QStringLiteral("ADResetRequest"), [this] { adManualReset(); });
        m_requests.setPanel(this); // a request clicked on a closed port is refused at once
    }

    formLoad();
    // After formLoad, DQABY8 copies M1()'s voltage and current into its three range boxes, so the
    // ranges follow the module's stored values rather than the design defaults.
    if (by8) {
        Text1.value(0)->setText(QString::number(M1().Voltage));
        Text11->setText(QString::number(M1().Current));
        Text10->setText(QString::number(M1().Voltage));
    }
    // The value boxes are as wide as the widest values the ranges give; the
    // first seven also show the automatic calibration's unscaled readings.
    followRanges(this, {by8 ? Text10 : Text1.value(0), by8 ? Text11 : nullptr}, [this] {
        QMap<int, QStringList> readings;
        // Boxes 0 to 6 also receive the automatic calibration's fixed4 readings, so "00000.0000"
        // is added to their candidate widths.
        for (int i = 0; i < 7; ++i)
            readings.insert(i, {QStringLiteral("00000.0000")});
        sizeValueBoxes(Text3, widestAlarmTexts(m_desc.blocks, ranges()), readings);
    });
    // The window takes the front frame's size once its boxes are sized.
    if (sight)
        sight->fit();
}

AlarmRanges AlarmPanel::ranges() const
{
    // DQAFI6 has no current range and passes 0. A missing Text1(0) also yields a voltage of 0
    // rather than a null dereference.
    return m_desc.kind == AlarmKind::Qaby8 ? AlarmRanges{numericValue(Text10->text()), numericValue(Text11->text())}
                                           : AlarmRanges{Text1.value(0) ? numericValue(Text1.value(0)->text()) : 0, 0};
}

// Wraps a member-function pointer so that both overloads share one registration path.
QPushButton *AlarmPanel::addButton(const QString &name, const QString &caption, void (AlarmPanel::*handler)())
{
    return addButton(name, caption, std::function<void()>([this, handler] { (this->*handler)(); }));
}

QPushButton *AlarmPanel::addButton(const QString &name, const QString &caption, std::function<void()> handler)
{
    auto *b = named(new QPushButton(caption), name);
    // Every button is registered by object name so that the mode code can enable or disable it by
    // name later.
    m_buttons.insert(name, b);
    // One exchange at a time: a click during the poll's wait runs after it.
    connect(b, &QPushButton::clicked, this, [this, handler] { runCommand(handler); });
    return b;
}

// Registers the box by name in m_boxes, where singleWrite finds a field's number box and a Whole
// poll block finds its named box. Each box starts sized for seven characters.
QLineEdit *AlarmPanel::addBox(const QString &name, const QString &text)
{
    auto *b = named(new QLineEdit(text), name);
    sizeToText(b, QStringLiteral("0000000"));
    m_boxes.insert(name, b);
    return b;
}

// Places the Text3 boxes under their labels. On DQABY8, box 0 is the frequency and box 1 the total
// voltage. Measurement kind q (0 to 7) for channel k (1 to 6) uses box 1 + 6q + k, so current 1 is
// box 2 and the last reverse-reactive energy is box 49. The four alarm columns then use boxes base
// + r: 50–56, 57–63, 64–70 and 71–77.
void AlarmPanel::buildReadings(QWidget *host)
{
    auto *grid = new QGridLayout(host);
    grid->setContentsMargins(0, 0, 0, 0);
    using Boxes = QList<std::pair<QString, QLineEdit *>>;
    if (m_desc.kind == AlarmKind::Qaby8) {
        Boxes measure{{QStringLiteral("频率:"), Text3.value(0)}, {QStringLiteral("总电压:"), Text3.value(1)}};
        const QStringList kinds = {QStringLiteral("路电流:"), QStringLiteral("路有功功率:"),
                                   QStringLiteral("路功率因素:"), QStringLiteral("路无功功率:"),
                                   QStringLiteral("路正有功电度:"), QStringLiteral("路正无功电度:"),
                                   QStringLiteral("路反有功电度:"), QStringLiteral("路反无功电度:")};
        for (int q = 0; q < kinds.size(); ++q)
            for (int k = 1; k <= 6; ++k)
                measure.append({numbered(k, kinds[q]), Text3.value(1 + 6 * q + k)});
        grid->addWidget(readoutFrame(QString(), measure, 9), 0, 0, 1, 4);
        const QList<std::tuple<QString, int, QString>> alarms = {
            {QStringLiteral("报警阀值1读出阀值"), 49, QStringLiteral("阈值:")},
            {QStringLiteral("报警功能设定"), 56, QStringLiteral("功能:")},
            {QStringLiteral("报警阀值2读出阀值"), 63, QStringLiteral("阈值:")},
            {QStringLiteral("继电器报警参数"), 70, QStringLiteral("报警:")}};
        int col = 0;
        for (const auto &[title, base, suffix] : alarms) {
            Boxes b;
            for (int r = 1; r <= 7; ++r)
                b.append({QStringLiteral("继电器") + numbered(r, suffix), Text3.value(base + r)});
            grid->addWidget(readoutFrame(title, b, 7), 1, col++);
        }
        // Ranges that scale the readings.
        auto *ranges = new QHBoxLayout;
        // Text1(0) is registered as a box and inserted into Text1 here, before buildSettings fills
        // the other Text1 entries by their fields' valueBox numbers.
        Text10 = addBox(QStringLiteral("Text10"), QStringLiteral("400"));
        Text11 = addBox(QStringLiteral("Text11"), QStringLiteral("500"));
        Text1.insert(0, addBox(QStringLiteral("Text1_0"), QStringLiteral("500")));
        // The tuple list reads Text10, Text11 and Text1(0) after the three lines above have
        // assigned them, so it must stay below them.
        for (auto [label, boxp, unit] : {std::tuple{QStringLiteral("电压量程:"), Text10, QStringLiteral("V")},
                                         std::tuple{QStringLiteral("电流量程:"), Text11, QStringLiteral("A")},
                                         std::tuple{QStringLiteral("电压量程:"), Text1.value(0), QStringLiteral("V")}}) {
            ranges->addWidget(plainLabel(label));
            ranges->addWidget(boxp);
            ranges->addWidget(plainLabel(unit));
        }
        ranges->addWidget(named(plainLabel(QStringLiteral("（更改设置前请先停止读数）")), QStringLiteral("Label19")));
        ranges->addStretch(1);
        grid->addLayout(ranges, 2, 0, 1, 4);
        auto *legend = new QHBoxLayout;
        for (const char *t : {"报警功能代码：", "0:自动报警关闭", "1:下限报警", "2:上限报警", "3:区域外报警",
                              "4:区域内报警"})
            legend->addWidget(plainLabel(QString::fromUtf8(t)));
        legend->addStretch(1);
        grid->addLayout(legend, 3, 0, 1, 4);
    } else {
        Boxes volts, th1, fn, th2;
        // DQAFI6 maps channel c (1 to 24) to voltage box c - 1, first threshold box 23 + c,
        // function box 47 + c and second threshold box 71 + c. This gives the runs 0–23, 24–47,
        // 48–71 and 72–95.
        for (int c = 1; c <= 24; ++c) {
            volts.append({numbered(c, QStringLiteral("路电压:")), Text3.value(c - 1)});
            th1.append({numbered(c, QStringLiteral("路阀值:")), Text3.value(23 + c)});
            fn.append({numbered(c, QStringLiteral("路功能:")), Text3.value(47 + c)});
            th2.append({numbered(c, QStringLiteral("路阀值:")), Text3.value(71 + c)});
        }
        grid->addWidget(readoutFrame(QString(), volts, 24), 0, 0);
        grid->addWidget(readoutFrame(QString(), th1, 24), 0, 1);
        grid->addWidget(readoutFrame(QStringLiteral("报警功能设定"), fn, 24), 0, 2);
        grid->addWidget(readoutFrame(QStringLiteral("报警阀值2读出阀值"), th2, 24), 0, 3);
        auto *ranges = new QHBoxLayout;
        // This is the U of the Voltages decode, raw × U / 10000, so the default 10000 shows the
        // raw register values.
        Text1.insert(0, addBox(QStringLiteral("Text1_0"), QStringLiteral("10000")));
        ranges->addWidget(plainLabel(QStringLiteral("电压量程:")));
        ranges->addWidget(Text1.value(0));
        ranges->addWidget(plainLabel(QStringLiteral("V")));
        for (const char *t : {"报警功能代码：", "1:下限报警", "2:上限报警", "3:区域外报警", "4:区域内报警"})
            ranges->addWidget(plainLabel(QString::fromUtf8(t)));
        ranges->addStretch(1);
        grid->addLayout(ranges, 1, 0, 1, 4);
    }
}

// Builds one group box per AlarmField, laid out three to a row. For example, the fifth frame
// placed (placed = 4) goes to row 1, column 1.
void AlarmPanel::buildSettings(QWidget *host)
{
    auto *v = new QGridLayout(host);
    v->setContentsMargins(0, 0, 0, 0);
    int placed = 0;
    const auto place = [&](QWidget *w) {
        v->addWidget(w, placed / 3, placed % 3);
        ++placed;
    };
    const bool by8 = m_desc.kind == AlarmKind::Qaby8;
    const int last = m_desc.bank.relays;
    const int split = m_desc.firstGroupSize;
    for (const AlarmField &f : m_desc.fields) {
        auto *frame = named(new QGroupBox(f.caption), f.frame);
        m_frames.insert(f.frame, frame);
        auto *g = new QGridLayout(frame);
        QLineEdit *value = addBox(QStringLiteral("Text1_%1").arg(f.valueBox), f.valueText);
        Text1.insert(f.valueBox, value);
        QLineEdit *number = addBox(f.numberBox, QStringLiteral("1"));
        g->addWidget(plainLabel(f.valueLabel), 0, 0);
        g->addWidget(value, 0, 1);
        if (!f.unit.isEmpty())
            g->addWidget(plainLabel(f.unit), 0, 2);
        g->addWidget(plainLabel(QStringLiteral("单路,第")), 1, 0);
        g->addWidget(number, 1, 1);
        // Copied so that each button's lambda holds its own field rather than a reference into the
        // loop.
        const AlarmField field = f;
        g->addWidget(addButton(f.singleButton, QStringLiteral("设定"), [this, field] { singleWrite(field); }), 1, 2);
        // The group captions come from the description. With firstGroupSize 3 and 7 relays, they
        // read "1-3路设定" and "4-7路设定", matching the two ranges that groupWrite writes.
        g->addWidget(addButton(f.group1Button, QStringLiteral("1-%1路设定").arg(split),
                               [this, field] { groupWrite(field, false); }), 2, 0, 1, 2);
        g->addWidget(addButton(f.group2Button, QStringLiteral("%1-%2路设定").arg(split + 1).arg(last),
                               [this, field] { groupWrite(field, true); }), 2, 2);
        place(frame);
    }
    if (by8) {
        auto *other = named(new QGroupBox(QStringLiteral("其他报警相关控制")), QStringLiteral("Frame5_4"));
        auto *g = new QGridLayout(other);
        // Both boxes start with the text "读取". A value must replace it before Command10 or Cmd2
        // can pass the whole-number check.
        Text12 = addBox(QStringLiteral("Text12"), QStringLiteral("读取"));
        Text13 = addBox(QStringLiteral("Text13"), QStringLiteral("读取"));
        g->addWidget(plainLabel(QStringLiteral("继电器报警超范围设置:")), 0, 0);
        g->addWidget(Text12, 0, 1);
        g->addWidget(addButton(QStringLiteral("Command10"), QStringLiteral("确认"), &AlarmPanel::alarmDelayWrite), 0, 2);
        g->addWidget(plainLabel(QStringLiteral("（1代表超范围100ms之后报警）")), 1, 0, 1, 3);
        g->addWidget(plainLabel(QStringLiteral("继电器报警回差设置:")), 2, 0);
        g->addWidget(Text13, 2, 1);
        g->addWidget(addButton(QStringLiteral("Cmd2"), QStringLiteral("确认"), &AlarmPanel::hysteresisWrite), 2, 2);
        g->addWidget(plainLabel(QStringLiteral("（10代表报警回差为1%,出厂默认）")), 3, 0, 1, 3);
        place(other);
    }
}

// Text7 holds the relay number for the single-relay commands. Txtbjys holds the duration or delay
// value, whose meaning the label beside it gives for each module.
void AlarmPanel::buildRelayControls(QWidget *host)
{
    auto *v = new QVBoxLayout(host);
    v->setContentsMargins(0, 0, 0, 0);
    const bool by8 = m_desc.kind == AlarmKind::Qaby8;
    QGridLayout *g = nullptr;
    if (by8) {
        auto *frame = named(new QGroupBox(QStringLiteral("继电器相关控制")), QStringLiteral("Frame5_5"));
        v->addWidget(frame);
        g = new QGridLayout(frame);
    } else {
        g = new QGridLayout;
        v->addLayout(g);
    }
    Text7 = addBox(QStringLiteral("Text7"), QStringLiteral("1"));
    Txtbjys = addBox(QStringLiteral("Txtbjys"), QStringLiteral("1"));
    g->addWidget(plainLabel(QStringLiteral("手动输入需控制继电器的路号:")), 0, 0);
    g->addWidget(Text7, 0, 1);
    g->addWidget(addButton(QStringLiteral("Command15"), QStringLiteral("单路继电器闭合"), [this] { relaySwitch(true); }), 1, 0);
    g->addWidget(addButton(QStringLiteral("Command16"), QStringLiteral("单路继电器断开"), [this] { relaySwitch(false); }), 1, 1);
    if (by8) {
        g->addWidget(Txtbjys, 2, 0);
        g->addWidget(plainLabel(QStringLiteral("1代表闭合100ms")), 2, 1);
        g->addWidget(addButton(QStringLiteral("Command20"), QStringLiteral("确认"), &AlarmPanel::relayTimedClose), 3, 0);
    } else {
        g->addWidget(addButton(QStringLiteral("Command13"), QStringLiteral("所有继电器闭合"), [this] { allRelaysWrite(true); }), 2, 0);
        g->addWidget(addButton(QStringLiteral("Command14"), QStringLiteral("所有继电器断开"), [this] { allRelaysWrite(false); }), 2, 1);
        g->addWidget(addButton(QStringLiteral("Command18"), QStringLiteral("启动检测报警"), &AlarmPanel::alarmDetectStart), 3, 0);
        g->addWidget(Txtbjys, 4, 0);
        g->addWidget(plainLabel(QStringLiteral("1代表50mS")), 4, 1);
        g->addWidget(addButton(QStringLiteral("Command20"), QStringLiteral("报警延时设置"), &AlarmPanel::delayWrite), 5, 0);
        // Command17 and Command21 are registered here but not added to this grid.
        addButton(QStringLiteral("Command17"), QStringLiteral("继电器闭合(特殊)"), &AlarmPanel::specialRelayClose);
        addButton(QStringLiteral("Command21"), QStringLiteral("AD手动复位"),
                  std::function<void()>([this] { m_requests.requestAtClick(m_adReset); }));
    }
    v->addStretch(1);
}

QWidget *AlarmPanel::buildCalibrationFrame()
{
    Frame7 = named(new QGroupBox(QStringLiteral("调试")), QStringLiteral("Frame7"));
    auto *g = new QGridLayout(Frame7);
    g->addWidget(addButton(QStringLiteral("Command22"), QStringLiteral("电量清零"), &AlarmPanel::energyClear), 0, 0);
    g->addWidget(addButton(QStringLiteral("Comv"), QStringLiteral("继电器状态"), &AlarmPanel::relayStateRead), 0, 1);
    g->addWidget(addButton(QStringLiteral("comi"), QStringLiteral("零点调试1"), &AlarmPanel::zeroCalibrate), 1, 0);
    g->addWidget(addButton(QStringLiteral("comzbzj"), QStringLiteral("额定值校正"), &AlarmPanel::ratedCalibrate), 1, 1);
    g->addWidget(addButton(QStringLiteral("Comfzjz"), QStringLiteral("单路校正"), &AlarmPanel::channelCalibrate), 1, 2);
    checkoutsendtxt = addBox(QStringLiteral("checkoutsendtxt"), QStringLiteral("1"));
    // The spin box only writes its number into checkoutsendtxt, and text typed into the box is not
    // read back into the spin box. Its range of 0 to 24 matches the channels channelCalibrate
    // accepts.
    auto *upDown = named(new QSpinBox, QStringLiteral("UpDown1"));
    upDown->setRange(0, 24);
    upDown->setValue(1);
    connect(upDown, &QSpinBox::valueChanged, this, [this](int n) { checkoutsendtxt->setText(QString::number(n)); });
    g->addWidget(plainLabel(QStringLiteral("调试命令发送框:")), 2, 0);
    g->addWidget(checkoutsendtxt, 2, 1);
    g->addWidget(upDown, 2, 2);
    // Text8 and Text9 bound the automatic calibration run. autoCalibrationRun reads and advances
    // Text8, and Label12 shows its try count.
    Text8 = addBox(QStringLiteral("Text8"), QStringLiteral("1"));
    Text9 = addBox(QStringLiteral("Text9"), QStringLiteral("24"));
    Label12 = named(plainLabel(QStringLiteral("Label12")), QStringLiteral("Label12"));
    g->addWidget(addButton(QStringLiteral("Command19"), QStringLiteral("自动校准"), &AlarmPanel::autoCalibrationRun), 3, 0);
    auto *run = new QHBoxLayout;
    run->addWidget(plainLabel(QStringLiteral("自动校准从")));
    run->addWidget(Text8);
    run->addWidget(plainLabel(QStringLiteral("到")));
    run->addWidget(Text9);
    run->addWidget(plainLabel(QStringLiteral("·")));
    run->addWidget(Label12);
    g->addLayout(run, 3, 1, 1, 2);
    return Frame7;
}

bool AlarmPanel::adResetPending() const
{
    // True while a queued AD reset still waits for the next end of a poll tick.
    return m_requests.pending(m_adReset);
}

// --- modes ---

QList<QWidget *> AlarmPanel::switchedControls() const
{
    // A name is looked up first among the buttons, then among the frames. A name that matches
    // neither, such as a frame that this description's fields do not create, is skipped.
    QList<QWidget *> out;
    auto add = [&](const QString &name) {
        if (QWidget *w = m_buttons.value(name))
            out << w;
        else if (QWidget *f = m_frames.value(name))
            out << f;
    };
    if (m_desc.kind == AlarmKind::Qaby8) {
        for (const char *n : {"Comv", "comi", "Comfzjz", "comzbzj", "Frame1", "Frame6_1", "Frame6_0",
                              "Frame6_2", "Command15", "Command16", "Command20", "Command10", "Cmd2"})
            add(QString::fromLatin1(n));
    } else {
        for (const char *n : {"Frame1", "Frame6_1", "Frame6_0", "Command13", "Command14", "Command15",
                              "Command16", "Command18", "Command20"})
            add(QString::fromLatin1(n));
    }
    return out;
}

void AlarmPanel::setModeControls(bool debug)
{
    for (QWidget *w : switchedControls())
        w->setEnabled(debug);
}

void AlarmPanel::selectReadModeAtLoad()
{
    // The poll runs as designed; the first click on an option switches the
    // controls. DQABY8 shows read mode selected; DQAFI6 neither option.
    Timer1->setEnabled(true);
    if (m_desc.kind == AlarmKind::Qaby8) {
        // Blocks Option2's signals, so that checking it at load neither runs Option2_Click nor
        // switches the controls. Only the listed controls are disabled, and the rest keep their
        // design state.
        const QSignalBlocker block(Option2);
        Option2->setChecked(true);
        for (const char *n : {"comi", "Comv", "comzbzj", "Frame1", "Frame6_0", "Frame6_1"}) {
            const QString name = QString::fromLatin1(n);
            if (QWidget *w = m_buttons.value(name) ? static_cast<QWidget *>(m_buttons.value(name))
                                                   : m_frames.value(name))
                w->setEnabled(false);
        }
    } else {
        setModeControls(false);
    }
}

void AlarmPanel::Option3_Click()
{
    // Enables the setting frames and relay buttons and stops Timer1. The calibration buttons that
    // read mode disabled are not in this list.
    for (const char *n : {"Command20", "Frame1", "Frame6_1", "Frame6_0", "Command10", "Cmd2", "Command15",
                          "Command16", "Frame6_2"}) {
        const QString name = QString::fromLatin1(n);
        if (QPushButton *b = m_buttons.value(name))
            b->setEnabled(true);
        else if (QGroupBox *f = m_frames.value(name))
            f->setEnabled(true);
    }
    Timer1->setEnabled(false);
}

bool AlarmPanel::modeStopsPoll() const
{
    // Option3 exists only on DQABY8, so its null check keeps DQAFI6 to Option1 alone.
    return Option1->isChecked() || (Option3 && Option3->isChecked());
}

void AlarmPanel::returnToReading()
{
    // Skipped when the description leaves the chosen mode in place, or while the window is
    // closing.
    if (!m_desc.modeReturnsToReading || closing())
        return;
    // setChecked on an option that is already checked emits no toggled signal, so Option2_Click
    // must be called directly in that case.
    if (Option2->isChecked())
        Option2_Click();
    else
        Option2->setChecked(true); // runs Option2_Click
}

// --- the poll ---

void AlarmPanel::setStatus(bool ok)
{
    Label3_5->setText(ok ? kStatusOk : kStatusError);
    setTextColour(Label3_5, ok ? QColor(Qt::black) : QColor(Qt::red));
}

void AlarmPanel::Timer1_Timer()
{
    const auto alive = holdWhileRunning();
    std::uint8_t a = 0;
    // Without an address, no frame is sent. The default Reply is then not good, so each block
    // takes its failure branch.
    const bool haveAddress = M1().address(&a);
    const AlarmRanges ranges = this->ranges();
    for (int i = 0; i < m_desc.blocks.size(); ++i) {
        // A mode that stops the poll, chosen during this tick, ends it.
        if (i > 0 && modeStopsPoll())
            return;
        const PollBlock &block = m_desc.blocks.at(i);
        Reply reply;
        if (haveAddress) {
            // expectedBytes is 5 + 2 × count: address, function, byte count, the data and a
            // two-byte CRC. For example, a block of 7 registers expects 19 bytes.
            reply = exchange(Exchange::exact(readHoldingFrame(a, block.start, std::uint16_t(block.count)),
                                             block.expectedBytes(), block.timeoutMs));
            if (reply.status == ReplyStatus::Cancelled || closing())
                return;
        }
        // The number of boxes this block fills, which the failure marks also use. An Energies
        // block of 12 registers covers 6 boxes.
        const int boxes = block.decode == BlockDecode::Energies ? block.count / 2 : block.count;
        if (reply.good()) {
            if (block.decode == BlockDecode::Whole) {
                // Bytes 3 and 4 hold the first register, high byte first. For example, 0x01 0x2C
                // shows "300".
                m_boxes.value(block.box)->setText(QString::number(std::uint8_t(reply.bytes.at(3)) * 256
                                                                  + std::uint8_t(reply.bytes.at(4))));
            } else if (block.decode == BlockDecode::RelayStates) {
                setDebugText(relayStateText(reply.bytes));
            } else {
                const QMap<int, QString> texts = decodeAlarmBlock(block, reply.bytes, ranges);
                for (auto it = texts.cbegin(); it != texts.cend(); ++it) {
                    QLineEdit *b = Text3.value(it.key());
                    b->setText(it.value());
                    // A box marked red by a failed read turns black again.
                    if (block.failure == BlockFailure::MarkRed)
                        setTextColour(b, Qt::black);
                }
            }
            if (block.setsStatus)
                setStatus(true);
        } else {
            switch (block.failure) {
            case BlockFailure::BlankLastSix:
            case BlockFailure::BlankAll: {
                setStatus(false);
                // BlankLastSix starts six boxes before the block's end. For a 50-box block, boxes
                // 44 to 49 relative to firstBox are blanked.
                const int from = block.failure == BlockFailure::BlankAll ? 0 : boxes - 6;
                for (int b = from; b < boxes; ++b)
                    Text3.value(block.firstBox + b)->setText(QStringLiteral(" "));
                break;
            }
            // MarkRed leaves the status label unchanged. The next good read of the block turns
            // these boxes black again.
            case BlockFailure::MarkRed:
                for (int b = 0; b < boxes; ++b) {
                    Text3.value(block.firstBox + b)->setText(QStringLiteral("X"));
                    setTextColour(Text3.value(block.firstBox + b), Qt::red);
                }
                break;
            case BlockFailure::RelayStates:
                setDebugText(QStringLiteral("继电器状态代码:"));
                break;
            case BlockFailure::Nothing:
                break;
            }
        }
        // A false return from livePause ends the tick without serving the queued requests.
        if (block.pauseAfterMs > 0 && !livePause(block.pauseAfterMs))
            return;
    }
    // Queued requests such as the AD reset run here, after the last block, unless the window is
    // closing.
    m_requests.serve([this] { return closing(); });
}

// --- shared command parts ---

Reply AlarmPanel::sendAndDump(const QByteArray &frame, int timeoutMs, const std::optional<QString> &echo,
                              bool count)
{
    Reply reply;
    // On a closed port, the returned Reply is default-constructed and no echo is shown.
    if (refuseOnClosedPort(*this))
        return reply;
    if (echo)
        setDebugText(*echo);
    // Waits for at least 8 bytes. With no judgement, any reply bytes are dumped as they came, and
    // only the first 8 are shown.
    Exchange ex = Exchange::atLeast(frame, 8, timeoutMs);
    ex.judgement = Judgement::None; // shown as it came
    reply = exchange(ex);
    if (reply.status == ReplyStatus::Cancelled || closing())
        return reply;
    if (!reply.bytes.isEmpty()) {
        appendDebug(hexDump(reply.bytes.left(8), DumpBlank::After));
        if (count)
            setByteCount(int(reply.bytes.size()));
    }
    return reply;
}

// Shows the field's own refusal text and title. The answer is ignored.
void AlarmPanel::refuseField(const AlarmField &field)
{
    Dialogs::instance().message(field.refusal, field.refusalTitle, Dialogs::Icon::Warning,
                                Dialogs::Buttons::OkCancel, this);
}

namespace {

// The field's value: a number, rounded, from 0 up to below the limit.
std::optional<std::uint16_t> fieldValue(const QString &text, int limit)
{
    // The limit is exclusive: with the default 635, values 0 to 634 are accepted and 635 is
    // refused.
    const auto v = roundedInRange(text, 0, limit - 1);
    if (!v)
        return std::nullopt;
    return std::uint16_t(*v);
}

} // namespace

// Writes one relay's entry of the field. The register is firstRegister + relay - 1, so
// firstRegister 0x0100 and relay 3 give 0x0102.
void AlarmPanel::singleWrite(const AlarmField &field)
{
    const auto relay = checkedRelay(m_boxes.value(field.numberBox)->text(), m_desc.bank, this);
    if (!relay)
        return;
    const QString text = Text1.value(field.valueBox)->text();
    std::optional<std::uint16_t> value;
    // Unchecked fields accept any 16-bit whole number. With lowByte set, only its low byte is
    // sent, e.g. 0x1234 goes out as 0x0034.
    if (field.singleChecked) {
        value = fieldValue(text, field.limit);
        if (!value) {
            refuseField(field);
            // A refused single write stays in the current mode, while a refused group write below
            // selects read mode again.
            return;
        }
    } else {
        value = checkedWriteValue(text, wholeCheck(0xFFFF));
        if (!value)
            return;
    }
    const auto a = commandAddress(CommandCheck::Address);
    if (!a)
        return;
    const auto reg = std::uint16_t(field.firstRegister + *relay - 1);
    sendAndDump(writeSingleFrame(*a, reg, field.lowByte ? std::uint16_t(*value & 0xFF) : *value), 3000,
                std::nullopt, false);
    // Read mode is selected again whether or not a reply came.
    returnToReading();
}

void AlarmPanel::groupWrite(const AlarmField &field, bool second)
{
    const auto value = fieldValue(Text1.value(field.valueBox)->text(), field.limit);
    if (!value) {
        refuseField(field);
        returnToReading();
        return;
    }
    const auto a = commandAddress(CommandCheck::Address);
    if (!a)
        return;
    // The first group covers relays 1 to firstGroupSize, and the second covers the rest. With 3
    // and 7 relays, the second group starts at relay 4, writes 4 words and begins at register
    // firstRegister + 3.
    const int first = second ? m_desc.firstGroupSize + 1 : 1;
    const int n = second ? m_desc.bank.relays - m_desc.firstGroupSize : m_desc.firstGroupSize;
    const QList<std::uint16_t> words(n, field.lowByte ? std::uint16_t(*value & 0xFF) : *value);
    sendAndDump(writeMultipleFrame(*a, std::uint16_t(field.firstRegister + first - 1), words),
                second ? field.group2TimeoutMs : field.group1TimeoutMs, std::nullopt, false);
    returnToReading();
}

// --- DQABY8 relays and module settings ---

void AlarmPanel::relaySwitch(bool close)
{
    const auto relay = checkedRelay(Text7->text(), m_desc.bank, this);
    if (!relay)
        return;
    const auto a = commandAddress(CommandCheck::Address);
    if (!a)
        return;
    // registerOf is dereferenced without a check, so this relies on checkedRelay only passing
    // relays that the bank maps.
    const QByteArray frame = relaySwitchFrame(*a, *m_desc.bank.registerOf(*relay), close);
    // DQABY8 echoes the address with the coil value, counts the reply bytes and returns to read
    // mode. DQAFI6 echoes the whole frame in hex and stays in its mode.
    if (m_desc.kind == AlarmKind::Qaby8) {
        sendAndDump(frame, 1000, addressEcho(*a, close ? QStringLiteral(" FF 00 =>") : QStringLiteral(" 00 00 =>")),
                    true);
        returnToReading();
    } else {
        sendAndDump(frame, 3000, hexSpaced(frame) + QStringLiteral(" => "), false);
    }
}

void AlarmPanel::relayTimedClose()
{
    const auto relay = checkedRelay(Text7->text(), m_desc.bank, this);
    if (!relay)
        return;
    // The value is written to the relay's own register, and its label gives 100 ms per unit, so 5
    // keeps the relay closed for 500 ms.
    const auto value = checkedWriteValue(Txtbjys->text(), wholeCheck(0xFFFF));
    if (!value)
        return;
    const auto a = commandAddress(CommandCheck::Address);
    if (!a)
        return;
    sendAndDump(writeSingleFrame(*a, *m_desc.bank.registerOf(*relay), *value), 1000,
                addressEcho(*a, QStringLiteral(" 06 01 =>")), true);
    returnToReading();
}

void AlarmPanel::alarmDelayWrite()
{
    // This module setting goes to register 0x012A. By its label, 1 means an alarm follows 100 ms
    // out of range.
    const auto value = checkedWriteValue(Text12->text(), wholeCheck(0xFFFF));
    if (!value)
        return;
    const auto a = commandAddress(CommandCheck::Address);
    if (!a)
        return;
    sendAndDump(writeSingleFrame(*a, 0x012A, *value), 1000, addressEcho(*a, QStringLiteral(" 01 2A =>")), true);
    returnToReading();
}

void AlarmPanel::hysteresisWrite()
{
    // High byte 0, the value in the low byte: 0 to 255.
    const auto value = checkedWriteValue(Text13->text(), wholeCheck(0xFF));
    if (!value)
        return;
    const auto a = commandAddress(CommandCheck::Address);
    if (!a)
        return;
    // An empty echo still goes to setDebugText, unlike std::nullopt, which leaves the debug box as
    // it was.
    sendAndDump(writeSingleFrame(*a, 0x012B, *value), 1000, QString(), true);
    returnToReading();
}

void AlarmPanel::relayStateRead()
{
    const auto a = commandAddress(CommandCheck::OpenPort);
    if (!a)
        return;
    // Reads the single register 0x004A and expects 5 + 2 = 7 bytes. Its high byte, byte 3, is
    // shown as the state code of relays 7 to 1.
    const Reply reply = exchange(Exchange::exact(readHoldingFrame(*a, 0x004A, 1), 7, 500));
    if (reply.status == ReplyStatus::Cancelled || closing())
        return;
    QString text = M1().modAddress + QStringLiteral("号;地址继电器状态代码:");
    if (reply.good())
        text += QStringLiteral("7-1路") + hexText(std::uint8_t(reply.bytes.at(3))) + QStringLiteral("; ");
    // A failed read still shows the address prefix, without a code.
    setDebugText(text);
}

void AlarmPanel::energyClear()
{
    // On a closed port nothing is sent, Text4 says so and the port is opened.
    runEnergyClear(*this, EnergyClearVariant::C);
}

// --- DQABY8 calibration ---

void AlarmPanel::calibrate(const std::function<QByteArray(std::uint8_t)> &frame, const QString &echo,
                           int expected, BlankSide side, CountRule count)
{
    const auto a = commandAddress(CommandCheck::OpenPort);
    if (!a)
        return;
    // Each of these stops only when no byte at all came: one byte is a reply,
    // dumped and counted.
    runCalibration(*this, {.frame = frame(*a),
                           .echo = addressEcho(*a, echo),
                           .expected = expected,
                           .minReply = MinReply::OneByte,
                           .side = side,
                           .count = count});
}

void AlarmPanel::zeroCalibrate()
{
    // Zero calibration expects 38 reply bytes, blanks after the dump and sets the byte count.
    // Rated calibration expects 217 bytes, blanks before the dump and adds to the count.
    calibrate(zeroCalibrateFrame, QStringLiteral(" 0A 30 =>"), 38, BlankSide::After, CountRule::Set);
}

void AlarmPanel::ratedCalibrate()
{
    // Nothing is sent unless the rated-value question is confirmed while the window stays open.
    if (!ratedConfirm(this) || closing())
        return;
    calibrate(ratedCalibrateFrame, QStringLiteral(" 1A 31 =>"), 217, BlankSide::Before, CountRule::Add);
}

void AlarmPanel::channelCalibrate()
{
    const QString text = checkoutsendtxt->text();
    const auto channel = checkedChannel(text, 0, 24, this);
    if (!channel)
        return;
    // The echo carries the channel text as typed. The lambda captures the channel by reference,
    // which holds because calibrate uses it before this method returns.
    calibrate([&](std::uint8_t a) { return channelCalibrateFrame(a, std::uint8_t(*channel)); },
              QStringLiteral(" 1A  =>") + text, 5, BlankSide::Before, CountRule::Add);
}

// Calibrates channels start..7 one after another, with channel n shown in box n - 1. Each channel
// is retried until its reading exceeds 0.8 × Text1(0), e.g. 400 with a range of 500. A channel
// with no passing reading after 200 tries stops the whole run.
void AlarmPanel::autoCalibrationRun()
{
    // The run handles channels 1 to 7: the start channel is a whole number
    // among them, refused before the question otherwise.
    const auto start = checkedChannel(Text8->text(), 1, 7, this);
    if (!start)
        return;
    if (Dialogs::instance().message(QStringLiteral("你确定要执行自动校准额定值吗？按ENTER确认"),
                                    QStringLiteral("产品校准"), Dialogs::Icon::Warning,
                                    Dialogs::Buttons::OkCancel, this)
            != Dialogs::Answer::Ok
        || closing())
        return;
    const auto a = commandAddress(CommandCheck::OpenPort);
    if (!a)
        return;

    // The run holds the poll and puts it back as it found it.
    PollPause hold(*this);
    bool stopped = false;
    for (int n = *start; n <= 7 && !stopped; ++n) {
        QLineEdit *reading = Text3.value(n - 1);
        reading->setText(QStringLiteral("0"));
        // Text8 always holds the channel being worked on, so a stopped run can be restarted from
        // it.
        Text8->setText(QString::number(n));
        int tries = 0;
        for (;;) {
            const Reply reply = exchange(Exchange::exact(channelAutoCalibrateFrame(*a, n), 65, 900));
            if (reply.status == ReplyStatus::Cancelled || closing())
                return;
            // Each try is judged by the value the module answered with.
            std::optional<double> value;
            if (reply.good()) {
                value = autoCalibrationReading(reply.bytes);
                reading->setText(fixed4(*value));
            }
            ++tries;
            // The limit counts tries per channel. The 201st try sets stopped, which breaks this
            // loop and the outer loop.
            if (tries > 200) {
                setDebugText(QStringLiteral("未读到信号，校准停止"));
                stopped = true;
            }
            Label12->setText(QString::number(tries));
            if (!livePause(300))
                return;
            // A failed try has no value and so never passes. Text1(0) is read anew on each try, so
            // a range changed during the run takes effect at once.
            if (stopped || (value && *value > 0.8 * numericValue(Text1.value(0)->text())))
                break;
        }
        if (!livePause(300))
            return;
    }
}

// --- DQAFI6 commands ---

void AlarmPanel::allRelaysWrite(bool close)
{
    const auto a = commandAddress(CommandCheck::OpenPort);
    if (!a)
        return;
    // All relays go in one frame, whose 8-byte reply must be exact. Any other reply brings up a
    // message about the conflict between reading and sending.
    const QByteArray frame = allRelaysFrame(*a, close);
    setDebugText(hexSpaced(frame) + QStringLiteral(" => "));
    const Reply reply = exchange(Exchange::exact(frame, 8, 1000));
    if (reply.status == ReplyStatus::Cancelled || closing())
        return;
    if (reply.good()) {
        appendDebug(hexDump(reply.bytes, DumpBlank::After));
    } else {
        Dialogs::instance().message(QStringLiteral("读取与发送命令冲突，命令发送不成功,请重新发送"),
                                    QStringLiteral("返回提示"), Dialogs::Icon::Warning,
                                    Dialogs::Buttons::OkCancel, this);
    }
}

void AlarmPanel::specialRelayClose()
{
    const auto a = commandAddress(CommandCheck::Address);
    if (!a)
        return;
    // Writes 0xFF00 to register 0x00FF with the reply dumped and no echo.
    sendAndDump(writeSingleFrame(*a, 0x00FF, 0xFF00), 3000, std::nullopt, false);
}

void AlarmPanel::alarmDetectStart()
{
    const auto a = commandAddress(CommandCheck::Address);
    if (!a)
        return;
    // Writes 0x00FF to register 0x00FA and echoes the frame in hex before the reply.
    const QByteArray frame = writeSingleFrame(*a, 0x00FA, 0x00FF);
    sendAndDump(frame, 3000, hexSpaced(frame) + QStringLiteral(" => "), false);
}

void AlarmPanel::sendAndShowReply(const QByteArray &frame, bool showRequest)
{
    // Expects an exact 8-byte reply within 500 ms. The byte count is set even for a failed reply,
    // and a good one replaces the debug text with its dump.
    if (refuseOnClosedPort(*this))
        return;
    if (showRequest)
        setDebugText(hexSpaced(frame) + QStringLiteral(" => "));
    const Reply reply = exchange(Exchange::exact(frame, 8, 500));
    if (reply.status == ReplyStatus::Cancelled || closing())
        return;
    setByteCount(int(reply.bytes.size()));
    if (reply.good())
        setDebugText(hexDump(reply.bytes, DumpBlank::Before));
}

void AlarmPanel::delayWrite()
{
    // Register 0x0061 takes the alarm delay; by its label, 1 means 50 ms.
    const auto value = checkedWriteValue(Txtbjys->text(), wholeCheck(0xFFFF));
    if (!value)
        return;
    if (const auto a = commandAddress(CommandCheck::Address))
        sendAndShowReply(writeSingleFrame(*a, 0x0061, *value), false);
}

// Runs only from the request queue served at the end of a poll tick. It writes 0 to register
// 0x00FE and shows the request and its reply.
void AlarmPanel::adManualReset()
{
    if (const auto a = commandAddress(CommandCheck::Address))
        sendAndShowReply(writeSingleFrame(*a, 0x00FE, 0x0000), true);
}

} // namespace xw::special
