/*
 * Implements the single window class shared by the three-phase meter panels, shaped by one
 * ThreePhaseDescription. The constructor builds the value boxes from the register map, the
 * automatic-check controls, the relay-alarm block on relay-alarm panels and the debug controls. It
 * then sizes the boxes to the widest decoded values and registers a deferred relay pulse. Each
 * timer tick runs readMain on the main block. Relay-alarm panels then make three further reads and
 * serve a pending pulse between them. Setting and calibration buttons run through runCommand, so
 * their exchanges never overlap the poll.
 */
#include "panels/threephase/threephasepanel.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QSet>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>

#include "bus/frame.h"
#include "bus/module1.h"
#include "panels/common/alarmblock.h"
#include "panels/common/autodatacheck.h"
#include "panels/common/calkit.h"
#include "panels/common/commandguard.h"
#include "panels/common/decoding.h"
#include "panels/common/formwidgets.h"
#include "panels/common/energyclear.h"
#include "panels/common/gaincalibration.h"
#include "panels/common/identitywrites.h"
#include "panels/common/modulereset.h"
#include "panels/common/numbers.h"
#include "panels/common/phasecode.h"
#include "platform/dialogs.h"

namespace xw::threephase {

namespace {

// The relay-alarm panel's further reads, each from its first register: the
// three line voltages (x voltage range) into Text3(20..22) and the second
// frequency (tenths) into Text3(23).
const QList<MapEntry> &lineVoltages()
{
    // Register numbers here are offsets in the reply of readExtra(31, 3), so module registers
    // 31..33 fill boxes 20..22.
    static const QList<MapEntry> list = {{0, RegKind::Magnitude, true, false, 1, 10000, 20},
                                         {1, RegKind::Magnitude, true, false, 1, 10000, 21},
                                         {2, RegKind::Magnitude, true, false, 1, 10000, 22}};
    return list;
}

const QList<MapEntry> &secondFrequency()
{
    // Offset 0 of readExtra(47, 1) is divided by 10: raw 500 shows 50.
    static const QList<MapEntry> list = {{0, RegKind::Magnitude, false, false, 1, 10, 23}};
    return list;
}

QList<MapEntry> relayAlarmExtras()
{
    // Merged into the map only for box sizing. readMain decodes these lists separately in
    // relayAlarmTick.
    return lineVoltages() + secondFrequency();
}

QPushButton *button(const QString &name, const QString &caption)
{
    return named(new QPushButton(caption), name);
}

} // namespace

ThreePhasePanel::ThreePhasePanel(const ThreePhaseDescription &description, QWidget *parent)
    : PanelBase(description.panel, parent), m_desc(description)
{
    setWindowTitle(m_desc.caption);

    // Value area, check controls and, on relay-alarm panels, the alarm block are stacked on the
    // left; the common column goes on the right.
    auto *main = new QHBoxLayout(this);
    auto *left = new QVBoxLayout;
    main->addLayout(left, 1);

    Frame4 = named(new QGroupBox, QStringLiteral("Frame4"));
    buildValueArea(Frame4);
    left->addWidget(Frame4);
    auto *check = new QWidget;
    buildAutoCheck(check);
    left->addWidget(check);
    if (m_desc.relayAlarm) {
        auto *alarm = new QWidget;
        buildRelayAlarm(alarm);
        left->addWidget(alarm);
    }
    left->addStretch(1);

    buildDebugControls();
    main->addWidget(commonsColumn());

    formLoad();
    // The load's own steps after read mode was selected.
    comi->setEnabled(false);
    // Comv exists only when the description has it, and the other panels leave it null.
    if (Comv)
        Comv->setEnabled(false);
    Comfzjz->setEnabled(false);
    comzbzj->setEnabled(false);
    Command7->setEnabled(false);
    ComPhaseAngle->setEnabled(false);
    for (const QString &name : m_desc.startDisabled)
        if (QWidget *w = control(name))
            w->setEnabled(false);
    // The module's ranges replace the design texts, except on DQAFO, which keeps 400 and 50.
    if (m_desc.rangesFromModule) {
        Text1->setText(QString::number(M1().Voltage));
        Text2->setText(QString::number(M1().Current));
    }
    // The value boxes are as wide as the widest values the ranges give.
    followRanges(this, {Text1, Text2}, [this] {
        const double V = numericValue(Text1->text()), I = numericValue(Text2->text());
        // On relay-alarm panels the line-voltage and second-frequency boxes 20..23 are sized from
        // the same V.
        QMap<int, QStringList> widest =
            widestEntryTexts(m_desc.map + (m_desc.relayAlarm ? relayAlarmExtras() : QList<MapEntry>()), V, I);
        // The automatic data check writes its own texts and marks there.
        if (m_desc.autoCheck)
            addWidest(widest, autoCheckWidest(AutoCheckLayout::base(), V, I));
        sizeValueBoxes(Text3, widest);
    });

    // The deferred list needs its panel before the pulse is added.
    m_deferred.setPanel(this);
    // The pulse reads Txtmc when the tick serves it, not when the button was clicked.
    m_pulse = m_deferred.add(QStringLiteral("RelayPulse"), [this] {
        runRelayPulse(*this, Txtmc->text(), kPulseSpecialThreePhase);
    });

    adjustSize();
}

ThreePhasePanel::~ThreePhasePanel() = default;

void ThreePhasePanel::buildValueArea(QWidget *host)
{
    auto *v = new QVBoxLayout(host);
    if (!m_desc.hint.isEmpty()) {
        hintLabel = named(plainLabel(m_desc.hint), QStringLiteral("LabHint"));
        v->addWidget(hintLabel);
    }
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(2);
    QMap<int, QString> labels;
    QSet<int> energies;
    // Collects each box's caption and the set of energy boxes; energy boxes are sized to
    // widest::energy and all others to widest::reading.
    for (const MapEntry &e : m_desc.map) {
        labels.insert(e.box, e.label);
        if (e.kind == RegKind::Energy)
            energies.insert(e.box);
    }
    // Boxes 20..23 are outside the DQAFYT map, so these captions fill boxes that would otherwise
    // stay unlabelled.
    if (m_desc.relayAlarm) {
        labels.insert(20, QStringLiteral("AB线电压:"));
        labels.insert(21, QStringLiteral("BC线电压:"));
        labels.insert(22, QStringLiteral("CA线电压:"));
        labels.insert(23, QStringLiteral("频率2:"));
    }
    // Box i sits at row i % 8 in column pair i / 8: box 19 lands on row 3, columns 4 and 5.
    const int rows = 8;
    for (int i = 0; i < m_desc.boxCount; ++i) {
        // A box with no map entry gets an empty caption.
        auto *label = named(plainLabel(labels.value(i)), QStringLiteral("Label2_%1").arg(i));
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto *box = named(new QLineEdit, QStringLiteral("Text3_%1").arg(i));
        sizeToText(box, energies.contains(i) ? QStringList{widest::energy} : widest::reading);
        grid->addWidget(label, i % rows, (i / rows) * 2);
        grid->addWidget(box, i % rows, (i / rows) * 2 + 1);
        if (m_desc.boxesDisabled)
            box->setEnabled(false);
        // Hidden boxes still go into Text3, so decoded values are written to them anyway.
        if (m_desc.hiddenBoxes.contains(i)) {
            label->hide();
            box->hide();
        }
        Text3.insert(i, box);
        Label2.insert(i, label);
    }
    v->addLayout(grid);
    if (!m_desc.unitLines.isEmpty()) {
        auto *units = new QHBoxLayout;
        for (int k = 0; k < m_desc.unitLines.size(); ++k)
            units->addWidget(named(plainLabel(m_desc.unitLines.at(k)), QStringLiteral("Label%1").arg(10 + k)));
        units->addStretch(1);
        v->addLayout(units);
    }

    auto *ranges = new QHBoxLayout;
    // Design texts from the description; the constructor may replace them with the module's
    // ranges.
    Text1 = named(new QLineEdit(m_desc.text1), QStringLiteral("Text1"));
    Text2 = named(new QLineEdit(m_desc.text2), QStringLiteral("Text2"));
    for (QLineEdit *e : {Text1, Text2})
        sizeToText(e, widest::range);
    ranges->addWidget(named(plainLabel(QStringLiteral("电压量程:")), QStringLiteral("Label3_0")));
    ranges->addWidget(Text1);
    ranges->addWidget(named(plainLabel(QStringLiteral("V")), QStringLiteral("Label6")));
    ranges->addWidget(named(plainLabel(QStringLiteral("电流量程:")), QStringLiteral("Label3_1")));
    ranges->addWidget(Text2);
    ranges->addWidget(named(plainLabel(QStringLiteral("A")), QStringLiteral("Label5")));
    ranges->addStretch(1);
    v->addLayout(ranges);

    auto *buttons = new QHBoxLayout;
    // Command4, Command5 and Command8 exist only when the description asks for them, and stay null
    // otherwise.
    if (m_desc.energyClear) {
        Command4 = button(QStringLiteral("Command4"), QStringLiteral("电量清零"));
        connect(Command4, &QPushButton::clicked, this, &ThreePhasePanel::Command4_Click);
        buttons->addWidget(Command4);
    }
    if (!m_desc.rangeWriteCaption.isEmpty()) {
        Command5 = button(QStringLiteral("Command5"), m_desc.rangeWriteCaption);
        connect(Command5, &QPushButton::clicked, this, &ThreePhasePanel::Command5_Click);
        buttons->addWidget(Command5);
    }
    switch (m_desc.command8) {
    case Command8Role::None:
        break;
    case Command8Role::HiddenModelWrite:
        // Never shown and never enabled: the model write has no use here.
        Command8 = button(QStringLiteral("Command8"), QStringLiteral("写入型号QABY31"));
        Command8->setEnabled(false);
        Command8->hide();
        break;
    case Command8Role::Reset:
        Command8 = button(QStringLiteral("Command8"), QStringLiteral("复位"));
        break;
    case Command8Role::AlarmWrite:
        Command8 = button(QStringLiteral("Command8"), QStringLiteral("参数设置"));
        break;
    }
    // HiddenModelWrite is connected too, but the button stays hidden and disabled.
    if (Command8) {
        connect(Command8, &QPushButton::clicked, this, &ThreePhasePanel::Command8_Click);
        buttons->addWidget(Command8);
    }
    buttons->addStretch(1);
    v->addLayout(buttons);
}

void ThreePhasePanel::buildAutoCheck(QWidget *host)
{
    auto *h = new QHBoxLayout(host);
    h->setContentsMargins(0, 0, 0, 0);
    // Every panel carries the check box; only DQAFO runs the check and shows
    // its point lists.
    autoCheck = new AutoDataCheckControls(
        m_desc.autoCheck ? AutoDataCheckControls::Lists::Standard : AutoDataCheckControls::Lists::Empty, this);
    h->addWidget(autoCheck->group());
    adoptCheckControls(*this, *autoCheck);
    // Panels without the check keep the check box but hide the three point-list frames.
    if (m_desc.autoCheck) {
        autoCheck->preselect();
    } else {
        for (QGroupBox *f : {Fraline, Fravolt, Fraphase})
            f->hide();
    }
}

void ThreePhasePanel::buildRelayAlarm(QWidget *host)
{
    auto *h = new QHBoxLayout(host);
    h->setContentsMargins(0, 0, 0, 0);
    Frame5 = named(new QGroupBox(QStringLiteral("设置")), QStringLiteral("Frame5"));
    auto *grid = new QGridLayout(Frame5);
    // The frame's second "报警参数" label, at its top left corner.
    grid->addWidget(named(plainLabel(QStringLiteral("报警参数")), QStringLiteral("LabBJ_2")), 0, 0, 1, 2);
    // Five boxes: alarm parameter, threshold 1, threshold 2, alarm function and relay status. Only
    // the first four are written by Command8; the tick fills all five.
    const QStringList texts = {"1", "10", "80", "1", ""};
    const QStringList captions = {"报警参数", "报警阀值1", "报警阀值2", "报警功能", "继电器状态"};
    // LabBJ_2 is already used by the top-left label, so the box captions skip index 2.
    const QList<int> labelIndex = {0, 1, 3, 4, 5};
    for (int i = 0; i < 5; ++i) {
        auto *box = named(new QLineEdit(texts.at(i)), QStringLiteral("Text7_%1").arg(i));
        sizeToText(box, widest::word);
        grid->addWidget(named(plainLabel(captions.at(i)), QStringLiteral("LabBJ_%1").arg(labelIndex.at(i))), i + 1, 0);
        grid->addWidget(box, i + 1, 1);
        Text7.insert(i, box);
    }
    grid->addWidget(named(plainLabel(QStringLiteral("报警阀值设置为量程的%比; ")), QStringLiteral("Label18_0")), 6, 0, 1, 2);
    grid->addWidget(named(plainLabel(QStringLiteral("报警功能：0-关闭；1-下限报警；2-上限报警；3-上下限报警;4-区域")),
                          QStringLiteral("Label18_1")),
                    7, 0, 1, 2);
    h->addWidget(Frame5);

    auto *pulse = new QVBoxLayout;
    // Default pulse value 20. Command10 checks it at click time and the tick sends it.
    Txtmc = named(new QLineEdit(QStringLiteral("20")), QStringLiteral("Txtmc"));
    sizeToText(Txtmc, widest::word);
    auto *row = new QHBoxLayout;
    row->addWidget(named(plainLabel(QStringLiteral("脉冲值")), QStringLiteral("Label24")));
    row->addWidget(Txtmc);
    pulse->addLayout(row);
    Command10 = button(QStringLiteral("Command10"), QStringLiteral("继电器脉冲输出"));
    connect(Command10, &QPushButton::clicked, this, &ThreePhasePanel::Command10_Click);
    pulse->addWidget(Command10);
    Command11 = button(QStringLiteral("Command11"), kPortCloseCaption);
    // Command11 opens and closes the port through PortToggle. Read mode disables it, and debug
    // mode enables it only if debugEnables lists it.
    portToggle = new PortToggle(Command11, PortToggleVariant::Plain, this);
    pulse->addWidget(Command11);
    // Stays hidden until relayAlarmTick finds a model code other than QAFY34; nothing shown here
    // hides it again.
    Label25 = named(plainLabel(QStringLiteral("Label25")), QStringLiteral("Label25"));
    Label25->hide();
    pulse->addWidget(Label25);
    pulse->addStretch(1);
    h->addLayout(pulse);
    h->addStretch(1);
}

void ThreePhasePanel::buildDebugControls()
{
    comi = button(QStringLiteral("comi"), QStringLiteral("零点调试"));
    if (m_desc.hasComv)
        Comv = button(QStringLiteral("Comv"), QStringLiteral("交直流电压零点调试"));
    comzbzj = button(QStringLiteral("comzbzj"), QStringLiteral("额定值校正"));
    Command7 = button(QStringLiteral("Command7"), QStringLiteral("置初始相位值"));
    ComPhaseAngle = button(QStringLiteral("ComPhaseAngle"), QStringLiteral("相位调试"));
    ComPhaseAngle->setToolTip(QStringLiteral("三隔离产品使用"));
    connect(comi, &QPushButton::clicked, this, &ThreePhasePanel::comi_Click);
    if (Comv)
        connect(Comv, &QPushButton::clicked, this, &ThreePhasePanel::Comv_Click);
    connect(comzbzj, &QPushButton::clicked, this, &ThreePhasePanel::comzbzj_Click);
    connect(Command7, &QPushButton::clicked, this, &ThreePhasePanel::Command7_Click);
    connect(ComPhaseAngle, &QPushButton::clicked, this, &ThreePhasePanel::ComPhaseAngle_Click);

    GainKitConfig config;
    // The kit reads a box's text by index, with empty text for an unknown index, and reads Text2
    // for current and Text1 for voltage.
    gainKit = new GainCalibrationKit(
        this, config, [this](int box) { return Text3.contains(box) ? Text3.value(box)->text() : QString(); },
        [this](bool current) { return current ? Text2->text() : Text1->text(); }, ComPhaseAngle);
    // The panel keeps the kit's command box and Comfzjz so that mode switching and phaseAdjust can
    // reach them.
    checkoutsendtxt = gainKit->checkoutsendtxt;
    Comfzjz = gainKit->Comfzjz;

    auto *entry = new QHBoxLayout;
    entry->addWidget(named(plainLabel(QStringLiteral("调试命令发送框:")), QStringLiteral("Label9")));
    entry->addWidget(checkoutsendtxt);

    FraOrder = named(new QGroupBox(QStringLiteral("单路校准命令")), QStringLiteral("FraOrder"));
    auto *codes = new QGridLayout;
    // Code buttons go three per row, with ComN and Com40 on row 2.
    for (int i = 0; i < gainKit->codeButtons.size(); ++i)
        codes->addWidget(gainKit->codeButtons.at(i), i / 3, i % 3);
    codes->addWidget(gainKit->ComN, 2, 0);
    codes->addWidget(gainKit->Com40, 2, 1);
    if (m_desc.channelsInFraOrder) {
        FraOrder->setLayout(codes);
    } else {
        // The buttons stand beside the frame; they act only in debug mode.
        auto *outside = named(new QWidget, QStringLiteral("ChannelCodes"));
        outside->setLayout(codes);
        entry->addWidget(outside);
        // When the codes sit outside the frame, FraOrder still gets an empty layout so it can be
        // placed in the debug column.
        new QVBoxLayout(FraOrder);
    }

    auto *buttons = new QGridLayout;
    buttons->addWidget(comi, 0, 0);
    if (Comv)
        buttons->addWidget(Comv, 0, 1);
    buttons->addWidget(comzbzj, 1, 0);
    buttons->addWidget(Command7, 1, 1);
    buttons->addWidget(Comfzjz, 2, 0);
    buttons->addWidget(ComPhaseAngle, 2, 1);
    auto *checks = new QHBoxLayout;
    if (m_desc.hasCheckPhase) {
        Check_Phase = named(new QCheckBox(QStringLiteral("相位手动")), QStringLiteral("Check_Phase"));
        checks->addWidget(Check_Phase);
    }
    if (m_desc.hasChkQabo4) {
        Chk_QABO4 = named(new QCheckBox(QStringLiteral("QABO4选中调相位")), QStringLiteral("Chk_QABO4"));
        checks->addWidget(Chk_QABO4);
    }
    checks->addStretch(1);

    QVBoxLayout *debug = debugLayout();
    // These rows are inserted at the top of the common debug layout, in this order.
    int at = 0;
    debug->insertLayout(at++, entry);
    debug->insertWidget(at++, FraOrder);
    debug->insertLayout(at++, buttons);
    debug->insertLayout(at++, checks);
    if (m_desc.hasCheckPhase) {
        auto *picture = named(new QFrame, QStringLiteral("Picture1"));
        picture->setFrameShape(QFrame::Box);
        picture->setMinimumHeight(8);
        debug->insertWidget(at++, picture);
    }
}

// Only these names can be looked up; any other name in debugEnables or startDisabled is ignored. A
// listed name with no widget, such as Comv on DQABY3H, also gives nullptr.
QWidget *ThreePhasePanel::control(const QString &name) const
{
    static const QStringList names = {"comi", "Comv", "Comfzjz", "comzbzj", "Command7", "ComPhaseAngle",
                                      "FraOrder", "Command11", "CheAutodata"};
    if (!names.contains(name))
        return nullptr;
    return findChild<QWidget *>(name);
}

bool ThreePhasePanel::pulseRequested() const
{
    // True while a pulse click waits for the tick to serve it.
    return m_deferred.pending(m_pulse);
}

// --- read/debug switch ---

void ThreePhasePanel::Option2_Click()
{
    // Relay-alarm panels open the port before the common mode switch runs.
    if (m_desc.relayAlarm) {
        SerialPort &port = Bus::instance().port();
        if (!port.portOpen())
            port.setPortOpen(true);
    }
    PanelBase::Option2_Click();
}

void ThreePhasePanel::setModeControls(bool debug)
{
    // Read mode disables every debug button whatever the description says, and re-enables
    // CheAutodata.
    if (!debug) {
        for (QWidget *w : {static_cast<QWidget *>(Comv), static_cast<QWidget *>(comi),
                           static_cast<QWidget *>(Comfzjz), static_cast<QWidget *>(comzbzj),
                           static_cast<QWidget *>(Command7), static_cast<QWidget *>(ComPhaseAngle)})
            if (w)
                w->setEnabled(false);
        if (CheAutodata)
            CheAutodata->setEnabled(true);
        if (FraOrder)
            FraOrder->setEnabled(false);
        if (Command11)
            Command11->setEnabled(false);
        return;
    }
    // Debug mode enables only the controls the description lists; the others keep their load-time
    // state.
    for (const QString &name : m_desc.debugEnables)
        if (QWidget *w = control(name))
            w->setEnabled(true);
    CheAutodata->setEnabled(false);
}

bool ThreePhasePanel::autoCheckTicked() const
{
    return CheAutodata && CheAutodata->isChecked();
}

// --- the poll ---

void ThreePhasePanel::setBox(int box, const BoxText &t)
{
    // Text3.value returns nullptr for a box the panel lacks, and showBoxText ignores null.
    showBoxText(Text3.value(box), t);
}

bool ThreePhasePanel::readMain()
{
    // Clears the previous tick's message text before the read.
    Text5->clear();
    setDebugText(QString());
    // Only a good reply of the whole block replaces the stored bytes.
    const Reply reply = readFromZero(*this, m_desc.registers, m_desc.timeoutMs, ReplyHex);
    // A cancelled read or a closing panel ends the tick without counting it.
    if (reply.status == ReplyStatus::Cancelled || closing())
        return false;
    const double V = numericValue(Text1->text());
    const double I = numericValue(Text2->text());
    const auto show = [this](int box, const BoxText &t) { setBox(box, t); };
    // Energies are redrawn from the stored bytes with the current range texts, even after a failed
    // read.
    showEntries(m_desc.map, ReplyHex, V, I, true, show);
    if (reply.good()) {
        // With the check ticked on DQAFO, AutoDataCheck writes the boxes in place of the map
        // decode.
        if (m_desc.autoCheck && CheAutodata->isChecked()) {
            // The automatic data check takes the place of the display map.
            AutoCheckTarget target;
            target.box = [this](int i) { return Text3.value(i, nullptr); };
            target.Text1 = Text1;
            target.Text2 = Text2;
            target.useControls(*autoCheck);
            target.report = [this](const QString &line) { appendBoundedLine(Text4, line); };
            AutoDataCheck(AutoCheckLayout::base(), ReplyHex, target);
        } else if (!(m_desc.relayAlarm && CheAutodata->isChecked())) {
            showEntries(m_desc.map, ReplyHex, V, I, false, show);
        }
    } else {
        // A bad reply shows the poll error and counts it in LabErr.
        setDebugText(pollErrorText);
        increment(LabErr);
    }
    // True for a good or a failed reply alike, so Label16 counts attempts rather than successes.
    return true;
}

std::optional<QStringList> ThreePhasePanel::readExtra(int start, int count)
{
    std::uint8_t addr = 0;
    if (!M1().address(&addr))
        return std::nullopt;
    // A fixed 300 ms wait and an exact length of 5 + 2 x count bytes, for example 11 bytes for
    // three registers.
    const Reply reply = exchange(Exchange::exact(readHoldingFrame(addr, std::uint16_t(start), std::uint16_t(count)),
                                                 5 + 2 * count, 300));
    // No address, a bad reply or a closing panel all give nullopt, and the caller then leaves its
    // boxes as they are.
    if (!reply.good() || closing())
        return std::nullopt;
    return replyByteTexts(reply.bytes, 2 * count);
}

void ThreePhasePanel::Timer1_Timer()
{
    // Other panels do one read per tick and count it once.
    if (!m_desc.relayAlarm) {
        if (readMain())
            increment(Label16);
        return;
    }
    relayAlarmTick();
}

void ThreePhasePanel::relayAlarmTick()
{
    // The panel may be deleted while an exchange waits, and the guard detects that before any
    // member is touched.
    QPointer<ThreePhasePanel> guard(this);
    const auto gone = [&] { return !guard || closing(); };
    if (!readMain() || gone())
        return;
    // Debug mode chosen during a read: no further read is sent, but the tick
    // still counts twice and serves the pulse asked for, as every tick does.
    // Read 2: the three line voltages.
    if (!debugMode()) {
        // Only V is needed here because the line-voltage entries do not scale by current.
        if (const auto t = readExtra(31, 3))
            showEntries(lineVoltages(), *t, numericValue(Text1->text()), 0, false,
                        [this](int box, const BoxText &b) { setBox(box, b); });
        if (gone())
            return;
    }
    // A relay-alarm tick adds 2 to Label16 in total, once after the line voltages and once after
    // the alarm block.
    increment(Label16);
    // At most one pending pulse is sent here, between the reads, so it never overlaps a read.
    m_deferred.serveOne(m_pulse);
    if (gone())
        return;
    // Read 3: the second frequency.
    if (!debugMode()) {
        if (const auto t = readExtra(47, 1))
            showEntries(secondFrequency(), *t, 0, 0, false, [this](int box, const BoxText &b) { setBox(box, b); });
        if (gone())
            return;
    }
    // Read 4: the alarm block as the module holds it.
    if (!debugMode()) {
        // Five registers from AlarmParameter go one each into Text7(0..4) as unsigned numbers.
        if (const auto t = readExtra(AlarmParameter, 5)) {
            for (int k = 0; k < 5; ++k)
                Text7.value(k)->setText(QString::number(unsignedRegister(*t, k)));
        }
        if (gone())
            return;
    }
    increment(Label16);
    // A click during reads 3 and 4 (or during the first pulse's wait).
    m_deferred.serveOne(m_pulse);
    if (gone())
        return;
    // The model code check runs every tick; the label is shown but never hidden again.
    if (M1().ModelCode != QLatin1String("QAFY34")) {
        Label25->setText(QStringLiteral("非网络版程序"));
        Label25->show();
    }
}

// --- setting commands ---
//
// Every button that talks to the module runs as one command of the panel: a
// click while the poll tick or another command runs waits for it and then
// runs (PanelBase::runCommand), so no click is lost and no two exchanges of
// the panel mix their replies.

void ThreePhasePanel::Command4_Click()
{
    runCommand([this] {
        runEnergyClear(*this, EnergyClearVariant::F);
    });
}

void ThreePhasePanel::Command5_Click()
{
    runCommand([this] {
        // A missing value ends the command without sending anything.
        const auto values = rangeWriteValues(*this, Text1->text(), Text2->text());
        if (!values)
            return;
        // Voltage and Current follow the boxes only once the module confirmed the write.
        const RangeWrite write(RangeWriteProfile::forPanel(m_desc.panel));
        // The range write goes out through the panel's exchange, so it shares the poll's reply
        // handling.
        write.report(write.send(*values, [this](const Exchange &ex) { return exchange(ex); }));
    });
}

void ThreePhasePanel::Command8_Click()
{
    // Panels with role None or HiddenModelWrite do nothing on a click.
    switch (m_desc.command8) {
    case Command8Role::Reset:
        // The addressed reset frame: 0xFE and the address as a word first.
        runCommand([this] { runModuleReset(*this, ResetForm::Addressed); });
        return;
    case Command8Role::AlarmWrite:
        runCommand([this] {
            // Relay status (Text7(3) onwards is the function) - the fifth box - is read back by
            // the tick but is not part of this write.
            const QList<AlarmField> fields = {
                {AlarmParameter, Text7.value(0)->text(), AlarmWidth::Byte, "报警参数"},
                {AlarmThreshold1, Text7.value(1)->text(), AlarmWidth::Byte, "报警阀值1"},
                {AlarmThreshold2, Text7.value(2)->text(), AlarmWidth::Byte, "报警阀值2"},
                {AlarmFunction, Text7.value(3)->text(), AlarmWidth::Byte, "报警功能"}};
            runAlarmBlockWrite(*this, fields);
        });
        return;
    default:
        return;
    }
}

void ThreePhasePanel::Command10_Click()
{
    // The tick sends the pulse; a value that cannot be sent is refused now,
    // and so is a click on a closed port.
    if (!relayPulseWord(Txtmc->text(), kPulseSpecialThreePhase)) {
        showMessage(relayPulseRefusal(), kAlarmRefusalTitle, Dialogs::Icon::Information, Dialogs::Buttons::Ok, this);
        return;
    }
    m_deferred.requestAtClick(m_pulse);
}

// --- calibration commands (debug mode) ---

void ThreePhasePanel::calibrate(const QByteArray &frame, const std::optional<QString> &echo, int expected,
                                int timeoutMs, DumpBlank side, bool add)
{
    // These commands stop only when no byte came: one byte is a reply.
    runCalibration(*this, {.frame = frame,
                           .echo = echo,
                           .expected = expected,
                           .timeoutMs = timeoutMs,
                           .minReply = MinReply::OneByte,
                           .side = side,
                           .count = add ? CountRule::Add : CountRule::Set});
}

void ThreePhasePanel::comi_Click()
{
    runCommand([this] {
        // The echo uses CalGroupZero instead of the module address. The command waits 10 s for 16
        // bytes and replaces the count.
        if (const auto a = commandAddress(CommandCheck::OpenPort))
            calibrate(zeroCalibrateFrame(*a), addressEcho(CalGroupZero, QStringLiteral(" 0A 30 =>")), 16, 10000,
                      DumpBlank::After, false);
    });
}

void ThreePhasePanel::Comv_Click()
{
    runCommand([this] {
        // The echo uses the module address here. The command waits 8 s for 22 bytes.
        if (const auto a = commandAddress(CommandCheck::OpenPort))
            calibrate(voltageZeroCalibrateFrame(*a), addressEcho(*a, QStringLiteral(" CE 0A 31 =>")), 22, 8000,
                      DumpBlank::After, false);
    });
}

void ThreePhasePanel::comzbzj_Click()
{
    runCommand([this] {
        // Nothing is sent unless the user confirms.
        if (!ratedConfirm(this))
            return;
        // ratedBytes is 60 on DQABY3H and 16 elsewhere. The dump goes after a blank line and adds
        // to the count.
        if (const auto a = commandAddress(CommandCheck::OpenPort))
            calibrate(ratedCalibrateFrame(*a), addressEcho(CalGroupRated, QStringLiteral(" 1A 31 =>")),
                      m_desc.ratedBytes, 10000, DumpBlank::Before, true);
    });
}

void ThreePhasePanel::Command7_Click()
{
    // The initial phase: every phase at the middle code 24, appended to the box.
    runCommand([this] {
        // No echo line. The command waits 500 ms for 6 bytes.
        if (const auto a = commandAddress(CommandCheck::OpenPort))
            calibrate(phaseAdjustFrame(*a, 0x18, 0x18, 0x18), std::nullopt, 6, 500, DumpBlank::After, false);
    });
}

std::optional<QByteArray> ThreePhasePanel::computedPhaseBytes()
{
    // Phase A's byte is its code plus 1; a two-phase module sends 0 for C.
    const PhaseCodeRule rule = PhaseCodeRule::threePhase();
    const QStringList names = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
    // With Chk_QABO4 ticked only phases A and B are computed, and byte C stays 0.
    const int phases = Chk_QABO4 && Chk_QABO4->isChecked() ? 2 : 3;
    QByteArray bytes(3, '\0');
    for (int k = 0; k < phases; ++k) {
        // Each phase's power factor is read from Text3(9 + k), so boxes 9, 10 and 11 are used.
        const auto p = powerFactorOf(Text3.value(9 + k)->text());
        QString refusal;
        if (!p) {
            refusal = kPhaseFactorInvalidText.arg(names.at(k));
        } else {
            // Phase A alone adds 1 to the rule's code before the byte range check.
            const int value = rule.code(*p) + (k == 0 ? 1 : 0);
            if (const auto byte = phaseByte(value))
                bytes[k] = char(*byte);
            else
                refusal = kPhaseOutOfRangeText.arg(names.at(k)).arg(value);
        }
        // The first refusal shows a message and ends the command with nothing sent.
        if (!refusal.isEmpty()) {
            showMessage(refusal, QStringLiteral("提示"), Dialogs::Icon::Information, Dialogs::Buttons::Ok, this);
            return std::nullopt;
        }
    }
    return bytes;
}

void ThreePhasePanel::ComPhaseAngle_Click()
{
    // On DQABY3H the click neither computes nor sends anything.
    if (m_desc.panel == QLatin1String("DQABY3H"))
        return; // the button has no action on this panel
    runCommand([this] { phaseAdjust(); });
}

void ThreePhasePanel::phaseAdjust()
{
    QByteArray codes;
    // Manual mode takes the three bytes from the command box instead of the power-factor boxes.
    if (Check_Phase && Check_Phase->isChecked()) {
        const auto typed = manualPhaseBytes(checkoutsendtxt->text());
        if (!typed) {
            showMessage(kPhaseManualText, QStringLiteral("提示"), Dialogs::Icon::Information, Dialogs::Buttons::Ok,
                        this);
            return;
        }
        codes = *typed;
    } else {
        const auto computed = computedPhaseBytes();
        if (!computed)
            return;
        codes = *computed;
    }
    // The port and address are checked only after the codes, so code refusals appear even when the
    // port is closed.
    const auto a = commandAddress(CommandCheck::OpenPort);
    if (!a)
        return;
    // One byte is a reply: the command stops only when none came. The dump
    // replaces the box.
    runCalibration(*this, {.frame = phaseAdjustFrame(*a, std::uint8_t(codes.at(0)), std::uint8_t(codes.at(1)),
                                                     std::uint8_t(codes.at(2))),
                           .expected = 6,
                           .timeoutMs = 500,
                           .minReply = MinReply::OneByte,
                           .side = BlankSide::After,
                           .replaceWithDump = true,
                           .keepsDump = false});
}

} // namespace xw::threephase
