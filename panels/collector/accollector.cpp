/*
 * Builds and runs one AC collector panel whose layout, value boxes, read blocks and calibration
 * commands all come from the AcConfig chosen by its AcPanel. The constructor lays out the value
 * grid, the range row, the optional buttons, the debug controls and the channel selector, then
 * loads the mode and any preset ranges. Timer1_Timer polls two holding-register blocks through
 * readBlock, which decodes each good reply into the Text3 boxes at the current ranges. Button
 * handlers hand their work to runCommand, and the calibration routines build their frames and
 * echoes for runCalibration. registerAcCollectorPanels makes each variant constructible by its
 * model code.
 */
#include "panels/collector/accollector.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSet>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "bus/bus.h"
#include "bus/frame.h"
#include "panels/common/calkit.h"
#include "panels/common/energyclear.h"
#include "panels/common/formwidgets.h"
#include "panels/common/numbers.h"
#include "panels/common/panelregistry.h"
#include "platform/namedwidget.h"
#include "platform/paneltimer.h"
#include "bus/module1.h"

namespace xw {

namespace {

// The hint is shown read-only in Text3[0] beside the range boxes, and its text also sets that
// box's width.
const QString kHint = QStringLiteral("根据产品标签在量程框中输入实际量程值");

// The two trailer bytes as "00 00".
QString trailerText()
{
    // Both bytes of calibrationTrailer() are read, so it must give at least two; each is formatted
    // through hex2.
    const QByteArray tr = calibrationTrailer();
    return hex2(std::uint8_t(tr.at(0))) + QLatin1Char(' ') + hex2(std::uint8_t(tr.at(1)));
}

} // namespace

AcCollector::AcCollector(AcPanel which, QWidget *parent)
    : PanelBase(acConfig(which).panel, parent), m_config(acConfig(which))
{
    setWindowTitle(m_config.caption);

    // --- values, ranges and the value-side buttons ---
    auto *values = new QGroupBox(this);
    values->setObjectName(QStringLiteral("FraValues"));
    auto *valuesLayout = new QVBoxLayout(values);
    auto *grid = new QWidget(values);
    // buildValues fills Text3[1] and up before the range row, which then puts the hint in
    // Text3[0].
    buildValues(grid);
    valuesLayout->addWidget(grid);
    if (m_config.harmonicNote) {
        Label4 = namedWidget<QLabel>(QStringLiteral("Label4"), QStringLiteral("以上测量的谐波为每个通道的谐波总含量"), values);
        valuesLayout->addWidget(Label4);
    }

    auto *rangeRow = new QHBoxLayout;
    Text3[0] = namedWidget<QLineEdit>(QStringLiteral("Text3_0"), kHint, values);
    Text3[0]->setReadOnly(true);
    sizeToText(Text3[0], kHint);
    Text3[0]->setVisible(m_config.hintShown);
    // Stretch factor 2 lets the hint take the row's spare width ahead of the range labels and
    // boxes.
    rangeRow->addWidget(Text3[0], 2);
    for (int i = 0; i < 2; ++i) {
        Label3[i] = namedWidget<QLabel>(QStringLiteral("Label3_%1").arg(i),
                              i == 0 ? m_config.rangeLabelA : m_config.rangeLabelB, values);
        // Both range boxes start at 10000 unless presetRanges later overwrites them with the
        // selected module's ranges.
        Text1[i] = namedWidget<QLineEdit>(QStringLiteral("Text1_%1").arg(i), QStringLiteral("10000"), values);
        sizeToText(Text1[i], widest::range);
        rangeRow->addWidget(Label3[i]);
        rangeRow->addWidget(Text1[i]);
    }
    valuesLayout->addLayout(rangeRow);

    auto *buttonRow = new QHBoxLayout;
    if (m_config.regroupBox) {
        Check2 = new QCheckBox(QStringLiteral("QABY4H勾选"), values);
        Check2->setObjectName(QStringLiteral("Check2"));
        connect(Check2, &QCheckBox::clicked, this, &AcCollector::Check2_Click);
        buttonRow->addWidget(Check2);
    }
    // Energy clear gets its button here only when it works outside debug mode; a debug-only clear
    // is added among the debug buttons in buildDebugControls instead.
    if (m_config.hasEnergyClear && !m_config.energyClearDebugOnly) {
        Command5 = namedWidget<QPushButton>(QStringLiteral("Command5"), QStringLiteral("电量清零"), values);
        buttonRow->addWidget(Command5);
    }
    if (m_config.debugUsable) {
        Command4 = namedWidget<QPushButton>(QStringLiteral("Command4"), kPortCloseCaption, values);
        buttonRow->addWidget(Command4);
        m_portToggle = new PortToggle(Command4, PortToggleVariant::Plain, this);
    }
    buttonRow->addStretch(1);
    valuesLayout->addLayout(buttonRow);
    // --- the debug frame's own controls ---
    buildDebugControls();
    // This is connected after buildDebugControls, which may create Command5 in the debug box
    // instead, so whichever button exists gets the handler.
    if (Command5)
        connect(Command5, &QPushButton::clicked, this, &AcCollector::Command5_Click);

    // --- the window: values, commons and channel buttons on the left, the
    // debug frame beside them, so the window stays low ---
    auto *main = new QHBoxLayout(this);
    auto *left = new QVBoxLayout;
    left->addWidget(values);
    auto *commons = new QHBoxLayout;
    commons->addWidget(countersGroup());
    commons->addWidget(stopwatchGroup());
    commons->addWidget(switchGroup());
    left->addLayout(commons);
    // FraOrder, Frame4 and Frame5 exist only because buildDebugControls ran above; Frame4 and
    // Frame5 stay null outside the two linear-point panels, hence the test.
    left->addWidget(FraOrder);
    if (Frame4) {
        auto *linear = new QHBoxLayout;
        linear->addWidget(Frame4);
        linear->addWidget(Frame5);
        left->addLayout(linear);
    }
    left->addStretch(1);
    main->addLayout(left);
    // Stretch 1 gives the debug group the width the left column does not need.
    main->addWidget(debugGroup(), 1);

    // --- load: read mode, stopwatch, then the ranges of the selected module ---
    formLoad();
    // Ranges come from Module1 only for panels whose config asks for it; the others keep the 10000
    // defaults.
    if (m_config.presetRanges) {
        Text1[0]->setText(QString::number(M1().Voltage));
        Text1[1]->setText(QString::number(M1().Current));
    }
    // The value boxes are as wide as the widest values the ranges give.
    followRanges(this, {Text1[0], Text1[1]}, [this] {
        // This runs again on each range change: every value box Text3[1] and up that exists is
        // resized for the widest texts acWidestTexts gives at the new ranges, and the hint in
        // Text3[0] is left out.
        QMap<int, QLineEdit *> boxes;
        for (int box = 1; box < int(Text3.size()); ++box)
            if (Text3[box])
                boxes.insert(box, Text3[box]);
        sizeValueBoxes(boxes, acWidestTexts(m_config, rangeA(), rangeB()));
    });
}

AcCollector::~AcCollector() = default;

void AcCollector::buildValues(QWidget *host)
{
    auto *grid = new QGridLayout(host);
    grid->setContentsMargins(0, 0, 0, 0);
    // Boxes that show an energy value are sized for the wider energy text, the rest for a reading.
    QSet<int> energies;
    for (const AcValue &v : m_config.values)
        if (v.kind == AcKind::Energy)
            energies.insert(v.box);
    for (const int box : m_config.boxes) {
        // Non-positive box numbers are skipped, so Text3[0] stays free for the hint.
        if (box <= 0)
            continue;
        Text3[box] = namedWidget<QLineEdit>(QStringLiteral("Text3_%1").arg(box), QString(), host);
        sizeToText(Text3[box], energies.contains(box) ? QStringList{widest::energy} : widest::reading);
    }
    int row = 0;
    for (const QList<int> &cells : m_config.rows) {
        int column = 0;
        for (const int box : cells) {
            if (box > 0 && Text3[box]) {
                auto *label = namedWidget<QLabel>(QStringLiteral("LabText3_%1").arg(box), m_config.labels.value(box), host);
                label->setBuddy(Text3[box]);
                grid->addWidget(label, row, column);
                grid->addWidget(Text3[box], row, column + 1);
            }
            // The column advances by two even for an empty cell (box 0 or no box), so later cells
            // keep their grid place: e.g. row {1, 0, 3} puts box 3's label in column 4.
            column += 2;
        }
        ++row;
    }
}

void AcCollector::buildDebugControls()
{
    // harmonic24 picks the seven-button set; every other panel gets three buttons.
    const bool harmonic24 = m_config.id == AcPanel::DQAFI3F;
    QWidget *host = Frame3;
    auto *box = new QWidget(host);
    box->setObjectName(QStringLiteral("DebugControls"));
    auto *layout = new QGridLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);

    Label9 = namedWidget<QLabel>(QStringLiteral("Label9"), QStringLiteral("调试命令发送框:"), box);
    checkoutsendtxt = namedWidget<QLineEdit>(QStringLiteral("checkoutsendtxt"), QStringLiteral("1"), box);
    layout->addWidget(Label9, 0, 0);
    layout->addWidget(checkoutsendtxt, 0, 1);
    auto *phaseCaption = namedWidget<QLabel>(QString(), QStringLiteral("置初始相位值"), box);
    Txt_Phase = namedWidget<QLineEdit>(QStringLiteral("Txt_Phase"), QStringLiteral("20"), box);
    sizeToText(checkoutsendtxt, widest::hexCommand);
    sizeToText(Txt_Phase, widest::word);
    Check_Phase = new QCheckBox(QStringLiteral("相位手动"), box);
    Check_Phase->setObjectName(QStringLiteral("Check_Phase"));
    layout->addWidget(phaseCaption, 1, 0);
    layout->addWidget(Txt_Phase, 1, 1);
    layout->addWidget(Check_Phase, 1, 2);

    QList<QPushButton *> buttons;
    if (harmonic24) {
        comi = namedWidget<QPushButton>(QStringLiteral("comi"), QStringLiteral("零点调试1"), box);
        Comv = namedWidget<QPushButton>(QStringLiteral("Comv"), QStringLiteral("额定置初值(不保存)"), box);
        Command11 = namedWidget<QPushButton>(QStringLiteral("Command11"), QStringLiteral("所有额定值校正"), box);
        comzbzj = namedWidget<QPushButton>(QStringLiteral("comzbzj"), QStringLiteral("额定值校正1-12路"), box);
        Command10 = namedWidget<QPushButton>(QStringLiteral("Command10"), QStringLiteral("额定值校正13-24路"), box);
        Comfzjz = namedWidget<QPushButton>(QStringLiteral("Comfzjz"), QStringLiteral("单路校正"), box);
        Command7 = namedWidget<QPushButton>(QStringLiteral("Command7"), QStringLiteral("置初始相位值"), box);
        buttons << comi << Comv << Command11 << comzbzj << Command10 << Comfzjz << Command7;
    } else {
        Comv = namedWidget<QPushButton>(QStringLiteral("Comv"), QStringLiteral("置初始相位值(不保存)"), box);
        comzbzj = namedWidget<QPushButton>(QStringLiteral("comzbzj"), QStringLiteral("所有额定值校正"), box);
        Comfzjz = namedWidget<QPushButton>(QStringLiteral("Comfzjz"), QStringLiteral("单路校正"), box);
        buttons << Comv << comzbzj << Comfzjz;
        connect(Comv, &QPushButton::clicked, this, &AcCollector::Comv_Click);
        connect(comzbzj, &QPushButton::clicked, this, &AcCollector::comzbzj_Click);
        connect(Comfzjz, &QPushButton::clicked, this, &AcCollector::Comfzjz_Click);
    }
    ComPhaseAngle = namedWidget<QPushButton>(QStringLiteral("ComPhaseAngle"), QStringLiteral("相位调试"), box);
    ComPhaseAngle->setEnabled(false);
    buttons << ComPhaseAngle;
    if (m_config.hasEnergyClear && m_config.energyClearDebugOnly) {
        Command5 = namedWidget<QPushButton>(QStringLiteral("Command5"), QStringLiteral("电量清零"), box);
        buttons << Command5;
    }
    for (int i = 0; i < buttons.size(); ++i)
        layout->addWidget(buttons[i], 2 + i / 3, i % 3);

    debugLayout()->addWidget(box);

    // FraOrder is the selector's frame, so it exists only from here on.
    m_selector = new ChannelSelector(m_config.channels, checkoutsendtxt, this);
    FraOrder = m_selector->frame();
    if (m_config.channels == ChannelLayout::Sixteen) {
        // On the 16-input panel the first twelve buttons carry their numbers.
        for (int n = 1; n <= 12; ++n)
            if (QPushButton *b = m_selector->button(QStringLiteral("ComV%1").arg(n)))
                b->setText(QString::number(n));
    }

    if (m_config.id == AcPanel::DQAFI3F || m_config.id == AcPanel::DQAFA1) {
        Frame4 = new QGroupBox(QStringLiteral("电流线性点"), this);
        Frame4->setObjectName(QStringLiteral("Frame4"));
        Frame5 = new QGroupBox(QStringLiteral("电压线性点"), this);
        Frame5->setObjectName(QStringLiteral("Frame5"));
        Combo1 = new QComboBox(Frame4);
        Combo1->setObjectName(QStringLiteral("Combo1"));
        Combo2 = new QComboBox(Frame5);
        Combo2->setObjectName(QStringLiteral("Combo2"));
        for (auto [frame, combo] : {std::pair{Frame4, Combo1}, std::pair{Frame5, Combo2}}) {
            auto *l = new QHBoxLayout(frame);
            l->addWidget(combo);
            l->addWidget(new QLabel(QStringLiteral("%"), frame));
            frame->setEnabled(false);
        }
    }

    if (!m_config.debugUsable) {
        // Shown for the layout's sake; nothing makes them usable.
        for (QPushButton *b : buttons)
            b->setEnabled(false);
        FraOrder->setEnabled(false);
    }
}

double AcCollector::rangeA() const
{
    // The box text is parsed each time it is asked for, so an edited range applies at the next
    // decode or resize.
    return numericValue(Text1[0]->text());
}

double AcCollector::rangeB() const
{
    return numericValue(Text1[1]->text());
}

void AcCollector::setModeControls(bool debug)
{
    if (!m_config.debugUsable)
        debug = false; // the read-only panel never enables its calibration controls
    // The list may hold nulls, e.g. Command4 on a panel without debugUsable, so each entry is
    // tested.
    for (QWidget *w : {static_cast<QWidget *>(Comv), static_cast<QWidget *>(Comfzjz),
                       static_cast<QWidget *>(comzbzj), static_cast<QWidget *>(FraOrder),
                       static_cast<QWidget *>(Command4)}) {
        if (w)
            w->setEnabled(debug);
    }
    // A clear that works outside debug mode stays enabled in both modes.
    if (Command5 && m_config.energyClearDebugOnly)
        Command5->setEnabled(debug);
}

void AcCollector::Check2_Click()
{
    // Only the labels change here; readBlock passes the box's state to acDecode at each read, so
    // the next poll follows it.
    if (Check2->isChecked()) {
        Label3[0]->setText(QStringLiteral("1,5路量程"));
        Label3[1]->setText(QStringLiteral("2-4,6-8路量程"));
    } else {
        Label3[0]->setText(QStringLiteral("1-4路量程"));
        Label3[1]->setText(QStringLiteral("5-8路量程"));
    }
}

// ---------------------------------------------------------------------------
// The poll

bool AcCollector::readBlock(const AcBlock &block)
{
    std::uint8_t address = 0;
    Reply reply;
    if (M1().address(&address)) {
        Exchange ex = Exchange::exact(readHoldingFrame(address, block.start, block.count),
                                      block.replyLength(), 1000);
        // AtLeast ends the wait as soon as replyLength bytes have come; the judgement stays the
        // one Exchange::exact set.
        ex.test = CountTest::AtLeast;
        reply = exchange(ex);
    } else {
        reply.status = ReplyStatus::WriteFailed; // no frame can be built
    }
    // False tells the caller to stop: a cancelled exchange or a closing window must not touch the
    // boxes.
    if (reply.status == ReplyStatus::Cancelled || closing())
        return false;
    if (reply.good()) {
        const QHash<int, QString> texts = acDecode(m_config, block, reply.bytes, rangeA(), rangeB(),
                                                   Check2 && Check2->isChecked());
        // Each decoded text goes to its Text3 box; keys with no box are dropped.
        for (auto it = texts.cbegin(); it != texts.cend(); ++it)
            if (QLineEdit *box = Text3[it.key()])
                box->setText(it.value());
        increment(LabTX);
    } else {
        // A failed read shows the block's own errorText and counts in LabErr.
        setDebugText(block.errorText);
        increment(LabErr);
    }
    return true;
}

void AcCollector::Timer1_Timer()
{
    // Runs only when no command of this panel runs or waits (PanelBase).
    QPointer<AcCollector> self(this);
    // A false readBlock (cancelled or closing) skips the second block too.
    if (!readBlock(m_config.readA) || !self)
        return;
    // The module needs a short rest between the two reads; the window stays
    // live meanwhile. Debug mode chosen meanwhile stops the poll: no further read.
    if (!livePause(50) || !self || debugMode())
        return;
    // The second block's result is ignored; the next tick starts again from readA.
    readBlock(m_config.readB);
}

// ---------------------------------------------------------------------------
// Commands

void AcCollector::Command5_Click()
{
    // The question comes at once, and the poll goes on while it is shown; only
    // the exchange waits for a running one of this panel to end.
    std::uint8_t address = 0;
    // An address outside 0..255 ends the click with no question and no frame.
    if (!M1().address(&address))
        return;
    // On a closed port nothing is asked: the clear says so and sends nothing.
    if (energyClearRecipe(m_config.energyClear).confirm && Bus::instance().port().portOpen()) {
        QPointer<AcCollector> self(this);
        // The poll goes on while the question is shown, so the window may close meanwhile; self
        // and closing() are checked before going on.
        const bool ok = ratedConfirm(this);
        if (!self || closing() || !ok)
            return;
    }
    runCommand([this] { runEnergyClear(*this, m_config.energyClear, true); });
}

void AcCollector::Comv_Click()
{
    // Each button only queues its routine through runCommand; the routine itself reads the address
    // and asks any question.
    runCommand([this] { presetInitialValues(); });
}

void AcCollector::comzbzj_Click()
{
    runCommand([this] { ratedCalibrate(); });
}

void AcCollector::Comfzjz_Click()
{
    runCommand([this] { channelCalibrate(); });
}

void AcCollector::presetInitialValues()
{
    // This awaits 30 bytes for up to 16 s, sets the count (CountRule::Set) and dumps the 30 bytes
    // with BlankSide::After.
    std::uint8_t address = 0;
    if (!M1().address(&address))
        return;
    // Fewer than two bytes: the handler stops with its echo.
    runCalibration(*this, {.frame = presetInitialValuesFrame(address),
                           .echo = addressEcho(address, QStringLiteral(" CE 1A 30 ") + trailerText()
                                                            + QStringLiteral(" =>")),
                           .expected = 30,
                           .timeoutMs = 16000,
                           .minReply = MinReply::TwoBytes,
                           .dumpLength = 30,
                           .side = BlankSide::After,
                           .count = CountRule::Set});
}

void AcCollector::ratedCalibrate()
{
    std::uint8_t address = 0;
    if (!M1().address(&address))
        return;
    // The rated calibration is confirmed before anything is sent; a refusal ends here.
    if (!ratedConfirm(this))
        return;
    QPointer<AcCollector> self(this);
    // Fewer than two bytes: the handler stops with its echo.
    const Reply reply = runCalibration(
        *this, {.frame = ratedCalibrateFrame(address),
                .echo = addressEcho(address, QStringLiteral("01 CE 1A 31 ") + trailerText() + QStringLiteral(" =>")),
                .expected = m_config.ratedExpected,
                .timeoutMs = 16000,
                .minReply = MinReply::TwoBytes,
                .dumpLength = 0, // the dump with its group markers is appended below
                .side = BlankSide::Before,
                .count = CountRule::Add});
    // Only a good reply is dumped, grouped by the config's markers over ratedExpected bytes; the
    // text is kept in aa and appended to the debug text.
    if (!self || closing() || !reply.good())
        return;
    aa = acRatedDump(reply.bytes, m_config.ratedExpected, m_config.ratedMarkers);
    appendDebug(aa);
}

void AcCollector::channelCalibrate()
{
    std::uint8_t address = 0;
    if (!M1().address(&address))
        return;
    // The raw text, not the rounded channel, goes into the echo, so the echo shows what was typed.
    const QString text = checkoutsendtxt->text();
    // Checked after rounding, so "24.6" is not sent as channel 25.
    const std::optional<int> channel = checkedChannel(text, 0, 24, this);
    // No channel means checkedChannel refused the text for the range 0..24, and nothing is sent.
    if (!channel)
        return;
    // Fewer than two bytes: the handler stops with its echo.
    runCalibration(*this, {.frame = channelCalibrateFrame(address, std::uint8_t(*channel)),
                           .echo = addressEcho(address, QStringLiteral(" 1A  =>") + text),
                           .expected = 4,
                           .timeoutMs = 16000,
                           .minReply = MinReply::TwoBytes,
                           .dumpLength = 4,
                           .side = BlankSide::Before,
                           .count = CountRule::Add});
}

// ---------------------------------------------------------------------------

void registerAcCollectorPanels()
{
    // Each model code maps to a factory that builds a fresh AcCollector of that variant; all four
    // share this class.
    PanelRegistry &registry = PanelRegistry::instance();
    registry.add(QStringLiteral("DQADE3"), [] { return new AcCollector(AcPanel::DQADE3); });
    registry.add(QStringLiteral("DQAFA3"), [] { return new AcCollector(AcPanel::DQAFA3); });
    registry.add(QStringLiteral("DQAFI3F"), [] { return new AcCollector(AcPanel::DQAFI3F); });
    registry.add(QStringLiteral("DQAFA1"), [] { return new AcCollector(AcPanel::DQAFA1); });
}

} // namespace xw
