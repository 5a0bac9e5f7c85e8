/*
 * Runs the DQALA3 battery monitor panel for two models, the 24-cell QALA3 and the 54-cell QALE3,
 * chosen by the Option1/Option2 pair. Each Timer1 tick reads the chosen model's whole cell block
 * in one holding-register read and decodes it with decodeBatteryBlock into the Text3 boxes. The
 * range write, range read and baud write are only queued in m_requests by their buttons. The same
 * tick serves them after its read. The model is read from the radio buttons each time it is
 * needed, so the poll and the requests both follow the current choice.
 */
#include "panels/special/dqala3panel.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "bus/frame.h"
#include "bus/module1.h"
#include "panels/common/calkit.h"
#include "panels/common/decoding.h"
#include "panels/common/formwidgets.h"
#include "panels/common/identitywrites.h"
#include "panels/common/numbers.h"
#include "panels/common/textcolour.h"
#include "panels/special/typedvalue.h"
#include "platform/dialogs.h"

namespace xw::special {

namespace {

// A plain label aligned right and centred vertically, so each caption sits flush against the box
// to its right in the grid.
QLabel *rightLabel(const QString &text)
{
    QLabel *l = plainLabel(text);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

QString cellLabel(int k)
{
    return QStringLiteral("第%1节电压:").arg(k);
}

// Shows an Ok/Cancel warning and returns true only when the answer is Ok; any other answer counts
// as a refusal.
bool ask(const QString &text, const QString &title, QWidget *parent)
{
    return Dialogs::instance().message(text, title, Dialogs::Icon::Warning, Dialogs::Buttons::OkCancel,
                                       parent)
        == Dialogs::Answer::Ok;
}

} // namespace

// Built once, on first use, by the lambda and then shared; count() is 4 + 24 = 28 registers from
// 0x01FF, so a good reply has expectedBytes() = 5 + 2·28 = 61 bytes.
const BatteryModel &BatteryModel::cells24()
{
    static const BatteryModel m = [] {
        BatteryModel b;
        b.name = QStringLiteral("QALA3");
        b.cells = 24;
        b.start = 0x01FF;
        b.timeoutMs = 1000;
        // Temperature 2, total voltage, current, temperature 1.
        b.fields[0] = {0, true, 100};
        // Field order follows Text3(1..4): register offset, signed flag, divisor; the total
        // voltage at offset 1 is unsigned over 100.
        b.fields[1] = {1, false, 100};
        b.fields[2] = {2, true, 10};
        b.fields[3] = {3, false, 100};
        b.firstCellOffset = 4;
        b.rangeRegister = 0x5006;
        b.baudRegister = 0x1016;
        b.rangeEcho = QStringLiteral(" 50 06 =>");
        b.baudEcho = QStringLiteral(" 10 16 =>");
        return b;
    }();
    return m;
}

const BatteryModel &BatteryModel::cells54()
{
    // Same layout as cells24 but with 54 cells from 0x0200, which gives 58 registers and a
    // 121-byte reply. Its four pack fields are all unsigned and lie at different offsets.
    static const BatteryModel m = [] {
        BatteryModel b;
        b.name = QStringLiteral("QALE3");
        b.cells = 54;
        b.start = 0x0200;
        b.timeoutMs = 900;
        b.fields[0] = {1, false, 100};
        b.fields[1] = {3, false, 10};
        b.fields[2] = {2, false, 100};
        b.fields[3] = {0, false, 100};
        b.firstCellOffset = 4;
        b.rangeRegister = 0x17F9;
        b.baudRegister = 0x14F9;
        b.rangeEcho = QStringLiteral(" 17 F9 =>");
        b.baudEcho = QStringLiteral(" 14 F9 =>");
        return b;
    }();
    return m;
}

QMap<int, QString> decodeBatteryBlock(const BatteryModel &model, const QByteArray &reply)
{
    QMap<int, QString> out;
    // A short reply gives an empty map, and the poll then changes no box.
    if (reply.size() < model.expectedBytes())
        return out;
    // Register n of the block sits after the three header bytes, high byte first: offset 4 (cell
    // 1) is read from bytes 11 and 12.
    auto high = [&](int offset) { return std::uint8_t(reply.at(3 + 2 * offset)); };
    auto low = [&](int offset) { return std::uint8_t(reply.at(4 + 2 * offset)); };
    auto text = [&](const BatteryModel::Field &f) {
        // Signed fields show a sign and four decimals of magnitude/divisor; unsigned ones show the
        // plain number, e.g. 5000 over 100 as 50.
        if (f.isSigned) {
            const SignedValue v = signedWord(high(f.offset), low(f.offset));
            return v.sign + fixed4(v.magnitude / f.divisor);
        }
        return numberText(unsignedWord(high(f.offset), low(f.offset)) / f.divisor);
    };
    for (int i = 0; i < 4; ++i)
        out.insert(1 + i, text(model.fields[i]));
    // Cells are keyed 4 + k and always decoded signed over 1000: cell 3 of QALA3 is offset 6,
    // Text3(7), and a magnitude of 3312 gives 3.3120 after its sign.
    for (int k = 1; k <= model.cells; ++k)
        out.insert(4 + k, text({model.firstCellOffset + k - 1, true, 1000}));
    return out;
}

Dqala3Panel::Dqala3Panel(QWidget *parent) : PanelBase(QStringLiteral("DQALA3"), parent)
{
    setWindowTitle(QStringLiteral("XW-QALA3 24路电池巡检仪测试窗口"));

    auto *main = new QHBoxLayout(this);
    auto *left = new QVBoxLayout;
    main->addLayout(left, 1);

    // Pack values and cells 1 to 24.
    auto *values = new QGridLayout;
    // Every reading box is named Text3_<index>, labelled LabText3_<index> and stored in Text3
    // under the same index that decodeBatteryBlock uses as its key.
    auto addBox = [this](QGridLayout *grid, int index, const QString &label, int row, int col) {
        auto *box = named(new QLineEdit, QStringLiteral("Text3_%1").arg(index));
        // A signed word over ten at the most, with four decimals.
        sizeToText(box, {QStringLiteral("+0000.0000"), QStringLiteral("-0000.0000")});
        auto *l = named(rightLabel(label), QStringLiteral("LabText3_%1").arg(index));
        grid->addWidget(l, row, col);
        grid->addWidget(box, row, col + 1);
        Text3.insert(index, box);
    };
    const QStringList packLabels = {QStringLiteral("电池组温度2:"), QStringLiteral("总电压:"),
                                    QStringLiteral("电池组电流:"), QStringLiteral("电池组温度1:")};
    for (int i = 0; i < 4; ++i)
        addBox(values, 1 + i, packLabels[i], 0, 2 * i);
    // Cells 1 to 24 fill six rows per column pair under the pack row: cell 7 goes to row 1,
    // columns 2 and 3.
    for (int k = 1; k <= 24; ++k)
        addBox(values, 4 + k, cellLabel(k), 1 + (k - 1) % 6, 2 * ((k - 1) / 6));
    left->addLayout(values);

    cellFrame = named(new QGroupBox(QStringLiteral("25到54节电压")), QStringLiteral("Frame5"));
    auto *more = new QGridLayout(cellFrame);
    // Cells 25 to 54 are built for both models, so every Text3 index up to 58 exists; the frame is
    // only shown while the 54-cell model is chosen.
    for (int k = 25; k <= 54; ++k)
        addBox(more, 4 + k, cellLabel(k), (k - 25) % 6, 2 * ((k - 25) / 6));
    left->addWidget(cellFrame);
    cellFrame->hide();

    // Range.
    auto *range = new QHBoxLayout;
    Txt_Currnet = named(new QLineEdit(QStringLiteral("200")), QStringLiteral("Txt_Currnet"));
    sizeToText(Txt_Currnet, widest::word);
    Command7 = named(new QPushButton(QStringLiteral("写入量程")), QStringLiteral("Command7"));
    Command5 = named(new QPushButton(QStringLiteral("量程读取")), QStringLiteral("Command5"));
    range->addWidget(rightLabel(QStringLiteral("实际量程:")));
    range->addWidget(Txt_Currnet);
    range->addWidget(Command7);
    range->addWidget(Command5);
    range->addStretch(1);
    left->addLayout(range);
    auto *note = new QLabel(QStringLiteral("注:量程参数请对照产品标签上的输入量程填入"));
    note->setTextFormat(Qt::PlainText);
    left->addWidget(note);
    left->addStretch(1);
    connect(Command7, &QPushButton::clicked, this, &Dqala3Panel::Command7_Click);
    connect(Command5, &QPushButton::clicked, this, &Dqala3Panel::Command5_Click);

    // The model pair takes the place of the read/debug switch.
    if (auto *box = qobject_cast<QGroupBox *>(switchGroup()))
        box->setTitle(QStringLiteral("读型号数据"));
    // The read/debug radio pair of the base panel is relabelled as the model choice; Option1 is
    // then moved to the top of its group's layout.
    Option1->setText(QStringLiteral("QALA3 24路巡检仪"));
    Option2->setText(QStringLiteral("QALE3 54路巡检仪"));
    if (auto *v = qobject_cast<QBoxLayout *>(switchGroup()->layout())) {
        v->removeWidget(Option1);
        v->insertWidget(0, Option1);
    }

    // Baud options and their button in the debug frame.
    auto *baud = new QWidget;
    auto *bh = new QHBoxLayout(baud);
    bh->setContentsMargins(0, 0, 0, 0);
    bh->addWidget(new QLabel(QStringLiteral("波特率修改:")));
    Option3 = named(new QRadioButton(QStringLiteral("2400bps")), QStringLiteral("Option3"));
    Option4 = named(new QRadioButton(QStringLiteral("4800bps")), QStringLiteral("Option4"));
    Option5 = named(new QRadioButton(QStringLiteral("9600bps")), QStringLiteral("Option5"));
    Option6 = named(new QRadioButton(QStringLiteral("19200bps")), QStringLiteral("Option6"));
    for (QRadioButton *o : {Option3, Option4, Option5, Option6})
        bh->addWidget(o);
    // 9600 bps is the default and is also what baudCode falls back to (code 3).
    Option5->setChecked(true);
    Command4 = named(new QPushButton(QStringLiteral("修改")), QStringLiteral("Command4"));
    bh->addWidget(Command4);
    debugLayout()->addWidget(baud);
    connect(Command4, &QPushButton::clicked, this, &Dqala3Panel::Command4_Click);

    main->addWidget(commonsColumn());

    // Each add returns the id that pending and the click handlers use; its name is what pending
    // compares against.
    m_rangeWrite = m_requests.add(QStringLiteral("RangeWriteRequest"), [this] { rangeWrite(); });
    m_rangeRead = m_requests.add(QStringLiteral("RangeReadRequest"), [this] { rangeRead(); });
    m_baudWrite = m_requests.add(QStringLiteral("BaudWriteRequest"), [this] { baudWrite(); });
    m_requests.setPanel(this); // a request clicked on a closed port is refused at once

    formLoad();
    // Done after formLoad so the box shows the range from M1() rather than the literal 200.
    Txt_Currnet->setText(QString::number(M1().Current));

    adjustSize();
}

const BatteryModel &Dqala3Panel::model() const
{
    // Any state other than Option2 checked means the 24-cell model.
    return Option2->isChecked() ? BatteryModel::cells54() : BatteryModel::cells24();
}

bool Dqala3Panel::pending(const QString &request) const
{
    // Unknown names report false, as do the three known ones when nothing is queued.
    for (int id : {m_rangeWrite, m_rangeRead, m_baudWrite})
        if (m_requests.name(id) == request)
            return m_requests.pending(id);
    return false;
}

void Dqala3Panel::selectReadModeAtLoad()
{
    Option1->setChecked(true); // the 24-cell model
}

void Dqala3Panel::Option1_Click()
{
    // The base handler switches the poll and stopwatch on; the extra cells are hidden again for
    // the 24-cell model.
    PanelBase::Option1_Click(); // poll and stopwatch on
    cellFrame->hide();
}

void Dqala3Panel::Option2_Click()
{
    PanelBase::Option2_Click();
    cellFrame->show();
}

// The request buttons refuse at the click on a closed port (Text4 says so)
// and record nothing.

void Dqala3Panel::Command7_Click()
{
    // A range that cannot be written is refused at the click.
    if (checkedWriteValue(Txt_Currnet->text(), wholeCheck(0xFFFF)))
        m_requests.requestAtClick(m_rangeWrite);
}

void Dqala3Panel::Command5_Click() { m_requests.requestAtClick(m_rangeRead); }
void Dqala3Panel::Command4_Click() { m_requests.requestAtClick(m_baudWrite); }

// --- the poll ---

void Dqala3Panel::Timer1_Timer()
{
    // A question box of a served request keeps the tick running: a tick due
    // meanwhile is skipped, and the panel stays alive until it has returned.
    const auto alive = holdWhileRunning();
    setDebugText(QString());
    const BatteryModel &m = model();
    std::uint8_t address = 0;
    Reply reply;
    // With no valid address nothing is sent, and the default Reply is not good, so the tick counts
    // an error.
    if (M1().address(&address)) {
        reply = exchange(Exchange::exact(readHoldingFrame(address, m.start, std::uint16_t(m.count())),
                                         m.expectedBytes(), m.timeoutMs));
        // A cancelled exchange or a closing panel leaves at once, without counting and without
        // serving the queued requests.
        if (reply.status == ReplyStatus::Cancelled || closing())
            return;
    }
    if (reply.good()) {
        const QMap<int, QString> texts = decodeBatteryBlock(m, reply.bytes);
        // Only the keys of the chosen model are written; for QALA3 the boxes of cells 25 to 54
        // keep their old text.
        for (auto it = texts.cbegin(); it != texts.cend(); ++it)
            Text3.value(it.key())->setText(it.value());
        increment(LabTX);
    } else {
        setDebugText(PanelBase::pollErrorText);
        increment(LabErr);
    }
    // The requested commands follow the read, whatever it gave.
    m_requests.serve([this] { return closing(); });
}

// --- requested commands ---

int Dqala3Panel::baudCode() const
{
    // Maps the baud choice to the value written: 2400 → 1, 4800 → 2, 19200 → 4, and 9600 or none →
    // 3.
    if (Option3->isChecked())
        return 1;
    if (Option4->isChecked())
        return 2;
    if (Option6->isChecked())
        return 4;
    return 3;
}

void Dqala3Panel::sendSetting(std::uint16_t reg, std::uint16_t value, const QString &echo)
{
    // Needs an open port as well as an address; otherwise nothing is sent.
    const auto address = commandAddress(CommandCheck::OpenPort);
    if (!address)
        return;
    // These writes show the reply only when at least two bytes came.
    runCalibration(*this, {.frame = writeSingleFrame(*address, reg, value),
                           .echo = addressEcho(*address, echo),
                           .expected = 8,
                           .timeoutMs = 13000,
                           .minReply = MinReply::TwoBytes,
                           .dumpLength = 8,
                           .side = BlankSide::Before,
                           .count = CountRule::Add});
}

void Dqala3Panel::rangeWrite()
{
    // The range is one unsigned 16-bit word: anything else is refused before
    // the question, and nothing is sent (the box may have changed since the
    // click).
    const auto value = checkedWriteValue(Txt_Currnet->text(), wholeCheck(0xFFFF));
    if (!value)
        return;
    // Closing is tested after the box returns, since the panel may have begun to close while it
    // was open.
    if (!ask(QStringLiteral("你确定要写入吗？按ENTER确认"), QStringLiteral("量程写入"), this) || closing())
        return;
    const BatteryModel &m = model();
    // The register and its echo come from the model chosen when the request is served, not when it
    // was clicked.
    sendSetting(m.rangeRegister, std::uint16_t(*value), m.rangeEcho);
}

void Dqala3Panel::rangeRead()
{
    setDebugText(QString());
    const auto address = commandAddress(CommandCheck::Address);
    if (!address)
        return;
    const BatteryModel &m = model();
    // One register is read back, so a complete reply is 5 + 2 = 7 bytes, with the value in bytes 3
    // and 4.
    const Reply reply = exchange(Exchange::exact(readHoldingFrame(*address, m.rangeRegister, 1), 7, 1000));
    if (reply.status == ReplyStatus::Cancelled || closing())
        return;
    if (reply.good()) {
        // Both models show the register as the write sends it, so a range
        // reads back as it was written.
        Txt_Currnet->setText(numberText(unsignedWord(std::uint8_t(reply.bytes.at(3)),
                                                     std::uint8_t(reply.bytes.at(4)))));
        // Black marks the box as freshly read from the module.
        setTextColour(Txt_Currnet, Qt::black);
        increment(LabTX);
    } else {
        setDebugText(PanelBase::pollErrorText);
        increment(LabErr);
    }
}

void Dqala3Panel::baudWrite()
{
    // As with the range write, a refused or closed panel sends nothing and the request is still
    // consumed.
    if (!ask(QStringLiteral("你确定要修改波特率吗？按ENTER确认"), QStringLiteral("波特率修改"), this)
        || closing())
        return;
    const BatteryModel &m = model();
    sendSetting(m.baudRegister, std::uint16_t(baudCode()), m.baudEcho);
}

} // namespace xw::special
