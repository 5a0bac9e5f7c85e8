// The battery monitor panel DQALA3 against the simulator: the cell poll of
// both models with its decoding, the range and baud requests served by the
// tick after its read (questions, echo, dump), the range round trip, refused
// ranges, and opening the panel after a battery scan.
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

#include "bus/bus.h"
#include "bus/module1.h"
#include "panels/special/dqala3panel.h"
#include "shell/frmcomm.h"
#include "shell/frmsearch.h"
#include "shell/frmsearching.h"
#include "shell/windows.h"
#include "sim/special.h"
#include "support/collectorfixture.h"
#include "support/panelopen.h"
#include "support/shellfixture.h"
#include "support/simfixture.h"
#include "support/specialfixture.h"

using namespace xw;
using xw::special::Dqala3Panel;

namespace {

// Poll frames of the 24-cell and 54-cell models, compared whole with their check bytes; a tick
// with nothing pending is expected to send exactly one of them.
const QString kPoll24 = QStringLiteral("01 03 01 FF 00 1C 75 CF");
const QString kPoll54 = QStringLiteral("01 03 02 00 00 3A C4 61");

} // namespace

// Each test gets a fresh simulator fixture from init, with one battery monitor at address 1, opens
// a panel and fires Timer1 by hand, so the frames of each tick can be inspected one tick at a
// time.
class TestDqala3 : public QObject {
    Q_OBJECT

    std::unique_ptr<test::SimFixture> fx;

    Dqala3Panel *open()
    {
        return test::createPanel<Dqala3Panel>(QStringLiteral("DQALA3"));
    }

    // Fires one tick and returns the frames it sent.
    QStringList tick(Dqala3Panel *p)
    {
        // Clearing the log first makes requestsHex return only what this tick sent, not frames
        // left over from opening the panel or from earlier ticks.
        fx->sim.clearLog();
        p->Timer1->fire();
        return fx->requestsHex();
    }

private slots:
    void initTestCase() { test::prepareSpecialTests(); }

    void init()
    {
        fx = std::make_unique<test::SimFixture>();
        QVERIFY2(fx->start(), qPrintable(fx->error()));
        // Address 1 matches modAddress below, so the panel polls the simulated monitor; M1 is
        // global and is set before any panel opens, which is why loadState finds 1 in the range
        // box.
        sim::addBatteryMonitor(fx->sim, 1);
        M1().modAddress = QStringLiteral("1");
        M1().Current = 1;
    }

    void cleanup()
    {
        // Panels are closed first, so busSettled is checked with no panel left on the bus; the
        // fixture is reset last.
        test::closePanels();
        QVERIFY(test::busSettled());
        fx.reset();
    }

    void loadState()
    {
        auto *p = qobject_cast<Dqala3Panel *>(PanelRegistry::instance().create("DQALA3"));
        QVERIFY(p);
        QCOMPARE(p->windowTitle(), QStringLiteral("XW-QALA3 24路电池巡检仪测试窗口"));
        QVERIFY(p->Option1->isChecked());
        QCOMPARE(p->Option1->text(), QStringLiteral("QALA3 24路巡检仪"));
        QCOMPARE(p->Option2->text(), QStringLiteral("QALE3 54路巡检仪"));
        QVERIFY(p->Option5->isChecked());
        QCOMPARE(p->Txt_Currnet->text(), QStringLiteral("1")); // Current after a battery scan
        QCOMPARE(p->Label20->text(), QStringLiteral("0:00:00"));
        QVERIFY(p->Timer2->isEnabled());
        QVERIFY(p->Timer1->isEnabled());
        QVERIFY(p->cellFrame->isHidden());
        // Text3 holds 58 boxes even while the 24-cell model is selected, enough for the 54-cell
        // layout; the last label names cell 54.
        QCOMPARE(p->Text3.size(), 58);
        QCOMPARE(p->findChild<QLabel *>("LabText3_58")->text(), QStringLiteral("第54节电压:"));
        // The poll period box does nothing here.
        p->Text6->setText(QStringLiteral("500"));
        // Neither the period box nor Check1 changes the poll timer, which stays at 200 ms.
        p->Check1->setChecked(true);
        QCOMPARE(p->Timer1->interval(), 200);
    }

    // Each row pairs a register and its word with the box it lands in and the expected text.
    // Worked through the 24-cell rows: 0x0CE4 is 3300 and shows +3.3000, and 0xFF9C is -100 as a
    // signed word and shows -0.1000, so a cell is the signed word over 1000; current 0xFF38 is
    // -200 and shows -20.0000.
    void pollDecoding_data()
    {
        QTest::addColumn<bool>("cells54");
        QTest::addColumn<int>("reg");
        QTest::addColumn<int>("raw");
        QTest::addColumn<int>("box");
        QTest::addColumn<QString>("text");
        QTest::newRow("cell +") << false << 0x0203 << 0x0CE4 << 5 << "+3.3000";
        QTest::newRow("cell -") << false << 0x0203 << 0xFF9C << 5 << "-0.1000";
        QTest::newRow("cell 24") << false << 0x021A << 0x0CE4 << 28 << "+3.3000";
        QTest::newRow("current -") << false << 0x0201 << 0xFF38 << 3 << "-20.0000";
        QTest::newRow("current +") << false << 0x0201 << 0x00C8 << 3 << "+20.0000";
        QTest::newRow("temperature 2 signed") << false << 0x01FF << 0xFF9C << 1 << "-1.0000";
        // The total is 5000 in both models but reads 50 on the 24-cell model and 500 on the
        // 54-cell one, so the two models scale it differently.
        QTest::newRow("total 24") << false << 0x0200 << 0x1388 << 2 << "50";
        // 0x8A28 shows 26, the same as 0x0A28 in the 54-cell rows, so bit 15 plays no part in this
        // value.
        QTest::newRow("temperature 1") << false << 0x0202 << 0x8A28 << 4 << "26";
        // On the 54-cell model registers 0x0200 to 0x0203 fill boxes 4, 1, 3 and 2, while on the
        // 24-cell model 0x01FF to 0x0202 fill boxes 1 to 4 in order.
        QTest::newRow("total 54") << true << 0x0203 << 0x1388 << 2 << "500";
        QTest::newRow("current 54, bit 15 dropped") << true << 0x0202 << 0x8064 << 3 << "1";
        QTest::newRow("temperature 2 of 54") << true << 0x0201 << 0x0A28 << 1 << "26";
        QTest::newRow("temperature 1 of 54") << true << 0x0200 << 0x0A28 << 4 << "26";
        // Cell 54 is register 0x0239 and goes to box 58, the last box.
        QTest::newRow("cell 54") << true << 0x0239 << 0xFF9C << 58 << "-0.1000";
    }
    void pollDecoding()
    {
        QFETCH(bool, cells54);
        QFETCH(int, reg);
        QFETCH(int, raw);
        QFETCH(int, box);
        QFETCH(QString, text);
        // The register is set before the panel opens, so the first tick already reads it.
        fx->sim.setRegister(1, reg, std::uint16_t(raw));
        Dqala3Panel *p = open();
        if (cells54)
            p->Option2->setChecked(true);
        QCOMPARE(tick(p), QStringList{cells54 ? kPoll54 : kPoll24});
        QCOMPARE(p->Text3.value(box)->text(), text);
        // LabTX reads 1 after the single tick, and the empty debug text shows that the poll raised
        // no error.
        QCOMPARE(p->LabTX->text(), QStringLiteral("1"));
        QCOMPARE(p->debugText(), QString());
    }

    void modelSwitchAndFailure()
    {
        Dqala3Panel *p = open();
        // Switching between ticks: the frame shows and the next tick reads 58 registers.
        p->Option2->setChecked(true);
        QVERIFY(!p->cellFrame->isHidden());
        QVERIFY(p->Timer1->isEnabled());
        // Selecting a model leaves Timer1 enabled, so it is stopped again here and after the next
        // switch; the test alone then decides when a tick happens.
        p->Timer1->setEnabled(false);
        QCOMPARE(tick(p), QStringList{kPoll54});
        p->Option1->setChecked(true);
        QVERIFY(p->cellFrame->isHidden());
        p->Timer1->setEnabled(false);
        QCOMPARE(tick(p), QStringList{kPoll24});
        const QString cell1 = p->Text3.value(5)->text();
        QCOMPARE(cell1, QStringLiteral("+3.3000"));

        // A short reply: the error text, one failed exchange, boxes unchanged.
        Bus::instance().setTimeScale(0.3);
        // The word 1 shows as +0.0010, one over 1000, but only on the good tick after the fault;
        // during the faulty tick box 5 must still hold +3.3000.
        fx->sim.setRegister(1, 0x0203, 1);
        fx->sim.pushFault(sim::Fault::shortReply(60));
        tick(p);
        QCOMPARE(p->debugText(), QStringLiteral("Error! 通讯错误 "));
        QCOMPARE(p->LabErr->text(), QStringLiteral("1"));
        QCOMPARE(p->Text3.value(5)->text(), cell1);
        // The next tick clears the box first.
        tick(p);
        QCOMPARE(p->debugText(), QString());
        QCOMPARE(p->Text3.value(5)->text(), QStringLiteral("+0.0010"));
    }

    void requestsServedAfterTheRead_data()
    {
        QTest::addColumn<bool>("cells54");
        QTest::addColumn<QStringList>("frames");
        QTest::addColumn<QString>("echo");
        QTest::newRow("24 cells") << false
            << QStringList{kPoll24, "01 06 50 06 00 C8 79 5D", "01 03 50 06 00 01 75 0B",
                           "01 06 10 16 00 03 2C CF"}
            << " 1 10 16 => 01 06 10 16 00 03 2C CF";
        QTest::newRow("54 cells") << true
            << QStringList{kPoll54, "01 06 17 F9 00 C8 5D D9", "01 03 17 F9 00 01 51 8F",
                           "01 06 14 F9 00 03 1C 0A"}
            << " 1 14 F9 => 01 06 14 F9 00 03 1C 0A";
    }
    void requestsServedAfterTheRead()
    {
        QFETCH(bool, cells54);
        QFETCH(QStringList, frames);
        QFETCH(QString, echo);
        // The range register starts at 7, so reading back 200 afterwards shows that the write
        // reached it before the read.
        fx->sim.setRegister(1, cells54 ? 0x17F9 : 0x5006, 7);
        Dqala3Panel *p = open();
        if (cells54)
            p->Option2->setChecked(true);
        p->Timer1->setEnabled(false);
        p->Txt_Currnet->setText(QStringLiteral("200"));
        // Buttons only request; twice before a tick is once.
        fx->sim.clearLog();
        // The clicks go baud, read, read, write, yet the frames come out as poll, range write,
        // range read, baud write, so the tick serves pending requests in its own fixed order and
        // not in click order.
        p->Command4->click();
        p->Command5->click();
        p->Command5->click();
        p->Command7->click();
        QVERIFY(p->pending("RangeReadRequest"));
        QVERIFY(fx->requestsHex().isEmpty());

        QCOMPARE(tick(p), frames);
        // Only the two writes ask first, the range write and then the baud change; the read asks
        // nothing.
        QCOMPARE(fx->dialogs->shown.size(), 2);
        QCOMPARE(fx->dialogs->shown[0].text, QStringLiteral("你确定要写入吗？按ENTER确认"));
        QCOMPARE(fx->dialogs->shown[0].title, QStringLiteral("量程写入"));
        QCOMPARE(fx->dialogs->shown[0].icon, Dialogs::Icon::Warning);
        QCOMPARE(fx->dialogs->shown[0].buttons, Dialogs::Buttons::OkCancel);
        QCOMPARE(fx->dialogs->shown[1].text, QStringLiteral("你确定要修改波特率吗？按ENTER确认"));
        QCOMPARE(fx->dialogs->shown[1].title, QStringLiteral("波特率修改"));
        // The range reads back as written; the baud dump is the last word.
        QCOMPARE(p->Txt_Currnet->text(), QStringLiteral("200"));
        QCOMPARE(p->debugText(), echo);
        QCOMPARE(p->Labfhzj->text(), QStringLiteral("16"));
        QCOMPARE(p->LabTX->text(), QStringLiteral("2"));
        QVERIFY(!p->pending("RangeWriteRequest") && !p->pending("RangeReadRequest")
                && !p->pending("BaudWriteRequest"));
        // Served requests are gone.
        QCOMPARE(tick(p), QStringList{frames.first()});
    }

    // The write follows the poll within the same tick, so each queued fault is used by the poll
    // first and by the write second.
    void rangeWriteEcho()
    {
        Dqala3Panel *p = open();
        p->Txt_Currnet->setText(QStringLiteral("200"));
        p->Command7->click();
        tick(p);
        QCOMPARE(p->debugText(), QStringLiteral(" 1 50 06 => 01 06 50 06 00 C8 79 5D"));
        QCOMPARE(p->Labfhzj->text(), QStringLiteral("8"));
        // No reply within the limit: the echo stays, the count is unchanged.
        Bus::instance().setTimeScale(0.01);
        // Two silences, one for the poll and one for the write, so the write gets no answer at
        // all.
        fx->sim.pushFault(sim::Fault::silence());
        fx->sim.pushFault(sim::Fault::silence());
        p->Command7->click();
        tick(p);
        QCOMPARE(p->debugText(), QStringLiteral(" 1 50 06 =>"));
        QCOMPARE(p->Labfhzj->text(), QStringLiteral("8"));
        // These writes need two bytes: one leaves the echo alone, two are
        // dumped and counted.
        fx->sim.pushFault(sim::Fault());
        fx->sendAgainstOneByteReply([&] {
            p->Command7->click();
            tick(p);
        }, 13000);
        QCOMPARE(p->debugText(), QStringLiteral(" 1 50 06 =>"));
        QCOMPARE(p->Labfhzj->text(), QStringLiteral("8"));
        fx->sim.pushFault(sim::Fault());
        fx->sim.pushFault(sim::Fault::shortReply(2));
        p->Command7->click();
        tick(p);
        QCOMPARE(p->debugText(), QStringLiteral(" 1 50 06 => 01 06"));
        // The earlier 8 plus the two dumped bytes gives 10.
        QCOMPARE(p->Labfhzj->text(), QStringLiteral("10"));
    }

    void cancelAndRefusal_data()
    {
        QTest::addColumn<QString>("range");
        QTest::addColumn<bool>("answerOk");
        QTest::addColumn<QString>("message");
        QTest::newRow("cancel") << "200" << false << "你确定要写入吗？按ENTER确认";
        // 65536, one past the largest allowed value, has its own message; negative numbers and
        // text that is not a plain number share the other message.
        QTest::newRow("too large") << "65536" << true << "数据超范围，应为0到65535之间的整数!";
        QTest::newRow("negative") << "-1" << true << "请输入0到65535之间的整数!";
        // 2OO is written with the letter O, not zero, so it is not a number.
        QTest::newRow("not a number") << "2OO" << true << "请输入0到65535之间的整数!";
        QTest::newRow("number and letters") << "200A" << true << "请输入0到65535之间的整数!";
    }
    void cancelAndRefusal()
    {
        QFETCH(QString, range);
        QFETCH(bool, answerOk);
        QFETCH(QString, message);
        Dqala3Panel *p = open();
        p->Txt_Currnet->setText(range);
        // In the cancel row the queued Cancel answers the question the tick asks, so no write
        // follows the poll.
        if (!answerOk)
            fx->dialogs->answers << Dialogs::Answer::Cancel;
        p->Command7->click();
        // A range that cannot be written is refused at the click; a good one
        // is asked for by the tick.
        QCOMPARE(fx->dialogs->shown.size(), answerOk ? 1 : 0);
        QCOMPARE(p->pending("RangeWriteRequest"), !answerOk);
        QCOMPARE(tick(p), QStringList{kPoll24});
        // Every row ends with exactly one dialog: the question in the cancel row, and the refusal
        // already shown at the click in the others.
        QCOMPARE(fx->dialogs->shown.size(), 1);
        QCOMPARE(fx->dialogs->lastText(), message);
        QVERIFY(!p->pending("RangeWriteRequest"));
    }

    void closedPortSendsNothing()
    {
        Dqala3Panel *p = open();
        Bus::instance().port().setPortOpen(false);
        // Refused at the click: nothing is recorded for the tick.
        p->Command4->click();
        QCOMPARE(p->debugText(), QStringLiteral("串口未打开，命令未发送！"));
        QVERIFY(!p->pending("BaudWriteRequest"));
        // With the port closed the tick sends not even its poll; it counts one error in LabErr and
        // shows the panel's poll error text.
        QCOMPARE(tick(p), QStringList());
        QCOMPARE(fx->dialogs->shown.size(), 0); // no question for a request never made
        QCOMPARE(p->debugText(), PanelBase::pollErrorText);
        QCOMPARE(p->LabErr->text(), QStringLiteral("1"));
    }

    void opensAfterBatteryScan()
    {
        // The monitor moves to address 110, so the panel can reach it only through what the scan
        // records.
        fx->sim.removeModule(1);
        sim::addBatteryMonitor(fx->sim, 110);
        // A scan from address 110 to 110 must find exactly one module; testRow(0) then opens the
        // panel for that first result.
        QCOMPARE(test::scanFromMainWindow(110, 110, true), 1);
        test::testRow(0);
        auto *p = qobject_cast<Dqala3Panel *>(test::visibleWindow(QStringLiteral("DQALA3")));
        QVERIFY(p);
        QCOMPARE(p->Txt_Currnet->text(), QStringLiteral("1"));
        p->Timer1->setEnabled(false);
        // 6E is 110 in hex, so the poll goes to the scanned address.
        QCOMPARE(tick(p), QStringList{"6E 03 01 FF 00 1C 7C 90"});
        // Box 5 shows +3.3000 without any register being set here, which is the reading the
        // simulated monitor starts with.
        QCOMPARE(p->Text3.value(5)->text(), QStringLiteral("+3.3000"));
        // The scan leaves global state behind: extra windows, the BatterySearch flag in M1 and the
        // frmComm instance. All three are reset so that later tests start from scratch.
        test::closeAllButMain();
        M1().BatterySearch = 0;
        frmComm::destroyInstance();
    }
};

QTEST_MAIN(TestDqala3)
#include "tst_dqala3.moc"
