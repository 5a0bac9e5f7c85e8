// The 24-channel collector panel DQAFI3 against the module simulator: its poll
// (frame, period, decoding and scaling, failures), the read/debug switch, every
// calibration button's frame, echo, dump and byte count, the typed channel and
// phase checks, and opening and closing it from the main window.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTreeWidget>
#include <QtTest>

#include "bus/bus.h"
#include "bus/frame.h"
#include "panels/collector/collectorpanel.h"
#include "panels/collector/registercollector.h"
#include "panels/common/calkit.h"
#include "panels/common/panelregistry.h"
#include "platform/windowgate.h"
#include "shell/frmcomm.h"
#include "bus/module1.h"
#include "support/collectorfixture.h"
#include "support/replies.h"
#include "support/simfixture.h"

using namespace xw;
using xw::collector::CollectorPanel;

namespace {

const QString kPoll = QStringLiteral("01 03 00 00 00 18 45 C0");


QStringList debugControls()
{
    return {"Comv", "comi", "Comfzjz", "comzbzj", "Command7", "FraOrder", "Command10"};
}

} // namespace

using xw::test::dumpOf;
using xw::test::replyOf;

// Each test gets a fresh simulator fixture with module 1 registered. Panels open with their poll
// timer stopped, and each test fires ticks itself. Cleanup closes every panel first and then
// destroys the fixture.
class TestDqafi3 : public QObject {
    Q_OBJECT

    std::unique_ptr<test::SimFixture> fx;

    // A fresh panel for the module at address 1, its poll timer stopped so the
    // test fires each tick itself.
    CollectorPanel *open()
    {
        // The registry builds the panel from the key "DQAFI3". The qobject_cast yields null if the
        // widget is not a CollectorPanel, so callers must QVERIFY the result before using it.
        auto *p = qobject_cast<CollectorPanel *>(PanelRegistry::instance().create("DQAFI3"));
        if (p)
            p->Timer1->setEnabled(false);
        return p;
    }

    // Returns null when no descendant has that object name. The loops over debugControls and the
    // button casts dereference the result directly, so each name must exist on the panel.
    QWidget *named(CollectorPanel *p, const QString &name)
    {
        return p->findChild<QWidget *>(name);
    }

private slots:
    void initTestCase()
    {
        test::prepareCollectorTests();
    }

    // Runs before every test. A fixture that fails to start aborts the test with its own error
    // text. Setting modAddress to "1" makes the panel address the module just added to the
    // simulator.
    void init()
    {
        fx = std::make_unique<test::SimFixture>();
        QVERIFY2(fx->start(), qPrintable(fx->error()));
        fx->sim.addModule(1);
        M1().modAddress = "1";
    }

    void cleanup()
    {
        test::closePanels();
        fx.reset();
    }

    void loadState()
    {
        // These differ from the 10000 design ranges, so the range checks below show that the panel
        // does not copy the module's Voltage and Current.
        M1().Voltage = 500;
        M1().Current = 5;
        CollectorPanel *p = open();
        QVERIFY(p);
        QCOMPARE(p->windowTitle(), QString("XW-QAFI3 12路/24路产品测试窗口"));
        // This panel keeps its design ranges.
        QCOMPARE(p->Text1_0->text(), QString("10000"));
        QCOMPARE(p->Text1_1->text(), QString("10000"));
        // Text3 holds 24 boxes, and both maps are looked up with keys from 1 to 24. Channel 24 is
        // therefore the last key, and the decoding rows use 1 for the first box.
        QCOMPARE(p->Text3.size(), 24);
        QCOMPARE(p->Text3Label.value(24)->text(), QString("24路:"));
        QVERIFY(named(p, "Text3_24"));
        // A fresh panel starts in read mode (Option2). The elapsed-time label starts at zero, the
        // channel entry at 1 and the phase entry at 20.
        QVERIFY(p->Option2->isChecked());
        QCOMPARE(p->Label20->text(), QString("0:00:00"));
        QCOMPARE(p->checkoutsendtxt->text(), QString("1"));
        QCOMPARE(p->Txt_Phase->text(), QString("20"));
        for (const QString &name : debugControls())
            QVERIFY2(!named(p, name)->isEnabled(), qPrintable(name));
        // The phase-angle button stays disabled in both modes; readDebugSwitch checks it again
        // after switching to debug.
        QVERIFY(!p->ComPhaseAngle->isEnabled());
    }

    void pollFrameAndPeriod()
    {
        // The registry is used directly instead of open(), so Timer1 keeps running and the poll
        // paces itself. The test waits up to 3 s for five requests.
        auto *p = qobject_cast<CollectorPanel *>(PanelRegistry::instance().create("DQAFI3"));
        QVERIFY(p);
        QCOMPARE(p->Timer1->interval(), 200);
        QVERIFY(p->Timer1->isRunning());
        QTRY_VERIFY_WITH_TIMEOUT(fx->sim.requests().size() >= 5, 3000);
        p->Timer1->setEnabled(false);
        const auto log = fx->sim.log();
        for (const auto &r : log)
            QCOMPARE(hexSpaced(r.bytes), kPoll);
        for (int i = 1; i < log.size(); ++i) {
            // The period is 200 ms, but the bound is 150 ms, which leaves 50 ms of slack for timer
            // precision.
            const qint64 gapMs = (log[i].atUs - log[i - 1].atUs) / 1000;
            // Never sooner than the period allows; a busy machine may make it later.
            QVERIFY2(gapMs >= 150, qPrintable(QString::number(gapMs)));
        }
        // LabTX can lag behind the request log while the last reply is still being handled, so
        // QTRY gives it time to catch up.
        QTRY_COMPARE(p->LabTX->text(), QString::number(log.size()));
        QCOMPARE(p->LabErr->text(), QString("0"));
    }

    // Box n shows register n-1 with bit 15 dropped. For example, 0x8123 becomes 0x0123, which is
    // 291, and 0xFFFF becomes 32767. The value is then multiplied by the range over 10000. Boxes
    // 1–12 use range0 and boxes 13–24 use range1, so 10000 shows the raw reading.
    void decoding_data()
    {
        QTest::addColumn<QString>("range0");
        QTest::addColumn<QString>("range1");
        QTest::addColumn<QList<int>>("boxes");
        QTest::addColumn<QStringList>("texts");
        // Registers: 0 = 0x8123, 1 = 12345, 11 = 0x7FFF, 12 = 0xFFFF, 13 = 12345, 23 = 1.
        QTest::newRow("design ranges show the raw reading")
            << "10000" << "10000" << QList<int>{1, 2, 3, 12, 13, 14, 24}
            << QStringList{"291", "12345", "0", "32767", "32767", "12345", "1"};
        // Box 1 is 291 × 5000 / 10000 = 145.5, and box 12 is 32767 × 0.5 = 16383.5. On the second
        // range, box 13 is 32767 × 20 / 10000 = 65.534, and box 24 is 1 × 20 / 10000 = 0.002.
        QTest::newRow("scaled by each group's range")
            << "5000" << "20" << QList<int>{1, 2, 12, 13, 14, 24}
            << QStringList{"145.5", "6172.5", "16383.5", "65.534", "24.69", "0.002"};
        QTest::newRow("a range without a number gives 0")
            << "10000" << "abc" << QList<int>{1, 12, 13, 14, 24}
            << QStringList{"291", "32767", "0", "0", "0"};
        // "2e4" is read with its exponent as 20000, so box 2 is 12345 × 2 = 24690. "1.5V" is read
        // as 1.5, so box 14 is 12345 × 1.5 / 10000 = 1.85175.
        QTest::newRow("leading number of a range")
            << "2e4" << "1.5V" << QList<int>{2, 14}
            << QStringList{"24690", "1.85175"};
    }
    void decoding()
    {
        QFETCH(QString, range0);
        QFETCH(QString, range1);
        QFETCH(QList<int>, boxes);
        QFETCH(QStringList, texts);
        // There are 24 registers from address 0, matching the count in kPoll.
        QList<std::uint16_t> regs(24, 0);
        regs[0] = 0x8123;
        regs[1] = 12345;
        regs[11] = 0x7FFF;
        regs[12] = 0xFFFF;
        regs[13] = 12345;
        regs[23] = 1;
        fx->sim.setRegisters(1, 0, regs);
        CollectorPanel *p = open();
        p->Text1_0->setText(range0);
        p->Text1_1->setText(range1);
        // fire() runs the whole exchange before it returns, so the checks that follow need no
        // waiting.
        p->Timer1->fire();
        QCOMPARE(fx->requestsHex(), QStringList{kPoll});
        for (int i = 0; i < boxes.size(); ++i)
            QCOMPARE(p->Text3.value(boxes[i])->text(), texts[i]);
        QCOMPARE(p->LabTX->text(), QString("1"));
        QCOMPARE(p->LabErr->text(), QString("0"));
        // A good tick leaves the debug box empty.
        QCOMPARE(p->Text4->toPlainText(), QString());
    }

    void failedPoll_data()
    {
        // A full reply to the 24-register poll is 3 + 48 + 2 = 53 bytes, so the long fault's one
        // extra byte gives the 54 of the row name.
        QTest::addColumn<int>("kind");
        QTest::newRow("short") << int(sim::Fault::Short);
        QTest::newRow("54 bytes") << int(sim::Fault::Long);
        QTest::newRow("missing") << int(sim::Fault::Silence);
        QTest::newRow("bad CRC") << int(sim::Fault::BadCrc);
    }
    void failedPoll()
    {
        QFETCH(int, kind);
        // The first good tick stores 291. The register then changes to 7, so a failed tick that
        // stored anything would show a different box text.
        fx->sim.setRegister(1, 0, 0x8123);
        CollectorPanel *p = open();
        p->Timer1->fire();
        QCOMPARE(p->Text3.value(1)->text(), QString("291"));

        fx->sim.setRegister(1, 0, 7);
        sim::Fault f;
        f.kind = sim::Fault::Kind(kind);
        // The short reply carries 20 of the 53 bytes. The long reply uses 1 as its extra byte.
        f.bytes = kind == sim::Fault::Short ? 20 : 1;
        fx->sim.pushFault(f);
        // The scale turns the 1 s reply limit into 200 ms.
        Bus::instance().setTimeScale(0.2); // the 1 s limit of a missing reply
        p->Timer1->fire();
        QCOMPARE(p->Text4->toPlainText(), QString("Error! 通讯错误 "));
        QCOMPARE(p->LabErr->text(), QString("1"));
        // LabTX stays at 1 because it counts only completed polls; LabErr takes the failure.
        QCOMPARE(p->LabTX->text(), QString("1"));
        QCOMPARE(p->Text3.value(1)->text(), QString("291")); // the boxes keep their texts

        // The next tick starts afresh.
        p->Timer1->fire();
        QCOMPARE(p->Text4->toPlainText(), QString());
        QCOMPARE(p->Text3.value(1)->text(), QString("7"));
        QCOMPARE(p->LabTX->text(), QString("2"));
        QCOMPARE(p->LabErr->text(), QString("1"));
    }

    // With the port closed nothing reaches the simulator, yet the tick still counts one failure
    // and writes the same error text as a bad reply.
    void closedPortCountsFailure()
    {
        CollectorPanel *p = open();
        Bus::instance().port().setPortOpen(false);
        p->Timer1->fire();
        QVERIFY(fx->sim.requests().isEmpty());
        QCOMPARE(p->Text4->toPlainText(), QString("Error! 通讯错误 "));
        QCOMPARE(p->LabErr->text(), QString("1"));
    }

    void readDebugSwitch()
    {
        fx->sim.setRegister(1, 0, 42);
        CollectorPanel *p = open();
        // The timer is enabled first so that switching to debug mode has a running poll to stop.
        p->Timer1->setEnabled(true);
        p->Timer1->fire();
        p->Option1->click();
        QVERIFY(!p->Timer1->isEnabled());
        QVERIFY(!p->Timer2->isEnabled());
        for (const QString &name : debugControls())
            QVERIFY2(named(p, name)->isEnabled(), qPrintable(name));
        // ComI12 is one of the channel buttons that only debug mode enables.
        QVERIFY(named(p, "ComI12")->isEnabled());
        QVERIFY(!p->ComPhaseAngle->isEnabled());
        // The last values and counters stay.
        QCOMPARE(p->Text3.value(1)->text(), QString("42"));
        QCOMPARE(p->LabTX->text(), QString("1"));

        // Switching back to read mode re-enables both timers and disables the debug controls
        // again, including the channel buttons such as ComV1.
        p->Option2->click();
        QVERIFY(p->Timer1->isEnabled());
        QVERIFY(p->Timer2->isEnabled());
        for (const QString &name : debugControls())
            QVERIFY2(!named(p, name)->isEnabled(), qPrintable(name));
        QVERIFY(!named(p, "ComV1")->isEnabled());
        // The re-enabled poll is stopped again so it does not tick on its own before cleanup.
        p->Timer1->setEnabled(false);
    }

    // The columns are the reply length the simulator returns, the expected request, the debug-box
    // text starting from "held" and the byte count starting from "7". The zero-point and phase
    // buttons replace the count, so a 38-byte reply leaves 38. The rated and single-channel
    // buttons add to it, so 7 + 38 = 45 and 7 + 5 = 12. In the Comfzjz row, the channel 24 from
    // the entry appears as 18 hex in the frame and as "24" after the arrow.
    void calibrationButtons_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("reply");
        QTest::addColumn<QString>("wire");
        QTest::addColumn<QString>("text4");
        QTest::addColumn<QString>("count");
        QTest::newRow("comi 零点调试1") << "comi" << 38 << "01 CE 0A 30 12 34 66 BA"
                                    << " 1 0A 30 =>" + dumpOf(38, false) << "38";
        QTest::newRow("Comv 零点调试2") << "Comv" << 38 << "01 CE 0A 31 12 34 37 7A"
                                    << " 1 CE 0A 31 =>" + dumpOf(38, false) << "38";
        QTest::newRow("comzbzj 额定值校正1") << "comzbzj" << 38 << "01 CE 1A 32 12 34 C3 BA"
                                        << " 1 1A 32 =>" + dumpOf(38, true) << "45";
        QTest::newRow("Command10 额定值校正2") << "Command10" << 38 << "01 CE 1A 33 12 34 92 7A"
                                          << " 1 1A 33 =>" + dumpOf(38, true) << "45";
        QTest::newRow("Comfzjz 单路校正") << "Comfzjz" << 5 << "01 CE 1A 18 12 34 E2 72"
                                      << " 1 1A  =>24" + dumpOf(5, true) << "12";
        // No echo: the dump goes after what the box held.
        QTest::newRow("Command7 置初始相位值") << "Command7" << 8 << "01 CE 1A 37 14 34 D0 1B"
                                         << "held" + dumpOf(8, false) << "8";
        // A longer reply is dumped up to its length and counted whole.
        QTest::newRow("comi, 40 bytes") << "comi" << 40 << "01 CE 0A 30 12 34 66 BA"
                                      << " 1 0A 30 =>" + dumpOf(38, false) << "40";
    }
    void calibrationButtons()
    {
        QFETCH(QString, button);
        QFETCH(int, reply);
        QFETCH(QString, wire);
        QFETCH(QString, text4);
        QFETCH(QString, count);
        fx->sim.setCeHandler(1, replyOf(reply), true);
        CollectorPanel *p = open();
        // The calibration buttons are only enabled in debug mode. The preset "held" and "7" show
        // whether a button overwrites or appends, and whether it replaces or adds.
        p->Option1->click();
        p->checkoutsendtxt->setText("24");
        p->Text4->setPlainText("held");
        p->Labfhzj->setText("7");
        // The cast is null if the named widget is not a push button.
        qobject_cast<QPushButton *>(named(p, button))->click();
        QCOMPARE(fx->requestsHex(), QStringList{wire});
        QCOMPARE(p->Text4->toPlainText(), text4);
        QCOMPARE(p->Labfhzj->text(), count);
        // Only the rated-value buttons ask first.
        const bool asks = button == "comzbzj" || button == "Command10";
        // With no answers queued, the confirmation lets the rated frames go out, as the wire check
        // above shows.
        QCOMPARE(fx->dialogs->shown.size(), asks ? 1 : 0);
        if (asks)
            QCOMPARE(fx->dialogs->lastText(), QString("你确定要校准额定值吗？按ENTER确认"));
    }

    void ratedRepliesAddUp()
    {
        fx->sim.setCeHandler(1, replyOf(38), true);
        CollectorPanel *p = open();
        p->Option1->click();
        p->comzbzj->click();
        p->comzbzj->click();
        // The result 76 = 38 + 38 shows that a fresh panel's count starts from zero and each rated
        // reply adds its length. Command6 then sets it back to 0.
        QCOMPARE(p->Labfhzj->text(), QString("76"));
        p->Command6->click();
        QCOMPARE(p->Labfhzj->text(), QString("0"));
    }

    void ratedCancelled()
    {
        CollectorPanel *p = open();
        p->Option1->click();
        p->Text4->setPlainText("held");
        p->Labfhzj->setText("9");
        // Two answers are queued, one for each rated button's confirmation.
        fx->dialogs->answers = {Dialogs::Answer::Cancel, Dialogs::Answer::Cancel};
        p->comzbzj->click();
        p->Command10->click();
        QCOMPARE(fx->dialogs->shown.size(), 2);
        QVERIFY(fx->sim.requests().isEmpty());
        // A cancelled confirmation sends nothing and leaves both the debug box and the count as
        // they were.
        QCOMPARE(p->Text4->toPlainText(), QString("held"));
        QCOMPARE(p->Labfhzj->text(), QString("9"));
    }

    // The collector calibration exchange stops when fewer than two bytes came:
    // the echo stays and the byte count keeps its value. Two bytes are
    // counted and dumped. Every calibration button of the template.
    void oneByteReplyLeavesEcho_data()
    {
        QTest::addColumn<QString>("panel");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("entry"); // checkoutsendtxt
        QTest::addColumn<int>("limitMs");
        QTest::addColumn<int>("reply");
        QTest::addColumn<QString>("text4"); // from "old"
        QTest::addColumn<QString>("count"); // from "9"
        // In the two-byte rows, comi and Command7 replace the 9 with 2, while comzbzj and the
        // DQAMU1 correction add the 2 to make 11. The adding buttons write each byte with a
        // leading space and the others with a trailing one. Command7 writes no echo, so a one-byte
        // reply leaves "old" untouched.
        QTest::newRow("comi 1") << "DQAFI3" << "comi" << "1" << 13000 << 1 << " 1 0A 30 =>" << "9";
        QTest::newRow("comi 2") << "DQAFI3" << "comi" << "1" << 13000 << 2 << " 1 0A 30 =>01 02 " << "2";
        QTest::newRow("Comv 1") << "DQAFI3" << "Comv" << "1" << 13000 << 1 << " 1 CE 0A 31 =>" << "9";
        QTest::newRow("comzbzj 1") << "DQAFI3" << "comzbzj" << "1" << 13000 << 1 << " 1 1A 32 =>" << "9";
        QTest::newRow("comzbzj 2") << "DQAFI3" << "comzbzj" << "1" << 13000 << 2 << " 1 1A 32 => 01 02" << "11";
        QTest::newRow("Command10 1") << "DQAFI3" << "Command10" << "1" << 13000 << 1 << " 1 1A 33 =>" << "9";
        QTest::newRow("Comfzjz 1") << "DQAFI3" << "Comfzjz" << "3" << 13000 << 1 << " 1 1A  =>3" << "9";
        QTest::newRow("Command7 1") << "DQAFI3" << "Command7" << "1" << 500 << 1 << "old" << "9";
        QTest::newRow("Command7 2") << "DQAFI3" << "Command7" << "1" << 500 << 2 << "old01 02 " << "2";
        QTest::newRow("DQADY3 comi 1") << "DQADY3" << "comi" << "1" << 10000 << 1 << " 1 0A 30 =>" << "9";
        QTest::newRow("DQAMU1 Comv 1") << "DQAMU1" << "Comv" << "1" << 13000 << 1 << " 1 CE 1A 34 =>" << "9";
        QTest::newRow("DQAMU1 correction 1") << "DQAMU1" << "Comfzjz" << "1" << 13000 << 1
                                             << " 1 1A  =>第1路返回:" << "9";
        QTest::newRow("DQAMU1 correction 2") << "DQAMU1" << "Comfzjz" << "1" << 13000 << 2
                                             << " 1 1A  =>第1路返回: 01 02" << "11";
    }
    void oneByteReplyLeavesEcho()
    {
        QFETCH(QString, panel);
        QFETCH(QString, button);
        QFETCH(QString, entry);
        QFETCH(int, limitMs);
        QFETCH(int, reply);
        QFETCH(QString, text4);
        QFETCH(QString, count);
        fx->sim.setCeHandler(1, replyOf(reply), true);
        // A short reply waits out the limit: no limit lasts much more than
        // half a second here.
        Bus::instance().setTimeScale(std::min(1.0, 600.0 / limitMs));
        // The panel comes from the row's registry key, so DQADY3 and DQAMU1 are covered as well.
        // QVERIFY confirms they are CollectorPanels too.
        auto *p = qobject_cast<CollectorPanel *>(PanelRegistry::instance().create(panel));
        QVERIFY(p);
        p->Timer1->setEnabled(false);
        p->Option1->click();
        p->checkoutsendtxt->setText(entry);
        p->Text4->setPlainText("old");
        p->Labfhzj->setText("9");
        p->findChild<QPushButton *>(button)->click();
        // Exactly one request means a short reply is not retried.
        QCOMPARE(fx->requestsHex().size(), 1);
        QCOMPARE(p->Text4->toPlainText(), text4);
        QCOMPARE(p->Labfhzj->text(), count);
    }

    void shortReplyDumpedWhole()
    {
        fx->sim.setCeHandler(1, replyOf(3), true);
        // The comi limit of 13000 ms times 0.02 gives a wait of 260 ms for the short reply.
        Bus::instance().setTimeScale(0.02);
        CollectorPanel *p = open();
        p->Option1->click();
        p->comi->click();
        // All three bytes are dumped, each followed by a space, and the count becomes the reply's
        // length, 3.
        QCOMPARE(p->Text4->toPlainText(), QString(" 1 0A 30 =>01 02 03 "));
        QCOMPARE(p->Labfhzj->text(), QString("3"));
    }

    // An empty wire means nothing may be sent. Channels 0 to 24 are accepted after rounding. 24.5
    // goes down to 24 while 24.6 goes up to 25, so a half does not round up here. Text that is not
    // a number gets its own message, separate from the range message.
    void channelEntry_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("wire"); // empty: nothing sent
        QTest::addColumn<QString>("message");
        QTest::newRow("24") << "24" << "01 CE 1A 18 12 34 E2 72" << "";
        QTest::newRow("24.5 rounds to 24") << "24.5" << "01 CE 1A 18 12 34 E2 72" << "";
        QTest::newRow("24.6 rounds to 25") << "24.6" << "" << channelRangeText(0, 24);
        QTest::newRow("25") << "25" << "" << channelRangeText(0, 24);
        QTest::newRow("30") << "30" << "" << channelRangeText(0, 24);
        QTest::newRow("0") << "0" << hexSpaced(channelCalibrateFrame(1, 0)) << "";
        QTest::newRow("0.4 rounds to 0") << "0.4" << hexSpaced(channelCalibrateFrame(1, 0)) << "";
        QTest::newRow("-1") << "-1" << "" << channelRangeText(0, 24);
        QTest::newRow("abc") << "abc" << "" << channelNotNumberText(0, 24);
    }
    void channelEntry()
    {
        QFETCH(QString, entry);
        QFETCH(QString, wire);
        QFETCH(QString, message);
        fx->sim.setCeHandler(1, replyOf(5), true);
        CollectorPanel *p = open();
        p->Option1->click();
        p->Text4->setPlainText("held");
        p->checkoutsendtxt->setText(entry);
        p->Comfzjz->click();
        if (wire.isEmpty()) {
            // A rejected entry sends nothing, leaves the debug box untouched and shows its message
            // in a dialog.
            QVERIFY(fx->sim.requests().isEmpty());
            QCOMPARE(p->Text4->toPlainText(), QString("held"));
            QCOMPARE(fx->dialogs->lastText(), message);
            QCOMPARE(fx->dialogs->shown.last().title, QString("提示"));
        } else {
            QCOMPARE(fx->requestsHex(), QStringList{wire});
            // The echo repeats the entry as typed, so "24.5" appears as 24.5 even though channel
            // 24 is sent.
            QCOMPARE(p->Text4->toPlainText(), " 1 1A  =>" + entry + dumpOf(5, true));
            QVERIFY(fx->dialogs->shown.isEmpty());
        }
    }

    void channelButtons()
    {
        fx->sim.setCeHandler(1, replyOf(5), true);
        CollectorPanel *p = open();
        p->Option1->click();
        // The voltage buttons write their own number into the entry, while the current buttons add
        // 12. ComV3 gives 3 and ComI1 gives 13, and Comfzjz then sends the frame for channel 13.
        qobject_cast<QPushButton *>(named(p, "ComV3"))->click();
        QCOMPARE(p->checkoutsendtxt->text(), QString("3"));
        qobject_cast<QPushButton *>(named(p, "ComI1"))->click();
        QCOMPARE(p->checkoutsendtxt->text(), QString("13"));
        p->Comfzjz->click();
        QCOMPARE(fx->requestsHex(), QStringList{hexSpaced(channelCalibrateFrame(1, 13))});
    }

    void phaseValueChecked()
    {
        CollectorPanel *p = open();
        p->Option1->click();
        // The phase entry accepts 0 to 255, so 256 is rejected before sending. A non-number gets a
        // different message.
        p->Txt_Phase->setText("256");
        p->Command7->click();
        QVERIFY(fx->sim.requests().isEmpty());
        QCOMPARE(fx->dialogs->lastText(), phaseRangeText(0, 255));
        p->Txt_Phase->setText("x");
        p->Command7->click();
        QVERIFY(fx->sim.requests().isEmpty());
        QCOMPARE(fx->dialogs->lastText(), phaseNotNumberText(0, 255));
    }

    void openedFromMainWindow()
    {
        frmComm *main = frmComm::instance();
        main->show();
        // A module row is added and the last row is selected, so Command4_Click opens the panel
        // for that row.
        main->addModuleRow(1, "QAFI31", 500, 5);
        main->LV_ItemClick(main->LV->topLevelItem(main->LV->topLevelItemCount() - 1));
        main->Command4_Click();
        CollectorPanel *panel = nullptr;
        // The panel is not returned by the click, so it is found as the visible CollectorPanel
        // among the top-level windows.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *c = qobject_cast<CollectorPanel *>(w); c && c->isVisible())
                panel = c;
        QVERIFY(panel);
        QCOMPARE(panel->objectName(), QString("DQAFI3"));
        QCOMPARE(panel->windowTitle(), QString("XW-QAFI3 12路/24路产品测试窗口"));
        QCOMPARE(M1().modAddress, QString("1"));
        // The main window stays disabled while the panel is open, and the panel opened this way
        // polls on its own.
        QVERIFY(!main->isEnabled());
        QVERIFY(panel->Timer1->isEnabled());
        QPointer<CollectorPanel> guard(panel);
        // Closing the panel re-enables the main window, stops the poll and schedules the panel's
        // deletion. Flushing deferred deletes then clears the QPointer.
        panel->close();
        QVERIFY(main->isEnabled());
        QVERIFY(!panel->Timer1->isEnabled());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!guard);
        // The main-window singleton is torn down so later tests start without it.
        frmComm::destroyInstance();
    }
};

QTEST_MAIN(TestDqafi3)
#include "tst_dqafi3.moc"
