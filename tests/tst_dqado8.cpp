// The multi-function panel DQADO8 and the common-voltage panel DQADU4 on the
// twelve-channel power template: their polls, the automatic data check's
// layout while it is ticked, relays, energy clear, reset, "400000", and
// opening from the main window.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include "bus/bus.h"
#include "bus/frame.h"
#include "bus/module1.h"
#include "panels/common/gaincalibration.h"
#include "panels/common/portguard.h"
#include "panels/common/relaytoggle.h"
#include "panels/common/panelregistry.h"
#include "panels/power12/power12panel.h"
#include "shell/frmcomm.h"
#include "support/collectorfixture.h"
#include "support/power12fixture.h"
#include "support/simfixture.h"

using namespace xw;
using xw::power12::Power12Panel;
using xw::sim::Fault;

namespace {

const QString kDo8Poll = QStringLiteral("01 03 00 00 00 4B 05 FD");
const QString kDu4Poll = QStringLiteral("01 03 00 00 00 3E C4 1A");

} // namespace

class TestDqado8 : public test::Power12Suite {
    Q_OBJECT

    void setUpModule() override
    {
        // Voltage 250 and Current 5 reach DQADO8 as Text1 and Text2. DQADU4 shows the values the
        // scan read instead.
        M1().Voltage = 250;
        M1().Current = 5;
    }

private slots:
    void dqado8Load()
    {
        auto *p = qobject_cast<Power12Panel *>(PanelRegistry::instance().create("DQADO8"));
        QVERIFY(p);
        QCOMPARE(p->windowTitle(), QString("XW-QABY8/QADO8 多功能6路/12路单相功率产品测试窗口"));
        // DQADO8 polls every 200 ms, where DQADO4A polls every 300 ms.
        QCOMPARE(p->Timer1->interval(), 200);
        QVERIFY(p->Timer1->isRunning());
        p->Timer1->setEnabled(false);
        QCOMPARE(p->Text1->text(), QString("250"));
        QCOMPARE(p->Text2->text(), QString("5"));
        QVERIFY(p->Option2->isChecked());
        QVERIFY(!p->Option1->isEnabled());
        QCOMPARE(p->Command8->text(), QString("继电器1合"));
        QCOMPARE(p->Command11->text(), QString("继电器2合"));
        QCOMPARE(p->Command5->text(), QString("量程切换"));
        QVERIFY(!p->Command5->isEnabled());
        QCOMPARE(p->Text7->text(), QString("1"));
        QCOMPARE(p->checkoutsendtxt->text(), QString("6C"));
        QCOMPARE(p->Txt_Phase->text(), QString("24"));
        QCOMPARE(p->Text3Label.value(0)->text(), QString("开关量:"));
        // DQADO8 has 24 order buttons, kept disabled. DQADU4 has none.
        QCOMPARE(p->FraOrder->findChildren<QPushButton *>().size(), 24);
        QVERIFY(!p->FraOrder->isEnabled());
        // The data check: enabled, unticked; its frames follow the box.
        QVERIFY(p->CheAutodata->isEnabled() && !p->CheAutodata->isChecked());
        QCOMPARE(p->CheAutodata->text(), QString("执行自动检验数据"));
        QCOMPARE(p->ComCurren->currentText(), QString("0"));
        QVERIFY(!p->Fraline->isEnabled());
        // Each tick of the box enables all three frames together, and unticking disables them
        // again.
        p->CheAutodata->click();
        QVERIFY(p->Fraline->isEnabled() && p->Fravolt->isEnabled() && p->Fraphase->isEnabled());
        p->CheAutodata->click();
        QVERIFY(!p->Fraline->isEnabled() && !p->Fravolt->isEnabled() && !p->Fraphase->isEnabled());
    }

    void dqadu4Load()
    {
        auto *p = test::openPower12("DQADU4");
        QVERIFY(p);
        QCOMPARE(p->windowTitle(), QString("XW-QADU4 12路单相功率产品测试窗口"));
        // These differ from the 250 and 5 set in setUpModule.
        QCOMPARE(p->Text1->text(), QString("220")); // whatever the scan read
        QCOMPARE(p->Text2->text(), QString("30"));
        QVERIFY(!p->Option1->isEnabled() && !p->Option2->isEnabled());
        QCOMPARE(p->Command8->text(), QString("复位"));
        QVERIFY(!p->Command11);
        QCOMPARE(p->checkoutsendtxt->text(), QString("6C"));
        QVERIFY(p->FraOrder->findChildren<QPushButton *>().isEmpty());
        for (const char *name : {"Com6C", "Com6F", "Com72", "Com75", "Com78", "Com7B", "Com40", "ComN"})
            QVERIFY2(p->findChild<QPushButton *>(name), name);
        QVERIFY(!p->Comfzjz->isEnabled());
    }

    void dqado8Poll()
    {
        // Worked numbers with Text1 250 and Text2 10: register 2 gives 10000 x 250 / 10000 =
        // "250", and register 15 gives -32768 x 250 x 10 / 10000 = "-8192.0000".
        QList<std::uint16_t> r(75, 0);
        r[0] = 0x8001;  // the digital-input word without its top bit
        r[1] = 4999;
        r[2] = 10000;
        r[3] = 5000;
        r[15] = 0x8000; // P1
        r[16] = 0xFFFF;
        r[17] = 0x0001;
        r[27] = 0xFFFF; // COS1
        r[39] = 0xFF38; // Q1
        // With bit 31 cleared the energy is 1, and 1 x 250 x 10 / 3600000 rounds to "0.0007".
        r[51] = 0x8000; // KWH1: bit 31 cleared
        r[52] = 0x0001;
        fx->sim.setRegisters(1, 0, r);
        Power12Panel *p = test::openPower12("DQADO8");
        // The current box is read at each tick, so box 3 shows 5000 x 10 / 10000 = 5 on this very
        // tick.
        p->Text2->setText("10");
        p->Timer1->fire();
        QCOMPARE(fx->requestsHex(), QStringList{kDo8Poll});
        const QList<std::pair<int, QString>> expected = {
            {0, "1"}, {1, "49.99"}, {2, "250"}, {3, "5"}, {15, "-8192.0000"}, {16, "-0.2500"}, {17, "+0.2500"},
            {27, "-0.0001"}, {39, "-50.0000"}, {51, "0.0007"}, {62, "0.0000"}};
        for (const auto &[box, text] : expected)
            QCOMPARE(p->Text3.value(box)->text(), text);
        QCOMPARE(p->LabTX->text(), QString("1"));
    }

    // A failed poll: the energies follow the range boxes from the last good
    // reply, the other boxes stay, and a pending relay request still goes.
    void dqado8FailedPollStillServesRelay()
    {
        fx->sim.setRegisters(1, 0, test::registerRun(75, 1));
        Power12Panel *p = test::openPower12("DQADO8");
        p->Timer1->fire();
        QCOMPARE(p->Text3.value(51)->text(), QString("1183.3073")); // (52 x 65536 + 53) x 250 x 5 / 3600000
        QCOMPARE(p->Text3.value(2)->text(), QString("0.075"));
        fx->sim.pushFault(Fault::shortReply(154));
        // Raising Text1 from 250 to 500 while the poll fails shows that the energies are rescaled
        // from the last good reply.
        p->Text1->setText("500");
        p->Command8->click();
        // The relay click itself sends nothing; only the request count before the tick holds.
        QVERIFY(fx->sim.requests().size() == 1);
        p->Timer1->fire();
        QCOMPARE(fx->requestsHex().last(), QString("01 06 00 E8 00 0F 49 FA"));
        QCOMPARE(p->Command8->text(), QString("继电器1分"));
        QCOMPARE(p->LabErr->text(), QString("1"));
        QCOMPARE(p->Text3.value(2)->text(), QString("0.075"));
        // This is 2 x 1183.3073, because Text1 doubled. Box 2, by contrast, keeps its last good
        // text.
        QCOMPARE(p->Text3.value(51)->text(), QString("2366.6146"));
        // The relay's dump stays until the next command or failure.
        QCOMPARE(p->Text4->toPlainText(), QString(" 01 06 00 E8 00 0F 49 FA"));
        // A further tick leaves the relay's dump in Text4.
        p->Timer1->fire();
        QCOMPARE(p->Text4->toPlainText(), QString(" 01 06 00 E8 00 0F 49 FA"));
    }

    // Every relay button of the family only records a request for the next
    // tick. On a closed port the click is refused at once: the closed-port
    // text, no request kept, so the tick after the port is opened again sends
    // nothing but its reads. On an open port the same click is served.
    void relayClickOnClosedPort_data()
    {
        QTest::addColumn<QString>("panel");
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("relay");
        QTest::addColumn<QString>("frame"); // sent by the tick after a click on an open port
        QTest::newRow("DQADO8 relay 1") << "DQADO8" << "Command8" << 1 << "01 06 00 E8 00 0F 49 FA";
        QTest::newRow("DQADO8 relay 2") << "DQADO8" << "Command11" << 2 << "01 06 00 E9 00 0F 18 3A";
        QTest::newRow("DQAGI8 relay 1") << "DQAGI8" << "Command8" << 1 << "01 06 00 E8 00 0F 49 FA";
        QTest::newRow("DQAGI8 relay 2") << "DQAGI8" << "Command11" << 2 << "01 06 00 E9 00 0F 18 3A";
    }
    void relayClickOnClosedPort()
    {
        QFETCH(QString, panel);
        QFETCH(QString, button);
        QFETCH(int, relay);
        QFETCH(QString, frame);
        Power12Panel *p = test::openPower12(panel);
        QVERIFY(p && p->relays());
        auto *b = p->findChild<QPushButton *>(button);
        QVERIFY(b);
        const QString caption = b->text();

        // The port is closed so that the click is refused before any relay request is recorded.
        Bus::instance().port().setPortOpen(false);
        b->click();
        QCOMPARE(p->Text4->toPlainText(), kPortClosedText);
        QVERIFY(!p->relays()->pending(relay));
        // A refused click leaves the caption as it was.
        QCOMPARE(b->text(), caption);

        Bus::instance().port().setPortOpen(true);
        p->Timer1->fire();
        for (const QString &request : fx->requestsHex())
            QVERIFY2(request.startsWith("01 03 "), qPrintable(request)); // reads only
        QCOMPARE(b->text(), caption);

        fx->sim.clearLog();
        b->click();
        // On an open port the click only marks the relay as pending. The tick then sends its
        // request and clears the mark.
        QVERIFY(p->relays()->pending(relay));
        QVERIFY(fx->sim.requests().isEmpty()); // nothing at the click
        p->Timer1->fire();
        QCOMPARE(fx->requestsHex().last(), frame);
        QVERIFY(!p->relays()->pending(relay));
    }

    // While the check is ticked its layout fills the first boxes (box 11 is
    // not written); unticked, the panel's own map comes back.
    void checkLayoutWhileTicked_data()
    {
        QTest::addColumn<QString>("panel");
        QTest::addColumn<int>("registers");
        QTest::newRow("DQADO8") << "DQADO8" << 75;
        QTest::newRow("DQADU4") << "DQADU4" << 62;
    }
    void checkLayoutWhileTicked()
    {
        QFETCH(QString, panel);
        QFETCH(int, registers);
        QList<std::uint16_t> r(registers, 0);
        // Registers 0 to 13 hold 10000, 9999 and so on, so any shift of the layout changes the
        // text in the boxes.
        for (int k = 0; k < 14; ++k)
            r[k] = std::uint16_t(10000 - k);
        fx->sim.setRegisters(1, 0, r);
        Power12Panel *p = test::openPower12(panel);
        p->Timer1->fire();
        const QString own1 = p->Text3.value(1)->text();
        const QString own11 = p->Text3.value(11)->text();
        p->CheAutodata->click();
        p->Timer1->fire();
        // While ticked, box 1 shows register 0's 10000 scaled as a voltage: 10000 x Text1 / 10000.
        QCOMPARE(p->Text3.value(1)->text(), numberText(10000 * numericValue(p->Text1->text()) / 10000));
        QVERIFY(p->Text3.value(1)->text() != own1);
        QCOMPARE(p->Text3.value(11)->text(), own11);
        // Two ticks have run, and both counted.
        QCOMPARE(p->LabTX->text(), QString("2"));
        p->CheAutodata->click();
        p->Timer1->fire();
        QCOMPARE(p->Text3.value(1)->text(), own1);
    }

    void dqadu4Poll()
    {
        QList<std::uint16_t> r(62, 0);
        // With Text1 220 and Text2 30: 3000 x 30 / 10000 = "9", -1 x 220 x 30 / 10000 = "-0.6600",
        // and energy 3600 x 220 x 30 / 3600000 = "6.6000".
        r[0] = 10000;
        r[1] = 5000;
        r[2] = 0x8000 | 3000; // I1: top bit cleared
        r[14] = 0xFFFF;
        r[26] = 0x0001;
        r[38] = 0;
        r[39] = 3600;
        fx->sim.setRegisters(1, 0, r);
        Power12Panel *p = test::openPower12("DQADU4");
        p->setDebugText("old");
        p->Timer1->fire();
        QCOMPARE(fx->requestsHex(), QStringList{kDu4Poll});
        QCOMPARE(p->Text4->toPlainText(), QString()); // emptied at every tick
        const QList<std::pair<int, QString>> expected = {
            {0, "220"}, {1, "50"}, {2, "9"}, {14, "-0.6600"}, {26, "+0.0001"}, {38, "6.6000"}};
        for (const auto &[box, text] : expected)
            QCOMPARE(p->Text3.value(box)->text(), text);
        // A long reply puts the error text in Text4 and raises LabErr to 1.
        fx->sim.pushFault(Fault::longReply(1));
        p->Timer1->fire();
        QCOMPARE(p->Text4->toPlainText(), QString("Error! 通讯错误 "));
        QCOMPARE(p->LabErr->text(), QString("1"));
    }

    void commands_data()
    {
        QTest::addColumn<QString>("panel");
        QTest::addColumn<QString>("clear");
        QTest::addColumn<QString>("dump");
        QTest::newRow("DQADO8") << "DQADO8" << "01 10 00 E0 00 01 02 00 00 B0 30" << "011000E00001003F";
        // The two panels clear energy at different addresses.
        QTest::newRow("DQADU4") << "DQADU4" << "01 10 00 90 00 01 02 00 00 BB 00" << "01100090000101E4";
    }
    void commands()
    {
        QFETCH(QString, panel);
        QFETCH(QString, clear);
        QFETCH(QString, dump);
        Power12Panel *p = test::openPower12(panel);
        p->Timer1->setEnabled(true);
        p->Timer1->setInterval(0);
        p->Command4->click();
        QCOMPARE(fx->requestsHex(), QStringList{clear});
        QCOMPARE(p->Text4->toPlainText(), dump);
        QCOMPARE(p->Labfhzj->text(), QString("8"));
        QVERIFY(p->Timer1->isEnabled());
        // On DQADU4, Command8 is the reset button; on DQADO8 it is relay 1, covered in
        // relayClickOnClosedPort.
        if (panel == "DQADU4") {
            p->Command8->click();
            QCOMPARE(fx->requestsHex().last(), QString("01 10 00 82 00 01 02 00 00 B8 72"));
            QCOMPARE(p->Text4->toPlainText(), QString(" 01 10 00 82 00 01 A1 E1"));
            QVERIFY(p->Timer1->isEnabled());
        }
    }

    void com40AppendsUnitGain()
    {
        Power12Panel *p = test::openPower12("DQADU4");
        p->findChild<QPushButton *>("Com6C")->click(); // "Ua" acts only in debug mode
        QCOMPARE(p->checkoutsendtxt->text(), QString("6C"));
        auto *com40 = p->findChild<QPushButton *>("Com40");
        QCOMPARE(com40->text(), QString("400000"));
        // The first click appends "4000". A second click is refused with a dialog, the text is
        // unchanged, and no request is sent at any point.
        com40->click();
        QCOMPARE(p->checkoutsendtxt->text(), QString("6C4000"));
        com40->click();
        QCOMPARE(fx->dialogs->lastText(), QString("文本框中字符有错或已经输入“4000”！"));
        QCOMPARE(p->checkoutsendtxt->text(), QString("6C4000"));
        QVERIFY(fx->sim.requests().isEmpty());
    }

    void openedFromMainWindow_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("panel");
        QTest::newRow("QADO81") << "QADO81" << "DQADO8";
        // Both H models open DQADU4.
        QTest::newRow("HQADU4") << "HQADU4" << "DQADU4";
        QTest::newRow("HQABY4") << "HQABY4" << "DQADU4";
    }
    void openedFromMainWindow()
    {
        QFETCH(QString, model);
        QFETCH(QString, panel);
        checkOpenedFromMainWindow(model, panel);
    }
};

QTEST_MAIN(TestDqado8)
#include "tst_dqado8.moc"
