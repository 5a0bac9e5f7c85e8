// The 16-channel DC collector panel DQAME against the simulator: the poll's
// five blocks, its own word form across the boundaries, the polarity rule,
// the range-decade display with the coefficient boxes, failures, the energy
// clear beyond the window's edge and the mode-switching port button.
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
#include "panels/common/outofsight.h"
#include "panels/dc/dqame.h"
#include "sim/dcmodules.h"
#include "support/collectorfixture.h"
#include "support/dcfixture.h"
#include "support/simfixture.h"

using namespace xw;
using xw::dc::Dqame;

// Drives the DQAME panel against a simulated 16-channel DC collector at address 1. Each test
// starts a fresh SimFixture, seeds registers and the M1() Voltage and Current fields, opens the
// panel, fires one poll with tick and checks the frames sent and the texts shown. Data-driven
// tests check dqameWord and dqamePolarity directly. Others cover the range-dependent text formats,
// how answers and failures are counted, the energy-clear button beyond the window's edge, and the
// port button that only debug mode unlocks. cleanup closes every panel before the fixture is
// reset, so no panel outlives its simulator.
class TestDqame : public QObject {
    Q_OBJECT

    std::unique_ptr<test::SimFixture> fx;

    Dqame *open() { return qobject_cast<Dqame *>(test::openDcPanel(QStringLiteral("DQAME"))); }
    // Returns the hex frames that one poll sent; the tests compare them as an ordered list.
    QStringList tick(Dqame *p) { return test::tick(p, *fx); }

private slots:
    void initTestCase() { test::prepareDcTests(); }

    void init()
    {
        // A new fixture for every test keeps seeded registers and queued faults from leaking into
        // the next test.
        fx = std::make_unique<test::SimFixture>();
        QVERIFY2(fx->start(), qPrintable(fx->error()));
        sim::addDcCollector16(fx->sim, 1);
        fx->selectModule(1, 5, 5);
    }

    void cleanup()
    {
        test::closePanels();
        fx.reset();
    }

    void words_data()
    {
        QTest::addColumn<int>("word");
        QTest::addColumn<int>("value");
        // The rows trace dqameWord. 0x8000 to 0x9FFF read as signed, so 0x85F0 is 34288 − 65536 =
        // −31248. 0xA5F0 and 0xFFFF instead drop bit 15 and give 0x25F0 and 0x7FFF.
        QTest::newRow("7FFF") << 0x7FFF << 32767;
        QTest::newRow("8000 keeps its top bit") << 0x8000 << -32768;
        QTest::newRow("85F0") << 0x85F0 << -31248;
        QTest::newRow("9FFF") << 0x9FFF << -24577;
        QTest::newRow("A5F0 loses it") << 0xA5F0 << 0x25F0;
        QTest::newRow("FFFF") << 0xFFFF << 32767;
    }
    void words()
    {
        QFETCH(int, word);
        QFETCH(int, value);
        QCOMPARE(dc::dqameWord(std::uint8_t(word >> 8), std::uint8_t(word)), value);
    }

    // The two words form one 32-bit value whose sign depends on the high word. 0xFFFF8AD0 gives
    // −30000 and 0xFFFB0000 gives −5 × 65536 = −327680, but 0xFFFA0000 stays unsigned at
    // 4294967296 − 393216 = 4294574080.
    void polarity()
    {
        QCOMPARE(dc::dqamePolarity(0xFFFF, 0x8AD0), -30000.0);
        QCOMPARE(dc::dqamePolarity(0xFFFB, 0x0000), -327680.0);
        QCOMPARE(dc::dqamePolarity(0xFFFA, 0x0000), 4294574080.0);
        QCOMPARE(dc::dqamePolarity(0x0001, 0x0002), 65538.0);
    }

    void pollFramesAndTexts()
    {
        auto &s = fx->sim;
        // Seeds each of the five polled blocks: the words at 0x0000 and 0x0010, the word pairs at
        // 0x0020 and 0x0040, and 0x00D7.
        s.setRegisters(1, 0x0000, {0x3039, 0xA5F0, 0x85F0, 0x7FFF});
        s.setRegister(1, 0x0010, 0x2710);
        s.setRegisters(1, 0x0020, {0x0001, 0xE240});
        s.setRegisters(1, 0x0040, {0xFFFF, 0x8AD0, 0xFFFA, 0x0000});
        s.setRegister(1, 0x00D7, 8);
        M1().Current = 7;
        s.setRegister(1, 0x0008, 12345); // channel 9, by Current
        Dqame *p = open();
        QCOMPARE(tick(p), (QStringList{"01 03 00 00 00 10 44 06", "01 03 00 10 00 10 45 C3", "01 03 00 20 00 20 45 D8",
                                       "01 03 00 40 00 20 45 C6", "01 03 00 D7 00 10 F4 3E"}));
        // Labtx1 counts answered reads and LabErr failed ones, so five answers give 5 and 0; the
        // failure test below takes them on to 6 and 4.
        QCOMPARE(p->Labtx1->text(), QString("5"));
        QCOMPARE(p->LabErr->text(), QString("0"));
        // Under this range each word is divided by 10000 and shown to four places, so 0x3039 =
        // 12345 gives 1.2345. 0xA5F0 first loses bit 15 and becomes 9712.
        QCOMPARE(p->Text3[0]->text(), QString("1.2345"));
        QCOMPARE(p->Text3[1]->text(), QString("0.9712"));
        QCOMPARE(p->Text3[2]->text(), QString("-3.1248"));
        QCOMPARE(p->Text3[3]->text(), QString("3.2767"));
        // Channel 9 follows Current, which is 7 here; 7 divides by 1000, so 12345 gives 12.3450.
        QCOMPARE(p->Text3[8]->text(), QString("12.3450"));
        QCOMPARE(p->Text3[16]->text(), QString("1.0000"));
        // Pairs here are divided by 100000 and drop trailing zeros: 0x1E240 = 123456 gives
        // 1.23456, −30000 gives −0.3, and 4294574080 gives 42945.7408. Text3[32] onward hold the
        // 0x0020 pairs and Text3[48] onward the 0x0040 pairs.
        QCOMPARE(p->Text3[32]->text(), QString("1.23456"));
        QCOMPARE(p->Text3[48]->text(), QString("-0.3"));
        QCOMPARE(p->Text3[49]->text(), QString("42945.7408"));
        QCOMPARE(p->Text5[0]->text(), QString("8"));
        // Text1 holds the coefficient and is enabled only when Voltage is 1.
        QVERIFY(!p->Text1->isEnabled());
    }

    void rangeDecades_data()
    {
        QTest::addColumn<int>("voltage");
        QTest::addColumn<QString>("coefficient");
        QTest::addColumn<int>("word");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("fine"); // registers 0x0001 0xE240
        // With Voltage 1 the Text1 coefficient multiplies both texts: 10000 / 10000 × 5 gives
        // 5.0000, and 1.23456 × 5 gives 6.1728.
        QTest::newRow("range 1, coefficient 5") << 1 << "5" << 10000 << "5.0000" << "6.1728";
        QTest::newRow("range 1, coefficient 2.5") << 1 << "2.5" << 10000 << "2.5000" << "3.0864";
        // Each range shifts the decimal point: 12345 reads 1.2345, 12.3450, 123.4500 and 1234.5000
        // for ranges 5, 7, 655 and 6553, while the pair keeps six significant digits.
        QTest::newRow("range 5") << 5 << "" << 12345 << "1.2345" << "1.23456";
        QTest::newRow("range 7") << 7 << "" << 12345 << "12.3450" << "12.3456";
        QTest::newRow("range 655") << 655 << "" << 12345 << "123.4500" << "123.456";
        QTest::newRow("range 6553") << 6553 << "" << 12345 << "1234.5000" << "1234.56";
        // Ranges 6554 and 0 leave both texts as they were, which is still empty.
        QTest::newRow("range 6554: kept") << 6554 << "" << 12345 << "" << "";
        QTest::newRow("range 0: kept") << 0 << "" << 12345 << "" << "";
    }
    void rangeDecades()
    {
        QFETCH(int, voltage);
        QFETCH(QString, coefficient);
        QFETCH(int, word);
        QFETCH(QString, text);
        QFETCH(QString, fine);
        M1().Voltage = std::uint16_t(voltage);
        // Current is 1 or 5, and with either one 10000 in channel 9 reads 1.0000, so the check
        // below holds in every row.
        M1().Current = voltage == 1 ? 1 : 5;
        fx->sim.setRegister(1, 0x0000, std::uint16_t(word));
        fx->sim.setRegister(1, 0x0008, 10000);
        fx->sim.setRegisters(1, 0x0020, {0x0001, 0xE240});
        Dqame *p = open();
        QCOMPARE(p->Text1->isEnabled(), voltage == 1);
        // The coefficient is typed before the tick so that the poll's texts already use it.
        if (!coefficient.isEmpty())
            p->Text1->setText(coefficient);
        tick(p);
        QCOMPARE(p->Text3[0]->text(), text);
        QCOMPARE(p->Text3[32]->text(), fine);
        // Channels 9 to 16 follow Current all the while.
        QCOMPARE(p->Text3[8]->text(), QString("1.0000"));
        QCOMPARE(p->Text1->isEnabled(), voltage == 1);
    }

    // Clearing Text1 puts back "1", the same value it opens with.
    void emptyCoefficientBecomesOne()
    {
        M1().Voltage = 1;
        M1().Current = 1;
        Dqame *p = open();
        QCOMPARE(p->Text1->text(), QString("1"));
        p->Text1->setText("3");
        p->Text1->clear();
        QCOMPARE(p->Text1->text(), QString("1"));
    }

    void onlyTheFirstBlockAnswers()
    {
        Dqame *p = open();
        tick(p);
        const QString max = p->Text3[16]->text();
        // The 0x0010 register changes, but its read will fail, so Text3[16] must keep the value
        // from the first tick.
        fx->sim.setRegister(1, 0x0010, 1);
        Bus::instance().setTimeScale(0.01);
        // One empty fault lets the first block's read through and the four silences fail the other
        // blocks; the 0.01 time scale keeps their timeouts short.
        fx->sim.pushFault({});
        for (int i = 0; i < 4; ++i)
            fx->sim.pushFault(sim::Fault::silence());
        tick(p);
        // The counters add up across ticks: 5 + 1 answers and 4 failures, and Text4 shows the
        // error text.
        QCOMPARE(p->Labtx1->text(), QString("6"));
        QCOMPARE(p->LabErr->text(), QString("4"));
        QCOMPARE(p->Text4->toPlainText(), QString("Error! 通讯错误 "));
        QCOMPARE(p->Text3[16]->text(), max);
    }

    void energyClearBeyondTheEdge_data()
    {
        QTest::addColumn<bool>("debug");
        QTest::newRow("reading") << false;
        QTest::newRow("debug mode") << true;
    }
    void energyClearBeyondTheEdge()
    {
        QFETCH(bool, debug);
        Dqame *p = open();
        p->show();
        // Command4 lies beyond the window's edge, yet it is visible, enabled and reachable with
        // Tab.
        QVERIFY(isOutOfSight(p->Command4));
        QVERIFY(p->Command4->isVisible());
        QVERIFY(p->Command4->isEnabled());
        QVERIFY(p->Command4->focusPolicy() & Qt::TabFocus);
        if (debug)
            p->Option1->setChecked(true);
        fx->sim.clearLog();
        p->Command4->click();
        // The click writes 0 into register 0x00E0 at once, with no tick. Text4 shows the 8-byte
        // reply as 16 hex digits and Labfhzj shows the byte count, 8.
        QCOMPARE(fx->requestsHex(), QStringList{"01 10 00 E0 00 01 02 00 00 B0 30"});
        QCOMPARE(p->Text4->toPlainText(), QString("011000E00001003F"));
        QCOMPARE(p->Labfhzj->text(), QString("8"));
        // The poll timer runs again afterwards only in reading mode.
        QCOMPARE(p->Timer1->isEnabled(), !debug);
        // No module: the box is emptied and the count is 0.
        Bus::instance().setTimeScale(0.01);
        fx->sim.pushFault(sim::Fault::silence());
        p->Command4->click();
        QCOMPARE(p->Text4->toPlainText(), QString());
        QCOMPARE(p->Labfhzj->text(), QString("0"));
    }

    // Command30 is enabled only in debug mode (Option1). The first click closes the port and
    // disables both options and the poll timer. The second click reopens the port, returns to
    // reading mode through Option2, restarts the timer and disables Command30 again.
    void portButton()
    {
        Dqame *p = open();
        QVERIFY(!p->Command30->isEnabled());
        p->Option1->setChecked(true);
        QVERIFY(p->Command30->isEnabled());
        p->Command30->click();
        QVERIFY(!Bus::instance().port().portOpen());
        QCOMPARE(p->Command30->text(), QString("打开串口"));
        QVERIFY(!p->Option1->isEnabled());
        QVERIFY(!p->Option2->isEnabled());
        QVERIFY(!p->Timer1->isEnabled());
        p->Command30->click();
        QVERIFY(Bus::instance().port().portOpen());
        QCOMPARE(p->Command30->text(), QString("关闭串口"));
        QVERIFY(p->Option2->isChecked());
        QVERIFY(p->Timer1->isEnabled());
        QVERIFY(p->Option1->isEnabled());
        QVERIFY(!p->Command30->isEnabled());
    }
};

QTEST_MAIN(TestDqame)
#include "tst_dqame.moc"
