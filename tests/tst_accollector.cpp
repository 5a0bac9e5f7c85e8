// The AC collectors with power channels (DQADE3, DQAFA3) against the module
// simulator: the poll's frames, decoding and failures, the input regrouping,
// the calibration buttons, the read/debug switch and the energy clear's place
// on the bus.
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include "bus/bus.h"
#include "bus/frame.h"
#include "panels/collector/accollector.h"
#include "panels/common/calkit.h"
#include "panels/common/panelregistry.h"
#include "platform/paneltimer.h"
#include "bus/module1.h"
#include "support/acfixture.h"
#include "support/replies.h"
#include "support/simfixture.h"

using namespace xw;
using xw::sim::Fault;

// Registers AcPanel with Qt's meta-type system, so the data-driven tests can use it as a QTest
// column and read it back with QFETCH.
Q_DECLARE_METATYPE(xw::AcPanel)

namespace {

using Map = QList<std::pair<int, QString>>; // box, text

// Register map of an 8-input module: inputs, frequencies, powers, power
// factors and energies (positive and negative).
const QList<std::uint16_t> kDe3ReadA = {
    0x1388, 0x8123, 0x0000, 0x7FFF, 0x03E8, 0x8FFF, 0x2710, 0x0001, // inputs 1-8
    0x1388, 0x1389,                                                 // AD1, AD2
    0xFF9C, 0x0064, 0x8000, 0x0000, 0x7FFF, 0x0001,                 // active powers
    0x2710, 0x0000, 0xD8F0, 0x1388, 0xEC78, 0x0001,                 // power factors
    0x0064, 0xFF9C, 0x0000, 0x0000, 0x0000, 0x0000,                 // reactive powers
};
// Block B goes into the simulator at register 28, right after the 28 registers of block A. Each
// energy is a signed 32-bit pair, high word first, shown divided by 1000. For example 0x0001
// 0x86A0 = 100000 gives box 35 "100.0000", 0xFFFF 0xFFFF = -1 gives "-0.0010", and 0x8000 0x0000
// gives "-2147483.6480".
const QList<std::uint16_t> kDe3ReadB = {
    0x0001, 0x86A0, 0x0000, 0x0001, 0xFFFF, 0xFFFF, // +kWh 1-3
    0x8000, 0x0000, 0x7FFF, 0xFFFF, 0x0000, 0x0000, // +kWh 4-6
    0xFFFF, 0xFC18, 0x0000, 0x03E8, 0x0000, 0x0000, // -kWh 1-3
    0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, // -kWh 4-6
};
// With range A "220" and range B "5".
const Map kDe3Texts = {
    {1, "110"}, {2, "6.402"}, {3, "0"}, {4, "720.874"},
    {5, "0.5"}, {6, "2.0475"}, {7, "5"}, {8, "0.0005"},
    {9, "50"}, {10, "50.01"},
    {11, "-11.0000"}, {12, "+11.0000"}, {13, "-3604.4800"}, {14, "+0.0000"}, {15, "+3604.3700"}, {16, "+0.1100"},
    {19, "+1.0000"}, {20, "+0.0000"}, {21, "-1.0000"}, {22, "+0.5000"}, {23, "-0.5000"}, {24, "+0.0001"},
    {27, "+11.0000"}, {28, "-11.0000"}, {29, "+0.0000"}, {32, "+0.0000"},
    {35, "100.0000"}, {36, "0.0010"}, {37, "-0.0010"}, {38, "-2147483.6480"}, {39, "2147483.6470"}, {40, "0.0000"},
    {43, "-1.0000"}, {44, "1.0000"}, {45, "0.0000"}, {48, "0.0000"},
};

} // namespace

using xw::test::counting;
using xw::test::dumpAfter;
using xw::test::dumpBefore;

// Drives DQADE3 and DQAFA3 panels against the module simulator. Each test function, and each data
// row, gets a fresh SimFixture from init and loses its panel in cleanup, so no registers, faults
// or logs carry over between them.
class TestAcCollector : public QObject {
    Q_OBJECT

private slots:
    // Starts the AC module on a new fixture. The test fails at once, with the fixture's error
    // text, if the start is refused.
    void init();
    // The panel is deleted before the module ends and the fixture goes. If no panel was opened,
    // the QPointer is null and deleting it does nothing.
    void cleanup();

    void load_data();
    void load();
    void pollFrames_data();
    void pollFrames();
    void decodeDQADE3();
    void decodeDQAFA3();
    void regroup_data();
    void regroup();
    void failedRead_data();
    void failedRead();
    void modeSwitch_data();
    void modeSwitch();
    void calibration_data();
    void calibration();
    void channelEntryRefused_data();
    void channelEntryRefused();
    void ratedCancelled();
    void energyClearWaitsForThePollToEnd();
    void pollSkippedWhileEnergyClearWaits();
    void pollGoesOnDuringEnergyClearQuestion();
    void energyClearDQAFA3();
    void portToggle();
    void registered();

private:
    // Keeps the opened panel in `panel`, so that cleanup can delete it.
    AcCollector *open(AcPanel which);
    std::unique_ptr<test::SimFixture> fx;
    // A QPointer clears itself when the widget is destroyed elsewhere, so cleanup never deletes a
    // panel twice.
    QPointer<AcCollector> panel;
};

void TestAcCollector::init()
{
    fx = std::make_unique<test::SimFixture>();
    QVERIFY2(test::startAcModule(*fx), qPrintable(fx->error()));
}

void TestAcCollector::cleanup()
{
    delete panel.data();
    test::endAcModule();
    fx.reset();
}

AcCollector *TestAcCollector::open(AcPanel which)
{
    panel = test::openAcCollector(which);
    return panel;
}

void TestAcCollector::load_data()
{
    // `missing` lists Text3 box numbers that the panel must not have. Box 16 is checked to exist
    // on both panels.
    QTest::addColumn<AcPanel>("which");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QList<int>>("missing");
    // DQADE3 skips the boxes that fall between its register groups (for example 17 and 18 after
    // the six active powers).
    QTest::newRow("DQADE3") << AcPanel::DQADE3 << "XW-QADE3 8路交流产品测试窗口"
                            << QList<int>{17, 18, 25, 26, 33, 34, 41, 42, 49};
    QTest::newRow("DQAFA3") << AcPanel::DQAFA3 << "XW-QAFA3 16路交流产品测试窗口" << QList<int>{60};
}

void TestAcCollector::load()
{
    QFETCH(AcPanel, which);
    QFETCH(QString, caption);
    QFETCH(QList<int>, missing);
    open(which);
    QCOMPARE(panel->windowTitle(), caption);
    QCOMPARE(panel->Text1[0]->text(), QStringLiteral("220"));
    QCOMPARE(panel->Text1[1]->text(), QStringLiteral("5"));
    QCOMPARE(panel->Text3[0]->text(), QStringLiteral("根据产品标签在量程框中输入实际量程值"));
    // The panel opens in read mode (Option2), with both timers already running.
    QVERIFY(panel->Option2->isChecked());
    QVERIFY(panel->Timer1->isEnabled());
    QVERIFY(panel->Timer2->isEnabled());
    QCOMPARE(panel->Label20->text(), QStringLiteral("0:00:00"));
    for (int box : missing)
        QVERIFY2(!panel->findChild<QLineEdit *>(QStringLiteral("Text3_%1").arg(box)), qPrintable(QString::number(box)));
    QVERIFY(panel->findChild<QLineEdit *>(QStringLiteral("Text3_16")));
    QVERIFY(fx->sim.requests().isEmpty()); // the load itself sends nothing
}

void TestAcCollector::pollFrames_data()
{
    QTest::addColumn<AcPanel>("which");
    QTest::addColumn<QStringList>("frames");
    // Each tick sends two reads. DQADE3 reads 0x1C = 28 registers from 0, then 0x18 = 24 from
    // 0x1C. DQAFA3 reads 0x2B = 43 registers, then 0x20 = 32 from 0x2B, which gives the 75
    // registers that decodeDQAFA3 fills.
    QTest::newRow("DQADE3") << AcPanel::DQADE3
                            << QStringList{"01 03 00 00 00 1C 44 03", "01 03 00 1C 00 18 84 06"};
    QTest::newRow("DQAFA3") << AcPanel::DQAFA3
                            << QStringList{"01 03 00 00 00 2B 05 D5", "01 03 00 2B 00 20 34 1A"};
}

void TestAcCollector::pollFrames()
{
    QFETCH(AcPanel, which);
    QFETCH(QStringList, frames);
    open(which);
    // One call runs a whole tick, both reads included, before returning.
    panel->Timer1->fire();
    QCOMPARE(fx->requestsHex(), frames);
    // LabTX counts answered exchanges and LabErr counts failures; one clean tick gives 2 and 0.
    QCOMPARE(panel->LabTX->text(), QStringLiteral("2"));
    QCOMPARE(panel->LabErr->text(), QStringLiteral("0"));
    // The two reads lie at least the 50 ms pause apart.
    const auto log = fx->sim.log();
    // atUs is in microseconds, so 50000 is the 50 ms pause.
    QVERIFY(log.at(1).atUs - log.at(0).atUs >= 50000);
}

void TestAcCollector::decodeDQADE3()
{
    // Inputs scale by raw × range / 10000, with the top bit dropped: 0x1388 = 5000 gives 5000 ×
    // 220 / 10000 = 110, and 0x8123 becomes 0x0123 = 291, giving 6.402. Powers scale by raw × 220
    // × 5 / 10000, so 0xFF9C = -100 gives -11.0000.
    fx->sim.setRegisters(1, 0, kDe3ReadA);
    fx->sim.setRegisters(1, 28, kDe3ReadB);
    open(AcPanel::DQADE3);
    panel->setDebugText(QStringLiteral("kept")); // the tick never empties the box itself
    panel->Timer1->fire();
    for (const auto &[box, text] : kDe3Texts)
        QVERIFY2(panel->Text3[box]->text() == text,
                 qPrintable(QStringLiteral("Text3(%1) = %2, not %3").arg(box).arg(panel->Text3[box]->text(), text)));
    QCOMPARE(panel->debugText(), QStringLiteral("kept"));
    QCOMPARE(panel->LabTX->text(), QStringLiteral("2"));

    // A range box read at each decoding; a text without a number scales to 0.
    panel->Text1[0]->setText(QStringLiteral("abc"));
    // With range B set to 10000 the scaling is the identity: input 6 (0x8FFF, top bit dropped)
    // shows 4095.
    panel->Text1[1]->setText(QStringLiteral("10000"));
    panel->Timer1->fire();
    QCOMPARE(panel->Text3[1]->text(), QStringLiteral("0"));
    QCOMPARE(panel->Text3[6]->text(), QStringLiteral("4095"));
    // Active power 1 is raw -100 times range A, now 0. The text keeps the minus sign even though
    // the value is zero.
    QCOMPARE(panel->Text3[11]->text(), QStringLiteral("-0.0000"));
    // Power factors are raw / 10000 and do not depend on either range.
    QCOMPARE(panel->Text3[19]->text(), QStringLiteral("+1.0000"));
    // Two ticks of two answered reads each give 4.
    QCOMPARE(panel->LabTX->text(), QStringLiteral("4"));
}

void TestAcCollector::decodeDQAFA3()
{
    // 75 registers cover both reads of DQAFA3 (43 + 32). Every register not listed stays 0.
    QList<std::uint16_t> regs(75, 0);
    const QList<std::pair<int, std::uint16_t>> set = {
        {0, 0x1388}, {8, 0x03E8}, {15, 0x8001}, {16, 0x1388}, {18, 0x1770},
        {19, 0xFF9C}, {26, 0x0064}, {27, 0x2710}, {34, 0xD8F0}, {35, 0x0064}, {42, 0xFF9C},
        {43, 0x0001}, {44, 0x86A0}, {57, 0xFFFF}, {58, 0xFFFF},
        {59, 0x0000}, {60, 0x03E8}, {73, 0x8000}, {74, 0x0000},
    };
    for (const auto &[r, v] : set)
        regs[r] = v;
    fx->sim.setRegisters(1, 0, regs);
    open(AcPanel::DQAFA3);
    panel->Timer1->fire();
    // Inputs 1-8 use range A and 9-16 use range B: register 8 = 1000 gives 1000 × 5 / 10000 = 0.5,
    // and 0x8001 becomes 1, giving 0.0005. Frequencies are raw / 100 (0x1770 = 6000 gives 60).
    // Energies start at register 43: the pair 0x0001 0x86A0 gives 100.0000.
    const Map expected = {
        {1, "110"}, {8, "0"}, {9, "0.5"}, {16, "0.0005"}, {17, "50"}, {18, "0"}, {19, "60"},
        {20, "-11.0000"}, {27, "+11.0000"}, {28, "+1.0000"}, {35, "-1.0000"}, {36, "+11.0000"}, {43, "-11.0000"},
        {44, "100.0000"}, {45, "0.0000"}, {51, "-0.0010"}, {52, "1.0000"}, {53, "0.0000"}, {59, "-2147483.6480"},
    };
    for (const auto &[box, text] : expected)
        QVERIFY2(panel->Text3[box]->text() == text,
                 qPrintable(QStringLiteral("Text3(%1) = %2, not %3").arg(box).arg(panel->Text3[box]->text(), text)));
    // DQAFA3 has no regrouping box at all, so the pointer is null.
    QVERIFY(!panel->Check2);
    QCOMPARE(panel->Label3[0]->text(), QStringLiteral("1-8路量程:"));
    QCOMPARE(panel->Label3[1]->text(), QStringLiteral("9-16路量程:"));
}

void TestAcCollector::regroup_data()
{
    QTest::addColumn<bool>("ticked");
    QTest::addColumn<QString>("labelA");
    QTest::addColumn<QString>("labelB");
    QTest::addColumn<QStringList>("inputs"); // inputs 1, 2, 5, 6
    // Ticked, inputs 1 and 5 take range A (220) and the rest take range B (5). Input 2 gives 291 ×
    // 5 / 10000 = 0.1455, and input 5 gives 1000 × 220 / 10000 = 22.
    QTest::newRow("ticked") << true << "1,5路量程" << "2-4,6-8路量程"
                            << QStringList{"110", "0.1455", "22", "2.0475"};
    QTest::newRow("unticked again") << false << "1-4路量程" << "5-8路量程"
                                    << QStringList{"110", "6.402", "0.5", "2.0475"};
}

void TestAcCollector::regroup()
{
    QFETCH(bool, ticked);
    QFETCH(QString, labelA);
    QFETCH(QString, labelB);
    QFETCH(QStringList, inputs);
    fx->sim.setRegisters(1, 0, kDe3ReadA);
    open(AcPanel::DQADE3);
    QCOMPARE(panel->Label3[0]->text(), QStringLiteral("1-4路量程:"));
    QVERIFY(!panel->Check2->isChecked());
    // The second click unticks the box again, so the labels and scaling must return to the 1-4 /
    // 5-8 grouping.
    panel->Check2->click();
    if (!ticked)
        panel->Check2->click();
    QCOMPARE(panel->Check2->isChecked(), ticked);
    QCOMPARE(panel->Label3[0]->text(), labelA);
    QCOMPARE(panel->Label3[1]->text(), labelB);
    // The tick decodes with the grouping in force at that moment.
    panel->Timer1->fire();
    const QStringList shown = {panel->Text3[1]->text(), panel->Text3[2]->text(), panel->Text3[5]->text(),
                               panel->Text3[6]->text()};
    QCOMPARE(shown, inputs);
}

// A failed read writes its text, counts one failure and keeps its boxes; the
// other read of the tick still runs and decodes.
void TestAcCollector::failedRead_data()
{
    QTest::addColumn<AcPanel>("which");
    QTest::addColumn<bool>("firstFails");
    QTest::addColumn<int>("fault"); // 0 short, 1 one byte more, 2 bad CRC, 3 silence, 4 other address
    QTest::addColumn<QString>("text4");
    // Read A fails with text a and read B with text b. Both end in a blank.
    const QString a = QStringLiteral("Error! 通讯错误 ");
    const QString b = QStringLiteral("Error! 电量读取通讯错误 ");
    QTest::newRow("DE3 A short") << AcPanel::DQADE3 << true << 0 << a;
    QTest::newRow("DE3 A long") << AcPanel::DQADE3 << true << 1 << a;
    QTest::newRow("DE3 A bad CRC") << AcPanel::DQADE3 << true << 2 << a;
    QTest::newRow("DE3 A silent") << AcPanel::DQADE3 << true << 3 << a;
    QTest::newRow("DE3 B short") << AcPanel::DQADE3 << false << 0 << b;
    QTest::newRow("DE3 B silent") << AcPanel::DQADE3 << false << 3 << b;
    QTest::newRow("DE3 B other address") << AcPanel::DQADE3 << false << 4 << b;
    QTest::newRow("FA3 A long") << AcPanel::DQAFA3 << true << 1 << a;
    QTest::newRow("FA3 B short") << AcPanel::DQAFA3 << false << 0 << b;
}

void TestAcCollector::failedRead()
{
    QFETCH(AcPanel, which);
    QFETCH(bool, firstFails);
    QFETCH(int, fault);
    QFETCH(QString, text4);
    // Shortens the bus's waits, so the silent and short-reply rows do not sit out the full
    // timeout.
    Bus::instance().setTimeScale(0.2);
    const AcConfig &cfg = acConfig(which);
    const AcBlock &failing = firstFails ? cfg.readA : cfg.readB;
    const AcBlock &other = firstFails ? cfg.readB : cfg.readA;
    // One value box of each block: input 1 and the first positive energy.
    const int failingBox = firstFails ? 1 : (which == AcPanel::DQADE3 ? 35 : 44);
    const int otherBox = firstFails ? (which == AcPanel::DQADE3 ? 35 : 44) : 1;
    // Block A starts at register 0; block B starts right after A's count of registers.
    const int failingReg = firstFails ? 0 : other.count; // first register of the failing block
    const int otherReg = firstFails ? failing.count : 0;

    // 80 zero registers cover both panels' blocks (52 for DQADE3, 75 for DQAFA3), so the first
    // tick sets a known zero baseline.
    fx->sim.setRegisters(1, 0, QList<std::uint16_t>(80, 0));
    open(which);
    panel->Timer1->fire();
    QCOMPARE(panel->Text3[failingBox]->text(), firstFails ? QStringLiteral("0") : QStringLiteral("0.0000"));

    // New values in both blocks; the failing read must not show its own.
    fx->sim.setRegister(1, failingReg, 0x0001);
    // The same pair goes into both blocks. In the energy block it reads as 100000, giving
    // 100.0000. As input 1 only register 0 = 1 counts, giving 1 × 220 / 10000 = 0.022.
    fx->sim.setRegister(1, failingReg + 1, 0x86A0);
    fx->sim.setRegister(1, otherReg, 0x0001);
    fx->sim.setRegister(1, otherReg + 1, 0x86A0);
    fx->sim.clearLog();
    // The `fault` column indexes this array. The short reply is one byte less than a full answer
    // of the failing block.
    const Fault faults[] = {Fault::shortReply(failing.replyLength() - 1), Fault::longReply(1), Fault::badCrc(),
                            Fault::silence(), Fault::wrongAddress()};
    // A default Fault is queued first so read A goes through and the chosen fault hits read B.
    if (!firstFails)
        fx->sim.pushFault(Fault{});
    fx->sim.pushFault(faults[fault]);
    panel->Timer1->fire();

    QCOMPARE(fx->sim.requests().size(), 2); // the other read is still sent
    QCOMPARE(panel->debugText(), text4);
    // LabTX rises from 2 to 3, not 4: the failed exchange is counted only in LabErr.
    QCOMPARE(panel->LabErr->text(), QStringLiteral("1"));
    QCOMPARE(panel->LabTX->text(), QStringLiteral("3"));
    QCOMPARE(panel->Text3[failingBox]->text(), firstFails ? QStringLiteral("0") : QStringLiteral("0.0000"));
    // The failing block still shows its old zero, while the other block shows the new pair.
    QCOMPARE(panel->Text3[otherBox]->text(), firstFails ? QStringLiteral("100.0000") : QStringLiteral("0.022"));
}

void TestAcCollector::modeSwitch_data()
{
    QTest::addColumn<AcPanel>("which");
    QTest::newRow("DQADE3") << AcPanel::DQADE3;
    QTest::newRow("DQAFA3") << AcPanel::DQAFA3;
}

void TestAcCollector::modeSwitch()
{
    QFETCH(AcPanel, which);
    open(which);
    const bool de3 = which == AcPanel::DQADE3;
    // These controls work only in debug mode (Option1). They are disabled in read mode.
    const QList<QWidget *> switched = {panel->Comv, panel->comzbzj, panel->Comfzjz, panel->Command4, panel->FraOrder};
    for (QWidget *w : switched)
        QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
    QCOMPARE(panel->Command5->isEnabled(), de3); // DQAFA3's clear is a debug control
    QVERIFY(!panel->ComPhaseAngle->isEnabled());

    // Entering debug mode stops both poll timers.
    panel->Option1->click();
    QVERIFY(!panel->Timer1->isEnabled());
    QVERIFY(!panel->Timer2->isEnabled());
    for (QWidget *w : switched)
        QVERIFY2(w->isEnabled(), qPrintable(w->objectName()));
    QVERIFY(panel->Command5->isEnabled());
    QVERIFY(!panel->ComPhaseAngle->isEnabled());
    if (de3)
        QVERIFY(panel->Check2->isEnabled());

    // The channel buttons type their numbers.
    QCOMPARE(panel->FraOrder->findChildren<QPushButton *>().size(), 8);
    panel->findChild<QPushButton *>(QStringLiteral("ComV8"))->click();
    QCOMPARE(panel->checkoutsendtxt->text(), QStringLiteral("8"));
    QCOMPARE(panel->findChild<QPushButton *>(QStringLiteral("ComV3"))->text(), QStringLiteral("3"));

    panel->Option2->click();
    QVERIFY(panel->Timer1->isEnabled());
    for (QWidget *w : switched)
        QVERIFY(!w->isEnabled());
    QCOMPARE(panel->Command5->isEnabled(), de3);
    // Switching modes and pressing channel buttons send nothing on the bus.
    QVERIFY(fx->sim.requests().isEmpty());
}

// The calibration buttons in debug mode: frame, question, echo, dump and count.
void TestAcCollector::calibration_data()
{
    QTest::addColumn<AcPanel>("which");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<int>("replyBytes");
    QTest::addColumn<QString>("frame");
    QTest::addColumn<bool>("asks");
    QTest::addColumn<QString>("text4");
    QTest::addColumn<QString>("labfhzj"); // from "7"

    // Comv sends the preset frame and comzbzj sends the rated frame. Comfzjz builds its frame from
    // the typed channel (24 becomes 0x18, 3 becomes 0x03).
    const QString preset = QStringLiteral("01 CE 1A 30 A5 5A 94 66");
    const QString rated = QStringLiteral("01 CE 1A 31 A5 5A C5 A6");
    // Comv sets the byte count to the reply length: 30 gives 30, and a 33-byte reply gives 33 but
    // dumps only 30 bytes. comzbzj and Comfzjz add to the count instead: 7 + 48 = 55, 7 + 10 = 17,
    // 7 + 4 = 11.
    QTest::newRow("Comv") << AcPanel::DQADE3 << "Comv" << "1" << 30 << preset << false
                          << " 1 CE 1A 30 A5 5A =>" + dumpAfter(30) << "30";
    QTest::newRow("Comv longer reply") << AcPanel::DQADE3 << "Comv" << "1" << 33 << preset << false
                                       << " 1 CE 1A 30 A5 5A =>" + dumpAfter(30) << "33";
    // Fewer than two reply bytes: each button stops with its echo; two are
    // counted and dumped.
    QTest::newRow("Comv one byte") << AcPanel::DQADE3 << "Comv" << "1" << 1 << preset << false
                                   << " 1 CE 1A 30 A5 5A =>" << "7";
    QTest::newRow("Comv two bytes") << AcPanel::DQADE3 << "Comv" << "1" << 2 << preset << false
                                    << " 1 CE 1A 30 A5 5A =>" + dumpAfter(2) << "2";
    QTest::newRow("comzbzj one byte") << AcPanel::DQADE3 << "comzbzj" << "1" << 1 << rated << true
                                      << " 101 CE 1A 31 A5 5A =>" << "7";
    QTest::newRow("comzbzj two bytes") << AcPanel::DQADE3 << "comzbzj" << "1" << 2 << rated << true
                                       << " 101 CE 1A 31 A5 5A =>" + dumpBefore(1, 2) << "9";
    QTest::newRow("Comfzjz one byte") << AcPanel::DQADE3 << "Comfzjz" << "24" << 1
                                      << hexSpaced(rawFrame(QByteArray::fromHex("01CE1A18A55A"))) << false
                                      << " 1 1A  =>24" << "7";
    QTest::newRow("DQAFA1 Comv one byte") << AcPanel::DQAFA1 << "Comv" << "1" << 1 << preset << false
                                          << " 1 CE 1A 30 A5 5A =>" << "7";
    QTest::newRow("DQAFA1 comzbzj one byte") << AcPanel::DQAFA1 << "comzbzj" << "1" << 1 << rated << true
                                             << " 101 CE 1A 31 A5 5A =>" << "7";
    // A 48-byte rated reply is dumped in two groups, bytes 1-25 and 26-48, with " 2路=>" between
    // them.
    QTest::newRow("comzbzj") << AcPanel::DQADE3 << "comzbzj" << "1" << 48 << rated << true
                             << " 101 CE 1A 31 A5 5A =>" + dumpBefore(1, 25) + " 2路=>" + dumpBefore(26, 48) << "55";
    QTest::newRow("comzbzj short") << AcPanel::DQADE3 << "comzbzj" << "1" << 10 << rated << true
                                   << " 101 CE 1A 31 A5 5A =>" + dumpBefore(1, 10) << "17";
    QTest::newRow("Comfzjz 24") << AcPanel::DQADE3 << "Comfzjz" << "24" << 4
                                << hexSpaced(rawFrame(QByteArray::fromHex("01CE1A18A55A"))) << false
                                << " 1 1A  =>24" + dumpBefore(1, 4) << "11";
    QTest::newRow("DQAFA3 comzbzj") << AcPanel::DQAFA3 << "comzbzj" << "1" << 48 << rated << true
                                    << " 101 CE 1A 31 A5 5A =>" + dumpBefore(1, 25) + " 2路=>" + dumpBefore(26, 48) << "55";
    QTest::newRow("DQAFA3 Comfzjz 3") << AcPanel::DQAFA3 << "Comfzjz" << "3" << 4
                                      << hexSpaced(rawFrame(QByteArray::fromHex("01CE1A03A55A"))) << false
                                      << " 1 1A  =>3" + dumpBefore(1, 4) << "11";
}

void TestAcCollector::calibration()
{
    QFETCH(AcPanel, which);
    QFETCH(QString, button);
    QFETCH(QString, entry);
    QFETCH(int, replyBytes);
    QFETCH(QString, frame);
    QFETCH(bool, asks);
    QFETCH(QString, text4);
    QFETCH(QString, labfhzj);
    // Every CE-function request to address 1 is answered with `replyBytes` bytes, whatever the
    // request holds.
    fx->sim.setCeHandler(1, [replyBytes](const QByteArray &) { return counting(replyBytes); }, true);
    Bus::instance().setTimeScale(0.05); // a reply that stays short waits 0.8 s, not 16 s
    open(which);
    // The calibration buttons are enabled only in debug mode, as modeSwitch shows.
    panel->Option1->click();
    panel->checkoutsendtxt->setText(entry);
    panel->setDebugText(QStringLiteral("old"));
    // The byte count starts at 7, which the labfhzj column is measured from. A reply under two
    // bytes leaves it at 7.
    panel->setByteCount(7);

    panel->findChild<QPushButton *>(button)->click();

    QCOMPARE(fx->requestsHex(), QStringList{frame});
    // Only the rated calibration (comzbzj) asks before sending.
    QCOMPARE(fx->dialogs->shown.size(), asks ? 1 : 0);
    if (asks) {
        QCOMPARE(fx->dialogs->shown.first().text, QStringLiteral("你确定要校准额定值吗？按ENTER确认"));
        QCOMPARE(fx->dialogs->shown.first().title, QStringLiteral("产品校准"));
    }
    QCOMPARE(panel->debugText(), text4);
    QCOMPARE(panel->Labfhzj->text(), labfhzj);
}

void TestAcCollector::channelEntryRefused_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("message"); // empty: nothing at all
    // Refused with the same message as on every other panel.
    QTest::newRow("25") << "25" << channelRangeText(0, 24);
    QTest::newRow("30") << "30" << channelRangeText(0, 24);
    // 24.6 is rounded to 25 before the range check, so it is refused like 25.
    QTest::newRow("24.6 rounds to 25") << "24.6" << channelRangeText(0, 24);
    QTest::newRow("abc") << "abc" << channelNotNumberText(0, 24);
    QTest::newRow("-1") << "-1" << channelRangeText(0, 24);
}

void TestAcCollector::channelEntryRefused()
{
    QFETCH(QString, entry);
    QFETCH(QString, message);
    open(AcPanel::DQADE3);
    panel->Option1->click();
    panel->checkoutsendtxt->setText(entry);
    panel->setDebugText(QStringLiteral("old"));
    panel->Comfzjz->click();
    // A refused entry sends nothing and leaves the dump untouched.
    QVERIFY(fx->sim.requests().isEmpty());
    QCOMPARE(panel->debugText(), QStringLiteral("old"));
    QCOMPARE(fx->dialogs->texts(), message.isEmpty() ? QStringList() : QStringList{message});
}

void TestAcCollector::ratedCancelled()
{
    open(AcPanel::DQADE3);
    panel->Option1->click();
    panel->setDebugText(QStringLiteral("old"));
    // The first Cancel answers comzbzj's question and the second answers the energy clear's
    // question, so neither sends a frame.
    fx->dialogs->answers = {Dialogs::Answer::Cancel, Dialogs::Answer::Cancel};
    panel->comzbzj->click();
    panel->Command5->click();
    QCOMPARE(fx->dialogs->shown.size(), 2);
    QVERIFY(fx->sim.requests().isEmpty());
    QCOMPARE(panel->debugText(), QStringLiteral("old"));
    // Nothing was sent, so the byte count keeps its load value of 0.
    QCOMPARE(panel->Labfhzj->text(), QStringLiteral("0"));
}

// "电量清零" clicked while a poll tick waits for its first read: it goes on the
// wire after the tick's second read, never between the two.
void TestAcCollector::energyClearWaitsForThePollToEnd()
{
    open(AcPanel::DQADE3);
    // Read A answers 250 ms late. The single shot at 80 ms therefore clicks the energy clear while
    // the tick is still waiting inside fire().
    fx->sim.pushFault(Fault::delay(250)); // read A answers late
    int heldBack = -1;
    QTimer::singleShot(80, panel, [&] {
        panel->Command5->click();
        // pendingCommands counts commands held back until the tick ends; here it is just the
        // clear.
        heldBack = panel->pendingCommands();
    });
    panel->Timer1->fire();

    QCOMPARE(heldBack, 1);
    QCOMPARE(fx->requestsHex(), (QStringList{"01 03 00 00 00 1C 44 03", "01 03 00 1C 00 18 84 06",
                                             "01 06 00 DF 00 00 B8 30"}));
    QCOMPARE(panel->pendingCommands(), 0);
    // The dump shows the request, then "=>", then the module's echo.
    QCOMPARE(panel->debugText(), QStringLiteral(" 101 06 00 DF 00 00 => 01 06 00 DF 00 00 B8 30"));
    // The 8-byte echo brings the count from 0 to 8.
    QCOMPARE(panel->Labfhzj->text(), QStringLiteral("8"));
    // The clear is not counted in LabTX; only the tick's two reads are.
    QCOMPARE(panel->LabTX->text(), QStringLiteral("2"));
    QVERIFY(panel->Timer1->isEnabled()); // variant A leaves the poll alone

    // The next tick polls as before.
    panel->Timer1->fire();
    // 3 frames so far plus the next tick's two reads make 5.
    QCOMPARE(fx->sim.requests().size(), 5);
}

// A tick that falls due while the energy clear waits starts nothing.
void TestAcCollector::pollSkippedWhileEnergyClearWaits()
{
    open(AcPanel::DQADE3);
    fx->sim.pushFault(Fault::delay(250));
    // The delay now falls on the clear, the first request. The tick fired at 80 ms finds the clear
    // waiting and sends nothing, so LabTX stays 0.
    QTimer::singleShot(80, panel, [&] { panel->Timer1->fire(); });
    panel->Command5->click();
    QCOMPARE(fx->requestsHex(), QStringList{"01 06 00 DF 00 00 B8 30"});
    QCOMPARE(panel->LabTX->text(), QStringLiteral("0"));
    panel->Timer1->fire();
    // 1 clear plus one full tick of two reads makes 3.
    QCOMPARE(fx->sim.requests().size(), 3);
}

// The question of "电量清零" does not hold the poll up: a tick that falls due
// while it is shown polls as usual, and the clear goes out after OK.
void TestAcCollector::pollGoesOnDuringEnergyClearQuestion()
{
    open(AcPanel::DQADE3);
    // The tick fires while the question is shown, so both reads complete before the clear is sent.
    fx->dialogs->onShow = [&](const ScriptedDialogs::Shown &) { panel->Timer1->fire(); };
    panel->Command5->click();
    QCOMPARE(fx->requestsHex(), (QStringList{"01 03 00 00 00 1C 44 03", "01 03 00 1C 00 18 84 06",
                                             "01 06 00 DF 00 00 B8 30"}));
    QCOMPARE(panel->LabTX->text(), QStringLiteral("2"));
    QCOMPARE(panel->debugText(), QStringLiteral(" 101 06 00 DF 00 00 => 01 06 00 DF 00 00 B8 30"));
    QCOMPARE(panel->Labfhzj->text(), QStringLiteral("8"));
}

void TestAcCollector::energyClearDQAFA3()
{
    open(AcPanel::DQAFA3);
    panel->Option1->click();
    panel->Command5->click();
    // DQAFA3 clears with a group write of 0 to register 0xE0, behind one question.
    QCOMPARE(fx->requestsHex(), QStringList{"01 10 00 E0 00 01 02 00 00 B0 30"});
    QCOMPARE(fx->dialogs->shown.size(), 1);
    QCOMPARE(panel->debugText(), QStringLiteral(" 110 E0 00 01 02 00 00=> 01 10 00 E0 00 01 00 3F"));
    QVERIFY(!panel->Timer1->isEnabled()); // still debug mode
}

void TestAcCollector::portToggle()
{
    open(AcPanel::DQADE3);
    panel->Option1->click();
    // Command4 shows the action it will take next, so its text flips with every click.
    QCOMPARE(panel->Command4->text(), QStringLiteral("关闭串口"));
    panel->Command4->click();
    QVERIFY(!Bus::instance().port().portOpen());
    QCOMPARE(panel->Command4->text(), QStringLiteral("打开串口"));
    panel->Command4->click();
    QVERIFY(Bus::instance().port().portOpen());
    QCOMPARE(panel->Command4->text(), QStringLiteral("关闭串口"));
}

void TestAcCollector::registered()
{
    // Registration must happen before create, which builds each panel by name. The unique_ptr
    // deletes each panel at the end of its iteration.
    registerAcCollectorPanels();
    for (const char *name : {"DQADE3", "DQAFA3"}) {
        std::unique_ptr<QWidget> w(PanelRegistry::instance().create(QString::fromLatin1(name)));
        auto *p = qobject_cast<AcCollector *>(w.get());
        QVERIFY(p);
        QCOMPARE(p->objectName(), QString::fromLatin1(name));
    }
}

QTEST_MAIN(TestAcCollector)
#include "tst_accollector.moc"
