// DQADA4 against the module simulator: its poll and decoding, the range write
// with its messages, and the automatic 60-degree phase pass with a channel
// whose byte would leave 0..255.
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
#include "panels/common/calkit.h"
#include "panels/common/phasecode.h"
#include "panels/power12/dqada4panel.h"
#include "platform/paneltimer.h"
#include "support/panelbench.h"

using namespace xw;
using namespace xw::power12;
using xw::sim::Fault;

using test::frameText;

class TestDqada4 : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void layout();
    void channelTooltips_data();
    void channelTooltips();
    void poll();
    void rangeWrite_data();
    void rangeWrite();
    void rangeWriteRefused();
    void phasePass();

private:
    Dqada4Panel *open() { return bench.open(new Dqada4Panel); }
    test::PanelBench bench;
};

void TestDqada4::init()
{
    // The bench starts with 400 and 5, which layout expects in Text1 and Text2 and which
    // rangeWriteRefused expects to find unchanged in M1().Voltage and M1().Current.
    QVERIFY2(bench.start(400, 5), qPrintable(bench.fx->error()));
}

void TestDqada4::cleanup()
{
    bench.finish();
}

void TestDqada4::layout()
{
    Dqada4Panel *p = open();
    QCOMPARE(p->windowTitle(), QStringLiteral("XW-QADA4 7路单相功率产品测试窗口"));
    QCOMPARE(p->Text1->text(), QStringLiteral("400"));
    QCOMPARE(p->Text2->text(), QStringLiteral("5"));
    // The panel opens in reading mode (Option2 checked), and Option1, which would switch to
    // configuration, is disabled.
    QVERIFY(!p->Option1->isEnabled() && p->Option2->isChecked());
    QVERIFY(p->Command8->isEnabled() && p->Command5->isEnabled());
    QVERIFY(!p->ComPhaseAngle->isEnabled());
    QCOMPARE(p->ComPhaseAngle->text(), QStringLiteral("单路相位调试"));
    QCOMPARE(p->Txt_Phase->text(), QStringLiteral("24"));
    // This panel leaves Fraphase null; only a pointer test is safe here, never a call through it.
    QVERIFY(!p->Fraphase);
    QCOMPARE(p->Text3Label[15]->text(), QStringLiteral("频率:"));
    QCOMPARE(p->Text3Label[44]->text(), QStringLiteral("-kWh1:"));
    // Button names follow the twelve-channel template while captions are this module's own, so
    // ComI3 reads C1 and ComV8 reads I1.
    QCOMPARE(p->findChild<QPushButton *>(QStringLiteral("ComI3"))->text(), QStringLiteral("C1"));
    QCOMPARE(p->findChild<QPushButton *>(QStringLiteral("ComV8"))->text(), QStringLiteral("I1"));
    QVERIFY(!p->FraOrder->isEnabled());
}

// The channel buttons carry their own captions but the tooltips of the
// twelve-channel template: ComI1/ComV1 phase A, ComI2/ComV2 phase B, the
// others phase C.
void TestDqada4::channelTooltips_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("tooltip");
    QTest::newRow("ComI1") << "ComI1" << "I6" << "A相电流命令";
    QTest::newRow("ComI2") << "ComI2" << "I7" << "B相电流命令";
    QTest::newRow("ComI3") << "ComI3" << "C1" << "C相电流命令";
    QTest::newRow("ComI9") << "ComI9" << "C7" << "C相电流命令";
    QTest::newRow("ComI12") << "ComI12" << "24" << "C相电流命令";
    QTest::newRow("ComV1") << "ComV1" << "V1" << "A相电压命令";
    QTest::newRow("ComV2") << "ComV2" << "V2" << "B相电压命令";
    QTest::newRow("ComV7") << "ComV7" << "V7" << "C相电压命令";
    QTest::newRow("ComV8") << "ComV8" << "I1" << "C相电压命令";
    QTest::newRow("ComV12") << "ComV12" << "I5" << "C相电压命令";
}

void TestDqada4::channelTooltips()
{
    QFETCH(QString, button);
    QFETCH(QString, caption);
    QFETCH(QString, tooltip);
    Dqada4Panel *p = open();
    // The search is limited to FraOrder, so a button that exists elsewhere in the panel fails this
    // check.
    auto *b = p->FraOrder->findChild<QPushButton *>(button);
    QVERIFY(b);
    QCOMPARE(b->text(), caption);
    QCOMPARE(b->toolTip(), tooltip);
    // FraOrder is disabled, so a disabled frame satisfies this even when the button itself is
    // enabled.
    QVERIFY(!b->isEnabled() || !p->FraOrder->isEnabled());
}

void TestDqada4::poll()
{
    // 64 registers, matching the count 0x40 in the read frame checked below.
    QList<std::uint16_t> regs(64, 0);
    regs[0] = 0x2710;  // V1
    regs[7] = 0x8123;  // I1, bit 15 dropped
    regs[14] = 0x9388; // frequency keeps its top bit
    regs[15] = 0xFFFF; // P1
    regs[22] = 5123;   // COS1
    regs[29] = 0x0001; // Q1
    regs[36] = 0x0001; // energy 1
    regs[50] = 0x8000; // energy 8 ("-kWh1"), bit 31 cleared
    regs[51] = 0x0E10;
    bench.fx->sim.setRegisters(1, 0, regs);
    Dqada4Panel *p = open();
    // One fire runs one poll, so the checks can follow without waiting.
    p->Timer1->fire();
    QCOMPARE(bench.fx->requestsHex(), QStringList{frameText("01 03 00 00 00 40")});
    // 0x2710 is 10000 and shows as 400, the full voltage range; the current 0x8123 loses bit 15 to
    // 0x0123 (291), and 291 * 5 / 10000 gives 0.1455.
    QCOMPARE(p->Text3[1]->text(), QStringLiteral("400"));
    QCOMPARE(p->Text3[8]->text(), QStringLiteral("0.1455"));
    // 0x9388 is 37768 and shows as 377.68; unlike the current, the top bit is not dropped.
    QCOMPARE(p->Text3[15]->text(), QStringLiteral("377.68"));
    // P1 0xFFFF is read as signed -1; with the 400 by 5 ranges one count is 2000/10000 = 0.2, so
    // -0.2000, and Q1's 1 gives +0.2000. COS1 5123 shows as +0.5123.
    QCOMPARE(p->Text3[16]->text(), QStringLiteral("-0.2000"));
    QCOMPARE(p->Text3[23]->text(), QStringLiteral("+0.5123"));
    QCOMPARE(p->Text3[30]->text(), QStringLiteral("+0.2000"));
    // Energies span two registers, high word first: 0x0001,0x0000 is 65536 and shows 36.4089, and
    // 0x8000,0x0E10 loses bit 31 to 3600 and shows 2.0000, both 2000/3,600,000 per count.
    QCOMPARE(p->Text3[37]->text(), QStringLiteral("36.4089"));
    QCOMPARE(p->Text3[44]->text(), QStringLiteral("2.0000"));
    // LabTX reads 1 after the single poll.
    QCOMPARE(p->LabTX->text(), QStringLiteral("1"));
}

void TestDqada4::rangeWrite_data()
{
    QTest::addColumn<bool>("answers");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("title");
    QTest::newRow("confirmed") << true << "模块配置成功!" << "成功!";
    QTest::newRow("no reply") << false << "模块配置失败!" << "失败!";
}

// The write goes to 0x0053 whatever UPProduct says; Voltage and Current follow
// only a write the module confirmed.
void TestDqada4::rangeWrite()
{
    QFETCH(bool, answers);
    QFETCH(QString, message);
    QFETCH(QString, title);
    // UPProduct is set to a non-default value to show that the target address stays 0x0053.
    M1().UPProduct = 1;
    Dqada4Panel *p = open();
    p->Text1->setText(QStringLiteral("250"));
    p->Text2->setText(QStringLiteral("10"));
    if (!answers)
        bench.fx->sim.pushFault(Fault::silence());
    // Time scale 0.1 shortens the wait for the reply that never comes in the silent row; it goes
    // back to 1.0 at once so later steps keep normal timing.
    Bus::instance().setTimeScale(0.1);
    p->Command8->click();
    Bus::instance().setTimeScale(1.0);
    // 250 and 10 typed go out as 00 FA and 00 0A, two registers written from 0x0053.
    QCOMPARE(bench.fx->requestsHex(), QStringList{frameText("01 10 00 53 00 02 04 00 FA 00 0A")});
    QCOMPARE(bench.fx->dialogs->lastText(), message);
    QCOMPARE(bench.fx->dialogs->shown.last().title, title);
    // A write without reply leaves the 400 and 5 from the bench.
    QCOMPARE(M1().Voltage, std::uint16_t(answers ? 250 : 400));
    QCOMPARE(M1().Current, std::uint16_t(answers ? 10 : 5));
    // In both rows the poll timer is running again after the write.
    QVERIFY(p->Timer1->isEnabled());
}

void TestDqada4::rangeWriteRefused()
{
    Dqada4Panel *p = open();
    // 70000 does not fit in 16 bits, so the panel refuses before any frame is built.
    p->Text2->setText(QStringLiteral("70000"));
    p->Command8->click();
    QVERIFY(bench.fx->sim.requests().isEmpty());
    QCOMPARE(bench.fx->dialogs->lastText(), QStringLiteral("数据超范围，应小于65536!"));
    QCOMPARE(bench.fx->dialogs->shown.last().title, QStringLiteral("失败!"));
    QCOMPARE(bench.fx->dialogs->shown.last().icon, Dialogs::Icon::Critical);
    QCOMPARE(M1().Voltage, std::uint16_t(400));
    QCOMPARE(M1().Current, std::uint16_t(5));
}

// Channel 4 shows +0.5054 (code 0, its byte would be -2): skipped and
// reported; the others go out with code - 2; the poll is held for the pass.
void TestDqada4::phasePass()
{
    QList<std::uint16_t> regs(64, 0);
    // Power factors for seven channels land in registers 22 to 28; index 3 is channel 4.
    const QList<std::uint16_t> pf = {5000, 5040, 4950, 5054, 5123, 5000, 5056};
    for (int k = 0; k < 7; ++k)
        regs[22 + k] = pf[k];
    bench.fx->sim.setRegisters(1, 0, regs);
    Dqada4Panel *p = open();
    p->Timer1->fire();
    // Box 26 shows register 25, channel 4's power factor, the one the pass must skip.
    QCOMPARE(p->Text3[26]->text(), QStringLiteral("+0.5054"));
    // The log is cleared so that only the pass frames remain to compare.
    bench.fx->sim.clearLog();

    // Zero pause lets the whole pass finish inside the click.
    p->passSetup.pauseMs = 0;
    const auto boxText = p->passSetup.powerFactorText;
    QList<bool> pollingAtTurn;
    // The box reader is wrapped to record, at each channel's turn, whether the poll timer runs,
    // then delegates to the panel's own reader.
    p->passSetup.powerFactorText = [&](int k) {
        pollingAtTurn << p->Timer1->isEnabled();
        return boxText(k);
    };
    p->Command5->click();

    QStringList expected;
    // Six frames: the fourth byte runs 0x41, 0x42, 0x43, 0x45, 0x46, 0x47, with no frame between
    // 0x43 and 0x45 for channel 4; channels 1 and 6 share 5000 and so share the byte 0x16.
    for (const char *body : {"01 CE 2A 41 16 34", "01 CE 2A 42 04 34", "01 CE 2A 43 2C 34", "01 CE 2A 45 DE 34",
                             "01 CE 2A 46 16 34", "01 CE 2A 47 FC 34"})
        expected << frameText(body);
    QCOMPARE(bench.fx->requestsHex(), expected);
    QCOMPARE(p->lastPass.skipped.size(), 1);
    QCOMPARE(p->lastPass.skipped.first().channel, 4);
    QCOMPARE(bench.fx->dialogs->lastText(), QStringLiteral("第4路相位值-2超出0到255，未发送相位校准命令！"));
    // The debug box holds only the dump of the last frame sent, followed by the closing text.
    QCOMPARE(p->debugText(), hexDump(rawFrame(test::hexBytes("01 CE 2A 47 FC 34")), DumpBlank::After)
                                 + QStringLiteral("校准结束"));
    // The first turn is left out of the check; every later turn must see Timer1 stopped.
    QVERIFY(!pollingAtTurn.mid(1).contains(true));
    QVERIFY(p->Timer1->isEnabled());
    QVERIFY(p->Command5->isEnabled());

    // The poll runs again after the pass.
    bench.fx->sim.clearLog();
    // After the pass the same 64-register read goes out on the next fire.
    p->Timer1->fire();
    QCOMPARE(bench.fx->requestsHex(), QStringList{frameText("01 03 00 00 00 40")});
}

QTEST_MAIN(TestDqada4)
#include "tst_dqada4.moc"
