/*
 * Builds the controls every panel shares from the panel's commons profile: the read/debug switch,
 * the stopwatch, the communication counters and the debug box. It places them at load and drives
 * the poll timer Timer1 and the stopwatch timer Timer2. Poll ticks pass through onPollTimer, which
 * skips a tick while a handler, a queued command, an exchange or the bus is busy. User commands
 * queue through runCommand and run one at a time, after the running handler returns. Closing sets
 * m_closing, after which commands and loads are dropped and exchanges answer Cancelled. PollPause
 * stops the poll for the life of a command and restores it unless the mode changed meanwhile.
 */
#include "panels/common/panelbase.h"

#include <QPointer>

#include <QBoxLayout>
#include <QCheckBox>
#include <QCloseEvent>
#include <QEventLoop>
#include <QTimer>
#include <utility>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextCursor>

#include "panels/common/formwidgets.h"
#include "panels/common/identitywrites.h"
#include "panels/common/numbers.h"
#include "panels/common/portguard.h"
#include "platform/dialogs.h"
#include "platform/screenfit.h"
#include "platform/windowgate.h"

namespace xw {

namespace {

// Lays the widgets out left to right without margins; the trailing stretch keeps them at the left
// when the row is wider than they need.
QHBoxLayout *row(std::initializer_list<QWidget *> widgets, bool stretch = true)
{
    auto *h = new QHBoxLayout;
    h->setContentsMargins(0, 0, 0, 0);
    for (QWidget *w : widgets)
        h->addWidget(w);
    if (stretch)
        h->addStretch(1);
    return h;
}

// A panel without a stored profile gets a default-constructed one carrying only its name, so every
// build step below follows the profile's defaults.
CommonsProfile profileFor(const QString &panel)
{
    if (const CommonsProfile *p = CommonsProfile::find(panel))
        return *p;
    CommonsProfile p;
    p.panel = panel;
    return p;
}

} // namespace

// The build order matters: buildCounters adds sets C, D and E into m_debugLayout, which
// buildDebugBox creates. The groups get no parent here; placeCommons puts the ones the panel has
// not placed itself at load.
PanelBase::PanelBase(const QString &panel, QWidget *parent)
    : QWidget(parent), m_profile(profileFor(panel))
{
    setObjectName(panel);
    setAttribute(Qt::WA_DeleteOnClose, false); // deletion is ours (closeEvent)

    Timer1 = new PanelTimer(m_profile.pollMs, false, this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    connect(Timer1, &PanelTimer::timeout, this, &PanelBase::onPollTimer);
    Timer2 = new PanelTimer(1000, false, this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    connect(Timer2, &PanelTimer::timeout, this, &PanelBase::Timer2_Timer);

    buildStopwatch();
    buildDebugBox();
    buildCounters();
    buildSwitch();

    // The main window stays disabled while a panel is open.
    WindowGate::instance().hold(this);
    // Every panel opens centred on its screen, by the size it shows at, and
    // scrolls where it is larger than the screen.
    centreOnScreen(this);
}

// allowOwner runs only after closeEvent has called cancelOwner for this panel.
PanelBase::~PanelBase()
{
    if (m_closing)
        Bus::instance().allowOwner(this);
    // Groups the panel never placed have no parent to delete them.
    for (QWidget *g : {m_stopwatchGroup, m_countersGroup, static_cast<QWidget *>(Frame3), m_switchGroup}) {
        // Groups already in a layout are deleted by their parent widget, so only the parentless
        // ones are deleted here, and none twice.
        if (g && !g->parentWidget())
            delete g;
    }
}

// --- building the commons ---

void PanelBase::buildStopwatch()
{
    // The group exists in every profile so stopwatchGroup() always returns a widget. With
    // StopwatchMode::None it stays empty and hidden, and Frame2, Label20, Command1, Check1 and
    // Text6 stay null, which the handlers check before use.
    m_stopwatchGroup = new QWidget;
    m_stopwatchGroup->setObjectName(QStringLiteral("commonsStopwatch"));
    auto *outer = new QVBoxLayout(m_stopwatchGroup);
    outer->setContentsMargins(0, 0, 0, 0);

    if (m_profile.stopwatch == StopwatchMode::None) {
        m_stopwatchGroup->hide();
        return;
    }

    Frame2 = named(new QGroupBox(QStringLiteral("定时器")), "Frame2");
    Label19 = named(plainLabel(QStringLiteral("累积时间:")), "Label19");
    Label20 = named(plainLabel(QString()), "Label20");
    // Reserves the width of two-digit hours, minutes and seconds in the form Timer2_Timer writes,
    // plus 4 pixels, so the label does not widen as the count grows.
    Label20->setMinimumWidth(Label20->fontMetrics().horizontalAdvance(QStringLiteral(" 00: 00: 00")) + 4);
    Command1 = named(new QPushButton(QStringLiteral("重新计时")), "Command1");
    Command3 = named(new QPushButton(QStringLiteral("停止计时")), "Command3");
    Check1 = named(new QCheckBox(QStringLiteral("发送周期")), "Check1");
    Text6 = named(new QLineEdit(QStringLiteral("200")), "Text6");
    sizeToText(Text6, widest::word); // milliseconds, 0 to 65535
    Label21 = named(plainLabel(QStringLiteral("毫秒")), "Label21");

    connect(Command1, &QPushButton::clicked, this, &PanelBase::Command1_Click);
    connect(Command3, &QPushButton::clicked, this, &PanelBase::Command3_Click);
    // toggled fires on both ticking and unticking, so Check1_Click runs on each change.
    connect(Check1, &QCheckBox::toggled, this, [this] { Check1_Click(); });

    auto *frameLayout = new QVBoxLayout(Frame2);
    frameLayout->addLayout(row({Label19, Label20}));

    auto *buttons = row({Command1, Command3});
    auto *pollWidget = new QWidget;
    pollWidget->setObjectName(QStringLiteral("commonsPollPeriod"));
    auto *pollLayout = row({Check1, Text6, Label21});
    pollWidget->setLayout(pollLayout);
    if (m_profile.pollPeriod == PollPeriodMode::Hidden)
        pollWidget->hide();

    // In Hidden mode the frame is fully built and laid out but its group is hidden, so the
    // controls exist and their handlers still work.
    if (m_profile.stopwatch == StopwatchMode::Shown || m_profile.stopwatch == StopwatchMode::Hidden) {
        frameLayout->addLayout(buttons);
        frameLayout->addWidget(pollWidget);
        outer->addWidget(Frame2);
        if (m_profile.stopwatch == StopwatchMode::Hidden)
            m_stopwatchGroup->hide();
    } else { // ButtonsOnly: the frame with the display is not shown
        // ButtonsOnly keeps Frame2 in the layout but hidden, and places the button row and the
        // poll-period row directly in the group.
        outer->addWidget(Frame2);
        Frame2->hide();
        outer->addLayout(buttons);
        outer->addWidget(pollWidget);
    }
}

void PanelBase::buildDebugBox()
{
    Frame3 = named(new QGroupBox(QStringLiteral("调试框")), "Frame3");
    m_debugLayout = new QVBoxLayout(Frame3);
    Label15 = named(plainLabel(QStringLiteral("调试返回值：")), "Label15");
    Text4 = named(new QPlainTextEdit, "Text4");
    Text4->setUndoRedoEnabled(false); // rewritten by every poll; no history to keep
    Text4->setTabChangesFocus(true);  // Tab moves on through the panel's controls
    Text4->setMinimumHeight(Text4->fontMetrics().lineSpacing() * 4 + 12);
    // Four lines ask no more of the window's height; where the frame has room
    // to spare, the box takes it.
    Text4->setSizePolicy(Text4->sizePolicy().horizontalPolicy(), QSizePolicy::Ignored);
    Text4->setMinimumWidth(Text4->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 36);
    Label8 = named(plainLabel(QStringLiteral("返回字节数:")), "Label8");
    Labfhzj = named(plainLabel(QStringLiteral("0")), "Labfhzj");
    Labfhzj->setMinimumWidth(Labfhzj->fontMetrics().horizontalAdvance(QStringLiteral("00000")));

    m_debugButtons = new QWidget;
    m_debugButtons->setObjectName(QStringLiteral("commonsDebugButtons"));
    QPushButton *clear = nullptr;
    // Which button clears the box depends on the profile. On DebugButtons::Command3 panels it is
    // Command3, and Command3_Click then clears Text4 instead of stopping the stopwatch. Otherwise
    // it is Command2, whose handler also clears aa.
    if (m_profile.debugButtons == DebugButtons::Command3) {
        Command3 = named(new QPushButton(QStringLiteral("清空显示")), "Command3");
        connect(Command3, &QPushButton::clicked, this, &PanelBase::Command3_Click);
        clear = Command3;
    } else {
        Command2 = named(new QPushButton(QStringLiteral("清空显示")), "Command2");
        connect(Command2, &QPushButton::clicked, this, &PanelBase::Command2_Click);
        clear = Command2;
    }
    Command6 = named(new QPushButton(QStringLiteral("清除计数")), "Command6");
    connect(Command6, &QPushButton::clicked, this, &PanelBase::Command6_Click);
    m_debugButtons->setLayout(row({clear, Command6}));
    // Greyed: the two buttons lie in a disabled frame; box and count still show.
    if (m_profile.debugButtons == DebugButtons::Greyed)
        m_debugButtons->setEnabled(false);

    m_debugLayout->addWidget(Label15);
    m_debugLayout->addWidget(Text4, 1);
    m_debugLayout->addLayout(row({Label8, Labfhzj}));
    m_debugLayout->addWidget(m_debugButtons);
}

void PanelBase::buildCounters()
{
    // Labtx1, LabTX, LabErr, Label16 and Command9 are created only by the sets that show them. The
    // others stay null, and the width loop, Command9_Click and increment skip null labels.
    const CounterSet set = m_profile.counters;
    auto counter = [](const char *name) { return named(plainLabel(QStringLiteral("0")), name); };

    switch (set) {
    case CounterSet::None: {
        // None still creates a hidden group, so countersGroup() and placeCommons always have a
        // widget.
        m_countersGroup = new QWidget;
        m_countersGroup->hide();
        break;
    }
    case CounterSet::A:
    case CounterSet::B1:
    case CounterSet::B2:
    case CounterSet::F:
    case CounterSet::G: {
        auto *box = new QGroupBox(QStringLiteral("通讯"));
        m_countersGroup = box;
        if (set == CounterSet::B1 || set == CounterSet::B2)
            Labtx1 = counter("Labtx1");
        LabTX = counter("LabTX");
        LabErr = counter("LabErr");
        Command9 = named(new QPushButton(set == CounterSet::F ? QStringLiteral("清零")
                                                               : QStringLiteral("计数清零")),
                         "Command9");
        auto *grid = new QGridLayout(box);
        grid->addWidget(plainLabel(QStringLiteral("发送:")), 0, 0);
        // With Labtx1 the send row splits into two columns; without it LabTX spans both. Every set
        // of this kind thus keeps three columns.
        if (Labtx1) {
            grid->addWidget(Labtx1, 0, 1);
            grid->addWidget(LabTX, 0, 2);
        } else {
            grid->addWidget(LabTX, 0, 1, 1, 2);
        }
        grid->addWidget(plainLabel(QStringLiteral("通讯错误:")), 1, 0);
        grid->addWidget(LabErr, 1, 1, 1, 2);
        grid->addWidget(Command9, 2, 0, 1, 3);
        grid->setColumnStretch(3, 1);
        break;
    }
    case CounterSet::C:
    case CounterSet::D: {
        // These panels count inside the debug frame.
        m_countersGroup = new QWidget;
        Label16 = counter("Label16");
        LabErr = counter("LabErr");
        Command9 = named(new QPushButton(QStringLiteral("清零计数")), "Command9");
        auto *grid = new QGridLayout(m_countersGroup);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->addWidget(plainLabel(QStringLiteral("收发:")), 0, 0);
        grid->addWidget(Label16, 0, 1);
        grid->addWidget(plainLabel(QStringLiteral("通讯错误次数：")), 1, 0);
        grid->addWidget(LabErr, 1, 1);
        grid->addWidget(Command9, 0, 2, 2, 1);
        grid->setColumnStretch(3, 1);
        // Adding to a layout that Frame3 owns gives the group a parent, so commonsColumn leaves it
        // out and it stays in the debug box.
        m_debugLayout->addWidget(m_countersGroup);
        break;
    }
    case CounterSet::E: {
        m_countersGroup = new QWidget;
        // The single-channel DC meters, the only panels of this set, name
        // their failure counter LabErr like every other panel.
        LabTX = counter("LabTX");
        LabErr = counter("LabErr");
        auto *grid = new QGridLayout(m_countersGroup);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->addWidget(plainLabel(QStringLiteral("通讯次数：")), 0, 0);
        grid->addWidget(LabTX, 0, 1);
        grid->addWidget(plainLabel(QStringLiteral("通讯错误：")), 1, 0);
        grid->addWidget(LabErr, 1, 1);
        grid->setColumnStretch(2, 1);
        m_debugLayout->addWidget(m_countersGroup);
        break;
    }
    }
    m_countersGroup->setObjectName(QStringLiteral("commonsCounters"));
    // A minimum of seven digit widths keeps a counter from widening the layout as it counts up.
    for (QLabel *l : {LabTX, LabErr, Labtx1, Laberr, Label16}) {
        if (l)
            l->setMinimumWidth(l->fontMetrics().horizontalAdvance(QStringLiteral("0000000")));
    }
    if (Command9)
        connect(Command9, &QPushButton::clicked, this, &PanelBase::Command9_Click);
}

void PanelBase::buildSwitch()
{
    // Option2 is the read choice and Option1 the debug choice. The captions differ by profile;
    // what a choice does depends on SwitchCaptions in Option2_Click and Option1_Click.
    QString read = QStringLiteral("开始读数,停止调试");
    QString debug = QStringLiteral("停止读数,开始调试");
    if (m_profile.captions == SwitchCaptions::B) {
        read = QStringLiteral("开始读数,停止设置");
        debug = QStringLiteral("停止读数,开始设置");
    } else if (m_profile.captions == SwitchCaptions::C) {
        read = QStringLiteral("开始读数,关闭设置");
        debug = QStringLiteral("停止读数,进入配置");
    }
    auto *box = new QGroupBox(QStringLiteral("读数据与调试"));
    if (m_profile.captions == SwitchCaptions::D) {
        // These panels use the name Frame1 for a frame of their own.
        box->setObjectName(QStringLiteral("commonsSwitch"));
    } else {
        Frame1 = box;
        Frame1->setObjectName(QStringLiteral("Frame1"));
    }
    m_switchGroup = box;
    Option2 = named(new QRadioButton(read), "Option2");
    Option1 = named(new QRadioButton(debug), "Option1");
    auto *v = new QVBoxLayout(box);
    v->addWidget(Option2);
    v->addWidget(Option1);

    // Only the button that becomes checked runs its handler; the toggled(false) of the one being
    // unchecked is ignored.
    connect(Option2, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            Option2_Click();
    });
    connect(Option1, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            Option1_Click();
    });

    // setChecked from code still works on a disabled or hidden button, so selectReadModeAtLoad
    // starts read mode in these modes too.
    if (m_profile.switchMode == SwitchMode::ReadOnly) {
        switch (m_profile.readOnlyForm) {
        case ReadOnlyForm::BothGreyed:
            Option1->setEnabled(false);
            Option2->setEnabled(false);
            break;
        case ReadOnlyForm::Option1Greyed:
            Option1->setEnabled(false);
            break;
        case ReadOnlyForm::FrameGreyed:
            box->setEnabled(false);
            break;
        }
    } else if (m_profile.switchMode == SwitchMode::Hidden) {
        Option1->hide();
        Option2->hide();
        Option1->setEnabled(false);
        Option2->setEnabled(false);
        box->setEnabled(false);
    }
}

QWidget *PanelBase::stopwatchGroup() const { return m_stopwatchGroup; }
QWidget *PanelBase::countersGroup() const { return m_countersGroup; }
QWidget *PanelBase::debugGroup() const { return Frame3; }
QWidget *PanelBase::switchGroup() const { return m_switchGroup; }
QVBoxLayout *PanelBase::debugLayout() const { return m_debugLayout; }

// Collects only the groups without a parent, in the order switch, stopwatch, counters, debug box,
// so a group the panel laid out itself stays where it put it. The stretch keeps the groups at the
// top.
QWidget *PanelBase::commonsColumn()
{
    auto *column = new QWidget;
    column->setObjectName(QStringLiteral("commonsColumn"));
    auto *v = new QVBoxLayout(column);
    v->setContentsMargins(0, 0, 0, 0);
    for (QWidget *g : {m_switchGroup, m_stopwatchGroup, m_countersGroup, static_cast<QWidget *>(Frame3)}) {
        if (g && !g->parentWidget())
            v->addWidget(g);
    }
    v->addStretch(1);
    return column;
}

// Returns at once when every group has a parent, so a second call adds no empty column. Otherwise
// the column goes at the end of a box layout, or into a new grid column spanning all rows. With
// any other layout it becomes a free child at the panel's right edge.
void PanelBase::placeCommons()
{
    bool unplaced = false;
    for (QWidget *g : {m_switchGroup, m_stopwatchGroup, m_countersGroup, static_cast<QWidget *>(Frame3)})
        unplaced = unplaced || (g && !g->parentWidget());
    if (!unplaced)
        return;
    QWidget *column = commonsColumn();
    QLayout *l = layout();
    if (!l) {
        auto *h = new QHBoxLayout(this);
        h->addWidget(column);
    } else if (auto *box = qobject_cast<QBoxLayout *>(l)) {
        box->addWidget(column);
    } else if (auto *grid = qobject_cast<QGridLayout *>(l)) {
        grid->addWidget(column, 0, grid->columnCount(), qMax(1, grid->rowCount()), 1);
    } else {
        column->setParent(this);
        column->move(width(), 0);
    }
}

// --- load ---

void PanelBase::selectReadModeAtLoad()
{
    // setChecked(true) on a button already checked emits no toggled, so the handler is called
    // directly then; either way Option2_Click runs once.
    if (Option2->isChecked())
        Option2_Click();
    else
        Option2->setChecked(true); // runs Option2_Click
}

// Runs after the panel has built its own controls: it places the commons, compacts the layouts,
// then starts the mode. Example: a D profile enables only Timer1 through Option2_Click. F enables
// both timers itself, since its option handlers return at once.
void PanelBase::formLoad()
{
    placeCommons();
    compactLayouts(this);
    switch (m_profile.captions) {
    case SwitchCaptions::F:
        // The option pair has no handlers: the poll runs as designed.
        Timer1->setEnabled(true);
        Timer2->setEnabled(true);
        break;
    case SwitchCaptions::D:
        // No stopwatch: the switch drives the poll timer only.
        selectReadModeAtLoad();
        break;
    default:
        selectReadModeAtLoad();
        Timer2->setEnabled(true);
        break;
    }
    // Label20 is null when the profile has no stopwatch.
    if (Label20)
        Label20->setText(QStringLiteral("0:00:00"));
}

// --- stopwatch ---

void PanelBase::Timer2_Timer()
{
    // Seconds carry into minutes and minutes into hours, and hours grow without a limit. The
    // display is unpadded: 1 h 5 min 9 s shows " 1: 5: 9", unlike the "0:00:00" set at load.
    seco = seco + 1;
    if (seco >= 60) {
        seco = 0;
        minu = minu + 1;
        if (minu >= 60) {
            minu = 0;
            hour = hour + 1;
        }
    }
    if (Label20) {
        Label20->setText(u' ' + QString::number(hour) + QStringLiteral(": ") + QString::number(minu)
                         + QStringLiteral(": ") + QString::number(seco));
    }
}

// Restarts the count from zero and leaves only the stop button enabled.
void PanelBase::Command1_Click()
{
    hour = 0;
    minu = 0;
    seco = 0;
    Timer2->setEnabled(true);
    if (Command1)
        Command1->setEnabled(false);
    if (Command3)
        Command3->setEnabled(true);
}

void PanelBase::Command3_Click()
{
    if (m_profile.debugButtons == DebugButtons::Command3) {
        // On these panels Command3 is the debug box's "清空显示".
        Text4->clear();
        return;
    }
    // Stops the count without resetting it; Command1 restarts it from zero.
    Timer2->setEnabled(false);
    if (Command3)
        Command3->setEnabled(false);
    if (Command1)
        Command1->setEnabled(true);
}

// --- poll period ---

void PanelBase::Check1_Click()
{
    if (!Check1 || !Text6 || m_profile.pollPeriod == PollPeriodMode::NoEffect)
        return;
    // Examples: "250" sets 250 ms and "12.5" rounds half to even to 12. "70000" is out of range,
    // while "abc" reads as 0 through numericValue and is accepted as 0.
    if (Check1->isChecked()) {
        // Outside 0..65535 the previous interval stays; 0 stops the poll.
        if (const auto ms = wholeInRange(numericValue(Text6->text()), 0, 65535))
            Timer1->setInterval(int(*ms));
    } else {
        // Unticking resets both the text and the interval to 100 ms, not to the profile's pollMs.
        Text6->setText(QStringLiteral("100"));
        Timer1->setInterval(100);
    }
}

// --- counters and debug box ---

void PanelBase::Command9_Click()
{
    auto zero = [](QLabel *l) {
        if (l)
            l->setText(QStringLiteral("0"));
    };
    // Set D clears only the error count, and E and None clear nothing. Every other set zeroes each
    // count it created; the null ones are skipped.
    switch (m_profile.counters) {
    case CounterSet::D:
        zero(LabErr); // the "收发:" count runs on
        break;
    case CounterSet::E:
    case CounterSet::None:
        break;
    default:
        zero(Labtx1);
        zero(LabTX);
        zero(LabErr);
        zero(Label16);
        break;
    }
}

void PanelBase::Command2_Click()
{
    Text4->clear();
    aa.clear();
}

void PanelBase::Command6_Click()
{
    Labfhzj->setText(QStringLiteral("0"));
}

QString PanelBase::debugText() const
{
    return Text4->toPlainText();
}

void PanelBase::setDebugText(const QString &text)
{
    Text4->setPlainText(text);
}

void PanelBase::appendDebug(const QString &text)
{
    // Appends at the end with no line break added and leaves the cursor there; an empty text
    // leaves the cursor where it was.
    if (text.isEmpty())
        return;
    QTextCursor c = Text4->textCursor();
    c.movePosition(QTextCursor::End);
    c.insertText(text);
    Text4->setTextCursor(c);
}

void PanelBase::setByteCount(int n)
{
    Labfhzj->setText(QString::number(n));
}

void PanelBase::addByteCount(int n)
{
    // Counts on from what the label shows; a text that is not a number counts as 0. numberText
    // writes large sums without an exponent.
    Labfhzj->setText(numberText(numericValue(Labfhzj->text()) + n));
}

int PanelBase::byteCount() const
{
    // The conversion to int drops any fraction the label might show.
    return int(numericValue(Labfhzj->text()));
}

void PanelBase::increment(QLabel *counter)
{
    // Null counters, those a profile never created, are skipped.
    if (counter)
        counter->setText(numberText(numericValue(counter->text()) + 1));
}

// --- read/debug switch ---

bool PanelBase::debugMode() const
{
    // True only while Option1 is checked.
    return Option1 && Option1->isChecked();
}

// Read mode by caption set: F does nothing and D starts only the poll, having no stopwatch. E
// starts both timers without touching the mode controls; the rest start both and call
// setModeControls(false).
void PanelBase::Option2_Click()
{
    switch (m_profile.captions) {
    case SwitchCaptions::F:
        return;
    case SwitchCaptions::D:
        Timer1->setEnabled(true);
        setModeControls(false);
        return;
    case SwitchCaptions::E:
        Timer1->setEnabled(true);
        Timer2->setEnabled(true);
        return;
    default:
        Timer1->setEnabled(true);
        Timer2->setEnabled(true);
        setModeControls(false);
        return;
    }
}

void PanelBase::Option1_Click()
{
    switch (m_profile.captions) {
    case SwitchCaptions::F:
        return;
    case SwitchCaptions::E:
        Timer1->setEnabled(true);
        Timer2->setEnabled(true);
        return;
    default:
        break;
    }
    // Going back to Option2 runs Option2_Click, so the timers and mode controls are back in read
    // mode before the message shows.
    if (autoCheckTicked()) {
        // Debug mode is refused while the automatic data check runs.
        if (Option2->isChecked())
            Option2_Click();
        else
            Option2->setChecked(true); // deselects Option1 and runs Option2_Click
        showMessage(autoCheckRefusal, autoCheckRefusalTitle, Dialogs::Icon::Information,
                    Dialogs::Buttons::Ok, this);
        return;
    }
    // Debug mode stops the poll; D panels leave Timer2 as it is.
    Timer1->setEnabled(false);
    if (m_profile.captions != SwitchCaptions::D)
        Timer2->setEnabled(false);
    setModeControls(true);
}

// --- poll guard, exchanges and closing ---

void PanelBase::onPollTimer()
{
    // A tick that falls due while any exchange runs or waits, or while a
    // command of this panel runs or waits, is skipped.
    if (m_closing || m_handlerRunning || !m_pendingCommands.isEmpty() || m_exchanges.busy()
        || !Bus::instance().idle())
        return;
    // Timer1_Timer may close and delete the panel; the guarded pointer detects that, so no member
    // is touched afterwards. Commands queued during the tick run right after it.
    QPointer<PanelBase> self(this);
    m_handlerRunning = true;
    Timer1_Timer();
    if (!self)
        return;
    m_handlerRunning = false;
    runPendingCommands();
}

// Commands run in order of arrival. One queued from inside a running handler or command waits and
// runs after it returns, never nested inside it.
void PanelBase::runCommand(std::function<void()> command)
{
    if (m_closing)
        return;
    m_pendingCommands.append(std::move(command));
    if (!m_handlerRunning)
        runPendingCommands();
}

// A second call before the load starts replaces the first load.
void PanelBase::loadAfterShow(std::function<void()> load)
{
    if (m_closing)
        return;
    m_load = std::move(load);
    m_loadPending = true;
    // A panel already on screen starts at once; otherwise its first show does.
    if (isVisible())
        startLoad();
}

void PanelBase::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // startLoad empties m_load, so only the first show after loadAfterShow starts the load.
    if (m_load)
        startLoad();
}

void PanelBase::startLoad()
{
    // The reads go after the show has been handled (the window is up), as the
    // panel's first command.
    QTimer::singleShot(0, this, [this, load = std::exchange(m_load, {})]() mutable {
        if (m_closing)
            return; // closeEvent has dropped the load
        // m_loadRunning tells closeEvent that the load is under way, so m_loadPending stays set
        // until the load itself returns.
        runCommand([this, load = std::move(load)] {
            QPointer<PanelBase> self(this);
            m_loadRunning = true;
            load();
            if (!self)
                return;
            m_loadRunning = false;
            m_loadPending = false;
        });
    });
}

void PanelBase::runPendingCommands()
{
    QPointer<PanelBase> self(this);
    // A command that deletes the panel ends the loop through the guarded pointer. Once the panel
    // is closing, the commands still queued are dropped, not run.
    while (self && !m_handlerRunning && !m_pendingCommands.isEmpty() && !m_closing) {
        std::function<void()> next = m_pendingCommands.takeFirst();
        m_handlerRunning = true;
        next();
        if (!self)
            return;
        m_handlerRunning = false;
    }
    if (self && m_closing)
        m_pendingCommands.clear();
}

// CommandCheck::Address checks only the module address; any other check also needs
// refuseOnClosedPort to pass.
std::optional<std::uint8_t> PanelBase::commandAddress(CommandCheck check)
{
    const auto a = checkedAddress();
    if (!a)
        return std::nullopt;
    if (check != CommandCheck::Address && refuseOnClosedPort(*this))
        return std::nullopt;
    return a;
}


// Waits in a local event loop, so the window keeps handling events. Example: 500 ms at a time
// scale of 0.1 waits 50 ms, and a scaled wait of 0 or below returns at once. Returns false when
// the panel was closed before or during the wait.
bool PanelBase::livePause(int ms)
{
    if (m_closing)
        return false;
    {
        ExchangeDepth::Scope scope(m_exchanges);
        // Scaled with the bus's time limits (tests run long sequences fast).
        const int scaled = int(ms * Bus::instance().timeScale());
        if (scaled > 0) {
            QEventLoop loop;
            QTimer::singleShot(scaled, &loop, &QEventLoop::quit);
            m_pauses.append(&loop); // closing the panel ends the pause early
            loop.exec();
            m_pauses.removeAll(&loop);
        }
    }
    return !m_closing;
}

Reply PanelBase::exchange(Exchange ex)
{
    // A closing panel sends nothing and answers with a Cancelled reply.
    if (m_closing) {
        Reply r;
        r.status = ReplyStatus::Cancelled;
        return r;
    }
    return m_exchanges.exchange(ex);
}

void PanelBase::closeEvent(QCloseEvent *event)
{
    // The event is always accepted; a second close only returns.
    event->accept();
    if (m_closing)
        return;
    // The panel unload: poll and stopwatch stop, the main window is enabled
    // again, and nothing of this panel stays on the bus.
    m_closing = true;
    // A load still waiting for the show or for its turn never runs now.
    m_load = {};
    // A load already running keeps m_loadPending set until it returns.
    if (!m_loadRunning)
        m_loadPending = false;
    Timer1->setEnabled(false);
    Timer2->setEnabled(false);
    WindowGate::instance().release(this);
    Bus::instance().cancelOwner(this);
    hide();
    // Quitting each local loop ends its pause early, and that livePause returns false to its
    // caller.
    for (QEventLoop *pause : std::as_const(m_pauses))
        pause->quit();
    // A handler of this panel still waiting for its reply keeps the panel
    // alive until its exchange returns (exchange() deletes it then).
    m_exchanges.close();
}

// --- commands that hold the poll ---

PollPause::PollPause(PanelBase &panel)
    : m_panel(&panel), m_wasDebug(panel.debugMode()), m_wasPolling(panel.Timer1->isEnabled())
{
    // Records the mode and whether the poll ran before stopping it, so resume can restore exactly
    // that.
    panel.Timer1->setEnabled(false);
}

PollPause::~PollPause()
{
    resume();
}

// Runs once, whether called directly or by the destructor, and restores nothing when the panel is
// gone or closing. Example: the poll ran in read mode, and the command switched to debug. The
// modes differ, so the timer stays as Option1_Click left it.
void PollPause::resume()
{
    if (m_resumed)
        return;
    m_resumed = true;
    if (!m_panel || m_panel->closing())
        return;
    // A mode switch made meanwhile has already set the timer as its mode wants.
    if (m_panel->debugMode() == m_wasDebug)
        m_panel->Timer1->setEnabled(m_wasPolling);
}

void reopenPortIfClosed()
{
    // Opens the bus's port only when it is closed; an open port is left as it is.
    SerialPort &port = Bus::instance().port();
    if (!port.portOpen())
        port.setPortOpen(true);
}

} // namespace xw
