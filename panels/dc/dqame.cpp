/*
 * Builds the DQAME panel and its poll: four frames of 16 value boxes (Text3 0..63), a row of 16
 * read-only gain boxes (Text5) and two coefficient boxes. Each Timer1 tick builds the block list
 * with pollBlocks and hands it to runPoll. Each value block decodes its registers per channel, and
 * channelText scales every reading by the decade rangeDecade picks from the module's Voltage
 * (channels 0..7) or Current (8..15). The same block list also sizes the value boxes whenever a
 * range box changes. The port button and the energy clear both run inside runCommand.
 */
#include "panels/dc/dqame.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "bus/module1.h"
#include "panels/common/calkit.h"
#include "panels/common/decoding.h"
#include "panels/common/portguard.h"
#include "panels/common/energyclear.h"
#include "panels/common/outofsight.h"
#include "panels/common/numbers.h"
#include "panels/common/widestvalues.h"
#include "panels/dc/dcwidgets.h"

namespace xw::dc {

// The unsigned word is narrowed to int16_t, so words from 0x8000 up come out negative; for
// example, a word of 0xFFFE gives -2.
int dqameWord(std::uint8_t high, std::uint8_t low)
{
    return std::int16_t(unsignedWord(high, low, HexRule::Keep80to9F));
}

// Joins the two registers high word first. A high word of 0xFFFB or more makes the 32-bit value
// negative: high 0xFFFF and low 0xFFFE give 4294967294 - 4294967296 = -2. A high word of 0xFFFA
// stays a large positive number.
double dqamePolarity(std::uint16_t high, std::uint16_t low)
{
    const double raw = double(high) * 65536 + low;
    return high > 0xFFFA ? raw - 4294967296.0 : raw;
}

// Picks the scale by the decade of r. A range of 1 uses the coefficient with divisors
// 10000/100000, 2..6 uses the same divisors without it, 7..65 gives 1000/10000, 66..655 gives
// 100/1000 and 656..6553 gives 10/100. Zero, negatives and 6554 up give nullopt, and the channel's
// box is left out. Example: r = 30 falls in 7..65, so a 16-bit reading of 2500 shows 2.5.
std::optional<RangeDecade> rangeDecade(int r)
{
    if (r <= 0 || r >= 6554)
        return std::nullopt;
    if (r == 1)
        return RangeDecade{10000, 100000, true};
    if (r <= 6)
        return RangeDecade{10000, 100000, false};
    if (r <= 65)
        return RangeDecade{1000, 10000, false};
    if (r <= 655)
        return RangeDecade{100, 1000, false};
    return RangeDecade{10, 100, false};
}

Dqame::Dqame(QWidget *parent) : PanelBase(QStringLiteral("DQAME"), parent)
{
    setWindowTitle(QStringLiteral("XW-QAME 16路直流产品测试窗口"));
    auto *main = new QHBoxLayout(this);
    auto *left = new QGridLayout;
    // Each frame takes 16 boxes of Text3 at offset 0, 16, 32 or 48. These are the firstBox values
    // pollBlocks gives the four value blocks, so the two must change together.
    left->addWidget(valueFrame(QStringLiteral("万分之一分辨率"), numberedLabels(QString(), 16, QStringLiteral("路:")), 0,
                               2, Text3),
                    0, 0);
    left->addWidget(valueFrame(QStringLiteral("最大值"), numberedLabels(QString(), 16, QStringLiteral("路最大:")), 16,
                               2, Text3),
                    0, 1);
    left->addWidget(valueFrame(QStringLiteral("十万分之一分辨率"), numberedLabels(QString(), 16, QStringLiteral("路:")),
                               32, 2, Text3),
                    1, 0);
    left->addWidget(valueFrame(QStringLiteral("极性测量"), numberedLabels(QString(), 16, QStringLiteral("路极性:")), 48,
                               2, Text3),
                    1, 1);

    auto *gains = named(new QGroupBox(QStringLiteral("放大倍数设置(1,2,4,8)")), QStringLiteral("FrameGain"));
    auto *gg = new QGridLayout(gains);
    // Gain boxes sit eight to a row. Box n goes to row n / 8, with its label in column 2·(n % 8)
    // and the box right of it, so n = 9 lands in row 1, columns 2 and 3.
    for (int n = 0; n < 16; ++n) {
        auto *box = named(new QLineEdit(QStringLiteral("1")), QStringLiteral("Text5_%1").arg(n));
        box->setReadOnly(true);
        sizeToText(box, widest::signedWord); // a signed register
        gg->addWidget(plainLabel(QStringLiteral("AD%1:").arg(n + 1)), n / 8, 2 * (n % 8));
        gg->addWidget(box, n / 8, 2 * (n % 8) + 1);
        Text5.append(box);
    }
    left->addWidget(gains, 2, 0, 1, 2);

    auto *ranges = new QHBoxLayout;
    Text1 = named(new QLineEdit(QStringLiteral("5")), QStringLiteral("Text1"));
    Text2 = named(new QLineEdit(QStringLiteral("5")), QStringLiteral("Text2"));
    for (QLineEdit *e : {Text1, Text2})
        sizeToText(e, widest::range);
    ranges->addWidget(plainLabel(QStringLiteral("1-8量程系数:")));
    ranges->addWidget(Text1);
    ranges->addWidget(plainLabel(QStringLiteral("9-16量程系数:")));
    ranges->addWidget(Text2);
    ranges->addStretch(1);
    left->addLayout(ranges, 3, 0, 1, 2);
    main->addLayout(left, 1);
    // From here on, a coefficient box the user empties is refilled with 1.
    connect(Text1, &QLineEdit::textChanged, this, &Dqame::Text1_Change);
    connect(Text2, &QLineEdit::textChanged, this, &Dqame::Text2_Change);

    Command30 = named(new QPushButton(kPortCloseCaption), QStringLiteral("Command30"));
    portToggle = new PortToggle(Command30, PortToggleVariant::ModeSwitch, this);
    // The toggle's own click connection is dropped, so a click reaches the toggle only through
    // Command30_Click, inside runCommand.
    disconnect(Command30, &QPushButton::clicked, portToggle, nullptr);
    connect(Command30, &QPushButton::clicked, this, &Dqame::Command30_Click);
    // The button goes on a new last row of the counters group, spanning three columns. If that
    // group's layout is not a grid, the button is not placed there.
    if (auto *grid = qobject_cast<QGridLayout *>(countersGroup()->layout()))
        grid->addWidget(Command30, grid->rowCount(), 0, 1, 3);
    main->addWidget(commonsColumn());

    Command4 = named(new QPushButton(QStringLiteral("电量清零")), QStringLiteral("Command4"));
    connect(Command4, &QPushButton::clicked, this, &Dqame::Command4_Click);

    // The coefficient boxes start editable only when both ranges equal 1. fixCoefficients later
    // disables a box whose own range is 2 or more, but nothing enables one again.
    const bool ones = M1().Voltage == 1 && M1().Current == 1;
    Text1->setEnabled(ones);
    Text2->setEnabled(ones);
    Text1->setText(QString::number(M1().Voltage));
    Text2->setText(QString::number(M1().Current));
    formLoad();

    // Beyond the window's left edge: not visible, still in the tab order.
    auto *sight = new OutOfSight(this);
    auto *beyondLeft = new QVBoxLayout(sight->beyondEdge(OutOfSight::Edge::Left));
    beyondLeft->setContentsMargins(0, 0, 0, 0);
    beyondLeft->addWidget(Command4);
    // The value boxes are as wide as the widest values the ranges and the
    // coefficients give.
    followRanges(this, {Text1, Text2}, [this] { sizeBlockBoxes(Text3, widestBlockTexts(pollBlocks())); });
    adjustSize();
}

// The port button can be clicked only in debug mode.
void Dqame::setModeControls(bool debug)
{
    if (Command30)
        Command30->setEnabled(debug);
}

// An emptied box is refilled with 1, so channelText never takes its coefficient from an empty
// text.
void Dqame::Text1_Change()
{
    if (Text1->text().isEmpty())
        Text1->setText(QStringLiteral("1"));
}

void Dqame::Text2_Change()
{
    if (Text2->text().isEmpty())
        Text2->setText(QStringLiteral("1"));
}

// Runs before every value block is shown, by the wrapper in pollBlocks, so the boxes follow the
// ranges of each tick. It only ever disables.
void Dqame::fixCoefficients()
{
    // A group whose range sets its own decade has no use for its coefficient.
    if (M1().Voltage >= 2)
        Text1->setEnabled(false);
    if (M1().Current >= 2)
        Text2->setEnabled(false);
}

// Fine (32-bit) readings use divisor32 and numberText; the others use divisor16 and fixed4. The
// coefficient k multiplies only when the decade asks for it. Example: range 1, Text1 = 5 and a
// 16-bit value of 12345 give fixed4(5 × 12345 / 10000) = fixed4(6.1725).
std::optional<QString> Dqame::channelText(int channel, double value, bool fine) const
{
    const bool first = channel < 8;
    const auto decade = rangeDecade(first ? M1().Voltage : M1().Current);
    if (!decade)
        return std::nullopt;
    const double k = numericValue((first ? Text1 : Text2)->text());
    if (fine)
        return numberText(decade->coefficient ? value / decade->divisor32 * k : value / decade->divisor32);
    return fixed4(decade->coefficient ? k * value / decade->divisor16 : value / decade->divisor16);
}

// Returns five blocks in this read order: values, maxima, fine values, polarity values, then
// gains. The first block has no pause before it, and each later one has a 50 ms pause.
QList<PollBlock> Dqame::pollBlocks()
{
    // The 16 channels of a block: their readings by `reading`, shown from box `first` on.
    const auto channels = [this](int first, bool fine, std::function<double(const QByteArray &, int)> reading) {
        // Channel n's text goes to box first + n. A channel whose range gives nullopt is left out
        // of the map, so its box keeps its old text.
        return [this, first, fine, reading](const QByteArray &d) {
            QMap<int, QString> out;
            for (int n = 0; n < 16; ++n)
                if (const auto text = channelText(n, reading(d, n), fine))
                    out.insert(first + n, *text);
            return out;
        };
    };
    // Channel n's 16-bit word is bytes 2n and 2n+1 of the block's data.
    const auto words16 = [](const QByteArray &d, int n) {
        return double(dqameWord(std::uint8_t(d.at(2 * n)), std::uint8_t(d.at(2 * n + 1))));
    };
    QList<PollBlock> blocks;
    const auto add = [&](const QString &name, std::uint16_t start, std::uint16_t count, int timeoutMs, int firstBox,
                         std::function<void(const QByteArray &)> decode) {
        PollBlock b;
        b.name = name;
        b.start = start;
        b.count = count;
        b.timeoutMs = timeoutMs;
        b.pauseBeforeMs = blocks.isEmpty() ? 0 : 50;
        b.firstBox = firstBox;
        b.decode = std::move(decode);
        blocks.append(b);
    };
    // Blocks of value boxes; each fixes the coefficient boxes as it shows.
    const auto values = [&](const QString &name, std::uint16_t start, std::uint16_t count, int timeoutMs,
                            int firstBox, std::function<QMap<int, QString>(const QByteArray &)> texts) {
        add(name, start, count, timeoutMs, firstBox, {});
        PollBlock &b = blocks.last();
        showTexts(b, Text3, std::move(texts));
        // Wraps the decoder that showTexts installed, so the coefficient boxes are fixed before
        // the texts are shown.
        b.decode = [this, show = b.decode](const QByteArray &d) {
            fixCoefficients();
            show(d);
        };
    };
    values(QStringLiteral("ChannelValueBlock"), 0x0000, 16, 5000, 0, channels(0, false, words16));
    values(QStringLiteral("ChannelMaximumBlock"), 0x0010, 16, 3000, 16, channels(16, false, words16));
    // 32 registers, two per channel. Channel n's high word is bytes 4n..4n+1 read signed by
    // dqameWord, and its low word is register 2n+1 read unsigned. Example: a high word of -1 and a
    // low word of 0xFFFF give -65536 + 65535 = -1.
    values(QStringLiteral("FineValueBlock"), 0x0020, 32, 3000, 32, channels(32, true, [](const QByteArray &d, int n) {
               const int h = dqameWord(std::uint8_t(d.at(4 * n)), std::uint8_t(d.at(4 * n + 1)));
               return double(h) * 65536 + word(d, 2 * n + 1);
           }));
    values(QStringLiteral("PolarityBlock"), 0x0040, 32, 3000, 48, channels(48, true, [](const QByteArray &d, int n) {
               return dqamePolarity(word(d, 2 * n), word(d, 2 * n + 1));
           }));
    // The gain block's decoder writes Text5 itself rather than going through showTexts and Text3.
    add(QStringLiteral("ChannelGainBlock"), 0x00D7, 16, 3000, 0, [this](const QByteArray &d) {
        for (int n = 0; n < 16; ++n)
            Text5[n]->setText(numberText(dqameWord(std::uint8_t(d.at(2 * n)), std::uint8_t(d.at(2 * n + 1)))));
    });
    return blocks;
}

void Dqame::Timer1_Timer()
{
    // The debug box is cleared at the start of every tick, before any block is read.
    setDebugText(QString());
    runPoll(*this, pollBlocks(), Labtx1, LabErr);
}

void Dqame::Command4_Click()
{
    // On a closed port nothing is sent, Text4 says so and the port is opened.
    runCommand([this] { runEnergyClear(*this, EnergyClearVariant::C); });
}

void Dqame::Command30_Click()
{
    // The toggle runs inside runCommand, like the panel's other commands.
    runCommand([this] {
        if (portToggle)
            portToggle->click();
    });
}

} // namespace xw::dc
