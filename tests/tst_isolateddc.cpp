// The isolated DC collector panels DQAMA and DQAMAD against the simulator:
// every block of the poll with its frame, decoding and failure, the settings
// lists and their round trip, the gain buttons, the two long calibration
// exchanges, the energy clear, the mode-switching port button and the front
// frame.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QtTest>

#include "bus/bus.h"
#include "bus/frame.h"
#include "bus/module1.h"
#include "panels/common/outofsight.h"
#include "panels/common/modulesettings.h"
#include "panels/common/numbers.h"
#include "panels/dc/isolateddc.h"
#include "sim/dcmodules.h"
#include "support/collectorfixture.h"
#include "support/dcfixture.h"
#include "support/replies.h"
#include "support/simfixture.h"

using namespace xw;
using xw::dc::IsolatedDcPanel;

namespace {

// The DQAMA poll in the order one tick sends it: five reads of 12 registers from 0x0000, 0x000C,
// 0x0018, 0x0024 and 0x0030, one read of 24 registers from 0x00B0, then six single-register reads
// of 0x00E8, 0x00E4, 0x00E5, 0x00E6, 0x00EE and 0x00EF. Each entry is a whole Modbus RTU request
// with its CRC, compared as spaced hex against the simulator's log.
const QStringList kDqamaPoll = {
    "01 03 00 00 00 0C 45 CF", "01 03 00 0C 00 0C 85 CC", "01 03 00 18 00 0C C5 C8", "01 03 00 24 00 0C 05 C4",
    "01 03 00 30 00 0C 45 C0", "01 03 00 B0 00 18 44 27", "01 03 00 E8 00 01 04 3E", "01 03 00 E4 00 01 C4 3D",
    "01 03 00 E5 00 01 95 FD", "01 03 00 E6 00 01 65 FD", "01 03 00 EE 00 01 E4 3F", "01 03 00 EF 00 01 B5 FF"};
// The DQAMAD poll: 24 registers from 0x0036, 12 from 0x0000 and 24 from 0x2000, so a tick that is
// fully answered adds 3 to Labtx1.
const QStringList kDqamadPoll = {"01 03 00 36 00 18 A5 CE", "01 03 00 00 00 0C 45 CF", "01 03 20 00 00 18 4E 00"};

} // namespace

// Each test runs against a fresh simulator holding the full collector and the reduced one; the
// fixture is made in init and dropped in cleanup after the panels are closed.
class TestIsolatedDc : public QObject {
    Q_OBJECT

    std::unique_ptr<test::SimFixture> fx;

    // Opens the named panel through the shared DC helper; qobject_cast yields null when the window
    // opened is not an IsolatedDcPanel, which load and reducedLoadAndPoll check with QVERIFY.
    IsolatedDcPanel *open(const QString &name = QStringLiteral("DQAMA"))
    {
        return qobject_cast<IsolatedDcPanel *>(test::openDcPanel(name));
    }
    // Runs one poll tick of the panel against the fixture and returns the requests it put on the
    // wire as spaced hex.
    QStringList tick(IsolatedDcPanel *p) { return test::tick(p, *fx); }
    // Text of value box i; the boxes of one register block follow one another, so the block at
    // 0x000C fills boxes 12 to 23, the block at 0x0018 boxes 24 to 35, and so on.
    QString box(IsolatedDcPanel *p, int i) { return p->Text3.at(i)->text(); }

private slots:
    void initTestCase() { test::prepareDcTests(); }

    void init()
    {
        fx = std::make_unique<test::SimFixture>();
        // QVERIFY2 stops the test with the fixture's own error text when the simulator cannot
        // start, so no test runs on a half-built bus.
        QVERIFY2(fx->start(), qPrintable(fx->error()));
        sim::addIsolatedDcCollector(fx->sim, 1);
        sim::addReducedIsolatedDcCollector(fx->sim, 2);
        // Selects module 1 with ranges 5 and 2; load shows them in Text1 and Text2, and the
        // decoding scales channels 1 to 6 by the first and channels 7 to 12 by the second.
        fx->selectModule(1, 5, 2);
    }

    void cleanup()
    {
        // Panels are closed while the simulator still exists; the fixture is reset only
        // afterwards.
        test::closePanels();
        fx.reset();
    }

    void load()
    {
        IsolatedDcPanel *p = open();
        QVERIFY(p);
        QCOMPARE(p->windowTitle(), QString("XW-QABI 12路全隔离直流产品测试窗口"));
        QCOMPARE(p->Text1->text(), QString("5"));
        QCOMPARE(p->Text2->text(), QString("2"));
        QVERIFY(p->Option2->isChecked());
        QVERIFY(p->Timer1->isEnabled());
        QCOMPARE(p->Label20->text(), QString("0:00:00"));
        QCOMPARE(p->Combo2->count(), 13);
        // Combo4 starts on the design text "Hz", which matches no sample-rate item;
        // settingRefusedOrCancelled relies on that text being refused.
        QCOMPARE(p->Combo4->currentText(), QString("Hz"));
        // In the reading mode the rated and zero calibration buttons, the port button, the upload
        // list, the sample-rate write and the first gain button all stay disabled.
        for (QWidget *w : std::initializer_list<QWidget *>{p->Command11, p->comi, p->Command16, p->Combo1,
                                                            p->Command28, p->gains.first()})
            QVERIFY(!w->isEnabled());
        QVERIFY(p->Command4->isEnabled());
        QVERIFY(!p->Texta->isEnabled()); // the zero-mask frame is never enabled
        // The placement checks run after show(): Option1, Text4 and Command11 sit outside the
        // visible area while the first value box and Command4 are in view.
        p->show();
        QVERIFY(isOutOfSight(p->Option1));
        QVERIFY(isOutOfSight(p->Text4));
        QVERIFY(isOutOfSight(p->Command11));
        QVERIFY(!isOutOfSight(p->Text3.at(0)));
        QVERIFY(!isOutOfSight(p->Command4));
        // Command11 keeps tab focus even though it is out of sight and disabled.
        QVERIFY(p->Command11->focusPolicy() & Qt::TabFocus);
    }

    void pollAndDecoding()
    {
        auto &s = fx->sim;
        // Worked values on range 5: a signed register scaled by range/10000, so 0x2710 = 10000
        // gives +5.0000, 0xFFFF = -1 gives -0.0005 and 0x8000 = -32768 gives -16.3840.
        s.setRegisters(1, 0x0000, {0x2710, 0xFFFF, 0x8000, 0});
        s.setRegister(1, 0x0006, 0x2710); // channel 7: range 2
        // The 0x000C block is read with bit 15 cleared and scaled by range 5: 0x3039 = 12345 gives
        // 6.1725, 0xA5F0 becomes 0x25F0 = 9712 and gives 4.856, 0x85F0 becomes 0x05F0 = 1520 and
        // gives 0.76.
        s.setRegisters(1, 0x000C, {0x3039, 0xA5F0, 0x85F0});
        // Offset 6 of the 0x0018 block is box 30, read as signed and on range 2: -1 gives -0.0002.
        s.setRegister(1, 0x0018 + 6, 0xFFFF);
        s.setRegister(1, 0x0024 + 6, 0x1388);
        // 0x8001 with bit 15 cleared is 1, so box 48 shows 1 x 5 / 10000 = 0.0005.
        s.setRegister(1, 0x0030, 0x8001);
        // Three 32-bit values from register pairs, high word first: 0x0001E240 = 123456 shows as
        // 1.23456, 0xFFFE1DC0 = -123456 as -1.2346, and 0xFFFFFFFF = -1 as -0.0000.
        s.setRegisters(1, 0x00B0, {0x0001, 0xE240, 0xFFFE, 0x1DC0, 0xFFFF, 0xFFFF});
        s.setRegister(1, 0x00E8, 4);
        s.setRegister(1, 0x00E4, 1);
        s.setRegister(1, 0x00EF, 6);
        // 0x800A with bit 15 cleared gives the 10 expected in Texta.
        s.setRegister(1, 0x00EE, 0x800A);
        IsolatedDcPanel *p = open();
        // A fully answered tick sends exactly the 12 reads; Labtx1 then counts 12 answered
        // exchanges and LabErr none.
        QCOMPARE(tick(p), kDqamaPoll);
        QCOMPARE(p->Labtx1->text(), QString("12"));
        QCOMPARE(p->LabErr->text(), QString("0"));
        QCOMPARE(p->LabTX->text(), QString("0"));
        QCOMPARE(box(p, 0), QString("+5.0000"));
        QCOMPARE(box(p, 1), QString("-0.0005"));
        QCOMPARE(box(p, 2), QString("-16.3840"));
        QCOMPARE(box(p, 3), QString("+0.0000"));
        QCOMPARE(box(p, 6), QString("+2.0000"));
        QCOMPARE(box(p, 12), QString("6.1725"));
        QCOMPARE(box(p, 13), QString("4.856"));
        QCOMPARE(box(p, 14), QString("0.76")); // bit 15 cleared, never the low byte alone
        QCOMPARE(box(p, 30), QString("-0.0002"));
        QCOMPARE(box(p, 42), QString("100"));
        QCOMPARE(box(p, 48), QString("0.0005"));
        QCOMPARE(box(p, 60), QString("1.23456"));
        QCOMPARE(box(p, 61), QString("-1.2346"));
        QCOMPARE(box(p, 62), QString("-0.0000"));
        QCOMPARE(p->Text5->text(), QString("4"));
        QCOMPARE(p->Combo1->currentText(), QString("1"));
        QCOMPARE(p->Combo2->currentText(), QString("12"));
        QCOMPARE(p->Combo4->currentText(), QString("6"));
        QCOMPARE(p->Texta->text(), QString("10"));
        // The ranges are read anew: doubling Text1 doubles channels 1 to 6 only.
        p->Text1->setText("10");
        tick(p);
        QCOMPARE(box(p, 0), QString("+10.0000"));
        QCOMPARE(box(p, 6), QString("+2.0000"));
        QCOMPARE(box(p, 60), QString("1.23456"));
    }

    void blockFailures()
    {
        IsolatedDcPanel *p = open();
        tick(p);
        // Kept to show that a failed block leaves its boxes as the previous tick wrote them.
        const QString rms = box(p, 12);
        // A longer reply is a failure too; the block's boxes stay.
        fx->sim.setRegister(1, 0x000C, 0x1111);
        // Faults are used one per request, in order: the empty fault lets the first read pass and
        // the long reply hits the second read, the 0x000C block.
        fx->sim.pushFault({});
        fx->sim.pushFault(sim::Fault::longReply(1));
        tick(p);
        QCOMPARE(box(p, 12), rms);
        // The first tick answered 12 reads and this one 11, so Labtx1 reaches 23 while LabErr
        // counts the one bad block.
        QCOMPARE(p->LabErr->text(), QString("1"));
        QCOMPARE(p->Labtx1->text(), QString("23"));
        // A module that answers only the first request.
        Bus::instance().setTimeScale(0.01);
        fx->sim.pushFault({});
        for (int i = 0; i < 11; ++i)
            fx->sim.pushFault(sim::Fault::silence());
        tick(p);
        // One more answered read makes 24; the earlier error plus 11 silences make 12, and Text4
        // carries the panel's error text.
        QCOMPARE(p->Labtx1->text(), QString("24"));
        QCOMPARE(p->LabErr->text(), QString("12"));
        QCOMPARE(p->Text4->toPlainText(), QString("Error! 通讯错误 "));
        // Command9 resets both counters to 0.
        p->Command9->click();
        QCOMPARE(p->Labtx1->text(), QString("0"));
        QCOMPARE(p->LabErr->text(), QString("0"));
    }

    void settingWrites_data()
    {
        QTest::addColumn<QString>("combo");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("frame");
        QTest::addColumn<QString>("question");
        // Each row names the list box, its write button, the text typed, the single function-06
        // write expected and the confirmation question. The first row keeps "1", the text the poll
        // read, which resolves to code 1; the last types a sample-rate item whose code 10 goes out
        // as 0x000A.
        QTest::newRow("upload as the poll left it") << "Combo1" << "Command29" << "1" << "01 06 00 E4 00 01 08 3D"
                                                    << "你确定要更新RS485是否主动上传吗？按ENTER确认";
        QTest::newRow("upload item 0") << "Combo1" << "Command29" << "0 不上传" << "01 06 00 E4 00 00 C9 FD"
                                       << "你确定要更新RS485是否主动上传吗？按ENTER确认";
        QTest::newRow("count 12") << "Combo2" << "Command30" << "12" << "01 06 00 E5 00 0C 98 38"
                                  << "你确定要更新主动上传个数吗？按ENTER确认";
        QTest::newRow("CAN 1 不上传") << "Combo3" << "Command31" << "1 不上传" << "01 06 00 E6 00 01 A9 FD"
                                      << "你确定要更新CAN是否主动上传吗？按ENTER确认";
        QTest::newRow("sample rate 10") << "Combo4" << "Command28" << "10 1000Hz" << "01 06 00 EF 00 0A 38 38"
                                        << dc::kSampleRateQuestion;
    }
    void settingWrites()
    {
        QFETCH(QString, combo);
        QFETCH(QString, button);
        QFETCH(QString, text);
        QFETCH(QString, frame);
        QFETCH(QString, question);
        fx->sim.setRegister(1, 0x00E4, 1);
        IsolatedDcPanel *p = open();
        tick(p);
        // Settings mode stops the poll, drops the reading option and disables rated calibration,
        // so the write below is the only traffic.
        p->Option3->setChecked(true);
        QVERIFY(!p->Timer1->isEnabled());
        QVERIFY(!p->Option2->isChecked());
        QVERIFY(!p->Command11->isEnabled());
        p->findChild<QComboBox *>(combo)->setEditText(text);
        // Labfhzj is primed with 5 so the 8-byte write echo is seen to be added to it: 5 + 8 = 13.
        p->Labfhzj->setText("5");
        fx->sim.clearLog();
        fx->dialogs->clear();
        p->findChild<QPushButton *>(button)->click();
        QCOMPARE(fx->requestsHex(), QStringList{frame});
        QCOMPARE(fx->dialogs->lastText(), question);
        QCOMPARE(fx->dialogs->shown.last().icon, Dialogs::Icon::Warning);
        // Characters 6 to 10 of the spaced frame are the register address, "00 E4" in the first
        // row, which Text4 repeats before the frame.
        const QString reg = frame.mid(6, 5);
        QCOMPARE(p->Text4->toPlainText(), QStringLiteral(" 1 %1=> %2").arg(reg, frame));
        QCOMPARE(p->Labfhzj->text(), QString("13"));
    }

    void settingRefusedOrCancelled()
    {
        IsolatedDcPanel *p = open();
        p->Option3->setChecked(true);
        p->Text4->setPlainText("kept");
        fx->sim.clearLog();
        // The design text matches no item: refused, never written as 0.
        p->Command28->click();
        QCOMPARE(fx->dialogs->lastText(), settingRefusalText("采样率设置", "Hz"));
        // Cancel on the question.
        p->Combo2->setEditText("3");
        // Cancelling the question must send nothing and leave Text4 untouched.
        fx->dialogs->answers = {Dialogs::Answer::Cancel};
        p->Command30->click();
        QVERIFY(fx->sim.requests().isEmpty());
        QCOMPARE(p->Text4->toPlainText(), QString("kept"));
    }

    void oneByteIsNoReplyHere_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("echo");
        QTest::addColumn<QString>("countAfterTwo"); // Labfhzj after a 2-byte reply (5 before)
        QTest::addColumn<int>("limitMs");           // the command's time limit
        // For the upload write a 2-byte reply is added to the count (5 + 2 = 7); for the gain and
        // zero-calibration buttons it replaces the count (2).
        QTest::newRow("upload write") << "Command29" << " 1 00 E4=>" << "7" << 13000;
        QTest::newRow("gain 16") << "Command5" << " 1 E8 10 =>" << "2" << 25000;
        QTest::newRow("zero calibration") << "comi" << " 1 1A 37=>" << "2" << 25000;
    }
    void oneByteIsNoReplyHere()
    {
        // On this panel fewer than two bytes count as no reply: the echo stays
        // alone and the byte count is kept.
        QFETCH(QString, button);
        QFETCH(QString, echo);
        QFETCH(QString, countAfterTwo);
        QFETCH(int, limitMs);
        IsolatedDcPanel *p = open();
        p->Option1->setChecked(true);
        p->Combo1->setEditText("1 上传");
        p->Labfhzj->setText("5");
        fx->sim.clearLog();
        fx->clickAgainstOneByteReply(p->findChild<QPushButton *>(button), limitMs);
        QCOMPARE(fx->sim.requests().size(), 1);
        QCOMPARE(p->Text4->toPlainText(), echo);
        QCOMPARE(p->Labfhzj->text(), QString("5"));
        // Two bytes are a reply.
        fx->clickAgainstShortReply(p->findChild<QPushButton *>(button), limitMs, 2);
        // The second click is the second request in the log; its 2-byte reply is appended after
        // the same echo.
        QCOMPARE(fx->sim.requests().size(), 2);
        QVERIFY(p->Text4->toPlainText().startsWith(echo));
        QVERIFY(p->Text4->toPlainText().size() > echo.size());
        QCOMPARE(p->Labfhzj->text(), countAfterTwo);
    }

    void modeChosenDuringTheFirstPause_data()
    {
        QTest::addColumn<QString>("option");
        QTest::newRow("debug") << "Option1";
        QTest::newRow("settings") << "Option3";
    }
    void modeChosenDuringTheFirstPause()
    {
        // The tick's first pause comes before any read: a mode chosen there
        // stops the tick before it sends anything.
        QFETCH(QString, option);
        IsolatedDcPanel *p = open();
        p->Text4->setPlainText("kept");
        fx->sim.clearLog();
        // The mode is set 20 ms into fire(), while the tick sits in its first pause; the empty
        // request log, the kept Text4 and LabErr at 0 show that nothing was sent or counted.
        QTimer::singleShot(20, p, [p, option] { p->findChild<QRadioButton *>(option)->setChecked(true); });
        p->Timer1->fire();
        QVERIFY(fx->sim.requests().isEmpty());
        QVERIFY(!p->Timer1->isEnabled());
        QCOMPARE(p->Text4->toPlainText(), QString("kept"));
        QCOMPARE(p->LabErr->text(), QString("0"));
    }

    void gainButtons_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("frame");
        QTest::addColumn<QString>("echo");
        // Gain 16 writes 4, gain 64 writes 6 and reset writes 0 to register 0x00E8, the register
        // the poll shows in Text5.
        QTest::newRow("16") << "Command5" << "01 06 00 E8 00 04 08 3D" << " 1 E8 10 =>";
        QTest::newRow("64") << "Command14" << "01 06 00 E8 00 06 89 FC" << " 1 E8 40=>";
        QTest::newRow("复位") << "Command15" << "01 06 00 E8 00 00 09 FE" << " 1 E8 00=>";
    }
    void gainButtons()
    {
        QFETCH(QString, button);
        QFETCH(QString, frame);
        QFETCH(QString, echo);
        IsolatedDcPanel *p = open();
        p->Option1->setChecked(true); // debug mode enables them too
        fx->sim.clearLog();
        p->findChild<QPushButton *>(button)->click();
        QCOMPARE(fx->requestsHex(), QStringList{frame});
        QCOMPARE(p->Text4->toPlainText(), echo + frame + QLatin1Char(' '));
        // The count is the 8 bytes of the write echo.
        QCOMPARE(p->Labfhzj->text(), QString("8"));
        // dc::gainButtons() lists 8 buttons in all, three of which are exercised here.
        QCOMPARE(dc::gainButtons().size(), 8);
    }

    void longCalibrations()
    {
        IsolatedDcPanel *p = open();
        p->Option1->setChecked(true);
        QVERIFY(p->Command11->isEnabled());
        fx->sim.clearLog();
        // Command11 asks first, then sends one frame with function 0xCE; the simulator answers
        // with a 359-byte counting pattern, dumped after the lower-case echo.
        p->Command11->click();
        QCOMPARE(fx->dialogs->lastText(), QString("你确定要校准额定值吗？按ENTER确认"));
        QCOMPARE(fx->requestsHex(), QStringList{"01 CE 1A 31 12 34 33 BA"});
        const QByteArray rated = test::counting(359);
        QCOMPARE(p->Text4->toPlainText(), " 1 ce 1a 31 12 34=>" + hexDump(rated, DumpBlank::Before));
        QCOMPARE(p->Labfhzj->text(), QString("359"));
        // A second rated calibration adds its 359 bytes: 359 + 359 = 718.
        p->Command11->click();
        QCOMPARE(p->Labfhzj->text(), QString("718"));

        fx->sim.clearLog();
        p->comi->click();
        // Zero calibration echoes in upper case and dumps its 256-byte answer with the blank
        // after, not before.
        QCOMPARE(fx->requestsHex(), QStringList{"01 CE 1A 37 12 34 D3 BB"});
        QCOMPARE(p->Text4->toPlainText(), " 1 1A 37=>" + hexDump(test::counting(256), DumpBlank::After));
        QCOMPARE(p->Labfhzj->text(), QString("358"));

        // Cancel on the rated question sends nothing.
        fx->sim.clearLog();
        fx->dialogs->answers = {Dialogs::Answer::Cancel};
        p->Command11->click();
        QVERIFY(fx->sim.requests().isEmpty());
    }

    void energyClear_data()
    {
        // The false row clicks in reading mode and the true row in debug mode; the button must
        // work in both.
        QTest::addColumn<bool>("debug");
        QTest::newRow("reading") << false;
        QTest::newRow("debug mode") << true;
    }
    void energyClear()
    {
        QFETCH(bool, debug);
        IsolatedDcPanel *p = open();
        if (debug)
            p->Option1->setChecked(true);
        fx->sim.clearLog();
        // Energy clear writes 0 to register 0x00E0 with function 0x10, and Text4 shows the
        // module's 8-byte answer as unspaced hex.
        p->Command4->click();
        QCOMPARE(fx->requestsHex(), QStringList{"01 10 00 E0 00 01 02 00 00 B0 30"});
        QCOMPARE(p->Text4->toPlainText(), QString("011000E00001003F"));
        QCOMPARE(p->Labfhzj->text(), QString("8"));
        // The poll is put back as it was found.
        QCOMPARE(p->Timer1->isEnabled(), !debug);
        QCOMPARE(p->Option1->isChecked(), debug);
    }

    void portButton()
    {
        IsolatedDcPanel *p = open();
        p->Option3->setChecked(true);
        QVERIFY(p->Command16->isEnabled());
        // Closing the port also forces debug mode, stops the poll and relabels the button; Option1
        // and Option2 are disabled inside Frame1 while the port stays closed.
        p->Command16->click();
        QVERIFY(!Bus::instance().port().portOpen());
        QVERIFY(p->Option1->isChecked());
        QVERIFY(!p->Option3->isChecked());
        QVERIFY(!p->Timer1->isEnabled());
        QCOMPARE(p->Command16->text(), QString("打开串口"));
        QVERIFY(!p->Option1->isEnabledTo(p->Frame1));
        QVERIFY(!p->Option2->isEnabledTo(p->Frame1));
        // A command on the closed port sends nothing and says so.
        p->gains.first()->click();
        QCOMPARE(p->Text4->toPlainText(), QString("串口未打开，命令未发送！"));
        // Reopening restores the reading mode and the poll, and Command16 is disabled again, as
        // load showed it in reading mode.
        p->Command16->click();
        QVERIFY(Bus::instance().port().portOpen());
        QVERIFY(p->Option2->isChecked());
        QVERIFY(p->Timer1->isEnabled());
        QCOMPARE(p->Command16->text(), QString("关闭串口"));
        QVERIFY(p->Option1->isEnabledTo(p->Frame1));
        QVERIFY(!p->Command16->isEnabled());
    }

    // --- DQAMAD ---

    void reducedLoadAndPoll()
    {
        M1().modAddress = "1";
        auto &s = fx->sim;
        // On DQAMAD the 0x0036 block is scaled by range/100000 with five decimals: on range 5,
        // 0xFFFF = -1 gives -0.00005 and 0x2710 = 10000 gives +0.50000.
        s.setRegisters(1, 0x0036, {0xFFFF, 0x2710});
        s.setRegister(1, 0x0000, 0x3039);
        // Register 0x000B is channel 12, box 23, on range 2: 5000 x 2 / 10000 = 1.
        s.setRegister(1, 0x000B, 0x1388);
        // The pair at 0x2000 is shown as raw hex, 1234ABCD, in box 24.
        s.setRegisters(1, 0x2000, {0x1234, 0xABCD});
        IsolatedDcPanel *p = open("DQAMAD");
        QVERIFY(p);
        QCOMPARE(p->windowTitle(), QString("XW-QAMA 12路全隔离直流产品测试窗口"));
        QVERIFY(p->Option4->isChecked());
        QVERIFY(!p->Command11->isEnabled());
        QVERIFY(!p->comi->isEnabled());
        QVERIFY(p->Command16->isEnabled());
        // Text6 holds 200, the same figure the timer takes when Check1 is ticked in
        // reducedPollPeriod.
        QCOMPARE(p->Text6->text(), QString("200"));
        p->Timer1->setInterval(100); // as the load left it
        QCOMPARE(tick(p), kDqamadPoll);
        QCOMPARE(p->Labtx1->text(), QString("3"));
        QCOMPARE(box(p, 0), QString("-0.00005"));
        QCOMPARE(box(p, 1), QString("+0.50000"));
        QCOMPARE(box(p, 12), QString("6.1725"));
        QCOMPARE(box(p, 23), QString("1"));
        QCOMPARE(box(p, 24), QString("1234ABCD"));
        // Only the value block answered.
        Bus::instance().setTimeScale(0.01);
        // Silence on the 0x0036 read, an answer on the 0x0000 read, silence on the 0x2000 read: 3
        // + 1 = 4 answered exchanges and 2 errors.
        fx->sim.pushFault(sim::Fault::silence());
        fx->sim.pushFault({});
        fx->sim.pushFault(sim::Fault::silence());
        tick(p);
        QCOMPARE(p->Labtx1->text(), QString("4"));
        QCOMPARE(p->LabErr->text(), QString("2"));
        // Modes: Option1 stops the poll, Option4 starts it.
        p->Option1->setChecked(true);
        QVERIFY(!p->Timer1->isEnabled());
        QVERIFY(!p->Option4->isChecked());
        p->Option4->setChecked(true);
        QVERIFY(p->Timer1->isEnabled());
    }

    void reducedPollPeriod()
    {
        IsolatedDcPanel *p = open("DQAMAD");
        QCOMPARE(p->Timer1->interval(), 0); // the test's own
        // Check1 switches the timer interval between 200 and 100.
        p->Check1->setChecked(true);
        QCOMPARE(p->Timer1->interval(), 200);
        p->Check1->setChecked(false);
        QCOMPARE(p->Timer1->interval(), 100);
    }

    void portButtonWaitsForTheTick()
    {
        IsolatedDcPanel *p = open("DQAMAD");
        fx->sim.clearLog();
        // The first read is delayed 50 ms and the click lands 10 ms into the tick; the port is
        // closed only after all three reads have been answered, so none of them counts as an
        // error.
        fx->sim.pushFault(sim::Fault::delay(50));
        QTimer::singleShot(10, p, [p] { p->Command16->click(); });
        p->Timer1->fire();
        QCOMPARE(fx->sim.requests().size(), 3);
        QVERIFY(!Bus::instance().port().portOpen());
        QCOMPARE(p->LabErr->text(), QString("0"));
        QCOMPARE(p->Labtx1->text(), QString("3"));
        // The port is reopened for the tests that follow.
        Bus::instance().port().setPortOpen(true);
    }
};

QTEST_MAIN(TestIsolatedDc)
#include "tst_isolateddc.moc"
