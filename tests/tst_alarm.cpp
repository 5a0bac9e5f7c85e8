// The alarm and relay-control panels DQABY8 and DQAFI6 against the
// simulator: their polls (frames, decoding, status label, red marks and
// their reset), the setting frames' single and group writes with their
// limits, the relay commands, the energy clear, the calibration commands and
// the automatic calibration run, DQAFI6's all-relays write, module commands
// and AD reset, and opening both from the main window.
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>
#include <atomic>
#include <memory>

#include "bus/bus.h"
#include "bus/frame.h"
#include "bus/module1.h"
#include "panels/common/calkit.h"
#include "panels/common/outofsight.h"
#include "panels/common/textcolour.h"
#include "panels/special/alarmpanel.h"
#include "shell/frmcomm.h"
#include "sim/alarm.h"
#include "support/collectorfixture.h"
#include "support/replies.h"
#include "support/shellfixture.h"
#include "support/simfixture.h"
#include "support/specialfixture.h"

using namespace xw;
using xw::special::AlarmPanel;

namespace {

// The frame with its CRC, as text.
QString withCrc(const QString &body)
{
    // Turns the spaced hex body into bytes, adds the CRC through rawFrame and prints the result
    // back in spaced form. Expected frames then have the same text form as fx->requestsHex(), so
    // whole request lists can be compared with QCOMPARE.
    return hexSpaced(rawFrame(test::hexBytes(body)));
}

// Compares the widget's text colour with pure red exactly, so any other shade counts as not red.
// It is used for the "X" marks and for the status label.
bool isRed(const QWidget *w)
{
    return textColour(w) == QColor(Qt::red);
}

// The nine requests one DQABY8 poll tick must send, in this order. tick() results are compared
// with this list exactly, so a reordered or skipped read fails. qaby8PollFailures queues its
// faults against these positions.
const QStringList kPoll8 = {withCrc("01 03 00 00 00 1A"), withCrc("01 03 00 1A 00 18"),
                            withCrc("01 03 00 32 00 18"), withCrc("01 03 01 33 00 07"),
                            withCrc("01 03 01 41 00 07"), withCrc("01 03 01 3A 00 07"),
                            withCrc("01 03 01 2A 00 01"), withCrc("01 03 01 2B 00 01"),
                            withCrc("01 03 01 2C 00 07")};
// The six requests one DQAFI6 poll tick sends. qafi6RelayAndModuleCommands expects a pending AD
// reset to come after all six.
const QStringList kPoll24 = {withCrc("01 03 00 00 00 18"), withCrc("01 03 00 64 00 18"),
                             withCrc("01 03 00 7C 00 18"), withCrc("01 03 00 94 00 18"),
                             withCrc("01 03 00 18 00 02"), withCrc("01 03 00 61 00 01")};

} // namespace

// Each slot gets a new simulator from init() and has its panels closed in cleanup(). The helpers
// below clear the simulator log first, so every returned request list belongs to one action only.
class TestAlarm : public QObject {
    Q_OBJECT

    std::unique_ptr<test::SimFixture> fx;

    // Puts a seven-relay alarm module at address 1 into the simulator and opens DQABY8 on it.
    // autoReading, when given, lets a test choose the reading returned for each channel index
    // during the automatic calibration run.
    AlarmPanel *open8(std::function<std::uint16_t(int)> autoReading = {})
    {
        sim::addAlarmModule7(fx->sim, 1, std::move(autoReading));
        return test::createPanel<AlarmPanel>(QStringLiteral("DQABY8"));
    }

    // Same as open8 for the 24-channel module and the DQAFI6 panel, with no reading callback.
    AlarmPanel *open24()
    {
        sim::addAlarmModule24(fx->sim, 1);
        return test::createPanel<AlarmPanel>(QStringLiteral("DQAFI6"));
    }

    // Fires Timer1 directly instead of waiting for its 200 ms interval. The checks that follow
    // read the boxes at once, so they expect the whole poll to be finished when fire() returns.
    QStringList tick(AlarmPanel *p)
    {
        fx->sim.clearLog();
        p->Timer1->fire();
        return fx->requestsHex();
    }

    // Enables the button first because many buttons are off in the current mode (qaby8Load shows
    // comi, Comv and comzbzj disabled after loading). The click therefore always reaches its
    // handler, and the tests check the handler's own refusals rather than the button state.
    QStringList click(AlarmPanel *p, const QString &button)
    {
        fx->sim.clearLog();
        p->button(button)->setEnabled(true);
        p->button(button)->click();
        return fx->requestsHex();
    }

private slots:
    // Shared preparation for every special-panel test, run once before the first slot.
    void initTestCase() { test::prepareSpecialTests(); }

    // Sets M1 to address "1", 250 and 5; qaby8Load reads these back as Text1[0], Text10 and
    // Text11. The scale shortens every bus time limit to a fifth, which also sets the 13 s wait in
    // the one-byte reply test.
    void init()
    {
        fx = std::make_unique<test::SimFixture>();
        QVERIFY2(fx->start(), qPrintable(fx->error()));
        M1().modAddress = QStringLiteral("1");
        M1().Voltage = 250;
        M1().Current = 5;
        // Limits short enough for the failures, long enough for a busy machine.
        Bus::instance().setTimeScale(0.2);
    }

    // Panels are closed before the bus check, so a request still waiting from a panel fails the
    // test here instead of reaching a destroyed simulator.
    void cleanup()
    {
        test::closePanels();
        QVERIFY(test::busSettled());
        fx.reset();
    }

    // --- DQABY8 ---

    void qaby8Load()
    {
        // No module is put into the simulator here. Only the state straight after creation and the
        // mode switches are checked, and no tick is fired.
        auto *p = qobject_cast<AlarmPanel *>(PanelRegistry::instance().create("DQABY8"));
        QVERIFY(p);
        QCOMPARE(p->windowTitle(), QStringLiteral("XW-QABY8 6路采集报警控制模块测试-Tarvex测试软件"));
        QVERIFY(p->Timer1->isEnabled());
        QCOMPARE(p->Timer1->interval(), 200);
        // Option2 is reading mode: it is checked on load, and with it Timer1 runs every 200 ms.
        QVERIFY(p->Option2->isChecked());
        QCOMPARE(p->Text1.value(0)->text(), QStringLiteral("250"));
        QCOMPARE(p->Text10->text(), QStringLiteral("250"));
        QCOMPARE(p->Text11->text(), QStringLiteral("5"));
        // On load the label reads "通讯正常" without the "!" that a good poll writes (see
        // qaby8PollDecoding).
        QCOMPARE(p->Label3_5->text(), QStringLiteral("通讯正常"));
        for (const char *n : {"comi", "Comv", "comzbzj"})
            QVERIFY2(!p->button(n)->isEnabled(), n);
        for (const char *n : {"Frame1", "Frame6_0", "Frame6_1"})
            QVERIFY2(!p->frame(n)->isEnabled(), n);
        for (const char *n : {"Comfzjz", "Command15", "Command16", "Command20", "Command10", "Cmd2",
                              "Command19", "Command22"})
            QVERIFY2(p->button(n)->isEnabled(), n);
        QVERIFY(p->frame("Frame6_2")->isEnabled());
        // Option1 switches the thirteen on and stops the poll; Option2 the reverse.
        p->Option1->setChecked(true);
        QVERIFY(!p->Timer1->isEnabled());
        QVERIFY(p->button("comi")->isEnabled() && p->frame("Frame1")->isEnabled());
        p->Option2->setChecked(true);
        QVERIFY(p->Timer1->isEnabled());
        // Going back to Option2 does not restore the load state. Comfzjz and Frame6_2, which were
        // on after loading, stay off, while Command19 and Command22 stay on.
        QVERIFY(!p->button("Comfzjz")->isEnabled() && !p->frame("Frame6_2")->isEnabled());
        QVERIFY(p->button("Command19")->isEnabled() && p->button("Command22")->isEnabled());
        // Settings mode: setting controls on, calibration buttons as they were.
        p->Option3->setChecked(true);
        QVERIFY(!p->Timer1->isEnabled());
        QVERIFY(p->frame("Frame6_2")->isEnabled() && p->button("Cmd2")->isEnabled());
        QVERIFY(!p->button("comi")->isEnabled());
        // The debug frames lie behind the front frame, in the tab order.
        p->show();
        // Checked only after show(), since whether a widget is hidden behind the front frame
        // depends on the laid-out geometry. Text4 stays hidden but can still be reached with Tab.
        QVERIFY(isOutOfSight(p->Frame7) && isOutOfSight(p->Text4) && isOutOfSight(p->button("Command19")));
        QVERIFY(!isOutOfSight(p->Text3.value(0)) && !isOutOfSight(p->button("Command15")));
        QVERIFY(p->Text4->focusPolicy() & Qt::TabFocus);
    }

    // reg is the simulator register, raw its value, text10 the voltage range box, and box the
    // Text3 index read back. Worked values: 5000 gives 50.00 (divided by 100). A voltage of 10000
    // with range 400 gives 400.0000 (raw*400/10000). A current of 10000 with 5 gives 5.0000. An
    // active power of 10000 gives 10000*400*5/10000 = 2000. A power factor of 0x8064 drops bit 15
    // and leaves 100/10000 = 0.0100. An empty range makes the voltage 0.
    void qaby8PollDecoding_data()
    {
        QTest::addColumn<int>("reg");
        QTest::addColumn<int>("raw");
        QTest::addColumn<QString>("text10");
        QTest::addColumn<int>("box");
        QTest::addColumn<QString>("text");
        QTest::newRow("frequency") << 0 << 5000 << "400" << 0 << "50.00";
        QTest::newRow("voltage") << 1 << 10000 << "400" << 1 << "400.0000";
        QTest::newRow("current of channel 1") << 2 << 10000 << "400" << 2 << "5.0000";
        QTest::newRow("active power") << 8 << 10000 << "400" << 8 << "2000.0000";
        QTest::newRow("power factor, bit 15 dropped") << 14 << 0x8064 << "400" << 14 << "0.0100";
        QTest::newRow("reactive power 6") << 25 << 2 << "400" << 25 << "0.4000";
        QTest::newRow("empty voltage range") << 1 << 10000 << "" << 1 << "0.0000";
        QTest::newRow("current ignores Text10") << 2 << 10000 << "" << 2 << "5.0000";
        // Bit 15 is dropped here too: 0x8065 shows as 101. The register is the last of the seven
        // read from 0x0133, so it lands in the last of boxes 50-56.
        QTest::newRow("threshold 1 of relay 7") << 0x0139 << 0x8065 << "400" << 56 << "101";
        QTest::newRow("function code of relay 1") << 0x0141 << 3 << "400" << 57 << "3";
        QTest::newRow("threshold 2 of relay 1") << 0x013A << 66 << "400" << 64 << "66";
        QTest::newRow("alarm parameter of relay 7") << 0x0132 << 17 << "400" << 77 << "17";
    }
    // Each row changes one register and runs one tick. The request list must not change with the
    // values, and the label must show the good-read text with "!".
    void qaby8PollDecoding()
    {
        QFETCH(int, reg);
        QFETCH(int, raw);
        QFETCH(QString, text10);
        QFETCH(int, box);
        QFETCH(QString, text);
        AlarmPanel *p = open8();
        fx->sim.setRegister(1, reg, std::uint16_t(raw));
        p->Text10->setText(text10);
        p->Text11->setText(QStringLiteral("5"));
        QCOMPARE(tick(p), kPoll8);
        QCOMPARE(p->Text3.value(box)->text(), text);
        QCOMPARE(p->Label3_5->text(), QStringLiteral("通讯正常!"));
    }

    // Energies combine two registers: (high with bit 15 dropped)*65536 + low, divided by 1000.
    // 0x8000,1000 gives 0+1000 = 1.0000, and 2560,0 gives 167772160/1000 = 167772.16. The delay
    // and hysteresis registers keep bit 15: 0x8001 shows as 32769, and 0xFFFF shows as 65535.
    void qaby8Energies()
    {
        AlarmPanel *p = open8();
        fx->sim.setRegisters(1, 0x001A, {0x8000, 1000});   // forward active 1
        fx->sim.setRegisters(1, 0x0048, {2560, 0});        // reverse reactive 6
        fx->sim.setRegisters(1, 0x012A, {0x8001, 0xFFFF}); // delay and hysteresis whole
        tick(p);
        QCOMPARE(p->Text3.value(26)->text(), QStringLiteral("1.0000"));
        QCOMPARE(p->Text3.value(49)->text(), QStringLiteral("167772.1600"));
        QCOMPARE(p->Text12->text(), QStringLiteral("32769"));
        QCOMPARE(p->Text13->text(), QStringLiteral("65535"));
    }

    // A zero-delay timer can only run once the tick hands control to the event loop, which it does
    // while waiting for the first reply. The mode switch therefore lands between the first and
    // second reads.
    void qaby8DebugModeDuringTick()
    {
        AlarmPanel *p = open8();
        // Debug mode chosen while the first read waits: no further read goes out.
        QTimer::singleShot(0, p, [p] { p->Option1->setChecked(true); });
        QCOMPARE(tick(p), QStringList{kPoll8.first()});
        QVERIFY(!p->Timer1->isEnabled());
    }

    void qaby8PollFailures()
    {
        AlarmPanel *p = open8();
        tick(p);
        const QString freq = p->Text3.value(0)->text();
        // Step 1 short: status error, the reactive powers blanked; step 2 good
        // sets the status back. Step 4 short: its boxes "X" in red. Step 7 fails:
        // Text12 keeps what was typed.
        p->Text12->setText(QStringLiteral("typed"));
        // The queued faults are used one per request of the next tick, in kPoll8 order. An empty
        // Fault() lets that request pass normally.
        fx->sim.pushFault(sim::Fault::shortReply(56));
        fx->sim.pushFault(sim::Fault());
        fx->sim.pushFault(sim::Fault());
        fx->sim.pushFault(sim::Fault::shortReply(18));
        fx->sim.pushFault(sim::Fault());
        fx->sim.pushFault(sim::Fault());
        fx->sim.pushFault(sim::Fault::silence());
        // All nine reads still go out even though steps 1, 4 and 7 fail.
        QCOMPARE(tick(p).size(), 9);
        // The frequency box keeps its earlier value when step 1 fails, while the reactive powers
        // in boxes 20-25 are blanked to a single space.
        QCOMPARE(p->Text3.value(0)->text(), freq);
        for (int b = 20; b <= 25; ++b)
            QCOMPARE(p->Text3.value(b)->text(), QStringLiteral(" "));
        QCOMPARE(p->Label3_5->text(), QStringLiteral("通讯正常!"));
        for (int b = 50; b <= 56; ++b) {
            QCOMPARE(p->Text3.value(b)->text(), QStringLiteral("X"));
            QVERIFY(isRed(p->Text3.value(b)));
        }
        QCOMPARE(p->Text12->text(), QStringLiteral("typed"));
        // Only blocks 1 to 3 report a failure in the label.
        fx->sim.pushFault(sim::Fault());
        fx->sim.pushFault(sim::Fault::silence());
        tick(p);
        QCOMPARE(p->Label3_5->text(), QStringLiteral("通讯正常!"));
        QCOMPARE(p->Text3.value(32)->text(), QStringLiteral(" "));
        // With a standing fault every read fails, so the last of steps 1-3 fails too, and the
        // label turns to the error text in red.
        fx->sim.setStandingFault(1, sim::Fault::silence());
        tick(p);
        QCOMPARE(p->Label3_5->text(), QStringLiteral("通讯错误!"));
        QVERIFY(isRed(p->Label3_5));
        // std::nullopt removes the standing fault so that the next tick gets replies again.
        fx->sim.setStandingFault(1, std::nullopt);
        // The next good read writes the numbers and turns them black again.
        tick(p);
        // The good read clears the red on both the marked boxes and the status label.
        QCOMPARE(p->Text3.value(50)->text(), QStringLiteral("101"));
        QVERIFY(!isRed(p->Text3.value(50)));
        QVERIFY(!isRed(p->Label3_5));
    }

    // frame empty means no request may be sent, and message empty means no dialog. The threshold
    // passes at 634 and is refused at 635. 634 goes out as 02 7A, and 20 as 00 14 in each of the
    // three group registers.
    void qaby8SettingWrites_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("valueBox");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("numberBox");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("frame");   // empty: nothing sent
        QTest::addColumn<QString>("message"); // empty: none
        // The message names the values the panel takes (below 635).
        const QString th = QStringLiteral("写入的报警阀值不正确,请重新输入!阀值范围为0-634!");
        const QString fn = QStringLiteral("写入的功能代码不正确,请重新输入!功能代码范围为0-4!");
        QTest::newRow("threshold 1, relay 3") << "Command1" << "Text1_1" << "634" << "Text2" << "3"
                                              << withCrc("01 06 01 35 02 7A") << "";
        QTest::newRow("threshold 1 at the limit") << "Command1" << "Text1_1" << "635" << "Text2" << "3" << "" << th;
        QTest::newRow("relay 8 addresses nothing") << "Command1" << "Text1_1" << "10" << "Text2" << "8" << ""
                                                   << "继电器路号应为1到7之间的整数！";
        // 7.5 is rounded before the range check, so it becomes 8 and gets the relay-number
        // message.
        QTest::newRow("relay 7.5 rounds to 8") << "Command12" << "Text1_3" << "10" << "Text6" << "7.5" << ""
                                               << "继电器路号应为1到7之间的整数！";
        QTest::newRow("threshold 2, relays 1-3") << "Command11" << "Text1_3" << "20" << "Text6" << "1"
                                                 << withCrc("01 10 01 3A 00 03 06 00 14 00 14 00 14") << "";
        QTest::newRow("threshold 2 group refused") << "Command9" << "Text1_3" << "700" << "Text6" << "1" << "" << th;
        QTest::newRow("function codes 4-7") << "Command5" << "Text1_2" << "4" << "Text5" << "1"
                                            << withCrc("01 10 01 44 00 04 08 00 04 00 04 00 04 00 04") << "";
        QTest::newRow("function code 5") << "Command5" << "Text1_2" << "5" << "Text5" << "1" << "" << fn;
        QTest::newRow("function code single") << "Command7" << "Text1_2" << "2" << "Text5" << "7"
                                              << withCrc("01 06 01 47 00 02") << "";
        QTest::newRow("alarm parameter, relay 2") << "Command17" << "Text1_4" << "12" << "Text14" << "2"
                                                  << withCrc("01 06 01 2D 00 0C") << "";
        QTest::newRow("alarm parameter 4-7 refused") << "Command21" << "Text1_4" << "700" << "Text14" << "1" << "" << th;
        // "1O" uses a letter O, so it is not a number and is refused with the threshold message,
        // not a format message.
        QTest::newRow("not a number") << "Command18" << "Text1_4" << "1O" << "Text14" << "1" << "" << th;
    }
    // Option3 (settings mode) is chosen first. The debug box is set to "x" so the test can tell an
    // appended reply from a replaced one.
    void qaby8SettingWrites()
    {
        QFETCH(QString, button);
        QFETCH(QString, valueBox);
        QFETCH(QString, value);
        QFETCH(QString, numberBox);
        QFETCH(QString, number);
        QFETCH(QString, frame);
        QFETCH(QString, message);
        AlarmPanel *p = open8();
        p->Option3->setChecked(true);
        p->box(valueBox)->setText(value);
        p->box(numberBox)->setText(number);
        p->setDebugText(QStringLiteral("x"));
        QCOMPARE(click(p, button), frame.isEmpty() ? QStringList() : QStringList{frame});
        // lastText() is compared with the empty message as well, so an unexpected dialog fails the
        // row.
        QCOMPARE(fx->dialogs->lastText(), message);
        if (message.startsWith(QStringLiteral("写入的"))) {
            QCOMPARE(fx->dialogs->shown.last().icon, Dialogs::Icon::Warning);
            QCOMPARE(fx->dialogs->shown.last().buttons, Dialogs::Buttons::OkCancel);
        }
        if (!frame.isEmpty()) {
            // The reply is appended to the box; the byte count is left alone.
            QCOMPARE(p->debugText(), QStringLiteral("x") + hexDump(fx->sim.answerFor(test::hexBytes(frame)),
                                                                  DumpBlank::After));
            QCOMPARE(p->Labfhzj->text(), QStringLiteral("0"));
        }
        // Writes and group refusals return the panel to reading; other refusals change nothing.
        const bool back = !frame.isEmpty() || (message.startsWith(QStringLiteral("写入的")) && button != "Command1");
        QCOMPARE(p->Option2->isChecked(), back);
        QCOMPARE(p->Timer1->isEnabled(), back);
    }

    // echo is the text the panel writes before the reply dump. It is empty for the hysteresis row,
    // where only the dump is expected.
    void qaby8RelayCommands_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("boxName");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("frame");
        QTest::addColumn<QString>("echo");
        QTest::newRow("close relay 7") << "Command15" << "Text7" << "7" << withCrc("01 06 01 4E FF 00") << " 1 FF 00 =>";
        QTest::newRow("open relay 1") << "Command16" << "Text7" << "1" << withCrc("01 06 01 48 00 00") << " 1 00 00 =>";
        // 300 goes out as 01 2C, written to the same register as the relay 1 commands.
        QTest::newRow("timed close") << "Command20" << "Txtbjys" << "300" << withCrc("01 06 01 48 01 2C") << " 1 06 01 =>";
        QTest::newRow("alarm delay") << "Command10" << "Text12" << "200" << withCrc("01 06 01 2A 00 C8") << " 1 01 2A =>";
        QTest::newRow("hysteresis") << "Cmd2" << "Text13" << "10" << withCrc("01 06 01 2B 00 0A") << "";
        // 256 is refused, so the hysteresis must fit in one byte: 10 is sent as 00 0A.
        QTest::newRow("hysteresis 256") << "Cmd2" << "Text13" << "256" << "" << "";
        QTest::newRow("relay 0") << "Command15" << "Text7" << "0" << "" << "";
    }
    // A relay command replaces the debug text ("old" is gone) and sets the Labfhzj byte count to
    // 8, while setting writes leave it at 0. A refused row shows exactly one dialog and sends
    // nothing.
    void qaby8RelayCommands()
    {
        QFETCH(QString, button);
        QFETCH(QString, boxName);
        QFETCH(QString, value);
        QFETCH(QString, frame);
        QFETCH(QString, echo);
        AlarmPanel *p = open8();
        p->box(boxName)->setText(value);
        p->setDebugText(QStringLiteral("old"));
        QCOMPARE(click(p, button), frame.isEmpty() ? QStringList() : QStringList{frame});
        if (frame.isEmpty()) {
            QCOMPARE(fx->dialogs->shown.size(), 1); // refused with a message
            QCOMPARE(p->debugText(), QStringLiteral("old"));
            return;
        }
        QCOMPARE(p->debugText(), echo + hexDump(fx->sim.answerFor(test::hexBytes(frame)), DumpBlank::After));
        QCOMPARE(p->Labfhzj->text(), QStringLiteral("8"));
        QVERIFY(p->Option2->isChecked());
    }

    // Comv reads one status register and writes its code after the caption. A silent reply leaves
    // only the caption. Option1 is chosen before Command22 to check that the clear leaves Timer1
    // off when it was off, and then on when Option2 had it running.
    void qaby8RelayStateAndEnergyClear()
    {
        AlarmPanel *p = open8();
        QCOMPARE(click(p, "Comv"), QStringList{withCrc("01 03 00 4A 00 01")});
        QCOMPARE(p->debugText(), QStringLiteral("1号;地址继电器状态代码:7-1路5; "));
        fx->sim.pushFault(sim::Fault::silence());
        click(p, "Comv");
        QCOMPARE(p->debugText(), QStringLiteral("1号;地址继电器状态代码:"));

        // The energy clear stops the poll around it and puts it back as it was.
        p->Option1->setChecked(true);
        QCOMPARE(click(p, "Command22"), QStringList{withCrc("01 10 00 E0 00 01 02 00 00")});
        QCOMPARE(p->debugText(), hexDump(fx->sim.answerFor(test::hexBytes(withCrc("01 10 00 E0 00 01 02 00 00")))));
        QCOMPARE(p->Labfhzj->text(), QStringLiteral("8"));
        QVERIFY(!p->Timer1->isEnabled());
        p->Option2->setChecked(true);
        click(p, "Command22");
        QVERIFY(p->Timer1->isEnabled());
    }

    // The zero calibration echoes the address and command bytes before the dump and sets the count
    // to 38. The count is reset to 0 before the rated-value clicks so their sum can be checked.
    void qaby8Calibration()
    {
        AlarmPanel *p = open8();
        p->Option1->setChecked(true);
        QCOMPARE(click(p, "comi"), QStringList{withCrc("01 CE 0A 30 12 34")});
        QCOMPARE(p->debugText(), QStringLiteral(" 1 0A 30 =>")
                                     + hexDump(fx->sim.answerFor(test::hexBytes(withCrc("01 CE 0A 30 12 34"))),
                                               DumpBlank::After));
        QCOMPARE(p->Labfhzj->text(), QStringLiteral("38"));

        // Rated value: asked first; twice with full replies counts 434.
        p->setByteCount(0);
        // The first answer is Cancel, so that click sends nothing. The next clicks get the default
        // answer and send.
        fx->dialogs->answers << Dialogs::Answer::Cancel;
        QCOMPARE(click(p, "comzbzj"), QStringList());
        QCOMPARE(fx->dialogs->lastText(), QStringLiteral("你确定要校准额定值吗？按ENTER确认"));
        QCOMPARE(click(p, "comzbzj"), QStringList{withCrc("01 CE 1A 31 12 34")});
        click(p, "comzbzj");
        // Two clicks with full replies bring the count from 0 to 434, so the rated value adds each
        // reply to the count instead of replacing it.
        QCOMPARE(p->Labfhzj->text(), QStringLiteral("434"));
        QVERIFY(p->debugText().startsWith(QStringLiteral(" 1 1A 31 => 01 01 02 03")));

        // Channel: 24 goes out as 0x18, 25 is refused with the kit's message.
        p->checkoutsendtxt->setText(QStringLiteral("24"));
        // The typed channel goes into the frame as one byte (24 is 0x18) and is written after the
        // arrow in the echo. 25 is refused with the calibration kit's range text for 0-24.
        QCOMPARE(click(p, "Comfzjz"), QStringList{withCrc("01 CE 1A 18 12 34")});
        QVERIFY(p->debugText().startsWith(QStringLiteral(" 1 1A  =>24 01 01 02")));
        p->checkoutsendtxt->setText(QStringLiteral("25"));
        QCOMPARE(click(p, "Comfzjz"), QStringList());
        QCOMPARE(fx->dialogs->lastText(), channelRangeText(0, 24));
    }

    // Each of the three calibration commands stops only when no byte at all
    // came: one byte is a reply, dumped and counted.
    void qaby8CalibrationOneByteReply_data()
    {
        // dump shows where the blank goes: after the byte for zero, before it for rated and
        // channel. count starts at 5. Zero replaces it with the one byte received (1), while rated
        // and channel add that byte to it (6).
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("frame");
        QTest::addColumn<QString>("echo");
        QTest::addColumn<QString>("dump");
        QTest::addColumn<QString>("count"); // Labfhzj after it, from 5
        QTest::newRow("zero") << "comi" << withCrc("01 CE 0A 30 12 34") << " 1 0A 30 =>" << "01 " << "1";
        QTest::newRow("rated") << "comzbzj" << withCrc("01 CE 1A 31 12 34") << " 1 1A 31 =>" << " 01" << "6";
        QTest::newRow("channel") << "Comfzjz" << withCrc("01 CE 1A 01 12 34") << " 1 1A  =>1" << " 01" << "6";
    }
    // clickAgainstOneByteReply lets only one reply byte through and waits up to 13000 ms for the
    // click to finish. The silence check that follows then shows that a reply with no bytes leaves
    // the count where the one-byte reply put it.
    void qaby8CalibrationOneByteReply()
    {
        QFETCH(QString, button);
        QFETCH(QString, frame);
        QFETCH(QString, echo);
        QFETCH(QString, dump);
        QFETCH(QString, count);
        AlarmPanel *p = open8();
        p->Option1->setChecked(true);
        p->setByteCount(5);
        // One byte never completes the reply: the limit (13 s) ends the wait.
        fx->sim.clearLog();
        p->button(button)->setEnabled(true);
        fx->clickAgainstOneByteReply(p->button(button), 13000);
        QCOMPARE(fx->requestsHex(), QStringList{frame});
        QCOMPARE(p->debugText(), echo + dump);
        QCOMPARE(p->Labfhzj->text(), count);
        // Silence: the echo stays alone and the count as it was.
        fx->sim.pushFault(sim::Fault::silence());
        QCOMPARE(click(p, button), QStringList{frame});
        QCOMPARE(p->debugText(), echo);
        QCOMPARE(p->Labfhzj->text(), count);
    }

    // Rated value 500, start channel 5, so the frames carry the channel index 4, 5, 6. Index 6
    // reads 100 twice, below 80 % of 500 (400), and is sent again each time. The third reading,
    // 500, passes, giving five frames in all.
    void qaby8AutoCalibration()
    {
        // Channel index 6 answers low twice before its reading passes 80 %.
        // (The simulator answers from its own thread.)
        auto low = std::make_shared<std::atomic<int>>(2);
        AlarmPanel *p = open8([low](int index) -> std::uint16_t {
            if (index == 6 && *low > 0) {
                --*low;
                return 0x8064; // 100
            }
            return 0x81F4; // 500 with bit 7 of the first byte set
        });
        p->Text1.value(0)->setText(QStringLiteral("500"));
        p->Text8->setText(QStringLiteral("5"));
        p->Timer1->setEnabled(true);
        const QStringList sent = click(p, "Command19");
        QCOMPARE(fx->dialogs->lastText(), QStringLiteral("你确定要执行自动校准额定值吗？按ENTER确认"));
        QCOMPARE(fx->dialogs->shown.last().title, QStringLiteral("产品校准"));
        QCOMPARE(sent, (QStringList{withCrc("01 CE 1A 32 00 04"), withCrc("01 CE 1A 32 00 05"),
                                    withCrc("01 CE 1A 32 00 06"), withCrc("01 CE 1A 32 00 06"),
                                    withCrc("01 CE 1A 32 00 06")}));
        for (int b = 4; b <= 6; ++b)
            QCOMPARE(p->Text3.value(b)->text(), QStringLiteral("500.0000"));
        // Text8 ends on the last channel handled. Label12 counts the tries of that channel: two
        // low readings and one good one make 3.
        QCOMPARE(p->Text8->text(), QStringLiteral("7"));
        QCOMPARE(p->Label12->text(), QStringLiteral("3"));
        QVERIFY(p->Timer1->isEnabled()); // the poll state it found

    }

    // The start box takes the channels 1 to 7 as a whole number; anything
    // else is refused with a message naming them, before the question, and
    // nothing is sent ("1e10" once ended the program).
    void qaby8AutoCalibrationStartRefused_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("message");
        for (const char *t : {"8", "0", "-1", "1e10", "2147483647", "99999999999999999999", "7.5"})
            QTest::newRow(t) << t << channelRangeText(1, 7);
        for (const char *t : {"1A", "", "abc", "0x1A"})
            QTest::newRow(qPrintable(QStringLiteral("text ") + t)) << t << channelNotNumberText(1, 7);
    }
    // The refusal must be the only dialog, Text8 must keep what was typed, and Label12 must keep
    // its initial caption, so the run never started.
    void qaby8AutoCalibrationStartRefused()
    {
        QFETCH(QString, start);
        QFETCH(QString, message);
        AlarmPanel *p = open8();
        p->Text8->setText(start);
        QCOMPARE(click(p, "Command19"), QStringList());
        QCOMPARE(fx->dialogs->texts(), QStringList{message});
        QCOMPARE(p->Text8->text(), start);
        QCOMPARE(p->Label12->text(), QStringLiteral("Label12"));
    }

    // With no reply at all, the run tries channel index 5 (start 6) 201 times and then stops. Each
    // frame is 6 body bytes plus the CRC, 8 bytes, so the log must hold 201*8 bytes of the same
    // frame. Label12 shows 201 and box 5 shows 0.
    void qaby8AutoCalibrationWithoutSignal()
    {
        AlarmPanel *p = open8();
        Bus::instance().setTimeScale(0.01);
        fx->sim.setStandingFault(1, sim::Fault::silence());
        p->Text8->setText(QStringLiteral("6"));
        click(p, "Command19");
        // 201 tries of channel 6, each one request. (Unanswered 0xCE frames
        // sent close together may reach the simulator as one run of bytes, so
        // the bytes are counted.)
        const QByteArray frame6 = rawFrame(test::hexBytes("01 CE 1A 32 00 05"));
        const auto logged = [this] {
            QByteArray all;
            for (const QByteArray &r : fx->sim.requests())
                all += r;
            return all;
        };
        QTRY_COMPARE(logged().size(), 201 * 8);
        QCOMPARE(logged(), frame6.repeated(201));
        QCOMPARE(p->debugText(), QStringLiteral("未读到信号，校准停止"));
        QCOMPARE(p->Label12->text(), QStringLiteral("201"));
        QCOMPARE(p->Text3.value(5)->text(), QStringLiteral("0"));
        QVERIFY(!p->Timer1->isEnabled()); // as it was before the run
    }

    // The panel is closed 100 ms into a silent run. Fewer than 201 requests must have gone out, so
    // closing ends the loop early, and the QPointer turning null shows the panel was deleted after
    // settling.
    void qaby8AutoCalibrationEndsWhenClosed()
    {
        QPointer<AlarmPanel> p = open8();
        Bus::instance().setTimeScale(0.01);
        fx->sim.setStandingFault(1, sim::Fault::silence());
        QTimer::singleShot(100, p, [p] { p->close(); });
        p->button("Command19")->click();
        QVERIFY(fx->sim.requests().size() < 201);
        test::settle();
        QVERIFY(!p);
        // The abandoned request keeps the line until its limit.
        QVERIFY(test::busSettled());
    }

    // --- DQAFI6 ---

    void qafi6LoadAndPoll()
    {
        AlarmPanel *p = open24();
        QVERIFY(p);
        QCOMPARE(p->windowTitle(), QStringLiteral("XW-QAFI6/QAFI5/QAKU5/QAKU6 24路采集报警控制模块测试-Tarvex测试软件"));
        QVERIFY(!p->Option1->isChecked() && !p->Option2->isChecked());
        QCOMPARE(p->Text1.value(0)->text(), QStringLiteral("10000"));
        for (const char *n : {"Command13", "Command14", "Command15", "Command16", "Command18", "Command20"})
            QVERIFY2(!p->button(n)->isEnabled(), n);
        QVERIFY(!p->frame("Frame1")->isEnabled() && !p->frame("Frame6_0")->isEnabled());
        QVERIFY(p->button("Command17")->isEnabled() && p->button("Command21")->isEnabled());

        QCOMPARE(tick(p), kPoll24);
        QCOMPARE(p->Text3.value(0)->text(), QStringLiteral("1000.0000"));
        QCOMPARE(p->Text3.value(24)->text(), QStringLiteral("41"));
        QCOMPARE(p->Text3.value(95)->text(), QStringLiteral("34"));
        QCOMPARE(p->debugText(), QStringLiteral("继电器状态代码:1-8路12 9-16路34 17-24路78 "));
        QCOMPARE(p->Txtbjys->text(), QStringLiteral("5"));
        QCOMPARE(p->Label3_5->text(), QStringLiteral("通讯正常!"));

        // Step 1 fails: every voltage blanked; step 5 fails: the bare caption.
        fx->sim.pushFault(sim::Fault::shortReply(52));
        for (int i = 0; i < 3; ++i)
            fx->sim.pushFault(sim::Fault());
        fx->sim.pushFault(sim::Fault::silence());
        tick(p);
        QCOMPARE(p->Text3.value(23)->text(), QStringLiteral(" "));
        QCOMPARE(p->debugText(), QStringLiteral("继电器状态代码:"));
        QCOMPARE(p->Label3_5->text(), QStringLiteral("通讯正常!")); // step 4 reported last
        // Debug mode chosen: nothing more is read.
        p->Option1->setChecked(true);
        QVERIFY(!p->Timer1->isEnabled());
        QVERIFY(p->button("Command13")->isEnabled() && p->frame("Frame1")->isEnabled());
    }

    // Group threshold writes stop at 1799, which goes out as 07 07 in all twelve registers. A
    // single threshold write has no such limit (3000 goes out as 0B B8) and is only held to 16
    // bits. Channel 25 is refused.
    void qafi6Writes_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("valueBox");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("numberBox");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("frame");
        QTest::addColumn<QString>("message");
        // The message names the values the group writes take (below 1800).
        const QString th = QStringLiteral("写入的报警阀值不正确,请重新输入!阀值范围为0-1799!");
        auto twelve = [](const char *word) { return QStringList(12, QString::fromLatin1(word)).join(' '); };
        QTest::newRow("threshold 2 group refused") << "Command11" << "Text1_3" << "2000" << "Text6" << "1" << "" << th;
        QTest::newRow("threshold 2 at 1799") << "Command11" << "Text1_3" << "1799" << "Text6" << "1"
                                             << withCrc("01 10 00 94 00 0C 18 " + twelve("07 07")) << "";
        QTest::newRow("function codes 13-24") << "Command5" << "Text1_2" << "4" << "Text5" << "1"
                                              << withCrc("01 10 00 88 00 0C 18 " + twelve("00 04")) << "";
        QTest::newRow("function code 5") << "Command5" << "Text1_2" << "5" << "Text5" << "1" << ""
                                         << "写入的功能代码不正确,请重新输入!功能代码范围为0-4!";
        QTest::newRow("single threshold without limit") << "Command12" << "Text1_3" << "3000" << "Text6" << "24"
                                                         << withCrc("01 06 00 AB 0B B8") << "";
        QTest::newRow("channel 25") << "Command12" << "Text1_3" << "3000" << "Text6" << "25" << ""
                                    << "继电器路号应为1到24之间的整数！";
        QTest::newRow("threshold over 16 bits") << "Command1" << "Text1_1" << "65536" << "Text2" << "1" << ""
                                                << "数据超范围，应为0到65535之间的整数!";
    }
    void qafi6Writes()
    {
        QFETCH(QString, button);
        QFETCH(QString, valueBox);
        QFETCH(QString, value);
        QFETCH(QString, numberBox);
        QFETCH(QString, number);
        QFETCH(QString, frame);
        QFETCH(QString, message);
        AlarmPanel *p = open24();
        p->Option1->setChecked(true);
        p->box(valueBox)->setText(value);
        p->box(numberBox)->setText(number);
        QCOMPARE(click(p, button), frame.isEmpty() ? QStringList() : QStringList{frame});
        QCOMPARE(fx->dialogs->lastText(), message);
        QVERIFY(p->Option1->isChecked()); // this panel stays in debug mode
    }

    // Here the debug text shows the sent frame, " => " and the reply dump. The all-on write covers
    // 24 coils from 0x00C8 (200), so coil 223 is the 24th and must now be set.
    void qafi6RelayAndModuleCommands()
    {
        AlarmPanel *p = open24();
        p->Option1->setChecked(true);
        p->Text7->setText(QStringLiteral("24"));
        const QString close24 = withCrc("01 06 00 DF FF 00");
        QCOMPARE(click(p, "Command15"), QStringList{close24});
        QCOMPARE(p->debugText(), close24 + " => " + hexDump(test::hexBytes(close24), DumpBlank::After));

        const QString allOn = withCrc("01 0F 00 C8 00 18 03 FF FF FF");
        QCOMPARE(click(p, "Command13"), QStringList{allOn});
        QCOMPARE(fx->sim.coil(1, 223), true);
        QVERIFY(p->debugText().startsWith(allOn + " => 01 0F 00 C8 00 18 "));
        // A 5-byte reply to the all-off write brings the conflict dialog, and the debug text ends
        // at the arrow with no dump.
        fx->sim.pushFault(sim::Fault::shortReply(5));
        QCOMPARE(click(p, "Command14"), QStringList{withCrc("01 0F 00 C8 00 18 03 00 00 00")});
        QCOMPARE(fx->dialogs->lastText(), QStringLiteral("读取与发送命令冲突，命令发送不成功,请重新发送"));
        QCOMPARE(fx->dialogs->shown.last().title, QStringLiteral("返回提示"));
        QVERIFY(p->debugText().endsWith(QStringLiteral(" => ")));

        QCOMPARE(click(p, "Command17"), QStringList{withCrc("01 06 00 FF FF 00")});
        QCOMPARE(click(p, "Command18"), QStringList{withCrc("01 06 00 FA 00 FF")});
        p->Txtbjys->setText(QStringLiteral("300"));
        QCOMPARE(click(p, "Command20"), QStringList{withCrc("01 06 00 61 01 2C")});
        // Command20 shows only the reply dump, with the blank before each byte, and sets the count
        // to 8.
        QCOMPARE(p->debugText(), hexDump(test::hexBytes(withCrc("01 06 00 61 01 2C")), DumpBlank::Before));
        QCOMPARE(p->Labfhzj->text(), QStringLiteral("8"));

        // The AD reset waits for the poll: nothing while debugging.
        QCOMPARE(click(p, "Command21"), QStringList());
        QVERIFY(p->adResetPending());
        p->Option2->setChecked(true);
        p->Timer1->setEnabled(false);
        const QString reset = withCrc("01 06 00 FE 00 00");
        QCOMPARE(tick(p), kPoll24 + QStringList{reset});
        QCOMPARE(p->debugText(), hexDump(test::hexBytes(reset), DumpBlank::Before));
        QVERIFY(!p->adResetPending());
    }

    // Starts from a new main window and destroys it at the end, so no state carries over into
    // other slots. Two module codes are tried for each panel. The main window must stay disabled
    // while the panel is open and be enabled again once the closed panel has settled.
    void bothOpenFromMainWindow()
    {
        frmComm::destroyInstance();
        frmComm *main = frmComm::instance();
        main->show();
        const QList<std::pair<QString, QString>> codes = {
            {"QABY81", "DQABY8"}, {"QABY83", "DQABY8"}, {"HQAFI6", "DQAFI6"}, {"HQADO6", "DQAFI6"}};
        for (const auto &[code, panel] : codes) {
            main->addModuleRow(1, code, 250, 5);
            // Selecting the new last row makes it the module that Command4 opens.
            main->LV_ItemClick(main->LV->topLevelItem(main->LV->topLevelItemCount() - 1));
            main->Command4->click();
            QWidget *w = test::visibleWindow(panel);
            QVERIFY2(w, qPrintable(code));
            QVERIFY(!main->isEnabled());
            w->close();
            test::settle();
            QVERIFY(main->isEnabled());
        }
        frmComm::destroyInstance();
    }
};

// QTEST_MAIN builds the application and runs every private slot. The moc include is needed because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestAlarm)
#include "tst_alarm.moc"
