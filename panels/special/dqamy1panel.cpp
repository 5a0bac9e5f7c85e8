/*
 * Runs a panel for a ten-output analog module. Each poll tick reads the ten output words from
 * register 0x0000 and eleven words from 0x0027 (the enable word, then ten calibration values),
 * fills the Text3 boxes, and then serves the requests queued in m_requests. Buttons either queue a
 * named request, which the tick runs after its reads, or run a command at once through runCommand,
 * as for a single output or automatic calibration. The output type chosen in Combo1 sets
 * FullScale, which picks the calibration formula. Its text2Limit bounds what the synchronous and
 * single outputs accept.
 */
#include "panels/special/dqamy1panel.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cmath>

#include "bus/frame.h"
#include "bus/module1.h"
#include "panels/common/calkit.h"
#include "panels/common/portguard.h"
#include "panels/common/decoding.h"
#include "panels/common/formwidgets.h"
#include "panels/common/identitywrites.h"
#include "panels/common/numbers.h"
#include "panels/common/outofsight.h"
#include "panels/special/typedvalue.h"
#include "platform/dialogs.h"

namespace xw::special {

namespace {

const QString kInputError = QStringLiteral("输入错误");
const QString kOutOfRange = QStringLiteral("输入值超范围!");
const QString kNotNumber = QStringLiteral("输入值必须是数字!");
const QString kNumberPrompt = QStringLiteral("请输入需要修改的数号");
const QString kNumberTitle = QStringLiteral("DA输出控制-路号");
// What the boxes of a command take, added under each of its refusals.
const QString kManualNote = QStringLiteral("DA值应为1到24000，路号应为1到10!");
const QString kReadingNote = QStringLiteral("实际值应大于0且不大于24000，路号应为1到10!");

// A value typed into an input box.
struct Typed {
    // Cancelled is the default, so the early return after a dismissed dialog yields a Typed with
    // empty text and zero numbers.
    enum Kind { Cancelled, Empty, NotNumber, Number } kind = Cancelled;
    double raw = 0;   // the number as typed
    double value = 0; // rounded half to even
    // The answer exactly as typed, kept for every kind but Cancelled, so a refused reading can be
    // offered again as the next default.
    QString text;
};

// Classifies a dialog answer in a fixed order: no answer is Cancelled, blank after trimming is
// Empty, unparsable or non-finite is NotNumber, otherwise Number. For "2.5", raw is 2.5 and value
// is 2; for "3.5", value is 4.
Typed askTyped(const QString &prompt, const QString &title, const QString &def, QWidget *parent)
{
    Typed t;
    const auto answer = Dialogs::instance().input(prompt, title, def, parent);
    if (!answer)
        return t;
    t.text = *answer;
    if (answer->trimmed().isEmpty()) {
        t.kind = Typed::Empty;
        return t;
    }
    const auto v = strictNumber(*answer);
    // Infinite or NaN results count as not a number, so they never reach the range checks the
    // callers make.
    if (!v || !std::isfinite(*v)) {
        t.kind = Typed::NotNumber;
        return t;
    }
    t.kind = Typed::Number;
    t.raw = *v;
    t.value = roundHalfEven(*v);
    return t;
}

// Callers pass the rounded number. So "10.4" passes as 10, and "10.5" also passes because half to
// even rounds it to 10, while "0.5" rounds to 0 and fails.
bool outputNumberOk(double n)
{
    return n >= 1 && n <= 10;
}

} // namespace

const QList<OutputSpec> &outputSpecs()
{
    // This order is Combo1's item order, since buildFront adds items in this sequence and every
    // lookup goes by index. The digits are not in index order: '3' is index 0 and '1' is index 2.
    // The 0-10V row resets Text2 to 5000, below its own limit of 12000.
    static const QList<OutputSpec> specs = {
        {QStringLiteral("0-5V"), '3', 5000, 6000, QStringLiteral("0-5V输出，数据最大6000"), 6000},
        {QStringLiteral("0-20mA"), '2', 20000, 24000, QStringLiteral("0-20mA输出，数据最大24000"), 20000},
        {QStringLiteral("0-10V"), '1', 10000, 12000, QStringLiteral("0-10V输出，数据最大12000"), 5000},
        {QStringLiteral("4-20MA"), '4', 20000, 24000, QStringLiteral("4-20mA输出，数据最大24000"), 20000},
    };
    return specs;
}

// A linear scan returning the first match; '\0' and any digit outside the table give -1, which
// selectSpec turns into an empty Combo1.
int outputSpecIndex(char digit)
{
    const auto &specs = outputSpecs();
    for (int i = 0; i < specs.size(); ++i)
        if (specs[i].digit == digit)
            return i;
    return -1;
}

std::optional<double> calibrationValue(int fullScale, double m)
{
    // Both current types share full scale 20000 and so one formula, in which a higher reading
    // gives a lower value: 20000 gives 10000, 18000 gives 11000. For 10000, a reading of 12000
    // gives 6000; for 5000, the reading passes through. FullScale 0, before any type is known,
    // gives nullopt.
    switch (fullScale) {
    case 20000: // current outputs: the reading is taken from the full scale
        return (20000 - m) / 2 + 10000;
    case 10000:
        return (m - 10000) / 2 + 5000;
    case 5000:
        return m;
    default:
        return std::nullopt;
    }
}

Dqamy1Panel::Dqamy1Panel(QWidget *parent) : PanelBase(QStringLiteral("DQAMY1"), parent)
{
    setWindowTitle(QStringLiteral("XW-QAMY1/QAMY2/QAMY3/QAMY4 10路DA输出模块测试软件－Tarvex"));

    auto *front = new QWidget;
    front->setObjectName(QStringLiteral("front"));
    buildFront(front);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(front);

    // Beyond the window's right edge: the stopwatch, the switch, the debug
    // box and the channel frame (reachable from the keyboard only).
    auto *sight = new OutOfSight(this);
    auto *off = new QVBoxLayout(sight->beyondEdge());
    // FraOrder gets only a title and is parked off screen with the other groups.
    FraOrder = named(new QGroupBox(QStringLiteral("单路校准命令")), QStringLiteral("FraOrder"));
    for (QWidget *g : {stopwatchGroup(), switchGroup(), debugGroup(), static_cast<QWidget *>(FraOrder)})
        off->addWidget(g);
    sight->fit();

    // Each add registers a named request whose lambda the poll tick runs after its reads; the
    // returned ids are what pending, the click slots and writeOutputSpec use.
    m_enable = m_requests.add(QStringLiteral("CalibrationEnableRequest"), [this] { writeCalibrationEnable(); });
    m_specWrite = m_requests.add(QStringLiteral("OutputSpecWriteRequest"), [this] { writeOutputSpec(); });
    // The synchronous output writes Text2's value to the ten registers from 0x0000, which the poll
    // reads as the outputs. syncOutputCheck is called when the request runs, so it uses the type
    // shown at that moment.
    m_syncOutput = m_requests.add(QStringLiteral("SyncOutputRequest"),
                                  [this] { writeSync(0x0000, Text2, syncOutputCheck()); });
    m_manual = m_requests.add(QStringLiteral("ManualCalibrationRequest"), [this] { manualOutputCalibration(); });
    // The preset starts at 0x0028, one past the enable word at 0x0027, so it writes Text1's value
    // into all ten calibration registers the poll reads. It accepts any 16-bit whole value.
    m_syncPreset = m_requests.add(QStringLiteral("SyncPresetRequest"),
                                  [this] { writeSync(0x0028, Text1, wholeCheck(0xFFFF)); });
    m_specRead = m_requests.add(QStringLiteral("OutputSpecReadRequest"), [this] { readOutputSpec(); });
    m_requests.setPanel(this); // a request clicked on a closed port is refused at once

    formLoad();

    // The model code's last character chooses the output type.
    const QString code = M1().ModelCode;
    // An empty code, or a last character outside Latin-1, becomes '\0' and matches no spec. Combo1
    // then stays empty and FullScale stays 0, so calibrationValue refuses until the type is read
    // or set.
    const char last = code.isEmpty() ? '\0' : char(code.at(code.size() - 1).toLatin1());
    selectSpec(outputSpecIndex(last));
    // Setting Text2 fires Text2_Change, but each FullScale is within its own type's limit (5000 ≤
    // 6000, 20000 ≤ 24000, 10000 ≤ 12000), so no warning appears. With no type, the box shows "0".
    Text2->setText(QString::number(FullScale));

}

void Dqamy1Panel::buildFront(QWidget *front)
{
    auto *main = new QVBoxLayout(front);
    // Every box is named Text3_<index> and filed under that index in Text3, which the poll fills
    // by index.
    auto box = [this](int index) {
        auto *b = named(new QLineEdit, QStringLiteral("Text3_%1").arg(index));
        sizeToText(b, {widest::word, QStringLiteral("DDDD")}); // a word, or the enable word in hex
        Text3.insert(index, b);
        return b;
    };
    const QStringList numerals = {QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三"),
                                  QStringLiteral("四"), QStringLiteral("五"), QStringLiteral("六"),
                                  QStringLiteral("七"), QStringLiteral("八"), QStringLiteral("九"),
                                  QStringLiteral("十")};

    auto *top = new QHBoxLayout;
    auto *outputs = new QGroupBox(QStringLiteral("DA输出值"));
    auto *og = new QGridLayout(outputs);
    for (int i = 0; i < 10; ++i) {
        og->addWidget(plainLabel(QStringLiteral("第%1路输出:").arg(numerals[i])), i, 0);
        og->addWidget(box(i), i, 1);
    }
    top->addWidget(outputs);

    auto *cal = named(new QGroupBox(QStringLiteral("DA输出校准值")), QStringLiteral("Frame4"));
    auto *cg = new QGridLayout(cal);
    for (int i = 0; i < 10; ++i) {
        const QString colon = i == 0 ? QStringLiteral("：") : QStringLiteral(":");
        cg->addWidget(plainLabel(QStringLiteral("第%1路校准值").arg(numerals[i]) + colon), i, 0);
        // Calibration box i gets index 11 + i, so the first calibration value is Text3[11],
        // leaving index 10 for the enable word placed beside the error counter.
        cg->addWidget(box(11 + i), i, 1);
    }
    LabERR1 = named(plainLabel(QStringLiteral("0")), QStringLiteral("LabERR1"));
    cg->addWidget(plainLabel(QStringLiteral("通讯错误:")), 0, 2);
    cg->addWidget(LabERR1, 0, 3);
    // The enable-word box sits under LabERR1, the count the poll raises when the calibration read
    // fails.
    cg->addWidget(box(10), 1, 2, 1, 2);
    cg->setRowStretch(10, 1);
    top->addWidget(cal);
    main->addLayout(top);

    main->addWidget(plainLabel(QStringLiteral("校准:电流输出1个字代表2uA；电压输出1个字代表1mV(分辩率2.4mv)")));

    auto *settings = new QGridLayout;
    const auto row = [settings](int r, const QString &label, QList<QWidget *> widgets) {
        settings->addWidget(plainLabel(label), r, 0);
        for (int c = 0; c < widgets.size(); ++c)
            settings->addWidget(widgets[c], r, c + 1);
    };
    Combo1 = named(new QComboBox, QStringLiteral("Combo1"));
    for (const OutputSpec &s : outputSpecs())
        Combo1->addItem(s.item);
    Combo1->setPlaceholderText(QStringLiteral("输出规格"));
    // Starts with no item chosen; the constructor then selects by the model code, and -1 leaves
    // the placeholder shown.
    Combo1->setCurrentIndex(-1);
    Comd2 = named(new QPushButton(QStringLiteral("输出规格设置")), QStringLiteral("Comd2"));
    Comd13 = named(new QPushButton(QStringLiteral("规格读出")), QStringLiteral("Comd13"));
    row(0, QStringLiteral("输出规格设置:"), {Combo1, Comd2, Comd13});
    Text2 = named(new QLineEdit(QStringLiteral("5000")), QStringLiteral("Text2"));
    sizeToText(Text2, widest::word);
    Comd3 = named(new QPushButton(QStringLiteral("同步输出设置")), QStringLiteral("Comd3"));
    Command12 = named(new QPushButton(QStringLiteral("单路输出设置")), QStringLiteral("Command12"));
    row(1, QStringLiteral("1-10路输出同步设置:"), {Text2, Comd3, Command12});
    Text1 = named(new QLineEdit(QStringLiteral("5000")), QStringLiteral("Text1"));
    sizeToText(Text1, widest::word);
    Command7 = named(new QPushButton(QStringLiteral("同步输出置数")), QStringLiteral("Command7"));
    row(2, QStringLiteral("置数值 :"), {Text1, Command7});

    Command11 = named(new QPushButton(QStringLiteral("校准")), QStringLiteral("Command11"));
    Command4 = named(new QPushButton(QStringLiteral("手动输出校准")), QStringLiteral("Command4"));
    Command5 = named(new QPushButton(QStringLiteral("自动输出校准")), QStringLiteral("Command5"));
    settings->addWidget(Command11, 3, 0);
    settings->addWidget(Command4, 3, 1);
    settings->addWidget(Command5, 3, 2);
    settings->setColumnStretch(4, 1);
    main->addLayout(settings);
    main->addWidget(countersGroup());
    main->addStretch(1);

    // Calibration starts locked. Command11 is opened by Command9, below, and Command5, like
    // Command4 and Command7, is then set by each good calibration read.
    Command11->setEnabled(false);
    Command5->setEnabled(false);

    connect(Command11, &QPushButton::clicked, this, &Dqamy1Panel::Command11_Click);
    connect(Comd2, &QPushButton::clicked, this, &Dqamy1Panel::Comd2_Click);
    connect(Comd13, &QPushButton::clicked, this, &Dqamy1Panel::Comd13_Click);
    connect(Comd3, &QPushButton::clicked, this, &Dqamy1Panel::Comd3_Click);
    connect(Command12, &QPushButton::clicked, this, &Dqamy1Panel::Command12_Click);
    connect(Command4, &QPushButton::clicked, this, &Dqamy1Panel::Command4_Click);
    connect(Command7, &QPushButton::clicked, this, &Dqamy1Panel::Command7_Click);
    connect(Command5, &QPushButton::clicked, this, &Dqamy1Panel::Command5_Click);
    // textChanged fires for setText as well as for typing, so every programmatic update of Text2
    // is checked against the limit too.
    connect(Text2, &QLineEdit::textChanged, this, &Dqamy1Panel::Text2_Change);
    // This panel's "计数清零" also unlocks the calibration button.
    connect(Command9, &QPushButton::clicked, this, [this] { Command11->setEnabled(true); });
}

// Looks a request up by its registered name among the six ids and reports whether it still waits
// for a tick; an unknown name gives false.
bool Dqamy1Panel::pending(const QString &request) const
{
    for (int id : {m_enable, m_specWrite, m_syncOutput, m_manual, m_syncPreset, m_specRead})
        if (m_requests.name(id) == request)
            return m_requests.pending(id);
    return false;
}

// An index of -1 clears Combo1 but leaves FullScale as it was, so a type read earlier still
// chooses the calibration formula.
void Dqamy1Panel::selectSpec(int index)
{
    Combo1->setCurrentIndex(index);
    if (index >= 0)
        FullScale = outputSpecs().at(index).fullScale;
}

void Dqamy1Panel::refuse(const QString &text, const QString &limits)
{
    // What the boxes take stands on a line of its own under the refusal.
    const QString message = limits.isEmpty() ? text : text + QLatin1Char('\n') + limits;
    showMessage(message, kInputError, Dialogs::Icon::Critical, Dialogs::Buttons::Ok, this);
}

// Only a good reply of exactly eight bytes reaches the debug box; any other reply leaves the debug
// text untouched.
void Dqamy1Panel::showDump8(const Reply &reply)
{
    if (reply.bytes.size() == 8 && reply.good())
        setDebugText(hexDump(reply.bytes, DumpBlank::Before));
}

// --- buttons ---

// The request buttons refuse at the click on a closed port (Text4 says so)
// and record nothing.

void Dqamy1Panel::Command11_Click()
{
    if (refuseOnClosedPort(*this))
        return; // nothing to confirm
    // The enable request is queued only when the warning box is confirmed with Ok; Cancel leaves
    // nothing pending.
    if (Dialogs::instance().message(QStringLiteral("你确定要执行输出校准吗？按ENTER确认"),
                                    QStringLiteral("请在技术人员指导下操作"), Dialogs::Icon::Warning,
                                    Dialogs::Buttons::OkCancel, this)
        == Dialogs::Answer::Ok)
        m_requests.requestAtClick(m_enable);
}

void Dqamy1Panel::Comd2_Click() { m_requests.requestAtClick(m_specWrite); }
void Dqamy1Panel::Comd13_Click() { m_requests.requestAtClick(m_specRead); }
void Dqamy1Panel::Command4_Click() { m_requests.requestAtClick(m_manual); }

// A value that cannot be written is refused at the click: no request.
void Dqamy1Panel::Comd3_Click()
{
    // The value is checked here against the type shown now, and again by writeSync when the tick
    // runs the request.
    if (checkedWriteValue(Text2->text(), syncOutputCheck()))
        m_requests.requestAtClick(m_syncOutput);
}

void Dqamy1Panel::Command7_Click()
{
    // The preset takes any whole value up to 0xFFFF, whatever the output type.
    if (checkedWriteValue(Text1->text(), wholeCheck(0xFFFF)))
        m_requests.requestAtClick(m_syncPreset);
}

ValueCheck Dqamy1Panel::syncOutputCheck() const
{
    // The output type's own limit; the register's width without a type.
    const int index = Combo1->currentIndex();
    // For 0-20mA the check allows 0 to 24000; with Combo1 empty it allows 0 to 65535.
    return wholeCheck(index >= 0 ? std::uint32_t(outputSpecs().at(index).text2Limit) : 0xFFFFu);
}

int Dqamy1Panel::outputLimit() const
{
    const QString code = M1().ModelCode;
    const QChar last = code.isEmpty() ? QChar() : code.at(code.size() - 1);
    // The model code is checked first even when Combo1 shows a type, so a code ending in '5' gives
    // -1 whatever is selected. Example: a code ending in '2' with Combo1 on 0-5V gives 6000.
    if (last < u'1' || last > u'4')
        return -1; // no output type: no output can be set
    // The type the panel shows (the module's, once read); the model code's
    // when none is shown.
    int index = Combo1->currentIndex();
    if (index < 0)
        index = outputSpecIndex(char(last.toLatin1()));
    return index >= 0 ? outputSpecs().at(index).text2Limit : -1;
}

void Dqamy1Panel::Command12_Click()
{
    // Runs as a command at once, not as a queued request; singleOutput asks its two boxes inside
    // it.
    runCommand([this] { singleOutput(); });
}

void Dqamy1Panel::Command5_Click()
{
    runCommand([this] { autoCalibration(); });
}

void Dqamy1Panel::Text2_Change()
{
    const int index = Combo1->currentIndex();
    if (index < 0)
        return;
    const OutputSpec &spec = outputSpecs().at(index);
    // Example: with 0-10V chosen, typing 13000 shows the limit text and resets Text2 to 5000. That
    // setText fires this slot again, which passes since 5000 ≤ 12000.
    if (numericValue(Text2->text()) > spec.text2Limit) {
        showMessage(spec.limitText, QStringLiteral("数据超范围提示"), Dialogs::Icon::None,
                    Dialogs::Buttons::Ok, this);
        Text2->setText(QString::number(spec.text2Reset));
    }
}

// --- the poll ---

void Dqamy1Panel::Timer1_Timer()
{
    const auto alive = holdWhileRunning();
    // The outputs are cleared first, so a failed read leaves the ten boxes empty rather than
    // showing old values.
    for (int i = 0; i < 10; ++i)
        Text3.value(i)->clear();
    std::uint8_t a = 0;
    const bool haveAddress = M1().address(&a);

    Reply outputs;
    if (haveAddress) {
        // Ten registers from 0x0000 must come back as exactly 25 bytes, 5 + 2 × 10: the twenty
        // data bytes plus five framing bytes.
        outputs = exchange(Exchange::exact(readHoldingFrame(a, 0x0000, 10), 25, 200));
        // A cancelled exchange or a closing panel ends the tick at once, before any request is
        // served.
        if (outputs.status == ReplyStatus::Cancelled || closing())
            return;
    }
    if (outputs.good()) {
        // Output i's word is read high byte first from bytes 3 + 2i and 4 + 2i, after the three
        // leading bytes.
        for (int i = 0; i < 10; ++i)
            Text3.value(i)->setText(numberText(unsignedWord(std::uint8_t(outputs.bytes.at(3 + 2 * i)),
                                                            std::uint8_t(outputs.bytes.at(4 + 2 * i)))));
        increment(LabTX);
    } else {
        setDebugText(PanelBase::pollErrorText);
        increment(LabErr);
    }

    // A false livePause ends the tick, which skips the calibration read and the requests.
    if (!livePause(30))
        return;
    Reply cal;
    if (haveAddress) {
        // Eleven registers from 0x0027 give 27 bytes: the enable word at bytes 3 and 4, then the
        // ten calibration values from byte 5.
        cal = exchange(Exchange::exact(readHoldingFrame(a, 0x0027, 11), 27, 200));
        if (cal.status == ReplyStatus::Cancelled || closing())
            return;
    }
    if (cal.good()) {
        const auto high = std::uint8_t(cal.bytes.at(3)), low = std::uint8_t(cal.bytes.at(4));
        // The enable word is shown as its two bytes, high first, the same pair compared with
        // calibrationEnableWord below.
        Text3.value(10)->setText(byteText(high) + byteText(low));
        // The calibration buttons follow the module: on while it holds the
        // enable word (and calibration was unlocked), off otherwise.
        const bool enabled = std::uint16_t(high << 8 | low) == calibrationEnableWord()
            && Command11->isEnabled();
        for (QPushButton *b : {Command5, Command4, Command7})
            b->setEnabled(enabled);
        for (int i = 0; i < 10; ++i)
            Text3.value(11 + i)->setText(numberText(unsignedWord(std::uint8_t(cal.bytes.at(5 + 2 * i)),
                                                                 std::uint8_t(cal.bytes.at(6 + 2 * i)))));
    } else {
        // Calibration read failures raise LabERR1, kept apart from LabErr, and a good calibration
        // read does not raise LabTX.
        increment(LabERR1);
    }

    // Queued requests run only after both reads, and the closing test lets serve stop between
    // them.
    m_requests.serve([this] { return closing(); });
}

// --- requested commands ---

void Dqamy1Panel::writeCalibrationEnable()
{
    if (!livePause(50))
        return;
    const auto a = commandAddress(CommandCheck::OpenPort);
    if (!a)
        return;
    Exchange ex;
    // Writes the single enable word at 0x0027, the register the poll compares with
    // calibrationEnableWord to unlock the calibration buttons.
    ex.request = writeMultipleFrame(*a, 0x0027, {calibrationEnableWord()});
    ex.expected = 16;
    // At least 16 bytes are awaited with no judgement, so the byte count is shown for any length,
    // while the dump appears only for exactly 16.
    ex.test = CountTest::AtLeast;
    ex.timeoutMs = 1000;
    ex.judgement = Judgement::None; // only shown, as it came
    const Reply reply = exchange(ex);
    if (reply.status == ReplyStatus::Cancelled || closing())
        return;
    setByteCount(int(reply.bytes.size()));
    if (reply.bytes.size() == 16)
        setDebugText(hexDump(reply.bytes, DumpBlank::Before));
}

void Dqamy1Panel::writeOutputSpec()
{
    if (!livePause(50))
        return;
    // The type is checked before the port, so an empty Combo1 is reported even on a closed port.
    const int index = Combo1->currentIndex();
    if (index < 0) {
        // Without an output type there is no code to write.
        showMessage(QStringLiteral("请先选择输出规格！"), QStringLiteral("提示"),
                    Dialogs::Icon::Information, Dialogs::Buttons::Ok, this);
        return;
    }
    if (refuseOnClosedPort(*this))
        return;
    const OutputSpec &spec = outputSpecs().at(index);
    // Register 0x0057 holds the fifth and sixth characters of the model code:
    // "Y" and the output type digit keep the code HQAMY1 to HQAMY4.
    const ModelCodeWrite write(ModelCodeProfile::outputType0057());
    // Example: 0-20mA writes "Y2" through the model-code write profile of register 0x0057.
    const WriteOutcome o = write.run(QStringLiteral("Y") + QLatin1Char(spec.digit),
                                     [this](const Exchange &ex) { return exchange(ex); });
    if (o.refused()) {
        reportWrite(o);
        return;
    }
    if (o.reply.status == ReplyStatus::Cancelled || closing())
        return;
    setByteCount(int(o.reply.bytes.size()));
    if (o.good()) {
        // FullScale changes only on a good reply; a bad one keeps the old formula.
        FullScale = spec.fullScale;
        setDebugText(hexDump(o.reply.bytes.left(8)) + QStringLiteral("修改成功"));
    } else {
        setDebugText(QStringLiteral("修改不成功"));
    }
    // A read-back is queued after every write that got a reply, so a later tick reselects Combo1
    // from what the module holds.
    m_requests.request(m_specRead);
}

void Dqamy1Panel::writeSync(std::uint16_t start, QLineEdit *box, const ValueCheck &check)
{
    PollPause hold(*this);
    if (!livePause(50))
        return;
    // The box may have changed since the click: it is checked again.
    const auto value = checkedWriteValue(box->text(), check);
    // A refused value skips the address check and sends nothing, but the poll is still resumed and
    // the port reopened below.
    const auto a = value ? commandAddress(CommandCheck::OpenPort) : std::nullopt;
    if (a) {
        // The same value goes to all ten registers from start in one write: Text2 "5000" writes
        // ten words of 5000 from 0x0000.
        const QList<std::uint16_t> values(10, std::uint16_t(*value));
        const Reply reply = exchange(Exchange::exact(writeMultipleFrame(*a, start, values), 8, 1000));
        if (reply.status == ReplyStatus::Cancelled || closing())
            return;
        setByteCount(int(reply.bytes.size()));
        showDump8(reply);
    }
    hold.resume();
    reopenPortIfClosed();
}

std::optional<Dqamy1Panel::OutputEntry> Dqamy1Panel::askOutputEntry(const QString &prompt, const QString &title,
                                                                    const QString &def, const QString &emptyText,
                                                                    const std::function<bool(double)> &valueOk,
                                                                    const QString &note)
{
    // Both boxes are asked before either is judged, number first. Empty is refused before
    // not-a-number, which is refused before range, and a fault in either box counts. Example:
    // number "11" with value "100" gets the out-of-range refusal.
    const Typed number = askTyped(kNumberPrompt, kNumberTitle, QStringLiteral("1"), this);
    if (number.kind == Typed::Cancelled || closing())
        return std::nullopt;
    const Typed value = askTyped(prompt, title, def, this);
    if (value.kind == Typed::Cancelled || closing())
        return std::nullopt;
    if (value.kind == Typed::Empty || number.kind == Typed::Empty) {
        refuse(emptyText, note);
        return std::nullopt;
    }
    if (value.kind == Typed::NotNumber || number.kind == Typed::NotNumber) {
        refuse(kNotNumber, note);
        return std::nullopt;
    }
    if (!valueOk(value.value) || !outputNumberOk(number.value)) {
        refuse(kOutOfRange, note);
        return std::nullopt;
    }
    // The output is the rounded number as an int, so "2.6" becomes output 3.
    return OutputEntry{int(number.value), value.value};
}

bool Dqamy1Panel::writeOutputRegister(std::uint16_t reg, double value, int timeoutMs)
{
    const auto a = commandAddress(CommandCheck::OpenPort);
    if (!a)
        return false;
    // The double becomes the 16-bit word by a plain cast, and the reply must be exactly 8 bytes.
    const Reply reply = exchange(Exchange::exact(writeMultipleFrame(*a, reg, {std::uint16_t(value)}), 8, timeoutMs));
    if (reply.status == ReplyStatus::Cancelled || closing())
        return false;
    showDump8(reply);
    // True means a reply came back, good or not; false means nothing was sent, or the exchange was
    // cancelled, or the panel is closing.
    return true;
}

void Dqamy1Panel::manualOutputCalibration()
{
    // The range is tested on the rounded value: "0.4" rounds to 0 and is refused, and "24000.4"
    // rounds to 24000 and is accepted.
    const auto entry = askOutputEntry(QStringLiteral("请输入需要写入的输出DA值"), QStringLiteral("手动校准DA输出"),
                                      QStringLiteral("5004"), QStringLiteral("输入值为空!"),
                                      [](double v) { return v > 0 && v <= 24000; }, kManualNote);
    // Output n goes to register 39 + n, so output 1 writes 40 (0x28) and output 10 writes 49: the
    // calibration registers the poll shows in Text3[11] to Text3[20].
    if (entry)
        writeOutputRegister(std::uint16_t(39 + entry->output), entry->value, 1000);
}

void Dqamy1Panel::readOutputSpec()
{
    if (!livePause(50))
        return;
    // Only an address is needed here, not the open-port check the writes make.
    const auto a = commandAddress(CommandCheck::Address);
    if (!a)
        return;
    // One register at 0x0057, at least 7 bytes. Byte 4 is its low byte, where writeOutputSpec puts
    // the type digit after "Y".
    const Reply reply = exchange(Exchange::atLeast(readHoldingFrame(*a, 0x0057, 1), 7, 1000));
    if (reply.status == ReplyStatus::Cancelled || closing() || !reply.good())
        return;
    // An unknown digit clears Combo1 but keeps FullScale, which Text2 then shows.
    selectSpec(outputSpecIndex(char(reply.bytes.at(4))));
    Text2->setText(QString::number(FullScale));
}

// --- commands sent at once ---

void Dqamy1Panel::singleOutput()
{
    PollPause hold(*this);
    // On a closed port nothing is asked: Text4 says why.
    if (!refuseOnClosedPort(*this)) {
        // One output takes what the synchronous output takes: up to its
        // output type's limit. Without a known type every value is refused.
        const int limit = outputLimit();
        const QString note = limit >= 0
            ? QStringLiteral("输出值应为0到%1，路号应为1到10!").arg(limit)
            : QStringLiteral("型号代码末位应为1到4，输出规格未知，不能设置输出!");
        // With a limit of -1 no value satisfies 0 ≤ v ≤ -1, so every entry is refused, under the
        // note that names the model code.
        const auto entry = askOutputEntry(QStringLiteral("请输入DA输出值"), QStringLiteral("DA输出值修改"),
                                          QString(), QStringLiteral("输入值不能为空!"),
                                          [limit](double v) { return v >= 0 && v <= limit; }, note);
        // Output n goes to register n - 1, the n-th of the ten output registers the poll reads
        // from 0x0000.
        if (entry)
            writeOutputRegister(std::uint16_t(entry->output - 1), entry->value, 1500);
        if (closing())
            return;
    }
    // On a closed port, or after a refusal, the poll still resumes and the port is reopened.
    hold.resume();
    reopenPortIfClosed();
}

void Dqamy1Panel::autoCalibration()
{
    PollPause hold(*this);
    // The number box offers the next output each round; the reading box offers the last reading
    // exactly as typed.
    QString proposed = QStringLiteral("1");
    QString lastReading;

    // On a closed port nothing is asked: Text4 says why.
    const bool open = !refuseOnClosedPort(*this);
    while (open) {
        const Typed number = askTyped(QStringLiteral("请输入需要修改的数号,输入11结束！"), kNumberTitle,
                                      proposed, this);
        if (closing())
            return;
        setDebugText(QString());
        if (number.kind != Typed::Number) {
            // Cancelled, empty or not a number: the run ends; nothing is sent.
            if (number.kind == Typed::Empty)
                refuse(QStringLiteral("输入值不能为空!"), kReadingNote);
            else if (number.kind == Typed::NotNumber)
                refuse(kNotNumber, kReadingNote);
            break;
        }
        // The reading is asked even for numbers outside 1 to 10. Typing 11 gets an out-of-range
        // refusal here and then ends the run at the check below.
        const Typed reading = askTyped(QStringLiteral("请输入输出读到的实际值(电压为mV/电流为uA),输入0不校准"),
                                       QStringLiteral("输出实际值mV/uA"), lastReading, this);
        if (closing())
            return;
        if (reading.kind == Typed::Cancelled)
            break;
        // Kept before judging, so even a refused reading comes back as the next default.
        lastReading = reading.text;
        if (reading.kind == Typed::Empty) {
            refuse(QStringLiteral("输入值不能为空!"), kReadingNote);
        } else if (reading.kind == Typed::NotNumber) {
            refuse(kNotNumber, kReadingNote);
        } else if (reading.raw > 24000 || reading.raw <= 0 || !outputNumberOk(number.value)) {
            // The range test uses the unrounded reading, so 24000.4 is refused, and a reading of 0
            // is refused as out of range.
            refuse(kOutOfRange, kReadingNote);
        } else if (const auto v = calibrationValue(FullScale, reading.raw); !v) {
            // Without a known output type there is no formula: nothing is sent.
            refuse(QStringLiteral("输出规格未知，请先读出或设置输出规格！"));
            break;
        } else {
            // Example: full scale 20000, output 3, reading 19501 gives 10249.5. That rounds half
            // to even to 10250, which is written to register 42.
            if (!writeOutputRegister(std::uint16_t(39 + int(number.value)), roundHalfEven(*v), 1000)) {
                if (closing())
                    return;
                // A write that sent nothing, for want of an address, or whose exchange was
                // cancelled, ends the run.
                break;
            }
        }
        // A refused reading does not repeat its output; the loop still moves on, and any number of
        // 10 or more ends it.
        if (number.value >= 10)
            break;
        // The next output; after a number below 1, the first.
        proposed = number.value < 1 ? QStringLiteral("1") : QString::number(qint64(number.value) + 1);
    }
    hold.resume();
    reopenPortIfClosed();
}

} // namespace xw::special
