/*
 * Runs the dialog that gives the selected module a new bus address and baud code, or a new parity
 * code. The constructor builds the widgets, records itself as the open instance and calls
 * formLoad, which fills the boxes from the shared module state and the port settings. Each write
 * handler checks its input, takes the module's present address from OldAddress, runs one exchange
 * through Bus and then calls finish, which releases the window gate and closes the dialog.
 * m_exchanges tracks handlers still waiting on the bus, and finish and closeEvent consult it so
 * that a close during a wait is handled once.
 */
#include "shell/frmconfig.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <cmath>

#include "bus/bus.h"
#include "bus/frame.h"
#include "panels/common/numbers.h"
#include "platform/dialogs.h"
#include "platform/textbox.h"
#include "platform/windowgate.h"
#include "shell/dialoglayout.h"
#include "bus/module1.h"
#include "shell/windows.h"

namespace xw {

namespace {

// Names the open dialog, if any. QPointer turns null when the widget is destroyed, and closeEvent
// clears it, so openConfigDialog builds a fresh dialog after a close.
QPointer<FrmConfig> s_current;

// Parity option of a settings parity letter: none, odd, even, and mark (which
// the modules call two stop bits). Space parity has no option.
int parityOptionOf(const QString &settings)
{
    const QStringList f = settings.split(QLatin1Char(','));
    // The settings string is split on commas and the second field is the parity letter.
    // "9600,n,8,1" gives "n" and option 0, and "9600,E,8,1" gives 2 after lowercasing. A string
    // with no comma, or a letter such as "s", gives -1.
    if (f.size() < 2)
        return -1;
    const QString p = f[1].trimmed().toLower();
    if (p == QLatin1String("n"))
        return 0;
    if (p == QLatin1String("o"))
        return 1;
    if (p == QLatin1String("e"))
        return 2;
    if (p == QLatin1String("m"))
        return 3;
    return -1;
}

} // namespace

const QStringList &FrmConfig::baudCodeList()
{
    // The list position is the code that is sent, and "9600", "19200" and "38400" each appear
    // twice: at codes 1 and 6, 2 and 7, and 3 and 8. indexOf in formLoad takes the first match, so
    // a port at 9600 preselects code 1 and never code 6.
    static const QStringList list = {
        QStringLiteral("115200"), QStringLiteral("9600"),  QStringLiteral("19200"),
        QStringLiteral("38400"),  QStringLiteral("2400"),  QStringLiteral("4800"),
        QStringLiteral("9600"),   QStringLiteral("19200"), QStringLiteral("38400"),
        QStringLiteral("57600")};
    return list;
}

FrmConfig *FrmConfig::current()
{
    return s_current.data();
}

FrmConfig::FrmConfig()
{
    setObjectName(QStringLiteral("frmConfig"));
    setWindowTitle(QStringLiteral("地址设置"));

    auto *top = new QGridLayout;
    Label1_1 = new QLabel(QStringLiteral("模块："), this);
    Label1_1->setObjectName(QStringLiteral("Label1_1"));
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label1_2 = new QLabel(QStringLiteral("地址[十进制]："), this);
    Label1_2->setObjectName(QStringLiteral("Label1_2"));
    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    sizeToText(Text1, QStringLiteral("255")); // an address
    UpDown1 = new QSpinBox(this);
    UpDown1->setObjectName(QStringLiteral("UpDown1"));
    UpDown1->setRange(0, 255);
    UpDown1->setFixedWidth(20); // arrows only; the number is in Text1
    Label1_3 = new QLabel(QStringLiteral("波特率："), this);
    Label1_3->setObjectName(QStringLiteral("Label1_3"));
    Cbospeed1 = new QComboBox(this);
    Cbospeed1->setObjectName(QStringLiteral("Cbospeed1"));
    auto *addrRow = new QHBoxLayout;
    addrRow->addWidget(Text1);
    addrRow->addWidget(UpDown1);
    top->addWidget(Label1_1, 0, 0);
    top->addWidget(Label2, 0, 1);
    top->addWidget(Label1_2, 1, 0);
    top->addLayout(addrRow, 1, 1);
    top->addWidget(Label1_3, 2, 0);
    top->addWidget(Cbospeed1, 2, 1);

    Frame1 = new QGroupBox(QStringLiteral("支路命令"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Command1 = new QPushButton(QStringLiteral("确定"), Frame1);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command2 = new QPushButton(QStringLiteral("取消"), Frame1);
    Command2->setObjectName(QStringLiteral("Command2"));
    auto *f1 = new QHBoxLayout(Frame1);
    f1->addWidget(Command1);
    f1->addWidget(Command2);

    Frame2 = new QGroupBox(QStringLiteral("奇偶校验设置"), this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    auto *f2 = new QGridLayout(Frame2);
    const QString parityCaptions[4] = {QStringLiteral("无校验"), QStringLiteral("奇校验"),
                                       QStringLiteral("偶校验"), QStringLiteral("2位停止位")};
    // Each button's id equals its option index, which is also the parity code that Command5_Click
    // writes. The exclusive group keeps at most one option ticked.
    auto *group = new QButtonGroup(this);
    for (int i = 0; i < 4; ++i) {
        Option1[i] = new QRadioButton(parityCaptions[i], Frame2);
        Option1[i]->setObjectName(QStringLiteral("Option1_%1").arg(i));
        group->addButton(Option1[i], i);
        f2->addWidget(Option1[i], i / 2, i % 2);
    }
    Command5 = new QPushButton(QStringLiteral("确定"), Frame2);
    Command5->setObjectName(QStringLiteral("Command5"));
    f2->addWidget(Command5, 2, 1);

    Command6 = new QPushButton(QStringLiteral("退出"), this);
    Command6->setObjectName(QStringLiteral("Command6"));

    auto *lay = new QVBoxLayout(this);
    lay->addLayout(top);
    lay->addWidget(Frame1);
    lay->addWidget(Frame2);
    lay->addWidget(Command6, 0, Qt::AlignRight);

    connect(Command1, &QPushButton::clicked, this, &FrmConfig::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &FrmConfig::Command2_Click);
    connect(Command5, &QPushButton::clicked, this, &FrmConfig::Command5_Click);
    connect(Command6, &QPushButton::clicked, this, &FrmConfig::Command6_Click);
    connect(Text1, &QLineEdit::textChanged, this, &FrmConfig::Text1_Change);
    // The spin box writes Text1 only when its change did not come from Text1_Change. m_syncing
    // breaks the loop from text to spin box and back, which would otherwise rewrite a typed "007"
    // as "7".
    connect(UpDown1, &QSpinBox::valueChanged, this, [this](int v) {
        if (!m_syncing)
            Text1->setText(QString::number(v));
    });
    // The buttons' enabled state follows the selections: Command1 needs a baud code and Command5
    // needs a ticked parity option.
    connect(Cbospeed1, &QComboBox::currentIndexChanged, this, &FrmConfig::updateButtons);
    connect(group, &QButtonGroup::idToggled, this, &FrmConfig::updateButtons);

    // This is set before formLoad, so current() already returns this dialog while it loads.
    s_current = this;
    formLoad();
}

FrmConfig::~FrmConfig() = default;

void FrmConfig::formLoad()
{
    const QString model = M1().ModelCode;
    // Shows the first two and last four characters of the model code, so "QAFI31" becomes
    // "QA-FI31". A shorter code overlaps, so "QAF1" gives "QA-QAF1".
    Label2->setText(model.left(2) + QLatin1Char('-') + model.right(4));
    Text1->setText(M1().modAddress);
    // The address the module answers to now. Both write handlers send to this address, even after
    // Text1 has been edited.
    OldAddress = M1().modAddress;

    Cbospeed1->addItems(baudCodeList());
    // The port's baud rate, when the list has it; otherwise nothing is chosen
    // and "确定" stays disabled until the technician picks a baud code.
    const QString baud = Bus::instance().port().settings().section(QLatin1Char(','), 0, 0).trimmed();
    Cbospeed1->setCurrentIndex(baudCodeList().indexOf(baud));

    // The parity the port uses now (space parity has no option: none ticked).
    const int parity = parityOptionOf(Bus::instance().port().settings());
    if (parity >= 0)
        Option1[parity]->setChecked(true);

    Frame1->setEnabled(true);
    Frame2->setEnabled(true);
    // This call is needed because, when no parity option is ticked, no idToggled signal fires, so
    // Command5 would otherwise keep its default state.
    updateButtons();
    centreDialog(this);
}

void FrmConfig::updateButtons()
{
    Command1->setEnabled(Cbospeed1->currentIndex() >= 0);
    Command5->setEnabled(checkedParity() >= 0);
}

// Returns the first ticked index, or -1 when nothing is ticked.
int FrmConfig::checkedParity() const
{
    for (int i = 0; i < 4; ++i)
        if (Option1[i]->isChecked())
            return i;
    return -1;
}

void FrmConfig::Text1_Change()
{
    // A value above 254 resets the box to "1". That setText raises textChanged again, and the
    // nested call then moves the spin box to 1.
    if (numericValue(Text1->text()) > 254) {
        Text1->setText(QStringLiteral("1"));
        return;
    }
    // Text that is not a plain integer, such as "" or "12a", leaves the spin box where it was.
    bool ok = false;
    const int v = Text1->text().trimmed().toInt(&ok);
    if (ok && v >= UpDown1->minimum() && v <= UpDown1->maximum()) {
        m_syncing = true;
        UpDown1->setValue(v);
        m_syncing = false;
    }
}

std::optional<std::uint8_t> FrmConfig::oldAddressByte()
{
    // A stored address that is not an integer from 0 to 255 shows a message and gives nullopt. The
    // callers then stop without touching the bus.
    bool ok = false;
    const int v = OldAddress.trimmed().toInt(&ok);
    if (ok && v >= 0 && v <= 255)
        return std::uint8_t(v);
    showMessage(QStringLiteral("模块地址应为0到255之间的整数!"), QStringLiteral("提示"),
                Dialogs::Icon::Information);
    return std::nullopt;
}

void FrmConfig::Command1_Click()
{
    // busy() is true while an earlier handler of this dialog still waits on the bus, so a second
    // click during that wait does nothing.
    if (m_exchanges.busy() || Cbospeed1->currentIndex() < 0)
        return;
    ExchangeDepth::Scope scope(m_exchanges);
    const int baudCode = Cbospeed1->currentIndex();
    const auto typed = strictNumber(Text1->text());
    // strictNumber yields a number, and 12.5, -1 and 255 are all refused while 254 passes. The old
    // address may be 255, but a new one may not.
    if (!typed || *typed < 0 || *typed > 254 || *typed != std::floor(*typed)) {
        showMessage(QStringLiteral("地址应为0到254之间的整数!"), QStringLiteral("提示"),
                    Dialogs::Icon::Information);
        return;
    }
    const auto old = oldAddressByte();
    if (!old)
        return;
    const int newAddress = int(*typed);
    // The shared state takes the new address before the exchange and keeps it whether or not the
    // module confirms.
    M1().modAddress = QString::number(newAddress);
    M1().ModuleSelected = 0;

    Exchange ex;
    // Sends one function-16 write of two registers to the old address: identityBase receives the
    // new address and identityBase+1 the baud code.
    ex.request = writeMultipleFrame(*old, std::uint16_t(M1().identityBase()),
                                    {std::uint16_t(newAddress), std::uint16_t(baudCode)});
    ex.flush = true;
    ex.expected = 8;
    ex.test = CountTest::AtLeast;
    ex.timeoutMs = 1000;
    ex.judgement = Judgement::AtLeastN;
    ex.alternateAddress = newAddress; // the module may answer from its new address
    ex.owner = this;

    const Reply r = Bus::instance().exchange(ex);
    if (r.good()) {
        showMessage(QStringLiteral("模块配置成功!"), QStringLiteral("成功!"),
                    Dialogs::Icon::Information);
        loadSearchDialog(QString::number(newAddress));
    } else {
        showMessage(QStringLiteral("模块配置失败!"), QStringLiteral("失败!"),
                    Dialogs::Icon::Critical);
    }
    // finish runs after success and failure alike, so every outcome that reaches the bus releases
    // the main window and closes the dialog.
    finish();
}

void FrmConfig::Command5_Click()
{
    const int code = checkedParity();
    // A click with nothing ticked returns without a message, since Command5 is disabled in that
    // state anyway.
    if (m_exchanges.busy() || code < 0)
        return;
    ExchangeDepth::Scope scope(m_exchanges);
    // ModuleSelected is cleared before the address check, so it is cleared even when OldAddress is
    // refused.
    M1().ModuleSelected = 0;
    const auto old = oldAddressByte();
    if (!old)
        return;

    Exchange ex;
    // Writes a single register at identityBase+2 holding the option index, so the two-stop-bit
    // option writes 3.
    ex.request = writeMultipleFrame(*old, std::uint16_t(M1().identityBase() + 2),
                                    {std::uint16_t(code)});
    ex.flush = true;
    ex.expected = 8;
    ex.test = CountTest::AtLeast;
    ex.timeoutMs = 500;
    ex.judgement = Judgement::AtLeastN;
    ex.owner = this;

    const Reply r = Bus::instance().exchange(ex);
    if (r.good())
        showMessage(QStringLiteral("奇偶校验配置成功!"), QStringLiteral("成功!"),
                    Dialogs::Icon::Information);
    else
        showMessage(QStringLiteral("奇偶校验配置失败!"), QStringLiteral("失败!"),
                    Dialogs::Icon::Critical);
    finish();
}

void FrmConfig::Command2_Click()
{
    // Cancel sends nothing to the module; it only clears ModuleSelected and closes.
    M1().ModuleSelected = 0;
    finish();
}

void FrmConfig::Command6_Click()
{
    Command2_Click();
}

void FrmConfig::finish()
{
    // The gate may be released twice: here, and again in closeEvent when close() follows.
    WindowGate::instance().release(this);
    // closed() is true when the dialog was closed while this handler waited, and a second close is
    // then skipped.
    if (!m_exchanges.closed()) // not already closed while a write waited
        close();
}

void FrmConfig::closeEvent(QCloseEvent *event)
{
    // However the dialog closes, the main window is enabled again. A write
    // that is still waiting finishes (and reports) before the dialog goes.
    WindowGate::instance().release(this);
    event->accept();
    // The pointer is cleared only if it still names this dialog.
    if (s_current == this)
        s_current = nullptr;
    m_exchanges.close();
}

void openConfigDialog()
{
    // A second request raises the dialog already open instead of making another, so anything typed
    // in it is kept.
    if (FrmConfig *open = FrmConfig::current()) {
        open->show();
        open->raise();
        open->activateWindow();
        return;
    }
    auto *dlg = new FrmConfig;
    dlg->show();
    // The gate is held after show. finish and closeEvent release it.
    WindowGate::instance().hold(dlg);
}

} // namespace xw
