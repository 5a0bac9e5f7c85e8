// The eight-channel DC power meters DQALU4 and DQALU3H against the module
// simulator: the poll and its decoding, the automatic data check inside it,
// the read/debug switch, and every command of DQALU3H byte for byte with its
// echo and dump, with the refusals of the typed values.
#include <QCheckBox>
#include <QComboBox>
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
#include "panels/common/autodatacheck.h"
#include "panels/common/calkit.h"
#include "panels/common/dcmetercommands.h"
#include "panels/common/numbers.h"
#include "panels/common/panelbase.h"
#include "panels/common/portguard.h"
#include "panels/common/textcolour.h"
#include "panels/power12/dcpowermeterpanel.h"
#include "panels/power12/dcpowerdescriptions.h"
#include "platform/paneltimer.h"
#include "support/replies.h"
#include "support/panelbench.h"

using namespace xw;
using namespace xw::power12;
using xw::sim::Fault;

using test::frameText;

// Every test opens a fresh panel on the PanelBench started in init, with DQALU4 or DQALU3H picked
// by the description passed to open, and fires Timer1 or clicks buttons by hand so that each
// exchange can be checked on its own.
class TestDqalu : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void decodeValue_data();
    void decodeValue();
    void pollDqalu4();
    void pollFailuresKeepValues();
    void autoCheckInPoll();
    void readOnlyDqalu4();
    void debugModeRefusedWhileChecking();
    void commands_data();
    void commands();
    void shortReplies_data();
    void shortReplies();
    void refusals_data();
    void refusals();
    void polarityInReadMode();
    void commandOnClosedPort();

private:
    DcPowerMeterPanel *open(const Power12Description &d) { return bench.open(new DcPowerMeterPanel(d)); }
    test::PanelBench bench;
};

void TestDqalu::init()
{
    // A failed start stops the test with the fixture's error text.
    QVERIFY2(bench.start(250, 10), qPrintable(bench.fx->error()));
}

void TestDqalu::cleanup()
{
    bench.finish();
}

// Worked through the DQALU4 rows: 0x2710 is 10000 and shows +250.0000, 0x7FFF is 32767 and shows
// +819.1750, and 0xFFFF is -1 as a signed word and shows -0.0250, so a voltage is the signed word
// times 0.025; current 1000 gives +1.0000 and power 100 gives +25.0000.
void TestDqalu::decodeValue_data()
{
    QTest::addColumn<bool>("high");
    QTest::addColumn<int>("reg");
    QTest::addColumn<int>("word");
    QTest::addColumn<QString>("text");
    QTest::newRow("V 0x2710") << false << 0 << 0x2710 << "+250.0000";
    QTest::newRow("V 0x7FFF") << false << 0 << 0x7FFF << "+819.1750";
    QTest::newRow("V 0xFFFF") << false << 0 << 0xFFFF << "-0.0250";
    QTest::newRow("V 0x8000") << false << 0 << 0x8000 << "-819.2000";
    QTest::newRow("I 0x03E8") << false << 8 << 0x03E8 << "+1.0000";
    QTest::newRow("P 0x0064") << false << 16 << 0x0064 << "+25.0000";
    QTest::newRow("zero") << false << 9 << 0 << "+0.0000";
    // On DQALU3H the voltage is unsigned and has no fixed decimals: 0xC350 is 50000 and shows 250,
    // and 0xFFFF is 65535 and shows 327.675, both times 0.005. Current 25000 shows 5.0000, and
    // power stays signed, with 0xFFFF giving -0.2500.
    QTest::newRow("3H V 0xC350") << true << 0 << 0xC350 << "250";
    QTest::newRow("3H V 0xFFFF") << true << 7 << 0xFFFF << "327.675";
    QTest::newRow("3H I 0x61A8") << true << 8 << 0x61A8 << "5.0000";
    QTest::newRow("3H P 0xFFFF") << true << 16 << 0xFFFF << "-0.2500";
}

// One poll with the word in register `reg`: box `reg` shows the text.
void TestDqalu::decodeValue()
{
    QFETCH(bool, high);
    QFETCH(int, reg);
    QFETCH(int, word);
    QFETCH(QString, text);
    // The word is set before the panel opens, so the first poll reads it.
    bench.fx->sim.setRegister(1, reg, std::uint16_t(word));
    DcPowerMeterPanel *p = open(high ? dqalu3h() : dqalu4());
    p->Timer1->fire();
    QCOMPARE(p->Text3[reg]->text(), text);
}

void TestDqalu::pollDqalu4()
{
    // From register 24 onward the energies come as pairs of words: the pair at 24 and 25 fills box
    // 24 and the pair at 42 and 43 fills box 33, one box per pair.
    QList<std::uint16_t> regs(56, 0);
    regs[0] = 0x2710;
    regs[2] = 0xFFFF;
    regs[8] = 0x03E8;
    regs[16] = 0x0064;
    regs[24] = 0x0000;
    // 0x0E10 is 3600 and shows 2.5000 with the range box at 250; pollFailuresKeepValues shows the
    // same pair as 5.0000 with the box at 500, so the energy scales with that box.
    regs[25] = 0x0E10;
    regs[42] = 0x8000;
    regs[43] = 0x0E10;
    bench.fx->sim.setRegisters(1, 0, regs);
    DcPowerMeterPanel *p = open(dqalu4());
    QCOMPARE(p->windowTitle(), QStringLiteral("XW-QALU4/QALU1/QALU2 8路单相直流功率产品测试－Tarvex"));
    // Painting the box red first checks that a good poll sets its colour back to black.
    setTextColour(p->Text3[0], Qt::red);
    p->Timer1->fire();
    // DQALU4 reads all of its registers in this one frame.
    QCOMPARE(bench.fx->requestsHex(), QStringList{QStringLiteral("01 03 00 00 00 38 44 18")});
    QCOMPARE(p->Text3[0]->text(), QStringLiteral("+250.0000"));
    QCOMPARE(textColour(p->Text3[0]), QColor(Qt::black));
    QCOMPARE(p->Text3[2]->text(), QStringLiteral("-0.0250"));
    QCOMPARE(p->Text3[8]->text(), QStringLiteral("+1.0000"));
    QCOMPARE(p->Text3[16]->text(), QStringLiteral("+25.0000"));
    QCOMPARE(p->Text3[24]->text(), QStringLiteral("2.5000"));
    QCOMPARE(p->Text3[33]->text(), QStringLiteral("2.5000")); // bit 31 ignored
    QCOMPARE(p->Text3[25]->text(), QStringLiteral("0.0000"));
    QCOMPARE(p->LabTX->text(), QStringLiteral("1"));
    QCOMPARE(p->debugText(), QString());
}

// 116 or 118 bytes: a failure; values kept, energies recomputed from the last
// good reply with the range boxes as they are now.
void TestDqalu::pollFailuresKeepValues()
{
    QList<std::uint16_t> regs(56, 0);
    regs[0] = 0x2710;
    regs[25] = 0x0E10;
    bench.fx->sim.setRegisters(1, 0, regs);
    DcPowerMeterPanel *p = open(dqalu4());
    p->Timer1->fire();
    // New words that a good poll would show; neither the short reply nor the long reply may bring
    // them in.
    bench.fx->sim.setRegister(1, 0, 0x0001);
    bench.fx->sim.setRegister(1, 25, 0x0001);
    p->Text1->setText(QStringLiteral("500"));
    // Both failing replies wait out their limit, so a faster bus clock keeps the test short; the
    // scale is set back to 1.0 afterwards.
    Bus::instance().setTimeScale(0.05);
    bench.fx->sim.pushFault(Fault::shortReply(116));
    p->Timer1->fire();
    bench.fx->sim.pushFault(Fault::longReply(1));
    p->Timer1->fire();
    Bus::instance().setTimeScale(1.0);
    // Box 24 shows 5.0000, which is the earlier 3600 under range 500 and not the new word 1;
    // LabErr counts both failures while LabTX stays at the first poll's 1.
    QCOMPARE(p->Text3[0]->text(), QStringLiteral("+250.0000"));
    QCOMPARE(p->Text3[24]->text(), QStringLiteral("5.0000"));
    QCOMPARE(p->LabErr->text(), QStringLiteral("2"));
    QCOMPARE(p->LabTX->text(), QStringLiteral("1"));
    QCOMPARE(p->debugText(), QStringLiteral("Error! 通讯错误 "));
}

void TestDqalu::autoCheckInPoll()
{
    // With every word at 10000 the boxes show 250; register 1 at 9000 shows 225 and trips the
    // voltage check.
    QList<std::uint16_t> regs(56, 10000);
    regs[1] = 9000; // box 2 out, unmarked
    bench.fx->sim.setRegisters(1, 0, regs);
    DcPowerMeterPanel *p = open(dqalu4());
    QVERIFY(!p->Fravolt->isEnabled());
    // Ticking the check enables the Fravolt frame, and the next poll runs the check and writes its
    // message to Text5.
    p->CheAutodata->click();
    QVERIFY(p->Fravolt->isEnabled());
    p->Timer1->fire();
    QVERIFY(p->Text5->toPlainText().startsWith(QStringLiteral("电压超标")));
    // With the check on, the reading of register 1 shows as a plain 225 in box 2. Unticked, the
    // ordinary decode puts +225.0000 in box 1 and +250.0000 in box 2.
    QCOMPARE(p->Text3[2]->text(), QStringLiteral("225"));
    QCOMPARE(p->ComVolt->currentText(), QStringLiteral("100"));
    QCOMPARE(p->LabTX->text(), QStringLiteral("1"));

    // The next tick empties the message line; unticked, the ordinary decode.
    p->CheAutodata->click();
    p->Timer1->fire();
    QCOMPARE(p->Text5->toPlainText(), QString());
    QCOMPARE(p->Text3[1]->text(), QStringLiteral("+225.0000"));
    QCOMPARE(p->Text3[2]->text(), QStringLiteral("+250.0000"));
}

void TestDqalu::readOnlyDqalu4()
{
    DcPowerMeterPanel *p = open(dqalu4());
    // DQALU4 is held in read mode: both options are disabled, and the polarity button with its box
    // and every debug command are out of use.
    QVERIFY(p->Option2->isChecked());
    QVERIFY(!p->Option1->isEnabled() && !p->Option2->isEnabled());
    QVERIFY(p->Command5->isHidden() && p->Text7->isHidden());
    QVERIFY(!p->Command8); // no reset on the read-only meter
    for (QWidget *w : {static_cast<QWidget *>(p->comi), static_cast<QWidget *>(p->Comv),
                       static_cast<QWidget *>(p->comzbzj), static_cast<QWidget *>(p->Command10),
                       static_cast<QWidget *>(p->Comfzjz), static_cast<QWidget *>(p->Command7),
                       static_cast<QWidget *>(p->ComPhaseAngle), static_cast<QWidget *>(p->FraOrder)})
        QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
    QCOMPARE(p->Txt_Phase->text(), QStringLiteral("24"));
    QCOMPARE(p->Check_Phase->text(), QStringLiteral("相位手动"));
    QCOMPARE(p->ComCurren->count(), 7);
    // Seven current choices, with none picked.
    QCOMPARE(p->ComCurren->currentIndex(), -1);
    QCOMPARE(p->Text1->text(), QStringLiteral("250"));
}

void TestDqalu::debugModeRefusedWhileChecking()
{
    DcPowerMeterPanel *p = open(dqalu3h());
    // The voltage list of DQALU3H starts empty.
    QCOMPARE(p->ComVolt->count(), 0);
    p->CheAutodata->click();
    // Debug mode is refused while the automatic check runs: a dialog appears, read mode stays
    // selected and the poll keeps running.
    p->Option1->click();
    QVERIFY(p->Option2->isChecked());
    QVERIFY(p->Timer1->isEnabled());
    QVERIFY(!p->comi->isEnabled());
    QCOMPARE(bench.fx->dialogs->lastText(), QStringLiteral("请先停止'自动检验数据'再进行调试！"));
    QCOMPARE(bench.fx->dialogs->shown.last().title, QStringLiteral("提示！"));

    p->CheAutodata->click();
    // With the check off, debug mode stops the poll, enables the debug commands and disables the
    // check box.
    p->Option1->click();
    QVERIFY(p->Option1->isChecked());
    QVERIFY(!p->Timer1->isEnabled());
    QVERIFY(p->comi->isEnabled() && p->FraOrder->isEnabled() && p->Command10->isEnabled());
    QVERIFY(!p->CheAutodata->isEnabled());
}

// Every command of DQALU3H's debug box: the frame, the debug box and the
// byte count. The module answers 0xCE frames with the bytes 01 02 .. n.
void TestDqalu::commands_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("entry");   // checkoutsendtxt
    QTest::addColumn<bool>("manual");     // Check_Phase
    QTest::addColumn<int>("reply");       // bytes of the module's answer
    QTest::addColumn<QString>("sent");
    QTest::addColumn<QString>("text4");
    QTest::addColumn<QString>("count");   // Labfhzj, from "3"

    // Each row starts from byte count 3 and the debug text old. The zero commands replace the
    // count with the reply's 26, the rated commands add to it to make 29, and the energy clear and
    // reset leave 8; the initial phase command appends to old where most commands replace it.
    QTest::newRow("zero 1") << "comi" << "6C" << false << 26 << frameText("01 CE 0A 30 12 34")
                            << " 1 0A 30 =>" + test::dumpAfter(26) << "26";
    QTest::newRow("zero 2") << "Comv" << "6C" << false << 26 << frameText("01 CE 0A 31 12 34")
                            << " 1 CE 0A 31 =>" + test::dumpAfter(26) << "26";
    QTest::newRow("rated 1") << "comzbzj" << "6C" << false << 26 << frameText("01 CE 1A 32 12 34")
                             << " 1 1A 32 =>" + test::dumpBefore(1, 26) << "29";
    QTest::newRow("rated 2") << "Command10" << "6C" << false << 26 << frameText("01 CE 1A 33 12 34")
                             << " 1 1A 33 =>" + test::dumpBefore(1, 26) << "29";
    QTest::newRow("initial phase") << "Command7" << "6C" << false << 8 << frameText("01 CE 1A 37 00 34")
                                   << "old" + test::dumpAfter(8) << "8";
    QTest::newRow("phase manual") << "ComPhaseAngle" << "3" << true << 8 << frameText("01 CE 2A 43 00 34")
                                  << test::dumpAfter(8) << "8";
    QTest::newRow("single channel") << "Comfzjz" << "6" << false << 5 << frameText("01 CE 1A 06 12 34")
                                    << test::dumpBefore(1, 5) << "5";
    // Channel 24 goes out as 0x18, so the entry is read as a decimal number.
    QTest::newRow("channel 24") << "Comfzjz" << "24" << false << 5 << frameText("01 CE 1A 18 12 34")
                                << test::dumpBefore(1, 5) << "5";
    // With manual ticked, the entry's eight hex digits go out as the four bytes 01 40 00 00;
    // afterwards commands checks that the entry reads 01.
    QTest::newRow("manual gain") << "Comfzjz" << "01400000" << true << 10 << frameText("01 CE 2A 37 01 40 00 00")
                                 << test::dumpBefore(1, 6) << "10";
    QTest::newRow("energy clear") << "Command4" << "6C" << false << 0 << frameText("01 10 00 E0 00 01 02 00 00")
                                  << hexDump(rawFrame(test::hexBytes("01 10 00 E0 00 01"))) << "8";
    QTest::newRow("reset") << "Command8" << "6C" << false << 0 << frameText("01 10 00 82 00 01 02 00 00")
                           << hexDump(rawFrame(test::hexBytes("01 10 00 82 00 01")), DumpBlank::Before) << "8";
}

void TestDqalu::commands()
{
    QFETCH(QString, button);
    QFETCH(QString, entry);
    QFETCH(bool, manual);
    QFETCH(int, reply);
    QFETCH(QString, sent);
    QFETCH(QString, text4);
    QFETCH(QString, count);

    DcPowerMeterPanel *p = open(dqalu3h());
    // Option1 enables the debug commands of DQALU3H.
    p->Option1->click();
    bench.fx->sim.setCeHandler(1, test::replyOf(reply), true);
    p->checkoutsendtxt->setText(entry);
    p->Check_Phase->setChecked(manual);
    // A known starting text and count show whether each command replaces them or adds to them.
    p->setDebugText(QStringLiteral("old"));
    p->setByteCount(3);
    // Buttons are looked up by object name, the name given in the row.
    p->findChild<QPushButton *>(button)->click();

    QCOMPARE(bench.fx->requestsHex(), QStringList{sent});
    QCOMPARE(p->debugText(), text4);
    QCOMPARE(p->Labfhzj->text(), count);
    if (button == "Comfzjz" && manual)
        QCOMPARE(p->checkoutsendtxt->text(), QStringLiteral("01"));
}

// Replies of one byte and no reply at all. The zero, group rated, initial
// phase, phase and polarity commands stop only when nothing came: one byte is
// counted and dumped. The single-channel and manual gain commands have no
// minimum: they show whatever came, nothing included.
void TestDqalu::shortReplies_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("entry");  // checkoutsendtxt
    QTest::addColumn<bool>("manual");    // Check_Phase
    QTest::addColumn<int>("reply");      // bytes of the answer; 0: the module is silent
    QTest::addColumn<QString>("text4");  // from "old"
    QTest::addColumn<QString>("count");  // Labfhzj, from "3"

    // From count 3: one byte sets the count to 1 on the zero, initial phase, phase and polarity
    // commands but makes it 4 on the rated ones. On silence the count stays at 3, except for the
    // single-channel and manual gain commands, which set it to 0.
    QTest::newRow("zero 1, one byte") << "comi" << "6C" << false << 1 << " 1 0A 30 =>01 " << "1";
    QTest::newRow("zero 1, none") << "comi" << "6C" << false << 0 << " 1 0A 30 =>" << "3";
    QTest::newRow("zero 2, one byte") << "Comv" << "6C" << false << 1 << " 1 CE 0A 31 =>01 " << "1";
    QTest::newRow("zero 2, none") << "Comv" << "6C" << false << 0 << " 1 CE 0A 31 =>" << "3";
    QTest::newRow("rated 1, one byte") << "comzbzj" << "6C" << false << 1 << " 1 1A 32 => 01" << "4";
    QTest::newRow("rated 1, none") << "comzbzj" << "6C" << false << 0 << " 1 1A 32 =>" << "3";
    QTest::newRow("rated 2, one byte") << "Command10" << "6C" << false << 1 << " 1 1A 33 => 01" << "4";
    QTest::newRow("rated 2, none") << "Command10" << "6C" << false << 0 << " 1 1A 33 =>" << "3";
    QTest::newRow("initial phase, one byte") << "Command7" << "6C" << false << 1 << "old01 " << "1";
    QTest::newRow("initial phase, none") << "Command7" << "6C" << false << 0 << "old" << "3";
    QTest::newRow("phase, one byte") << "ComPhaseAngle" << "3" << true << 1 << "01 " << "1";
    QTest::newRow("phase, none") << "ComPhaseAngle" << "3" << true << 0 << "" << "3";
    QTest::newRow("single channel, one byte") << "Comfzjz" << "6" << false << 1 << " 01" << "1";
    QTest::newRow("single channel, none") << "Comfzjz" << "6" << false << 0 << "" << "0";
    QTest::newRow("manual gain, one byte") << "Comfzjz" << "01400000" << true << 1 << " 01" << "1";
    QTest::newRow("manual gain, none") << "Comfzjz" << "01400000" << true << 0 << "" << "0";
    QTest::newRow("polarity, one byte") << "Command5" << "6C" << false << 1 << "old01 " << "1";
    QTest::newRow("polarity, none") << "Command5" << "6C" << false << 0 << "old" << "3";
}

void TestDqalu::shortReplies()
{
    QFETCH(QString, button);
    QFETCH(QString, entry);
    QFETCH(bool, manual);
    QFETCH(int, reply);
    QFETCH(QString, text4);
    QFETCH(QString, count);

    DcPowerMeterPanel *p = open(dqalu3h());
    p->Option1->click();
    if (reply > 0) {
        bench.fx->sim.setCeHandler(1, test::replyOf(reply), true);
        bench.fx->sim.pushFault(Fault::shortReply(reply)); // the polarity write's echo, cut short
    } else {
        // A silent module: the command waits out its whole limit and gets nothing.
        bench.fx->sim.pushFault(Fault::silence());
    }
    // Each command waits out its limit (13 s, 5 s or 0.5 s): the bus's clock
    // runs faster, so no limit lasts much more than half a second here.
    const int limitMs = button == "Comfzjz" ? 5000 : (button == "Command7" || button == "ComPhaseAngle"
                                                       || button == "Command5") ? 500 : 13000;
    // 600 ms over the limit: 13000 ms runs at about 0.046 and 5000 at 0.12, while 500 would give
    // 1.2 and is capped at real time.
    Bus::instance().setTimeScale(std::min(1.0, 600.0 / limitMs));
    p->checkoutsendtxt->setText(entry);
    p->Check_Phase->setChecked(manual);
    p->setDebugText(QStringLiteral("old"));
    p->setByteCount(3);
    p->findChild<QPushButton *>(button)->click();
    // The scale is restored so that later exchanges run at normal speed.
    Bus::instance().setTimeScale(1.0);

    // Exactly one request, even on silence, so no command sends a second time.
    QCOMPARE(bench.fx->sim.requests().size(), 1);
    QCOMPARE(p->debugText(), text4);
    QCOMPARE(p->Labfhzj->text(), count);
}

// Typed values that cannot be sent: a message, nothing on the wire.
void TestDqalu::refusals_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("phase");
    QTest::addColumn<bool>("manual");
    QTest::addColumn<QString>("message");
    // The single-channel command takes the whole numbers 1 to 24; the phase command takes channels
    // 1 to 12 and phases 0 to 255.
    QTest::newRow("channel 25") << "Comfzjz" << "25" << "0" << false << channelRangeText(1, 24);
    QTest::newRow("channel 24.6") << "Comfzjz" << "24.6" << "0" << false << channelRangeText(1, 24);
    QTest::newRow("channel 0") << "Comfzjz" << "0" << "0" << false << channelRangeText(1, 24);
    QTest::newRow("channel 6C") << "Comfzjz" << "6C" << "0" << false << channelNotNumberText(1, 24);
    // Manual gain refuses a six-digit entry and 01000000 with the same message, while commands
    // sends 01400000.
    QTest::newRow("manual gain short") << "Comfzjz" << "014000" << "0" << true << kManualGainRefusal;
    QTest::newRow("manual gain 0") << "Comfzjz" << "01000000" << "0" << true << kManualGainRefusal;
    QTest::newRow("initial phase 256") << "Command7" << "1" << "256" << false << phaseRangeText(0, 255);
    QTest::newRow("initial phase -1") << "Command7" << "1" << "-1" << false << phaseRangeText(0, 255);
    QTest::newRow("initial phase x") << "Command7" << "1" << "x" << false << phaseNotNumberText(0, 255);
    // The channel 1 and phase 10 pass elsewhere, so here only the unticked phase manual box
    // refuses the command.
    QTest::newRow("automatic phase") << "ComPhaseAngle" << "1" << "10" << false << kDcAutoPhaseRefusal;
    QTest::newRow("phase 300") << "ComPhaseAngle" << "1" << "300" << true << phaseRangeText(0, 255);
    QTest::newRow("phase channel 13") << "ComPhaseAngle" << "13" << "10" << true << channelRangeText(1, 12);
}

void TestDqalu::refusals()
{
    QFETCH(QString, button);
    QFETCH(QString, entry);
    QFETCH(QString, phase);
    QFETCH(bool, manual);
    QFETCH(QString, message);
    DcPowerMeterPanel *p = open(dqalu3h());
    p->Option1->click();
    p->checkoutsendtxt->setText(entry);
    p->Txt_Phase->setText(phase);
    p->Check_Phase->setChecked(manual);
    p->findChild<QPushButton *>(button)->click();
    QVERIFY(bench.fx->sim.requests().isEmpty());
    QCOMPARE(bench.fx->dialogs->lastText(), message);
    // A refused entry is left as typed, unlike the accepted manual gain, which comes back as 01.
    QCOMPARE(p->checkoutsendtxt->text(), entry);
}

// The polarity switch in read mode: the notice, the write, the dump appended;
// the poll goes on.
void TestDqalu::polarityInReadMode()
{
    DcPowerMeterPanel *p = open(dqalu3h());
    p->setDebugText(QStringLiteral(">"));
    // The dump is added after the > already there, and the simulator's register 0x004E holds 1
    // after this first click.
    p->Command5->click();
    QCOMPARE(bench.fx->requestsHex(), QStringList{frameText("01 06 00 4E 00 01")});
    QCOMPARE(p->Command5->text(), QStringLiteral("极性切换"));
    QCOMPARE(bench.fx->dialogs->lastText(), kPolarityNotice);
    QCOMPARE(p->debugText(), QStringLiteral(">") + hexDump(rawFrame(test::hexBytes("01 06 00 4E 00 01")), DumpBlank::After));
    QCOMPARE(p->Labfhzj->text(), QStringLiteral("8"));
    QVERIFY(p->Timer1->isEnabled());
    QCOMPARE(bench.fx->sim.reg(1, 0x004E), std::uint16_t(1));

    bench.fx->sim.clearLog();
    // With Text7 emptied, the next click writes 0 instead.
    p->Text7->setText(QString());
    p->Command5->click();
    QCOMPARE(bench.fx->requestsHex(), QStringList{frameText("01 06 00 4E 00 00")});
}

void TestDqalu::commandOnClosedPort()
{
    DcPowerMeterPanel *p = open(dqalu3h());
    p->Option1->click();
    // The port closes after debug mode is entered, so the refusal comes from the command's own
    // port check.
    Bus::instance().port().setPortOpen(false);
    p->comi->click();
    QVERIFY(bench.fx->sim.requests().isEmpty());
    QCOMPARE(p->debugText(), kPortClosedText);
}

QTEST_MAIN(TestDqalu)
#include "tst_dqalu.moc"
