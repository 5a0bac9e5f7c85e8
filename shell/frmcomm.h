#pragma once
// The main window: the serial port's home, the list of modules the scan found,
// and the toolbar and menus that open every other window.
#include <QWidget>
#include <cstdint>
#include <functional>

class QAction;
class QLabel;
class QMenu;
class QMenuBar;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace xw {

class frmComm : public QWidget {
    Q_OBJECT
public:
    // The one main window of the run (created on first use).
    static frmComm *instance();
    // Whether the main window has been created.
    static bool exists();
    // Destroys the main window (tests start each case from a fresh one).
    static void destroyInstance();

    // Toolbar (object names as the members).
    QToolButton *Command1 = nullptr; // "搜索"
    QToolButton *Command2 = nullptr; // "通讯参数"
    QToolButton *Command3 = nullptr; // "配置通讯"
    QToolButton *Command4 = nullptr; // "测试"
    QToolButton *Command5 = nullptr; // "参数设置"
    QToolButton *Command6 = nullptr; // "退出"

    // Menus and their entries.
    QMenuBar *menuBar = nullptr;
    QAction *mnuExit = nullptr;    // "退出(&x)"
    QAction *mnuSerial = nullptr;  // "串口通讯设置(&C)"
    QAction *mnuAddress = nullptr; // "地址设置(&A)"
    QAction *mnuSearch = nullptr;  // "搜索(&S)"
    QAction *mnuTest = nullptr;    // "测试(&D)"
    QAction *mnuHelp = nullptr;    // "使用说明(C)"
    QAction *mnuAbout = nullptr;   // "联系我们(&A)"

    // The list of modules found.
    QTreeWidget *LV = nullptr;

    // Adds the row of one module found by the scan; returns it.
    QTreeWidgetItem *addModuleRow(int address, const QString &modelCode,
                                  std::uint16_t voltage, std::uint16_t current);
    void clearModuleRows();
    // "1(01H)", "16(010H)", "250(0FAH)".
    static QString addressText(int address);

public slots:
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void Command4_Click();
    void Command5_Click();
    void Command6_Click();
    void mnuExit_Click();
    void mnuSerial_Click();
    void mnuSearch_Click();
    void mnuTest_Click();
    void mnuAbout_Click();
    void LV_ItemClick(QTreeWidgetItem *item);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    frmComm();
    ~frmComm() override;
    void buildToolbar();
    void buildMenus();
    void buildList();
    void sizeColumns();
    static void setRowRanges(QTreeWidgetItem *item, std::uint16_t voltage, std::uint16_t current);
    // A module confirmed a range write: its row shows the new ranges.
    void rangesConfirmed(std::uint8_t address, std::uint16_t voltage, std::uint16_t current);
    void onPortLost(const QString &reason);
    bool m_lostBoxOpen = false;
};

// The about box "关于我们!".
class frmabout : public QWidget {
    Q_OBJECT
public:
    frmabout();
};

// Ends the program at once, without closing the other windows first. The
// default action leaves the application's event loop (and every nested wait
// with it); tests install a hook instead, to observe the request.
void exitProgram();
void setExitHook(std::function<void()> hook);
// Set once an exit was requested; handlers that return from a wait then stop.
bool exitRequested();
void clearExitRequest();

// Start-up: registers the panels, shows the main window and the scan dialog on
// top of it (the main window stays disabled while the dialog is open).
void startUp();

} // namespace xw
