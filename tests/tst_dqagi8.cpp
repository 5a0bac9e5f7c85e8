// The three-phase loop collectors DQAGI8 and DQAFY4 on the twelve-channel
// power template: DQAGI8's two-block poll with its relay requests served after
// both reads, DQAFY4's map and its inert relay buttons, and every model code
// of DQAFI4, DQAGI8 and DQAFY4 opening its panel from the main window.
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QtTest>

#include "bus/bus.h"
#include "bus/frame.h"
#include "bus/module1.h"
#include "panels/power12/power12panel.h"
#include "shell/frmcomm.h"
#include "support/collectorfixture.h"
#include "support/power12fixture.h"
#include "support/simfixture.h"

using namespace xw;
using xw::power12::Power12Panel;
using xw::sim::Fault;

namespace {

// kBlock1 and kBlock2 are the two reads of one DQAGI8 poll, in this order. The second starts at
// 0x41, where the first ends, so the two together cover the 101 registers that dqagi8Decoding
// loads.
const QString kBlock1 = QStringLiteral("01 03 00 00 00 41 85 FA");
const QString kBlock2 = QStringLiteral("01 03 00 41 00 24 15 C5");
// The relay frames write register 0xE8 for relay 1 and 0xE9 for relay 2. Close writes 0x0F and
// open writes 0, as relayServedAfterBothReads confirms through sim.reg.
const QString kRelay1Close = QStringLiteral("01 06 00 E8 00 0F 49 FA");
const QString kRelay1Open = QStringLiteral("01 06 00 E8 00 00 09 FE");
const QString kRelay2Close = QStringLiteral("01 06 00 E9 00 0F 18 3A");

} // namespace

// Each test gets a fresh simulator with module 1 at address 1, voltage range 36 and current range
// 5. These are the Text1/Text2 values that the scaling traces below multiply by.
class TestDqagi8 : public QObject {
    Q_OBJECT

    std::unique_ptr<test::SimFixture> fx;

private slots:
    void initTestCase() { test::preparePower12Tests(); }

    void init()
    {
        // The fixture is rebuilt per test, so queued faults, the request log and the register
        // contents never carry over between rows.
        fx = std::make_unique<test::SimFixture>();
        QVERIFY2(fx->start(), qPrintable(fx->error()));
        fx->sim.addModule(1);
        M1().modAddress = "1";
        M1().Voltage = 36;
        M1().Current = 5;
    }

    void cleanup()
    {
        test::closePanels();
        // Tests that shorten timeouts with setTimeScale get the normal scale back here, so a
        // failed row cannot speed up the next test.
        Bus::instance().setTimeScale(1.0);
        fx.reset();
    }

    void dqagi8Load()
    {
        M1().Voltage = 100;
        M1().Current = 1;
        Power12Panel *p = test::openPower12("DQAGI8");
        QVERIFY(p);
        QCOMPARE(p->windowTitle(), QString("XW-QAGI4/QAGE4   2路/4回路三相功率产品测试窗口"));
        QCOMPARE(p->Timer1->interval(), 200);
        QCOMPARE(p->Text1->text(), QString("100"));
        QCOMPARE(p->Text2->text(), QString("1"));
        // Text3 holds 73 value boxes against 101 registers because some values span two registers.
        // The kWH boxes each take a pair.
        QCOMPARE(p->Text3.size(), 73);
        QCOMPARE(p->Text3Label.value(17)->text(), QString("P1总"));
        QCOMPARE(p->Text3Label.value(52)->text(), QString("PA2"));
        QCOMPARE(p->Text3Label.value(72)->text(), QString("COSC4"));
        // Boxes show the 123456789 placeholder until the first poll replaces them.
        QCOMPARE(p->Text3.value(36)->text(), QString("123456789"));
        QCOMPARE(p->Command8->text(), QString("继电器1合"));
        QCOMPARE(p->Command11->text(), QString("继电器2合"));
        QCOMPARE(p->ComPhaseAngle->text(), QString("相位调试(60度)"));
        QVERIFY(!p->ComPhaseAngle->isEnabled());
        QCOMPARE(p->Txt_Phase->text(), QString("24"));
        QVERIFY(!p->Option1->isEnabled() && !p->Option2->isEnabled());
        QCOMPARE(p->ComCurren->currentText(), QString("0"));
    }

    void dqagi8Decoding()
    {
        QList<std::uint16_t> r(101, 0);
        r[0] = 5;
        r[1] = 4999;
        r[2] = 10000;  // VA = 36
        // 0x8123 with bit 15 cleared is 0x0123 = 291, and 291 × 5 / 10000 = 0.1455 in box 5. After
        // Text2 becomes 1 the same word gives 0.0291.
        r[5] = 0x8123; // I1: bit 15 cleared
        r[17] = 0xFF9C; // P1总 = -5.4000 with 36 and 5
        r[25] = 0x0001;
        r[33] = 0x0036; // kWH1: 3600000 -> 180.0000
        r[34] = 0xEE80;
        // kWH2 is read from registers 35–36 as 0x0A000000 and lands in box 34. kWH4 comes from
        // 39–40, so from here the box index trails the register index.
        r[35] = 0x0A00; // kWH2: top byte 0x0A counts in full
        r[36] = 0x0000;
        r[39] = 0x8000; // kWH4: bit 31 cleared -> 0
        r[40] = 0x0000;
        // PA1 at register 65 shows in box 49: 100 × 36 × 5 / 10000 = +1.8000. COSC4 at register 88
        // shows in box 72, so block-2 boxes sit 16 below their registers.
        r[65] = 0x0064; // PA1
        r[88] = 0xFFFF; // COSC4
        fx->sim.setRegisters(1, 0, r);
        Power12Panel *p = test::openPower12("DQAGI8");
        // fire() runs one poll synchronously, so requests and boxes can be checked right after it
        // returns.
        p->Timer1->fire();
        QCOMPARE(fx->requestsHex(), (QStringList{kBlock1, kBlock2}));
        const QList<std::pair<int, QString>> expected = {
            {0, "5"}, {1, "49.99"}, {2, "36"}, {5, "0.1455"}, {17, "-5.4000"}, {25, "+0.0001"},
            {33, "180.0000"}, {34, "8388.6080"}, {36, "0.0000"}, {49, "+1.8000"}, {72, "-0.0001"}};
        for (const auto &[box, text] : expected)
            QCOMPARE(p->Text3.value(box)->text(), text);
        // LabTX counts successful reads: one per block here.
        QCOMPARE(p->LabTX->text(), QString("2"));
        p->Text2->setText("1");
        p->Timer1->fire();
        // The current scale is read from Text2 on every tick, not fixed when the panel opens.
        QCOMPARE(p->Text3.value(5)->text(), QString("0.0291"));
    }

    // A failed block leaves its own boxes alone; the other block still goes.
    void dqagi8BlockFailures_data()
    {
        QTest::addColumn<int>("block");
        QTest::addColumn<int>("kind");
        QTest::newRow("block 1, 136 bytes") << 0 << int(Fault::Long);
        QTest::newRow("block 1 missing") << 0 << int(Fault::Silence);
        QTest::newRow("block 2, 78 bytes") << 1 << int(Fault::Long);
        QTest::newRow("block 2 short") << 1 << int(Fault::Short);
    }
    // The first tick fills every box from a run starting at 1. The second sees a run starting at
    // 1000, so a box that kept its old text was not touched by the failed block.
    void dqagi8BlockFailures()
    {
        QFETCH(int, block);
        QFETCH(int, kind);
        // Silence rows must wait out the reply timeout; a tenth of the time scale keeps them
        // short.
        Bus::instance().setTimeScale(0.1);
        fx->sim.setRegisters(1, 0, test::registerRun(101, 1));
        Power12Panel *p = test::openPower12("DQAGI8");
        p->Timer1->fire();
        const QString energy = p->Text3.value(33)->text();
        const QString power = p->Text3.value(49)->text();
        QCOMPARE(p->Text3.value(0)->text(), QString("1"));
        fx->sim.setRegisters(1, 0, test::registerRun(101, 1000));
        Fault f;
        f.kind = Fault::Kind(kind);
        // For Long rows one extra byte gives the reply sizes named in the rows, 136 and 78.
        f.bytes = kind == Fault::Short ? 20 : 1;
        // A default Fault queued first lets block 1 answer normally, so the real fault falls on
        // the block-2 request.
        if (block == 1)
            fx->sim.pushFault(Fault()); // block 1 answers normally
        fx->sim.pushFault(f);
        p->Timer1->fire();
        // Four requests: the block after a failed one is still sent in the same tick.
        QCOMPARE(fx->sim.requests().size(), 4);
        QCOMPARE(p->Text4->toPlainText(), QString("Error! 通讯错误 "));
        QCOMPARE(p->LabErr->text(), QString("1"));
        // LabErr counts the one failed block, and LabTX grows from 2 to 3 with the one block that
        // succeeded.
        QCOMPARE(p->LabTX->text(), QString("3"));
        if (block == 0) {
            QCOMPARE(p->Text3.value(0)->text(), QString("1"));
            QCOMPARE(p->Text3.value(33)->text(), energy);
            // When block 1 fails, box 49 from block 2 must still change. When block 2 fails, box 0
            // from block 1 shows the new 1000.
            QVERIFY(p->Text3.value(49)->text() != power);
        } else {
            QCOMPARE(p->Text3.value(0)->text(), QString("1000"));
            QCOMPARE(p->Text3.value(49)->text(), power);
        }
    }

    void relayServedAfterBothReads()
    {
        Power12Panel *p = test::openPower12("DQAGI8");
        // A click only sets a pending flag. A second click before the tick leaves one pending
        // write, not a toggle back.
        p->Command8->click();
        QVERIFY(fx->sim.requests().isEmpty()); // a click only records the request
        p->Command8->click();                  // twice in one period: one command
        p->Timer1->fire();
        // The relay write follows both block reads in the same tick.
        QCOMPARE(fx->requestsHex(), (QStringList{kBlock1, kBlock2, kRelay1Close}));
        // The caption flips to the open command only once the write has been answered.
        QCOMPARE(p->Command8->text(), QString("继电器1分"));
        QCOMPARE(p->Text4->toPlainText(), QString(" 01 06 00 E8 00 0F 49 FA"));
        // Labfhzj shows the length of the write's reply; the echoed frame is 8 bytes.
        QCOMPARE(p->Labfhzj->text(), QString("8"));
        QCOMPARE(fx->sim.reg(1, 0xE8), std::uint16_t(0x0F));

        fx->sim.clearLog();
        p->Timer1->fire(); // nothing requested
        // The request was consumed by the first tick, so the next tick sends only the two reads.
        QCOMPARE(fx->requestsHex(), (QStringList{kBlock1, kBlock2}));

        fx->sim.clearLog();
        p->Command8->click();
        p->Timer1->fire();
        // With the caption now on open, the next click sends the open frame, 0 to register 0xE8,
        // and restores the close caption.
        QCOMPARE(fx->requestsHex().last(), kRelay1Open);
        QCOMPARE(p->Command8->text(), QString("继电器1合"));
    }

    void bothRelaysInOnePeriodSwitchRelay1Only()
    {
        Power12Panel *p = test::openPower12("DQAGI8");
        p->Command11->click();
        p->Command8->click();
        // Relay 1 is served and relay 2's pending request is dropped, not deferred. The next tick
        // sends two reads only, and relay 2 needs a fresh click.
        p->Timer1->fire();
        QCOMPARE(fx->requestsHex().last(), kRelay1Close);
        QCOMPARE(p->Command11->text(), QString("继电器2合"));
        fx->sim.clearLog();
        p->Timer1->fire(); // the relay-2 request was dropped
        QCOMPARE(fx->sim.requests().size(), 2);
        p->Command11->click();
        p->Timer1->fire();
        QCOMPARE(fx->requestsHex().last(), kRelay2Close);
        QCOMPARE(p->Command11->text(), QString("继电器2分"));
    }

    // The caption changes only after the module confirmed the write.
    void failedRelayWriteKeepsCaption_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("missing") << int(Fault::Silence);
        QTest::newRow("bad CRC") << int(Fault::BadCrc);
        QTest::newRow("short") << int(Fault::Short);
    }
    void failedRelayWriteKeepsCaption()
    {
        QFETCH(int, kind);
        Bus::instance().setTimeScale(0.1);
        Power12Panel *p = test::openPower12("DQAGI8");
        p->Command8->click();
        // Two default faults let both block reads answer, so the faulty reply falls on the relay
        // write. f.bytes = 5 sets the size the Short row uses.
        fx->sim.pushFault(Fault());
        fx->sim.pushFault(Fault());
        Fault f;
        f.kind = Fault::Kind(kind);
        f.bytes = 5;
        fx->sim.pushFault(f);
        p->Timer1->fire();
        QCOMPARE(fx->requestsHex().last(), kRelay1Close);
        QCOMPARE(p->Command8->text(), QString("继电器1合"));
        QVERIFY(p->Text4->toPlainText().endsWith(QString("Error! 通讯错误 ")));
        QCOMPARE(p->LabErr->text(), QString("0")); // a command is not a poll
    }

    // A request made while the poll is stopped waits for the first tick.
    void relayRequestWaitsForPolling()
    {
        // The panel is opened without its timer running the poll, so the click must stay recorded
        // until fire().
        Power12Panel *p = test::openPower12("DQAGI8");
        p->Command11->click();
        // Waiting 50 ms shows that nothing outside the tick sends the request.
        QTest::qWait(50);
        QVERIFY(fx->sim.requests().isEmpty());
        p->Timer1->fire();
        QCOMPARE(fx->requestsHex().last(), kRelay2Close);
    }

    void dqafy4Map()
    {
        // DQAFY4 reads 73 registers in one block. Register 2(k−1) holds current k and 2(k−1)+1
        // holds voltage k, so register 4 = 3000 is current 3 and register 5 = 300 is voltage 3.
        QList<std::uint16_t> r(73, 0);
        for (int k = 1; k <= 12; ++k) {
            r[2 * (k - 1)] = std::uint16_t(1000 * k);      // current k
            r[2 * (k - 1) + 1] = std::uint16_t(100 * k);   // voltage k
        }
        // Register 24 appears in box 25 as +0.0540. That equals 1 × 36 × 5 × 3 / 10000.
        r[24] = 0x0001;
        r[28] = 0;
        // The pair 28–29 holds 3600 and shows as 0.1800 in box 29.
        r[29] = 3600;
        // Register 48 = 5000 shows as 50 in box 45, and register 53 = 0xFFFF as the signed −0.0001
        // in box 50.
        r[48] = 5000;
        r[53] = 0xFFFF;
        fx->sim.setRegisters(1, 0, r);
        Power12Panel *p = test::openPower12("DQAFY4");
        QCOMPARE(p->windowTitle(), QString("XW-QAFY4 4回路三相组合功率采集器测试窗口"));
        // These are the placeholders before the first poll: box 29 and box 53 show fixed texts
        // until a read replaces them.
        QCOMPARE(p->Text3.value(29)->text(), QString("123456789"));
        QCOMPARE(p->Text3.value(53)->text(), QString("10001.01"));
        QCOMPARE(p->Comfzjz->text(), QString("单路额定校正"));
        p->Timer1->fire();
        QCOMPARE(fx->requestsHex(), QStringList{"01 03 00 00 00 49 84 3C"});
        // Each current and voltage beside its own label.
        QCOMPARE(p->Text3Label.value(3)->text(), QString("I3:"));
        // Box 3 is the third current, and box 15 the third voltage scaled by Text1 = 36.
        QCOMPARE(p->Text3.value(3)->text(), QString("1.5"));    // 3000 x 5 / 10000
        QCOMPARE(p->Text3Label.value(15)->text(), QString("V3:"));
        QCOMPARE(p->Text3.value(15)->text(), QString("1.08"));  // 300 x 36 / 10000
        QCOMPARE(p->Text3.value(0)->text(), QString("1000"));   // the switch word, unscaled
        QCOMPARE(p->Text3.value(25)->text(), QString("+0.0540"));
        QCOMPARE(p->Text3.value(29)->text(), QString("0.1800"));
        QCOMPARE(p->Text3.value(45)->text(), QString("50"));
        QCOMPARE(p->Text3Label.value(50)->text(), QString("COS总1:"));
        QCOMPARE(p->Text3.value(50)->text(), QString("-0.0001"));
    }

    void dqafy4RelayButtonsDoNothing()
    {
        Power12Panel *p = test::openPower12("DQAFY4");
        QCOMPARE(p->Command8->text(), QString("继电器1合"));
        p->Command8->click();
        p->Command11->click();
        p->Timer1->fire();
        // Both relay clicks are ignored on DQAFY4, so the tick sends only its single block read
        // and the caption stays unchanged.
        QCOMPARE(fx->requestsHex(), QStringList{"01 03 00 00 00 49 84 3C"});
        QCOMPARE(p->Command8->text(), QString("继电器1合"));
    }

    // Each group of three model codes must open the panel whose objectName is given in the row.
    void openedFromMainWindow_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("panel");
        for (const char *m : {"HQAFI4", "QAFI42", "QAGO4J"})
            QTest::newRow(m) << m << "DQAFI4";
        for (const char *m : {"QAGE81", "QAGI81", "QAGI51"})
            QTest::newRow(m) << m << "DQAGI8";
        for (const char *m : {"QAFY41", "QANU4H", "QAFY4H"})
            QTest::newRow(m) << m << "DQAFY4";
    }
    void openedFromMainWindow()
    {
        QFETCH(QString, model);
        QFETCH(QString, panel);
        // The main window is a singleton. It is destroyed at the end of each row so the next row
        // starts with an empty module list.
        frmComm *main = frmComm::instance();
        main->show();
        main->addModuleRow(1, model, 36, 5);
        // Selecting the last row picks the module just added before "测试" is pressed through
        // Command4_Click.
        main->LV_ItemClick(main->LV->topLevelItem(main->LV->topLevelItemCount() - 1));
        main->Command4_Click();
        // The newly opened panel is found as the visible Power12Panel among the top-level widgets.
        Power12Panel *p = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *c = qobject_cast<Power12Panel *>(w); c && c->isVisible())
                p = c;
        QVERIFY(p);
        QCOMPARE(p->objectName(), panel);
        // The main window stays disabled while the panel is open and comes back when the panel
        // closes.
        QVERIFY(!main->isEnabled());
        QVERIFY(p->Timer1->isEnabled());
        QPointer<Power12Panel> guard(p);
        p->close();
        QVERIFY(main->isEnabled());
        // Processing deferred deletes shows that closing the panel also deletes it; the QPointer
        // then reads null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!guard);
        frmComm::destroyInstance();
    }
};

QTEST_MAIN(TestDqagi8)
#include "tst_dqagi8.moc"
