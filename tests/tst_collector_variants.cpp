// The variants of the 24-channel collector panel against the module simulator:
// DQADY3 (two-block poll, signed D values, frequencies, read-lock port button),
// DQAMO3 (read only, total voltage, hidden boxes, range write) and DQAMU1
// (computed single-channel correction, group-2 preset), each with its caption,
// poll frames, decoded texts and own commands.
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QtTest>

#include "bus/bus.h"
#include "bus/frame.h"
#include "panels/collector/collectordescription.h"
#include "panels/collector/collectorpanel.h"
#include "panels/collector/registercollector.h"
#include "panels/common/calkit.h"
#include "panels/common/panelregistry.h"
#include "bus/module1.h"
#include "support/collectorfixture.h"
#include "support/replies.h"
#include "support/simfixture.h"

using namespace xw;
using namespace xw::collector;

namespace {

// The single poll request the DQAMO3 panel sends each tick, compared against the simulator's
// request log.
const QString kPoll24 = QStringLiteral("01 03 00 00 00 18 45 C0");
// The two DQADY3 poll requests, in the order each tick sends them: first the 21-register block at
// address 0, then the 13-register block at 0x24, the same blocks dqady3Poll loads into the
// simulator.
const QString kPollDy1 = QStringLiteral("01 03 00 00 00 15 84 05");
const QString kPollDy2 = QStringLiteral("01 03 00 24 00 0D C4 04");

} // namespace

using xw::test::dumpOf;
using xw::test::replyOf;

// Each test runs against a fresh simulator fixture with one collector module, and panels come from
// the panel registry by name, so only that name picks the variant under test.
class TestCollectorVariants : public QObject {
    Q_OBJECT

    std::unique_ptr<test::SimFixture> fx;

    // Returns null when the registry makes no panel or the panel is not a CollectorPanel; the
    // tests check for that with QVERIFY where it matters.
    CollectorPanel *open(const QString &name)
    {
        auto *p = qobject_cast<CollectorPanel *>(PanelRegistry::instance().create(name));
        // The poll timer is switched off so no tick arrives by itself; each test drives the poll
        // by calling fire() at the point it chooses.
        if (p)
            p->Timer1->setEnabled(false);
        return p;
    }

    static QPushButton *button(CollectorPanel *p, const QString &name)
    {
        // Looks the button up by object name, which also reaches buttons the panel does not expose
        // as members, such as ComV2 and ComI2.
        return p->findChild<QPushButton *>(name);
    }

private slots:
    void initTestCase()
    {
        test::prepareCollectorTests();
    }

    void init()
    {
        fx = std::make_unique<test::SimFixture>();
        // On failure the fixture's error text becomes the message, so a module that did not start
        // is reported at once.
        QVERIFY2(test::startCollectorModule(*fx), qPrintable(fx->error()));
    }

    void cleanup()
    {
        // Panels are closed while the fixture and its simulator still exist, and init builds a new
        // fixture, so no register values or faults carry over between tests.
        test::closePanels();
        fx.reset();
    }

    // --- every variant ---

    void captionsAndLoad_data()
    {
        // One row per variant; the captions, range labels and hint are compared character for
        // character, so any change to their text must be made here too.
        QTest::addColumn<QString>("panel");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("range0Label");
        QTest::addColumn<QString>("range1Label");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<int>("boxes");
        QTest::newRow("DQADY3") << "DQADY3" << "XW-QADY3 14路产品测试窗口" << "1-7路量程:" << "8-14路量程:"
                                << "请在文本框中输入实际量程(量程值详见产品标签)" << 35;
        QTest::newRow("DQAMO3") << "DQAMO3"
                                << "XW-QAMI2A/QALY2A/QAMO3A/QAFI2A 24路/10直流全隔离产品测试窗口"
                                << "电压量程:" << "1-24路电流量程:"
                                << "请在文本框中输入实际量程(量程值详见产品标签)" << 25;
        QTest::newRow("DQAMU1") << "DQAMU1" << "XW-QAMU1/QAMU2/QAMU3 24路全隔离直流产品测试窗口"
                                << "1-12路量程:" << "13-24路量程:"
                                << "注:量程参数请对照产品标签上的输入量程填入" << 24;
    }
    void captionsAndLoad()
    {
        QFETCH(QString, panel);
        QFETCH(QString, caption);
        QFETCH(QString, range0Label);
        QFETCH(QString, range1Label);
        QFETCH(QString, hint);
        QFETCH(int, boxes);
        CollectorPanel *p = open(panel);
        QVERIFY(p);
        QCOMPARE(p->objectName(), panel);
        QCOMPARE(p->windowTitle(), caption);
        QCOMPARE(p->rangeLabel0->text(), range0Label);
        QCOMPARE(p->rangeLabel1->text(), range1Label);
        QCOMPARE(p->hintLabel->text(), hint);
        // Text3 holds one box per displayed value; DQADY3's 35 are, as dqady3Poll shows, 14
        // channels, 7 frequencies and 14 D values.
        QCOMPARE(p->Text3.size(), boxes);
        // The variants take the ranges of the selected module.
        QCOMPARE(p->Text1_0->text(), QString("500"));
        QCOMPARE(p->Text1_1->text(), QString("5"));
        // A freshly loaded panel is in read mode, so every control listed by switchedControls
        // starts greyed.
        for (const QString &name : switchedControls())
            QVERIFY2(!p->control(name)->isEnabled(), qPrintable(name));
    }

    // --- DQADY3 ---

    void dqady3Poll()
    {
        // The expected texts fit a scale of reading × range / 10000: 0x8123 keeps 0x123 = 291
        // under the 10000 range; channel 8, in the second group, shows 12345 × 20000 / 10000 =
        // 24690; frequencies are divided by 100, so 5000 gives 50 and 4995 gives 49.95.
        QList<std::uint16_t> values(21, 0);
        values[0] = 0x8123;  // channel 1, top bit dropped
        values[7] = 12345;   // channel 8
        values[14] = 5000;   // frequency 1
        values[20] = 4995;   // frequency 7
        fx->sim.setRegisters(1, 0, values);
        // D values are read as signed 16-bit and printed with a sign and four decimals; D8 and D13
        // fall in the second group, so 0xFF38 = -200 becomes -400.0000 and 0x8000 = -32768 becomes
        // -65536.0000, while D1's 0xFFFF stays -1.0000.
        QList<std::uint16_t> d(13, 0);
        d[0] = 0xFFFF; // D1
        d[1] = 0x0001; // D2
        d[7] = 0xFF38; // D8
        d[12] = 0x8000; // D13
        fx->sim.setRegisters(1, 0x24, d);
        CollectorPanel *p = open("DQADY3");
        p->Text1_0->setText("10000");
        p->Text1_1->setText("20000");
        p->Timer1->fire();
        QCOMPARE(fx->requestsHex(), (QStringList{kPollDy1, kPollDy2}));
        QCOMPARE(p->Text3.value(1)->text(), QString("291"));
        QCOMPARE(p->Text3.value(8)->text(), QString("24690"));
        QCOMPARE(p->Text3.value(15)->text(), QString("50"));
        QCOMPARE(p->Text3.value(21)->text(), QString("49.95"));
        QCOMPARE(p->Text3.value(22)->text(), QString("-1.0000"));
        QCOMPARE(p->Text3.value(23)->text(), QString("+1.0000"));
        QCOMPARE(p->Text3.value(24)->text(), QString("+0.0000"));
        QCOMPARE(p->Text3.value(29)->text(), QString("-400.0000"));
        QCOMPARE(p->Text3.value(34)->text(), QString("-65536.0000"));
        QCOMPARE(p->Text3.value(35)->text(), QString()); // D14 has no register in the block
        // LabTX rises once for each block that got a good reply, so two good blocks give 2.
        QCOMPARE(p->LabTX->text(), QString("2"));
        QCOMPARE(p->LabErr->text(), QString("0"));
        QCOMPARE(p->Text4->toPlainText(), QString());
    }

    void dqady3BlockFailures_data()
    {
        // Each row breaks one of the two blocks, so every row ends with one good and one failed
        // exchange: LabTX 1 and LabErr 1.
        QTest::addColumn<bool>("firstFails");
        QTest::addColumn<int>("secondKind");
        QTest::addColumn<QString>("text4");
        QTest::addColumn<QString>("tx");
        QTest::addColumn<QString>("err");
        QTest::newRow("good first, missing second")
            << false << int(sim::Fault::Silence) << "Error! 通讯错误 " << "1" << "1";
        QTest::newRow("good first, short second")
            << false << int(sim::Fault::Short) << "Error! 通讯错误 " << "1" << "1";
        // The error text of the first request does not stay.
        QTest::newRow("missing first, good second")
            << true << int(sim::Fault::None) << "" << "1" << "1";
    }
    void dqady3BlockFailures()
    {
        QFETCH(bool, firstFails);
        QFETCH(int, secondKind);
        QFETCH(QString, text4);
        QFETCH(QString, tx);
        QFETCH(QString, err);
        fx->sim.setRegister(1, 0, 7);
        fx->sim.setRegister(1, 0x24, 0xFFFF);
        // Scales the bus's waits to a fifth, so the silent block times out quickly.
        Bus::instance().setTimeScale(0.2);
        // Faults are taken one per request in push order: the first applies to the block at
        // address 0, the second to the block at 0x24, and a default Fault leaves its request
        // answered normally.
        fx->sim.pushFault(firstFails ? sim::Fault::silence() : sim::Fault());
        sim::Fault second;
        second.kind = sim::Fault::Kind(secondKind);
        second.bytes = 10;
        fx->sim.pushFault(second);
        CollectorPanel *p = open("DQADY3");
        p->Text1_0->setText("10000");
        p->Timer1->fire();
        // Both requests are sent even when the first fails, so a failed block does not stop the
        // rest of the poll.
        QCOMPARE(fx->requestsHex(), (QStringList{kPollDy1, kPollDy2}));
        QCOMPARE(p->Text4->toPlainText(), text4);
        QCOMPARE(p->LabTX->text(), tx);
        QCOMPARE(p->LabErr->text(), err);
        // A failed block leaves its boxes empty while the other block's values still show: 7 in
        // box 1, or 0xFFFF as D1's -1.0000 in box 22.
        QCOMPARE(p->Text3.value(1)->text(), firstFails ? QString() : QString("7"));
        QCOMPARE(p->Text3.value(22)->text(), firstFails ? QString("-1.0000") : QString());
    }

    void dqady3FirstBlockExactly47()
    {
        // A longer first reply is waited out to the limit and fails.
        fx->sim.pushFault(sim::Fault::longReply(1));
        // A 21-register reply is 47 bytes (address, function, count, 42 data bytes, two CRC
        // bytes); the longer reply is waited out and counted as a failure, while the second block
        // still succeeds, giving LabTX 1 and LabErr 1.
        Bus::instance().setTimeScale(0.2);
        CollectorPanel *p = open("DQADY3");
        p->Timer1->fire();
        QCOMPARE(p->LabTX->text(), QString("1"));
        QCOMPARE(p->LabErr->text(), QString("1"));
        QCOMPARE(p->Text3.value(1)->text(), QString());
    }

    void dqady3Switch()
    {
        CollectorPanel *p = open("DQADY3");
        QVERIFY(p->Command4);
        QCOMPARE(p->Command4->text(), QString("关闭串口"));
        QVERIFY(!p->Command4->isEnabled()); // usable after the first return to read mode
        QVERIFY(!p->Comv->isEnabled());
        // Option1 enters debug mode and enables every switched control except Comv, which DQADY3
        // keeps greyed; Command4 stays greyed as well.
        p->Option1->click();
        for (const QString &name : switchedControls())
            QCOMPARE(p->control(name)->isEnabled(), name != "Comv");
        QVERIFY(!p->Command4->isEnabled());
        // Returning to read mode enables Command4 and greys the switched controls again.
        p->Option2->click();
        QVERIFY(p->Command4->isEnabled());
        for (const QString &name : switchedControls())
            QVERIFY2(!p->control(name)->isEnabled(), qPrintable(name));
    }

    void dqady3PortToggle()
    {
        CollectorPanel *p = open("DQADY3");
        p->Option1->click();
        p->Option2->click();
        // Option2 restarts the poll timer on its way back to read mode, so it is switched off
        // again to keep ticks under the test's control.
        p->Timer1->setEnabled(false);
        p->Command4->click();
        QVERIFY(!Bus::instance().port().portOpen());
        QCOMPARE(p->Command4->text(), QString("打开串口"));
        // While the port is closed the read switch stays greyed.
        QVERIFY(!p->Option2->isEnabled());
        // A poll while the port is closed counts two failures and goes on.
        p->Timer1->fire();
        // Nothing reaches the simulator while the port is closed; each of the two blocks counts as
        // a failure, so LabErr reads 2.
        QVERIFY(fx->sim.requests().isEmpty());
        QCOMPARE(p->LabErr->text(), QString("2"));
        p->Command4->click();
        QVERIFY(Bus::instance().port().portOpen());
        QCOMPARE(p->Command4->text(), QString("关闭串口"));
        QVERIFY(p->Option2->isEnabled());
        p->Timer1->fire();
        QCOMPARE(fx->requestsHex(), (QStringList{kPollDy1, kPollDy2}));
    }

    void ownCommands_data()
    {
        // Each row clicks one command in debug mode and checks the wire frame, the debug text and
        // Labfhzj, which starts at 7: comi, Command7 and Comv set it to the reply length, while
        // comzbzj, Command10 and Comfzjz add to it (7 + 21 = 28, 7 + 5 = 12).
        QTest::addColumn<QString>("panel");
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("reply");
        QTest::addColumn<QString>("wire");
        QTest::addColumn<QString>("text4");
        QTest::addColumn<QString>("count"); // Labfhzj starts at 7
        QTest::newRow("DQADY3 comi") << "DQADY3" << "comi" << 42 << "01 CE 0A 30 12 34 66 BA"
                                     << " 1 0A 30 =>" + dumpOf(42, false) << "42";
        // With a 44-byte reply to comi only 42 bytes appear in the dump, but the count shows all
        // 44.
        QTest::newRow("DQADY3 comi, 44 bytes") << "DQADY3" << "comi" << 44 << "01 CE 0A 30 12 34 66 BA"
                                               << " 1 0A 30 =>" + dumpOf(42, false) << "44";
        QTest::newRow("DQADY3 额定值校正1-7") << "DQADY3" << "comzbzj" << 21 << "01 CE 1A 32 12 34 C3 BA"
                                          << " 1 1A 32 =>" + dumpOf(21, true) << "28";
        QTest::newRow("DQADY3 额定值校正8-14") << "DQADY3" << "Command10" << 21 << "01 CE 1A 33 12 34 92 7A"
                                           << " 1 1A 33 =>" + dumpOf(21, true) << "28";
        // The channel 24 typed into checkoutsendtxt goes out as 0x18 and appears in the debug text
        // before the dump.
        QTest::newRow("DQADY3 单路校正") << "DQADY3" << "Comfzjz" << 5 << "01 CE 1A 18 12 34 E2 72"
                                      << " 1 1A  =>24" + dumpOf(5, true) << "12";
        // Command7 appends its dump to the text already in Text4 instead of replacing it.
        QTest::newRow("DQADY3 置初始相位值") << "DQADY3" << "Command7" << 8 << "01 CE 1A 37 14 34 D0 1B"
                                        << "held" + dumpOf(8, false) << "8";
        QTest::newRow("DQAMU1 comi") << "DQAMU1" << "comi" << 18 << "01 CE 0A 30 12 34 66 BA"
                                     << " 1 0A 30 =>" + dumpOf(18, false) << "18";
        QTest::newRow("DQAMU1 额定2置初值") << "DQAMU1" << "Comv" << 5 << "01 CE 1A 34 12 34 23 BB"
                                        << " 1 CE 1A 34 =>" + dumpOf(5, false) << "5";
        QTest::newRow("DQAMU1 额定值校正1") << "DQAMU1" << "comzbzj" << 18 << "01 CE 1A 32 12 34 C3 BA"
                                        << " 1 1A 32 =>" + dumpOf(18, true) << "25";
        QTest::newRow("DQAMU1 额定值校正2") << "DQAMU1" << "Command10" << 48 << "01 CE 1A 33 12 34 92 7A"
                                        << " 1 1A 33 =>" + dumpOf(48, true) << "55";
        // With Check_Phase ticked, channel 30 and value 300 typed by hand give the bytes 1E 01 2C,
        // as in the manual row of correctionBytes.
        QTest::newRow("DQAMU1 单路校正 manual") << "DQAMU1" << "Comfzjz" << 5 << "01 CE 1A 1E 01 2C 0F 49"
                                           << " 1 1A  =>第30路返回:" + dumpOf(5, true) << "12";
    }
    void ownCommands()
    {
        QFETCH(QString, panel);
        QFETCH(QString, button);
        QFETCH(int, reply);
        QFETCH(QString, wire);
        QFETCH(QString, text4);
        QFETCH(QString, count);
        // The simulator answers each CE request of module 1 with a reply of the row's length.
        fx->sim.setCeHandler(1, replyOf(reply), true);
        CollectorPanel *p = open(panel);
        // The own commands are enabled only in debug mode, so the panel is switched there before
        // the click.
        p->Option1->click();
        if (panel == "DQAMU1") {
            p->checkoutsendtxt->setText("30");
            p->Txt_Phase->setText("300");
            p->Check_Phase->setChecked(true);
        } else {
            p->checkoutsendtxt->setText("24");
        }
        // Text4 and Labfhzj are preset so each row shows whether the command replaces or extends
        // them.
        p->Text4->setPlainText("held");
        p->Labfhzj->setText("7");
        QPushButton *b = TestCollectorVariants::button(p, button);
        QVERIFY(b->isEnabled());
        b->click();
        QCOMPARE(fx->requestsHex(), QStringList{wire});
        QCOMPARE(p->Text4->toPlainText(), text4);
        QCOMPARE(p->Labfhzj->text(), count);
    }

    // --- DQAMO3 ---

    void dqamo3ReadOnlyAndPoll()
    {
        // The expected texts fit reading × range / 10000: 10000 of the 200 V range gives 200,
        // channel 1's 5000 of the 5 A range gives 2.5, and channel 20's 2000, top bit dropped,
        // gives 1 in box 21.
        QList<std::uint16_t> regs(24, 0);
        regs[0] = 10000;   // total voltage
        regs[1] = 5000;    // channel 1
        regs[20] = 0x8000 | 2000; // channel 20, top bit dropped
        regs[21] = 1234;   // read, not shown
        fx->sim.setRegisters(1, 0, regs);
        CollectorPanel *p = open("DQAMO3");
        // The load fills the voltage range from the selected module; the test then types its own
        // ranges.
        QCOMPARE(p->Text1_0->text(), QString("500"));
        p->Text1_0->setText("200");
        p->Text1_1->setText("5");
        // DQAMO3 is read only: both mode switches are greyed with read mode selected, while the
        // range write button stays usable.
        QVERIFY(!p->Option1->isEnabled());
        QVERIFY(!p->Option2->isEnabled());
        QVERIFY(p->Option2->isChecked());
        QVERIFY(p->Command5->isEnabled());
        QCOMPARE(p->Command5->text(), QString("量程写入"));
        QCOMPARE(p->rangeUnit0->text(), QString("V"));
        QCOMPARE(p->rangeUnit1->text(), QString("A"));
        QCOMPARE(p->comzbzj->text(), QString("额定值校正1-10"));
        QCOMPARE(p->Command10->text(), QString("额定值校正11-20"));
        // Before the first poll the total-voltage box and its caption are hidden.
        QVERIFY(p->Text3.value(1)->isHidden());
        QVERIFY(p->Text3Label.value(1)->isHidden());
        QCOMPARE(p->Text3Label.value(1)->text(), QString("总电压:"));
        QVERIFY(!p->Text3.value(22)->isHidden());

        p->Timer1->fire();
        QCOMPARE(fx->requestsHex(), QStringList{kPoll24});
        // The poll shows the total-voltage box and hides boxes 22 to 25, so from channel 21 on
        // nothing is displayed even though the register is read.
        QVERIFY(!p->Text3.value(1)->isHidden());
        QVERIFY(!p->Text3Label.value(1)->isHidden());
        for (int box = 22; box <= 25; ++box) {
            QVERIFY(p->Text3.value(box)->isHidden());
            QVERIFY(p->Text3Label.value(box)->isHidden());
        }
        QCOMPARE(p->Text3Label.value(22)->text(), QString("21路:"));
        QCOMPARE(p->Text3.value(1)->text(), QString("200"));
        QCOMPARE(p->Text3.value(2)->text(), QString("2.5"));
        QCOMPARE(p->Text3.value(21)->text(), QString("1"));
        QCOMPARE(p->Text3.value(22)->text(), QString());
        QCOMPARE(p->LabTX->text(), QString("1"));
        for (const QString &name : switchedControls())
            QVERIFY2(!p->control(name)->isEnabled(), qPrintable(name));
    }

    void dqamo3RangeWrite_data()
    {
        // Rows: a confirmed write, the same write for a power model to block 0x00F3, an unanswered
        // write, and a voltage of 65536 refused before anything is sent.
        QTest::addColumn<QString>("voltage");
        QTest::addColumn<QString>("current");
        QTest::addColumn<int>("upProduct");
        QTest::addColumn<bool>("silent");
        QTest::addColumn<QString>("wire"); // empty: nothing sent
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("newVoltage");
        QTest::addColumn<int>("newCurrent");
        QTest::newRow("confirmed") << "200" << "5" << 0 << false
                                   << "01 10 00 53 00 02 04 00 C8 00 05 F7 7B"
                                   << "模块配置成功!" << "成功!" << 200 << 5;
        QTest::newRow("power model block") << "200" << "5" << 1 << false
                                           << hexSpaced(writeMultipleFrame(1, 0x00F3, {200, 5}))
                                           << "模块配置成功!" << "成功!" << 200 << 5;
        // The shared ranges change only once the module has confirmed them.
        QTest::newRow("no reply") << "200" << "5" << 0 << true
                                  << "01 10 00 53 00 02 04 00 C8 00 05 F7 7B"
                                  << "模块配置失败!" << "失败!" << 500 << 5;
        QTest::newRow("too large") << "65536" << "5" << 0 << false << ""
                                   << "数据超范围，应小于65536!" << "失败!" << 500 << 5;
    }
    void dqamo3RangeWrite()
    {
        QFETCH(QString, voltage);
        QFETCH(QString, current);
        QFETCH(int, upProduct);
        QFETCH(bool, silent);
        QFETCH(QString, wire);
        QFETCH(QString, message);
        QFETCH(QString, title);
        QFETCH(int, newVoltage);
        QFETCH(int, newCurrent);
        // UPProduct picks the register block the range write goes to; ModuleSelected is checked
        // afterwards to still be 3.
        M1().UPProduct = upProduct;
        M1().ModuleSelected = 3;
        if (silent)
            fx->sim.pushFault(sim::Fault::silence());
        CollectorPanel *p = open("DQAMO3");
        p->Text1_0->setText(voltage);
        p->Text1_1->setText(current);
        p->Command5->click();
        // An empty wire column means the value was refused locally and no request went out.
        QCOMPARE(fx->requestsHex(), wire.isEmpty() ? QStringList() : QStringList{wire});
        QCOMPARE(fx->dialogs->lastText(), message);
        QCOMPARE(fx->dialogs->shown.last().title, title);
        // M1's voltage and current take the typed values only on a confirmed write; otherwise they
        // keep the 500 and 5 of the load.
        QCOMPARE(int(M1().Voltage), newVoltage);
        QCOMPARE(int(M1().Current), newCurrent);
        QCOMPARE(M1().ModuleSelected, 3); // unlike the options dialog
    }

    // --- DQAMU1 ---

    void dqamu1Switch()
    {
        // On DQAMU1, Comv has its own caption, and in debug mode every switched control but
        // Command7 is enabled.
        CollectorPanel *p = open("DQAMU1");
        QCOMPARE(p->Comv->text(), QString("额定2置初值"));
        QCOMPARE(p->Check_Phase->text(), QString("手动"));
        p->Option1->click();
        for (const QString &name : switchedControls())
            QCOMPARE(p->control(name)->isEnabled(), name != "Command7");
    }

    void correctionBytes_data()
    {
        // Most automatic rows send the difference between range and reading, rounded half to even:
        // 10000 - 9990 = 10 gives 00 0A, 10000 - 9000 = 1000 gives 03 E8, and a reading above the
        // range adds 24 to the channel code, so 2 becomes 1A. Manual rows send the typed value.
        // Automatic channels run 1 to 24, manual ones 0 to 48, and the value must fit 0 to 65535.
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("manual");
        QTest::addColumn<QString>("manualValue");
        QTest::addColumn<QString>("range");
        QTest::addColumn<QString>("reading");
        QTest::addColumn<QString>("bytes"); // empty: refused
        QTest::addColumn<QString>("refusal");
        QTest::newRow("auto low") << "2" << false << "" << "10000" << "9990" << "02 00 0A" << "";
        QTest::newRow("auto high") << "2" << false << "" << "10000" << "10010" << "1A 00 0A" << "";
        QTest::newRow("auto reference channel") << "5" << false << "" << "10000" << "1" << "05 00 00" << "";
        QTest::newRow("auto second group") << "14" << false << "" << "10000" << "9000" << "0E 03 E8" << "";
        // 10000 - 9999.5 = 0.5 rounds half to even down to 0.
        QTest::newRow("auto half rounds even") << "3" << false << "" << "10000" << "9999.5" << "03 00 00" << "";
        // 10000 - 9744.4 = 255.6 rounds to 256, which carries into the high byte as 01 00.
        QTest::newRow("auto low byte carries") << "3" << false << "" << "10000" << "9744.4" << "03 01 00" << "";
        QTest::newRow("manual") << "30" << true << "300" << "" << "" << "1E 01 2C" << "";
        QTest::newRow("manual 48") << "48" << true << "65535" << "" << "" << "30 FF FF" << "";
        QTest::newRow("auto 25") << "25" << false << "" << "10000" << "0" << "" << channelRangeText(1, 24);
        QTest::newRow("auto 0") << "0" << false << "" << "10000" << "0" << "" << channelRangeText(1, 24);
        QTest::newRow("manual 0") << "0" << true << "20" << "" << "" << "00 00 14" << "";
        QTest::newRow("manual 49") << "49" << true << "1" << "" << "" << "" << channelRangeText(0, 48);
        QTest::newRow("manual 48.6") << "48.6" << true << "1" << "" << "" << "" << channelRangeText(0, 48);
        QTest::newRow("manual negative") << "-1" << true << "1" << "" << "" << "" << channelRangeText(0, 48);
        QTest::newRow("channel text") << "x" << false << "" << "10000" << "0" << "" << channelNotNumberText(1, 24);
        QTest::newRow("correction too large") << "30" << true << "65536" << "" << "" << "" << correctionRangeText();
        QTest::newRow("negative correction") << "30" << true << "-1" << "" << "" << "" << correctionRangeText();
        QTest::newRow("correction text") << "30" << true << "abc" << "" << "" << "" << correctionNotNumberText();
        // A range of 100000 with reading 0 gives a correction of 100000, above 65535, so it is
        // refused.
        QTest::newRow("auto correction too large") << "2" << false << "" << "100000" << "0" << "" << correctionRangeText();
    }
    void correctionBytes()
    {
        QFETCH(QString, entry);
        QFETCH(bool, manual);
        QFETCH(QString, manualValue);
        QFETCH(QString, range);
        QFETCH(QString, reading);
        QFETCH(QString, bytes);
        QFETCH(QString, refusal);
        CorrectionRequest r;
        r.entry = entry;
        r.manual = manual;
        r.manualValue = manualValue;
        r.range0 = range;
        r.range1 = range;
        // Both ranges get the same value, and the reading ignores its channel argument, so each
        // row sees one reading whatever channel it names.
        r.reading = [reading](int) { return reading; };
        QString why;
        // On refusal the result is empty and why holds the text the panel shows in its dialog; on
        // success the code, high and low bytes are compared as hex.
        const auto b = channelCorrection(r, &why);
        if (bytes.isEmpty()) {
            QVERIFY(!b);
            QCOMPARE(why, refusal);
        } else {
            QVERIFY(b);
            QByteArray got;
            got.append(char(b->code));
            got.append(char(b->high));
            got.append(char(b->low));
            QCOMPARE(hexSpaced(got), bytes);
        }
    }

    void dqamu1AutomaticFromPoll()
    {
        // Every register reads 10000, the typed range, except channel 2 just below it and channel
        // 14 just above, so both corrections are 10.
        QList<std::uint16_t> regs(24, 10000);
        regs[1] = 9990;   // channel 2
        regs[13] = 10010; // channel 14
        fx->sim.setRegisters(1, 0, regs);
        fx->sim.setCeHandler(1, replyOf(5), true);
        CollectorPanel *p = open("DQAMU1");
        p->Text1_0->setText("10000");
        p->Text1_1->setText("10000");
        p->Timer1->fire();
        p->Option1->click();
        // The log is cleared after the poll so that only the two correction frames are compared.
        fx->sim.clearLog();
        // After the ComV2 click the correction goes to channel 2, after ComI2 to channel 14, as
        // the expected frames show; channel 14's reading above the range sends code 14 + 24.
        button(p, "ComV2")->click();
        p->Comfzjz->click();
        button(p, "ComI2")->click();
        p->Comfzjz->click();
        QCOMPARE(fx->requestsHex(), (QStringList{"01 CE 1A 02 00 0A 4E C5",
                                                 hexSpaced(calibrationFrame(1, 0x1A, 14 + 24, 0, 10))}));
        // Text4 shows only the second reply, while Labfhzj adds both 5-byte replies to reach 10.
        QCOMPARE(p->Text4->toPlainText(), " 1 1A  =>第14路返回:" + dumpOf(5, true));
        QCOMPARE(p->Labfhzj->text(), QString("10"));
    }

    void dqamu1Refusal()
    {
        CollectorPanel *p = open("DQAMU1");
        p->Option1->click();
        // Channel 25 is outside the automatic range of 1 to 24, so the click sends nothing, leaves
        // Text4 as it was and shows the refusal in a dialog.
        p->checkoutsendtxt->setText("25");
        p->Text4->setPlainText("held");
        p->Comfzjz->click();
        QVERIFY(fx->sim.requests().isEmpty());
        QCOMPARE(p->Text4->toPlainText(), QString("held"));
        QCOMPARE(fx->dialogs->lastText(), channelRangeText(1, 24));
        QCOMPARE(fx->dialogs->shown.last().title, QString("提示"));
    }
};

// QTEST_MAIN creates the application object and runs each private slot of the class as a test.
QTEST_MAIN(TestCollectorVariants)
#include "tst_collector_variants.moc"
