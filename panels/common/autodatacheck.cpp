/*
 * Builds the point lists and the check's widgets, and runs the check. AutoDataCheck takes the
 * ranges from Text1 and Text2 and hands a Run to runCheck, which walks eight steps over the
 * reply's registers. A Run either writes the panel's boxes or, when run dry for autoCheckWidest,
 * fills a map of texts. The step order matters: the list items that steps 1 and 2 leave selected
 * (those of each step's last box) set the scale of the power steps, and the phase item chosen in
 * step 3 gives their C and D. Findings go to Text5, and the current report line goes to
 * target.report.
 */
#include "panels/common/autodatacheck.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>
#include <cmath>

#include "panels/common/decoding.h"
#include "panels/common/numbers.h"
#include "panels/common/textcolour.h"
#include "panels/common/widestvalues.h"

namespace xw {

// ---------------------------------------------------------------------------
// Points

const QStringList &voltagePointItems()
{
    static const QStringList items = {QStringLiteral("100"), QStringLiteral("50"), QStringLiteral("20"),
                                      QStringLiteral("0 ")};
    return items;
}

const QStringList &currentPointItems()
{
    static const QStringList items = {QStringLiteral("100"), QStringLiteral("70"), QStringLiteral("50"),
                                      QStringLiteral("20"),  QStringLiteral("10"), QStringLiteral("5   "),
                                      QStringLiteral("0")};
    return items;
}

const QStringList &phasePointItems()
{
    static const QStringList items = {QStringLiteral("0 "), QStringLiteral("30"),  QStringLiteral("45"),
                                      QStringLiteral("60"), QStringLiteral("135"), QStringLiteral("225"),
                                      QStringLiteral("315")};
    return items;
}

namespace {

// The ratio as the reading shows it: 15 significant digits.
double shownRatio(double ratio)
{
    // A NaN or infinite ratio counts as 0, so it lands on the last item ("0 " or "0").
    if (!std::isfinite(ratio))
        return 0.0;
    // Rounding through the 15-digit text moves near-bound ratios onto the bound. For example,
    // 0.2999999999999998 becomes 0.3, which leaves the 20 band (r < 0.3) and falls to item 3.
    return QString::number(ratio, 'g', 15).toDouble();
}

} // namespace

// The band checks compare the shown ratio. A ratio of 0.5 gives item 1 ("50"), while 0.35 lies in
// a gap and gives item 3 ("0 ").
int voltagePointItem(double ratio)
{
    const double r = shownRatio(ratio);
    if (r >= 0.1 && r < 0.3)
        return 2; // 20
    if (r >= 0.4 && r < 0.6)
        return 1; // 50
    if (r >= 0.9 && r < 2)
        return 0; // 100
    return 3;     // "0 "
}

// The bands are tighter than the voltage ones. For example, 1.0 gives item 0, 0.5 gives item 2,
// and 0.75 lies in a gap and gives item 6 ("0").
int currentPointItem(double ratio)
{
    const double r = shownRatio(ratio);
    if (r >= 0.68 && r < 0.73)
        return 1; // 70
    if (r >= 0.48 && r < 0.53)
        return 2; // 50
    if (r >= 0.18 && r < 0.23)
        return 3; // 20
    if (r >= 0.08 && r < 0.13)
        return 4; // 10
    if (r >= 0.04 && r < 0.06)
        return 5; // "5   "
    if (r >= 0.98 && r < 2)
        return 0; // 100
    return 6;     // "0"
}

// Only the first four characters count, so "+0.9659" and "+1.0000" both give item 0. Any text
// starting with "-0.9", or any other prefix, gives no point. The reactive sign splits +0.7 between
// 45° (item 2) and 315° (item 6), and -0.7 between 135° (item 4) and 225° (item 5).
std::optional<int> phasePointItem(const QString &powerFactorText, bool reactiveNegative)
{
    const QString four = powerFactorText.left(4);
    if (four == QLatin1String("+0.9") || four == QLatin1String("+1.0"))
        return 0;
    if (four == QLatin1String("+0.8"))
        return 1;
    if (four == QLatin1String("+0.7"))
        return reactiveNegative ? 6 : 2;
    if (four == QLatin1String("+0.5"))
        return 3;
    if (four == QLatin1String("-0.7"))
        return reactiveNegative ? 5 : 4;
    return std::nullopt;
}

// C and D are the cosine and sine of the item's angle; for example, item 1 (30°) gives 0.866 and
// 0.5. No point, or an unknown item, gives zeros, so the expected powers and the power factor
// become 0.
PhasePoint phasePoint(std::optional<int> item)
{
    if (!item)
        return {0, 0, false};
    switch (*item) {
    case 0: return {1, 0, true};
    case 1: return {0.866, 0.5, true};
    case 2: return {0.7071, 0.7071, true};
    case 3: return {0.5, 0.866, true};
    case 4: return {-0.7071, 0.7071, false};
    case 5: return {-0.7071, -0.7071, false};
    case 6: return {0.7071, -0.7071, true};
    default: return {0, 0, false};
    }
}

// ---------------------------------------------------------------------------
// Layouts

AutoCheckLayout AutoCheckLayout::base()
{
    AutoCheckLayout l;
    // The leading blanks keep names apart when they are joined in a finding, as in "A相 B相电流超标".
    l.voltages = {{1, QStringLiteral("A相")}, {3, QStringLiteral(" B相")}, {5, QStringLiteral(" C相")}};
    l.currents = {{2, QStringLiteral(" A相")}, {4, QStringLiteral(" B相")}, {6, QStringLiteral(" C相")}};
    l.powers = {7};
    return l;
}

AutoCheckLayout AutoCheckLayout::dcMeter()
{
    AutoCheckLayout l;
    // Boxes 9 to 12 are in both the voltage and the current steps. The current step runs second,
    // so those boxes end up showing current values.
    for (int b = 1; b <= 12; ++b) {
        QString name;
        if (b == 1)
            name = QStringLiteral("A相");
        else if (b == 3)
            name = QStringLiteral(" B相");
        else if (b == 5)
            name = QStringLiteral(" C相");
        l.voltages.append({b, name});
    }
    for (int b = 9; b <= 16; ++b)
        l.currents.append({b, QString()});
    for (int b = 17; b <= 24; ++b)
        l.powers.append(b);
    return l;
}

// ---------------------------------------------------------------------------
// Controls

AutoDataCheckControls::AutoDataCheckControls(Lists lists, QWidget *parent) : QObject(parent)
{
    m_group = new QWidget(parent);
    m_group->setObjectName(QStringLiteral("autoDataCheck"));
    auto *v = new QVBoxLayout(m_group);
    v->setContentsMargins(0, 0, 0, 0);

    CheAutodata = new QCheckBox(QStringLiteral("执行自动检验数据"), m_group);
    CheAutodata->setObjectName(QStringLiteral("CheAutodata"));
    v->addWidget(CheAutodata);

    // Each frame holds one non-editable list, starts with nothing selected (-1) and is disabled.
    // With Lists::Empty the list gets no items, so preselect and selectItem leave it unselected.
    auto frame = [&](const QString &title, const char *name, QComboBox **list, const char *listName,
                     const QStringList &items, bool percent) {
        auto *f = new QGroupBox(title, m_group);
        f->setObjectName(QLatin1String(name));
        auto *h = new QHBoxLayout(f);
        auto *c = new QComboBox(f);
        c->setObjectName(QLatin1String(listName));
        c->setEditable(false);
        if (lists == Lists::Standard)
            c->addItems(items);
        c->setCurrentIndex(-1);
        h->addWidget(c);
        if (percent)
            h->addWidget(new QLabel(QStringLiteral("%"), f));
        *list = c;
        f->setEnabled(false);
        return f;
    };
    auto *row = new QHBoxLayout;
    Fravolt = frame(QStringLiteral("电压线性点"), "Fravolt", &ComVolt, "ComVolt", voltagePointItems(), true);
    Fraline = frame(QStringLiteral("电流线性点"), "Fraline", &ComCurren, "ComCurren", currentPointItems(), true);
    Fraphase = frame(QStringLiteral("相位角测试点"), "Fraphase", &Comphase, "Comphase", phasePointItems(), false);
    row->addWidget(Fravolt);
    row->addWidget(Fraline);
    row->addWidget(Fraphase);
    v->addLayout(row);

    Label7 = new QLabel(QStringLiteral(" 线性测试为自动跟踪"), m_group);
    Label7->setObjectName(QStringLiteral("Label7"));
    v->addWidget(Label7);

    Text5 = new QPlainTextEdit(m_group);
    Text5->setObjectName(QStringLiteral("Text5"));
    Text5->setUndoRedoEnabled(false);
    // Text5 is limited to about three lines of text plus a margin.
    Text5->setMaximumHeight(Text5->fontMetrics().lineSpacing() * 3 + 12);
    Text5->setVisible(false);
    v->addWidget(Text5);

    // toggled also fires when the box is changed from code, so the frames follow every change of
    // the box.
    connect(CheAutodata, &QCheckBox::toggled, this, [this] { CheAutodata_Click(); });
}

bool AutoDataCheckControls::ticked() const
{
    return CheAutodata->isChecked();
}

void AutoDataCheckControls::CheAutodata_Click()
{
    const bool on = ticked();
    Fraline->setEnabled(on);
    Fraphase->setEnabled(on);
    Fravolt->setEnabled(on);
}

void AutoDataCheckControls::preselect()
{
    // The bounds check means an empty list keeps index -1.
    const auto select = [](QComboBox *c, int item) {
        if (item < c->count())
            c->setCurrentIndex(item);
    };
    select(ComCurren, 6);
    select(Comphase, 0);
    select(ComVolt, 3);
}

// The target only holds pointers to the controls' widgets.
void AutoCheckTarget::useControls(const AutoDataCheckControls &controls)
{
    ComVolt = controls.ComVolt;
    ComCurren = controls.ComCurren;
    Comphase = controls.Comphase;
    Text5 = controls.Text5;
}

// ---------------------------------------------------------------------------
// The run

namespace {

void appendPlain(QPlainTextEdit *box, const QString &text)
{
    if (!box || text.isEmpty())
        return;
    // Inserting at the end adds the text to the last line with no line break, so findings run
    // together on one line.
    QTextCursor c(box->document());
    c.movePosition(QTextCursor::End);
    c.insertText(text);
}

// Bounds included; a value on a bound, as the reading shows it, is in.
bool outside(double value, double a, double b)
{
    // The order of a and b does not matter. The tolerance is relative: for the bounds 220 and 230,
    // eps is 2.3e-7, so 230.0000001 still counts as inside.
    const double lo = std::min(a, b), hi = std::max(a, b);
    const double eps = 1e-9 * std::max({1.0, std::fabs(lo), std::fabs(hi)});
    return value < lo - eps || value > hi + eps;
}

// A range box that is empty or reads as 0 is set to "1" first.
double rangeOf(QLineEdit *box)
{
    // With no box, the range is 1.
    if (!box)
        return 1.0;
    // The box is rewritten so that it shows the range the check actually uses. Any text that reads
    // as 0 is also replaced by "1".
    if (box->text().isEmpty())
        box->setText(QStringLiteral("1"));
    if (numericValue(box->text()) == 0.0)
        box->setText(QStringLiteral("1"));
    return numericValue(box->text());
}

// The number of the list's selected item ("0 " is 0, "5   " is 5); 0 when the
// list selects nothing.
double pointNumber(const QComboBox *list)
{
    return list ? numericValue(list->currentText()) : 0.0;
}

void selectItem(QComboBox *list, int item)
{
    // An item of -1 or one past the end leaves the current selection as it was, so later steps
    // read the previous point.
    if (list && item >= 0 && item < list->count())
        list->setCurrentIndex(item);
}

// One run of the check. It writes the panel's boxes, or, run dry, only
// collects the texts it would write (marks included) box by box: a dry run
// judges every value out of tolerance, so each box the check can mark gets
// its mark.
class Run {
public:
    // Holds the reply and the target by reference, so both must outlive the Run. Each Run is used
    // within a single call.
    Run(const QStringList &hex, const AutoCheckTarget &t, QMap<int, QString> *dry = nullptr)
        : m_hex(hex), m_t(t), m_dry(dry)
    {
    }

    SignedValue reg(int r) const
    {
        // Register r is read from entries 2r + 1 (high byte) and 2r + 2 (low byte). For example,
        // register 0 uses entries 1 and 2, and entries past the reply's end come back empty.
        return signMagnitude15(m_hex.value(2 * r + 1), m_hex.value(2 * r + 2));
    }
    std::uint16_t wholeReg(int r) const
    {
        // Uses all 16 bits as unsigned. For example, bytes C3 50 give 50000, which becomes 50 in
        // the frequency step.
        return std::uint16_t(byteValue(m_hex.value(2 * r + 1)) * 256 + byteValue(m_hex.value(2 * r + 2)));
    }
    // Whether a value found out of tolerance (`out`) is marked.
    bool marks(bool out) const { return out || m_dry; }
    // Writes the box and gives the number its text reads as.
    double write(int index, const QString &text) const
    {
        // The returned number is read back from the text, so comparisons use the value as it is
        // shown, not the raw product. A dry run only records the text.
        if (m_dry)
            m_dry->insert(index, text);
        else if (QLineEdit *b = box(index))
            b->setText(text);
        return numericValue(text);
    }
    QLineEdit *box(int index) const { return m_t.box ? m_t.box(index) : nullptr; }
    void mark(int index, const QString &suffix = kOutOfTolerance) const
    {
        // In a dry run the suffix goes onto the collected text, with no colour.
        if (m_dry) {
            (*m_dry)[index] += suffix;
        } else if (QLineEdit *b = box(index)) {
            b->setText(b->text() + suffix);
            setTextColour(b, Qt::red);
        }
    }
    QString boxText(int index) const
    {
        // In a dry run, a box the check never wrote reads as empty.
        if (m_dry)
            return m_dry->value(index);
        QLineEdit *b = box(index);
        return b ? b->text() : QString();
    }
    void finding(const QString &text, bool show) const
    {
        QPlainTextEdit *t5 = m_t.Text5;
        // Dry runs, and targets without Text5, record no findings. Only the power and power-factor
        // steps pass show as true; voltage and current findings are appended without making Text5
        // visible.
        if (!t5 || m_dry)
            return;
        if (show)
            t5->setVisible(true);
        appendPlain(t5, text);
    }

    const QStringList &m_hex;
    const AutoCheckTarget &m_t;
    QMap<int, QString> *m_dry;
};

void runCheck(const AutoCheckLayout &layout, const Run &run, double vr, double ir);

} // namespace

void AutoDataCheck(const AutoCheckLayout &layout, const QStringList &replyHex, const AutoCheckTarget &target)
{
    const double vr = rangeOf(target.Text1);
    const double ir = rangeOf(target.Text2);
    runCheck(layout, Run(replyHex, target), vr, ir);
}

namespace {

void runCheck(const AutoCheckLayout &layout, const Run &run, double vr, double ir)
{
    const AutoCheckTarget &target = run.m_t;
    QComboBox *comVolt = target.ComVolt;
    QComboBox *comCurren = target.ComCurren;
    QComboBox *comphase = target.Comphase;

    // 1. Voltages.
    bool voltageOut = false;
    for (const AutoCheckBox &b : layout.voltages) {
        // Box b reads register b - 1, where a raw value of 10000 means the full range. The point
        // is chosen from the value itself. For example, with vr 220 and raw 5000 the value is 110,
        // its ratio 0.5 selects "50", the expected value is 110 and the tolerance is ±0.352, so
        // the value passes. A value in a gap gets the "0" point, so it is out unless it is near 0.
        const double value = run.write(b.box, numberText(run.reg(b.box - 1).magnitude * vr / 10000.0));
        selectItem(comVolt, voltagePointItem(value / vr));
        const double expected = vr * pointNumber(comVolt) / 100.0;
        const double tol = vr * 0.16 / 100.0;
        if (run.marks(outside(value, expected - tol, expected + tol))) {
            voltageOut = true;
            // A box without a name only sets voltageOut; it is neither marked nor named.
            if (!b.phaseName.isEmpty()) {
                run.finding(b.phaseName, false);
                run.mark(b.box);
            }
        }
    }
    if (voltageOut)
        run.finding(QStringLiteral("电压超标"), false);

    // 2. Currents.
    bool currentOut = false;
    QString currentNames;
    for (const AutoCheckBox &b : layout.currents) {
        // Works like the voltage step, except that the names are collected so one finding lists
        // them all.
        const double value = run.write(b.box, numberText(run.reg(b.box - 1).magnitude * ir / 10000.0));
        selectItem(comCurren, currentPointItem(value / ir));
        const double expected = ir * pointNumber(comCurren) / 100.0;
        const double tol = ir * 0.16 / 100.0;
        if (run.marks(outside(value, expected - tol, expected + tol))) {
            currentOut = true;
            if (!b.phaseName.isEmpty()) {
                currentNames += b.phaseName;
                run.mark(b.box);
            }
        }
    }
    if (currentOut) {
        run.finding(currentNames + QStringLiteral("电流超标"), false);
        if (target.report) {
            const QTime now = target.clock ? target.clock() : QTime::currentTime();
            // The line is built from boxes 2, 4 and 6 as they read now, including any "超标" just
            // appended.
            target.report(now.toString(QStringLiteral("HH:mm:ss")) + QStringLiteral(" A:") + run.boxText(2)
                          + QStringLiteral(" B:") + run.boxText(4) + QStringLiteral(" C:") + run.boxText(6));
        }
    }

    // 3. Phase point, from the power factor (register 8) and the sign of the
    // reactive power (register 7).
    const SignedValue pf = run.reg(8);
    // This text is written to box 9 only so that phasePointItem can match its first four
    // characters. Step 6 rewrites box 9.
    const QString pfText = pf.sign + fixed4(pf.magnitude / 10000.0);
    run.write(9, pfText);
    std::optional<int> phaseItem = phasePointItem(pfText, run.reg(7).negative());
    // An item the list does not hold (for example with Lists::Empty) drops the point, so C and D
    // become 0.
    if (phaseItem && (!comphase || *phaseItem >= comphase->count()))
        phaseItem.reset(); // the list has no such item: no point
    if (phaseItem)
        selectItem(comphase, *phaseItem);
    const PhasePoint point = phasePoint(phaseItem);

    const double full = vr * ir;
    // The tolerance is 0.3% of the three-phase full power. For example, with vr 220 and ir 5, full
    // is 1100, tp is 9.9, and at 100%, 100% and point 0 the expected active power is 3300.
    const double tp = 3.0 * full * 0.3 / 100.0;
    // The scale reads whatever selection the last box of steps 1 and 2 left in the lists.
    const double scale = (pointNumber(comCurren) / 100.0) * (pointNumber(comVolt) / 100.0);

    // 4. Active power.
    for (int box : layout.powers) {
        const SignedValue p = run.reg(box - 1);
        // Here a raw value of 10000 means three times the full power per phase, which is 3300 at
        // 220 V and 5 A.
        const double value = run.write(box, p.sign + fixed4(p.magnitude * 3.0 * full / 10000.0));
        const double expected = 3.0 * full * scale * point.C;
        if (run.marks(outside(value, expected - tp, expected + tp))) {
            run.finding(QStringLiteral(" 有功功率超标"), true);
            run.mark(box);
        }
    }

    // 5. Reactive power.
    {
        const SignedValue q = run.reg(7);
        const double value = run.write(8, q.sign + fixed4(q.magnitude * 3.0 * full / 10000.0));
        const double expected = 3.0 * full * scale * point.D;
        if (run.marks(outside(value, expected - tp, expected + tp))) {
            run.finding(QStringLiteral(" 无功功率超标"), true);
            run.mark(8);
        }
    }

    // 6. Power factor, now as a plain number.
    {
        const double value = run.write(9, pf.sign + numberText(pf.magnitude / 10000.0));
        // The window is ±0.35% of C; for example, C = 0.866 allows 0.86297 to 0.86903.
        const double l = point.C * 0.9965, u = point.C * 1.0035;
        // Bounds included; with a negative C (or no point) the window is
        // U..L, so with no point every value but 0 is out.
        if (run.marks(outside(value, l, u))) {
            run.finding(QStringLiteral(" 功率因数超标"), true);
            run.mark(9);
        }
    }

    // 7. Frequency: the whole register / 1000; judged only while voltage A
    // does not read exactly "0".
    {
        // A dry run marks the frequency box regardless of the voltage test, because marks()
        // returns true whenever the run is dry.
        const double value = run.write(10, numberText(run.wholeReg(9) / 1000.0));
        if (run.marks(run.boxText(1) != QLatin1String("0") && outside(value, 49.0, 61.0)))
            run.mark(10, kFrequencyAbnormal);
    }

    // 8. Phase active powers.
    const QStringList names = {QStringLiteral(" Pa有功功率超标"), QStringLiteral(" Pb有功功率超标"),
                               QStringLiteral(" Pc有功功率超标")};
    for (int i = 0; i < 3; ++i) {
        // Boxes 12 to 14 read registers 14 to 16 rather than box - 1. Each holds one phase, so
        // both the scale and the expected value use full, not 3 × full; the tolerance tp is still
        // the three-phase one.
        const int box = 12 + i;
        const SignedValue p = run.reg(14 + i);
        const double value = run.write(box, p.sign + fixed4(p.magnitude * full / 10000.0));
        const double expected = full * scale * point.C;
        if (run.marks(outside(value, expected - tp, expected + tp))) {
            run.finding(names[i], true);
            run.mark(box);
        }
    }
}

QStringList hexEntries(const QByteArray &data)
{
    // Entry 0 is a placeholder. Data byte 0 becomes entry 1, which reg(0) reads as its high byte.
    QStringList hex(1); // entry k is data byte k, from 1
    for (const char c : data)
        hex << byteText(std::uint8_t(c));
    return hex;
}

} // namespace

void AutoDataCheck(const AutoCheckLayout &layout, const QByteArray &data, const AutoCheckTarget &target)
{
    AutoDataCheck(layout, hexEntries(data), target);
}

namespace {

// The number of registers a run reads from the start of the reply.
int autoCheckRegisters(const AutoCheckLayout &layout)
{
    // The fixed steps read up to register 16 (the phase active powers).
    int last = 16;
    // Each box reads register box - 1. For example, dcMeter's powers reach 23, so 24 registers are
    // read, while base stops at 16 and gives 17.
    for (const AutoCheckBox &b : layout.voltages + layout.currents)
        last = qMax(last, b.box - 1);
    for (const int box : layout.powers)
        last = qMax(last, box - 1);
    return last + 1;
}

} // namespace

QMap<int, QStringList> autoCheckWidest(const AutoCheckLayout &layout, double voltageRange, double currentRange)
{
    // The ranges as the check takes them: one where the box reads as 0.
    const double vr = voltageRange == 0.0 ? 1.0 : voltageRange;
    const double ir = currentRange == 0.0 ? 1.0 : currentRange;
    const AutoCheckTarget none;
    return widestDecoded(autoCheckRegisters(layout), [&](const QByteArray &data) {
        QMap<int, QString> texts;
        const QStringList hex = hexEntries(data);
        runCheck(layout, Run(hex, none, &texts), vr, ir);
        return texts;
    });
}

void appendBoundedLine(QPlainTextEdit *box, const QString &line, int maxLines)
{
    if (!box)
        return;
    QTextDocument *doc = box->document();
    QTextCursor c(doc);
    c.movePosition(QTextCursor::End);
    c.insertText(line + QLatin1Char('\n'));
    // A document of n lines ending in a line break has n + 1 blocks.
    const int excess = doc->blockCount() - 1 - maxLines;
    if (excess > 0) {
        QTextCursor top(doc);
        top.movePosition(QTextCursor::Start);
        // Selecting across the excess blocks takes the oldest lines together with their line
        // breaks.
        top.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor, excess);
        top.removeSelectedText();
    }
}

} // namespace xw
