/*
 * Builds a power panel from a Power12Description and runs its poll. The constructor stacks, from
 * top to bottom of the value column, the hint, the value grid, the range row, the commands, the
 * test points or automatic data check, and the debug frame. The commons column goes beside them.
 * finishLoad then starts the form, fills the ranges and sizes the value boxes; with Load::Later a
 * derived panel adds its own controls first and calls finishLoad itself. At each tick Timer1_Timer
 * reads every block in order, keeps the data bytes of each good reply in m_data, and writeBlock
 * decodes them into Text3 through decodeValue. Commands run through runCommand, and deferred relay
 * toggles are served once a tick ends.
 */
#include "panels/power12/power12panel.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

#include "bus/frame.h"
#include "bus/module1.h"
#include "panels/common/autodatacheck.h"
#include "panels/common/widestvalues.h"
#include "panels/common/calkit.h"
#include "panels/common/decoding.h"
#include "panels/common/formwidgets.h"
#include "panels/common/gaincalibration.h"
#include "panels/common/modulereset.h"
#include "panels/common/numbers.h"
#include "panels/common/rangeswitch.h"
#include "panels/common/relaytoggle.h"
#include "panels/common/textcolour.h"

namespace xw::power12 {

namespace {

// The calibration controls every panel of the template shows, in their grid
// order, with their design captions.
const QList<NamedCaption> &calibrationButtons()
{
    // Built once. The list order fixes each button's place in the four-per-row grid, and the
    // object names are the keys that captions, debugEnables and control() look up.
    static const QList<NamedCaption> list = {
        {QStringLiteral("comi"), QStringLiteral("零点调试1")},
        {QStringLiteral("Comv"), QStringLiteral("零点调试2")},
        {QStringLiteral("comzbzj"), QStringLiteral("额定值校正1")},
        {QStringLiteral("Command10"), QStringLiteral("额定值校正2")},
        {QStringLiteral("Comfzjz"), QStringLiteral("单路校正")},
        {QStringLiteral("Command7"), QStringLiteral("置初始相位值")},
        {QStringLiteral("ComPhaseAngle"), QStringLiteral("相位调试")},
    };
    return list;
}

QComboBox *pointList(const QString &name, const QStringList &items, int current)
{
    auto *combo = named(new QComboBox, name);
    combo->addItems(items);
    // An empty list gets index -1, so nothing is selected; otherwise the given index is selected
    // (6 for currents, 3 for voltages, 0 for phases).
    combo->setCurrentIndex(items.isEmpty() ? -1 : current);
    return combo;
}

// Sizes each value box to the widest text its values can show with these
// ranges (the widest of every model's value for the box), or to a signed
// reading where no value names the box; to what the automatic data check
// writes there, marks included, on a panel that carries it; and to the
// design text it shows until the poll writes it.
void sizeForRanges(const Power12Description &desc, const QMap<int, QLineEdit *> &boxes, double voltageRange,
                   double currentRange)
{
    // Texts are gathered from every block and every value, so a box fed by several values, one per
    // model, takes the widest of them all.
    QMap<int, QStringList> widest;
    for (const Block &block : desc.blocks)
        for (const Value &v : block.values)
            widest[v.box] += widestValueTexts(v, voltageRange, currentRange);
    if (desc.autoDataCheck)
        addWidest(widest, autoCheckWidest(desc.checkLayout, voltageRange, currentRange));
    for (auto it = boxes.cbegin(); it != boxes.cend(); ++it) {
        // A box that no value names falls back to widest::reading; its design text, if any, is
        // added on top.
        QStringList texts = widest.value(it.key(), widest::reading);
        for (const Box &b : desc.boxes)
            if (b.index == it.key() && !b.initial.isEmpty())
                texts += b.initial;
        sizeToText(it.value(), texts);
    }
}

} // namespace

Power12Panel::Power12Panel(const Power12Description &description, Load load, QWidget *parent)
    : PanelBase(description.panel, parent), m_desc(description)
{
    setWindowTitle(m_desc.caption);
    // One entry per block. Each stays empty until that block's first good reply, and writeBlock
    // skips empty entries.
    m_data.resize(m_desc.blocks.size());

    auto *main = new QHBoxLayout(this);
    m_valueColumn = new QVBoxLayout;
    main->addLayout(m_valueColumn, 1);

    LabHint = named(new QLabel(m_desc.hint), m_desc.hintName);
    // The hint label is always created and named; it is only hidden when the hint is empty.
    LabHint->setVisible(!m_desc.hint.isEmpty());
    m_valueColumn->addWidget(LabHint);
    // Each builder appends to m_valueColumn, so this order is the top-to-bottom order on screen.
    // buildDebugFrame must come before the side column, because a Beside placement adds
    // m_debugArea there.
    buildValues();
    buildRanges();
    buildCommands();
    buildLists();
    buildDebugFrame();
    m_valueColumn->addStretch(1);
    // The commons, and the debug area below them where it stands beside the
    // values.
    auto *side = new QVBoxLayout;
    side->addWidget(commonsColumn());
    if (m_desc.debugPlacement == DebugPlacement::Beside)
        side->addWidget(m_debugArea);
    side->addStretch(1);
    main->addLayout(side);

    if (load == Load::Now)
        finishLoad();
}

Power12Panel::~Power12Panel() = default;

void Power12Panel::buildValues()
{
    FraValues = named(new QGroupBox(m_desc.valueFrameTitle), QStringLiteral("FraValues"));
    auto *grid = new QGridLayout(FraValues);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(2);
    // qMax keeps a zero or negative rowsPerColumn from breaking after every box.
    const int rows = qMax(1, m_desc.rowsPerColumn);
    int row = 0, col = 0;
    bool first = true;
    for (const Box &b : m_desc.boxes) {
        // A new column starts when the rows are full or the box index is a column break. The first
        // box never breaks, so no empty column appears. col moves by 2 because each label and its
        // box take two grid columns.
        if (!first && (row >= rows || m_desc.columnBreaks.contains(b.index))) {
            row = 0;
            col += 2;
        }
        first = false;
        auto *label = named(new QLabel(b.label), QStringLiteral("LabText3_%1").arg(b.index));
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto *box = named(new QLineEdit(b.initial), QStringLiteral("Text3_%1").arg(b.index));
        grid->addWidget(label, row, col);
        grid->addWidget(box, row, col + 1);
        // Text3 and Text3Label are keyed by the description's box index, not by grid position, so
        // gaps in the indices leave no entries.
        Text3.insert(b.index, box);
        Text3Label.insert(b.index, label);
        ++row;
    }
    m_valueColumn->addWidget(FraValues);
}

void Power12Panel::buildRanges()
{
    auto *row = new QHBoxLayout;
    Text1 = named(new QLineEdit(m_desc.voltageText), QStringLiteral("Text1"));
    Text2 = named(new QLineEdit(m_desc.currentText), QStringLiteral("Text2"));
    for (QLineEdit *e : {Text1, Text2})
        sizeToText(e, widest::range);
    row->addWidget(new QLabel(QStringLiteral("电压量程:")));
    row->addWidget(Text1);
    row->addWidget(new QLabel(QStringLiteral("V")));
    row->addWidget(new QLabel(QStringLiteral("电流量程:")));
    row->addWidget(Text2);
    row->addWidget(new QLabel(QStringLiteral("A")));
    for (int i = 0; i < m_desc.unitLabels.size(); ++i)
        row->addWidget(named(new QLabel(m_desc.unitLabels[i]), QStringLiteral("LabUnit%1").arg(i)));
    row->addStretch(1);
    m_valueColumn->addLayout(row);
}

void Power12Panel::buildCommands()
{
    m_commandRow = new QHBoxLayout;
    if (m_desc.energyClear) {
        Command4 = named(new QPushButton(QStringLiteral("电量清零")), QStringLiteral("Command4"));
        connect(Command4, &QPushButton::clicked, this, &Power12Panel::Command4_Click);
        m_commandRow->addWidget(Command4);
    }
    if (m_desc.hideDebugButton || m_desc.rangeSwitch != RangeSwitchMode::None) {
        // When both are set, hideDebugButton wins, both for the caption and in Command5_Click,
        // though Text7 and the RangeSwitch are still built.
        Command5 = named(new QPushButton(m_desc.hideDebugButton ? QStringLiteral("隐藏调试窗口")
                                                                : QStringLiteral("量程切换")),
                         QStringLiteral("Command5"));
        connect(Command5, &QPushButton::clicked, this, &Power12Panel::Command5_Click);
        m_commandRow->addWidget(Command5);
        if (m_desc.rangeSwitch != RangeSwitchMode::None) {
            Text7 = named(new QLineEdit(QStringLiteral("1")), QStringLiteral("Text7"));
            sizeToText(Text7, QStringLiteral("0000"));
            m_commandRow->addWidget(Text7);
            // In Greyed mode Text7 is shown but no RangeSwitch is made and Command5 is disabled,
            // so Command5_Click does nothing.
            if (m_desc.rangeSwitch == RangeSwitchMode::Live)
                m_rangeSwitch = std::make_unique<RangeSwitch>(*this, Text7, Text2);
            else
                Command5->setEnabled(false);
        }
    }
    // A reset button takes Command8; in that case the relay buttons and Command11 are never built,
    // whatever `relays` says.
    if (m_desc.resetButton) {
        Command8 = named(new QPushButton(QStringLiteral("复位")), QStringLiteral("Command8"));
        connect(Command8, &QPushButton::clicked, this, &Power12Panel::Command8_Click);
        m_commandRow->addWidget(Command8);
    } else if (m_desc.relays != Relays::None) {
        Command8 = named(new QPushButton(relayCaption(1, true)), QStringLiteral("Command8"));
        Command11 = named(new QPushButton(relayCaption(2, true)), QStringLiteral("Command11"));
        m_commandRow->addWidget(Command8);
        m_commandRow->addWidget(Command11);
        // With Relays::Inert the two buttons are shown with no handler behind them.
        if (m_desc.relays == Relays::Toggle)
            m_relays = std::make_unique<RelayToggle>(*this, Command8, Command11);
    }
    m_commandRow->addStretch(1);
    m_valueColumn->addLayout(m_commandRow);
}

void Power12Panel::buildLists()
{
    // The automatic check replaces the test-point frames entirely. The early return leaves
    // Fraline, Fravolt and Fraphase null, and Lists::Empty only picks the check's empty lists.
    if (m_desc.autoDataCheck) {
        // The check's own box, lists and message line.
        m_check = new AutoDataCheckControls(m_desc.lists == Lists::Empty ? AutoDataCheckControls::Lists::Empty
                                                                         : AutoDataCheckControls::Lists::Standard,
                                            this);
        adoptCheckControls(*this, *m_check);
        Label7 = m_check->Label7;
        connect(CheAutodata, &QCheckBox::clicked, this, &Power12Panel::CheAutodata_Click);
        m_valueColumn->addWidget(m_check->group());
        m_valueColumn->addWidget(Text5);
        return;
    }
    if (m_desc.lists == Lists::None)
        return;
    // The test points, shown for the operator's notes: disabled, read by nothing.
    auto *row = new QHBoxLayout;
    // full is false only for Lists::NoPhase, which drops Fraphase and leaves the current and
    // voltage lists empty.
    const bool full = m_desc.lists != Lists::NoPhase;
    auto frame = [&](const QString &name, const QString &title, QComboBox *combo, bool percent) {
        auto *f = named(new QGroupBox(title), name);
        auto *h = new QHBoxLayout(f);
        h->addWidget(combo);
        if (percent)
            h->addWidget(new QLabel(QStringLiteral("%")));
        f->setEnabled(false);
        row->addWidget(f);
        return f;
    };
    ComCurren = pointList(QStringLiteral("ComCurren"), full ? currentPointItems() : QStringList{}, 6);
    Fraline = frame(QStringLiteral("Fraline"), QStringLiteral("电流线性点"), ComCurren, true);
    if (full) {
        Comphase = pointList(QStringLiteral("Comphase"), phasePointItems(), 0);
        Fraphase = frame(QStringLiteral("Fraphase"), QStringLiteral("相位角测试点"), Comphase, false);
    }
    ComVolt = pointList(QStringLiteral("ComVolt"), full ? voltagePointItems() : QStringList{}, 3);
    Fravolt = frame(QStringLiteral("Fravolt"), QStringLiteral("电压线性点"), ComVolt, true);
    row->addStretch(1);
    m_valueColumn->addLayout(row);
}

void Power12Panel::buildDebugFrame()
{
    if (m_desc.gainKit) {
        // The gain kit owns its own entry box and Comfzjz. Its callbacks read a Text3 box's text,
        // empty for an index with no box, and the current range (Text2) or the voltage range
        // (Text1).
        m_gainKit = new GainCalibrationKit(
            this, GainKitConfig{}, [this](int i) { return Text3.contains(i) ? Text3[i]->text() : QString(); },
            [this](bool current) { return current ? Text2->text() : Text1->text(); });
        checkoutsendtxt = m_gainKit->checkoutsendtxt;
    } else {
        checkoutsendtxt = named(new QLineEdit(m_desc.entryText), QStringLiteral("checkoutsendtxt"));
    }
    Txt_Phase = named(new QLineEdit(m_desc.phaseText), QStringLiteral("Txt_Phase"));
    sizeToText(checkoutsendtxt, widest::hexCommand);
    sizeToText(Txt_Phase, widest::word);
    Check_Phase = named(new QCheckBox(QStringLiteral("相位手动")), QStringLiteral("Check_Phase"));

    auto *entry = new QGridLayout;
    entry->addWidget(new QLabel(QStringLiteral("调试命令发送框:")), 0, 0);
    entry->addWidget(checkoutsendtxt, 0, 1);
    entry->addWidget(new QLabel(QStringLiteral("置初始相位值")), 1, 0);
    entry->addWidget(Txt_Phase, 1, 1);
    entry->addWidget(Check_Phase, 1, 2);
    entry->setColumnStretch(3, 1);

    auto *buttons = new QGridLayout;
    int i = 0;
    // Extra buttons follow the seven common ones in the same four-per-row grid; an eighth button
    // lands in row 1, column 3, and a ninth starts row 2.
    QList<NamedCaption> all = calibrationButtons();
    all += m_desc.extraCalibrationButtons;
    for (const NamedCaption &c : all) {
        QPushButton *b = nullptr;
        if (m_gainKit && c.name == QLatin1String("Comfzjz")) {
            b = m_gainKit->Comfzjz; // the kit's own single-channel command
            b->setText(c.caption);
        } else {
            b = named(new QPushButton(c.caption), c.name);
        }
        // Every calibration button starts disabled; only setModeControls turns any of them on.
        b->setEnabled(false);
        buttons->addWidget(b, i / 4, i % 4); // four to a row: a lower debug frame
        // Keyed by object name, so an extra button that repeats a name replaces the earlier one in
        // the map while both stay in the grid.
        m_extraButtons.insert(c.name, b);
        ++i;
    }
    // All seven names are always in calibrationButtons(), so these seven pointers are never null.
    comi = m_extraButtons.value(QStringLiteral("comi"));
    Comv = m_extraButtons.value(QStringLiteral("Comv"));
    comzbzj = m_extraButtons.value(QStringLiteral("comzbzj"));
    Command10 = m_extraButtons.value(QStringLiteral("Command10"));
    Comfzjz = m_extraButtons.value(QStringLiteral("Comfzjz"));
    Command7 = m_extraButtons.value(QStringLiteral("Command7"));
    ComPhaseAngle = m_extraButtons.value(QStringLiteral("ComPhaseAngle"));

    QVBoxLayout *debug = debugLayout();
    int at = 0;
    // Inserted at the top of debugLayout(), ahead of whatever PanelBase already put there.
    debug->insertLayout(at++, entry);
    debug->insertLayout(at++, buttons);
    if (m_gainKit) {
        m_gainKit->setPhaseButton(ComPhaseAngle);
        auto *codes = new QHBoxLayout;
        for (QPushButton *b : m_gainKit->codeButtons)
            codes->addWidget(b);
        codes->addWidget(m_gainKit->Com40);
        if (m_gainKit->ComN)
            codes->addWidget(m_gainKit->ComN);
        codes->addStretch(1);
        debug->insertLayout(at++, codes);
    }
    auto *picture = named(new QFrame, QStringLiteral("Picture1"));
    picture->setFrameShape(QFrame::Box);
    picture->setMinimumHeight(8);
    debug->insertWidget(at++, picture);

    // The channel buttons.
    if (m_desc.channelLayout) {
        channelSelector = new ChannelSelector(*m_desc.channelLayout, checkoutsendtxt, this);
        FraOrder = channelSelector->frame();
    } else {
        FraOrder = named(new QGroupBox(QStringLiteral("单路校准命令")), QStringLiteral("FraOrder"));
        auto *grid = new QGridLayout(FraOrder);
        int n = 0;
        for (const ChannelButton &c : m_desc.inertChannels) {
            grid->addWidget(named(new QPushButton(c.caption), c.name), n / 6, n % 6);
            ++n;
        }
    }
    FraOrder->setEnabled(false);
    if (m_desc.channelTooltips) {
        for (int n = 1; n <= 12; ++n) {
            // Channel 1 is tipped as A, channel 2 as B, and every other channel as C; names that
            // FraOrder lacks are skipped.
            const QString phase = n == 1 ? QStringLiteral("A") : n == 2 ? QStringLiteral("B") : QStringLiteral("C");
            if (auto *b = FraOrder->findChild<QPushButton *>(QStringLiteral("ComI%1").arg(n)))
                b->setToolTip(phase + QStringLiteral("相电流命令"));
            if (auto *b = FraOrder->findChild<QPushButton *>(QStringLiteral("ComV%1").arg(n)))
                b->setToolTip(phase + QStringLiteral("相电压命令"));
        }
    }

    m_debugArea = new QWidget(this); // the panel finds its buttons by name from now on
    m_debugArea->setObjectName(QStringLiteral("debugArea"));
    // The Beside placement stacks the channel buttons over the debug group; every other placement
    // puts them side by side.
    QBoxLayout *h = m_desc.debugPlacement == DebugPlacement::Beside ? static_cast<QBoxLayout *>(new QVBoxLayout(m_debugArea))
                                                                     : new QHBoxLayout(m_debugArea);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(FraOrder);
    h->addWidget(debugGroup(), 1);
    if (m_desc.debugPlacement == DebugPlacement::Greyed)
        debugGroup()->setEnabled(false);
    // BeyondEdge keeps the area out of every layout, as a plain child that finishLoad() positions.
    // Shown and Greyed add it to the value column, and Beside has already placed it in the side
    // column.
    if (m_desc.debugPlacement == DebugPlacement::BeyondEdge)
        m_debugArea->setParent(this); // placed below the window's edge by finishLoad()
    else if (m_desc.debugPlacement != DebugPlacement::Beside)
        m_valueColumn->addWidget(m_debugArea);

    // Captions that differ from the design texts.
    for (auto it = m_desc.captions.cbegin(); it != m_desc.captions.cend(); ++it) {
        if (auto *b = findChild<QAbstractButton *>(it.key()))
            b->setText(it.value());
    }
}

void Power12Panel::finishLoad()
{
    // formLoad() comes first. The module ranges then overwrite the design range texts, so the
    // sizing below starts from the module's values.
    formLoad(); // read mode: the poll and the stopwatch run
    if (m_check && m_desc.preselectPoints)
        m_check->preselect();
    if (m_desc.rangesFromModule) {
        Text1->setText(QString::number(M1().Voltage));
        Text2->setText(QString::number(M1().Current));
    }
    // The value boxes are as wide as the widest values the ranges give.
    followRanges(this, {Text1, Text2}, [this] {
        sizeForRanges(m_desc, Text3, numericValue(Text1->text()), numericValue(Text2->text()));
    });
    adjustSize();
    // adjustSize() ran first, so height() excludes the debug area. Moving the area to that height
    // and capping the window's height keeps it out of sight.
    if (m_desc.debugPlacement == DebugPlacement::BeyondEdge) {
        // Out of sight below the lower edge, still in the tab order.
        m_debugArea->resize(m_debugArea->sizeHint());
        m_debugArea->move(0, height());
        m_debugArea->show();
        setMaximumHeight(height());
    }
}

QWidget *Power12Panel::control(const QString &name) const
{
    // "FraOrder" gives the channel frame; any other name gives a calibration button by object
    // name, or null if there is none.
    if (name == QLatin1String("FraOrder"))
        return FraOrder;
    return m_extraButtons.value(name);
}

void Power12Panel::setModeControls(bool debug)
{
    // A button is enabled only in debug mode and only if it is named in debugEnables, so returning
    // to read mode disables them all. The automatic check works the other way: it is usable only
    // in read mode.
    for (auto it = m_extraButtons.cbegin(); it != m_extraButtons.cend(); ++it)
        it.value()->setEnabled(debug && m_desc.debugEnables.contains(it.key()));
    FraOrder->setEnabled(debug && m_desc.debugEnables.contains(QStringLiteral("FraOrder")));
    if (CheAutodata)
        CheAutodata->setEnabled(!debug);
}

bool Power12Panel::autoCheckTicked() const
{
    return m_check && m_check->ticked();
}

void Power12Panel::CheAutodata_Click()
{
    if (m_check)
        m_check->CheAutodata_Click();
}

// --- the poll ---

void Power12Panel::showValue(const Value &value, const ValueText &text)
{
    QLineEdit *box = Text3.value(value.box);
    // A value whose box index has no Text3 box is dropped. When setsBlack is false the box keeps
    // its colour.
    if (!box)
        return;
    box->setText(text.text);
    if (text.setsBlack)
        setTextColour(box, Qt::black);
}

void Power12Panel::writeBlock(int index, bool energies, bool others)
{
    const Block &block = m_desc.blocks.at(index);
    const QByteArray &data = m_data.at(index);
    if (data.isEmpty())
        return; // nothing is decoded from bytes that never came
    const QString model = M1().ModelCode;
    for (const Value &v : block.values) {
        // The energies and others flags pick which kinds are written, so energies can be written
        // on their own, as energiesEveryTick needs, without touching the other boxes.
        if (isEnergy(v) ? !energies : !others)
            continue;
        // A value tied to a model is written only when ModelCode matches it exactly.
        if (!v.model.isEmpty() && v.model != model)
            continue;
        // The range boxes are read afresh for every value.
        if (const auto text = decodeValue(v, block, data, numericValue(Text1->text()), numericValue(Text2->text())))
            showValue(v, *text);
    }
}

void Power12Panel::Timer1_Timer()
{
    if (m_desc.clearsDebugBoxEachTick)
        setDebugText(QString());
    if (Text5)
        Text5->clear();
    std::uint8_t address = 0;
    // Without an address no request is sent, and the block goes on with a default-constructed
    // Reply.
    const bool haveAddress = M1().address(&address);
    for (int i = 0; i < m_desc.blocks.size(); ++i) {
        const Block &block = m_desc.blocks.at(i);
        // A pause that livePause cuts short ends the whole tick, and the rest of the tick is
        // skipped.
        if (block.pauseBeforeMs > 0 && !livePause(block.pauseBeforeMs))
            return;
        // Debug mode selected during the tick: no further read.
        if (debugMode())
            return;
        Reply reply;
        if (haveAddress) {
            const QByteArray request = readHoldingFrame(address, block.start, block.count);
            reply = exchange(Exchange::exact(request, block.expectedBytes(), block.timeoutMs));
            // A cancelled exchange, or the panel closing, ends the tick without serveRequests().
            if (reply.status == ReplyStatus::Cancelled || closing())
                return;
        }
        // Only a good reply of the block (exact length, checked) is stored.
        const bool good = reply.good();
        // Only the register data is kept: the three header bytes are dropped along with the check
        // bytes after the data. With 73 registers the 151-byte reply leaves 146 data bytes.
        if (good)
            m_data[i] = reply.bytes.mid(3, 2 * block.count);
        // This runs before the good-reply test, so the energies follow the range boxes even on a
        // failed read, from the data stored last time, if there is any.
        if (m_desc.energiesEveryTick)
            writeBlock(i, true, false); // the range boxes as they are now
        // A failed read keeps the earlier good data in m_data and moves on to the next block.
        if (!good) {
            setDebugText(pollErrorText);
            increment(LabErr);
            continue;
        }
        // When the energies were already written above, they are left out here so they are not
        // decoded twice.
        const bool energies = !m_desc.energiesEveryTick;
        // Only block 0 goes to the automatic check; its non-energy values are left for
        // AutoDataCheck to write.
        if (i == 0 && autoCheckTicked()) {
            writeBlock(i, energies, false);
            runAutoCheck(m_data.at(i));
        } else {
            writeBlock(i, energies, true);
        }
        switch (block.counter) {
        case GoodCounter::LabTX:
            increment(LabTX);
            break;
        case GoodCounter::Labtx1:
            increment(Labtx1);
            break;
        case GoodCounter::None:
            break;
        }
    }
    // Pending relay toggles are served only after every block has been read and only while the
    // panel is not closing.
    if (!closing())
        serveRequests();
}

void Power12Panel::runAutoCheck(const QByteArray &data)
{
    // The check's own layout in the first boxes instead of the ordinary decode.
    AutoCheckTarget target;
    // Text3.value returns nullptr for an index with no box.
    target.box = [this](int i) { return Text3.value(i, nullptr); };
    target.Text1 = Text1;
    target.Text2 = Text2;
    target.useControls(*m_check);
    target.report = [this](const QString &line) { appendBoundedLine(Text4, line); };
    AutoDataCheck(m_desc.checkLayout, data, target);
}

void Power12Panel::serveRequests()
{
    if (m_relays)
        m_relays->serve();
}

// --- commands ---

void Power12Panel::Command4_Click()
{
    // Without an energy-clear variant this does nothing; the variant is copied into the lambda
    // that runCommand runs.
    if (!m_desc.energyClear)
        return;
    const EnergyClearVariant variant = *m_desc.energyClear;
    runCommand([this, variant] { runEnergyClear(*this, variant); });
}

void Power12Panel::Command5_Click()
{
    // With hideDebugButton set, Command5 only shows and hides the debug area; otherwise it runs
    // the range switch when one exists.
    if (m_desc.hideDebugButton) {
        hideDebugArea();
        return;
    }
    if (m_rangeSwitch)
        runCommand([this] { m_rangeSwitch->click(); });
}

void Power12Panel::hideDebugArea()
{
    // Hides and shows this panel's own debug area; nothing is sent.
    if (Command5->text() == QStringLiteral("隐藏调试窗口")) {
        Command5->setText(QStringLiteral("打开调试窗口"));
        m_debugArea->hide();
    } else {
        m_debugArea->show();
        Command5->setText(QStringLiteral("隐藏调试窗口"));
    }
    adjustSize();
}

void Power12Panel::Command8_Click()
{
    // Only the reset variant of Command8 does anything here; the relay buttons are handled through
    // RelayToggle.
    if (m_desc.resetButton)
        runCommand([this] { runModuleReset(*this); });
}

} // namespace xw::power12
