// The twelve-channel power panels without a read/debug switch, DQADO4A and
// DQAGI4A: their two- and three-block polls with the live pauses between
// blocks, per-block counters, the model-code swap, phase sequence and angles,
// failures kept to their own block, energy clear, reset, range switch, the
// controls beyond the window's edge, and opening from the main window.
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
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

const QStringList kDo4aPoll = {"01 03 00 00 00 6E C4 26", "01 03 00 6E 00 34 25 C0"};
const QStringList kGi4aPoll = {"01 03 00 00 00 68 44 24", "01 03 00 68 00 65 04 3D", "01 03 01 00 00 12 C4 3B"};

} // namespace

class TestDqado4a : public test::Power12Suite {
    Q_OBJECT

    void setUpModule() override
    {
        // These values reach the panels: load expects Text1 "250" and Text2 "10". Tests that need
        // another model code overwrite ModelCode before they open a panel.
        M1().ModelCode = "QADO4A";
        M1().Voltage = 250;
        M1().Current = 10;
    }

private slots:
    // Both rows run the same common checks. After the shared part, load branches on the panel
    // name, because the two panels differ in box count and in which buttons exist.
    void load_data()
    {
        QTest::addColumn<QString>("panel");
        QTest::addColumn<QString>("caption");
        QTest::newRow("DQADO4A") << "DQADO4A" << "XW-QADO4A 12路单相功率产品测试窗口";
        QTest::newRow("DQAGI4A") << "DQAGI4A" << "XW-QAGI4A 12路单相功率产品测试窗口";
    }
    void load()
    {
        QFETCH(QString, panel);
        QFETCH(QString, caption);
        // Built straight from the registry rather than through openPower12, so the caption and
        // timer state are those right after construction. qobject_cast yields null for any other
        // type, and QVERIFY then stops the row.
        auto *p = qobject_cast<Power12Panel *>(PanelRegistry::instance().create(panel));
        QVERIFY(p);
        QCOMPARE(p->windowTitle(), caption);
        QCOMPARE(p->Timer1->interval(), 300);
        QVERIFY(p->Timer1->isRunning());
        // The timer is switched off only after checking that it runs. Otherwise it would start
        // polling while the rest of load inspects the widgets.
        p->Timer1->setEnabled(false);
        QCOMPARE(p->Text1->text(), QString("250"));
        QCOMPARE(p->Text2->text(), QString("10"));
        QCOMPARE(p->findChild<QLabel *>("Label7")->text(), QString("注:量程参数请对照产品标签上的输入量程填入"));
        // No read/debug switch: the frame is empty and disabled.
        QVERIFY(p->Option1->isHidden() && p->Option2->isHidden());
        QVERIFY(!p->Frame1->isEnabled());
        QVERIFY(p->Labtx1 && p->LabTX && p->LabErr);
        QCOMPARE(p->Command8->text(), QString("复位"));
        // QVERIFY2 reports the control's name, so a failure shows which of these buttons was left
        // enabled.
        for (const char *name : {"comi", "Comv", "comzbzj", "Command10", "Command11", "Command12", "Comfzjz",
                                 "Command7", "ComPhaseAngle", "FraOrder"})
            QVERIFY2(!p->control(name)->isEnabled(), name);
        QCOMPARE(p->findChild<QPushButton *>("ComIX4")->text(), QString("I4扩展"));
        QCOMPARE(p->checkoutsendtxt->text(), QString("0"));
        QCOMPARE(p->Txt_Phase->text(), QString("24"));
        if (panel == "DQADO4A") {
            // DQADO4A has 114 boxes. Box 110 is the "I1扩展" box that dqado4aPoll fills from
            // register 158.
            QCOMPARE(p->Text3.size(), 114);
            // Boxes 0 and 1 start with this text before any poll. blockFailureStaysInItsBlock
            // relies on box 0 still showing it after block 1 fails.
            QCOMPARE(p->Text3.value(0)->text(), QString("10001.90"));
            QCOMPARE(p->Text3.value(1)->text(), QString("10001.90"));
            QCOMPARE(p->Text3Label.value(110)->text(), QString("I1扩展:"));
            QCOMPARE(p->Command5->text(), QString("量程切换"));
            QCOMPARE(p->Text7->text(), QString("1"));
            QVERIFY(!p->debugGroup()->isEnabled()); // the debug frame is greyed as a whole
        } else {
            QCOMPARE(p->Text3.size(), 156);
            QCOMPARE(p->Text3Label.value(0)->text(), QString("电压相序:"));
            QCOMPARE(p->Text3Label.value(140)->text(), QString("4组电流矢量和:"));
            QCOMPARE(p->Text3Label.value(155)->text(), QString("C4相电流角度:"));
            QCOMPARE(p->Command7->text(), QString("所有值置初始值"));
            QVERIFY(!p->Command5);
            // Either condition passes: hidden outright, or not visible inside the panel.
            QVERIFY(p->Check1->isHidden() || !p->Check1->isVisibleTo(p)); // no poll-period box
        }
    }

    // The model code decides the order of the first two boxes. From registers 8800 and 5000 with
    // Voltage 250, QADO4A shows 8800/100 = 88 and 5000 x 250 / 10000 = 125. QADU4A reads them the
    // other way round: 5000/100 = 50 and 8800 x 250 / 10000 = 220.
    void modelCodeSwap_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("box0");
        QTest::addColumn<QString>("box1");
        QTest::newRow("QADO4A: frequency, voltage") << "QADO4A" << "88" << "125";
        QTest::newRow("QADU4A: voltage, frequency") << "QADU4A" << "50" << "220";
    }
    void modelCodeSwap()
    {
        QFETCH(QString, model);
        QFETCH(QString, box0);
        QFETCH(QString, box1);
        // Set before openPower12, so the panel sees this code from its first tick.
        M1().ModelCode = model;
        fx->sim.setRegisters(1, 0, {8800, 5000});
        Power12Panel *p = test::openPower12("DQADO4A");
        p->Timer1->fire();
        QCOMPARE(p->Text3.value(0)->text(), box0);
        QCOMPARE(p->Text3.value(1)->text(), box1);
    }

    void dqado4aPoll()
    {
        // 162 registers cover both blocks of the poll. Worked numbers with Current 10: 0xFF38 is
        // -200 as a signed word, giving -200 x 250 x 10 / 10000 = "-50.0000". 0xA123 with bit 15
        // cleared is 0x2123 = 8483, shown as "8.483".
        QList<std::uint16_t> r(162, 0);
        r[2] = 0x8123;  // I1: only bit 15 cleared
        r[3] = 0xA123;
        r[14] = 0xFF38; // P1
        r[15] = 0x00C8;
        r[26] = 0xFFFF;
        // Energy examples: 0x0A000000 = 167772160 shows as 167772.1600. 0x05010203 = 83952131
        // shows as 83952.1310. 0xC00003E8 loses bit 31 to give 0x400003E8 = 1073742824, shown as
        // 1073742.8240.
        r[38] = 0x0A00; // KWH1: top byte counts in full
        r[40] = 0x8501; // KWH2: bit 31 cleared
        r[41] = 0x0203;
        r[42] = 0xC000; // KWH3
        r[43] = 0x03E8;
        r[111] = 0x0001; // -KVarh1
        // From here the box no longer equals the register: register 134 (100 x 250 x 10 / 10000 =
        // +25) lands in box 86, and register 158 lands in box 110.
        r[134] = 0x0064; // Q1
        r[146] = 0xFF9C; // S1
        r[158] = 5000;   // I1扩展
        fx->sim.setRegisters(1, 0, r);
        Power12Panel *p = test::openPower12("DQADO4A");
        bool liveDuringPause = false;
        // The pause between the blocks keeps the window live: a timer fires
        // after block 1 was counted and before block 2 goes out.
        QTimer probe;
        probe.setInterval(5);
        connect(&probe, &QTimer::timeout, p, [&] {
            liveDuringPause = liveDuringPause || (p->Labtx1->text() == "1" && fx->sim.requests().size() == 1);
        });
        probe.start();
        p->Timer1->fire();
        probe.stop();
        QCOMPARE(fx->requestsHex(), kDo4aPoll);
        const auto log = fx->sim.log();
        // Log times are in microseconds; dividing by 1000 checks a gap of at least 50 ms between
        // the two requests.
        QVERIFY((log[1].atUs - log[0].atUs) / 1000 >= 50);
        QVERIFY(liveDuringPause);
        const QList<std::pair<int, QString>> expected = {
            {2, "0.291"}, {3, "8.483"}, {14, "-50.0000"}, {15, "+50.0000"}, {26, "-0.0001"},
            {38, "167772.1600"}, {39, "83952.1310"}, {40, "1073742.8240"}, {74, "0.0010"},
            {86, "+25.0000"}, {98, "-25.0000"}, {110, "5"}};
        for (const auto &[box, text] : expected)
            QCOMPARE(p->Text3.value(box)->text(), text);
        // Labtx1 counts block 1 and LabTX counts block 2. blockFailureStaysInItsBlock shows LabTX
        // at 1 while block 1 failed.
        QCOMPARE(p->Labtx1->text(), QString("1"));
        QCOMPARE(p->LabTX->text(), QString("1"));
        QCOMPARE(p->LabErr->text(), QString("0"));
    }

    // Closing the panel during the pause between blocks ends the tick: the
    // next block is not sent.
    void closingDuringPauseEndsTheTick()
    {
        Power12Panel *p = test::openPower12("DQAGI4A");
        // The QPointer turns null once the panel is deleted, so the probe and the final check
        // never touch a freed panel.
        QPointer<Power12Panel> guard(p);
        QTimer probe;
        probe.setInterval(5);
        // The probe object, not the panel, is the context, so the lambda keeps running after the
        // close; the guard check covers that case. The closing() test keeps close from being
        // called twice.
        connect(&probe, &QTimer::timeout, &probe, [&] {
            if (guard && guard->Labtx1->text() == "1" && !guard->closing())
                guard->close();
        });
        probe.start();
        p->Timer1->fire();
        probe.stop();
        // Only block 1's request went out, because the close during the pause ended the tick.
        QCOMPARE(fx->sim.requests().size(), 1);
        // This runs pending deleteLater events, so the closed panel is actually destroyed before
        // the guard is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!guard);
    }

    // A failed block leaves its own boxes; the next block is read all the same.
    void blockFailureStaysInItsBlock_data()
    {
        // The row names give the length of the bad reply that the fault produces.
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("bytes");
        QTest::newRow("5 bytes") << int(Fault::Short) << 5;
        QTest::newRow("226 bytes") << int(Fault::Long) << 1;
    }
    void blockFailureStaysInItsBlock()
    {
        QFETCH(int, kind);
        QFETCH(int, bytes);
        Bus::instance().setTimeScale(0.2); // the 5 s limit of a short reply; the good block's reply still has 1 s
        fx->sim.setRegisters(1, 0, test::registerRun(162, 100));
        Power12Panel *p = test::openPower12("DQADO4A");
        Fault f;
        f.kind = Fault::Kind(kind);
        f.bytes = bytes;
        // A single queued fault hits the first reply, which is block 1. Block 2's request still
        // follows, as the count of 2 confirms.
        fx->sim.pushFault(f);
        p->Timer1->fire();
        QCOMPARE(fx->sim.requests().size(), 2);
        // Block 1's boxes are emptied rather than kept. Box 0 keeps its load-time text, and block
        // 2's box 110 holds fresh data.
        QCOMPARE(p->Text3.value(2)->text(), QString());
        QCOMPARE(p->Text3.value(38)->text(), QString()); // energies of block 1 too
        QCOMPARE(p->Text3.value(0)->text(), QString("10001.90"));
        QCOMPARE(p->Text3.value(110)->text(), QString("0.258")); // block 2 refreshed
        QCOMPARE(p->Labtx1->text(), QString("0"));
        QCOMPARE(p->LabTX->text(), QString("1"));
        QCOMPARE(p->LabErr->text(), QString("1"));
        QCOMPARE(p->Text4->toPlainText(), QString("Error! 通讯错误 "));
    }

    void dqagi4aPoll()
    {
        // 205 registers serve the first two blocks. The third block reads the angles separately
        // from register 256.
        QList<std::uint16_t> r(205, 0);
        r[0] = 1;
        r[17] = 0x8001; // loop totals are unsigned: bit 15 cleared
        r[101] = 0xFFFF; // UAB
        r[200] = 0x0064; // voltage vector sum
        fx->sim.setRegisters(1, 0, r);
        // These two registers feed the last block. 0xF448 is -3000 as a signed word and shows as
        // "-30.00"; 0x0BB8 = 3000 shows as "+30.00".
        fx->sim.setRegisters(1, 256, {0xF448, 0x0BB8});
        Power12Panel *p = test::openPower12("DQAGI4A");
        p->Timer1->fire();
        QCOMPARE(fx->requestsHex(), kGi4aPoll);
        const auto log = fx->sim.log();
        QVERIFY((log[1].atUs - log[0].atUs) / 1000 >= 50);
        QVERIFY((log[2].atUs - log[1].atUs) / 1000 >= 50);
        QCOMPARE(p->Text3.value(0)->text(), QString("正序"));
        QCOMPARE(p->Text3.value(17)->text(), QString("0.75"));
        // Register 101, -1 x 250 / 10000, gives -0.0250. Register 200, 100 x 250 / 10000, gives
        // +2.5000 in box 136.
        QCOMPARE(p->Text3.value(85)->text(), QString("-0.0250"));
        QCOMPARE(p->Text3.value(136)->text(), QString("+2.5000"));
        QCOMPARE(p->Text3.value(141)->text(), QString("-30.00"));
        QCOMPARE(p->Text3.value(142)->text(), QString("+30.00"));
        // The third block counts nothing on success.
        QCOMPARE(p->Labtx1->text(), QString("1"));
        QCOMPARE(p->LabTX->text(), QString("1"));
        QCOMPARE(p->LabErr->text(), QString("0"));

        // Register 0 drives box 0: 1 means 正序, 2 means 错序, and 0 and 3 both show 无信号.
        const QList<std::pair<std::uint16_t, QString>> sequence = {{2, "错序"}, {0, "无信号"}, {3, "无信号"}};
        for (const auto &[code, text] : sequence) {
            fx->sim.setRegister(1, 0, code);
            p->Timer1->fire();
            QCOMPARE(p->Text3.value(0)->text(), text);
        }
        // Faults are taken one per reply. Two default faults let blocks 1 and 2 through, so the
        // short reply lands on block 3.
        fx->sim.pushFault(Fault());
        fx->sim.pushFault(Fault());
        fx->sim.pushFault(Fault::shortReply(7));
        Bus::instance().setTimeScale(0.2); // the good blocks' replies still have 1 s
        p->Timer1->fire();
        // A failing third block does count an error, unlike its success. Its angle boxes keep the
        // last good values instead of being emptied.
        QCOMPARE(p->LabErr->text(), QString("1"));
        QCOMPARE(p->Text3.value(141)->text(), QString("-30.00"));
    }

    void energyClearAndReset_data()
    {
        QTest::addColumn<QString>("panel");
        QTest::addColumn<QString>("clear");
        QTest::addColumn<QString>("clearDump");
        // The two panels clear energy with different requests. Their dumps are written without
        // spaces.
        QTest::newRow("DQADO4A") << "DQADO4A" << "01 06 00 DF 00 00 B8 30" << "010600DF0000B830";
        QTest::newRow("DQAGI4A") << "DQAGI4A" << "01 10 00 E0 00 01 02 00 00 B0 30" << "011000E00001003F";
    }
    void energyClearAndReset()
    {
        QFETCH(QString, panel);
        QFETCH(QString, clear);
        QFETCH(QString, clearDump);
        Power12Panel *p = test::openPower12(panel);
        // The timer is enabled first so the test can show that a command leaves it enabled.
        p->Timer1->setEnabled(true);
        p->Timer1->setInterval(0);
        p->Command4->click();
        QCOMPARE(fx->requestsHex(), QStringList{clear});
        QCOMPARE(p->Text4->toPlainText(), clearDump);
        // Labfhzj shows 8, the number of bytes in the 16-digit dump.
        QCOMPARE(p->Labfhzj->text(), QString("8"));
        QVERIFY(p->Timer1->isEnabled());
        p->Timer1->fire(); // the next tick empties the debug box
        QCOMPARE(p->Text4->toPlainText(), QString());

        // The log is cleared so that requestsHex holds only the reset request.
        fx->sim.clearLog();
        p->Command8->click();
        QCOMPARE(fx->requestsHex(), QStringList{"01 10 00 82 00 01 02 00 00 B8 72"});
        // The reset's dump is spaced and starts with a space, unlike the energy clear's dump.
        QCOMPARE(p->Text4->toPlainText(), QString(" 01 10 00 82 00 01 A1 E1"));
        QVERIFY(p->Timer1->isEnabled());
    }

    void rangeSwitchRescalesNextTick()
    {
        // With Current 10, register 2 holding 5000 shows 5000 x 10 / 10000 = 5.
        fx->sim.setRegisters(1, 2, {5000});
        Power12Panel *p = test::openPower12("DQADO4A");
        p->Timer1->fire();
        QCOMPARE(p->Text3.value(2)->text(), QString("5"));
        p->Command5->click();
        QCOMPARE(fx->requestsHex().last(), QString("01 06 00 4F 00 01 79 DD"));
        QCOMPARE(fx->dialogs->lastText(), QString("量程切换在以下文本框中输入1时代表切换为小电流测量，此时量程为额定量程的五分之一；在文本框中输入0切换为原额定量程！"));
        // After the switch Text2 holds a fifth of 10, namely 2. The next tick then shows 5000 x 2
        // / 10000 = 1, with no need to reopen the panel.
        QCOMPARE(p->Text2->text(), QString("2"));
        p->Timer1->fire();
        QCOMPARE(p->Text3.value(2)->text(), QString("1"));
    }

    // "清空显示" and "清除计数" lie below the window's edge and still work.
    void dqagi4aControlsBeyondTheEdge()
    {
        Power12Panel *p = test::openPower12("DQAGI4A");
        p->show();
        for (QWidget *w : {static_cast<QWidget *>(p->Command2), static_cast<QWidget *>(p->Command6),
                           static_cast<QWidget *>(p->Text4)}) {
            // The widget's rectangle, mapped into panel coordinates, lies wholly outside the
            // panel's own rect, so it cannot be seen.
            const QRect inPanel(w->mapTo(p, QPoint(0, 0)), w->size());
            QVERIFY(!p->rect().intersects(inPanel));
            QVERIFY(w->isEnabled());
            // Enabled and reachable by Tab, these controls remain usable from the keyboard
            // although they are out of sight.
            QVERIFY(w->focusPolicy() & Qt::TabFocus);
        }
        p->setDebugText("x");
        p->setByteCount(5);
        // Command2 empties Text4 and Command6 sets the byte count back to 0.
        p->Command2->click();
        p->Command6->click();
        QCOMPARE(p->Text4->toPlainText(), QString());
        QCOMPARE(p->Labfhzj->text(), QString("0"));
    }

    void openedFromMainWindow_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("panel");
        QTest::newRow("QADO4A") << "QADO4A" << "DQADO4A";
        // QADU4A opens the same DQADO4A panel as QADO4A. Only the box order differs, as
        // modelCodeSwap shows.
        QTest::newRow("QADU4A") << "QADU4A" << "DQADO4A";
        QTest::newRow("QAGI4A") << "QAGI4A" << "DQAGI4A";
    }
    void openedFromMainWindow()
    {
        QFETCH(QString, model);
        QFETCH(QString, panel);
        checkOpenedFromMainWindow(model, panel);
    }
};

QTEST_MAIN(TestDqado4a)
#include "tst_dqado4a.moc"
