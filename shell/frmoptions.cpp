/*
 * Builds the options dialog, which reads and writes the selected module's settings registers, with
 * one group box per setting. openOptionsDialog makes a new instance, records it in s_current and
 * runs formLoad, which fills the boxes from M1() and then overwrites them with values read from
 * the module; the dialog is shown only after that. Each handler opens an ExchangeDepth scope and
 * sends its requests through exchange(), which marks this dialog as the owner before handing the
 * request to Bus. writeOne and the shared write helpers check input, look up the module address
 * and report the outcome. showsSelectedModule and reloadOptionsDialog replace the dialog when
 * another module is selected.
 */
#include "shell/frmoptions.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "bus/frame.h"
#include "panels/common/identitywrites.h"
#include "platform/dialogs.h"
#include "platform/namedwidget.h"
#include "platform/textbox.h"
#include "shell/dialoglayout.h"
#include "bus/module1.h"
#include "shell/windows.h"

namespace xw {

namespace {

// Set by openOptionsDialog, not by the constructor. The destructor, closeEvent and
// openOptionsDialog clear it.
QPointer<FrmOptions> s_current;

// A register of a good read reply: bytes 3 + 2i (high) and 4 + 2i (low).
int regAt(const QByteArray &b, int i)
{
    // Three reply bytes come before the data, so register 0 is bytes 3–4 and register 1 is bytes
    // 5–6. For example, bytes 0x01 and 0xF4 give 500.
    return std::uint8_t(b[3 + 2 * i]) << 8 | std::uint8_t(b[4 + 2 * i]);
}

Exchange make(const QByteArray &request, int expected, int timeoutMs, Judgement judgement,
              bool flush)
{
    // Every exchange built here counts reply bytes with AtLeast. The expected count and the
    // judgement then decide whether the reply is good, and exchange() adds the owner.
    Exchange ex;
    ex.request = request;
    ex.flush = flush;
    ex.expected = expected;
    ex.test = CountTest::AtLeast;
    ex.timeoutMs = timeoutMs;
    ex.judgement = judgement;
    return ex;
}

// Response-time captions. Index i is the code Command3_Click writes and Command9_Click reads back,
// so "400mS" is code 5.
const char *const kCaptions[7] = {"100mS", "80mS", "60mS", "40mS", "20mS", "400mS", "1S"};
// Used when UPProduct is 1: these six captions replace those of Option1[0..5], and Option1[6] is
// hidden.
const char *const kPowerCaptions[6] = {"400ms", "60ms", "80ms", "100ms", "800ms", "200ms"};

} // namespace

FrmOptions *FrmOptions::current()
{
    return s_current.data();
}

FrmOptions::FrmOptions()
{
    setObjectName(QStringLiteral("frmOptions"));
    setWindowTitle(QStringLiteral("参数配置选项"));

    Frame1 = namedWidget<QGroupBox>(QStringLiteral("Frame1"), QStringLiteral("产品型号设置"), this);
    Label2 = namedWidget<QLabel>(QStringLiteral("Label2"), QStringLiteral("XW-"), Frame1);
    Text1 = namedWidget<QLineEdit>(QStringLiteral("Text1"), QString(), Frame1);
    sizeToText(Text1, QStringLiteral("WWWWWW")); // a model code
    Label1 = namedWidget<QLabel>(QStringLiteral("Label1"), QString(), Frame1);
    // Label1 and Command1 take their place in the layout but stay hidden and disabled, and no
    // handler is connected to Command1.
    Label1->hide();
    Label1->setEnabled(false);
    Command1 = namedWidget<QPushButton>(QStringLiteral("Command1"), QStringLiteral("设置1"), Frame1);
    Command1->hide();
    Command1->setEnabled(false);
    auto *l1 = new QHBoxLayout(Frame1);
    l1->addWidget(Label2);
    l1->addWidget(Text1);
    l1->addWidget(Label1);
    l1->addWidget(Command1);

    Frame2 = namedWidget<QGroupBox>(QStringLiteral("Frame2"), QStringLiteral("产品量程值写入(不参与计算)"), this);
    Label3 = namedWidget<QLabel>(QStringLiteral("Label3"), QStringLiteral("电压量程："), Frame2);
    Text2 = namedWidget<QLineEdit>(QStringLiteral("Text2"), QString(), Frame2);
    Label4 = namedWidget<QLabel>(QStringLiteral("Label4"), QStringLiteral("电流量程："), Frame2);
    Text3 = namedWidget<QLineEdit>(QStringLiteral("Text3"), QString(), Frame2);
    for (QLineEdit *e : {Text2, Text3})
        sizeToText(e, QStringLiteral("65535")); // a register
    Command2 = namedWidget<QPushButton>(QStringLiteral("Command2"), QStringLiteral("设置"), Frame2);
    auto *l2 = new QHBoxLayout(Frame2);
    l2->addWidget(Label3);
    l2->addWidget(Text2);
    l2->addWidget(Label4);
    l2->addWidget(Text3);
    l2->addWidget(Command2);

    Frame3 = namedWidget<QGroupBox>(QStringLiteral("Frame3"), QStringLiteral("响应时间设置"), this);
    auto *l3 = new QGridLayout(Frame3);
    for (int i = 0; i < 7; ++i) {
        Option1[i] = new QRadioButton(QString::fromLatin1(kCaptions[i]), Frame3);
        Option1[i]->setObjectName(QStringLiteral("Option1_%1").arg(i));
        l3->addWidget(Option1[i], i / 4, i % 4);
    }
    Command3 = namedWidget<QPushButton>(QStringLiteral("Command3"), QStringLiteral("设置"), Frame3);
    Command9 = namedWidget<QPushButton>(QStringLiteral("Command9"), QStringLiteral("读响应"), Frame3);
    Label8 = namedWidget<QLabel>(QStringLiteral("Label8"), QStringLiteral("响应代码："), Frame3);
    Label7 = namedWidget<QLabel>(QStringLiteral("Label7"), QString(), Frame3);
    l3->addWidget(Command3, 2, 0);
    l3->addWidget(Command9, 2, 1);
    l3->addWidget(Label8, 2, 2);
    l3->addWidget(Label7, 2, 3);

    Frame4 = namedWidget<QGroupBox>(QStringLiteral("Frame4"), QStringLiteral("测量方式设置"), this);
    Option2 = new QRadioButton(QStringLiteral("三相四线"), Frame4);
    Option2->setObjectName(QStringLiteral("Option2"));
    Option3 = new QRadioButton(QStringLiteral("三相三线"), Frame4);
    Option3->setObjectName(QStringLiteral("Option3"));
    Command4 = namedWidget<QPushButton>(QStringLiteral("Command4"), QStringLiteral("确定"), Frame4);
    auto *l4 = new QHBoxLayout(Frame4);
    l4->addWidget(Option2);
    l4->addWidget(Option3);
    l4->addWidget(Command4);

    Frame5 = namedWidget<QGroupBox>(QStringLiteral("Frame5"), QStringLiteral("零点屏蔽值"), this);
    Label9 = namedWidget<QLabel>(QStringLiteral("Label9"), QStringLiteral("写入值"), Frame5);
    Text4 = namedWidget<QLineEdit>(QStringLiteral("Text4"), QString(), Frame5);
    sizeToText(Text4, QStringLiteral("255")); // a byte
    Label10 = namedWidget<QLabel>(QStringLiteral("Label10"), QStringLiteral("(最大屏蔽0.5%)"), Frame5);
    Command5 = namedWidget<QPushButton>(QStringLiteral("Command5"), QStringLiteral("设置"), Frame5);
    auto *l5 = new QHBoxLayout(Frame5);
    l5->addWidget(Label9);
    l5->addWidget(Text4);
    l5->addWidget(Label10);
    l5->addWidget(Command5);

    Frame6 = namedWidget<QGroupBox>(QStringLiteral("Frame6"), QStringLiteral("无线模块主动上传参数设置"), this);
    Label11 = namedWidget<QLabel>(QStringLiteral("Label11"), QStringLiteral("上传间隔时间："), Frame6);
    // The defaults 200 and 31 remain unless formLoad reads the wireless registers.
    Text5 = namedWidget<QLineEdit>(QStringLiteral("Text5"), QStringLiteral("200"), Frame6);
    Command6 = namedWidget<QPushButton>(QStringLiteral("Command6"), QStringLiteral("时间设置"), Frame6);
    Label12 = namedWidget<QLabel>(QStringLiteral("Label12"), QStringLiteral("上传参数个数："), Frame6);
    Text6 = namedWidget<QLineEdit>(QStringLiteral("Text6"), QStringLiteral("31"), Frame6);
    for (QLineEdit *e : {Text5, Text6})
        sizeToText(e, QStringLiteral("65535")); // a register
    Command7 = namedWidget<QPushButton>(QStringLiteral("Command7"), QStringLiteral("个数设置"), Frame6);
    auto *l6 = new QGridLayout(Frame6);
    l6->addWidget(Label11, 0, 0);
    l6->addWidget(Text5, 0, 1);
    l6->addWidget(Command6, 0, 2);
    l6->addWidget(Label12, 1, 0);
    l6->addWidget(Text6, 1, 1);
    l6->addWidget(Command7, 1, 2);
    // The wiring and upload frames start disabled; formLoad enables both for the model families it
    // lists.
    Frame4->setEnabled(false);
    Frame6->setEnabled(false);

    Command8 = namedWidget<QPushButton>(QStringLiteral("Command8"), QStringLiteral("读版本"), this);
    Label6_0 = namedWidget<QLabel>(QStringLiteral("Label6_0"), QStringLiteral("软件版本："), this);
    Label6_1 = namedWidget<QLabel>(QStringLiteral("Label6_1"), QStringLiteral("0"), this);
    cmdCancel = namedWidget<QPushButton>(QStringLiteral("cmdCancel"), QStringLiteral("退出"), this);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(Command8);
    bottom->addWidget(Label6_0);
    bottom->addWidget(Label6_1);
    bottom->addStretch();
    bottom->addWidget(cmdCancel);

    auto *lay = new QVBoxLayout(this);
    for (QWidget *w : {static_cast<QWidget *>(Frame1), static_cast<QWidget *>(Frame2),
                       static_cast<QWidget *>(Frame3), static_cast<QWidget *>(Frame4),
                       static_cast<QWidget *>(Frame5), static_cast<QWidget *>(Frame6)})
        lay->addWidget(w);
    lay->addLayout(bottom);

    connect(Command2, &QPushButton::clicked, this, &FrmOptions::Command2_Click);
    connect(Command3, &QPushButton::clicked, this, &FrmOptions::Command3_Click);
    connect(Command9, &QPushButton::clicked, this, &FrmOptions::Command9_Click);
    connect(Command4, &QPushButton::clicked, this, &FrmOptions::Command4_Click);
    connect(Command5, &QPushButton::clicked, this, &FrmOptions::Command5_Click);
    connect(Command6, &QPushButton::clicked, this, &FrmOptions::Command6_Click);
    connect(Command7, &QPushButton::clicked, this, &FrmOptions::Command7_Click);
    connect(Command8, &QPushButton::clicked, this, &FrmOptions::Command8_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &FrmOptions::cmdCancel_Click);
}

FrmOptions::~FrmOptions()
{
    // Clears the pointer only if it still names this dialog, so destroying an old dialog never
    // drops its successor.
    if (s_current == this)
        s_current = nullptr;
}

bool FrmOptions::address(std::uint8_t *out) const
{
    // False means no usable address, and every caller then returns without sending.
    return M1().address(out);
}

Reply FrmOptions::exchange(Exchange ex)
{
    // Every exchange of this dialog passes through here, so Bus sees this dialog as the owner.
    ex.owner = this;
    return Bus::instance().exchange(ex);
}

void FrmOptions::formLoad()
{
    ExchangeDepth::Scope scope(m_exchanges);
    // The module is recorded before any read, so showsSelectedModule compares against the module
    // this load was for even when the reads fail.
    m_loadedAddress = M1().modAddress;
    m_loadedModel = M1().ModelCode;
    Text2->setText(QString::number(M1().Voltage));
    Text3->setText(QString::number(M1().Current));
    // A code stored with trailing zero bytes shows as the characters before them.
    Text1->setText(M1().ModelCode.section(QChar(0), 0, 0));

    // The family is the first four characters of the model code, for example "QANE" from "QANE12".
    const QString family = Text1->text().left(4);
    static const QStringList families = {QStringLiteral("QAFY"), QStringLiteral("QAFO"),
                                         QStringLiteral("QANE"), QStringLiteral("QANA"),
                                         QStringLiteral("QABY"), QStringLiteral("QABU")};
    static const QStringList wireless = {QStringLiteral("QANE"), QStringLiteral("QANA"),
                                         QStringLiteral("QABU"), QStringLiteral("QABY")};
    // QAFY and QAFO also get both frames enabled, but upload registers are read only for the four
    // wireless families. For QAFY and QAFO, Text5 and Text6 keep 200 and 31.
    if (families.contains(family)) {
        Frame4->setEnabled(true);
        Frame6->setEnabled(true);
    }

    if (M1().UPProduct == 1) {
        for (int i = 0; i < 6; ++i)
            Option1[i]->setText(QString::fromLatin1(kPowerCaptions[i]));
        Option1[6]->hide();
    }
    centreDialog(this);

    std::uint8_t a = 0;
    // Without an address the load stops here, and the boxes keep the values taken from M1().
    if (!address(&a))
        return;
    const int base = M1().identityBase();

    // A module with a four-character code keeps its ranges at 0x0024/0x0025.
    if (Text1->text().size() == 4) {
        // Nine bytes means three header bytes, two 2-byte registers and two CRC bytes, judged
        // Exact. Any other count leaves the values from the shared state.
        const Reply r = exchange(make(readHoldingFrame(a, 0x0024, 2), 9, 500, Judgement::Exact, false));
        if (r.good() && r.bytes.size() == 9) {
            Text2->setText(QString::number(regAt(r.bytes, 0)));
            Text3->setText(QString::number(regAt(r.bytes, 1)));
        }
    }

    {
        // Reads one register at identityBase-2 as a 7-byte reply. Only its low byte, bytes[4], is
        // shown, so a register of 0x0150 shows as 80.
        const Reply r = exchange(make(readHoldingFrame(a, std::uint16_t(base - 2), 1), 7, 300,
                                      Judgement::Exact, false));
        if (r.good() && r.bytes.size() == 7)
            Text4->setText(QString::number(std::uint8_t(r.bytes[4])));
    }

    if (wireless.contains(family)) {
        // Registers 0x0058 and 0x0059 are the same ones Command6_Click and Command7_Click write.
        const Reply r = exchange(make(readHoldingFrame(a, 0x0058, 2), 9, 300, Judgement::Exact, false));
        if (r.good() && r.bytes.size() == 9) {
            Text5->setText(QString::number(regAt(r.bytes, 0)));
            Text6->setText(QString::number(regAt(r.bytes, 1)));
        }
    }
}

void FrmOptions::Command2_Click()
{
    ExchangeDepth::Scope scope(m_exchanges);
    M1().ModuleSelected = 0;
    // The range write sends through the lambda, so its exchanges also carry this dialog as owner.
    const RangeWrite write(RangeWriteProfile::options());
    write.perform(Text2->text(), Text3->text(),
                  [this](const Exchange &ex) { return exchange(ex); });
}

void FrmOptions::Command3_Click()
{
    ExchangeDepth::Scope scope(m_exchanges);
    int code = 0; // no option ticked writes code 0, as the first option
    // Hidden buttons are skipped, so in UPProduct mode only codes 0–5 can be written. The buttons
    // share Frame3 as their parent and are auto-exclusive, so at most one is ticked.
    for (int i = 0; i < 7; ++i)
        if (Option1[i]->isChecked() && !Option1[i]->isHidden())
            code = i;
    WriteOutcome refusal;
    // When no address is usable, selectedAddress fills refusal, which is reported instead of
    // sending.
    const auto a = selectedAddress(&refusal);
    if (!a) {
        reportWrite(refusal);
        return;
    }
    // Sends a function-16 write of one register at identityBase-1 and waits 100 ms for 8 bytes.
    const Reply r = exchange(make(writeMultipleFrame(*a, std::uint16_t(M1().identityBase() - 1),
                                                     {std::uint16_t(code)}),
                                  8, 100, Judgement::AtLeastN, false));
    reportWrite(WriteOutcome::fromReply(r));
}

void FrmOptions::Command9_Click()
{
    ExchangeDepth::Scope scope(m_exchanges);
    std::uint8_t a = 0;
    if (!address(&a))
        return;
    // Reads back the register Command3_Click writes, flushing first and waiting up to 2000 ms.
    // Only an exact 7-byte reply is used.
    const Reply r = exchange(make(readHoldingFrame(a, std::uint16_t(M1().identityBase() - 1), 1),
                                  7, 2000, Judgement::AtLeastN, true));
    if (!r.good() || r.bytes.size() != 7)
        return;
    const int code = std::uint8_t(r.bytes[4]);
    // In UPProduct mode, codes 0–5 tick an option and every code is shown in Label7. Otherwise,
    // codes 0–6 tick an option and only a larger code, such as 9, is written to Label7.
    if (M1().UPProduct == 1) {
        if (code <= 5)
            Option1[code]->setChecked(true);
        Label7->setText(QString::number(code));
    } else if (code <= 6) {
        Option1[code]->setChecked(true);
    } else {
        Label7->setText(QString::number(code));
    }
}

void FrmOptions::Command4_Click()
{
    ExchangeDepth::Scope scope(m_exchanges);
    const QString model = Text1->text();
    const Wiring wiring = Option2->isChecked()   ? Wiring::FourWire
                          : Option3->isChecked() ? Wiring::ThreeWire
                                                 : Wiring::None;
    // This check comes first, so a model without wiring options gets its own message even when an
    // option is ticked.
    if (wiringFamily(model) == WiringFamily::None) {
        showMessage(QStringLiteral("该型号无测量方式设置，请确认产品型号!"), QStringLiteral("提示"),
                    Dialogs::Icon::Information);
        return;
    }
    const auto code = wiringCode(model, wiring);
    // An empty result is reported as no measurement method chosen.
    if (!code) {
        showMessage(QStringLiteral("请先选择测量方式!"), QStringLiteral("提示"),
                    Dialogs::Icon::Information);
        return;
    }
    const ModelCodeWrite write(ModelCodeProfile::wiring());
    write.perform(*code, [this](const Exchange &ex) { return exchange(ex); });
}

void FrmOptions::Command5_Click()
{
    ExchangeDepth::Scope scope(m_exchanges);
    M1().ModuleSelected = 0;
    ValueCheck c;
    c.limit = 201;
    c.maxValue = 255;
    c.limitText = QStringLiteral("请输入小于101的值(最大屏蔽零点值为1%)!");
    c.invalidText = QStringLiteral("请输入0到200之间的数值!");
    c.title = QStringLiteral("提示");
    c.icon = Dialogs::Icon::Information;
    // Writes with function 16 to identityBase-2, the register formLoad reads into Text4.
    writeOne(Text4->text(), c, M1().identityBase() - 2, true);
}

void FrmOptions::Command6_Click()
{
    ExchangeDepth::Scope scope(m_exchanges);
    ValueCheck c;
    c.limit = 36000;
    c.maxValue = 65535;
    c.limitText = QStringLiteral("数据超范围，时间应小于36000");
    c.invalidText = QStringLiteral("请输入0到35999之间的数值!");
    // Writes the upload interval with function 6 to 0x0058, with its own success text.
    writeOne(Text5->text(), c, 0x0058, false, QStringLiteral("模块配置成功!时间写入10代表1秒"));
}

void FrmOptions::Command7_Click()
{
    ExchangeDepth::Scope scope(m_exchanges);
    ValueCheck c;
    c.limit = 48;
    c.maxValue = 255;
    c.limitText = QStringLiteral("数据超范围，时间应小于48");
    c.invalidText = QStringLiteral("请输入0到47之间的数值!");
    // Writes the upload count with function 6 to 0x0059.
    writeOne(Text6->text(), c, 0x0059, false, QStringLiteral("主动上传参数个数配置成功!"));
}

void FrmOptions::writeOne(const QString &text, const ValueCheck &check, int reg, bool multiple,
                          const QString &goodText)
{
    WriteOutcome refusal;
    const auto value = checkWriteValue(text, check, &refusal);
    // The value is checked first and the address is looked up only when the value passes, so
    // refusal holds the first reason met.
    const auto a = value ? selectedAddress(&refusal) : std::nullopt;
    if (!value || !a) {
        reportWrite(refusal);
        return;
    }
    // Function 16 waits 100 ms for 8 bytes, and function 6 waits 200 ms for 6.
    Exchange ex = multiple
        ? make(writeMultipleFrame(*a, std::uint16_t(reg), {std::uint16_t(*value)}), 8, 100,
               Judgement::AtLeastN, false)
        : make(writeSingleFrame(*a, std::uint16_t(reg), std::uint16_t(*value)), 6, 200,
               Judgement::AtLeastN, false);
    // The function-6 wait ends at 6 bytes, before the answer's CRC: collect the
    // rest of the answer so that it is judged whole.
    ex.collectUntilQuiet = !multiple;
    const Reply r = exchange(ex);
    reportWrite(WriteOutcome::fromReply(r), goodText);
}

void FrmOptions::Command8_Click()
{
    ExchangeDepth::Scope scope(m_exchanges);
    std::uint8_t a = 0;
    if (!address(&a))
        return;
    // Reads the version as one register at identityBase+8.
    const Reply r = exchange(make(readHoldingFrame(a, std::uint16_t(M1().identityBase() + 8), 1),
                                  7, 300, Judgement::Exact, false));
    if (!r.good() || r.bytes.size() != 7)
        return;
    // Shows the high and low bytes as major.minor, so bytes 2 and 5 give "2.5版".
    Label6_1->setText(QStringLiteral("%1.%2版")
                          .arg(std::uint8_t(r.bytes[3]))
                          .arg(std::uint8_t(r.bytes[4])));
}

void FrmOptions::cmdCancel_Click()
{
    // Nothing is written to the module; ModuleSelected is cleared before the close.
    M1().ModuleSelected = 0;
    close();
}

void FrmOptions::closeEvent(QCloseEvent *event)
{
    // This dialog never holds the WindowGate, so unlike the address dialog it has nothing to
    // release.
    event->accept();
    if (s_current == this)
        s_current = nullptr;
    // A handler of this dialog that still waits on the bus finishes first.
    m_exchanges.close();
}

void openOptionsDialog()
{
    // Loaded afresh every time: an open dialog may show another module (or
    // what an earlier load read), so it makes way for a new one.
    if (FrmOptions *open = FrmOptions::current()) {
        // The old dialog is dropped from s_current before it closes, and the new dialog takes the
        // pointer below.
        s_current = nullptr;
        open->close();
    }
    auto *dlg = new FrmOptions;
    // Set before formLoad, so current() finds the new dialog while its reads wait on the bus.
    s_current = dlg;
    // The dialog may be closed and destroyed while formLoad waits on the bus. self is then null
    // and show is skipped.
    QPointer<FrmOptions> self(dlg);
    dlg->formLoad();
    if (self)
        self->show();
}

void reloadOptionsDialog()
{
    const FrmOptions *open = FrmOptions::current();
    // Only an open dialog that shows another module, by address or by model code, is replaced.
    // When no dialog is open, nothing happens.
    if (open && !open->showsSelectedModule())
        openOptionsDialog();
}

} // namespace xw
