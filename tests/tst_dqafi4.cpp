// The twelve-channel power panel DQAFI4 against the module simulator: its
// load, its poll (frame, limit, period, decoding and scaling, the energies
// recomputed from the last good reply with the range boxes as they are,
// failures storing nothing), the energy clear, and the debug area button.
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include "bus/bus.h"
#include "bus/frame.h"
#include "bus/module1.h"
#include "panels/common/panelregistry.h"
#include "panels/power12/power12panel.h"
#include "support/collectorfixture.h"
#include "support/power12fixture.h"
#include "support/simfixture.h"

using namespace xw;
using xw::power12::Power12Panel;

namespace {

// This reads 73 registers (49 hex) from address 0 of module 1; the last two bytes are the
// checksum. kClear is a function-10 write of one register with the value zero.
const QString kPoll = QStringLiteral("01 03 00 00 00 49 84 3C");
const QString kClear = QStringLiteral("01 10 00 E0 00 01 02 00 00 B0 30");

// A register map with top-bit, signed and 32-bit energy cases.
QList<std::uint16_t> scriptedMap()
{
    // There are 73 registers, the count in kPoll, and every register not set below stays zero.
    QList<std::uint16_t> r(73, 0);
    r[0] = 0x1388;  // 50 Hz
    r[1] = 0x1388;  // V1 = 125 with 250
    r[2] = 0x0FA0;  // V2 = 100
    r[3] = 0x8123;  // V3: bit 15 dropped
    r[13] = 5000;   // I1 = 16 with 32
    r[25] = 0xFFFF; // P1 = -0.8000
    r[26] = 0x0001; // P2 = +0.8000
    r[37] = 0xFFFF; // COS1
    r[38] = 0x8000;
    r[39] = 0x7FFF;
    r[49] = 0x8001; // energy 1: bit 31 cleared -> 65536
    r[50] = 0x0000;
    r[51] = 0x0000; // energy 2: 3600
    r[52] = 3600;
    return r;
}

} // namespace

class TestDqafi4 : public QObject {
    Q_OBJECT

    std::unique_ptr<test::SimFixture> fx;

private slots:
    void initTestCase() { test::preparePower12Tests(); }

    void init()
    {
        fx = std::make_unique<test::SimFixture>();
        QVERIFY2(fx->start(), qPrintable(fx->error()));
        fx->sim.addModule(1);
        M1().modAddress = "1";
    }

    // Several tests shrink the bus time scale, so it is put back to real time before the fixture
    // goes.
    void cleanup()
    {
        test::closePanels();
        Bus::instance().setTimeScale(1.0);
        fx.reset();
    }

    void loadState()
    {
        M1().Voltage = 500;
        M1().Current = 5;
        auto *p = qobject_cast<Power12Panel *>(PanelRegistry::instance().create("DQAFI4"));
        QVERIFY(p);
        QCOMPARE(p->windowTitle(), QString("XW-QAFI4 12路单相功率产品测试窗口"));
        QCOMPARE(p->Timer1->interval(), 200);
        // The poll runs from the moment the panel opens. Timer1 is stopped before its first 200 ms
        // tick, which is why no request has been sent by the end.
        QVERIFY(p->Timer1->isRunning());
        QVERIFY(p->Timer2->isEnabled());
        p->Timer1->setEnabled(false);
        // This panel keeps its design ranges.
        QCOMPARE(p->Text1->text(), QString("250"));
        QCOMPARE(p->Text2->text(), QString("32"));
        QCOMPARE(p->Text3.size(), 61);
        QCOMPARE(p->Text3Label.value(0)->text(), QString("F:"));
        QCOMPARE(p->Text3Label.value(12)->text(), QString("V12:"));
        QCOMPARE(p->Text3Label.value(52)->text(), QString("KWH4:"));
        QCOMPARE(p->Text3Label.value(53)->text(), QString("kWH5:"));
        QVERIFY(p->findChild<QLineEdit *>("Text3_60"));
        // Read mode, shown with both options greyed.
        QVERIFY(p->Option2->isChecked());
        // Both mode options are greyed, so this panel cannot be switched into debug mode; its
        // calibration controls and channel buttons stay disabled.
        QVERIFY(!p->Option1->isEnabled());
        QVERIFY(!p->Option2->isEnabled());
        QCOMPARE(p->Label20->text(), QString("0:00:00"));
        for (const char *name : {"comi", "Comv", "comzbzj", "Command10", "Comfzjz", "Command7", "ComPhaseAngle"}) {
            QVERIFY2(p->control(name), name);
            QVERIFY2(!p->control(name)->isEnabled(), name);
        }
        QVERIFY(!p->FraOrder->isEnabled());
        QCOMPARE(p->FraOrder->findChild<QPushButton *>("ComI1")->toolTip(), QString("A相电流命令"));
        QCOMPARE(p->FraOrder->findChild<QPushButton *>("ComV2")->toolTip(), QString("B相电压命令"));
        QCOMPARE(p->FraOrder->findChild<QPushButton *>("ComV12")->toolTip(), QString("C相电压命令"));
        QCOMPARE(p->ComCurren->currentText(), QString("0"));
        QCOMPARE(p->Comphase->currentText(), QString("0 "));
        QCOMPARE(p->ComVolt->currentText(), QString("0 "));
        QVERIFY(!p->Fraline->isEnabled() && !p->Fravolt->isEnabled() && !p->Fraphase->isEnabled());
        QCOMPARE(p->checkoutsendtxt->text(), QString("1"));
        QCOMPARE(p->Txt_Phase->text(), QString("20"));
        // The energy clear stays usable in read mode.
        QVERIFY(p->Command4->isEnabled());
        QCOMPARE(p->Command5->text(), QString("隐藏调试窗口"));
        QVERIFY(fx->sim.requests().isEmpty());
    }

    void pollFrameAndPeriod()
    {
        auto *p = qobject_cast<Power12Panel *>(PanelRegistry::instance().create("DQAFI4"));
        QVERIFY(p);
        // This waits up to 5 s for four polls of the running timer, with the same 150 ms bound on
        // the gaps as the 200 ms period allows.
        QTRY_VERIFY_WITH_TIMEOUT(fx->sim.requests().size() >= 4, 5000);
        p->Timer1->setEnabled(false);
        const auto log = fx->sim.log();
        for (const auto &r : log)
            QCOMPARE(hexSpaced(r.bytes), kPoll);
        for (int i = 1; i < log.size(); ++i)
            QVERIFY((log[i].atUs - log[i - 1].atUs) / 1000 >= 150);
        QTRY_COMPARE(p->LabTX->text(), QString::number(log.size()));
        QCOMPARE(p->LabErr->text(), QString("0"));
    }

    void missingReplyWaitsItsLimit()
    {
        Power12Panel *p = test::openPower12("DQAFI4");
        fx->sim.pushFault(sim::Fault::silence());
        // The elapsed check allows 10 ms of slack under the scaled 300 ms, which shows fire()
        // blocks for the whole limit. LabTX stays 0 because the failed tick did not complete a
        // poll.
        Bus::instance().setTimeScale(0.1); // 3 s -> 300 ms
        QElapsedTimer t;
        t.start();
        p->Timer1->fire();
        QVERIFY(t.elapsed() >= 290);
        QCOMPARE(p->Text4->toPlainText(), QString("Error! 通讯错误 "));
        QCOMPARE(p->LabErr->text(), QString("1"));
        QCOMPARE(p->LabTX->text(), QString("0"));
    }

    // Box 0 is the register over 100, so 5000 gives 50. Voltages are the register × range / 10000;
    // for V3, 291 × 250 / 10000 = 7.275. Power is the signed register × voltage × current / 10000;
    // -1 × 8000 / 10000 = -0.8000. The power factors are signed registers over 10000 and take no
    // range.
    void decoding_data()
    {
        QTest::addColumn<QString>("voltage");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QList<int>>("boxes");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("design ranges")
            << "250" << "32" << QList<int>{0, 1, 2, 3, 13, 25, 26, 37, 38, 39, 49, 50, 60}
            << QStringList{"50", "125", "100", "7.275", "16", "-0.8000", "+0.8000", "-0.0001", "-3.2768",
                           "+3.2767", "145.6356", "8.0000", "0.0000"};
        // The energies are 32-bit values × voltage × current / 3600000. Energy 1 is 65536 × 8000 /
        // 3600000 = 145.6356 at design ranges, and 65536 × 16000 / 3600000 = 291.2711 with the
        // doubled voltage. Energy 2 is 3600 × 8000 / 3600000 = 8.0000.
        QTest::newRow("doubled voltage range")
            << "500" << "32" << QList<int>{0, 1, 25, 37, 49}
            << QStringList{"50", "250", "-1.6000", "-0.0001", "291.2711"};
        // A current range of 0 zeroes every product. The power box keeps the minus sign of -1 × 0
        // and shows "-0.0000".
        QTest::newRow("a range without a number gives 0")
            << "250" << "abc" << QList<int>{1, 13, 25, 49}
            << QStringList{"125", "0", "-0.0000", "0.0000"};
    }
    void decoding()
    {
        QFETCH(QString, voltage);
        QFETCH(QString, current);
        QFETCH(QList<int>, boxes);
        QFETCH(QStringList, texts);
        fx->sim.setRegisters(1, 0, scriptedMap());
        Power12Panel *p = test::openPower12("DQAFI4");
        p->Text1->setText(voltage);
        p->Text2->setText(current);
        p->Timer1->fire();
        QCOMPARE(fx->requestsHex(), QStringList{kPoll});
        for (int i = 0; i < boxes.size(); ++i)
            QCOMPARE(p->Text3.value(boxes[i])->text(), texts[i]);
        QCOMPARE(p->LabTX->text(), QString("1"));
        QCOMPARE(p->LabErr->text(), QString("0"));
        QCOMPARE(p->Text4->toPlainText(), QString());
    }

    // After a good reply the energies follow the range boxes at every tick,
    // also on a failed one; the other boxes keep their texts.
    void energiesFollowRangeBoxes()
    {
        fx->sim.setRegisters(1, 0, scriptedMap());
        Power12Panel *p = test::openPower12("DQAFI4");
        p->Timer1->fire();
        QCOMPARE(p->Text3.value(49)->text(), QString("145.6356"));
        // A 150-byte reply is one byte short of the full 151. V1 keeps 125, while energy 1 is
        // recomputed from the stored registers with the new 500 range.
        fx->sim.pushFault(sim::Fault::shortReply(150));
        p->Text1->setText("500");
        p->Timer1->fire();
        QCOMPARE(p->Text3.value(49)->text(), QString("291.2711"));
        QCOMPARE(p->Text3.value(1)->text(), QString("125")); // not rescaled without a good reply
        QCOMPARE(p->Text4->toPlainText(), QString("Error! 通讯错误 "));
        QCOMPARE(p->LabErr->text(), QString("1"));
        p->Timer1->fire(); // a good tick clears the debug box
        // The good tick rescales V1 as 5000 × 500 / 10000 = 250.
        QCOMPARE(p->Text3.value(1)->text(), QString("250"));
        QCOMPARE(p->Text4->toPlainText(), QString());
    }

    // A long, short, missing or corrupt reply counts one failure and stores
    // nothing: before the first good reply the energy boxes stay as opened,
    // after it they keep the values of the good reply.
    void failedPollStoresNothing_data()
    {
        // A full reply is 3 + 146 + 2 = 151 bytes, so one extra byte gives 152 and a 150-byte
        // short reply is one byte short.
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("bytes");
        QTest::newRow("152 bytes") << int(sim::Fault::Long) << 1;
        QTest::newRow("150 bytes") << int(sim::Fault::Short) << 150;
        QTest::newRow("missing") << int(sim::Fault::Silence) << 0;
        QTest::newRow("bad CRC") << int(sim::Fault::BadCrc) << 0;
    }
    void failedPollStoresNothing()
    {
        QFETCH(int, kind);
        QFETCH(int, bytes);
        Bus::instance().setTimeScale(0.1);
        fx->sim.setRegisters(1, 0, scriptedMap());
        Power12Panel *p = test::openPower12("DQAFI4");
        sim::Fault f;
        f.kind = sim::Fault::Kind(kind);
        f.bytes = bytes;
        fx->sim.pushFault(f);
        p->Timer1->fire();
        // Before any good reply the boxes stay empty as opened, even though the energy is
        // recomputed at every tick.
        QCOMPARE(p->Text3.value(49)->text(), QString());
        QCOMPARE(p->Text3.value(0)->text(), QString());
        QCOMPARE(p->LabErr->text(), QString("1"));

        p->Timer1->fire();
        QCOMPARE(p->Text3.value(49)->text(), QString("145.6356"));
        // The registers change, and the same fault is queued again. A failed tick that stored
        // anything would therefore show 60 Hz and a zero energy.
        fx->sim.setRegister(1, 49, 0);
        fx->sim.setRegister(1, 0, 6000);
        fx->sim.pushFault(f);
        p->Timer1->fire();
        QCOMPARE(p->Text3.value(49)->text(), QString("145.6356"));
        QCOMPARE(p->Text3.value(0)->text(), QString("50"));
        QCOMPARE(p->Text4->toPlainText(), QString("Error! 通讯错误 "));
        QCOMPARE(p->LabErr->text(), QString("2"));
        // LabTX counts only the one good poll among the three ticks.
        QCOMPARE(p->LabTX->text(), QString("1"));
    }

    void energyClear()
    {
        Power12Panel *p = test::openPower12("DQAFI4");
        p->Timer1->setEnabled(true);
        p->Timer1->setInterval(0); // enabled, but never fires by itself
        p->Command4->click();
        QCOMPARE(fx->requestsHex(), QStringList{kClear});
        // The debug box holds 16 hex digits, or eight bytes, which matches the count of 8 in
        // Labfhzj.
        QCOMPARE(p->Text4->toPlainText(), QString("011000E00001003F"));
        QCOMPARE(p->Labfhzj->text(), QString("8"));
        QVERIFY(p->Timer1->isEnabled()); // the poll state it found
        QCOMPARE(p->LabTX->text(), QString("0")); // a command is not a poll

        // A closed port: nothing goes out, the debug box says so, and the
        // port is opened again for the next command.
        fx->sim.clearLog();
        Bus::instance().port().setPortOpen(false);
        p->Command4->click();
        QVERIFY(fx->sim.requests().isEmpty());
        // The clear reports the closed port in the debug box, then reopens the port itself and
        // leaves the poll state unchanged.
        QCOMPARE(p->Text4->toPlainText(), QString("串口未打开，命令未发送！"));
        QVERIFY(Bus::instance().port().portOpen());
        QVERIFY(p->Timer1->isEnabled());
    }

    // A command clicked while a tick waits runs after the tick, never inside it.
    void commandDuringTickWaitsForIt()
    {
        Power12Panel *p = test::openPower12("DQAFI4");
        // The delay holds the poll's reply for 150 ms, so the click at 40 ms falls inside the
        // tick. The request order then shows the clear went out only after the poll.
        fx->sim.pushFault(sim::Fault::delay(150));
        QTimer::singleShot(40, p, [p] { p->Command4->click(); });
        p->Timer1->fire();
        QCOMPARE(fx->requestsHex(), (QStringList{kPoll, kClear}));
        QCOMPARE(p->LabTX->text(), QString("1"));
        QCOMPARE(p->Text4->toPlainText(), QString("011000E00001003F"));
    }

    void debugAreaButton()
    {
        Power12Panel *p = test::openPower12("DQAFI4");
        // The panel is shown so that isVisible reflects the toggle.
        p->show();
        QVERIFY(p->debugArea()->isVisible());
        p->Command5->click();
        QCOMPARE(p->Command5->text(), QString("打开调试窗口"));
        QVERIFY(!p->debugArea()->isVisible());
        // Hiding the debug area leaves the reading boxes visible and sends nothing.
        QVERIFY(p->Text3.value(1)->isVisible());
        p->Command5->click();
        QCOMPARE(p->Command5->text(), QString("隐藏调试窗口"));
        QVERIFY(p->debugArea()->isVisible());
        QVERIFY(fx->sim.requests().isEmpty());
        const QWidgetList windows = QApplication::topLevelWidgets();
        // Only one top-level window is visible, so the toggle opens no separate window.
        QCOMPARE(std::count_if(windows.cbegin(), windows.cend(), [](QWidget *w) { return w->isVisible(); }), 1);
    }
};

QTEST_MAIN(TestDqafi4)
#include "tst_dqafi4.moc"
