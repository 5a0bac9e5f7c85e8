/*
 * Builds the serial-settings dialog, fills its lists and selects the entries that match the bus
 * port's current port number, settings text and handshaking. OK applies the choices in a fixed
 * order: the port, then the "baud,parity,data,stop" text, then the handshaking. It stops at the
 * first refusal and shows the port's own message. On success it saves the values the port reports
 * to the settings store and shows the scan dialog with the new port and baud rate. s_current
 * tracks the open dialog, so openProperDialog raises it rather than building a second one.
 */
#include "shell/frmproper.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "bus/bus.h"
#include "platform/dialogs.h"
#include "platform/settingsstore.h"
#include "shell/frmsearch.h"
#include "shell/dialoglayout.h"
#include "bus/module1.h"
#include "shell/windows.h"

namespace xw {

namespace {

// QPointer turns null when the dialog is deleted, and WA_DeleteOnClose deletes it after each
// close, so the next openProperDialog builds a fresh dialog.
QPointer<FrmProper> s_current;

// Links each parity list entry to the lower-case letter used in the port's settings text and to
// the code stored in M1().ParityCode; both directions of the conversion search this one table.
struct ParityEntry {
    const char16_t *entry;
    QChar letter;
    int code;
};
const ParityEntry kParity[] = {
    {u"偶校验", u'e', 2}, {u"奇校验", u'o', 1}, {u"无", u'n', 0},
    {u"标志", u'm', 3},   {u"空格", u's', 4},
};

QComboBox *list(const QString &name, QWidget *parent)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(name);
    return c;
}

// Selects only an exact text match; text the list lacks, such as "14400" in cboSpeed, leaves the
// current selection unchanged.
void choose(QComboBox *box, const QString &text)
{
    const int i = box->findText(text);
    if (i >= 0)
        box->setCurrentIndex(i);
}

// The port's refusal in its own words; never an empty box.
QString refusalText()
{
    const QString t = Bus::instance().port().errorText();
    return t.isEmpty() ? QStringLiteral("串口参数设置失败!") : t;
}

} // namespace

FrmProper *FrmProper::current()
{
    return s_current.data();
}

FrmProper::FrmProper()
{
    setObjectName(QStringLiteral("frmProper"));
    setWindowTitle(QStringLiteral("串口通讯设置"));
    // With this attribute close() schedules deletion, so every close ends this instance.
    setAttribute(Qt::WA_DeleteOnClose);

    Frame1 = new QGroupBox(QStringLiteral("端口:"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    cboPort = list(QStringLiteral("cboPort"), Frame1);
    (new QVBoxLayout(Frame1))->addWidget(cboPort);

    Frame2 = new QGroupBox(QStringLiteral("波特率:"), this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    cboSpeed = list(QStringLiteral("cboSpeed"), Frame2);
    (new QVBoxLayout(Frame2))->addWidget(cboSpeed);

    Frame3 = new QGroupBox(QStringLiteral("连接参数"), this);
    Frame3->setObjectName(QStringLiteral("Frame3"));
    Label1 = new QLabel(QStringLiteral("数据位:"), Frame3);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2 = new QLabel(QStringLiteral("奇偶校验:"), Frame3);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label3 = new QLabel(QStringLiteral("停止位:"), Frame3);
    Label3->setObjectName(QStringLiteral("Label3"));
    cboDataBits = list(QStringLiteral("cboDataBits"), Frame3);
    cboParity = list(QStringLiteral("cboParity"), Frame3);
    cboStopBits = list(QStringLiteral("cboStopBits"), Frame3);
    auto *g3 = new QGridLayout(Frame3);
    g3->addWidget(Label1, 0, 0);
    g3->addWidget(cboDataBits, 0, 1);
    g3->addWidget(Label2, 1, 0);
    g3->addWidget(cboParity, 1, 1);
    g3->addWidget(Label3, 2, 0);
    g3->addWidget(cboStopBits, 2, 1);

    Frame4 = new QGroupBox(QStringLiteral("流量控制(&F)"), this);
    Frame4->setObjectName(QStringLiteral("Frame4"));
    auto *g4 = new QVBoxLayout(Frame4);
    auto *flow = new QButtonGroup(this);
    const char *const flowCaptions[4] = {"None", "Xon/Xoff", "RTS", "Xon/RTS"};
    for (int i = 0; i < 4; ++i) {
        optFlow[i] = new QRadioButton(QString::fromLatin1(flowCaptions[i]), Frame4);
        optFlow[i]->setObjectName(QStringLiteral("optFlow_%1").arg(i));
        // The button id is its index: optFlow_Click stores it in m_flow and cmdOK_Click passes it
        // to setHandshaking.
        flow->addButton(optFlow[i], i);
        g4->addWidget(optFlow[i]);
    }
    connect(flow, &QButtonGroup::idClicked, this, &FrmProper::optFlow_Click);

    cmdOK = new QPushButton(QStringLiteral("确定"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdCancel = new QPushButton(QStringLiteral("取消"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    connect(cmdOK, &QPushButton::clicked, this, &FrmProper::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &FrmProper::cmdCancel_Click);

    auto *left = new QVBoxLayout;
    left->addWidget(Frame1);
    left->addWidget(Frame2);
    left->addWidget(Frame4);
    auto *right = new QVBoxLayout;
    right->addWidget(Frame3);
    right->addStretch();
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto *top = new QHBoxLayout;
    top->addLayout(left);
    top->addLayout(right);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(top);
    lay->addLayout(buttons);

    // Set before loading, so current() already returns this dialog while its lists are filled.
    s_current = this;
    LoadPropertySettings();
    centreDialog(this);
}

FrmProper::~FrmProper()
{
    if (s_current == this)
        s_current = nullptr;
}

void FrmProper::LoadPropertySettings()
{
    // Clearing first lets the method run again without doubling the entries. Entry i holds
    // Com(i+1), so the list index is always the port number minus one; chooseFrom and cmdOK_Click
    // rely on this.
    cboPort->clear();
    for (int i = 1; i <= 30; ++i)
        cboPort->addItem(QStringLiteral("Com%1").arg(i));
    cboSpeed->clear();
    cboSpeed->addItems({QStringLiteral("1200"), QStringLiteral("2400"), QStringLiteral("4800"),
                        QStringLiteral("9600"), QStringLiteral("19200"), QStringLiteral("38400"),
                        QStringLiteral("57600"), QStringLiteral("115200")});
    cboDataBits->clear();
    cboDataBits->addItems({QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6"),
                           QStringLiteral("7"), QStringLiteral("8")});
    cboParity->clear();
    for (const ParityEntry &p : kParity)
        cboParity->addItem(QString::fromUtf16(p.entry));
    cboStopBits->clear();
    cboStopBits->addItems({QStringLiteral("1"), QStringLiteral("1.5"), QStringLiteral("2")});

    const SerialPort &port = Bus::instance().port();
    chooseFrom(port.settings(), port.commPort(), port.handshaking());
}

// Trace for "9600,N,8,1", port 3, handshaking 1: speed 9600; letter "n" selects the parity entry
// with code 0 and stores 0 in M1().ParityCode; data bits 8; stop bits 1; cboPort index 2; second
// flow button.
void FrmProper::chooseFrom(const QString &settings, int commPort, int handshaking)
{
    // "baud,parity letter,data bits,stop bits"; an entry the lists do not
    // hold leaves that list as it is.
    const QStringList f = settings.split(QLatin1Char(','));
    if (f.size() == 4) {
        choose(cboSpeed, f[0].trimmed());
        const QString letter = f[1].trimmed().toLower();
        for (const ParityEntry &p : kParity) {
            // The size check rejects an empty or multi-letter field such as "no", whose first
            // letter would otherwise match.
            if (letter.size() == 1 && letter[0] == p.letter) {
                choose(cboParity, QString::fromUtf16(p.entry));
                M1().ParityCode = p.code;
            }
        }
        choose(cboDataBits, f[2].trimmed());
        choose(cboStopBits, f[3].trimmed());
    }
    // A port number outside 1..30, including 0, keeps the list's current entry.
    if (commPort >= 1 && commPort <= 30)
        cboPort->setCurrentIndex(commPort - 1);
    // setChecked emits no idClicked, so the slot is called directly to set m_flow. A value outside
    // 0..3 leaves the buttons and m_flow as they were.
    if (handshaking >= 0 && handshaking < 4) {
        optFlow[handshaking]->setChecked(true);
        optFlow_Click(handshaking);
    }
}

void FrmProper::optFlow_Click(int index)
{
    m_flow = index;
}

void FrmProper::cmdOK_Click()
{
    SerialPort &port = Bus::instance().port();

    M1().EchoEnabled = m_echo;

    // The port is touched only when the number changed. This method does not reopen a port it
    // closed; the scan window opens the port when it starts.
    const int previous = port.commPort();
    const int newPort = cboPort->currentIndex() + 1;
    if (newPort != previous) {
        if (port.portOpen())
            port.setPortOpen(false);
        // On refusal the list goes back to the old port and nothing else is applied or saved. The
        // dialog stays open for another try.
        if (!port.setCommPort(newPort)) {
            showMessage(refusalText(), QStringLiteral("XW"), Dialogs::Icon::Warning);
            if (previous >= 1 && previous <= 30)
                cboPort->setCurrentIndex(previous - 1);
            return;
        }
    }

    // cboParity holds only table entries, so one of them matches. For example, the first table
    // entry at 9600 baud gives "9600,e,8,1".
    QString letter;
    for (const ParityEntry &p : kParity)
        if (cboParity->currentText() == QString::fromUtf16(p.entry))
            letter = p.letter;
    const QString settings = cboSpeed->currentText().trimmed() + QLatin1Char(',') + letter
        + QLatin1Char(',') + cboDataBits->currentText().trimmed() + QLatin1Char(',')
        + cboStopBits->currentText().trimmed();
    // This refusal, like the handshaking one below, comes after any port change has already been
    // applied, and it returns before anything is saved.
    if (!port.setSettings(settings)) {
        showMessage(refusalText(), QStringLiteral("XW"), Dialogs::Icon::Warning);
        return;
    }

    if (!port.setHandshaking(m_flow)) {
        showMessage(refusalText(), QStringLiteral("XW"), Dialogs::Icon::Warning);
        return;
    }

    const QString app = QStringLiteral("XW");
    const QString section = QStringLiteral("Properties");
    // The saved values are read back from the port, so the store records what the port accepted
    // rather than the widget text.
    SettingsStore::save(app, section, QStringLiteral("Settings"), port.settings());
    SettingsStore::save(app, section, QStringLiteral("CommPort"), QString::number(port.commPort()));
    SettingsStore::save(app, section, QStringLiteral("Handshaking"),
                        QString::number(port.handshaking()));
    SettingsStore::save(app, section, QStringLiteral("Echo"),
                        M1().EchoEnabled ? QStringLiteral("True") : QStringLiteral("False"));

    // Read before close(), which with WA_DeleteOnClose schedules this dialog for deletion.
    const QString baud = cboSpeed->currentText().trimmed();
    close();

    // The scan dialog shows the new port and baud rate (when it was already
    // loaded its load does not run again, so its labels are set here).
    showSearchDialog();
    if (frmSearch *search = frmSearch::current()) {
        search->Label2_2->setText(QString::number(port.commPort()));
        search->Label2_3->setText(baud);
    }
}

void FrmProper::cmdCancel_Click()
{
    close();
}

void openProperDialog()
{
    // An open dialog comes to the front as it stands; its lists are not reloaded from the port.
    if (FrmProper *open = FrmProper::current()) {
        open->show();
        open->raise();
        open->activateWindow();
        return;
    }
    (new FrmProper)->show();
}

} // namespace xw
