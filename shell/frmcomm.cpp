/*
 * Builds and drives the main window: a menu bar, a strip of six tool buttons and a seven-column
 * module list, together with the exit path and the about box. The window is a lazily created
 * singleton kept in g_main. Its constructor sets the default port settings and registers the
 * window with WindowGate as the one to disable. It also routes Bus::portLost and range
 * confirmations back into the list. Choosing a row, by click or by keyboard, copies that row's
 * address, model code and ranges into the shared Module1 record, and the toolbar and menu handlers
 * then test and clear ModuleSelected as they open dialogs or panels.
 */
#include "shell/frmcomm.h"

#include <QKeyEvent>
#include <QPointer>

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "bus/bus.h"
#include "panels/common/panelregistry.h"
#include "platform/dialogs.h"
#include "platform/screenfit.h"
#include "platform/windowgate.h"
#include "shell/dispatch.h"
#include "bus/module1.h"
#include "shell/windows.h"

namespace xw {

namespace {
// The single main window, or null. Both destroyInstance and the destructor reset it, so the next
// instance() call builds a fresh window.
frmComm *g_main = nullptr;
// Set by every exitProgram call and reset only by clearExitRequest.
bool g_exitRequested = false;
// When this is non-empty, it replaces the default exit completely (the port close and the
// event-loop exit).
std::function<void()> g_exitHook;

// Item data roles of a list row: the module's ranges (as the scan read them,
// or as the module last confirmed a range write) and its address.
constexpr int VoltageRole = Qt::UserRole + 1;
constexpr int CurrentRole = Qt::UserRole + 2;
// The address is kept as an int apart from the "1(01H)" column text, so rangesConfirmed can match
// rows without parsing that text. All three roles are stored on column 0.
constexpr int AddressRole = Qt::UserRole + 3;

// The QPointer becomes null once the about box deletes itself on close (WA_DeleteOnClose), so the
// next click builds a new box.
QPointer<frmabout> g_about;

// The module list. Moving the highlight with the keyboard selects the module
// as a click on the row does.
class ModuleList : public QTreeWidget {
public:
    using QTreeWidget::QTreeWidget;
    // Set by buildList. When this is empty, keyboard moves only change the highlight.
    std::function<void(QTreeWidgetItem *)> keyboardSelected;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        // The current item is compared before and after the base handling, so only a real move
        // selects. A key that leaves the current row where it was fires nothing.
        QTreeWidgetItem *before = currentItem();
        QTreeWidget::keyPressEvent(event);
        QTreeWidgetItem *after = currentItem();
        if (after && after != before && keyboardSelected)
            keyboardSelected(after);
    }
};
} // namespace

QWidget *mainWindow()
{
    return frmComm::instance();
}

// ---------------------------------------------------------------- exit

void exitProgram()
{
    // The flag is set before the hook runs, so a test hook already sees exitRequested() as true.
    g_exitRequested = true;
    if (g_exitHook) {
        g_exitHook();
        return;
    }
    // The port is let go first: a caller waiting for a module's reply
    // returns at once, and nothing more goes out once the program is leaving.
    Bus::instance().port().setPortOpen(false);
    QCoreApplication::exit(0);
}

void setExitHook(std::function<void()> hook)
{
    // Passing an empty function restores the default exit.
    g_exitHook = std::move(hook);
}

bool exitRequested()
{
    return g_exitRequested;
}

void clearExitRequest()
{
    g_exitRequested = false;
}

void startUp()
{
    // Order matters: panels are registered before any dispatch can ask for one, and the main
    // window exists and is shown before the search dialog opens on top of it.
    registerAllPanels();
    frmComm *main = frmComm::instance();
    main->show();
    showSearchDialog();
}

// ---------------------------------------------------------------- main window

frmComm *frmComm::instance()
{
    // Created on the first call, with no parent; it lives until destroyInstance runs.
    if (!g_main)
        g_main = new frmComm;
    return g_main;
}

bool frmComm::exists()
{
    return g_main != nullptr;
}

void frmComm::destroyInstance()
{
    // The destructor runs while g_main still equals this, so it also drops the range hook.
    delete g_main;
    g_main = nullptr;
}

frmComm::frmComm()
{
    setObjectName(QStringLiteral("frmComm"));
    setWindowTitle(QStringLiteral("XW系列采集器通用测试软件(V25.03.14)-Tarvex"));

    // The port the whole program talks through starts at 9600 baud, 8 data bits.
    SerialPort &port = Bus::instance().port();
    // Defaults are applied only when the port is closed, so a port that is already open keeps its
    // current number and settings.
    if (!port.portOpen()) {
        port.setCommPort(1);
        port.setSettings(QStringLiteral("9600,n,8,1"));
    }

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 0, 6, 6);
    layout->setSpacing(4);
    // buildMenus must run before setMenuBar, because menuBar stays null until then. The toolbar
    // and the list must also exist before their widgets are added below.
    buildMenus();
    layout->setMenuBar(menuBar);
    buildToolbar();
    buildList();

    auto *strip = new QWidget(this);
    strip->setObjectName(QStringLiteral("Toolbar"));
    auto *bar = new QHBoxLayout(strip);
    bar->setContentsMargins(0, 4, 0, 4);
    bar->setSpacing(2);
    // The five command buttons sit on the left, and the stretch pushes Command6 to the right edge.
    for (QToolButton *b : {Command1, Command2, Command3, Command4, Command5})
        bar->addWidget(b);
    bar->addStretch(1);
    bar->addWidget(Command6);
    layout->addWidget(strip);
    auto *rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);
    layout->addWidget(rule);
    // Stretch factor 1 gives all extra height to the list.
    layout->addWidget(LV, 1);

    // Resizing before centring makes the centring use the final size.
    resize(820, 520);
    centreOnScreen(this);

    WindowGate::instance().setMainWindow(this);
    // Queued, so onPortLost runs from the event loop after the emitting code has returned, not in
    // the middle of it.
    connect(&Bus::instance(), &Bus::portLost, this, &frmComm::onPortLost, Qt::QueuedConnection);
    // The lambda captures this; the destructor clears the hook so it never outlives the window.
    setRangesConfirmedHook([this](std::uint8_t address, std::uint16_t voltage, std::uint16_t current) {
        rangesConfirmed(address, voltage, current);
    });
}

frmComm::~frmComm()
{
    // Only the registered window clears the global pointer and the hook.
    if (g_main == this) {
        g_main = nullptr;
        setRangesConfirmedHook({});
    }
}

void frmComm::buildToolbar()
{
    auto make = [this](const char *name, const QString &text, QStyle::StandardPixmap icon) {
        auto *b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(text);
        // Every picture at the same size, so the labels beneath line up.
        const QSize size(32, 32);
        // The pixmap for 32x32 may come back at another size. A differing one is scaled to fit
        // within 32x32 with its aspect ratio kept, so it can stay short of 32 on one side.
        QPixmap pm = style()->standardIcon(icon).pixmap(size);
        if (pm.size() != size)
            pm = pm.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        b->setIcon(QIcon(pm));
        b->setIconSize(size);
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setAutoRaise(true);
        // The minimum width keeps the six buttons the same width when their labels are short.
        b->setMinimumWidth(72);
        return b;
    };
    Command1 = make("Command1", QStringLiteral("搜索"), QStyle::SP_FileDialogContentsView);
    Command2 = make("Command2", QStringLiteral("通讯参数"), QStyle::SP_ComputerIcon);
    Command3 = make("Command3", QStringLiteral("配置通讯"), QStyle::SP_DriveNetIcon);
    Command4 = make("Command4", QStringLiteral("测试"), QStyle::SP_MediaPlay);
    Command5 = make("Command5", QStringLiteral("参数设置"), QStyle::SP_FileDialogDetailedView);
    Command6 = make("Command6", QStringLiteral("退出"), QStyle::SP_DialogCloseButton);

    connect(Command1, &QToolButton::clicked, this, &frmComm::Command1_Click);
    connect(Command2, &QToolButton::clicked, this, &frmComm::Command2_Click);
    connect(Command3, &QToolButton::clicked, this, &frmComm::Command3_Click);
    connect(Command4, &QToolButton::clicked, this, &frmComm::Command4_Click);
    connect(Command5, &QToolButton::clicked, this, &frmComm::Command5_Click);
    connect(Command6, &QToolButton::clicked, this, &frmComm::Command6_Click);
}

void frmComm::buildMenus()
{
    menuBar = new QMenuBar(this);
    menuBar->setObjectName(QStringLiteral("menuBar"));
    auto action = [this](QMenu *menu, const char *name, const QString &text) {
        QAction *a = menu->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };

    QMenu *file = menuBar->addMenu(QStringLiteral("文件(&F)"));
    file->setObjectName(QStringLiteral("mnuFile"));
    mnuExit = action(file, "mnuExit", QStringLiteral("退出(&x)"));

    QMenu *config = menuBar->addMenu(QStringLiteral("配置操作(&C)"));
    config->setObjectName(QStringLiteral("mnuConfig"));
    mnuSerial = action(config, "mnuSerial", QStringLiteral("串口通讯设置(&C)"));
    mnuAddress = action(config, "mnuAddress", QStringLiteral("地址设置(&A)"));
    mnuSearch = action(config, "mnuSearch", QStringLiteral("搜索(&S)"));
    mnuTest = action(config, "mnuTest", QStringLiteral("测试(&D)"));

    QMenu *help = menuBar->addMenu(QStringLiteral("帮助(&H)"));
    help->setObjectName(QStringLiteral("mnuHelpMenu"));
    mnuHelp = action(help, "mnuHelp", QStringLiteral("使用说明(C)"));
    mnuAbout = action(help, "mnuAbout", QStringLiteral("联系我们(&A)"));

    connect(mnuExit, &QAction::triggered, this, &frmComm::mnuExit_Click);
    connect(mnuSerial, &QAction::triggered, this, &frmComm::mnuSerial_Click);
    connect(mnuSearch, &QAction::triggered, this, &frmComm::mnuSearch_Click);
    connect(mnuTest, &QAction::triggered, this, &frmComm::mnuTest_Click);
    connect(mnuAbout, &QAction::triggered, this, &frmComm::mnuAbout_Click);
}

void frmComm::buildList()
{
    // A ModuleList is used so that moving the highlight by keyboard calls LV_ItemClick, just as a
    // mouse click does.
    auto *list = new ModuleList(this);
    list->keyboardSelected = [this](QTreeWidgetItem *item) { LV_ItemClick(item); };
    LV = list;
    LV->setObjectName(QStringLiteral("LV"));
    // Seven columns are created, but addModuleRow fills only columns 0 to 3.
    LV->setColumnCount(7);
    LV->setHeaderLabels({QStringLiteral("地址"), QStringLiteral("模块型号"), QStringLiteral("电压量程"),
                         QStringLiteral("电流量程"), QStringLiteral("版本"), QStringLiteral("Alarm"),
                         QStringLiteral("Remark")});
    LV->setRootIsDecorated(false);
    LV->setItemsExpandable(false);
    LV->setUniformRowHeights(true);
    LV->setAllColumnsShowFocus(true);
    LV->setSelectionMode(QAbstractItemView::SingleSelection);
    LV->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The last section is not stretched because sizeColumns sets every column width itself.
    LV->header()->setStretchLastSection(false);
    LV->header()->setSectionsMovable(false);
    // itemClicked covers mouse clicks only; keyboard moves reach LV_ItemClick through
    // keyboardSelected.
    connect(LV, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem *item, int) { LV_ItemClick(item); });
}

void frmComm::sizeColumns()
{
    if (!LV)
        return;
    // Column 0 gets 3/22 of the viewport width and each other column gets 1/7. Example: a width of
    // 770 gives 105 plus six columns of 110, which is 765, so the columns fill all but a few
    // pixels.
    const int w = LV->viewport()->width();
    // The width is 0 before the view is laid out. showEvent and resizeEvent call this again later.
    if (w <= 0)
        return;
    LV->setColumnWidth(0, w * 3 / 22);
    for (int c = 1; c < 7; ++c)
        LV->setColumnWidth(c, w / 7);
}

void frmComm::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    sizeColumns();
}

void frmComm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    sizeColumns();
}

void frmComm::closeEvent(QCloseEvent *event)
{
    // Closing the main window ends the program, as the menu's exit does.
    event->accept();
    // The event is accepted before exitProgram, so the window closes even when a test hook
    // replaces the default exit.
    exitProgram();
}

QString frmComm::addressText(int address)
{
    // Decimal, then "(0", then upper-case hex, then "H)". LV_ItemClick reads the address back from
    // the part before "(".
    return QStringLiteral("%1(0%2H)").arg(address).arg(QString::number(address, 16).toUpper());
}

QTreeWidgetItem *frmComm::addModuleRow(int address, const QString &modelCode,
                                       std::uint16_t voltage, std::uint16_t current)
{
    // Constructing the item with LV as its parent appends it as the last top-level row, and the
    // list owns it.
    auto *item = new QTreeWidgetItem(LV);
    item->setText(0, addressText(address));
    item->setText(1, modelCode);
    item->setData(0, AddressRole, address);
    setRowRanges(item, voltage, current);
    return item;
}

void frmComm::setRowRanges(QTreeWidgetItem *item, std::uint16_t voltage, std::uint16_t current)
{
    // Example: voltage 220 and current 5 show as "220V" and "5A", and the same numbers are stored
    // as ints in the data roles.
    item->setText(2, QString::number(voltage) + QLatin1Char('V'));
    item->setText(3, QString::number(current) + QLatin1Char('A'));
    item->setData(0, VoltageRole, int(voltage));
    item->setData(0, CurrentRole, int(current));
}

void frmComm::rangesConfirmed(std::uint8_t address, std::uint16_t voltage, std::uint16_t current)
{
    // Every row with the matching address is updated, not only the first one found.
    for (int i = 0; i < LV->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = LV->topLevelItem(i);
        if (item->data(0, AddressRole).toInt() == int(address))
            setRowRanges(item, voltage, current);
    }
}

void frmComm::clearModuleRows()
{
    // Only the rows are removed; the Module1 selection fields are left as they were.
    LV->clear();
}

// ---------------------------------------------------------------- handlers

void frmComm::LV_ItemClick(QTreeWidgetItem *item)
{
    if (!item)
        return;
    Module1 &m = M1();
    // The stored number is 1-based, so the first row gives 1 and 0 stays free to mean no
    // selection.
    m.ModuleSelected = LV->indexOfTopLevelItem(item) + 1;
    const QString text = item->text(0);
    // Example: "250(0FAH)" gives "250" before "(" and then 250. Text that is not a number gives 0
    // from toInt, so it becomes "0".
    m.modAddress = QString::number(text.section(QLatin1Char('('), 0, 0).trimmed().toInt());
    m.ModelCode = item->text(1);
    // The clicked module's own ranges, so that its panel never scales by the
    // ranges of another module of the list.
    m.Voltage = std::uint16_t(item->data(0, VoltageRole).toInt());
    m.Current = std::uint16_t(item->data(0, CurrentRole).toInt());
    // An open options dialog shows (and writes to) the selected module only:
    // it is loaded afresh for the module now selected.
    reloadOptionsDialog();
}

void frmComm::Command1_Click()
{
    showSearchDialog();
    // Clearing the selection means the test and settings buttons need a row to be chosen again.
    M1().ModuleSelected = 0;
}

void frmComm::Command2_Click()
{
    openProperDialog();
}

void frmComm::Command3_Click()
{
    // With no selection this returns silently, unlike Command5, which shows a hint.
    if (M1().ModuleSelected == 0)
        return;
    // The address dialog keeps the main window disabled while it is open.
    openConfigDialog();
    // The selection is used up by opening the dialog.
    M1().ModuleSelected = 0;
}

void frmComm::Command4_Click()
{
    // PanelDispatch shows its own hint when no row is selected.
    PanelDispatch();
}

void frmComm::Command5_Click()
{
    if (M1().ModuleSelected == 0) {
        showMessage(QStringLiteral("请先选中需要设定的传感器！"), QStringLiteral("提示"),
                    Dialogs::Icon::Information);
        return;
    }
    openOptionsDialog();
    // The selection is used up by opening the dialog, as in Command3_Click.
    M1().ModuleSelected = 0;
}

void frmComm::Command6_Click()
{
    exitProgram();
}

void frmComm::mnuExit_Click()
{
    exitProgram();
}

void frmComm::mnuSerial_Click()
{
    openProperDialog();
}

void frmComm::mnuSearch_Click()
{
    showSearchDialog();
}

void frmComm::mnuTest_Click()
{
    // With no selection the menu entry does nothing, whereas the toolbar button shows
    // PanelDispatch's hint.
    if (M1().ModuleSelected == 0)
        return;
    PanelDispatch();
}

void frmComm::mnuAbout_Click()
{
    // One about window: a second click brings the open one to the front.
    if (!g_about)
        g_about = new frmabout;
    g_about->show();
    g_about->raise();
    g_about->activateWindow();
}

void frmComm::onPortLost(const QString &reason)
{
    Q_UNUSED(reason);
    // One box per loss; a second report while the box is up adds nothing.
    if (m_lostBoxOpen)
        return;
    m_lostBoxOpen = true;
    showMessage(QStringLiteral("串口已断开，请检查连接后重新搜索！"), QStringLiteral("提示"),
                Dialogs::Icon::Warning, Dialogs::Buttons::Ok, this);
    // The flag is cleared once showMessage returns, so a later loss shows a new box.
    m_lostBoxOpen = false;
}

// ---------------------------------------------------------------- about box

frmabout::frmabout()
{
    setObjectName(QStringLiteral("frmabout"));
    // Closing, including through the OK button, deletes the box, which nulls g_about.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("关于我们!"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(10);
    auto *title = new QLabel(QStringLiteral("XW系列采集器通用测试软件"), this);
    title->setObjectName(QStringLiteral("Label1"));
    QFont f = title->font();
    // The title font is 1.3 times the label's default point size, in bold.
    f.setPointSizeF(f.pointSizeF() * 1.3);
    f.setBold(true);
    title->setFont(f);
    auto *version = new QLabel(QStringLiteral("版本：V25.03.14"), this);
    version->setObjectName(QStringLiteral("Label2"));
    auto *maker = new QLabel(QStringLiteral("Tarvex"), this);
    maker->setObjectName(QStringLiteral("Label3"));
    for (QLabel *l : {title, version, maker}) {
        l->setAlignment(Qt::AlignCenter);
        layout->addWidget(l);
    }
    auto *ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("OKButton"));
    connect(ok, &QPushButton::clicked, this, &QWidget::close);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(ok);
    row->addStretch(1);
    layout->addSpacing(6);
    layout->addLayout(row);
    adjustSize();
    // The width is at least 320, and the height comes from the hint. Example: a hint of 260x150
    // gives a fixed size of 320x150.
    setFixedSize(sizeHint().expandedTo(QSize(320, 0)));
    // The box is centred after its size is fixed, so the centring uses the final size.
    centreOnScreen(this);
}

} // namespace xw
