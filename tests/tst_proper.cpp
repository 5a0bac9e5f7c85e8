// The serial-settings dialog: lists and their choices, the confirmation steps
// with the port's refusals, the saved settings and the scan dialog after it.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>

#include "bus/bus.h"
#include "platform/settingsstore.h"
#include "platform/windowgate.h"
#include "shell/frmproper.h"
#include "shell/frmsearch.h"
#include "bus/module1.h"
#include "shell/windows.h"
#include "support/shellfixture.h"
#include "support/simfixture.h"

using namespace xw;
using xw::test::settle;
using xw::test::SimFixture;

class TestProper : public QObject {
    Q_OBJECT
    std::unique_ptr<SimFixture> fx;
    std::unique_ptr<QWidget> mainWin;

    // Opens the dialog through openProperDialog() and returns the instance FrmProper::current()
    // reports; the tests then drive that instance directly.
    FrmProper *open()
    {
        openProperDialog();
        return FrmProper::current();
    }
    static QString saved(const char *key)
    {
        return SettingsStore::get("XW", "Properties", key, "<none>");
    }
    static void clearStore()
    {
        // Wipes the XW/XW QSettings store. It is called in both init and cleanup, so no test sees
        // values saved by another.
        QSettings("XW", "XW").clear();
    }
    SerialPort &port() { return Bus::instance().port(); }

private slots:
    void initTestCase()
    {
        // The settings go to a test location, never to the user's own.
        QStandardPaths::setTestModeEnabled(true);
    }
    void init()
    {
        clearStore();
        fx = std::make_unique<SimFixture>();
        QVERIFY2(fx->start(), qPrintable(fx->error()));
        qputenv("XW_COM2", "/nonexistent/xw-test-port");
        qputenv("XW_COM3", fx->sim.slavePath().toLocal8Bit());
        mainWin = test::standInMainWindow();
    }
    void cleanup()
    {
        // Tests that expect a refusal leave the dialog open, so it is closed here before the main
        // window and simulator go.
        if (FrmProper *dlg = FrmProper::current())
            dlg->close();
        test::releaseMainWindow(mainWin);
        fx.reset();
        clearStore();
    }

    void lists()
    {
        // ParityCode is set to 3 beforehand, so the later check shows the load rewriting it to 0
        // from the port's parity n.
        M1().ParityCode = 3;
        FrmProper *dlg = open();
        QCOMPARE(dlg->windowTitle(), QString("串口通讯设置"));
        QCOMPARE(dlg->cboPort->count(), 30);
        QCOMPARE(dlg->cboPort->itemText(0), QString("Com1"));
        QCOMPARE(dlg->cboPort->itemText(29), QString("Com30"));
        QCOMPARE(dlg->cboSpeed->count(), 8);
        QCOMPARE(dlg->cboSpeed->itemText(7), QString("115200"));
        QCOMPARE(dlg->cboDataBits->itemText(0), QString("4"));
        QCOMPARE(dlg->cboParity->itemText(0), QString("偶校验"));
        QCOMPARE(dlg->cboParity->itemText(4), QString("空格"));
        QCOMPARE(dlg->cboStopBits->itemText(1), QString("1.5"));
        QCOMPARE(dlg->optFlow[3]->text(), QString("Xon/RTS"));
        // Chosen from the port: Com1, "9600,n,8,1", no handshaking.
        QCOMPARE(dlg->cboPort->currentText(), QString("Com1"));
        QCOMPARE(dlg->cboSpeed->currentText(), QString("9600"));
        QCOMPARE(dlg->cboParity->currentText(), QString("无"));
        QCOMPARE(dlg->cboDataBits->currentText(), QString("8"));
        QCOMPARE(dlg->cboStopBits->currentText(), QString("1"));
        QVERIFY(dlg->optFlow[0]->isChecked());
        QCOMPARE(M1().ParityCode, 0);
        QVERIFY(mainWin->isEnabled()); // the dialog leaves the main window alone
    }

    void choices_data()
    {
        QTest::addColumn<QString>("settings");
        QTest::addColumn<QString>("speed");
        QTest::addColumn<QString>("parity");
        QTest::addColumn<QString>("data");
        QTest::addColumn<QString>("stop");
        QTest::addColumn<int>("parityCode");
        QTest::newRow("1.5 stop bits") << "9600,n,8,1.5" << "9600" << "无" << "8" << "1.5" << 0;
        QTest::newRow("even") << "19200,e,7,2" << "19200" << "偶校验" << "7" << "2" << 2;
        QTest::newRow("odd") << "115200,o,8,1" << "115200" << "奇校验" << "8" << "1" << 1;
        QTest::newRow("mark") << "4800,m,8,1" << "4800" << "标志" << "8" << "1" << 3;
        QTest::newRow("space") << "1200,s,5,1" << "1200" << "空格" << "5" << "1" << 4;
        QTest::newRow("unknown letter") << "2400,x,6,1" << "2400" << "无" << "6" << "1" << 9;
    }
    void choices()
    {
        QFETCH(QString, settings);
        QFETCH(QString, speed);
        QFETCH(QString, parity);
        QFETCH(QString, data);
        QFETCH(QString, stop);
        QFETCH(int, parityCode);
        FrmProper *dlg = open();
        // ParityCode is set to 9 after opening. Each known letter overwrites it (n 0, o 1, e 2, m
        // 3, s 4), while an unknown letter leaves the 9 and shows no parity. chooseFrom's 3 and 2
        // select Com3 and the third flow option.
        M1().ParityCode = 9;
        dlg->chooseFrom(settings, 3, 2);
        QCOMPARE(dlg->cboSpeed->currentText(), speed);
        QCOMPARE(dlg->cboParity->currentText(), parity);
        QCOMPARE(dlg->cboDataBits->currentText(), data);
        QCOMPARE(dlg->cboStopBits->currentText(), stop);
        QCOMPARE(M1().ParityCode, parityCode);
        QCOMPARE(dlg->cboPort->currentText(), QString("Com3"));
        QVERIFY(dlg->optFlow[2]->isChecked());
        QCOMPARE(dlg->handshakingChoice(), 2);
    }

    // The load reads the port as it stands now.
    void loadFromPort()
    {
        // The port is closed and given 19200,e,7,2 with handshaking 1 before the dialog opens. The
        // expected choices can therefore come only from the port's present state, not from a saved
        // setting or the defaults.
        port().setPortOpen(false);
        QVERIFY(port().setSettings("19200,e,7,2"));
        QVERIFY(port().setHandshaking(1));
        FrmProper *dlg = open();
        QCOMPARE(dlg->cboSpeed->currentText(), QString("19200"));
        QCOMPARE(dlg->cboParity->currentText(), QString("偶校验"));
        QCOMPARE(dlg->cboDataBits->currentText(), QString("7"));
        QCOMPARE(dlg->cboStopBits->currentText(), QString("2"));
        QVERIFY(dlg->optFlow[1]->isChecked());
        QCOMPARE(M1().ParityCode, 2);
    }

    void confirmUnchanged()
    {
        // Clicking OK with the mouse and nothing changed still saves all four keys, with echo off,
        // and deletes the dialog. The port stays open since its number is unchanged, and the scan
        // dialog appears showing port 1 and speed 9600.
        FrmProper *dlg = open();
        QPointer<FrmProper> guard(dlg);
        QTest::mouseClick(dlg->cmdOK, Qt::LeftButton);
        settle();
        QVERIFY(fx->dialogs->shown.isEmpty());
        QCOMPARE(saved("Settings"), QString("9600,n,8,1"));
        QCOMPARE(saved("CommPort"), QString("1"));
        QCOMPARE(saved("Handshaking"), QString("0"));
        QCOMPARE(saved("Echo"), QString("False"));
        QVERIFY(!M1().EchoEnabled);
        QVERIFY(guard.isNull());
        QVERIFY(port().portOpen()); // same port number: not closed
        QVERIFY(frmSearch::current());
        QVERIFY(frmSearch::current()->isVisible());
        QCOMPARE(frmSearch::current()->Label2_2->text(), QString("1"));
        QCOMPARE(frmSearch::current()->Label2_3->text(), QString("9600"));
    }

    void confirmChanged()
    {
        // The saved settings string is built from the lists in the order speed, parity letter,
        // data bits, stop bits. Here 19200, odd, 8 and 2 give 19200,o,8,2, and the third flow
        // option saves handshaking 2.
        FrmProper *dlg = open();
        dlg->cboSpeed->setCurrentText("19200");
        dlg->cboParity->setCurrentText("奇校验");
        dlg->cboStopBits->setCurrentText("2");
        dlg->optFlow[2]->click();
        dlg->cmdOK_Click();
        settle();
        QVERIFY(fx->dialogs->shown.isEmpty());
        QCOMPARE(port().settings(), QString("19200,o,8,2"));
        QCOMPARE(port().handshaking(), 2);
        QCOMPARE(saved("Settings"), QString("19200,o,8,2"));
        QCOMPARE(saved("Handshaking"), QString("2"));
    }

    // A new port number closes the open port first; the scan opens it again.
    void portChange()
    {
        QVERIFY(port().portOpen());
        FrmProper *dlg = open();
        // Index 2 is Com3, the simulator's port. The dialog leaves it closed after the switch, and
        // the scan dialog shows 3.
        dlg->cboPort->setCurrentIndex(2);
        dlg->cmdOK_Click();
        settle();
        QVERIFY(fx->dialogs->shown.isEmpty());
        QCOMPARE(port().commPort(), 3);
        QVERIFY(!port().portOpen());
        QCOMPARE(saved("CommPort"), QString("3"));
        QVERIFY(!FrmProper::current());
        QCOMPARE(frmSearch::current()->Label2_2->text(), QString("3"));
    }

    // A port without a device is refused: the port's error text, the previous
    // number back in the list, the dialog open, nothing saved.
    void portRefused()
    {
        FrmProper *dlg = open();
        // Index 1 is Com2, whose path has no device. The result is one warning box titled XW with
        // the port's own error text and the list back at Com1. The port number stays 1 but the
        // port is left closed, no CommPort is saved, and no scan dialog opens.
        dlg->cboPort->setCurrentIndex(1);
        dlg->cmdOK_Click();
        settle();
        QCOMPARE(fx->dialogs->shown.size(), 1);
        QCOMPARE(fx->dialogs->shown[0].text, port().errorText());
        QVERIFY(!fx->dialogs->shown[0].text.isEmpty());
        QCOMPARE(fx->dialogs->shown[0].title, QString("XW"));
        QCOMPARE(fx->dialogs->shown[0].icon, Dialogs::Icon::Warning);
        QCOMPARE(dlg->cboPort->currentText(), QString("Com1"));
        QCOMPARE(FrmProper::current(), dlg);
        QCOMPARE(port().commPort(), 1);
        QVERIFY(!port().portOpen());
        QCOMPARE(saved("CommPort"), QString("<none>"));
        QVERIFY(!frmSearch::current());
    }

    // Settings the port cannot apply here are refused with its error text.
    void settingsRefused_data()
    {
        // Four data bits and the Xon/RTS option are refused everywhere, and 1.5 stop bits only
        // outside Windows. Each refusal leaves the port at 9600,n,8,1 with handshaking 0 and saves
        // nothing.
        QTest::addColumn<QString>("data");
        QTest::addColumn<QString>("stop");
        QTest::addColumn<int>("flow");
        QTest::newRow("4 data bits") << "4" << "1" << 0;
#ifndef Q_OS_WIN
        QTest::newRow("1.5 stop bits") << "8" << "1.5" << 0;
#endif
        QTest::newRow("Xon/Xoff with RTS") << "8" << "1" << 3;
    }
    void settingsRefused()
    {
        QFETCH(QString, data);
        QFETCH(QString, stop);
        QFETCH(int, flow);
        FrmProper *dlg = open();
        dlg->cboDataBits->setCurrentText(data);
        dlg->cboStopBits->setCurrentText(stop);
        dlg->optFlow[flow]->click();
        dlg->cmdOK_Click();
        settle();
        QCOMPARE(fx->dialogs->shown.size(), 1);
        QVERIFY(!fx->dialogs->shown[0].text.isEmpty());
        QCOMPARE(fx->dialogs->shown[0].text, port().errorText());
        QCOMPARE(fx->dialogs->shown[0].title, QString("XW"));
        QCOMPARE(FrmProper::current(), dlg);
        QCOMPARE(port().settings(), QString("9600,n,8,1"));
        QCOMPARE(port().handshaking(), 0);
        QCOMPARE(saved("Settings"), QString("<none>"));
        QVERIFY(!frmSearch::current());
    }

    // Opened beside the scan dialog: confirming updates that dialog's labels.
    void updatesOpenScanDialog()
    {
        // Text2 is set to 7 before confirming, so the check below can tell that the open scan
        // dialog keeps its entry. Only its labels are updated: speed 38400, port 1.
        showSearchDialog();
        frmSearch *search = frmSearch::current();
        QVERIFY(search);
        search->Text2->setText("7");
        FrmProper *dlg = open();
        dlg->cboSpeed->setCurrentText("38400");
        dlg->cmdOK_Click();
        settle();
        QCOMPARE(frmSearch::current(), search);
        QCOMPARE(search->Label2_3->text(), QString("38400"));
        QCOMPARE(search->Label2_2->text(), QString("1"));
        QCOMPARE(search->Text2->text(), QString("7")); // not loaded again
    }

    void cancel()
    {
        // Cancelling after changing port and speed discards both changes. The dialog is deleted,
        // the port stays open on Com1 at 9600,n,8,1, nothing is saved, and no scan dialog opens.
        FrmProper *dlg = open();
        QPointer<FrmProper> guard(dlg);
        dlg->cboPort->setCurrentIndex(2);
        dlg->cboSpeed->setCurrentText("1200");
        QTest::mouseClick(dlg->cmdCancel, Qt::LeftButton);
        settle();
        QVERIFY(guard.isNull());
        QCOMPARE(port().commPort(), 1);
        QCOMPARE(port().settings(), QString("9600,n,8,1"));
        QVERIFY(port().portOpen());
        QCOMPARE(saved("Settings"), QString("<none>"));
        QVERIFY(!frmSearch::current());
    }
};

QTEST_MAIN(TestProper)
#include "tst_proper.moc"
