#include "shell/frmsearching.h"

#include <QCloseEvent>
#include <QElapsedTimer>
#include <QTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "bus/bus.h"
#include "bus/frame.h"
#include "platform/dialogs.h"
#include "platform/screenfit.h"
#include "platform/windowgate.h"
#include "shell/frmcomm.h"
#include "shell/frmsearch.h"
#include "bus/module1.h"

namespace xw {

namespace {
frmSearching *g_scan = nullptr;

// An identity reply: address, function, count 16, eight registers, CRC.
constexpr int IdentityReplyLength = 21;
constexpr int ProbeLimitMs = 300;
constexpr int ProbeIntervalMs = 100;
} // namespace

frmSearching *frmSearching::current()
{
    return g_scan;
}

QByteArray frmSearching::probeFrame(int address)
{
    const std::uint16_t start = M1().BatterySearch == 1 ? std::uint16_t(0x0203)
                                                        : std::uint16_t(M1().identityBase());
    return readHoldingFrame(std::uint8_t(address), start, 8);
}

frmSearching *frmSearching::start()
{
    if (g_scan)
        g_scan->close();
    auto *w = new frmSearching;
    if (!w->formLoad()) {
        delete w;
        return nullptr;
    }
    g_scan = w;
    w->show();
    w->raise();
    w->activateWindow();
    w->Timer1->setEnabled(true);
    return w;
}

frmSearching::frmSearching()
{
    setObjectName(QStringLiteral("frmSearching"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("搜索模块...."));

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setTextFormat(Qt::PlainText);
    Label2 = new QLabel(QStringLiteral("扫描地址："), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label3 = new QLabel(this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setMinimumWidth(40);
    Label4 = new QLabel(QStringLiteral("已搜索到模块，可停止搜索"), this);
    Label4->setObjectName(QStringLiteral("Label4"));
    Label4->setStyleSheet(QStringLiteral("color: #0000c0;"));
    Command1 = new QPushButton(QStringLiteral("停止"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Timer1 = new PanelTimer(ProbeIntervalMs, false, this);
    Timer1->setObjectName(QStringLiteral("Timer1"));

    auto *addressRow = new QHBoxLayout;
    // Lined up with the port summary, which is indented by eight blanks.
    addressRow->addSpacing(Label1->fontMetrics().horizontalAdvance(QString(8, QLatin1Char(' '))));
    addressRow->addWidget(Label2);
    addressRow->addWidget(Label3);
    addressRow->addStretch(1);

    auto *buttonRow = new QHBoxLayout;
    buttonRow->addStretch(1);
    buttonRow->addWidget(Command1);
    buttonRow->addStretch(1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 6, 14, 12);
    layout->addWidget(Label1);
    layout->addLayout(addressRow);
    layout->addWidget(Label4, 0, Qt::AlignHCenter);
    layout->addSpacing(6);
    layout->addLayout(buttonRow);
    // Keep the room of the found-module line while it is hidden.
    QSizePolicy keep = Label4->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    Label4->setSizePolicy(keep);
    Label4->hide();

    connect(Timer1, &PanelTimer::timeout, this, &frmSearching::BusScan);
    connect(Command1, &QPushButton::clicked, this, &frmSearching::Command1_Click);
}

frmSearching::~frmSearching()
{
    if (g_scan == this)
        g_scan = nullptr;
    // A stopped probe left this window on the bus's cancelled list.
    Bus::instance().allowOwner(this);
}

bool frmSearching::formLoad()
{
    SerialPort &port = Bus::instance().port();
    const QString spaces(8, QLatin1Char(' '));
    Label1->setText(QStringLiteral("\n") + spaces + QStringLiteral("串  口： ")
                    + QString::number(port.commPort()) + QStringLiteral("\n\n") + spaces
                    + QStringLiteral("波特率：") + frmSearch::baudText(port.settings()));
    resize(sizeHint().expandedTo(QSize(300, 0)));
    centreOnScreen(this);

    if (!port.portOpen() && !port.setPortOpen(true)) {
        QString text = QStringLiteral("串口%1打不开，请检查串口设置！").arg(port.commPort());
        if (!port.errorText().isEmpty())
            text += QLatin1Char('\n') + port.errorText();
        showMessage(text, QStringLiteral("提示"), Dialogs::Icon::Warning);
        return false;
    }
    WindowGate::instance().hold(this);
    ScanAddress = M1().SearchFrom.toInt();
    m_last = M1().SearchTo.toInt();
    ModuleFound = false;
    return true;
}

void frmSearching::BusScan()
{
    // One probe at a time: a tick that falls due during a probe starts nothing.
    if (m_closed || m_exchanges.busy() || exitRequested())
        return;
    Label3->setText(QString::number(ScanAddress));

    Exchange ex;
    ex.request = probeFrame(ScanAddress);
    ex.flush = false;
    ex.expected = IdentityReplyLength;
    ex.test = CountTest::AtLeast; // more than 20 bytes
    ex.timeoutMs = ProbeLimitMs;
    ex.judgement = Judgement::Exact;
    Bus::instance().port().setBinaryInput(true);

    QPointer<frmSearching> self(this);
    QElapsedTimer probeClock;
    probeClock.start();
    const Reply reply = m_exchanges.exchange(ex);
    if (!self)
        return;
    // Stopped or closed during the probe: nothing more is listed (a window
    // closed meanwhile is deleted now that its probe has returned).
    if (m_closed || exitRequested())
        return;
    if (reply.good() && reply.bytes.size() == IdentityReplyLength)
        takeReply(reply.bytes);

    ++ScanAddress;
    if (ScanAddress > m_last) {
        endScan();
        return;
    }
    // The timer paces probes that are answered at once. A probe that took the
    // whole interval or longer (a silent address) is followed by the next one
    // at once rather than at the next tick, and the tick after that comes a
    // full interval later.
    if (Timer1->isEnabled() && probeClock.elapsed() >= ProbeIntervalMs) {
        Timer1->setEnabled(false);
        Timer1->setEnabled(true);
        QTimer::singleShot(0, this, &frmSearching::BusScan);
    }
}

void frmSearching::takeReply(const QByteArray &r)
{
    QString model;
    std::uint16_t voltage = 1, current = 1;
    if (M1().BatterySearch == 1) {
        model = QStringLiteral("QALA31");
    } else {
        QByteArray code = r.mid(13, 6);
        const int zero = code.indexOf('\0');
        if (zero >= 0)
            code.truncate(zero);
        model = QString::fromLatin1(code);
        voltage = std::uint16_t(std::uint8_t(r[9]) << 8 | std::uint8_t(r[10]));
        current = std::uint16_t(std::uint8_t(r[11]) << 8 | std::uint8_t(r[12]));
    }
    M1().Voltage = voltage;
    M1().Current = current;
    frmComm::instance()->addModuleRow(ScanAddress, model, voltage, current);
    ModuleFound = true;
    Label4->show();
}

void frmSearching::endScan()
{
    const bool found = ModuleFound;
    close();
    if (!found)
        showMessage(QStringLiteral("没有找到模块,请查明原因!"), QStringLiteral("搜索模块失败!"),
                    Dialogs::Icon::Warning);
}

void frmSearching::Command1_Click()
{
    const bool found = ModuleFound;
    close();
    if (!found)
        showMessage(QStringLiteral("没有搜索到模块!"), QStringLiteral("停止搜索!"),
                    Dialogs::Icon::Warning);
}

void frmSearching::closeEvent(QCloseEvent *event)
{
    event->accept();
    if (m_closed)
        return;
    m_closed = true;
    Timer1->setEnabled(false);
    if (g_scan == this)
        g_scan = nullptr;
    WindowGate::instance().release(this);
    // Abandon a running probe; the window goes once the probe has returned.
    if (m_exchanges.busy())
        Bus::instance().cancelOwner(this);
    m_exchanges.close();
}

} // namespace xw
