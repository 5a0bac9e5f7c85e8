// The electrical-safety monitors DQAGA and DQANI against the simulator: load
// and modes, both polls with their decoding and failures, the requests served
// after the read (range write, energy clear, relays) with their boxes, the
// temperature, zero-sequence and all-rated calibrations, the gain calibration
// through the shared kit, DQANI's port button, and opening from the main window.
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

#include "bus/bus.h"
#include "bus/frame.h"
#include "bus/module1.h"
#include "panels/common/allrated.h"
#include "panels/common/numbers.h"
#include "panels/common/relayswitch.h"
#include "panels/threephase/safetymonitorpanel.h"
#include "shell/frmcomm.h"
#include "panels/common/panelregistry.h"
#include "sim/safetymonitorsim.h"
#include "support/collectorfixture.h"
#include "support/panelopen.h"
#include "support/shellfixture.h"
#include "support/simfixture.h"

namespace xw {
// Called once in initTestCase, before any test creates a panel through PanelRegistry.
void registerThreePhasePanels();
}

using namespace xw;
using xw::test::hexBytes;
using xw::threephase::SafetyMonitorDescription;
using xw::threephase::SafetyMonitorPanel;

// Each test runs against a fresh simulator holding a safety monitor at address 1, selected with
// the values 250 and 5, which the range write later sends as 00 FA and 00 05.
class TestSafetyMonitor : public QObject {
    Q_OBJECT

    std::unique_ptr<test::SimFixture> fx;

    // Stops Timer1 so only explicit fire() calls poll, optionally clicks Option1 for debug mode,
    // then clears the simulator log and the dialog record so only traffic the test itself causes
    // is checked.
    SafetyMonitorPanel *open(const QString &name, bool debug = false)
    {
        auto *p = new SafetyMonitorPanel(*SafetyMonitorDescription::find(name));
        p->Timer1->setEnabled(false);
        if (debug)
            p->Option1->click();
        fx->sim.clearLog();
        fx->dialogs->clear();
        return p;
    }
    QPushButton *button(QWidget *p, const QString &name) { return p->findChild<QPushButton *>(name); }

private slots:
    // Prepares the collector test setup and registers the three-phase panels once for all tests.
    void initTestCase()
    {
        test::prepareCollectorTests();
        registerThreePhasePanels();
    }

    void init()
    {
        fx = std::make_unique<test::SimFixture>();
        QVERIFY2(fx->start(), qPrintable(fx->error()));
        sim::addSafetyMonitor(fx->sim, 1);
        fx->selectModule(1, 250, 5);
    }

    // Panels are closed before the fixture is reset, so none is left polling a simulator that is
    // gone.
    void cleanup()
    {
        test::closePanels();
        fx.reset();
    }

    // safetyCalibrationFrame puts the address first and the code after AA 55;
    // allRatedCalibrateFrame(1) has the same shape with code AA.
    void frames()
    {
        QCOMPARE(hexSpaced(allRatedCalibrateFrame(1)), QString("01 CE AA 55 AA B8 27"));
        QCOMPARE(hexSpaced(safetyCalibrationFrame(5, 0x40)), QString("05 CE AA 55 40 C8 68"));
        QCOMPARE(hexSpaced(safetyCalibrationFrame(1, 0x55)), QString("01 CE AA 55 55 F8 67"));
        QCOMPARE(hexSpaced(relaySwitchFrame(1, 0x0130, true)), QString("01 06 01 30 FF 00 C9 C9"));
        QCOMPARE(hexSpaced(relaySwitchFrame(1, 0x0130, false)), QString("01 06 01 30 00 00 88 39"));
        QCOMPARE(hexSpaced(relaySwitchFrame(1, 0x0131, true)), QString("01 06 01 31 FF 00 98 09"));
        QCOMPARE(hexSpaced(relaySwitchFrame(1, 0x0131, false)), QString("01 06 01 31 00 00 D9 F9"));
    }

    void loadAndModes_data()
    {
        QTest::addColumn<QString>("panel");
        QTest::addColumn<QString>("caption");
        QTest::newRow("DQAGA") << "DQAGA" << "XW-QAGA 三相用电安全产品测试窗口";
        QTest::newRow("DQANI") << "DQANI" << "XW-QANI 无线多功能三相用电安全产品测试窗口";
    }
    void loadAndModes()
    {
        QFETCH(QString, panel);
        QFETCH(QString, caption);
        // Set before construction, so Text1 shows 380 as soon as the panel loads.
        M1().Voltage = 380;
        auto *p = new SafetyMonitorPanel(*SafetyMonitorDescription::find(panel));
        QCOMPARE(p->windowTitle(), caption);
        QVERIFY(p->Option2->isChecked() && p->Timer1->isEnabled());
        QCOMPARE(p->Label20->text(), QString("0:00:00"));
        QCOMPARE(p->Text1->text(), QString("380"));
        QCOMPARE(p->Text3.value(0)->text(), panel == "DQAGA" ? QString("10001.99") : QString());
        QCOMPARE(p->TxtP.size(), panel == "DQAGA" ? 27 : 36);
        // Calibration controls stay disabled until debug mode is chosen.
        const QStringList calibration = {"comi", "comzbzj", "Comfzjz", "FraOrder", "ComPT0", "ComPTALL_1"};
        for (const QString &n : calibration)
            QVERIFY2(!p->control(n)->isEnabled(), qPrintable(n));
        QCOMPARE(button(p, "ComPT3_1")->text(), QString("4路温度额定"));
        // Command5 is enabled on DQAGA only, which is why flagButtonsOnClosedPort leaves it out
        // for DQANI.
        QCOMPARE(p->Command5->isEnabled(), panel == "DQAGA");

        // Option1 stops the timer and enables the calibrations, but neither single-channel
        // correction (Comfzjz) nor the automatic data check box.
        p->Option1->click();
        QVERIFY(!p->Timer1->isEnabled());
        for (const QString &n : QStringList{"comi", "comzbzj", "FraOrder", "ComPT0", "ComPTALL_1"})
            QVERIFY2(p->control(n)->isEnabled(), qPrintable(n));
        QVERIFY(!p->Comfzjz->isEnabled());
        QVERIFY(!p->CheAutodata->isEnabled());
        // A channel button enables "单路校正" and nothing else.
        button(p, "Com6F")->click();
        QVERIFY(p->Comfzjz->isEnabled());
        QCOMPARE(p->checkoutsendtxt->text(), QString("6F"));

        // Leaving debug mode disables Comfzjz again; with the automatic data check ticked,
        // choosing Option1 is refused and Option2 and the timer stay on.
        p->Option2->click();
        QVERIFY(!p->Comfzjz->isEnabled());
        p->CheAutodata->setChecked(true);
        p->Option1->click();
        QVERIFY(p->Option2->isChecked() && p->Timer1->isEnabled());
        QCOMPARE(fx->dialogs->lastText(), QString("请先停止'自动检验数据'再进行调试！"));
    }

    void decoding_data()
    {
        QTest::addColumn<QString>("panel");
        QTest::addColumn<QString>("model");
        // regs holds register and value pairs; the test sets each pair in the simulator before the
        // panel is opened.
        QTest::addColumn<QList<int>>("regs");
        QTest::addColumn<QStringList>("boxes"); // "T3 6" or "P 3"
        QTest::addColumn<QStringList>("texts");
        // Register 6's 0xFF38 is -200; register 7's 0x80C8 is read as two's complement, -32568,
        // shown -4071.0000, while register 27 with the same bits is read as sign and magnitude,
        // -200, shown -25.0000 like register 6.
        QTest::newRow("signed and magnitudes")
            << "DQAGA" << "QAGA14" << QList<int>{6, 0xFF38, 7, 0x80C8, 27, 0x80C8, 0, 0x8898, 9, 0x2710, 15, 5000}
            << QStringList{"T3 6", "T3 7", "P 3", "T3 0", "T3 9", "T3 15"}
            << QStringList{"-25.0000", "-4071.0000", "-25.0000", "55", "+1.0000", "50"};
        // 0xFF9C is -100 and shows -10, 0x00FA is 250 and shows 25; registers 16 and 17 make one
        // value with the high word's top bit left out, 0x8001 and 0 giving 65536, shown 65.5360;
        // 499 shows 49.9.
        QTest::newRow("temperatures, energies, wiring")
            << "DQAGA" << "QAGA14" << QList<int>{38, 0xFF9C, 39, 0x00FA, 16, 0x8001, 17, 0, 41, 0x1233, 42, 0x0001, 59, 499}
            << QStringList{"P 14", "P 15", "T3 16", "P 17", "P 18", "P 26"}
            << QStringList{"-10", "25", "65.5360", "三相三线", "错序", "49.9"};
        QTest::newRow("other wiring and order") << "DQAGA" << "QAGA14" << QList<int>{41, 0x0034, 42, 0}
                                                << QStringList{"P 17", "P 18"} << QStringList{"三相四线", "正序"};
        // With QAGAB4 the fourth temperature takes P 17 and the wiring moves to P 18, where 0x33
        // reads as three-phase three-wire; the P 17 label follows the model code.
        QTest::newRow("fourth temperature") << "DQAGA" << "QAGAB4" << QList<int>{41, 0xFF9C, 42, 0x33, 46, 1}
                                            << QStringList{"P 17", "P 18", "P 22"} << QStringList{"-10", "三相三线", "1"};
        // DQANI maps its inputs to other registers: 1234 in register 59 shows 1.234 and 250 in
        // register 68 shows 2.5.
        QTest::newRow("wireless energies and inputs")
            << "DQANI" << "QANI54" << QList<int>{16, 0x0036, 17, 0xEE80, 20, 0, 21, 1000, 42, 1, 43, 0x33, 59, 1234, 68, 250}
            << QStringList{"T3 16", "T3 18", "P 18", "P 19", "P 26", "P 35"}
            << QStringList{"1250.0000", "1.0000", "1", "三相三线", "1.234", "2.5"};
    }
    void decoding()
    {
        QFETCH(QString, panel);
        QFETCH(QString, model);
        QFETCH(QList<int>, regs);
        QFETCH(QStringList, boxes);
        QFETCH(QStringList, texts);
        M1().ModelCode = model;
        for (int k = 0; k + 1 < regs.size(); k += 2)
            fx->sim.setRegister(1, regs[k], std::uint16_t(regs[k + 1]));
        SafetyMonitorPanel *p = open(panel);
        p->Timer1->fire();
        // One tick sends exactly one read, and the two panels send different read frames.
        QCOMPARE(fx->requestsHex(),
                 QStringList{panel == "DQAGA" ? "01 03 00 00 00 3C 45 DB" : "01 03 00 00 00 45 84 39"});
        for (int i = 0; i < boxes.size(); ++i) {
            const QStringList b = boxes[i].split(' ');
            QLineEdit *e = (b[0] == "P" ? p->TxtP : p->Text3).value(b[1].toInt());
            QCOMPARE(e->text(), texts[i]);
        }
        // LabErr counts failed polls and Label16 counts ticks; after this single good tick they
        // read 0 and 1.
        QCOMPARE(p->LabErr->text(), QString("0"));
        QCOMPARE(p->Label16->text(), QString("1"));
        if (model == "QAGAB4")
            QCOMPARE(p->findChild<QLabel *>("LabP_17")->text(), QString("温度4:"));
        if (model == "QAGA14")
            QCOMPARE(p->findChild<QLabel *>("LabP_17")->text(), QString("接线:"));
    }

    void failedPoll()
    {
        SafetyMonitorPanel *p = open("DQAGA");
        // The first tick is good and stores 1000 as 1.0000; the next two fail, one with a short
        // reply of 124 bytes and one with a long reply, so 2000 never reaches the box.
        fx->sim.setRegisters(1, 16, {0, 1000});
        p->Timer1->fire();
        QCOMPARE(p->Text3.value(16)->text(), QString("1.0000"));
        fx->sim.setRegisters(1, 16, {0, 2000});
        fx->sim.setRegister(1, 0, 0);
        fx->sim.pushFault(sim::Fault::shortReply(124));
        p->Timer1->fire();
        QCOMPARE(p->Text4->toPlainText(), QString("Error! 通讯错误 "));
        fx->sim.pushFault(sim::Fault::longReply(1));
        p->Timer1->fire();
        // Three ticks with two failures: LabErr shows 2 and Label16 3.
        QCOMPARE(p->LabErr->text(), QString("2"));
        QCOMPARE(p->Label16->text(), QString("3"));
        QCOMPARE(p->Text3.value(16)->text(), QString("1.0000")); // only good replies are stored
        QCOMPARE(p->Text3.value(0)->text(), QString("0"));
    }

    // All four requests before one tick: served after the read in the order
    // range write, energy clear, relay 1, relay 2, each with its box.
    void deferredOrder()
    {
        SafetyMonitorPanel *p = open("DQAGA");
        // Three clicks of Command4 still send one energy clear: a request is kept as a flag, not
        // counted.
        for (int k = 0; k < 3; ++k)
            p->Command4->click();
        // Command10 is clicked before Command8, yet relay 1 is served first.
        p->Command10->click();
        p->Command8->click();
        p->Command5->click();
        // Clicks only set requests; nothing goes out until the tick.
        QVERIFY(fx->sim.requests().isEmpty());
        // Neither this text nor aa survives: the energy clear's dump starts the box anew.
        p->setDebugText("earlier ");
        p->aa = " 11";
        p->Timer1->fire();
        const QStringList sent = fx->requestsHex();
        QCOMPARE(sent.size(), 5);
        QCOMPARE(sent.at(0), QString("01 03 00 00 00 3C 45 DB"));
        // The range write carries the selected 250 and 5 as 00 FA and 00 05.
        QCOMPARE(sent.at(1), QString("01 10 00 53 00 02 04 00 FA 00 05 56 B4"));
        QCOMPARE(sent.at(2), hexSpaced(rawFrame(hexBytes("01 10 00 10 00 08 10" + QString(" 00").repeated(16)))));
        QCOMPARE(sent.at(3), QString("01 06 01 30 FF 00 C9 C9"));
        QCOMPARE(sent.at(4), QString("01 06 01 31 FF 00 98 09"));
        QCOMPARE(fx->dialogs->texts(), (QStringList{"模块配置成功!", "电量清零成功!"}));
        // Each confirmed relay write flips its button from the close label to the open one.
        QCOMPARE(p->Command8->text(), QString("继电器1分"));
        QCOMPARE(p->Command10->text(), QString("继电器2分"));
        // The energy clear's dump, then both relay dumps.
        QCOMPARE(p->Text4->toPlainText(),
                 QString(" 01 10 00 10 00 08 C0 0A 01 06 01 30 FF 00 C9 C9 01 06 01 31 FF 00 98 09"));

        // Next tick: nothing more is sent; relay 1 opens on its own request.
        fx->sim.clearLog();
        // value(1) skips the read that every tick sends first.
        p->Command8->click();
        p->Timer1->fire();
        QCOMPARE(fx->requestsHex().value(1), QString("01 06 01 30 00 00 88 39"));
        QCOMPARE(p->Command8->text(), QString("继电器1合"));
    }

    // The range write adds only its own reply to the box.
    void rangeWriteDump()
    {
        SafetyMonitorPanel *p = open("DQAGA");
        p->Command5->click();
        p->Timer1->fire();
        fx->sim.clearLog();
        p->setDebugText("before");
        // "before" stays and aa is not used, unlike the energy clear, which starts the box anew.
        p->aa = " 99 99";
        p->Text1->setText("400");
        p->Command5->click();
        p->Timer1->setEnabled(false);
        p->Timer1->fire();
        QCOMPARE(p->Text4->toPlainText(), "before" + hexDump(rawFrame(hexBytes("01 10 00 53 00 02")), DumpBlank::Before));
        // A confirmed range write stores the new voltage range in M1().
        QCOMPARE(M1().Voltage, std::uint16_t(400));

        // 65536 is one past the largest 16-bit value, so the click refuses it and M1() keeps 400.
        p->Text1->setText("65536");
        p->Command5->click();
        // Refused at the click: no request is kept for the tick.
        QCOMPARE(fx->dialogs->lastText(), QString("数据超范围，应小于65536!"));
        QVERIFY(!p->requested("CMD5"));
        fx->sim.clearLog();
        p->Timer1->fire();
        // Only the read goes out on the next tick.
        QCOMPARE(fx->requestsHex().size(), 1);
        QCOMPARE(fx->dialogs->lastText(), QString("数据超范围，应小于65536!"));
        QCOMPARE(M1().Voltage, std::uint16_t(400));
    }

    void relayFailure()
    {
        SafetyMonitorPanel *p = open("DQAGA");
        p->Command8->click();
        // The first fault, a zero delay, meets the read, and the silence meets the relay write;
        // the shorter time scale cuts the wait for the missing reply.
        fx->sim.pushFault(sim::Fault::delay(0));
        fx->sim.pushFault(sim::Fault::silence());
        Bus::instance().setTimeScale(0.1);
        p->Timer1->fire();
        QCOMPARE(p->Text4->toPlainText(), QString("失败"));
        QCOMPARE(p->Command8->text(), QString("继电器1合")); // not confirmed: unchanged
    }

    void requestInDebugModeWaits()
    {
        // In debug mode a relay click only sets the cmd8 flag; going back to Option2 restarts
        // Timer1, so it is stopped again and fired by hand, and the kept request follows the read.
        SafetyMonitorPanel *p = open("DQAGA", true);
        p->Command8->click();
        QVERIFY(fx->sim.requests().isEmpty());
        QVERIFY(p->requested("cmd8"));
        p->Option2->click();
        p->Timer1->setEnabled(false);
        p->Timer1->fire();
        QCOMPARE(fx->requestsHex().value(1), QString("01 06 01 30 FF 00 C9 C9"));
    }

    // --- calibrations ---

    void allRated()
    {
        // DQANI in debug mode; the scripted dialog's default answer confirms the prompt, and the
        // simulator replies with the 80 bytes 01 to 50 hex.
        SafetyMonitorPanel *p = open("DQANI", true);
        p->comzbzj->click();
        QCOMPARE(fx->requestsHex(), QStringList{"01 CE AA 55 AA B8 27"});
        QCOMPARE(fx->dialogs->lastText(), QString("你确定要校准额定值吗？按ENTER确认"));
        QString dump;
        for (int k = 1; k <= 80; ++k)
            dump += QString(" %1").arg(k, 2, 16, QChar('0')).toUpper();
        QCOMPARE(p->Text4->toPlainText(), " 170 55 AA =>" + dump);
        // Labfhzj adds up the reply bytes: 80 after one calibration, 160 after two.
        QCOMPARE(p->Labfhzj->text(), QString("80"));
        p->comzbzj->click();
        QCOMPARE(p->Labfhzj->text(), QString("160"));

        fx->sim.clearLog();
        // A Cancel answer sends nothing and leaves the box as it was.
        fx->dialogs->answers = {Dialogs::Answer::Cancel};
        p->setDebugText("kept");
        p->comzbzj->click();
        QVERIFY(fx->sim.requests().isEmpty());
        QCOMPARE(p->Text4->toPlainText(), QString("kept"));

        Bus::instance().setTimeScale(0.01); // the 30 s limit of a short reply
        // Neither 79 nor 81 bytes is the 80 the command waits for, so the box keeps only the echo
        // and Labfhzj stays at 160.
        for (int n : {79, 81}) {
            fx->sim.setCeHandler(1, [n](const QByteArray &) { return QByteArray(n, '\x01'); }, true);
            p->comzbzj->click();
            QCOMPARE(p->Text4->toPlainText(), QString(" 170 55 AA =>"));
            QCOMPARE(p->Labfhzj->text(), QString("160"));
        }
    }

    void temperatureAndZeroSequence_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("frame");
        QTest::addColumn<QString>("text");
        // Each button sends its own code after AA 55: ComPT2 0x40, ComPT0 0x20, ComPTALL 0x00,
        // ComPT3_1 0x5F, ComPTALL_1 0x01; ComPTALL and ComPTALL_1 show three reply bytes, the
        // others one.
        QTest::newRow("ComPT2 at 5") << "5" << "ComPT2" << "05 CE AA 55 40 C8 68" << " 5 AA 55 20 =>01 ";
        QTest::newRow("ComPT0") << "1" << "ComPT0" << hexSpaced(safetyCalibrationFrame(1, 0x20)) << " 1 AA 55 20 =>01 ";
        QTest::newRow("ComPTALL") << "1" << "ComPTALL" << hexSpaced(safetyCalibrationFrame(1, 0x00))
                                  << " 1 AA 55 20 =>01 02 03 ";
        QTest::newRow("ComPT3_1") << "1" << "ComPT3_1" << hexSpaced(safetyCalibrationFrame(1, 0x5F)) << " 1 AA 55 20 =>01 ";
        QTest::newRow("ComPTALL_1") << "1" << "ComPTALL_1" << hexSpaced(safetyCalibrationFrame(1, 0x01))
                                    << " 1 AA 55 21 =>01 02 03 ";
        QString zs;
        for (int k = 1; k <= 24; ++k)
            zs += QString("%1 ").arg(k, 2, 16, QChar('0')).toUpper();
        // The zero-sequence command shows all 24 reply bytes, 01 to 18 hex.
        QTest::newRow("comi") << "1" << "comi" << "01 CE AA 55 55 F8 67" << " 170 55 55 =>" + zs;
    }
    void temperatureAndZeroSequence()
    {
        QFETCH(QString, address);
        QFETCH(QString, button);
        QFETCH(QString, frame);
        QFETCH(QString, text);
        // The row's address gets its own simulated monitor and becomes M1()'s address, so the
        // frame starts with it: 5 gives 05.
        sim::addSafetyMonitor(fx->sim, address.toInt());
        M1().modAddress = address;
        SafetyMonitorPanel *p = open("DQAGA", true);
        this->button(p, button)->click();
        QCOMPARE(fx->requestsHex(), QStringList{frame});
        QCOMPARE(p->Text4->toPlainText(), text);
    }

    void gainThroughSharedKit()
    {
        SafetyMonitorPanel *p = open("DQAGA", true);
        // Com6C then Com40 fill the send box; Comfzjz sends them after 01 CE 1A with a 00, and the
        // box shows the dump of the first four bytes.
        button(p, "Com6C")->click();
        button(p, "Com40")->click();
        p->Comfzjz->click();
        QCOMPARE(fx->requestsHex(), QStringList{"01 CE 1A 6C 40 00 9E DF"});
        QCOMPARE(p->Text4->toPlainText(), hexDump(rawFrame(hexBytes("01 CE 1A 6C")), DumpBlank::Before));
        // ComN disables single-channel correction again.
        button(p, "ComN")->click();
        QVERIFY(!p->Comfzjz->isEnabled());
    }

    // A reply of one byte: the temperature commands and the gain command
    // take it as a reply; the zero-sequence command stops below two bytes and
    // the all-rated one below its 80, keeping only their echoes.
    void oneByteReply_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("text");  // Text4 afterwards
        QTest::addColumn<QString>("count"); // Labfhzj afterwards ("3" before)
        QTest::addColumn<int>("limitMs");   // the command's time limit
        // Temperature commands wait 3 s, zero-sequence 10 s, all-rated 30 s and gain 0.5 s; the
        // zero-sequence and all-rated rows keep Labfhzj at its preset 3, the others set it to 1.
        QTest::newRow("1路温度零点") << "ComPT0" << " 1 AA 55 20 =>01 " << "1" << 3000;
        QTest::newRow("全部温度零点") << "ComPTALL" << " 1 AA 55 20 =>01 " << "1" << 3000;
        QTest::newRow("全部温度校正") << "ComPTALL_1" << " 1 AA 55 21 =>01 " << "1" << 3000;
        QTest::newRow("零序电流校正") << "comi" << " 170 55 55 =>" << "3" << 10000;
        QTest::newRow("额定值校正") << "comzbzj" << " 170 55 AA =>" << "3" << 30000;
        QTest::newRow("单路校正") << "Comfzjz" << " 01" << "1" << 500;
    }
    void oneByteReply()
    {
        QFETCH(QString, button);
        QFETCH(QString, text);
        QFETCH(QString, count);
        QFETCH(int, limitMs);
        for (const char *panel : {"DQAGA", "DQANI"}) {
            SafetyMonitorPanel *p = open(panel, true);
            // The send box and Comfzjz are set by hand so the gain row needs no channel clicks.
            p->checkoutsendtxt->setText("6C4000");
            p->Comfzjz->setEnabled(true);
            p->Labfhzj->setText("3");
            fx->clickAgainstOneByteReply(this->button(p, button), limitMs);
            QCOMPARE(fx->sim.requests().size(), 1);
            QCOMPARE(p->Text4->toPlainText(), text);
            QCOMPARE(p->Labfhzj->text(), count);
            p->close();
            test::closePanels();
            // The next panel's exchange waits for the bus's rest after a failed one.
            QVERIFY(QTest::qWaitFor([] { return !Bus::instance().guarding(); }, 60000));
        }
    }

    // A calibration clicked while another waits runs after it.
    void secondCalibrationWaitsForFirst()
    {
        SafetyMonitorPanel *p = open("DQAGA", true);
        fx->sim.pushFault(sim::Fault::silence()); // the zero-sequence command waits for its limit
        Bus::instance().setTimeScale(0.05);
        int waiting = -1;
        // The helper object lets the handler disconnect itself after the first write, so later
        // writes do not click again.
        auto *once = new QObject(p);
        connect(&Bus::instance(), &Bus::wrote, once, [&, once] {
            once->deleteLater();
            QObject::disconnect(&Bus::instance(), &Bus::wrote, once, nullptr);
            // Queued, the click runs inside comi's wait for its reply, so one command is pending
            // then, and comi->click() returns only after both exchanges.
            QMetaObject::invokeMethod(p, [&] {
                button(p, "ComPT1")->click();
                waiting = p->pendingCommands();
                Bus::instance().setTimeScale(1); // the second command waits as in the program
            }, Qt::QueuedConnection);
        });
        p->comi->click();
        QCOMPARE(waiting, 1);
        QCOMPARE(fx->requestsHex(), (QStringList{"01 CE AA 55 55 F8 67", hexSpaced(safetyCalibrationFrame(1, 0x30))}));
        // ComPT1 sends code 0x30, and the box ends holding only its echo and reply.
        QCOMPARE(p->Text4->toPlainText(), QString(" 1 AA 55 20 =>01 "));
    }

    // Debug mode chosen while the tick waits for its read: the tick still
    // serves the requests made before it, as every tick does, and no
    // further tick comes.
    void debugChosenDuringTickServesRequests()
    {
        SafetyMonitorPanel *p = open("DQAGA");
        p->Command4->click();
        p->Command8->click();
        fx->sim.pushFault(sim::Fault::silence());
        // As above, the queued Option1 click lands while the tick waits on the silent read.
        auto *once = new QObject(p);
        connect(&Bus::instance(), &Bus::wrote, once, [&, once] {
            once->deleteLater();
            QObject::disconnect(&Bus::instance(), &Bus::wrote, once, nullptr);
            QMetaObject::invokeMethod(p, [&] { p->Option1->click(); }, Qt::QueuedConnection);
        });
        p->Timer1->fire();
        const QStringList sent = fx->requestsHex();
        // Read, energy clear, relay 1: both flags are cleared and Label16 counts the one tick.
        QCOMPARE(sent.size(), 3);
        QVERIFY(sent.at(1).startsWith("01 10 00 10 00 08 10"));
        QCOMPARE(sent.at(2), QString("01 06 01 30 FF 00 C9 C9"));
        QVERIFY(!p->requested("CMD4") && !p->requested("cmd8"));
        QCOMPARE(p->Label16->text(), QString("1"));
        QVERIFY(p->Option1->isChecked());
        QVERIFY(!p->Timer1->isEnabled()); // the energy clear gave the poll back as debug mode has it
    }

    // Every button that only asks the next tick for its command refuses on a
    // closed port at the click: the closed-port text, and no request is
    // kept for a later tick.
    void flagButtonsOnClosedPort_data()
    {
        QTest::addColumn<QString>("panel");
        QTest::addColumn<QString>("button");
        for (const char *panel : {"DQAGA", "DQANI"})
            for (const char *b : {"Command4", "Command5", "Command8", "Command10"})
                if (QString(panel) != "DQANI" || QString(b) != "Command5") // disabled on DQANI
                    QTest::newRow(qPrintable(QString("%1 %2").arg(panel, b))) << panel << b;
        // DQAFYT is another three-phase panel, created the same way by name.
        QTest::newRow("DQAFYT Command10") << "DQAFYT" << "Command10";
    }
    void flagButtonsOnClosedPort()
    {
        QFETCH(QString, panel);
        QFETCH(QString, button);
        // Created through PanelRegistry, so any registered panel name works here; QPointer turns
        // null if the panel is deleted.
        QPointer<PanelBase> p = qobject_cast<PanelBase *>(PanelRegistry::instance().create(panel));
        QVERIFY(p);
        p->Timer1->setEnabled(false);
        Bus::instance().port().setPortOpen(false);
        auto *b = this->button(p, button);
        // The button stays enabled with the port closed; the refusal comes only on click.
        QVERIFY(b->isEnabled());
        b->click();
        QCOMPARE(p->debugText(), QString("串口未打开，命令未发送！"));
        QVERIFY(fx->dialogs->shown.isEmpty());
        // Open again: the next tick sends its reads only.
        QVERIFY(Bus::instance().port().setPortOpen(true));
        fx->sim.clearLog();
        p->Timer1->fire();
        const QStringList sent = fx->requestsHex();
        // Every request of this tick starts 01 03, the read frames, so no refused request was
        // kept.
        QVERIFY(!sent.isEmpty());
        for (const QString &r : sent)
            QVERIFY2(r.startsWith("01 03"), qPrintable(r));
    }

    // --- DQANI's port button ---

    void portToggle()
    {
        SafetyMonitorPanel *p = open("DQANI");
        p->Timer1->setEnabled(true);
        // Command7 closes the port and puts the panel in debug mode: both timers stop, Option1 is
        // checked, Option2 disabled and the calibrations enabled.
        p->Command7->click();
        QVERIFY(!Bus::instance().port().portOpen());
        QVERIFY(!p->Timer1->isEnabled() && !p->Timer2->isEnabled());
        QVERIFY(p->Option1->isChecked());
        QVERIFY(!p->Option2->isEnabled());
        QVERIFY(p->comzbzj->isEnabled());
        QCOMPARE(p->Command7->text(), QString("打开串口"));
        // A calibration on the closed port sends nothing and says so.
        button(p, "ComPT0")->click();
        QCOMPARE(p->Text4->toPlainText(), QString("串口未打开，命令未发送！"));

        // A second click reopens the port and undoes each of these.
        p->Command7->click();
        QVERIFY(Bus::instance().port().portOpen());
        QVERIFY(p->Option2->isChecked() && p->Option2->isEnabled());
        QVERIFY(p->Timer1->isEnabled());
        QVERIFY(!p->comzbzj->isEnabled());
        QCOMPARE(p->Command7->text(), QString("关闭串口"));

        // With the automatic data check ticked the port stays open and polled.
        p->CheAutodata->setChecked(true);
        p->Command7->click();
        QVERIFY(Bus::instance().port().portOpen());
        QVERIFY(p->Timer1->isEnabled());
        QVERIFY(p->Option2->isChecked());
        QCOMPARE(fx->dialogs->lastText(), QString("请先停止'自动检验数据'再进行调试！"));
    }

    void opensFromMainWindow_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("panel");
        // Six model codes open DQAGA and QANI54 opens DQANI.
        for (const char *c : {"QAGAB4", "QAGAB1", "QAGA14", "QAFUB4", "QAFUB1", "QAFU14"})
            QTest::newRow(c) << c << "DQAGA";
        QTest::newRow("QANI54") << "QANI54" << "DQANI";
    }
    void opensFromMainWindow()
    {
        QFETCH(QString, code);
        QFETCH(QString, panel);
        // An empty string from the helper means the panel opened as expected.
        QCOMPARE(test::checkOpensFromMainWindow(code, panel), QString());
    }
};

QTEST_MAIN(TestSafetyMonitor)
#include "tst_safetymonitor.moc"
