/*
 * Builds and runs one configurable collector window. A CollectorDescription decides the captions,
 * which value boxes exist, the poll blocks and which controls debug mode enables. Each poll tick
 * reads the module's holding registers block by block, decodes them with the two range values and
 * writes the texts into the Text3 boxes by box index. Each debug button goes through runCommand
 * into a *Command method that checks its input, takes the command address and sends one
 * calibration frame through send, which records strQ and ComInp. setModeControls and
 * updatePortButton share m_loaded and m_portButtonArmed to decide when the optional port button
 * can be used.
 */
#include "panels/collector/collectorpanel.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "bus/frame.h"
#include "panels/common/calkit.h"
#include "panels/common/decoding.h"
#include "panels/common/formwidgets.h"
#include "panels/common/identitywrites.h"
#include "platform/dialogs.h"
#include "bus/module1.h"

namespace xw::collector {

namespace {

// Written to the debug box for each poll block whose reply fails; the next block clears the box
// again when it starts.
const QString kPollError = QStringLiteral("Error! 通讯错误 ");

} // namespace

CollectorPanel::CollectorPanel(const CollectorDescription &description, QWidget *parent)
    : PanelBase(description.panel, parent), m_desc(description)
{
    setWindowTitle(m_desc.caption);

    auto *main = new QHBoxLayout(this);
    auto *left = new QVBoxLayout;
    main->addLayout(left, 1);

    hintLabel = named(plainLabel(m_desc.hint), QStringLiteral("LabHint"));
    left->addWidget(hintLabel);
    auto *values = new QWidget;
    // buildValues fills Text3 and Text3Label here, before the range sizing and the poll read them.
    buildValues(values);
    left->addWidget(values);

    // Range boxes.
    auto *ranges = new QGridLayout;
    rangeLabel0 = plainLabel(m_desc.range0Label);
    rangeLabel1 = plainLabel(m_desc.range1Label);
    // The range boxes start with the description's texts; with rangesFromModule the constructor
    // later replaces them with the module's values.
    Text1_0 = named(new QLineEdit(m_desc.range0Text), QStringLiteral("Text1_0"));
    Text1_1 = named(new QLineEdit(m_desc.range1Text), QStringLiteral("Text1_1"));
    for (QLineEdit *e : {Text1_0, Text1_1})
        sizeToText(e, widest::range);
    rangeUnit0 = plainLabel(m_desc.range0Unit);
    rangeUnit1 = plainLabel(m_desc.range1Unit);
    ranges->addWidget(rangeLabel0, 0, 0);
    ranges->addWidget(Text1_0, 0, 1);
    ranges->addWidget(rangeUnit0, 0, 2);
    ranges->addWidget(rangeLabel1, 0, 3);
    ranges->addWidget(Text1_1, 0, 4);
    ranges->addWidget(rangeUnit1, 0, 5);
    ranges->setColumnStretch(6, 1);
    left->addLayout(ranges);
    if (m_desc.rangeWriteButton) {
        Command5 = named(new QPushButton(QStringLiteral("量程写入")), QStringLiteral("Command5"));
        connect(Command5, &QPushButton::clicked, this, &CollectorPanel::Command5_Click);
        auto *h = new QHBoxLayout;
        h->addWidget(Command5);
        h->addStretch(1);
        left->addLayout(h);
    }

    // Debug frame: command entry, calibration buttons, channel buttons.
    buildDebugControls();
    // FraOrder exists only after buildDebugControls has run, because it is the frame of the
    // channel selector created there.
    left->addWidget(FraOrder);
    auto *inert = new QWidget;
    buildInertControls(inert);
    left->addWidget(inert);
    left->addStretch(1);

    // Command4 stays null in variants without portToggle, and updatePortButton and the connect
    // below test for that.
    if (m_desc.portToggle) {
        Command4 = named(new QPushButton(kPortCloseCaption), QStringLiteral("Command4"));
        if (auto *box = switchGroup()->layout())
            box->addWidget(Command4);
        portToggle = new PortToggle(Command4, PortToggleVariant::ReadLock, this);
    }

    main->addWidget(commonsColumn());

    formLoad();
    // The calibration buttons stay off until debug mode is chosen.
    setModeControls(false);
    // Set only after the first setModeControls(false), so that call does not arm the port button;
    // only a later return to read mode does.
    m_loaded = true;
    if (Command4) {
        // The port button follows the port as well as the mode.
        connect(&Bus::instance(), &Bus::portOpenChanged, this, &CollectorPanel::updatePortButton);
        updatePortButton();
    }
    if (m_desc.readOnly) {
        Option1->setEnabled(false);
        Option2->setEnabled(false);
    }
    // These variants show module M1's Voltage and Current in the range boxes instead of the
    // description's texts.
    if (m_desc.rangesFromModule) {
        Text1_0->setText(QString::number(M1().Voltage));
        Text1_1->setText(QString::number(M1().Current));
    }
    // The value boxes are as wide as the widest values the ranges give.
    followRanges(this, {Text1_0, Text1_1}, [this] {
        // Both range boxes are read as numbers each time the lambda runs, so the widths follow the
        // current range texts.
        sizeValueBoxes(Text3, widestBlockTexts(m_desc.blocks, numericValue(Text1_0->text()),
                                               numericValue(Text1_1->text())));
    });

    // Runs last, once every widget is in its layout.
    adjustSize();
}

void CollectorPanel::buildValues(QWidget *host)
{
    auto *grid = new QGridLayout(host);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(2);
    // A rowsPerColumn below 1 is treated as 1, which keeps the modulo and the division below
    // defined.
    const int rows = qMax(1, m_desc.rowsPerColumn);
    int i = 0;
    for (const ValueBox &b : m_desc.boxes) {
        auto *label = named(plainLabel(b.label), QStringLiteral("LabText3_%1").arg(b.index));
        auto *box = named(new QLineEdit, QStringLiteral("Text3_%1").arg(b.index));
        sizeToText(box, widest::reading);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Boxes fill column by column: with 4 rows the sixth box (i = 5) lands in row 1, its label
        // in column 2 and its box in column 3.
        const int row = i % rows;
        const int col = (i / rows) * 2;
        grid->addWidget(label, row, col);
        grid->addWidget(box, row, col + 1);
        // The poll's shownByTick list can show these boxes again on a later tick.
        if (b.hiddenAtLoad) {
            label->hide();
            box->hide();
        }
        // Keyed by the description's index, not by grid position; the poll and channelCorrection
        // look boxes up by this key.
        Text3.insert(b.index, box);
        Text3Label.insert(b.index, label);
        ++i;
    }
}

void CollectorPanel::buildDebugControls()
{
    // The entry box starts at "1" and the phase box at "20"; the single-channel commands and the
    // channel selector below both use the entry box.
    checkoutsendtxt = named(new QLineEdit(QStringLiteral("1")), QStringLiteral("checkoutsendtxt"));
    Txt_Phase = named(new QLineEdit(QStringLiteral("20")), QStringLiteral("Txt_Phase"));
    sizeToText(checkoutsendtxt, widest::hexCommand);
    sizeToText(Txt_Phase, widest::word);

    auto button = [this](const QString &name, const QString &text) {
        return named(new QPushButton(text), name);
    };
    comi = button(QStringLiteral("comi"), m_desc.zeroCaption);
    Comv = button(QStringLiteral("Comv"), m_desc.comvCaption);
    comzbzj = button(QStringLiteral("comzbzj"), m_desc.group1Caption);
    Command10 = button(QStringLiteral("Command10"), m_desc.group2Caption);
    Comfzjz = button(QStringLiteral("Comfzjz"), QStringLiteral("单路校正"));
    Command7 = button(QStringLiteral("Command7"), QStringLiteral("置初始相位值"));
    connect(comi, &QPushButton::clicked, this, &CollectorPanel::comi_Click);
    connect(Comv, &QPushButton::clicked, this, &CollectorPanel::Comv_Click);
    connect(comzbzj, &QPushButton::clicked, this, &CollectorPanel::comzbzj_Click);
    connect(Command10, &QPushButton::clicked, this, &CollectorPanel::Command10_Click);
    connect(Comfzjz, &QPushButton::clicked, this, &CollectorPanel::Comfzjz_Click);
    connect(Command7, &QPushButton::clicked, this, &CollectorPanel::Command7_Click);
    // Starts disabled; setModeControls enables it only in debug mode and only if debugEnables
    // lists it.
    Comv->setEnabled(false);

    auto *entry = new QGridLayout;
    entry->addWidget(plainLabel(m_desc.entryLabel), 0, 0);
    entry->addWidget(checkoutsendtxt, 0, 1);
    entry->addWidget(plainLabel(m_desc.phaseLabel), 1, 0);
    entry->addWidget(Txt_Phase, 1, 1);
    Check_Phase = named(new QCheckBox(m_desc.manualCaption), QStringLiteral("Check_Phase"));
    entry->addWidget(Check_Phase, 1, 2);
    entry->setColumnStretch(3, 1);

    auto *buttons = new QGridLayout;
    buttons->addWidget(comi, 0, 0);
    buttons->addWidget(Comv, 0, 1);
    buttons->addWidget(comzbzj, 1, 0);
    buttons->addWidget(Command10, 1, 1);
    buttons->addWidget(Comfzjz, 2, 0);
    buttons->addWidget(Command7, 2, 1);
    ComPhaseAngle = button(QStringLiteral("ComPhaseAngle"), QStringLiteral("相位调试"));
    // ComPhaseAngle is not a name that control() knows, so setModeControls never enables it.
    ComPhaseAngle->setEnabled(false);
    buttons->addWidget(ComPhaseAngle, 3, 0);

    QVBoxLayout *debug = debugLayout();
    // Inserting at 0, 1, 2, ... puts these controls above whatever debugLayout already holds, in
    // this order.
    int at = 0;
    debug->insertLayout(at++, entry);
    debug->insertLayout(at++, buttons);
    // The note label exists only when the description gives one, which moves the picture frame up
    // or down by one position.
    if (!m_desc.note.isEmpty())
        debug->insertWidget(at++, named(plainLabel(m_desc.note), QStringLiteral("LabNote")));
    auto *picture = named(new QFrame, QStringLiteral("Picture1"));
    picture->setFrameShape(QFrame::Box);
    picture->setMinimumHeight(8);
    debug->insertWidget(at++, picture);

    // The selector gets checkoutsendtxt, the same box the channel commands read.
    channelSelector = new ChannelSelector(ChannelLayout::Collector24, checkoutsendtxt, this);
    FraOrder = channelSelector->frame();
}

void CollectorPanel::buildInertControls(QWidget *host)
{
    // Linearity point lists shown for the operator's notes; they do nothing here.
    auto *h = new QHBoxLayout(host);
    h->setContentsMargins(0, 0, 0, 0);
    const QStringList names = {QStringLiteral("Frame6"), QStringLiteral("Frame7")};
    const QStringList captions = {QStringLiteral("电流线性点"), QStringLiteral("电压线性点")};
    for (int i = 0; i < 2; ++i) {
        auto *frame = named(new QGroupBox(captions[i]), names[i]);
        auto *row = new QHBoxLayout(frame);
        auto *combo = new QComboBox;
        // Eleven entries from 100 down to 0 in steps of 10; the last index selects "0".
        for (int p = 100; p >= 0; p -= 10)
            combo->addItem(QString::number(p));
        combo->setCurrentIndex(combo->count() - 1);
        row->addWidget(combo);
        row->addWidget(plainLabel(QStringLiteral("%")));
        frame->setEnabled(false);
        h->addWidget(frame);
    }
    h->addStretch(1);
}

QWidget *CollectorPanel::control(const QString &name) const
{
    // Only these seven names resolve; any other name gives nullptr, and setModeControls skips it.
    if (name == QLatin1String("comi")) return comi;
    if (name == QLatin1String("Comv")) return Comv;
    if (name == QLatin1String("Comfzjz")) return Comfzjz;
    if (name == QLatin1String("comzbzj")) return comzbzj;
    if (name == QLatin1String("Command7")) return Command7;
    if (name == QLatin1String("FraOrder")) return FraOrder;
    if (name == QLatin1String("Command10")) return Command10;
    return nullptr;
}

void CollectorPanel::setModeControls(bool debug)
{
    // A control is enabled only when debug is on and its name is in debugEnables; read mode
    // disables all of them.
    for (const QString &name : switchedControls()) {
        if (QWidget *w = control(name))
            w->setEnabled(debug && m_desc.debugEnables.contains(name));
    }
    // Arming happens only on a switch to read mode after construction, and nothing shown here
    // clears it again.
    if (m_loaded && !debug)
        m_portButtonArmed = true;
    updatePortButton();
}

void CollectorPanel::updatePortButton()
{
    // The read-lock port button is for read mode (from the first return to
    // it on); while the port is closed it is usable whatever the mode, so the
    // user can always open the port again.
    if (Command4)
        Command4->setEnabled(!Bus::instance().port().portOpen() || (m_portButtonArmed && !debugMode()));
}

// --- the poll ---

void CollectorPanel::Timer1_Timer()
{
    // The address is read once per tick. Without one, no exchange is made and reply stays
    // default-constructed, so reply.good() alone decides the branch below.
    std::uint8_t addr = 0;
    const bool haveAddress = M1().address(&addr);
    for (int i = 0; i < m_desc.blocks.size(); ++i) {
        const PollBlock &block = m_desc.blocks.at(i);
        // Debug mode chosen during the previous read stops the poll: no
        // further read, and the debug box is left to the commands.
        if (i > 0 && debugMode())
            return;
        setDebugText(QString());
        // The visibility lists are applied once per tick, before the first block.
        if (i == 0) {
            for (int box : m_desc.hiddenByTick) {
                Text3.value(box)->hide();
                Text3Label.value(box)->hide();
            }
            for (int box : m_desc.shownByTick) {
                Text3.value(box)->show();
                Text3Label.value(box)->show();
            }
        }
        Reply reply;
        if (haveAddress) {
            strQ = readHoldingFrame(addr, block.start, block.count);
            Exchange ex = Exchange::exact(strQ, block.expectedBytes(), block.timeoutMs);
            ex.test = block.test;
            reply = exchange(ex);
            // Cancellation or a closing panel ends the tick at once, before any box is touched.
            if (reply.status == ReplyStatus::Cancelled || closing())
                return;
            // ComInp always takes the reply bytes, but byteTexts changes only on a reply of full
            // length, so a short reply leaves the previous byteTexts in place.
            ComInp = reply.bytes;
            if (reply.bytes.size() >= block.expectedBytes())
                byteTexts = replyByteTexts(reply.bytes, 2 * block.count);
        }
        // A failed block counts in LabErr, and the loop goes on to the next block.
        if (!reply.good()) {
            setDebugText(kPollError);
            increment(LabErr);
            continue;
        }
        // Decoded with the current range box values; keys that have no Text3 box are skipped.
        const QMap<int, QString> texts = decodeBlock(block, reply.bytes, numericValue(Text1_0->text()),
                                                     numericValue(Text1_1->text()));
        for (auto it = texts.cbegin(); it != texts.cend(); ++it) {
            if (QLineEdit *box = Text3.value(it.key()))
                box->setText(it.value());
        }
        // LabTX counts each block that was decoded and shown.
        increment(LabTX);
    }
}

// --- commands ---

// One command at a time: a click while another command (or a poll tick) of
// this panel runs waits for it.
void CollectorPanel::comi_Click()
{
    runCommand([this] { comiCommand(); });
}

void CollectorPanel::Comv_Click()
{
    runCommand([this] { ComvCommand(); });
}

void CollectorPanel::comzbzj_Click()
{
    runCommand([this] { comzbzjCommand(); });
}

void CollectorPanel::Command10_Click()
{
    runCommand([this] { Command10Command(); });
}

void CollectorPanel::Comfzjz_Click()
{
    runCommand([this] { ComfzjzCommand(); });
}

void CollectorPanel::Command7_Click()
{
    runCommand([this] { Command7Command(); });
}

void CollectorPanel::Command5_Click()
{
    runCommand([this] { Command5Command(); });
}

void CollectorPanel::send(const QByteArray &frame, const std::optional<QString> &echo,
                          const ReplyShape &shape, DumpBlank side, bool add)
{
    // Set before the exchange, so strQ holds the frame even when the reply is cancelled.
    strQ = frame;
    // The collector exchange stops when fewer than two bytes came.
    const Reply reply = runCalibration(*this, {.frame = frame,
                                               .echo = echo,
                                               .expected = shape.expected,
                                               .timeoutMs = shape.timeoutMs,
                                               .minReply = MinReply::TwoBytes,
                                               .dumpLength = shape.dump,
                                               .side = side,
                                               .count = add ? CountRule::Add : CountRule::Set});
    // A closing panel keeps its previous ComInp.
    if (!closing())
        ComInp = reply.bytes;
}

void CollectorPanel::comiCommand()
{
    // Each command returns here without sending anything when commandAddress gives no address.
    const auto a = commandAddress(CommandCheck::Address);
    if (!a)
        return;
    send(zeroCalibrateFrame(*a), addressEcho(*a, QStringLiteral(" 0A 30 =>")), m_desc.zero,
         DumpBlank::After, false);
}

void CollectorPanel::ComvCommand()
{
    const auto a = commandAddress(CommandCheck::Address);
    if (!a)
        return;
    // comvRole picks the group preset-initial frame or the voltage zero-calibration frame; both
    // use the m_desc.comv reply shape.
    if (m_desc.comvRole == ComvRole::GroupPresetInitial)
        send(groupPresetInitialValuesFrame(*a), addressEcho(*a, QStringLiteral(" CE 1A 34 =>")),
             m_desc.comv, DumpBlank::After, false);
    else
        send(voltageZeroCalibrateFrame(*a), addressEcho(*a, QStringLiteral(" CE 0A 31 =>")),
             m_desc.comv, DumpBlank::After, false);
}

void CollectorPanel::comzbzjCommand()
{
    // The confirmation comes before the address, so declining sends nothing and never asks for an
    // address.
    if (!ratedConfirm(this))
        return;
    const auto a = commandAddress(CommandCheck::Address);
    if (!a)
        return;
    send(groupRatedCalibrateFrame(*a, 1), addressEcho(*a, QStringLiteral(" 1A 32 =>")), m_desc.group1,
         DumpBlank::Before, true);
}

void CollectorPanel::Command10Command()
{
    if (!ratedConfirm(this))
        return;
    const auto a = commandAddress(CommandCheck::Address);
    if (!a)
        return;
    // The same as comzbzjCommand, but for group 2 with its own echo and reply shape.
    send(groupRatedCalibrateFrame(*a, 2), addressEcho(*a, QStringLiteral(" 1A 33 =>")), m_desc.group2,
         DumpBlank::Before, true);
}

void CollectorPanel::ComfzjzCommand()
{
    // The Correction role replaces the plain channel calibration completely.
    if (m_desc.channelRole == ChannelRole::Correction) {
        channelCorrection();
        return;
    }
    // The channel is rounded first and then checked: 0 to 24 go to the module.
    const QString text = checkoutsendtxt->text();
    const auto channel = checkedChannel(text, 0, 24, this);
    if (!channel)
        return;
    const auto a = commandAddress(CommandCheck::Address);
    if (!a)
        return;
    // The echo appends the entry as typed, not the checked channel number.
    send(channelCalibrateFrame(*a, std::uint8_t(*channel)), addressEcho(*a, QStringLiteral(" 1A  =>")) + text,
         m_desc.channel, DumpBlank::Before, true);
}

void CollectorPanel::channelCorrection()
{
    CorrectionRequest request;
    // The request is built from the boxes as they are at the moment of the click.
    request.entry = checkoutsendtxt->text();
    request.manual = Check_Phase->isChecked();
    request.manualValue = Txt_Phase->text();
    request.range0 = Text1_0->text();
    request.range1 = Text1_1->text();
    // An index that has no box gives an empty reading.
    request.reading = [this](int n) {
        QLineEdit *box = Text3.value(n);
        return box ? box->text() : QString();
    };
    QString refusal;
    const auto bytes = collector::channelCorrection(request, &refusal);
    // A refusal is shown in an information dialog; nothing is sent and no address is asked for.
    if (!bytes) {
        Dialogs::instance().message(refusal, QStringLiteral("提示"), Dialogs::Icon::Information,
                                    Dialogs::Buttons::Ok, this);
        return;
    }
    const auto a = commandAddress(CommandCheck::Address);
    if (!a)
        return;
    const QString echo = addressEcho(*a, QStringLiteral(" 1A  =>")) + QStringLiteral("第") + request.entry
        + QStringLiteral("路返回:");
    // The correction's code, high and low bytes go into a CalGroupRated calibration frame.
    send(calibrationFrame(*a, CalGroupRated, bytes->code, bytes->high, bytes->low), echo, m_desc.channel,
         DumpBlank::Before, true);
}

void CollectorPanel::Command7Command()
{
    // Limited to 0..255, so the cast to uint8_t keeps the value; this command sends no echo.
    const auto value = checkedPhaseValue(Txt_Phase->text(), 0, 255, this);
    if (!value)
        return;
    const auto a = commandAddress(CommandCheck::Address);
    if (!a)
        return;
    send(initialPhaseSetFrame(*a, std::uint8_t(*value)), std::nullopt, m_desc.phase, DumpBlank::After,
         false);
}

void CollectorPanel::Command5Command()
{
    // Voltage and Current follow the boxes only once the module confirmed the write.
    const RangeWrite write(RangeWriteProfile::forPanel(m_desc.panel));
    // The write's exchanges go through this panel's exchange, the same path the poll uses.
    write.perform(Text1_0->text(), Text1_1->text(), [this](const Exchange &ex) { return exchange(ex); });
}

} // namespace xw::collector
