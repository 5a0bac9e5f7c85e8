// The main window: start-up, the list and its row click, the selection rules
// of the toolbar and menus, the scan dialog's load, the program's exit (also in
// the middle of an exchange), the lost-port report and the windows' layout.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

#include "bus/bus.h"
#include "shell/frmcomm.h"
#include "shell/frmsearch.h"
#include "shell/frmsearching.h"
#include "bus/module1.h"
#include "shell/windows.h"
#include "support/shellfixture.h"
#include "support/simfixture.h"

using namespace xw;
using xw::test::SimFixture;

namespace {

// Closes the scan dialogs first and then every top-level window except the main one, so the next
// step, or cleanup, starts from the main window alone.
void closeOtherWindows()
{
    test::closeSearchWindows();
    test::closeAllButMain();
}

// Clicks the centre of the row's on-screen rectangle on the viewport, so the click travels the
// real mouse path instead of calling the slot directly as selectRow does. If the row is missing,
// QVERIFY returns only from this helper: the test is already marked failed, but the caller's later
// checks still run.
void clickRow(QTreeWidget *lv, int row)
{
    QTreeWidgetItem *item = lv->topLevelItem(row);
    QVERIFY(item);
    const QRect r = lv->visualItemRect(item);
    QTest::mouseClick(lv->viewport(), Qt::LeftButton, {}, r.center());
}

// Every text control of the window shows its whole text, and no two controls
// of one container overlap.
void checkLayout(QWidget *window)
{
    // The window must be shown and exposed, and its layout activated and the pending events run,
    // before any size is read; otherwise widths and heights would still be the unlaid-out
    // defaults.
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    if (window->layout())
        window->layout()->activate();
    QApplication::processEvents();

    // Only labels, buttons and line edits that are visible within this window are checked; lists,
    // frames and other widgets are ignored.
    QList<QWidget *> controls;
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (!w->isVisibleTo(window))
            continue;
        if (qobject_cast<QLabel *>(w) || qobject_cast<QAbstractButton *>(w)
            || qobject_cast<QLineEdit *>(w))
            controls.append(w);
    }
    for (QWidget *w : controls) {
        const QString what = window->objectName() + QLatin1Char('.') + w->objectName();
        // A word-wrapped label passes if the height it needs at its current width fits its height;
        // its size hint is the unwrapped width and would wrongly fail. Line edits take neither
        // size test, only the bounds and overlap tests below.
        if (auto *l = qobject_cast<QLabel *>(w); l && l->wordWrap()) {
            QVERIFY2(l->heightForWidth(l->width()) <= l->height(), qPrintable(what));
        } else if (!qobject_cast<QLineEdit *>(w)) {
            // Other controls must be at least as wide as their size hint and as tall as their
            // minimum size hint, so no text is cut.
            QVERIFY2(w->width() >= w->sizeHint().width(), qPrintable(what));
            QVERIFY2(w->height() >= w->minimumSizeHint().height(), qPrintable(what));
        }
        // Inside its window.
        const QRect inWindow(w->mapTo(window, QPoint(0, 0)), w->size());
        // The control's rectangle is mapped into window coordinates, so a control that pokes past
        // the window's edge fails even when it is nested in a container.
        QVERIFY2(window->rect().contains(inWindow), qPrintable(what));
        // Overlap is tested only between siblings, because geometry() is relative to the parent
        // and rectangles from different containers are not comparable.
        for (QWidget *o : controls) {
            if (o != w && o->parentWidget() == w->parentWidget())
                QVERIFY2(!w->geometry().intersects(o->geometry()),
                         qPrintable(what + QLatin1String(" overlaps ") + o->objectName()));
        }
    }
    // When XW_SHOT_DIR is set and not empty, a picture of the window is saved there under the
    // window's objectName plus ".png"; otherwise nothing is written.
    const QByteArray dir = qgetenv("XW_SHOT_DIR");
    if (!dir.isEmpty())
        window->grab().save(QString::fromLocal8Bit(dir) + QLatin1Char('/') + window->objectName()
                            + QStringLiteral(".png"));
}

} // namespace

// Qt Test runs each private slot as a case, with init before and cleanup after each one, so every
// case gets a new main window and reset module state.
class TestShell : public QObject {
    Q_OBJECT

    std::shared_ptr<ScriptedDialogs> dialogs;
    // Counts calls to the exit hook that init installs, so exit paths can be checked without the
    // program really ending.
    int exits = 0;

    // Appends a row and passes it to LV_ItemClick directly, skipping the mouse; v and c are cut to
    // 16 bits, so values above 65535 wrap. Each call adds a row, so repeated calls in one case
    // select rows 1, 2, 3 and so on.
    frmComm *selectRow(int address, const QString &model, int v, int c)
    {
        frmComm *main = frmComm::instance();
        main->addModuleRow(address, model, std::uint16_t(v), std::uint16_t(c));
        // The row just appended is the last one, at index count - 1.
        main->LV_ItemClick(main->LV->topLevelItem(main->LV->topLevelItemCount() - 1));
        return main;
    }

private slots:
    // Messages go to a fresh ScriptedDialogs, which records them instead of showing them. The
    // module state is reset and the exit hook only counts. The main window is destroyed and
    // rebuilt, so no rows or windows carry over from the last case.
    void init()
    {
        dialogs = std::make_shared<ScriptedDialogs>();
        Dialogs::install(dialogs);
        M1().reset();
        exits = 0;
        setExitHook([this] { ++exits; });
        // A request left over from the previous case would make this one look as if it were
        // already exiting.
        clearExitRequest();
        // instance() rebuilds only when no window exists, so it is destroyed first.
        frmComm::destroyInstance();
        frmComm::instance()->show();
    }

    void cleanup()
    {
        // The other windows close before the main window is destroyed, and the hook and request
        // are cleared, so the next case sees neither.
        closeOtherWindows();
        setExitHook(nullptr);
        clearExitRequest();
        frmComm::destroyInstance();
        M1().reset();
        // A short wait lets deferred deletions and queued events from this case run out.
        QTest::qWait(10);
    }

    void startUpShowsMainAndScanDialog()
    {
        // init already made a main window; it is dropped so startUp has to create and show one
        // itself.
        frmComm::destroyInstance();
        startUp();
        frmComm *main = frmComm::instance();
        QVERIFY(main->isVisible());
        QCOMPARE(main->windowTitle(), QStringLiteral("XW系列采集器通用测试软件(V25.03.14)-Tarvex"));
        QTreeWidgetItem *h = main->LV->headerItem();
        QCOMPARE(main->LV->columnCount(), 7);
        QStringList headers;
        for (int i = 0; i < 7; ++i)
            headers << h->text(i);
        QCOMPARE(headers, (QStringList{"地址", "模块型号", "电压量程", "电流量程", "版本", "Alarm",
                                       "Remark"}));
        QCOMPARE(main->LV->topLevelItemCount(), 0);
        const QStringList toolbar{main->Command1->text(), main->Command2->text(),
                                  main->Command3->text(), main->Command4->text(),
                                  main->Command5->text(), main->Command6->text()};
        QCOMPARE(toolbar, (QStringList{"搜索", "通讯参数", "配置通讯", "测试", "参数设置", "退出"}));

        frmSearch *d = frmSearch::current();
        QVERIFY(d);
        QVERIFY(d->isVisible());
        // Activation arrives through events, so the check retries until the dialog is active or
        // the ceiling passes.
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), static_cast<QWidget *>(d), test::kWaitCeilingMs);
        // The scan dialog opened at start-up keeps the main window disabled while it is up.
        QVERIFY(!main->isEnabled());
        QCOMPARE(d->windowTitle(), QStringLiteral("搜索"));
        QCOMPARE(d->Text2->text(), QStringLiteral("0"));
        QCOMPARE(d->Text1->text(), QStringLiteral("250"));
        // The port label follows the bus's current port instead of a fixed number, while the baud
        // label is checked against the settings string below.
        QCOMPARE(d->Label2_2->text(), QString::number(Bus::instance().port().commPort()));
        QCOMPARE(d->Label2_3->text(), QStringLiteral("9600"));
        QCOMPARE(Bus::instance().port().settings(), QStringLiteral("9600,n,8,1"));
        QVERIFY(!d->CheckUP->isChecked());
        QVERIFY(!d->dianchi->isChecked());

        // Closing the dialog in any way enables the main window.
        d->Cancel->click();
        // A closed scan dialog is not kept: current() becomes null, and the next show builds a new
        // one.
        QCOMPARE(frmSearch::current(), nullptr);
        QVERIFY(main->isEnabled());
        showSearchDialog();
        QVERIFY(!main->isEnabled());
        // Closing through close(), not Cancel, must also enable the main window again.
        frmSearch::current()->close();
        QVERIFY(main->isEnabled());
    }

    void baudText_data()
    {
        // In each row the expected baud is the first comma-separated field, whatever parity, data
        // bits or stop bits follow, including a fractional "1.5".
        QTest::addColumn<QString>("settings");
        QTest::addColumn<QString>("baud");
        QTest::newRow("9600") << "9600,n,8,1" << "9600";
        QTest::newRow("1.5 stop bits") << "19200,e,8,1.5" << "19200";
        QTest::newRow("115200") << "115200,o,7,2" << "115200";
    }

    void baudText()
    {
        QFETCH(QString, settings);
        QFETCH(QString, baud);
        QCOMPARE(frmSearch::baudText(settings), baud);
    }

    // Every control of the scan dialog as its load leaves it, with a port
    // other than the first, at 19200 baud.
    void scanDialogTextsAtLoad_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::newRow("Label2_0") << "Label2_0" << "串  口：";
        QTest::newRow("Label2_1") << "Label2_1" << "波特率：";
        // Port 7 and 19200 match what scanDialogTextsAtLoad sets. The label shows the baud only,
        // although the settings carry parity, bits and stop bits too.
        QTest::newRow("Label2_2 port") << "Label2_2" << "7";
        QTest::newRow("Label2_3 baud") << "Label2_3" << "19200";
        QTest::newRow("Label2_5") << "Label2_5" << "搜索地址范围从";
        QTest::newRow("Text2") << "Text2" << "0";
        QTest::newRow("Label3") << "Label3" << "到";
        QTest::newRow("Text1") << "Text1" << "250";
        QTest::newRow("CheckUP") << "CheckUP" << "QAKY*系列/QABA4/QAGI4/QADO8/QABY8/QABE*型QAME*系列";
        QTest::newRow("dianchi") << "dianchi" << "QALA3/QALE3系列电池巡检仪";
        QTest::newRow("Label1")
            << "Label1"
            << "搜索联网的模块,如果要改变串口和波特率,按取消键返回测试程序窗口，进行重新设置! "
               "如果是多功能功率型产品注意选取下例复选框中的型号。";
        QTest::newRow("Label4") << "Label4" << "请先选择电脑上正确的COM口，否则会报错！";
        QTest::newRow("Label5") << "Label5" << "根据产品型号进行勾选，没显示默认不勾选";
        QTest::newRow("OK") << "OK" << "确定";
        QTest::newRow("Cancel") << "Cancel" << "取消";
    }

    void scanDialogTextsAtLoad()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        SerialPort &port = Bus::instance().port();
        // Precondition: the port is closed, so changing port and settings does not reopen a live
        // device.
        QVERIFY(!port.portOpen());
        // Port 7 on a device that exists; the first port and its settings
        // come back however the case ends.
        struct Restore {
            SerialPort &port;
            ~Restore()
            {
                qputenv("XW_COM1", "/dev/null");
                port.setCommPort(1);
                port.setSettings(QStringLiteral("9600,n,8,1"));
                qunsetenv("XW_COM1");
                qunsetenv("XW_COM7");
            }
        } restore{port};
        qputenv("XW_COM7", "/dev/null");
        QVERIFY(port.setCommPort(7));
        // The stop bits are 2, yet Label2_3 is expected to read "19200": only the baud reaches the
        // label.
        QVERIFY(port.setSettings(QStringLiteral("19200,e,8,2")));
        showSearchDialog();
        frmSearch *d = frmSearch::current();
        QVERIFY(d);
        QCOMPARE(d->windowTitle(), QStringLiteral("搜索"));
        // The control is found by objectName. Its text is read as a label, a line edit or a
        // button; any other kind leaves shown empty, so the compare fails.
        auto *w = d->findChild<QWidget *>(name);
        QVERIFY2(w, qPrintable(name));
        QString shown;
        if (auto *l = qobject_cast<QLabel *>(w))
            shown = l->text();
        else if (auto *e = qobject_cast<QLineEdit *>(w))
            shown = e->text();
        else if (auto *b = qobject_cast<QAbstractButton *>(w))
            shown = b->text();
        QCOMPARE(shown, text);
        // init reset the module flags, so both boxes load unticked.
        QVERIFY(!d->CheckUP->isChecked());
        QVERIFY(!d->dianchi->isChecked());
    }

    void menuEntries()
    {
        frmComm *main = frmComm::instance();
        QStringList menus;
        // Each menu-bar entry becomes "menu: a | b | c", so one compare checks the menus, their
        // entries and the order of both.
        for (QAction *m : main->menuBar->actions()) {
            // Every top-level action must carry a submenu.
            QVERIFY(m->menu());
            QStringList entries;
            for (QAction *a : m->menu()->actions())
                entries << a->text();
            menus << m->text() + QStringLiteral(": ") + entries.join(QStringLiteral(" | "));
        }
        QCOMPARE(menus, (QStringList{
                            QStringLiteral("文件(&F): 退出(&x)"),
                            QStringLiteral("配置操作(&C): 串口通讯设置(&C) | 地址设置(&A) | 搜索(&S) | 测试(&D)"),
                            QStringLiteral("帮助(&H): 使用说明(C) | 联系我们(&A)")}));

        // "地址设置(&A)" and "使用说明(C)" do nothing, with or without a selection.
        selectRow(1, QStringLiteral("QAFI31"), 500, 5);
        // The count of top-level widgets taken before the triggers shows whether any new window
        // appeared.
        const int windows = QApplication::topLevelWidgets().size();
        main->mnuAddress->trigger();
        main->mnuHelp->trigger();
        QCOMPARE(QApplication::topLevelWidgets().size(), windows);
        QVERIFY(dialogs->shown.isEmpty());
        // Unlike the toolbar commands tested in consumersClearSelection, these entries keep the
        // selected row.
        QCOMPARE(M1().ModuleSelected, 1);
        QCOMPARE(exits, 0);
        QVERIFY(main->isEnabled());
    }

    void scanDialogLoadTicksBoxes()
    {
        // With both flags set, the load ticks both boxes and the start address reads 110 instead
        // of the usual 0; loading leaves the flags as they were.
        M1().UPProduct = 1;
        M1().BatterySearch = 1;
        showSearchDialog();
        frmSearch *d = frmSearch::current();
        QVERIFY(d->CheckUP->isChecked());
        QVERIFY(d->dianchi->isChecked());
        QCOMPARE(d->Text2->text(), QStringLiteral("110"));
        QCOMPARE(M1().UPProduct, 1);
        QCOMPARE(M1().BatterySearch, 1);
    }

    void scanDialogLoadedHidden()
    {
        // After an address write: loaded, not shown, main window left enabled.
        frmComm *main = frmComm::instance();
        // The "7" becomes the start address of a dialog that is loaded but not shown, so the main
        // window stays enabled.
        loadSearchDialog(QStringLiteral("7"));
        frmSearch *d = frmSearch::current();
        QVERIFY(d);
        QVERIFY(!d->isVisible());
        QVERIFY(main->isEnabled());
        QCOMPARE(d->Text2->text(), QStringLiteral("7"));
        // Ticking a box here shows whether the later show reuses this same instance or builds a
        // new one.
        d->CheckUP->click();

        // Showing it later keeps its values and leaves the main window enabled.
        showSearchDialog();
        QCOMPARE(frmSearch::current(), d);
        QVERIFY(d->isVisible());
        QCOMPARE(d->Text2->text(), QStringLiteral("7"));
        QVERIFY(d->CheckUP->isChecked());
        QVERIFY(main->isEnabled());

        // Once closed, the next showing is a fresh load.
        d->Cancel->click();
        // After Cancel, showing builds a new dialog with the default start of 0, and this time the
        // main window is disabled.
        showSearchDialog();
        QVERIFY(frmSearch::current() != nullptr);
        QCOMPARE(frmSearch::current()->Text2->text(), QStringLiteral("0"));
        QVERIFY(!main->isEnabled());
    }

    void rowClickSelectsModule()
    {
        frmComm *main = frmComm::instance();
        main->addModuleRow(1, QStringLiteral("QAFI31"), 500, 5);
        main->addModuleRow(16, QStringLiteral("TRVX"), 30, 2);
        main->addModuleRow(250, QStringLiteral("QALA31"), 1, 1);
        M1().Voltage = 1; // as the scan leaves it: the last module listed
        M1().Current = 1;

        // ModuleSelected is the one-based row position, not the address: the click on index 1
        // gives 2, while modAddress takes the row's address text, "16".
        clickRow(main->LV, 1);
        QCOMPARE(M1().ModuleSelected, 2);
        QCOMPARE(M1().modAddress, QStringLiteral("16"));
        QCOMPARE(M1().ModelCode, QStringLiteral("TRVX"));
        // The clicked module's own ranges.
        QCOMPARE(int(M1().Voltage), 30);
        QCOMPARE(int(M1().Current), 2);

        clickRow(main->LV, 0);
        QCOMPARE(M1().ModuleSelected, 1);
        QCOMPARE(M1().modAddress, QStringLiteral("1"));
        QCOMPARE(M1().ModelCode, QStringLiteral("QAFI31"));
        QCOMPARE(int(M1().Voltage), 500);
        QCOMPARE(int(M1().Current), 5);

        // The highest address, 250, also comes through as plain decimal text.
        clickRow(main->LV, 2);
        QCOMPARE(M1().modAddress, QStringLiteral("250"));
    }

    void hintsWithoutSelection()
    {
        frmComm *main = frmComm::instance();
        main->Command4->click();
        // Every message is recorded in order, so the second hint is found at index 1.
        QCOMPARE(dialogs->shown.size(), 1);
        QCOMPARE(dialogs->shown[0].text, QStringLiteral("请确认已搜索到模块并已选中需要测试的模块地址！"));
        QCOMPARE(dialogs->shown[0].title, QStringLiteral("提示"));
        QCOMPARE(dialogs->shown[0].icon, Dialogs::Icon::Information);

        main->Command5->click();
        QCOMPARE(dialogs->shown.size(), 2);
        QCOMPARE(dialogs->shown[1].text, QStringLiteral("请先选中需要设定的传感器！"));
        QCOMPARE(dialogs->shown[1].title, QStringLiteral("提示"));
        QCOMPARE(dialogs->shown[1].icon, Dialogs::Icon::Information);

        // "配置通讯" and the menu's "测试(&D)" do nothing without a selection.
        const int windows = QApplication::topLevelWidgets().size();
        // Neither command opens a window or a message here; the window count and the message count
        // both stay the same.
        main->Command3->click();
        main->mnuTest->trigger();
        QCOMPARE(dialogs->shown.size(), 2);
        QCOMPARE(QApplication::topLevelWidgets().size(), windows);
        QVERIFY(main->isEnabled());
    }

    void consumersClearSelection()
    {
        // Each toolbar command that uses the selection sets ModuleSelected back to 0, so a second
        // use needs the row picked again.
        frmComm *main = selectRow(1, QStringLiteral("QAFI31"), 500, 5);
        QCOMPARE(M1().ModuleSelected, 1);
        main->Command5->click(); // options dialog
        QCOMPARE(M1().ModuleSelected, 0);
        // The window just opened is closed, so the next click is not blocked by it.
        closeOtherWindows();
        main->Command4->click(); // the selection is gone: the hint
        QCOMPARE(dialogs->lastText(), QStringLiteral("请确认已搜索到模块并已选中需要测试的模块地址！"));

        selectRow(2, QStringLiteral("QAFI31"), 500, 5);
        main->Command3->click(); // address dialog
        QCOMPARE(M1().ModuleSelected, 0);
        closeOtherWindows();

        selectRow(3, QStringLiteral("QAFI31"), 500, 5);
        main->Command4->click(); // dispatch
        QCOMPARE(M1().ModuleSelected, 0);
        closeOtherWindows();

        // The toolbar's scan clears the selection, the menu's scan keeps it.
        selectRow(4, QStringLiteral("QAFI31"), 500, 5);
        main->mnuSearch->trigger();
        QVERIFY(frmSearch::current());
        // 4 is the fourth appended row's position; its address happens to be 4 as well.
        QCOMPARE(M1().ModuleSelected, 4);
        closeOtherWindows();
        main->Command1->click();
        QVERIFY(frmSearch::current());
        QCOMPARE(M1().ModuleSelected, 0);
    }

    void windowsOpenedFromMainWindow()
    {
        frmComm *main = frmComm::instance();
        // Finds a top-level window by objectName and accepts it only while it is visible, since a
        // closed window can still exist.
        auto visible = [](const char *name) {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->objectName() == QLatin1String(name) && w->isVisible())
                    return true;
            return false;
        };

        // Serial settings: from the toolbar and the menu, main window left enabled.
        main->Command2->click();
        QVERIFY(visible("frmProper"));
        QVERIFY(main->isEnabled());
        closeOtherWindows();
        main->mnuSerial->trigger();
        QVERIFY(visible("frmProper"));
        closeOtherWindows();

        // Every port label of the scan dialog opens it beside the dialog.
        showSearchDialog();
        frmSearch *d = frmSearch::current();
        // Each label click must open the settings window while the scan dialog stays current and
        // the main window stays disabled by it. The window is closed by name each time, so every
        // label is shown to open it again.
        for (QLabel *l : {d->Label2_0, d->Label2_1, d->Label2_2, d->Label2_3, d->Label2_5}) {
            QTest::mouseClick(l, Qt::LeftButton);
            QVERIFY2(visible("frmProper"), qPrintable(l->objectName()));
            QCOMPARE(frmSearch::current(), d);
            QVERIFY(!main->isEnabled());
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->objectName() == QLatin1String("frmProper"))
                    w->close();
        }
        closeOtherWindows();
        QVERIFY(main->isEnabled());

        // Address dialog: main window disabled until it closes.
        selectRow(1, QStringLiteral("QAFI31"), 500, 5);
        // The address dialog uses the selection selectRow made just before; without one this click
        // does nothing.
        main->Command3->click();
        QVERIFY(visible("frmConfig"));
        QVERIFY(!main->isEnabled());
        closeOtherWindows();
        QVERIFY(main->isEnabled());

        // Options dialog: main window left enabled.
        selectRow(1, QStringLiteral("QAFI31"), 500, 5);
        main->Command5->click();
        QVERIFY(visible("frmOptions"));
        QVERIFY(main->isEnabled());
    }

    void aboutBox()
    {
        frmComm *main = frmComm::instance();
        main->mnuAbout->trigger();
        QWidget *about = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("frmabout") && w->isVisible())
                about = w;
        QVERIFY(about);
        QCOMPARE(about->windowTitle(), QStringLiteral("关于我们!"));
        QVERIFY(main->isEnabled());
        // The about window also has to pass the layout rules.
        checkLayout(about);
        // A second click shows the same window, not another one.
        main->mnuAbout->trigger();
        int abouts = 0;
        for (QWidget *w : QApplication::topLevelWidgets())
            abouts += w->objectName() == QLatin1String("frmabout") ? 1 : 0;
        QCOMPARE(abouts, 1);
        // Closed, it opens again.
        about->close();
        // Runs pending deferred deletions, so a closed window that was scheduled for deletion is
        // gone before the next trigger. The count below takes only visible windows, in case it was
        // merely hidden.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        main->mnuAbout->trigger();
        abouts = 0;
        for (QWidget *w : QApplication::topLevelWidgets())
            abouts += w->objectName() == QLatin1String("frmabout") && w->isVisible() ? 1 : 0;
        QCOMPARE(abouts, 1);
    }

    // Moving the list's highlight with the keyboard selects the module as a
    // click does, so "测试" opens the highlighted one.
    void keyboardSelectsModule()
    {
        frmComm *main = frmComm::instance();
        main->addModuleRow(1, QStringLiteral("QAFI31"), 500, 5);
        main->addModuleRow(16, QStringLiteral("TRVX"), 30, 2);
        clickRow(main->LV, 0);
        QCOMPARE(M1().modAddress, QStringLiteral("1"));
        // With focus on the list, Down moves the current row from index 0 to 1, which must select
        // row 2 exactly as a click would.
        main->LV->setFocus();
        QTest::keyClick(main->LV, Qt::Key_Down);
        QCOMPARE(M1().ModuleSelected, 2);
        QCOMPARE(M1().modAddress, QStringLiteral("16"));
        QCOMPARE(M1().ModelCode, QStringLiteral("TRVX"));
        QCOMPARE(int(M1().Voltage), 30);
        QCOMPARE(int(M1().Current), 2);
        QTest::keyClick(main->LV, Qt::Key_Up);
        QCOMPARE(M1().ModuleSelected, 1);
        QCOMPARE(M1().modAddress, QStringLiteral("1"));
        QCOMPARE(int(M1().Voltage), 500);
    }

    void exitEntriesEndProgram()
    {
        frmComm *main = frmComm::instance();
        // With the counting hook installed, the program stays up, but the request flag is still
        // set.
        main->mnuExit->trigger();
        QCOMPARE(exits, 1);
        QVERIFY(exitRequested());
        // The flag is cleared so the toolbar path starts from the same state as the menu path.
        clearExitRequest();
        main->Command6->click(); // the toolbar's "退出" does the same
        QCOMPARE(exits, 2);
        // Nothing else was closed first.
        QVERIFY(main->isVisible());
    }

    void exitDuringExchange()
    {
        SimFixture fx;
        QVERIFY2(fx.start(), qPrintable(fx.error()));
        fx.sim.setIdentity(1, QStringLiteral("QAFI31"), 500, 5);
        // The delay fault holds back the next answer by 150, so the exit below lands while the
        // exchange is still waiting.
        fx.sim.pushFault(sim::Fault::delay(150));
        frmComm *main = frmComm::instance();
        showSearchDialog();
        frmSearch::current()->Text2->setText(QStringLiteral("1"));
        frmSearch::current()->Text1->setText(QStringLiteral("5"));
        frmSearch::current()->OK->click();
        frmSearching *w = frmSearching::current();
        QVERIFY(w);
        // The timer is stopped, so the scan advances only when the test calls fire().
        w->Timer1->setEnabled(false);

        // This timer runs while fire() is blocked in the exchange, which shows the exchange keeps
        // handling events while it waits. The exit therefore comes from inside the wait.
        QTimer::singleShot(40, main, [main] { main->mnuExit->trigger(); });
        w->Timer1->fire();
        QCOMPARE(exits, 1);
        // The probe that was running lists nothing and the scan goes no further.
        QCOMPARE(main->LV->topLevelItemCount(), 0);
        // A second tick after the exit must send nothing more: the simulator still holds only the
        // first request.
        w->Timer1->fire();
        QCOMPARE(fx.sim.requests().size(), 1);
        QVERIFY(fx.dialogs->shown.isEmpty());
        // The bus must settle by itself once the delayed answer or the teardown has passed.
        QTRY_VERIFY_WITH_TIMEOUT(Bus::instance().idle(), test::kWaitCeilingMs);
    }

    void exitLeavesEventLoopDuringExchange()
    {
        // The real exit, inside the application's own event loop, while an
        // exchange with a module that answers late is waiting (as one of a
        // dialog that leaves the main window enabled would).
        setExitHook(nullptr);
        SimFixture fx;
        QVERIFY2(fx.start(), qPrintable(fx.error()));
        fx.sim.setIdentity(1, QStringLiteral("QAFI31"), 500, 5);
        // The delay stands for every answer from address 1, unlike the one-time fault pushed in
        // exitDuringExchange.
        fx.sim.setStandingFault(1, sim::Fault::delay(250));
        frmComm *main = frmComm::instance();
        QVERIFY(main->isEnabled());

        bool returned = false;
        Reply reply;
        // The exchange starts from inside exec's loop, so it is the application's own loop that
        // waits on it.
        QTimer::singleShot(0, main, [&] {
            reply = Bus::instance().exchange(
                Exchange::exact(QByteArray::fromHex("010300500008441D"), 21, 1000));
            returned = true;
        });
        // At 100 the delayed answer has not come, so the bus must still be busy when the toolbar
        // exit is clicked.
        QTimer::singleShot(100, main, [main] {
            QVERIFY(!Bus::instance().idle());
            main->Command6->click();
        });
        const int rc = QApplication::exec();
        QCOMPARE(rc, 0);
        // The exchange call returned before exec did, so the exit unwound the waiting exchange
        // instead of leaving it stuck.
        QVERIFY(returned);
        // Ended by the exit letting the port go, not by the reply or the limit.
        QCOMPARE(reply.status, ReplyStatus::PortClosed);
        QVERIFY(fx.dialogs->shown.isEmpty());

        // Nothing was left broken behind: events still run and the bus settles.
        QTRY_VERIFY_WITH_TIMEOUT(Bus::instance().idle(), test::kWaitCeilingMs);
    }

    void lostPortIsReportedOnce()
    {
        SimFixture fx;
        QVERIFY2(fx.start(), qPrintable(fx.error()));
        // Only makes sure the main window exists, so it is present to report the lost port.
        frmComm::instance();
        QVERIFY(Bus::instance().port().portOpen());
        fx.sim.stop(); // the adapter goes away
        QTRY_VERIFY_WITH_TIMEOUT(!Bus::instance().port().portOpen(), test::kWaitCeilingMs);
        QTRY_COMPARE_WITH_TIMEOUT(fx.dialogs->shown.size(), 1, test::kWaitCeilingMs);
        QCOMPARE(fx.dialogs->shown[0].text, QStringLiteral("串口已断开，请检查连接后重新搜索！"));
        QCOMPARE(fx.dialogs->shown[0].title, QStringLiteral("提示"));
        QCOMPARE(fx.dialogs->shown[0].icon, Dialogs::Icon::Warning);
        // The wait gives time for any repeated report, and the count must stay at one.
        QTest::qWait(100);
        QCOMPARE(fx.dialogs->shown.size(), 1);
        // Later exchanges fail at once, without another report.
        const Reply r = Bus::instance().exchange(
            Exchange::exact(QByteArray::fromHex("010300500008441D"), 21, 300));
        // With the port gone, a later exchange returns PortClosed without waiting out its limit or
        // raising a new message.
        QCOMPARE(r.status, ReplyStatus::PortClosed);
        QTest::qWait(50);
        QCOMPARE(fx.dialogs->shown.size(), 1);
    }

    void windowsAreOrderly()
    {
        frmComm *main = frmComm::instance();
        main->addModuleRow(1, QStringLiteral("QAFI31"), 500, 5);
        // Address 250 is in the list, so the address column has to fit its widest form.
        main->addModuleRow(250, QStringLiteral("QADO4A"), 380, 1500);
        checkLayout(main);
        // Every column's header and the address column's texts fit.
        QHeaderView *header = main->LV->header();
        // Each of the seven header sections must be at least as wide as its own title in the
        // header's font.
        for (int c = 0; c < 7; ++c)
            QVERIFY(header->sectionSize(c) >= header->fontMetrics().horizontalAdvance(
                        main->LV->headerItem()->text(c)));
        // "250(0FAH)" is the text row 250 is checked against, measured in the list's font and not
        // the header's.
        QVERIFY(header->sectionSize(0) >= main->LV->fontMetrics().horizontalAdvance(
                    QStringLiteral("250(0FAH)")));

        showSearchDialog();
        checkLayout(frmSearch::current());
        frmSearch::current()->close();

        SimFixture fx;
        QVERIFY2(fx.start(), qPrintable(fx.error()));
        fx.sim.setIdentity(1, QStringLiteral("QAFI31"), 500, 5);
        showSearchDialog();
        // The range becomes 0 to 3 with only address 1 answering, so the scan finishes quickly.
        frmSearch::current()->Text1->setText(QStringLiteral("3"));
        frmSearch::current()->OK->click();
        frmSearching *w = frmSearching::current();
        QVERIFY(w);
        w->Timer1->setEnabled(false);
        // Two ticks driven by hand reach the state in which Label4 shows, so the layout check
        // below includes it.
        w->Timer1->fire();
        w->Timer1->fire();
        QVERIFY(w->Label4->isVisible());
        checkLayout(w);
        w->close();
    }
};

// Builds the QApplication, runs every private slot in order with init and cleanup around each, and
// exits with the number of failures.
QTEST_MAIN(TestShell)
#include "tst_shell.moc"
