// The single-channel DC meter panels DQAKO and DQAKOH against the module
// simulator: the two-read poll with its decoding, the alarm block, the relay
// pulse, the setting commands byte for byte, the high-precision panel's
// address box and data check, keyboard reach of its out-of-sight buttons,
// and opening both panels from the main window.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

#include "bus/bus.h"
#include "bus/frame.h"
#include "bus/module1.h"
#include "panels/common/portguard.h"
#include "panels/common/numbers.h"
#include "panels/meter/singledcmeterpanel.h"
#include "shell/frmcomm.h"
#include "shell/frmsearch.h"
#include "shell/frmsearching.h"
#include "shell/windows.h"
#include "sim/metersim.h"
#include "support/collectorfixture.h"
#include "support/meterfixture.h"
#include "support/panelopen.h"
#include "support/shellfixture.h"
#include "support/simfixture.h"

using namespace xw;
using xw::meter::SingleDcMeterPanel;
using xw::test::readText;
using xw::test::writeSingleText;

namespace {

// Hex text of the value read: address 1, nine registers from register 0; every poll sends it
// first.
const QString kValueRead = readText(1, 0, 9);

// Hex text of the alarm block read at register 300; DQAKO reads six registers and DQAKOH five.
QString alarmRead(int registers)
{
    return readText(1, 300, registers);
}

} // namespace

// Runs both panels against a simulated meter at address 1, model QAKO11, with voltage range 500
// and current range 20.
class TestDcMeter : public QObject {
    Q_OBJECT

    std::unique_ptr<test::SimFixture> fx;

    // Opens DQAKO unless a name is given; the DQAKOH tests pass theirs.
    SingleDcMeterPanel *open(const QString &name = QStringLiteral("DQAKO"))
    {
        return test::openMeter<SingleDcMeterPanel>(name);
    }

private slots:
    void initTestCase() { test::prepareMeterTests(); }

    // Every test starts with a fresh simulator, the meter at address 1 and that module selected in
    // M1() with the same ranges.
    void init()
    {
        fx = std::make_unique<test::SimFixture>();
        QVERIFY2(fx->start(), qPrintable(fx->error()));
        sim::addMeter(fx->sim, 1, QStringLiteral("QAKO11"), 500, 20);
        fx->selectModule(1, 500, 20);
    }

    void cleanup()
    {
        test::closePanels();
        fx.reset();
    }

    void load_data()
    {
        QTest::addColumn<QString>("panel");
        QTest::newRow("DQAKO") << "DQAKO";
        QTest::newRow("DQAKOH") << "DQAKOH";
    }
    // Checks the state right after load; DQAKOH differs in its title, its mode buttons, the extra
    // write button, the missing Text7(5), the address box and the data check.
    void load()
    {
        QFETCH(QString, panel);
        // The panel shows 40000 rather than the simulator's 500, so its voltage range box is
        // filled from M1().
        M1().Voltage = std::uint16_t(40000);
        SingleDcMeterPanel *p = open(panel);
        QVERIFY(p);
        const bool fine = panel == "DQAKOH";
        QCOMPARE(p->windowTitle(), fine ? QString() : QString("QAKO/QAKE/QAKI产品测试窗口"));
        QCOMPARE(p->Text1->text(), QString("40000"));
        QCOMPARE(p->Text2->text(), QString("20"));
        // Read mode (Option2) is checked at load, so the alarm write Command8 is disabled until
        // debug mode is chosen.
        QVERIFY(p->Option2->isChecked());
        QCOMPARE(p->Option1->isEnabled(), !fine);
        QVERIFY(!p->Command8->isEnabled());
        QCOMPARE(p->Command10->isEnabled(), fine); // "QAKE写入" works in read mode on DQAKOH
        QVERIFY(p->rangeButton->isEnabled() && p->Command4->isEnabled() && p->pulseButton->isEnabled());
        QCOMPARE(p->pulseButton->objectName(), QString("Command9"));
        QCOMPARE(p->rangeButton->objectName(), QString("Command7"));
        // Boxes 0 to 3 start with 1, 10, 80 and 1; the alarm write sends these unless they are
        // edited.
        QCOMPARE(p->Text7.value(0)->text(), QString("1"));
        QCOMPARE(p->Text7.value(1)->text(), QString("10"));
        QCOMPARE(p->Text7.value(2)->text(), QString("80"));
        QCOMPARE(p->Text7.value(3)->text(), QString("1"));
        // Only DQAKO has Text7(5), which is why DQAKOH's alarm read covers five registers.
        QCOMPARE(p->Text7.contains(5), !fine);
        QCOMPARE(p->Txtmc->text(), QString("20"));
        QVERIFY(!p->Fravolt->isEnabled());
        QVERIFY(p->Fraline->isEnabled()); // the load disables the voltage points only
        // The counters: LabTX and LabErr with no clear button.
        QVERIFY(p->LabTX && p->LabErr && !p->Command9);
        QCOMPARE(p->Frame3->isEnabled(), fine);
        QVERIFY(!p->findChild<QPushButton *>("Comfzjz") || !p->findChild<QPushButton *>("Comfzjz")->isEnabled()
                || !p->findChild<QPushButton *>("Comfzjz")->isVisibleTo(p));
        QCOMPARE(p->Label20->text(), QString("0:00:00"));
        // The address box and the data check box exist on DQAKOH only.
        QCOMPARE(p->Text8_0 != nullptr, fine);
        QCOMPARE(p->CheAutodata != nullptr, fine);
    }

    void relayStateAndThresholdUnits_data()
    {
        QTest::addColumn<QString>("panel");
        QTest::addColumn<bool>("shown");    // the relay state box Text7(4)
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("percent");  // "%" after the two thresholds
        QTest::newRow("DQAKO") << "DQAKO" << false << "继电器状态：" << false;
        QTest::newRow("DQAKOH") << "DQAKOH" << false << "继电器状态：" << false;
        QTest::newRow("DQADI") << "DQADI" << true << "继电器状态" << true;
    }
    // Also covers DQADI through the common MeterPanel base: Text7(4) is visible there, and its
    // captions and "%" labels differ.
    void relayStateAndThresholdUnits()
    {
        QFETCH(QString, panel);
        QFETCH(bool, shown);
        QFETCH(QString, caption);
        QFETCH(bool, percent);
        auto *p = dynamic_cast<meter::MeterPanel *>(test::createPanel(panel));
        QVERIFY(p);
        p->show();
        QCOMPARE(p->Text7.value(4)->isVisible(), shown);
        QCOMPARE(p->findChild<QLabel *>("LabRelayState")->text(), caption);
        for (int box : {1, 2}) {
            auto *unit = p->findChild<QLabel *>(QStringLiteral("LabPercent%1").arg(box));
            QCOMPARE(unit != nullptr, percent);
            if (unit)
                QVERIFY(unit->isVisible() && unit->text() == "%");
        }
        // The poll fills the box either way.
        fx->sim.setRegister(1, 304, 5);
        p->Timer1->fire();
        QCOMPARE(p->Text7.value(4)->text(), QString("5"));
    }

    // Worked rows for DQAKO: 0xFFFF is -1, and -1 x 500 / 10000 shows -0.0500; 0x0001 x 20 / 10000
    // shows +0.0020; 0xFF38 is -200 and shows unchanged under these ranges. Each energy keeps its
    // sign in the top bit of its high word, and its magnitude spans both words: 0x8000,0x0005 is
    // -5, and 5/360 shows -0.0139; 0x0A00,0x0000 is 167772160, and 167772160/360 = 466033.7778. On
    // DQAKOH 0x8001 is -1, and 1/50000 x 500 = -0.0100; 25000/50000 x 500 x 20 = 5000; 0x0E10 =
    // 3600 gives 10.000 with three decimals.
    void decoding_data()
    {
        QTest::addColumn<QString>("panel");
        QTest::addColumn<QString>("current");   // Text2
        QTest::addColumn<QList<int>>("regs");   // registers 0..8
        QTest::addColumn<QStringList>("texts"); // Text3(1)..(5)
        // V = 500, I = 20 unless Text2 says otherwise.
        QTest::newRow("two's complement words") << "DQAKO" << "20"
            << QList<int>{0xFFFF, 0x0001, 0xFF38, 0, 0, 0, 0, 0, 0}
            << QStringList{"-0.0500", "+0.0020", "-200.0000", "+0.0000", "+0.0000"};
        // With the current range empty every current-scaled value comes out as zero, keeping its
        // sign, as in -0.0000 for 0xD8F0.
        QTest::newRow("energies sign and magnitude") << "DQAKO" << "20"
            << QList<int>{0x0001, 0, 0, 0x8000, 0x0005, 0x0A00, 0x0000, 0, 0}
            << QStringList{"+0.0500", "+0.0000", "+0.0000", "-0.0139", "+466033.7778"};
        QTest::newRow("empty current range counts as 0") << "DQAKO" << ""
            << QList<int>{0x2710, 0x2710, 0xD8F0, 0x0001, 0, 0x8001, 0, 0, 0}
            << QStringList{"+500.0000", "+0.0000", "-0.0000", "+0.0000", "-0.0000"};
        QTest::newRow("fine: sign and magnitude / 50000") << "DQAKOH" << "20"
            << QList<int>{0x8001, 0x0001, 25000, 0, 0x0E10, 0x8000, 0x0E10, 0, 0}
            << QStringList{"-0.0100", "+0.0004", "+5000.0000", "+10.000", "-10.000"};
    }
    void decoding()
    {
        QFETCH(QString, panel);
        QFETCH(QString, current);
        QFETCH(QList<int>, regs);
        QFETCH(QStringList, texts);
        QList<std::uint16_t> words;
        for (int r : regs)
            words << std::uint16_t(r);
        fx->sim.setRegisters(1, 0, words);
        // Alarm block values whose top bit is set: 0x8005 must show 5, and 0xFF00 must show 0x7F00
        // = 32512.
        fx->sim.setRegisters(1, 300, {7, 1200, 0x8005, 3, 0xFF00, 15});
        SingleDcMeterPanel *p = open(panel);
        p->Text2->setText(current);
        p->Timer1->fire();
        // One tick sends exactly the value read and then the alarm read.
        const int alarm = panel == "DQAKOH" ? 5 : 6;
        QCOMPARE(fx->requestsHex(), (QStringList{kValueRead, alarmRead(alarm)}));
        for (int i = 0; i < texts.size(); ++i)
            QCOMPARE(p->Text3.value(i + 1)->text(), texts[i]);
        // LabTX counts successful value reads and LabErr failed ones; a plain poll leaves the
        // debug box Text4 empty.
        QCOMPARE(p->LabTX->text(), QString("1"));
        QCOMPARE(p->LabErr->text(), QString("0"));
        // The alarm block: each register's low 15 bits.
        const QStringList alarmTexts{"7", "1200", "5", "3", "32512", "15"};
        for (int i = 0; i < alarm; ++i)
            QCOMPARE(p->Text7.value(i)->text(), alarmTexts[i]);
        QCOMPARE(p->Text4->toPlainText(), QString());
    }

    // A reply to nine registers is 3 + 18 + 2 = 23 bytes, so 20 bytes is short and one extra byte
    // makes 24.
    void failedReads_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("bytes");
        QTest::newRow("short") << int(sim::Fault::Short) << 20;
        QTest::newRow("24 bytes") << int(sim::Fault::Long) << 1;
        QTest::newRow("silent") << int(sim::Fault::Silence) << 0;
        QTest::newRow("bad CRC") << int(sim::Fault::BadCrc) << 0;
    }
    void failedReads()
    {
        QFETCH(int, kind);
        QFETCH(int, bytes);
        // A first clean tick fills Text3(1) so the failed tick can show that the box keeps its
        // value.
        fx->sim.setRegister(1, 0, 0x0001);
        SingleDcMeterPanel *p = open();
        p->Timer1->fire();
        QCOMPARE(p->Text3.value(1)->text(), QString("+0.0500"));

        // A failed value read: counted, boxes kept, the alarm block still read.
        fx->sim.setRegister(1, 0, 0x0002);
        fx->sim.setRegister(1, 300, 9);
        sim::Fault f;
        f.kind = sim::Fault::Kind(kind);
        f.bytes = bytes;
        fx->sim.pushFault(f);
        fx->sim.clearLog();
        p->Timer1->fire();
        QCOMPARE(fx->requestsHex(), (QStringList{kValueRead, alarmRead(6)}));
        QCOMPARE(p->LabErr->text(), QString("1"));
        QCOMPARE(p->LabTX->text(), QString("1"));
        QCOMPARE(p->Text3.value(1)->text(), QString("+0.0500"));
        QCOMPARE(p->Text7.value(0)->text(), QString("9"));
        QCOMPARE(p->Text4->toPlainText(), QString());

        // The same fault on the alarm read changes nothing and counts nothing.
        fx->sim.setRegister(1, 300, 4);
        // The empty Fault is queued first and takes the value read, which succeeds (+0.1000), so
        // the real one falls on the alarm read.
        fx->sim.pushFault({});
        // The six-register alarm reply is only 17 bytes, so 20 would not be short; 10 is used.
        if (kind == sim::Fault::Short)
            f.bytes = 10;
        fx->sim.pushFault(f);
        p->Timer1->fire();
        QCOMPARE(p->Text3.value(1)->text(), QString("+0.1000"));
        // The alarm box keeps 9 and LabErr stays 1: a failed alarm read is neither shown nor
        // counted, while LabTX rises for the good value read.
        QCOMPARE(p->Text7.value(0)->text(), QString("9"));
        QCOMPARE(p->LabErr->text(), QString("1"));
        QCOMPARE(p->LabTX->text(), QString("2"));
    }

    void lateReplyIsAFailure()
    {
        // The value read waits 0.3 s (scaled here); a reply after that counts
        // as a failure and decodes nothing.
        fx->sim.setRegister(1, 0, 0x0001);
        SingleDcMeterPanel *p = open();
        // Waits are scaled to a tenth so the late reply still arrives after the deadline without
        // slowing the test.
        Bus::instance().setTimeScale(0.1);
        fx->sim.pushFault(sim::Fault::late(1000));
        p->Timer1->fire();
        QCOMPARE(p->LabErr->text(), QString("1"));
        // Nothing had succeeded before, so LabTX stays 0 and Text3(1) stays empty.
        QCOMPARE(p->LabTX->text(), QString("0"));
        QCOMPARE(p->Text3.value(1)->text(), QString());
    }

    // The pulse is a single-register write (06) to 0x130, the relay register 304: 20 goes out as
    // 00 14 and 300 as 01 2C, while 62580 and 65280 both go out as FF 00.
    void relayPulse_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("frame");
        QTest::newRow("design 20") << "20" << "01 06 01 30 00 14 88 36";
        QTest::newRow("62580 switches on") << "62580" << "01 06 01 30 FF 00 C9 C9";
        QTest::newRow("65280 by the split") << "65280" << "01 06 01 30 FF 00 C9 C9";
        QTest::newRow("300") << "300" << writeSingleText(1, 0x130, 0x012C);
        // Fractions are rounded, a half to the even neighbour.
        QTest::newRow("20.5 to 20") << "20.5" << "01 06 01 30 00 14 88 36";
        QTest::newRow("7.5 to 8") << "7.5" << writeSingleText(1, 0x130, 8);
        QTest::newRow("62579.5 rounds to 62580") << "62579.5" << "01 06 01 30 FF 00 C9 C9";
    }
    // A click only marks the pulse as requested; the next tick sends the two reads and then the
    // write. Labfhzj shows the reply's length of 8 bytes, and Text4 shows the reply after a blank.
    void relayPulse()
    {
        QFETCH(QString, value);
        QFETCH(QString, frame);
        SingleDcMeterPanel *p = open();
        p->Txtmc->setText(value);
        p->pulseButton->click();
        p->pulseButton->click(); // twice before a tick: one pulse
        QVERIFY(fx->sim.requests().isEmpty());
        QVERIFY(p->PulseRequested());
        p->Timer1->fire();
        QCOMPARE(fx->requestsHex(), (QStringList{kValueRead, alarmRead(6), frame}));
        QVERIFY(!p->PulseRequested());
        QCOMPARE(p->Labfhzj->text(), QString("8"));
        QCOMPARE(p->Text4->toPlainText(), QString(" ") + frame);
        // The request is cleared once sent, so the following tick has the two reads only.
        fx->sim.clearLog();
        p->Timer1->fire();
        QCOMPARE(fx->requestsHex(), (QStringList{kValueRead, alarmRead(6)}));
    }

    // A pulse clicked in debug mode waits; once read mode is back, a tick sends it even with the
    // timer stopped, because fire() runs the tick directly.
    void relayPulseWaitsForReadMode()
    {
        SingleDcMeterPanel *p = open();
        p->Option1->setChecked(true);
        p->pulseButton->click();
        QVERIFY(fx->sim.requests().isEmpty());
        p->Option2->setChecked(true);
        p->Timer1->setEnabled(false);
        p->Timer1->fire();
        QCOMPARE(fx->requestsHex().last(), QString("01 06 01 30 00 14 88 36"));
    }

    // Anything that is not a whole number from 0 to 65535 after rounding is refused, including
    // 65535.5, which rounds up to 65536.
    void relayPulseRefusesBadValues_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("text") << "abc";
        QTest::newRow("too large") << "65536";
        QTest::newRow("rounds beyond a word") << "65535.5";
        QTest::newRow("negative") << "-1";
        QTest::newRow("number and letters") << "20a";
    }
    void relayPulseRefusesBadValues()
    {
        // Refused at the click: nothing is requested, the tick sends its reads only.
        QFETCH(QString, value);
        SingleDcMeterPanel *p = open();
        p->Txtmc->setText(value);
        p->pulseButton->click();
        QCOMPARE(fx->dialogs->lastText(), QString("脉冲值应为0到65535之间的数值！"));
        QVERIFY(!p->PulseRequested());
        p->Timer1->fire();
        QCOMPARE(fx->requestsHex(), (QStringList{kValueRead, alarmRead(6)}));
    }

    void relayPulseCheckedAgainWhenSent()
    {
        // A value changed after the click is checked by the tick that sends it.
        SingleDcMeterPanel *p = open();
        p->pulseButton->click();
        QVERIFY(p->PulseRequested());
        p->Txtmc->setText("70000");
        p->Timer1->fire();
        QCOMPARE(fx->requestsHex(), (QStringList{kValueRead, alarmRead(6)}));
        QCOMPARE(fx->dialogs->lastText(), QString("脉冲值应为0到65535之间的数值！"));
        QVERIFY(!p->PulseRequested());
    }

    // In debug mode Command8 writes boxes 0, 1, 2, 3 and 5 to registers 300 to 303 and 305, one 06
    // write each, in that order; boxes 2 and 3 keep their loaded 80 and 1.
    void alarmWrite()
    {
        SingleDcMeterPanel *p = open();
        p->Option1->setChecked(true);
        QVERIFY(p->Command8->isEnabled() && p->Command10->isEnabled());
        p->Text7.value(0)->setText("7");
        p->Text7.value(1)->setText("1200");
        p->Text7.value(5)->setText("20");
        p->Command8->click();
        const QStringList frames{writeSingleText(1, 300, 7), writeSingleText(1, 301, 0x04B0),
                                 writeSingleText(1, 302, 80), writeSingleText(1, 303, 1),
                                 writeSingleText(1, 305, 20)};
        QCOMPARE(fx->requestsHex(), frames);
        // Byte layout of the second write: address 01, function 06, register 01 2D (301), value 04
        // B0 (1200), then the two CRC bytes.
        QCOMPARE(fx->requestsHex().at(1), QString("01 06 01 2D 04 B0 ") + frames.at(1).right(5));
        // Text4 collects every reply, each after a blank; Labfhzj shows the length of the last
        // one.
        QString dump;
        for (const QString &f : frames)
            dump += u' ' + f;
        QCOMPARE(p->Text4->toPlainText(), dump);
        QCOMPARE(p->Labfhzj->text(), QString("8"));
        QCOMPARE(fx->sim.reg(1, 301), std::uint16_t(1200));
        QCOMPARE(fx->sim.reg(1, 304), std::uint16_t(0)); // the relay register is not written
    }

    // With no answer, all five writes still go out, Text4 keeps its old text and Labfhzj shows 0.
    void alarmWriteToSilentModule()
    {
        SingleDcMeterPanel *p = open();
        p->Option1->setChecked(true);
        p->Text4->setPlainText("kept");
        fx->sim.setStandingFault(1, sim::Fault::silence());
        Bus::instance().setTimeScale(0.1);
        p->Command8->click();
        QCOMPARE(fx->sim.requests().size(), 5); // all five still sent
        QCOMPARE(p->Text4->toPlainText(), QString("kept"));
        QCOMPARE(p->Labfhzj->text(), QString("0"));
    }

    // Rounding goes to the even neighbour, 7.5 to 8 and 6.5 to 6, and surrounding blanks are
    // trimmed.
    void alarmValuesRounded_data()
    {
        QTest::addColumn<int>("box");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("value"); // written into the box's register
        QTest::newRow("parameter 7.5 to 8") << 0 << "7.5" << 8;
        QTest::newRow("parameter 6.5 to 6") << 0 << "6.5" << 6;
        QTest::newRow("threshold 20.5 to 20") << 1 << "20.5" << 20;
        QTest::newRow("threshold 1199.6 to 1200") << 2 << "1199.6" << 1200;
        QTest::newRow("function 254.5 to 254") << 3 << "254.5" << 254;
        QTest::newRow("hysteresis 0.4 to 0") << 5 << "0.4" << 0;
        QTest::newRow("blanks around") << 1 << " 30 " << 30;
    }
    void alarmValuesRounded()
    {
        QFETCH(int, box);
        QFETCH(QString, text);
        QFETCH(int, value);
        SingleDcMeterPanel *p = open();
        p->Option1->setChecked(true);
        p->Text7.value(box)->setText(text);
        p->Command8->click();
        // The other boxes keep their defaults, so all five writes still go out and only the edited
        // register changes.
        QCOMPARE(fx->requestsHex().size(), 5);
        QCOMPARE(fx->sim.reg(1, 300 + box), std::uint16_t(value));
        QVERIFY(fx->dialogs->shown.isEmpty());
    }

    // Parameter, function and hysteresis must fit 0 to 255, the thresholds 0 to 65535; an empty
    // box is refused too.
    void alarmWriteRefusals_data()
    {
        QTest::addColumn<int>("box");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("parameter above a byte") << 0 << "256" << "报警参数的值应为0到255之间的数值！";
        QTest::newRow("rounds above a byte") << 0 << "255.5" << "报警参数的值应为0到255之间的数值！";
        QTest::newRow("threshold above a word") << 1 << "65536" << "报警阀值1的值应为0到65535之间的数值！";
        QTest::newRow("threshold 2 negative") << 2 << "-1" << "报警阀值2的值应为0到65535之间的数值！";
        QTest::newRow("function not a number") << 3 << "abc" << "报警功能的值应为0到255之间的数值！";
        QTest::newRow("number and letters") << 0 << "7a" << "报警参数的值应为0到255之间的数值！";
        QTest::newRow("hysteresis empty") << 5 << "" << "回差的值应为0到255之间的数值！";
    }
    // One bad box stops all five writes, so every box is checked before any frame is sent.
    void alarmWriteRefusals()
    {
        QFETCH(int, box);
        QFETCH(QString, text);
        QFETCH(QString, message);
        SingleDcMeterPanel *p = open();
        p->Option1->setChecked(true);
        p->Text7.value(box)->setText(text);
        p->Command8->click();
        QVERIFY(fx->sim.requests().isEmpty());
        QCOMPARE(fx->dialogs->lastText(), message);
        QCOMPARE(fx->dialogs->shown.last().title, QString("提示"));
    }

    // In debug mode Command10 writes 0x4B45 to register 0x56 with one 10 (write multiple) frame,
    // even with UPProduct set to 1.
    void modelPrefixWrite()
    {
        fx->sim.setIdentity(1, "QAKO11", 500, 20);
        M1().UPProduct = 1; // register 0x0056 whatever UPProduct says
        SingleDcMeterPanel *p = open();
        p->Option1->setChecked(true);
        p->Command10->click();
        const QString frame = hexSpaced(writeMultipleFrame(1, 0x56, {0x4B45}));
        QCOMPARE(fx->requestsHex(), QStringList{frame});
        QVERIFY(frame.startsWith("01 10 00 56 00 01 02 4B 45"));
        QCOMPARE(fx->sim.reg(1, 0x56), std::uint16_t(0x4B45));
        QCOMPARE(p->Labfhzj->text(), QString("8"));
        // Text4 shows the simulator's own reply to that frame, dumped with a leading blank.
        QCOMPARE(p->Text4->toPlainText(), hexDump(fx->sim.answerFor(test::hexBytes(frame)), DumpBlank::Before));
        QVERIFY(fx->dialogs->shown.isEmpty());
    }

    // UPProduct 0 writes the voltage and current ranges at 0x53, UPProduct 1 at 0xF3; only a
    // successful answer stores the voltage in M1(), and 65536 is refused before any frame.
    void rangeWrite_data()
    {
        QTest::addColumn<int>("upProduct");
        QTest::addColumn<QString>("voltage");
        QTest::addColumn<bool>("silent");
        QTest::addColumn<QString>("frame"); // empty: nothing sent
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("storedVoltage");
        QTest::newRow("500 and 20") << 0 << "500" << false
            << hexSpaced(writeMultipleFrame(1, 0x53, {500, 20})) << "模块配置成功!" << 500;
        QTest::newRow("power model at 0x00F3") << 1 << "600" << false
            << hexSpaced(writeMultipleFrame(1, 0xF3, {600, 20})) << "模块配置成功!" << 600;
        QTest::newRow("no answer keeps the ranges") << 0 << "500" << true
            << hexSpaced(writeMultipleFrame(1, 0x53, {500, 20})) << "模块配置失败!" << 100;
        QTest::newRow("65536 refused") << 0 << "65536" << false << "" << "数据超范围，应小于65536!" << 100;
    }
    void rangeWrite()
    {
        QFETCH(int, upProduct);
        QFETCH(QString, voltage);
        QFETCH(bool, silent);
        QFETCH(QString, frame);
        QFETCH(QString, message);
        QFETCH(int, storedVoltage);
        M1().UPProduct = upProduct;
        SingleDcMeterPanel *p = open();
        // M1().Voltage is set to 100 after load, so the stored value shows whether the write
        // updated it.
        M1().Voltage = 100;
        p->Text1->setText(voltage);
        if (silent)
            fx->sim.pushFault(sim::Fault::silence());
        p->rangeButton->click(); // works in read mode
        QCOMPARE(fx->requestsHex(), frame.isEmpty() ? QStringList{} : QStringList{frame});
        QCOMPARE(fx->dialogs->lastText(), message);
        QCOMPARE(int(M1().Voltage), storedVoltage);
        if (frame.startsWith("01 10 00 53"))
            QVERIFY(frame.startsWith("01 10 00 53 00 02 04 01 F4 00 14"));
    }

    void energyClear_data()
    {
        QTest::addColumn<bool>("debug");
        QTest::newRow("read mode: the poll runs on") << false;
        QTest::newRow("debug mode: the poll stays stopped") << true;
    }
    // Command4 clears register 0x80 with a 10 frame and leaves the timer as it found it: running
    // in read mode, stopped in debug mode.
    void energyClear()
    {
        QFETCH(bool, debug);
        SingleDcMeterPanel *p = open();
        p->Timer1->setEnabled(!debug);
        if (debug)
            p->Option1->setChecked(true);
        fx->sim.setRegister(1, 0x80, 5);
        p->Command4->click();
        const QByteArray frame = writeMultipleFrame(1, 0x80, {0});
        QCOMPARE(fx->requestsHex().first(), hexSpaced(frame));
        QCOMPARE(fx->sim.reg(1, 0x80), std::uint16_t(0));
        QCOMPARE(p->Labfhzj->text(), QString("8"));
        QCOMPARE(p->Text4->toPlainText(), hexDump(fx->sim.answerFor(frame)));
        QCOMPARE(p->Timer1->isEnabled(), !debug);
        QVERIFY(fx->dialogs->shown.isEmpty());
    }

    // On a closed port both commands write kPortClosedText to Text4, show no dialog and send
    // nothing.
    void commandOnClosedPort()
    {
        SingleDcMeterPanel *p = open();
        Bus::instance().port().setPortOpen(false);
        p->rangeButton->click();
        QCOMPARE(p->Text4->toPlainText(), kPortClosedText);
        QVERIFY(fx->dialogs->shown.isEmpty());
        p->Text4->clear();
        p->Command4->click(); // the energy clear opens the port again afterwards
        QCOMPARE(p->Text4->toPlainText(), kPortClosedText);
        QVERIFY(Bus::instance().port().portOpen());
        QVERIFY(fx->sim.requests().isEmpty());
    }

    void commandWaitsForTick()
    {
        // A command clicked while the tick waits for its reply goes out after
        // the tick's reads, and the tick never touches its reply.
        SingleDcMeterPanel *p = open();
        // The value reply is held 100 ms, and the click at 30 ms lands while the tick waits; the
        // write still follows both reads, and no command stays queued.
        fx->sim.pushFault(sim::Fault::delay(100));
        QTimer::singleShot(30, p, [p] { p->Command4->click(); });
        p->Timer1->fire();
        QCOMPARE(fx->requestsHex(), (QStringList{kValueRead, alarmRead(6),
                                                 hexSpaced(writeMultipleFrame(1, 0x80, {0}))}));
        QCOMPARE(p->Labfhzj->text(), QString("8"));
        QCOMPARE(p->pendingCommands(), 0);
    }

    void debugModeDuringTickStopsIt()
    {
        // Debug mode chosen while the value read waits: no alarm read, no
        // pulse; the pulse stays requested for the next tick in read mode.
        SingleDcMeterPanel *p = open();
        p->pulseButton->click();
        fx->sim.pushFault(sim::Fault::delay(100));
        QTimer::singleShot(30, p, [p] { p->Option1->setChecked(true); });
        p->Timer1->fire();
        QCOMPARE(fx->requestsHex(), QStringList{kValueRead});
        QVERIFY(p->PulseRequested());
        // The delayed value read still succeeds and is counted once.
        QCOMPARE(p->LabTX->text(), QString("1"));
    }

    // --- DQAKOH ---

    void addressBox_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("address");
        QTest::addColumn<bool>("taken");
        QTest::newRow("12") << "12" << 12 << true;
        QTest::newRow("255") << "255" << 255 << true;
        QTest::newRow("empty keeps the address") << "" << 1 << false;
        QTest::newRow("junk") << "1a" << 1 << false;
        QTest::newRow("0 would broadcast") << "0" << 1 << false;
        QTest::newRow("256") << "256" << 1 << false;
        QTest::newRow("fraction") << "2.5" << 1 << false;
    }
    // An entry counts only if it is a whole number from 1 to 255: it goes straight into
    // M1().modAddress and the box stays black. Any other entry keeps the old address, turns the
    // box red and writes the refusal to Text4 until it is put right. Meters at 12 and 255 make the
    // accepted addresses answer the tick.
    void addressBox()
    {
        QFETCH(QString, typed);
        QFETCH(int, address);
        QFETCH(bool, taken);
        sim::addMeter(fx->sim, 12, "QAKOH1", 500, 20);
        sim::addMeter(fx->sim, 255, "QAKOH1", 500, 20);
        SingleDcMeterPanel *p = open("DQAKOH");
        QCOMPARE(p->Text8_0->text(), QString("1"));
        QCOMPARE(M1().modAddress, QString("1")); // not taken from the box at load
        p->Text8_0->setText(typed);
        QCOMPARE(M1().modAddress, QString::number(address));
        QCOMPARE(p->Text8_0->palette().color(QPalette::Text), taken ? QColor(Qt::black) : QColor(Qt::red));
        // A refused address is named in the debug box with the range.
        QCOMPARE(p->Text4->toPlainText(),
                 taken ? QString() : SingleDcMeterPanel::addressRefusal(QStringLiteral("1")));
        p->Text8_0->setText("1");
        QCOMPARE(p->Text4->toPlainText(), QString()); // put right: the hint goes
        p->Text8_0->setText(typed);
        p->Timer1->fire();
        QCOMPARE(fx->requestsHex().first(), readText(address, 0, 9));
        QCOMPARE(p->LabTX->text(), QString("1"));
    }

    // Worked rows: 25000/50000 x 500 = 250 V is half the range, so the point is 50; 254 V is 0.8 %
    // of the range off and fails. The current 5000 gives 2.0, which is point 10, while 5310 gives
    // 2.124, 0.62 % of 20 off, and fails.
    void dataCheck_data()
    {
        QTest::addColumn<int>("voltageRaw"); // magnitude / 50000 x 500
        QTest::addColumn<int>("currentRaw"); // magnitude / 50000 x 20
        QTest::addColumn<QString>("voltagePoint");
        QTest::addColumn<QString>("currentPoint");
        QTest::addColumn<QString>("voltageText");
        QTest::addColumn<QString>("currentText");
        QTest::newRow("250 V picks 50 and passes") << 25000 << 25000 << "50" << "50"
            << "+250.0000" << "+10.0000";
        QTest::newRow("254 V is out") << 25400 << 25000 << "50" << "50" << "超标+254.0000" << "+10.0000";
        QTest::newRow("0.1 I picks 10 with 0.6 %") << 25000 << 5000 << "50" << "10"
            << "+250.0000" << "+2.0000";
        QTest::newRow("0.1 I + 0.62 % is out") << 25000 << 5310 << "50" << "10"
            << "+250.0000" << "超标+2.1240";
        // A set top bit makes the voltage -250: its size still picks point 50, but it is far from
        // +250 and fails.
        QTest::newRow("negative half picks 50, far from +50 %") << (0x8000 | 25000) << 0 << "50" << "0"
            << "超标-250.0000" << "+0.0000";
    }
    void dataCheck()
    {
        QFETCH(int, voltageRaw);
        QFETCH(int, currentRaw);
        QFETCH(QString, voltagePoint);
        QFETCH(QString, currentPoint);
        QFETCH(QString, voltageText);
        QFETCH(QString, currentText);
        SingleDcMeterPanel *p = open("DQAKOH");
        QVERIFY(p->CheAutodata->isEnabled());
        // The data check enables both point frames; a failing reading gets the "超标" prefix and red
        // text.
        p->CheAutodata->setChecked(true);
        QVERIFY(p->Fravolt->isEnabled() && p->Fraline->isEnabled());
        fx->sim.setRegisters(1, 0, {std::uint16_t(voltageRaw), std::uint16_t(currentRaw), 0});
        p->Timer1->fire();
        QCOMPARE(p->ComVolt->currentText(), voltagePoint);
        QCOMPARE(p->ComCurren->currentText(), currentPoint);
        QCOMPARE(p->Text3.value(1)->text(), voltageText);
        QCOMPARE(p->Text3.value(2)->text(), currentText);
        QCOMPARE(p->Text3.value(1)->palette().color(QPalette::Text),
                 voltageText.startsWith("超标") ? QColor(Qt::red) : QColor(Qt::black));
        QCOMPARE(p->LabTX->text(), QString("1"));

        // The ordinary display turns every box black again.
        p->CheAutodata->setChecked(false);
        QVERIFY(!p->Fravolt->isEnabled());
        QVERIFY(!p->Fraline->isEnabled()); // the current points follow the box
        p->Timer1->fire();
        QCOMPARE(p->Text3.value(1)->palette().color(QPalette::Text), QColor(Qt::black));
        QVERIFY(!p->Text3.value(1)->text().startsWith("超标"));
    }

    // Ranges that are not numbers become 1 at the tick, so 25000/50000 x 1 = 0.5 is shown, which
    // is half the range and picks point 50.
    void dataCheckRangeNotANumber()
    {
        SingleDcMeterPanel *p = open("DQAKOH");
        p->CheAutodata->setChecked(true);
        p->Text1->setText("abc");
        p->Text2->setText("");
        fx->sim.setRegisters(1, 0, {25000, 25000, 25000});
        p->Timer1->fire();
        QCOMPARE(p->Text1->text(), QString("1"));
        QCOMPARE(p->Text2->text(), QString("1"));
        QCOMPARE(p->Text3.value(1)->text(), QString("+0.5000"));
        QCOMPARE(p->ComVolt->currentText(), QString("50"));
    }

    // Com40 and Command2 lie outside the panel's rectangle, yet Tab reaches each of them and Space
    // presses it; together they turn "6C" into "6C400000" and clear Text4.
    void keyboardReachesButtonsBeyondTheEdge()
    {
        SingleDcMeterPanel *p = open("DQAKOH");
        p->show();
        QVERIFY(QTest::qWaitForWindowExposed(p));
        p->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(p));
        for (QPushButton *b : {p->Com40, p->Command2}) {
            QVERIFY(b->isVisible());
            QVERIFY(!p->rect().intersects(QRect(b->mapTo(p, QPoint(0, 0)), b->size())));
        }
        p->checkoutsendtxt->setText("6C");
        p->Text4->setPlainText("old reply");
        // Tab from the entry box until each button has the focus, then Space.
        for (QPushButton *target : {p->Com40, p->Command2}) {
            p->checkoutsendtxt->setFocus();
            int steps = 0;
            // The 200-step limit ends the loop if the focus never lands on the button, so the test
            // fails instead of hanging.
            while (QApplication::focusWidget() != target && steps < 200) {
                QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : p, Qt::Key_Tab);
                ++steps;
            }
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(target));
            QTest::keyClick(target, Qt::Key_Space);
        }
        QCOMPARE(p->checkoutsendtxt->text(), QString("6C400000"));
        QCOMPARE(p->Text4->toPlainText(), QString());
    }

    void openFromMainWindow_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("panel");
        for (const char *c : {"TRVX", "QAKO11", "QAKOA1", "QAKO14", "QAKE14", "QAKI14", "QAGY33", "QAGY13"})
            QTest::newRow(c) << c << "DQAKO";
        for (const char *c : {"QAKOH1", "QAKEH1"})
            QTest::newRow(c) << c << "DQAKOH";
    }
    // The scan finds one module and lists its code in row 0, column 1; the row click and "测试" open
    // the matching panel, whose voltage box shows the scanned 300.
    void openFromMainWindow()
    {
        QFETCH(QString, code);
        QFETCH(QString, panel);
        // The scan lists the module (a four-character code is stored with two
        // zero bytes); a click on its row and "测试" open the panel.
        fx->sim.setIdentity(1, code, 300, 5);
        QCOMPARE(test::scanFromMainWindow(1, 1), 1);
        frmComm *main = frmComm::instance();
        QCOMPARE(main->LV->topLevelItem(0)->text(1), code);
        PanelBase *opened = test::testRow(0);
        QVERIFY(opened);
        QCOMPARE(opened->objectName(), panel);
        QCOMPARE(static_cast<SingleDcMeterPanel *>(opened)->Text1->text(), QString("300"));
        QVERIFY(!main->isEnabled());
        opened->close();
        QVERIFY(main->isEnabled());
        // This test builds its own main window, so it closes the other windows and destroys the
        // window itself.
        test::closeAllButMain();
        frmComm::destroyInstance();
    }
};

QTEST_MAIN(TestDcMeter)
#include "tst_dcmeter.moc"
