#include "panels/power12/dqali4.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

#include "bus/frame.h"
#include "bus/module1.h"
#include "panels/common/autodatacheck.h"
#include "panels/common/calkit.h"
#include "panels/common/decoding.h"
#include "panels/common/energyclear.h"
#include "panels/common/formwidgets.h"
#include "panels/common/identitywrites.h"
#include "panels/common/numbers.h"
#include "panels/common/portguard.h"
#include "panels/common/widestvalues.h"
#include "platform/namedwidget.h"

namespace xw {

namespace {

// V1..V4, I1..I4, P1..P4, the energies and the signed second block.
QStringList boxLabels()
{
    QStringList l;
    for (const char *prefix : {"V", "I", "P", "kWH", "-kWH", "符号型V", "符号型I"})
        for (int k = 1; k <= 4; ++k)
            l << QString::fromUtf8(prefix) + QString::number(k) + u':';
    return l;
}

QString signedText(const SignedValue &v, double scale)
{
    return v.sign + fixed4(v.magnitude * scale);
}

// The first block's 56 registers and the second's 8.
constexpr int kFirstRegisters = 56;
constexpr int kSecondRegisters = 8;

} // namespace

QMap<int, QString> dcMeter4Readings(const QStringList &first, double voltageRange, double currentRange)
{
    QMap<int, QString> out;
    for (int r = 0; r < 12; ++r) {
        const double scale = r < 4 ? voltageRange / 10000.0
                                   : (r < 8 ? currentRange / 10000.0 : voltageRange * currentRange / 10000.0);
        out.insert(r, signedText(signedRegister(first, r), scale));
    }
    return out;
}

QMap<int, QString> dcMeter4Energies(const QStringList &first, double voltageRange, double currentRange)
{
    QMap<int, QString> out;
    for (int k = 0; k < 8; ++k)
        out.insert(12 + k, fixed4(value32Register(first, 12 + 2 * k) * voltageRange * currentRange / 1000.0 / 3600.0));
    return out;
}

QMap<int, QString> dcMeter4SignedTexts(const QStringList &second, double voltageRange, double currentRange)
{
    QMap<int, QString> out;
    for (int r = 0; r < 8; ++r) {
        const double scale = r < 4 ? voltageRange / 10000.0 : currentRange / 10000.0;
        out.insert(20 + r, signedText(signedRegister(second, r), scale));
    }
    return out;
}

QMap<int, QStringList> dcMeter4WidestTexts(double voltageRange, double currentRange)
{
    QMap<int, QStringList> out = widestDecoded(kFirstRegisters, [&](const QByteArray &data) {
        const QStringList texts = replyByteTexts(replyAround(data), int(data.size()));
        QMap<int, QString> t = dcMeter4Readings(texts, voltageRange, currentRange);
        t.insert(dcMeter4Energies(texts, voltageRange, currentRange));
        return t;
    });
    addWidest(out, widestDecoded(kSecondRegisters, [&](const QByteArray &data) {
                  return dcMeter4SignedTexts(replyByteTexts(replyAround(data), int(data.size())), voltageRange,
                                             currentRange);
              }));
    return out;
}

DcMeter4Panel::DcMeter4Panel(QWidget *parent) : PanelBase(QStringLiteral("DQALI4"), parent)
{
    setWindowTitle(QStringLiteral("XW-QALI4/QALI1/QALI2 4路单相直流功率产品测试－Tarvex"));
    auto *main = new QHBoxLayout(this);
    auto *left = new QVBoxLayout;
    main->addLayout(left, 1);

    left->addWidget(plainLabel(QStringLiteral("请在量程框中输入产品的实际量程，量程见产品标签:")));

    // Value boxes, one column per quantity.
    auto *grid = new QGridLayout;
    const QStringList labels = boxLabels();
    for (int i = 0; i < labels.size(); ++i) {
        auto *label = namedWidget<QLabel>(QStringLiteral("LabText3_%1").arg(i), labels[i], nullptr);
        auto *box = namedWidget<QLineEdit>(QStringLiteral("Text3_%1").arg(i), QString(), nullptr);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(label, i % 4, (i / 4) * 2);
        grid->addWidget(box, i % 4, (i / 4) * 2 + 1);
        Text3.insert(i, box);
    }
    left->addLayout(grid);
    left->addWidget(plainLabel(QStringLiteral("4路电压产品可读电流寄存器")));

    // Ranges and the commands beside them.
    Text1 = namedWidget<QLineEdit>(QStringLiteral("Text1"), QStringLiteral("250"), nullptr);
    Text2 = namedWidget<QLineEdit>(QStringLiteral("Text2"), QStringLiteral("10"), nullptr);
    for (QLineEdit *e : {Text1, Text2})
        sizeToText(e, widest::range);
    Command8 = namedWidget<QPushButton>(QStringLiteral("Command8"), QStringLiteral("量程值写入"), nullptr);
    Label4 = namedWidget<QLabel>(QStringLiteral("Label4"), QStringLiteral("写入"), nullptr);
    Command4 = namedWidget<QPushButton>(QStringLiteral("Command4"), QStringLiteral("电量清零"), nullptr);
    Command5 = namedWidget<QPushButton>(QStringLiteral("Command5"), QStringLiteral("4路电压型号写入"), nullptr);
    Command5->setEnabled(false);
    auto *ranges = new QGridLayout;
    ranges->addWidget(plainLabel(QStringLiteral("电压量程:")), 0, 0);
    ranges->addWidget(Text1, 0, 1);
    ranges->addWidget(plainLabel(QStringLiteral("V")), 0, 2);
    ranges->addWidget(plainLabel(QStringLiteral("电流量程:")), 1, 0);
    ranges->addWidget(Text2, 1, 1);
    ranges->addWidget(plainLabel(QStringLiteral("A")), 1, 2);
    ranges->addWidget(Command8, 0, 3);
    ranges->addWidget(Label4, 0, 4);
    ranges->addWidget(Command4, 1, 3);
    ranges->addWidget(Command5, 1, 4);
    ranges->setColumnStretch(5, 1);
    left->addLayout(ranges);
    connect(Command8, &QPushButton::clicked, this, &DcMeter4Panel::Command8_Click);
    connect(Command4, &QPushButton::clicked, this, &DcMeter4Panel::Command4_Click);

    // The point lists of the DC meters' layout: empty, never enabled.
    auto *lists = new AutoDataCheckControls(AutoDataCheckControls::Lists::Empty, this);
    lists->CheAutodata->hide();
    lists->CheAutodata->setEnabled(false);
    lists->Label7->hide();
    left->addWidget(lists->group());

    // Channel buttons: only the four channels' buttons are enabled; nothing
    // on this panel reads the entry box.
    checkoutsendtxt = namedWidget<QLineEdit>(QStringLiteral("checkoutsendtxt"), QStringLiteral("6C"), nullptr);
    channelSelector = new ChannelSelector(ChannelLayout::Twelve, checkoutsendtxt, this);
    for (QPushButton *b : channelSelector->buttons()) {
        const int n = b->objectName().mid(4).toInt();
        b->setEnabled(n >= 1 && n <= 4);
    }
    left->addWidget(channelSelector->frame());
    left->addStretch(1);

    // Settings mode: the port button and the read by hand, beside the
    // read/settings pair. They stand outside the frame "读数据与调试", which
    // this panel shows empty and disabled.
    Command11 = namedWidget<QPushButton>(QStringLiteral("Command11"), kPortCloseCaption, nullptr);
    Command12 = namedWidget<QPushButton>(QStringLiteral("Command12"), QStringLiteral("手动读数"), nullptr);
    FraMode = new QWidget;
    FraMode->setObjectName(QStringLiteral("FraMode"));
    auto *modes = new QVBoxLayout(FraMode);
    modes->setContentsMargins(0, 0, 0, 0);
    for (QWidget *w : {static_cast<QWidget *>(Option2), static_cast<QWidget *>(Option1),
                       static_cast<QWidget *>(Command11), static_cast<QWidget *>(Command12)})
        modes->addWidget(w);
    Frame1->setEnabled(false);
    portToggle = new PortToggle(Command11, PortToggleVariant::ReadLock, this);
    // Whoever opens or closes the port (this button, a command that opens it
    // again, another window, its loss), the controls follow.
    connect(&Bus::instance(), &Bus::portOpenChanged, this, &DcMeter4Panel::followPort);
    connect(Command12, &QPushButton::clicked, this, &DcMeter4Panel::Command12_Click);

    // The debug box is disabled as a whole, with the entry boxes and the
    // calibration buttons of the DC power meters' layout: no calibration
    // command here.
    buildDebugControls();
    QWidget *commons = commonsColumn();
    if (auto *column = qobject_cast<QVBoxLayout *>(commons->layout()))
        column->insertWidget(column->indexOf(Frame1) + 1, FraMode);
    main->addWidget(commons);
    Frame3->setEnabled(false);

    formLoad();
    Text1->setText(QString::number(M1().Voltage));
    Text2->setText(QString::number(M1().Current));
    Label4->setText(QStringLiteral(" "));
    followPort();
    // The value boxes are as wide as the widest values the ranges give.
    followRanges(this, {Text1, Text2},
                 [this] { sizeValueBoxes(Text3, dcMeter4WidestTexts(voltageRange(), currentRange())); });

    adjustSize();
}

void DcMeter4Panel::buildDebugControls()
{
    Txt_Phase = namedWidget<QLineEdit>(QStringLiteral("Txt_Phase"), QStringLiteral("0"), nullptr);
    Check_Phase = namedWidget<QCheckBox>(QStringLiteral("Check_Phase"), QStringLiteral("相位手动"), nullptr);
    sizeToText(checkoutsendtxt, widest::hexCommand);
    sizeToText(Txt_Phase, widest::word);
    auto *entry = new QGridLayout;
    entry->addWidget(plainLabel(QStringLiteral("调试命令发送框:")), 0, 0);
    entry->addWidget(checkoutsendtxt, 0, 1);
    entry->addWidget(plainLabel(QStringLiteral("置初始相位值")), 1, 0);
    entry->addWidget(Txt_Phase, 1, 1);
    entry->addWidget(Check_Phase, 1, 2);
    entry->setColumnStretch(3, 1);

    struct Button {
        QPushButton **member;
        const char *name;
        const char *caption;
    };
    const Button buttons[] = {
        {&comi, "comi", "零点调试1"},          {&Comv, "Comv", "零点调试2"},
        {&comzbzj, "comzbzj", "额定值校正1"},  {&Command10, "Command10", "额定值校正2"},
        {&Comfzjz, "Comfzjz", "单路校正"},     {&Command7, "Command7", "置初始相位值"},
        {&ComPhaseAngle, "ComPhaseAngle", "相位调试"}};
    auto *grid = new QGridLayout;
    int i = 0;
    for (const Button &b : buttons) {
        *b.member = namedWidget<QPushButton>(QString::fromLatin1(b.name), QString::fromUtf8(b.caption), nullptr);
        (*b.member)->setEnabled(false); // the load disables them; nothing enables them
        grid->addWidget(*b.member, i / 2, i % 2);
        ++i;
    }

    QVBoxLayout *debug = debugLayout();
    debug->insertLayout(0, entry);
    debug->insertLayout(1, grid);
}

double DcMeter4Panel::voltageRange() const
{
    return numericValue(Text1->text());
}

double DcMeter4Panel::currentRange() const
{
    return numericValue(Text2->text());
}

void DcMeter4Panel::setModeControls(bool debug)
{
    // Settings mode enables the port button and the read by hand; the read by
    // hand needs an open port.
    if (Command11)
        Command11->setEnabled(debug);
    followPort();
}

void DcMeter4Panel::followPort()
{
    // The read option and the read by hand follow the real port (the port
    // button's caption follows it by itself).
    const bool open = Bus::instance().port().portOpen();
    if (Command12)
        Command12->setEnabled(open && debugMode());
    if (Option2)
        Option2->setEnabled(open || !debugMode());
}

void DcMeter4Panel::Timer1_Timer()
{
    DcMeterRead(true);
}

void DcMeter4Panel::Command12_Click()
{
    runCommand([this] { DcMeterRead(false); });
}

bool DcMeter4Panel::readBlock(int start, int count, int timeoutMs, QStringList *store)
{
    std::uint8_t address = 0;
    if (!M1().address(&address))
        return false;
    const int expected = 5 + 2 * count;
    const Reply r = exchange(Exchange::exact(readHoldingFrame(address, std::uint16_t(start), std::uint16_t(count)),
                                             expected, timeoutMs));
    if (r.status == ReplyStatus::Cancelled || closing())
        return false;
    if (!r.good())
        return false;
    *store = replyByteTexts(r.bytes, 2 * count);
    return true;
}

void DcMeter4Panel::DcMeterRead(bool byTimer)
{
    QPointer<DcMeter4Panel> guard(this);
    setDebugText(QString());

    // First block: 56 registers from 0.
    const bool good1 = readBlock(0, kFirstRegisters, 3000, &firstBlock);
    if (!guard || closing())
        return;
    const double vr = voltageRange(), ir = currentRange();
    // Energies from the last good reply, with the range boxes as they are now.
    if (firstBlock.size() > 1)
        showTexts(dcMeter4Energies(firstBlock, vr, ir));
    if (good1) {
        showTexts(dcMeter4Readings(firstBlock, vr, ir));
        increment(LabTX);
    } else {
        setDebugText(pollErrorText);
        increment(LabErr);
    }
    // Settings mode chosen during the first read: no further read.
    if (byTimer && debugMode())
        return;

    // Second block: 8 registers from 56.
    const bool good2 = readBlock(kFirstRegisters, kSecondRegisters, 300, &secondBlock);
    if (!guard || closing())
        return;
    if (good2) {
        showTexts(dcMeter4SignedTexts(secondBlock, voltageRange(), currentRange()));
        increment(LabTX);
    } else {
        setDebugText(pollErrorText);
        increment(LabErr);
    }
}

void DcMeter4Panel::showTexts(const QMap<int, QString> &texts)
{
    for (auto it = texts.cbegin(); it != texts.cend(); ++it)
        Text3[it.key()]->setText(it.value());
}

void DcMeter4Panel::Command8_Click()
{
    runCommand([this] { rangeWrite(); });
}

void DcMeter4Panel::rangeWrite()
{
    const RangeWrite write(RangeWriteProfile::forPanel(QStringLiteral("DQALI4")));
    WriteOutcome refusal;
    const auto values = RangeWrite::check(Text1->text(), Text2->text(), &refusal);
    if (!values) {
        write.report(refusal, Label4);
        return;
    }
    if (refuseOnClosedPort(*this)) {
        reopenPortIfClosed();
        return;
    }

    // The poll is held around the write and put back as it was found.
    QPointer<DcMeter4Panel> guard(this);
    PollPause hold(*this);
    const WriteOutcome outcome = write.send(*values, [this](const Exchange &ex) { return exchange(ex); });
    if (!guard || closing())
        return;
    setByteCount(int(outcome.reply.bytes.size()));
    write.report(outcome, Label4);
    setDebugText(QString());
    hold.resume();
    reopenPortIfClosed();
}

void DcMeter4Panel::Command4_Click()
{
    // On a closed port nothing is sent and the debug box says so; the port
    // is opened afterwards either way.
    runCommand([this] { runEnergyClear(*this, EnergyClearVariant::C); });
}

} // namespace xw
