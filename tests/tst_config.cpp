// The address dialog: address and baud-code write, parity write, the address
// box rule, the preselections from the port, and the main window gate.
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "bus/bus.h"
#include "platform/windowgate.h"
#include "shell/frmconfig.h"
#include "shell/frmsearch.h"
#include "bus/module1.h"
#include "shell/windows.h"
#include "support/shellfixture.h"
#include "support/simfixture.h"

using namespace xw;
using xw::test::settle;
using xw::test::SimFixture;

class TestConfig : public QObject {
    Q_OBJECT
    std::unique_ptr<SimFixture> fx;
    std::unique_ptr<QWidget> mainWin;

    // Opens the dialog the way the shell does and returns the instance that FrmConfig::current()
    // reports; the assert stops a test at once if no dialog came up, so callers use the pointer
    // without checks.
    FrmConfig *open()
    {
        openConfigDialog();
        FrmConfig *dlg = FrmConfig::current();
        Q_ASSERT(dlg);
        return dlg;
    }

private slots:
    // Each test gets a new simulator with one module at address 1 and a known identity, and
    // matching module data, so no state carries over between tests.
    void init()
    {
        fx = std::make_unique<SimFixture>();
        QVERIFY2(fx->start(), qPrintable(fx->error()));
        fx->sim.addModule(1);
        fx->sim.setIdentity(1, "QAFI31", 500, 5);
        M1().modAddress = "1";
        M1().ModelCode = "QAFI31";
        M1().ModuleSelected = 1;
        mainWin = test::standInMainWindow();
    }
    // A dialog still open is closed before the main window and the fixture are released, so it
    // never outlives the bus it talks to.
    void cleanup()
    {
        if (FrmConfig *dlg = FrmConfig::current())
            dlg->close();
        test::releaseMainWindow(mainWin);
        fx.reset();
    }

    // Opening only reads and shows data: nothing is sent to the bus, and the main window is
    // disabled while the dialog is up.
    void load()
    {
        FrmConfig *dlg = open();
        QCOMPARE(dlg->windowTitle(), QString("地址设置"));
        QCOMPARE(dlg->Label2->text(), QString("QA-FI31"));
        QCOMPARE(dlg->Text1->text(), QString("1"));
        QCOMPARE(dlg->OldAddress, QString("1"));
        QCOMPARE(dlg->Cbospeed1->count(), 10);
        QCOMPARE(dlg->Cbospeed1->currentIndex(), 1); // "9600", code 1
        QVERIFY(dlg->Option1[0]->isChecked());       // the port has no parity
        QVERIFY(!mainWin->isEnabled());
        QVERIFY(fx->sim.requests().isEmpty());
    }

    // Rows 'base 80' and 'second 9600 entry' differ only in the combo index (1 against 6) and give
    // different frames, so the written code follows the chosen entry, not the rate it shows.
    void addressWrite_data()
    {
        QTest::addColumn<int>("up");
        QTest::addColumn<int>("baudIndex");
        QTest::addColumn<QString>("frame");
        QTest::newRow("base 80") << 0 << 1 << "01 10 00 50 00 02 04 00 05 00 01 27 52";
        QTest::newRow("base 240") << 1 << 1 << "01 10 00 F0 00 02 04 00 05 00 01 2D 2A";
        QTest::newRow("second 9600 entry") << 0 << 6 << "01 10 00 50 00 02 04 00 05 00 06 66 90";
    }
    // After a successful write the dialog deletes itself, the selection is cleared and the scan
    // dialog is prepared with the new address.
    void addressWrite()
    {
        QFETCH(int, up);
        QFETCH(int, baudIndex);
        QFETCH(QString, frame);
        M1().UPProduct = up;
        FrmConfig *dlg = open();
        // The QPointer turns null when the dialog is deleted, so the test can check for deletion
        // without touching a dangling pointer.
        QPointer<FrmConfig> guard(dlg);
        dlg->Text1->setText("5");
        dlg->Cbospeed1->setCurrentIndex(baudIndex);
        QTest::mouseClick(dlg->Command1, Qt::LeftButton);
        // settle lets the queued write, its reply and the follow-up steps run before the checks.
        settle();

        QCOMPARE(fx->requestsHex(), QStringList{frame});
        QCOMPARE(fx->dialogs->shown.size(), 1);
        QCOMPARE(fx->dialogs->shown[0].text, QString("模块配置成功!"));
        QCOMPARE(fx->dialogs->shown[0].title, QString("成功!"));
        QCOMPARE(fx->dialogs->shown[0].icon, Dialogs::Icon::Information);
        QCOMPARE(M1().modAddress, QString("5"));
        QCOMPARE(M1().ModuleSelected, 0);
        // The scan dialog is loaded hidden with the new first address.
        QVERIFY(frmSearch::current());
        QVERIFY(!frmSearch::current()->isVisible());
        QCOMPARE(frmSearch::current()->Text2->text(), QString("5"));
        QVERIFY(guard.isNull());
        QVERIFY(mainWin->isEnabled());
    }

    // A silent module makes the write time out; the time scale of 0.05 shortens the wait. The
    // typed address is kept even on failure, and no scan dialog is made.
    void addressWriteFails()
    {
        Bus::instance().setTimeScale(0.05);
        fx->sim.pushFault(sim::Fault::silence());
        FrmConfig *dlg = open();
        QPointer<FrmConfig> guard(dlg);
        dlg->Text1->setText("7");
        QTest::mouseClick(dlg->Command1, Qt::LeftButton);
        settle();

        QCOMPARE(fx->dialogs->texts(), QStringList{"模块配置失败!"});
        QCOMPARE(fx->dialogs->shown[0].title, QString("失败!"));
        QCOMPARE(fx->dialogs->shown[0].icon, Dialogs::Icon::Critical);
        QCOMPARE(M1().modAddress, QString("7")); // kept, as the dialog says
        QVERIFY(!frmSearch::current());
        QVERIFY(guard.isNull());
        QVERIFY(mainWin->isEnabled());
    }

    // A reply that is not the write's own (another module's, an exception) is no success.
    void addressWriteWrongReply()
    {
        // The module answers with an exception reply instead of an echo of the write, which must
        // count as a failure.
        fx->sim.pushFault(sim::Fault::exception(2));
        FrmConfig *dlg = open();
        dlg->Text1->setText("5");
        QTest::mouseClick(dlg->Command1, Qt::LeftButton);
        settle();
        QCOMPARE(fx->dialogs->texts(), QStringList{"模块配置失败!"});
    }

    void parityWrite_data()
    {
        QTest::addColumn<int>("up");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QString>("frame");
        QTest::addColumn<QString>("message");
        QTest::newRow("base 80") << 0 << true << "01 10 00 52 00 01 02 00 02 2A 23" << "奇偶校验配置成功!";
        QTest::newRow("base 240") << 1 << true << "01 10 00 F2 00 01 02 00 02 32 83" << "奇偶校验配置成功!";
        // With no answer the same frame as 'base 80' is still sent; only the message differs.
        QTest::newRow("no answer") << 0 << false << "01 10 00 52 00 01 02 00 02 2A 23" << "奇偶校验配置失败!";
    }
    void parityWrite()
    {
        QFETCH(int, up);
        QFETCH(bool, answer);
        QFETCH(QString, frame);
        QFETCH(QString, message);
        M1().UPProduct = up;
        // The time scale of 0.1 keeps the time-out of the 'no answer' row short.
        Bus::instance().setTimeScale(0.1);
        if (!answer)
            fx->sim.pushFault(sim::Fault::silence());
        FrmConfig *dlg = open();
        QPointer<FrmConfig> guard(dlg);
        dlg->Option1[2]->setChecked(true);
        QTest::mouseClick(dlg->Command5, Qt::LeftButton);
        settle();

        QCOMPARE(fx->requestsHex(), QStringList{frame});
        QCOMPARE(fx->dialogs->texts(), QStringList{message});
        QCOMPARE(fx->dialogs->shown[0].title, answer ? QString("成功!") : QString("失败!"));
        QCOMPARE(fx->dialogs->shown[0].icon,
                 answer ? Dialogs::Icon::Information : Dialogs::Icon::Critical);
        // A parity write leaves the module address as it was.
        QCOMPARE(M1().modAddress, QString("1"));
        QVERIFY(guard.isNull());
        QVERIFY(mainWin->isEnabled());
    }

    // Typed text above 254 turns into '1'; 254 and 0 stay as typed.
    void addressBox_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("300") << "300" << "1";
        QTest::newRow("255") << "255" << "1";
        QTest::newRow("254") << "254" << "254";
        QTest::newRow("0") << "0" << "0";
    }
    void addressBox()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        FrmConfig *dlg = open();
        dlg->Text1->clear();
        // keyClicks sends one key at a time, so the box's rule sees each edit: for '300' it sees
        // '3' and '30' before '300' turns the text into '1'.
        QTest::keyClicks(dlg->Text1, typed);
        QCOMPARE(dlg->Text1->text(), shown);
    }

    // Stepping up past 254 wraps to 1, the same rule the box applies to typed text.
    void upDown()
    {
        FrmConfig *dlg = open();
        dlg->Text1->setText("253");
        dlg->UpDown1->stepUp();
        QCOMPARE(dlg->Text1->text(), QString("254"));
        dlg->UpDown1->stepUp();
        QCOMPARE(dlg->Text1->text(), QString("1"));
    }

    // Text that is not an address is refused; nothing is sent, the dialog stays.
    void addressRefused_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("letters") << "abc";
        QTest::newRow("empty") << "";
        QTest::newRow("negative") << "-3";
        QTest::newRow("fraction") << "5.5";
    }
    // The refusal message is shown at once on the click, with no settle; nothing is sent, the
    // address is kept, and the same dialog stays current and visible.
    void addressRefused()
    {
        QFETCH(QString, typed);
        FrmConfig *dlg = open();
        dlg->Text1->setText(typed);
        QTest::mouseClick(dlg->Command1, Qt::LeftButton);
        QCOMPARE(fx->dialogs->texts(), QStringList{"地址应为0到254之间的整数!"});
        QVERIFY(fx->sim.requests().isEmpty());
        QCOMPARE(M1().modAddress, QString("1"));
        QCOMPARE(FrmConfig::current(), dlg);
        QVERIFY(dlg->isVisible());
    }

    // The baud entry and the parity option follow the port as it is now.
    void preselection_data()
    {
        QTest::addColumn<QString>("settings");
        QTest::addColumn<int>("staleParityCode");
        QTest::addColumn<int>("baudIndex");
        QTest::addColumn<int>("parityOption");
        QTest::newRow("19200 even") << "19200,e,8,1" << 0 << 2 << 2;
        QTest::newRow("115200 odd") << "115200,o,8,1" << 2 << 0 << 1;
        QTest::newRow("57600 mark") << "57600,m,8,1" << 0 << 9 << 3;
        QTest::newRow("1200 space") << "1200,s,8,1" << 1 << -1 << -1;
    }
    // The stale parity code stored for the module is set to disagree with the port, and the checks
    // show that the option follows the port's parity letter instead. The '1200 space' row has no
    // matching entry and no matching option, so both write buttons start disabled.
    void preselection()
    {
        QFETCH(QString, settings);
        QFETCH(int, staleParityCode);
        QFETCH(int, baudIndex);
        QFETCH(int, parityOption);
        // Settings of a closed port are only stored (the dialog reads the text).
        Bus::instance().port().setPortOpen(false);
        QVERIFY2(Bus::instance().port().setSettings(settings),
                 qPrintable(Bus::instance().port().errorText()));
        M1().ParityCode = staleParityCode;
        FrmConfig *dlg = open();
        QCOMPARE(dlg->Cbospeed1->currentIndex(), baudIndex);
        // Exactly one option is checked, or none when the expected option is -1.
        for (int i = 0; i < 4; ++i)
            QCOMPARE(dlg->Option1[i]->isChecked(), i == parityOption);
        QCOMPARE(dlg->Command1->isEnabled(), baudIndex >= 0);
        QCOMPARE(dlg->Command5->isEnabled(), parityOption >= 0);
    }

    // No baud entry chosen: nothing can be written until one is chosen.
    void noBaudNoWrite()
    {
        Bus::instance().port().setPortOpen(false);
        QVERIFY(Bus::instance().port().setSettings("1200,s,8,1"));
        FrmConfig *dlg = open();
        dlg->Command1_Click();
        dlg->Command5_Click();
        QVERIFY(fx->sim.requests().isEmpty());
        QVERIFY(fx->dialogs->shown.isEmpty());
        QCOMPARE(FrmConfig::current(), dlg);

        dlg->Cbospeed1->setCurrentIndex(3);
        QVERIFY(dlg->Command1->isEnabled());
        dlg->Option1[1]->setChecked(true);
        QVERIFY(dlg->Command5->isEnabled());
    }

    void closing_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("取消") << "Command2";
        QTest::newRow("退出") << "Command6";
        QTest::newRow("close box") << "close";
    }
    // The two buttons are found by object name; the third row closes through the close box. Each
    // way must enable the main window again and delete the dialog without sending anything.
    void closing()
    {
        QFETCH(QString, how);
        M1().ModuleSelected = 1;
        FrmConfig *dlg = open();
        QPointer<FrmConfig> guard(dlg);
        QVERIFY(!mainWin->isEnabled());
        if (how == "close")
            dlg->close();
        else
            QTest::mouseClick(dlg->findChild<QPushButton *>(how), Qt::LeftButton);
        settle();
        QVERIFY(mainWin->isEnabled());
        QVERIFY(guard.isNull());
        // The cleared selection is checked only for the two buttons.
        if (how != "close")
            QCOMPARE(M1().ModuleSelected, 0);
        QVERIFY(fx->sim.requests().isEmpty());
    }

    // Closed by its close box while the write waits: the write still ends and
    // reports, the main window is enabled, and nothing touches the gone dialog.
    void closedDuringWrite()
    {
        // The reply is held for 150 ms, and the timer closes the dialog after 30 ms, while the
        // write is still waiting.
        fx->sim.pushFault(sim::Fault::delay(150));
        FrmConfig *dlg = open();
        QPointer<FrmConfig> guard(dlg);
        dlg->Text1->setText("9");
        QTimer::singleShot(30, dlg, [dlg] { dlg->close(); });
        dlg->Command1_Click();
        // The check comes before settle, so the main window must already be enabled when
        // Command1_Click returns.
        QVERIFY(mainWin->isEnabled());
        settle();
        QVERIFY(guard.isNull());
        QCOMPARE(fx->dialogs->texts(), QStringList{"模块配置成功!"});
        QCOMPARE(M1().modAddress, QString("9"));
    }
};

// QTEST_MAIN builds the application object and runs each private slot as a test, with init before
// it and cleanup after it.
QTEST_MAIN(TestConfig)
#include "tst_config.moc"
