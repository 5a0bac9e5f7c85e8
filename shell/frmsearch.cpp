/*
 * Builds the scan dialog. It shows the port and baud rate, takes the first and last bus address
 * and two product boxes, and on OK stores the range and starts the scan window. A single instance
 * lives in g_search. showSearchDialog creates it holding the main window through WindowGate.
 * loadSearchDialog creates it hidden, without that hold, and sets the first address. Closing
 * clears the pointer, so either call then builds a new dialog. Clicking any of the port or range
 * labels opens the serial-settings dialog, whose OK rewrites the port and baud labels here.
 */
#include "shell/frmsearch.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include "bus/bus.h"
#include "platform/dialogs.h"
#include "platform/screenfit.h"
#include "platform/textbox.h"
#include "platform/windowgate.h"
#include "shell/frmcomm.h"
#include "shell/frmsearching.h"
#include "bus/module1.h"
#include "shell/windows.h"

namespace xw {

namespace {
// Raw pointer, set by the two creating functions and cleared by closeEvent and the destructor, so
// it never outlives the WA_DeleteOnClose deletion.
frmSearch *g_search = nullptr;
} // namespace

frmSearch *frmSearch::current()
{
    return g_search;
}

void showSearchDialog()
{
    // A dialog loaded hidden after an address write is shown as it stands,
    // without a new load (and so without disabling the main window).
    if (!g_search)
        g_search = new frmSearch(true);
    g_search->show();
    g_search->raise();
    g_search->activateWindow();
}

void loadSearchDialog(const QString &firstAddress)
{
    // Creates the dialog without holding the main window and without showing it. A dialog already
    // loaded keeps its state and only gets the new first address.
    if (!g_search)
        g_search = new frmSearch(false);
    // Set after the constructor's formLoad, so it overrides the "110" that dianchi_Click writes
    // when BatterySearch is 1.
    g_search->Text2->setText(firstAddress);
}

QString frmSearch::baudText(const QString &settings)
{
    // Assumes one-character parity and data-bit fields. "9600,n,8,1" has 10 characters, and 10 - 6
    // = 4 gives "9600". "9600,n,8,1.5" has 12, and 12 - 8 = 4. A text shorter than the cut gives
    // an empty string.
    const int cut = settings.contains(QLatin1Char('.')) ? 8 : 6;
    return settings.left(qMax(0, int(settings.size()) - cut));
}

int frmSearch::scanAddress(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return -1;
    // Accepts digits only, so signs, inner spaces and hex digits are refused before toInt runs.
    for (QChar c : t) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return -1;
    }
    // Leading zeros are allowed ("010" is 10); a number too long for an int is out of range.
    bool ok = false;
    const int v = t.toInt(&ok);
    // "256" parses but fails the limit and gives -1; "000" gives 0.
    return ok && v <= 255 ? v : -1;
}

frmSearch::frmSearch(bool holdMain)
{
    setObjectName(QStringLiteral("frmSearch"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("搜索"));

    auto label = [this](const char *name, const QString &text) {
        auto *l = new QLabel(text, this);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };

    Frame1 = new QGroupBox(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Label1 = new QLabel(QStringLiteral(
        "搜索联网的模块,如果要改变串口和波特率,按取消键返回测试程序窗口，进行重新设置! "
        "如果是多功能功率型产品注意选取下例复选框中的型号。"), Frame1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    auto *frameLayout = new QVBoxLayout(Frame1);
    frameLayout->addWidget(Label1);

    Label2_0 = label("Label2_0", QStringLiteral("串  口："));
    Label2_1 = label("Label2_1", QStringLiteral("波特率："));
    Label2_2 = label("Label2_2", QString());
    Label2_3 = label("Label2_3", QString());
    Label2_5 = label("Label2_5", QStringLiteral("搜索地址范围从"));
    for (QLabel *l : {Label2_0, Label2_1, Label2_2, Label2_3, Label2_5}) {
        l->setCursor(Qt::PointingHandCursor);
        // eventFilter receives their mouse releases, so clicking any of these five labels opens
        // the serial-settings dialog.
        l->installEventFilter(this);
    }
    Label2_2->setMinimumWidth(40);
    Label2_3->setMinimumWidth(60);

    Text2 = new QLineEdit(QStringLiteral("0"), this);
    Text2->setObjectName(QStringLiteral("Text2"));
    Label3 = label("Label3", QStringLiteral("到"));
    Text1 = new QLineEdit(QStringLiteral("250"), this);
    Text1->setObjectName(QStringLiteral("Text1"));
    for (QLineEdit *e : {Text2, Text1}) {
        sizeToText(e, QStringLiteral("255")); // an address
        e->setAlignment(Qt::AlignRight);
    }

    CheckUP = new QCheckBox(QStringLiteral("QAKY*系列/QABA4/QAGI4/QADO8/QABY8/QABE*型QAME*系列"), this);
    CheckUP->setObjectName(QStringLiteral("CheckUP"));
    dianchi = new QCheckBox(QStringLiteral("QALA3/QALE3系列电池巡检仪"), this);
    dianchi->setObjectName(QStringLiteral("dianchi"));

    Label4 = label("Label4", QStringLiteral("请先选择电脑上正确的COM口，否则会报错！"));
    Label4->setStyleSheet(QStringLiteral("color: #c00000;"));
    Label5 = label("Label5", QStringLiteral("根据产品型号进行勾选，没显示默认不勾选"));

    OK = new QPushButton(QStringLiteral("确定"), this);
    OK->setObjectName(QStringLiteral("OK"));
    OK->setDefault(true);
    Cancel = new QPushButton(QStringLiteral("取消"), this);
    Cancel->setObjectName(QStringLiteral("Cancel"));

    // Port line and range line.
    auto *portRow = new QHBoxLayout;
    portRow->addWidget(Label2_0);
    portRow->addWidget(Label2_2);
    portRow->addSpacing(24);
    portRow->addWidget(Label2_1);
    portRow->addWidget(Label2_3);
    portRow->addStretch(1);

    auto *rangeRow = new QHBoxLayout;
    rangeRow->addWidget(Label2_5);
    rangeRow->addWidget(Text2);
    rangeRow->addWidget(Label3);
    rangeRow->addWidget(Text1);
    rangeRow->addStretch(1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OK);
    buttons->addWidget(Cancel);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->setSpacing(8);
    layout->addWidget(Frame1);
    layout->addLayout(portRow);
    layout->addLayout(rangeRow);
    layout->addWidget(CheckUP);
    layout->addWidget(dianchi);
    layout->addWidget(Label5);
    layout->addWidget(Label4);
    layout->addSpacing(4);
    layout->addLayout(buttons);

    connect(OK, &QPushButton::clicked, this, &frmSearch::OK_Click);
    connect(Cancel, &QPushButton::clicked, this, &frmSearch::Cancel_Click);
    connect(CheckUP, &QCheckBox::clicked, this, &frmSearch::CheckUP_Click);
    connect(dianchi, &QCheckBox::clicked, this, &frmSearch::dianchi_Click);

    Label1->setMinimumWidth(420);
    resize(sizeHint());
    // Runs last, once every widget exists, because it writes the labels and may tick the boxes.
    formLoad(holdMain);
}

frmSearch::~frmSearch()
{
    if (g_search == this)
        g_search = nullptr;
}

void frmSearch::formLoad(bool holdMain)
{
    centreOnScreen(this);
    // Only the dialog built by showSearchDialog takes the hold; closeEvent releases it.
    if (holdMain)
        WindowGate::instance().hold(this);
    SerialPort &port = Bus::instance().port();
    Label2_2->setText(QString::number(port.commPort()));
    Label2_3->setText(baudText(port.settings()));
    // Ticking a box here has the effect of a click on it.
    if (M1().UPProduct == 1) {
        CheckUP->setChecked(true);
        CheckUP_Click();
    }
    if (M1().BatterySearch == 1) {
        dianchi->setChecked(true);
        // dianchi_Click also sets the first address to 110.
        dianchi_Click();
    }
}

void frmSearch::CheckUP_Click()
{
    M1().UPProduct = CheckUP->isChecked() ? 1 : 0;
}

void frmSearch::dianchi_Click()
{
    if (dianchi->isChecked()) {
        M1().BatterySearch = 1;
        // Unticking does not restore the previous first address.
        Text2->setText(QStringLiteral("110"));
    } else {
        M1().BatterySearch = 0;
    }
}

void frmSearch::Label2_Click()
{
    openProperDialog();
}

bool frmSearch::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        auto *me = static_cast<QMouseEvent *>(event);
        auto *w = qobject_cast<QWidget *>(watched);
        // Only a left-button release inside the label's own rect counts, so pressing and then
        // dragging off the label opens nothing. An accepted release is consumed.
        if (me->button() == Qt::LeftButton && w && w->rect().contains(me->position().toPoint())) {
            Label2_Click();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void frmSearch::OK_Click()
{
    const int from = scanAddress(Text2->text());
    const int to = scanAddress(Text1->text());
    // For example, 10 to 5 or 0 to 300 is refused, and the dialog stays open with the text as
    // typed.
    if (from < 0 || to < 0 || from > to) {
        showMessage(QStringLiteral("搜索地址范围应为0到255，且起始地址不能大于结束地址！"),
                    QStringLiteral("提示"), Dialogs::Icon::Warning, Dialogs::Buttons::Ok, this);
        return;
    }
    // Stored before start(), which reads SearchFrom and SearchTo when it loads the scan window.
    M1().SearchTo = QString::number(to);
    M1().SearchFrom = QString::number(from);
    // Closing first runs closeEvent, which releases this dialog's hold on the main window before
    // the scan window takes its own.
    close();
    // The previous scan's rows are cleared before the new scan adds rows.
    frmComm::instance()->clearModuleRows();
    frmSearching::start();
}

void frmSearch::Cancel_Click()
{
    close();
}

void frmSearch::closeEvent(QCloseEvent *event)
{
    // Closing, in any way, unloads the dialog: the next showing starts afresh.
    if (g_search == this)
        g_search = nullptr;
    WindowGate::instance().release(this);
    event->accept();
}

} // namespace xw
