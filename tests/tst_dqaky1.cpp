// The 32-channel collector panel DQAKY1 against the simulator: the poll in
// each read mode, decoding, the settings read-back and AD status, failures and
// counters, the sample-rate requests, the settings mode with its list writes
// and their round trip, the zero-mask write, the port button and the front
// frame.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QPointer>
#include <QTimer>
#include <QtTest>

#include "bus/bus.h"
#include "bus/frame.h"
#include "bus/module1.h"
#include "panels/common/outofsight.h"
#include "panels/common/modulesettings.h"
#include "panels/common/portguard.h"
#include "panels/dc/dqaky1.h"
#include "sim/dcmodules.h"
#include "support/boxwidths.h"
#include "support/collectorfixture.h"
#include "support/dcfixture.h"
#include "support/panelopen.h"
#include "support/shellfixture.h"
#include "support/simfixture.h"

using namespace xw;

namespace {

// After each block read a tick reads these five settings registers one at a time. 0xE9 feeds
// Combo3, 0xEA Combo1, 0xEB Combo2, 0xED Combo5 and 0xEE Text7; then kAdStatus reads 0xFF for
// Label4.
const QStringList kReadbacks = {"01 03 00 E9 00 01 55 FE", "01 03 00 EA 00 01 A5 FE", "01 03 00 EB 00 01 F4 3E",
                                "01 03 00 ED 00 01 14 3F", "01 03 00 EE 00 01 E4 3F"};
const QString kAdStatus = QStringLiteral("01 03 00 FF 00 01 B4 3A");

} // namespace

// The fixture's module 1 is a 32-channel collector with voltage range 250 and current range 100.
// Most tests open the QAGU21 branch, which shows every read mode and settings control.
class TestDqaky1 : public QObject {
    Q_OBJECT

    std::unique_ptr<test::SimFixture> fx;

    // A panel whose load (the sample-rate read) has ended.
    Dqaky1 *open(const QString &model = QStringLiteral("QAGU21"))
    {
        // The model code is set before opening, because the panel chooses which controls to hide
        // from it when it loads.
        M1().ModelCode = model;
        auto *p = qobject_cast<Dqaky1 *>(test::openDcPanel(QStringLiteral("DQAKY1")));
        // The panel loads asynchronously. waitLoaded waits for the sample-rate read to end, and a
        // timeout yields nullptr so the caller's QVERIFY fails.
        if (p && !test::waitLoaded(p))
            return nullptr;
        return p;
    }

    // tick runs one poll through the fixture and returns the frames that poll sent, so callers can
    // check counts and order.
    QStringList tick(Dqaky1 *p) { return test::tick(p, *fx); }

private slots:
    void initTestCase() { test::prepareDcTests(); }

    void init()
    {
        fx = std::make_unique<test::SimFixture>();
        QVERIFY2(fx->start(), qPrintable(fx->error()));
        sim::addDcCollector32(fx->sim, 1);
        // These two ranges appear as 250 in Text1/Text2 and 100 in Text8/Text9 after the load.
        fx->selectModule(1, 250, 100);
    }

    void cleanup()
    {
        test::closePanels();
        fx.reset();
    }

    void load()
    {
        Dqaky1 *p = open();
        QVERIFY(p);
        QCOMPARE(p->windowTitle(), QString("XW-QAKY1/QAKY2/QAKY3 32路直流产品测试－Tarvex"));
        // The load reads the sample rate first and selects its option.
        QCOMPARE(fx->requestsHex(), QStringList{"01 03 00 EF 00 01 B5 FF"});
        // The reply's value 3 checks Option4[3], and Text4 keeps the dumped reply.
        QVERIFY(p->Option4[3]->isChecked());
        QCOMPARE(p->Text4->toPlainText(), QString("采样率返回： 01 03 02 00 03 F8 45 "));
        // The load's read is not counted in LabTX.
        QCOMPARE(p->LabTX->text(), QString("0"));
        QVERIFY(p->Option2->isChecked());
        QVERIFY(p->OptReadRms->isChecked());
        QVERIFY(p->Timer1->isEnabled());
        QCOMPARE(p->Label20->text(), QString("0:00:00"));
        QCOMPARE(p->Text1->text(), QString("250"));
        QCOMPARE(p->Text2->text(), QString("250"));
        QCOMPARE(p->Text8->text(), QString("100"));
        QCOMPARE(p->Text9->text(), QString("100"));
        // Write buttons stay disabled outside settings mode; Command16 is the exception.
        for (QPushButton *b : {p->Command4, p->Command7, p->Command13, p->Command15, p->Command5})
            QVERIFY(!b->isEnabled());
        QVERIFY(p->Command16->isEnabled());
        // Either Option2 or its Frame1 is disabled after the load, so the read/settings choice
        // cannot be reached through Option2.
        QVERIFY(!p->Option2->isEnabled() || !p->Frame1->isEnabled());
        // Typing a range fills all four.
        p->Text1->setText("100");
        // Text1 fills the other three range boxes. Setting Text8 afterwards does not feed back
        // into Text2, which keeps the 100 from Text1.
        QCOMPARE(p->Text9->text(), QString("100"));
        p->Text8->setText("7");
        QCOMPARE(p->Text2->text(), QString("100"));
    }

    void frontFrame()
    {
        Dqaky1 *p = open();
        p->show();
        // isOutOfSight separates controls placed off the visible area from ones on screen. The
        // message on Command16 prints the window size and the button position when it fails.
        QVERIFY(isOutOfSight(p->Text4));
        QVERIFY(isOutOfSight(p->LabTX));
        QVERIFY(isOutOfSight(p->Label20));
        QVERIFY(isOutOfSight(p->FraOrder));
        QVERIFY(!isOutOfSight(p->Text3[0]));
        QVERIFY2(!isOutOfSight(p->Command16),
                 qPrintable(QString("%1 %2 %3 %4").arg(p->width()).arg(p->height()).arg(p->Command16->mapTo(p, QPoint()).x()).arg(p->Command16->mapTo(p, QPoint()).y())));
        // Hidden, yet reachable from the keyboard.
        QVERIFY(p->Command2->isVisible());
        // Command2 is off screen but visible and accepts Tab focus, so it stays usable from the
        // keyboard.
        QVERIFY(p->Command2->focusPolicy() & Qt::TabFocus);
    }

    void modelBranch_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<bool>("full");
        QTest::newRow("QAKY21") << "QAKY21" << false;
        QTest::newRow("QAKY11") << "QAKY11" << false;
        QTest::newRow("QAGU21") << "QAGU21" << true;
    }
    // Only QAGU21 shows the duty, pulse and frequency modes and the four list settings with their
    // write buttons. Text7, the sample-rate options, settings mode and average mode are shown for
    // every model.
    void modelBranch()
    {
        QFETCH(QString, model);
        QFETCH(bool, full);
        Dqaky1 *p = open(model);
        for (QWidget *w : std::initializer_list<QWidget *>{p->Option3, p->Option5, p->Option6, p->Command4, p->Command7,
                                                            p->Command13, p->Command15, p->Combo1, p->Combo2, p->Combo3,
                                                            p->Combo5})
            QCOMPARE(w->isHidden(), !full);
        QVERIFY(!p->Text7->isHidden());
        QVERIFY(!p->Option4[0]->isHidden());
        QVERIFY(!p->Option7->isHidden());
        QVERIFY(!p->OptReadPjz->isHidden());
    }

    void pollFrames_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("first");
        QTest::newRow("rms") << "OptReadRms" << "01 03 01 00 00 20 45 EE";
        QTest::newRow("average") << "OptReadPjz" << "01 03 01 20 00 20 44 24";
        QTest::newRow("duty") << "Option3" << "01 03 01 40 00 20 44 3A";
        QTest::newRow("pulse") << "Option5" << "01 03 00 80 00 20 45 FA";
        QTest::newRow("frequency") << "Option6" << "01 03 00 60 00 20 44 0C";
    }
    // Each read mode starts its 32-register block at its own address: rms 0x100, average 0x120,
    // duty 0x140, pulse 0x80 and frequency 0x60.
    void pollFrames()
    {
        QFETCH(QString, mode);
        QFETCH(QString, first);
        Dqaky1 *p = open();
        p->findChild<QRadioButton *>(mode)->setChecked(true);
        // Seven frames per tick: the block, the five read-backs and the AD status.
        QCOMPARE(tick(p), QStringList{first} + kReadbacks + QStringList{kAdStatus});
        // LabTX gains six, not seven, for these seven successful frames.
        QCOMPARE(p->LabTX->text(), QString("6"));
        QCOMPARE(p->LabErr->text(), QString("0"));
        // An AD status of 0 shows as normal, and its reply is the last one dumped into Text4.
        QCOMPARE(p->Text4->toPlainText(), QString("AD状态： 01 03 02 00 00 B8 44 "));
        QCOMPARE(p->Label4->text(), QString("AD状态：正常"));
    }

    void decoding_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("word");
        QTest::addColumn<QString>("text");
        // RMS and average words are signed and scaled by the range: 0x1388 = 5000 gives 5000 × 250
        // / 10000 = +125.0000, and 0xEC78 = −5000 gives −125.0000.
        QTest::newRow("rms positive") << "OptReadRms" << 0x100 << 0x1388 << "+125.0000";
        QTest::newRow("rms negative") << "OptReadRms" << 0x100 << 0xEC78 << "-125.0000";
        QTest::newRow("rms full") << "OptReadRms" << 0x100 << 0x2710 << "+250.0000";
        QTest::newRow("rms full negative") << "OptReadRms" << 0x100 << 0xD8F0 << "-250.0000";
        QTest::newRow("rms zero") << "OptReadRms" << 0x100 << 0 << "+0.0000";
        QTest::newRow("average") << "OptReadPjz" << 0x120 << 0xEC78 << "-125.0000";
        // Duty is the word over 100 with bit 15 dropped: 0x8005 becomes 5, which shows as 0.05.
        QTest::newRow("duty") << "Option3" << 0x140 << 0x1388 << "50";
        QTest::newRow("duty bit 15 dropped") << "Option3" << 0x140 << 0x8005 << "0.05";
        // Pulse width multiplies by the pulse unit read back from 0xEA, and frequency multiplies
        // by the resolution from 0xEB. 5000 × 10 = 50000 and 5000 × 0.01 = 50.
        QTest::newRow("pulse width, unit 10") << "Option5" << 0x80 << 0x1388 << "50000";
        QTest::newRow("frequency, resolution 0.01") << "Option6" << 0x60 << 0x1388 << "50";
    }
    void decoding()
    {
        QFETCH(QString, mode);
        QFETCH(int, start);
        QFETCH(int, word);
        QFETCH(QString, text);
        fx->sim.setRegister(1, start, std::uint16_t(word));
        // Channel 32 is loaded with 5000 so that its own range can be checked.
        fx->sim.setRegister(1, start + 31, 0x1388);
        Dqaky1 *p = open();
        p->Text1->setText("250");
        // Channel 32 scales by Text9, not Text1: 5000 × 10 / 10000 = +5.0000.
        p->Text9->setText("10");
        p->findChild<QRadioButton *>(mode)->setChecked(true);
        // The first tick's read-backs set the units; only the second tick decodes the block with
        // them.
        tick(p); // the units come from the module's settings read back
        tick(p);
        QCOMPARE(p->Text3[0]->text(), text);
        if (start == 0x100)
            QCOMPARE(p->Text3[31]->text(), QString("+5.0000")); // channel 32 by Text9
    }

    void unitNotANumberKeepsBoxes()
    {
        Dqaky1 *p = open();
        p->Option5->setChecked(true);
        tick(p);
        tick(p);
        // The default pulse word is 1000 and the default unit 10.
        QCOMPARE(p->Text3[0]->text(), QString("10000")); // 1000 x 10
        fx->sim.setRegister(1, 0x0080, 5);
        // Code 9 has no list entry, so Combo1 keeps the typed "abc". A unit that is not a number
        // leaves the box showing the old 10000 rather than decoding the new word 5.
        fx->sim.setRegister(1, 0x00EA, 9); // a code without a text leaves the box
        p->Combo1->setEditText("abc");
        tick(p);
        QCOMPARE(p->Combo1->currentText(), QString("abc"));
        QCOMPARE(p->Text3[0]->text(), QString("10000"));
    }

    void readbacks()
    {
        fx->sim.setRegister(1, 0x00E9, 2);
        fx->sim.setRegister(1, 0x00EA, 2);
        fx->sim.setRegister(1, 0x00EB, 1);
        fx->sim.setRegister(1, 0x00ED, 1);
        fx->sim.setRegister(1, 0x00EE, 150);
        fx->sim.setRegister(1, 0x00FF, 0x21);
        Dqaky1 *p = open();
        tick(p);
        // Code 2 of the response-time list shows 四分之一时间. Code 3 later has no entry, so the combo
        // keeps its text.
        QCOMPARE(p->Combo3->currentText(), QString("四分之一时间"));
        QCOMPARE(p->Combo1->currentText(), QString("100"));
        QCOMPARE(p->Combo2->currentText(), QString("0.1"));
        QCOMPARE(p->Combo5->currentText(), QString("5Hz高通滤波"));
        QCOMPARE(p->Text7->text(), QString("150"));
        // The AD status is shown as two hex digits, so 0x0A appears as 0A.
        QCOMPARE(p->Label4->text(), QString("AD状态异常(8421码6-1位):21"));
        fx->sim.setRegister(1, 0x00E9, 3);
        fx->sim.setRegister(1, 0x00FF, 0x0A);
        tick(p);
        QCOMPARE(p->Combo3->currentText(), QString("四分之一时间"));
        QCOMPARE(p->Label4->text(), QString("AD状态异常(8421码6-1位):0A"));
    }

    void failures()
    {
        Dqaky1 *p = open();
        tick(p);
        const QString kept = p->Text3[0]->text();
        QVERIFY(!kept.isEmpty());
        // A 68-byte block reply fails alone.
        fx->sim.pushFault(sim::Fault::shortReply(68));
        // Register 0x100 is zeroed so that a kept box proves the failed block was not decoded. A
        // 68-byte reply is one short of the 69-byte block reply, and only the block fails.
        fx->sim.setRegister(1, 0x0100, 0);
        tick(p);
        QCOMPARE(p->Text3[0]->text(), kept);
        QCOMPARE(p->LabErr->text(), QString("1"));
        // LabTX is 6 from the first tick plus 5 from the six frames of this tick that succeeded.
        QCOMPARE(p->LabTX->text(), QString("11"));
        // No module: seven failures, both error texts.
        Bus::instance().setTimeScale(0.01);
        // The timescale of 0.01 keeps the seven silent timeouts short. It is restored before the
        // checks so later waits run at normal speed.
        fx->sim.setStandingFault(1, sim::Fault::silence());
        tick(p);
        Bus::instance().setTimeScale(1.0);
        // All seven frames fail, taking LabErr from 1 to 8, and LabTX does not move. Text4 holds
        // the block's error text and the single-read error text.
        QCOMPARE(p->LabErr->text(), QString("8"));
        QCOMPARE(p->LabTX->text(), QString("11"));
        QCOMPARE(p->Text4->toPlainText(), QString("Error! 通讯错误 Error! 通讯错误2 "));
        QCOMPARE(p->Text3[0]->text(), kept);
        // Command9 zeroes both counters.
        p->Command9->click();
        QCOMPARE(p->LabErr->text(), QString("0"));
        QCOMPARE(p->LabTX->text(), QString("0"));
    }

    void sampleRateRequests()
    {
        Dqaky1 *p = open();
        // Option4[3] picks the code the write will send.
        p->Option4[3]->setChecked(true);
        p->Command11->click();
        p->Command12->click();
        // Command11 (write) and Command12 (read) only record requests. A repeated click before the
        // tick still sends one write.
        p->Command11->click(); // twice before a tick: sent once
        QCOMPARE(fx->sim.requests().size(), 1); // only the load's read
        const QStringList sent = tick(p);
        // The recorded requests go last in the tick: the write of code 3 to 0xEF, then the
        // read-back, whose reply is dumped into Text4.
        QCOMPARE(sent.mid(sent.size() - 2),
                 (QStringList{"01 06 00 EF 00 03 F8 3E", "01 03 00 EF 00 01 B5 FF"}));
        QCOMPARE(p->Text4->toPlainText(), QString("采样率返回： 01 03 02 00 03 F8 45 "));
        // Served requests are cleared, so the next tick has only its seven frames.
        QCOMPARE(tick(p).size(), 7);
        // A code of 7 or more selects nothing.
        fx->sim.setRegister(1, 0x00EF, 7);
        // A read-back of code 7 matches no option, so Option4[3] stays checked.
        p->Command12->click();
        tick(p);
        QVERIFY(p->Option4[3]->isChecked());
    }

    void settingsModeAndWrite()
    {
        Dqaky1 *p = open();
        p->Option3->setChecked(true);
        tick(p);
        // Entering settings mode stops the timer, clears Option2 and the read mode (readModeStart
        // −1), and enables the write buttons.
        p->Option7->setChecked(true);
        QVERIFY(!p->Timer1->isEnabled());
        QVERIFY(!p->Option2->isChecked());
        QCOMPARE(p->readModeStart(), -1);
        for (QPushButton *b : {p->Command4, p->Command7, p->Command13, p->Command15, p->Command5})
            QVERIFY(b->isEnabled());
        p->Combo1->setEditText("100");
        fx->sim.clearLog();
        p->Command4->click();
        // "100" is written as code 2 to 0xEA. Labfhzj shows the 8-byte echo.
        QCOMPARE(fx->requestsHex(), QStringList{"01 06 00 EA 00 02 29 FF"});
        QVERIFY(p->Text4->toPlainText().endsWith("01 06 00 EA 00 02 29 FF "));
        QCOMPARE(p->Labfhzj->text(), QString("8"));
        // Back to reading, with no read mode: the block comes from 0x0000 and
        // is not counted.
        QVERIFY(p->Option2->isChecked());
        QVERIFY(!p->Option7->isChecked());
        QVERIFY(p->Timer1->isEnabled());
        QVERIFY(!p->Command4->isEnabled());
        // After the write the panel returns to reading with no read mode. Its block comes from
        // 0x0000 and is not counted, so LabTX gains only 5.
        const QString tx = p->LabTX->text();
        const QStringList sent = tick(p);
        QCOMPARE(sent.first(), QString("01 03 00 00 00 20 44 12"));
        QCOMPARE(p->LabTX->text(), QString::number(tx.toInt() + 5));
        QCOMPARE(p->Combo1->currentText(), QString("100"));
    }

    void roundTrip_data()
    {
        QTest::addColumn<QString>("combo");
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("reg");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("frame");
        QTest::newRow("response time") << "Combo3" << "Command13" << 0xE9 << "时间减半" << "01 06 00 E9 00 01 99 FE";
        QTest::newRow("pulse unit") << "Combo1" << "Command4" << 0xEA << "100" << "01 06 00 EA 00 02 29 FF";
        QTest::newRow("resolution") << "Combo2" << "Command7" << 0xEB << "0.01" << "01 06 00 EB 00 00 F9 FE";
        QTest::newRow("filter") << "Combo5" << "Command15" << 0xED << "5Hz高通滤波" << "01 06 00 ED 00 01 D8 3F";
    }
    void roundTrip()
    {
        QFETCH(QString, combo);
        QFETCH(QString, button);
        QFETCH(int, reg);
        QFETCH(QString, shown);
        QFETCH(QString, frame);
        Dqaky1 *p = open();
        // The code is the low byte of the value in the expected frame. Characters 15–16 of "01 06
        // 00 EA 00 02 …" are "02".
        const int code = frame.mid(15, 2).toInt(nullptr, 16);
        // Loading the register with that code and reading it back must show the expected text.
        // Writing that text in settings mode must send the same code, so the read and write tables
        // agree.
        fx->sim.setRegister(1, reg, std::uint16_t(code));
        tick(p);
        QCOMPARE(p->findChild<QComboBox *>(combo)->currentText(), shown);
        p->Option7->setChecked(true);
        fx->sim.clearLog();
        p->findChild<QPushButton *>(button)->click();
        QCOMPARE(fx->requestsHex(), QStringList{frame});
    }

    void unmatchedListTextRefused()
    {
        Dqaky1 *p = open();
        p->Option7->setChecked(true);
        // "半" is only part of a list entry and matches none, so no frame is sent.
        p->Combo3->setEditText("半");
        fx->sim.clearLog();
        p->Command13->click();
        QVERIFY(fx->sim.requests().isEmpty());
        QCOMPARE(fx->dialogs->lastText(), settingRefusalText("响应时间", "半"));
        QVERIFY(p->Option7->isChecked()); // still in settings mode
        QVERIFY(!p->Timer1->isEnabled());
    }

    void zeroMask_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("frame");
        QTest::addColumn<QString>("after");
        // Command16 writes Text7 to 0xEE when its value rounds to a whole number from 0 to 100.
        // Rounding is half to even: 50.5 → 50 (0x32), 100.4 → 100 (0x64).
        QTest::newRow("50") << "50" << "01 06 00 EE 00 32 68 2A" << "50";
        QTest::newRow("100") << "100" << "01 06 00 EE 00 64 E8 14" << "100";
        QTest::newRow("100.4") << "100.4" << "01 06 00 EE 00 64 E8 14" << "100.4";
        QTest::newRow("50.5 to even") << "50.5" << "01 06 00 EE 00 32 68 2A" << "50.5";
        // 101 and 100.6, which rounds to 101, are refused with 错误 written into the box.
        // Non-numbers, mixed text and negatives are refused with the typed text left in place.
        QTest::newRow("101") << "101" << "" << "错误";
        QTest::newRow("100.6 rounds above the limit") << "100.6" << "" << "错误";
        QTest::newRow("not a number") << "abc" << "" << "abc";
        QTest::newRow("number and letters") << "50a" << "" << "50a";
        QTest::newRow("negative") << "-1" << "" << "-1";
    }
    void zeroMask()
    {
        QFETCH(QString, typed);
        QFETCH(QString, frame);
        QFETCH(QString, after);
        Dqaky1 *p = open();
        // The zero-mask write does not leave the current read mode, unlike the list writes in
        // settings mode.
        p->Option3->setChecked(true); // duty-cycle mode stays selected
        fx->sim.clearLog();
        fx->dialogs->clear();
        p->Text7->setText(typed);
        p->Command16->click();
        QCOMPARE(fx->requestsHex(), frame.isEmpty() ? QStringList() : QStringList{frame});
        QCOMPARE(p->Text7->text(), after);
        // The box must show its whole text, 错误 included, without scrolling.
        QVERIFY2(!test::scrollsInBox(p->Text7, after), "the box cuts what it shows");
        QVERIFY(p->Option3->isChecked());
        // Every refusal names the range.
        QCOMPARE(fx->dialogs->shown.isEmpty(), !frame.isEmpty());
        // Every refused value shows the same kZeroMaskRefusal dialog; an accepted value shows
        // none.
        if (frame.isEmpty())
            QCOMPARE(fx->dialogs->lastText(), Dqaky1::kZeroMaskRefusal);
    }

    void zeroMaskDuringTickWaitsForIt()
    {
        Dqaky1 *p = open();
        p->Text7->setText("20");
        fx->sim.clearLog();
        // Clicked while the tick waits for its first reply.
        fx->sim.pushFault(sim::Fault::delay(50));
        // The click lands 10 ms into the 50 ms delay on the first reply. The write is recorded and
        // sent after the tick's seven frames, as the eighth: 20 = 0x14.
        QTimer::singleShot(10, p, [p] { p->Command16->click(); });
        p->Timer1->fire();
        const QStringList sent = fx->requestsHex();
        QCOMPARE(sent.size(), 8);
        QCOMPARE(sent.last(), QString("01 06 00 EE 00 14 E9 F0"));
    }

    void autoCheckRefusesSettingsMode()
    {
        Dqaky1 *p = open();
        // With CheAutodata checked, choosing settings mode is refused with a dialog. The panel
        // stays in reading with its timer on.
        p->CheAutodata->setChecked(true);
        p->Option7->setChecked(true);
        QCOMPARE(fx->dialogs->lastText(), QString("请先停止'自动检验数据'再进行调试！"));
        QCOMPARE(fx->dialogs->shown.last().title, QString("提示！"));
        QVERIFY(p->Option2->isChecked());
        QVERIFY(p->Timer1->isEnabled());
        // The refusal still leaves the read mode unset and the write buttons disabled.
        QCOMPARE(p->readModeStart(), -1);
        QVERIFY(!p->Command4->isEnabled());
    }

    void settingWriteDumpsOneByte()
    {
        // A reply of one byte is a reply: it is dumped and counted.
        Dqaky1 *p = open();
        p->Option7->setChecked(true);
        p->Combo1->setEditText("100");
        // Text4 is preset so the check shows the one-byte reply appended, not replacing the text.
        p->Text4->setPlainText("AD");
        fx->sim.clearLog();
        // The write is answered with a single byte. The byte is dumped as "01 ", Labfhzj counts 1,
        // and the panel returns to reading as after any completed write.
        fx->clickAgainstOneByteReply(p->Command4, 500);
        QCOMPARE(fx->requestsHex(), QStringList{"01 06 00 EA 00 02 29 FF"});
        QCOMPARE(p->Text4->toPlainText(), QString("AD01 "));
        QCOMPARE(p->Labfhzj->text(), QString("1"));
        QVERIFY(p->Option2->isChecked()); // back to reading as after any write
    }

    void rangesAreUnsigned()
    {
        // Ranges of 32768 and more are shown and scaled as the module holds them.
        M1().Voltage = std::uint16_t(40000);
        // Range values are taken as unsigned 16-bit: 40000 and 65535 are shown as stored, not as
        // negatives.
        M1().Current = std::uint16_t(65535);
        fx->sim.setRegister(1, 0x0100, 0x2710);
        // Channel 1 scales by Text1: 10000 × 40000 / 10000 = +40000.0000. Channel 32 scales by
        // Text9: 5000 × 65535 / 10000 = +32767.5000.
        fx->sim.setRegister(1, 0x0100 + 31, 0x1388);
        Dqaky1 *p = open();
        QCOMPARE(p->Text1->text(), QString("40000"));
        QCOMPARE(p->Text2->text(), QString("40000"));
        QCOMPARE(p->Text8->text(), QString("65535"));
        QCOMPARE(p->Text9->text(), QString("65535"));
        tick(p);
        QCOMPARE(p->Text3[0]->text(), QString("+40000.0000"));
        QCOMPARE(p->Text3[31]->text(), QString("+32767.5000"));
    }

    void settingsModeDuringTickStopsIt()
    {
        // Settings mode chosen while the tick waits for its first reply: no
        // further read, and the sample-rate requests wait for reading.
        Dqaky1 *p = open();
        // The sample-rate write is recorded before the tick so it is pending when settings mode
        // arrives.
        p->Command11->click();
        fx->sim.clearLog();
        Bus::instance().setTimeScale(0.1);
        fx->sim.pushFault(sim::Fault::silence());
        // Settings mode is chosen 30 ms in, while the silent first read still waits.
        QTimer::singleShot(30, p, [p] { p->Option7->setChecked(true); });
        p->Timer1->fire();
        // After the failed block the tick stops: no read-backs and no AD status go out.
        QCOMPARE(fx->requestsHex(), QStringList{"01 03 01 00 00 20 45 EE"});
        QVERIFY(!p->Timer1->isEnabled());
        // The recorded write stays pending until reading resumes.
        QVERIFY(p->requests.pending(p->SampleRateWriteRequest));
    }

    void windowShowsBeforeTheLoadRead()
    {
        // From the main window: when "测试" returns the panel is on screen and
        // nothing has gone out yet; the load's read follows, and the first
        // tick only after it.
        fx->sim.setStandingFault(1, sim::Fault::silence());
        Bus::instance().setTimeScale(0.1);
        // With the module silent and time scaled down, openFromMainWindow returns with the panel
        // visible and its load read still pending.
        QWidget *w = test::openFromMainWindow(QStringLiteral("QAKY21"));
        auto *p = qobject_cast<Dqaky1 *>(w);
        QVERIFY(p);
        QVERIFY(p->isVisible());
        QVERIFY(p->loadPending());
        fx->sim.clearLog();
        // The load sends only the sample-rate read. Its failure shows the single-read error text
        // and counts one error.
        QVERIFY(test::waitLoaded(p));
        QCOMPARE(fx->requestsHex(), QStringList{"01 03 00 EF 00 01 B5 FF"});
        QCOMPARE(p->Text4->toPlainText(), QString("Error! 通讯错误2 "));
        QCOMPARE(p->LabErr->text(), QString("1"));
        p->close();
        // settle lets the closed panel finish before the main window is dropped, so the next test
        // starts without it.
        test::settle();
        test::dropMainWindow();
    }

    void closedDuringTheLoad()
    {
        // Closed while the load's read waits: nothing more goes out, nothing breaks.
        fx->sim.setStandingFault(1, sim::Fault::silence());
        // No waitLoaded here: the panel must be closed while its load read still waits on the
        // silent module.
        QPointer<Dqaky1> p = qobject_cast<Dqaky1 *>(test::openDcPanel(QStringLiteral("DQAKY1")));
        QVERIFY(p);
        // A 20 ms interval makes a tick fall due during that wait; the check at the end shows it
        // never sends.
        p->Timer1->setInterval(20); // a tick would fall due during the wait
        p->show();
        QVERIFY(QTest::qWaitFor([&] { return fx->sim.requests().size() == 1; }, 60000));
        p->close();
        // The QPointer guards against the panel being deleted before its handler is seen to stop.
        QVERIFY(QTest::qWaitFor([&] { return !p || !p->handlerRunning(); }, 60000));
        test::settle();
        QVERIFY(QTest::qWaitFor([] { return Bus::instance().idle(); }, 60000));
        // Once the bus is idle, the log holds only the load's read.
        QCOMPARE(fx->requestsHex(), QStringList{"01 03 00 EF 00 01 B5 FF"});
    }

    void portButton()
    {
        Dqaky1 *p = open();
        p->Option7->setChecked(true);
        QCOMPARE(p->Command5->text(), QString("关闭串口"));
        // Command5 closes the port, flips its caption to 打开串口 and disables Option2 within Frame1,
        // so reading cannot be resumed on a closed port.
        p->Command5->click();
        QVERIFY(!Bus::instance().port().portOpen());
        QCOMPARE(p->Command5->text(), QString("打开串口"));
        QVERIFY(!p->Option2->isEnabledTo(p->Frame1));
        // A write on the closed port sends nothing and says so.
        p->Combo1->setEditText("10");
        // A write attempted on the closed port sends nothing and shows kPortClosedText in Text4.
        p->Command4->click();
        QCOMPARE(p->Text4->toPlainText(), kPortClosedText);
        // Reopening restores the caption and lets Option2 be chosen again.
        p->Command5->click();
        QVERIFY(Bus::instance().port().portOpen());
        QCOMPARE(p->Command5->text(), QString("关闭串口"));
        QVERIFY(p->Option2->isEnabledTo(p->Frame1));
    }
};

QTEST_MAIN(TestDqaky1)
#include "tst_dqaky1.moc"
