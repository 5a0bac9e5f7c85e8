// The three-phase meter panels DQABU4, DQAFO, DQAFYT, DQABY3H and DQALO3
// against the module simulator: load state and modes, each panel's poll and
// decoding, failures and stored bytes, the setting writes, DQAFYT's four-read
// tick with the relay pulse and the alarm block, and opening from the main
// window.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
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
#include "bus/frame.h"
#include "bus/module1.h"
#include "panels/common/calkit.h"
#include "panels/common/panelregistry.h"
#include "panels/threephase/threephasepanel.h"
#include "shell/dispatch.h"
#include "shell/frmcomm.h"
#include "sim/threephasesim.h"
#include "support/collectorfixture.h"
#include "support/panelopen.h"
#include "support/shellfixture.h"
#include "support/simfixture.h"

namespace xw {
// Registers the five three-phase panel descriptions. initTestCase calls it once so that
// ThreePhaseDescription::find and the panel registry can resolve names such as "DQAFYT" in every
// test.
void registerThreePhasePanels();
}

using namespace xw;
using xw::threephase::ThreePhaseDescription;
using xw::threephase::ThreePhasePanel;

namespace {

// Both sides of a frame comparison go through the same spaced-hex form, so a failing QCOMPARE
// prints readable bytes instead of raw QByteArray contents.
QString frameHex(const QByteArray &f)
{
    return hexSpaced(f);
}

} // namespace

// Each test function runs against a fresh SimFixture built in init and dropped in cleanup.
// Simulator registers, queued faults, the request log and the dialog record therefore never carry
// over from one test to the next. Panels made with new are left to test::closePanels rather than
// deleted by the tests.
class TestThreePhase : public QObject {
    Q_OBJECT

    std::unique_ptr<test::SimFixture> fx;

    // A fresh panel, its poll timer stopped so the test fires each tick.
    ThreePhasePanel *open(const QString &name)
    {
        auto *p = new ThreePhasePanel(*ThreePhaseDescription::find(name));
        p->Timer1->setEnabled(false);
        // Clearing the log makes requestsHex() start with this panel's first frame, so the tests
        // can index a tick's requests from 0.
        fx->sim.clearLog();
        return p;
    }
    // Looks a child up by object name and returns null for a widget the panel does not build;
    // loadState relies on that to skip names a panel lacks.
    QWidget *named(QWidget *p, const QString &name) { return p->findChild<QWidget *>(name); }

private slots:
    void initTestCase()
    {
        test::prepareCollectorTests();
        registerThreePhasePanels();
    }

    void init()
    {
        fx = std::make_unique<test::SimFixture>();
        // If start() fails, the test is aborted with the fixture's own error text.
        QVERIFY2(fx->start(), qPrintable(fx->error()));
        fx->sim.addModule(1);
        // Module 1 is selected with 250 and 5, the voltage and current ranges that the decoding
        // rows below are worked against.
        fx->selectModule(1, 250, 5);
    }

    void cleanup()
    {
        test::closePanels();
        fx.reset();
    }

    // --- load and modes ---

    void loadState_data()
    {
        QTest::addColumn<QString>("panel");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("ranges");
        QTest::addColumn<int>("boxes");
        QTest::addColumn<bool>("switchable");
        QTest::newRow("DQABU4") << "DQABU4" << "QABU4产品测试窗口" << "250/5" << 26 << false;
        QTest::newRow("DQAFO") << "DQAFO" << "QAFO产品测试窗口" << "400/50" << 20 << false;
        QTest::newRow("DQAFYT") << "DQAFYT" << "QAFY产品测试窗口" << "250/5" << 24 << true;
        QTest::newRow("DQABY3H") << "DQABY3H" << "QABY3H 6路谐波型产品测试窗口" << "250/5" << 31 << true;
        QTest::newRow("DQALO3") << "DQALO3" << "QALO3产品测试窗口" << "250/5" << 22 << false;
    }
    void loadState()
    {
        QFETCH(QString, panel);
        QFETCH(QString, caption);
        QFETCH(QString, ranges);
        QFETCH(int, boxes);
        QFETCH(bool, switchable);
        // The shared module ranges are set before construction because the panel takes Text1 and
        // Text2 from them at load. DQAFO is the exception and shows 400/50 whatever the module
        // holds.
        M1().Voltage = 250;
        M1().Current = 5;
        auto *p = new ThreePhasePanel(*ThreePhaseDescription::find(panel));
        QCOMPARE(p->windowTitle(), caption);
        QCOMPARE(p->Text1->text() + "/" + p->Text2->text(), ranges);
        // Text3 is the list of value boxes, and its size differs per panel, from 20 on DQAFO to 31
        // on DQABY3H.
        QCOMPARE(p->Text3.size(), boxes);
        QVERIFY(p->Option2->isChecked());
        QVERIFY(p->Timer1->isEnabled());
        QCOMPARE(p->Timer1->interval(), 200);
        // Only DQAFYT and DQABY3H let the user change between read and debug mode; on the other
        // three both radio buttons are greyed.
        QCOMPARE(p->Option1->isEnabled(), switchable);
        QCOMPARE(p->Option2->isEnabled(), switchable);
        QCOMPARE(p->checkoutsendtxt->text(), QString("6C"));
        // Debug-only controls start disabled. The if skips names a panel does not have.
        for (const char *name : {"comi", "Comv", "Comfzjz", "comzbzj", "Command7", "ComPhaseAngle", "FraOrder"})
            if (QWidget *w = named(p, name))
                QVERIFY2(!w->isEnabled(), name);
        // DQAFO lays its boxes out differently: box 1 is hidden, the first caption is the AB line
        // voltage, Command8 is a reset button, and there is no range-write button at all.
        if (panel == "DQAFO") {
            QVERIFY(p->CheAutodata->isEnabled());
            QVERIFY(p->Text3.value(1)->isHidden());
            QCOMPARE(p->Label2.value(0)->text(), QString("AB相电压:"));
            QCOMPARE(p->Command8->text(), QString("复位"));
            QVERIFY(!p->Command5);
        }
        if (panel == "DQABU4") {
            // DQABU4 greys its first box and both hides and disables Command8.
            QVERIFY(!p->Text3.value(0)->isEnabled());
            QVERIFY(p->Command8->isHidden() && !p->Command8->isEnabled());
        }
        if (panel == "DQALO3")
            QVERIFY(!p->Command4);
        if (panel == "DQABY3H")
            QVERIFY(!p->Comv && !p->Check_Phase);
    }

    // Debug mode on the two switchable panels enables their own lists; the
    // three others keep read mode whatever is clicked.
    void debugMode_data()
    {
        QTest::addColumn<QString>("panel");
        QTest::addColumn<QStringList>("enabled");
        QTest::addColumn<QStringList>("disabled");
        QTest::newRow("DQAFYT") << "DQAFYT"
                                << QStringList{"Comv", "comi", "comzbzj", "Command7", "FraOrder", "ComPhaseAngle",
                                               "Command11"}
                                << QStringList{"Comfzjz", "CheAutodata"};
        QTest::newRow("DQABY3H") << "DQABY3H" << QStringList{"comzbzj", "FraOrder", "ComPhaseAngle"}
                                 << QStringList{"comi", "Command7", "Comfzjz", "CheAutodata"};
    }
    void debugMode()
    {
        QFETCH(QString, panel);
        QFETCH(QStringList, enabled);
        QFETCH(QStringList, disabled);
        auto *p = new ThreePhasePanel(*ThreePhaseDescription::find(panel));
        // Choosing debug mode stops the poll and enables only that panel's own list; the names in
        // the disabled list stay greyed even in debug mode.
        p->Option1->click();
        QVERIFY(!p->Timer1->isEnabled());
        for (const QString &n : enabled)
            QVERIFY2(named(p, n)->isEnabled(), qPrintable(n));
        for (const QString &n : disabled)
            QVERIFY2(!named(p, n)->isEnabled(), qPrintable(n));
        // Back in read mode the poll restarts, the debug list greys again, and the automatic data
        // check becomes available.
        p->Option2->click();
        QVERIFY(p->Timer1->isEnabled());
        for (const QString &n : enabled)
            QVERIFY2(!named(p, n)->isEnabled(), qPrintable(n));
        QVERIFY(p->CheAutodata->isEnabled());

        // The automatic data check ticked: debug mode is refused.
        p->CheAutodata->setChecked(true);
        p->Option1->click();
        // The refusal leaves Option2 checked and the poll running, and a notice titled "提示！"
        // explains why.
        QVERIFY(p->Option2->isChecked());
        QVERIFY(p->Timer1->isEnabled());
        QCOMPARE(fx->dialogs->lastText(), QString("请先停止'自动检验数据'再进行调试！"));
        QCOMPARE(fx->dialogs->shown.last().title, QString("提示！"));
    }

    void readOnlyPanelsStayInReadMode()
    {
        for (const char *name : {"DQABU4", "DQAFO", "DQALO3"}) {
            auto *p = new ThreePhasePanel(*ThreePhaseDescription::find(name));
            p->Option1->click(); // greyed: nothing happens
            QVERIFY2(p->Option2->isChecked(), name);
            QVERIFY2(p->Timer1->isEnabled(), name);
            QVERIFY(!p->comzbzj->isEnabled());
            p->close();
        }
    }

    // --- the poll ---

    void decoding_data()
    {
        QTest::addColumn<QString>("panel");
        QTest::addColumn<QString>("request");
        QTest::addColumn<QList<int>>("regs");   // register, value pairs
        QTest::addColumn<QList<int>>("boxes");
        QTest::addColumn<QStringList>("texts");
        // The request is Modbus function 03 reading 0x24 = 36 registers from 0. Magnitudes scale
        // as raw × range / 10000: 0x2710 (10000) shows 250 and 0x7FFF (32767) shows 819.175
        // against 250, and 0x1388 (5000) shows 2.5 against the current range 5. Frequency register
        // 6 at 0x1387 (4999) shows 49.99, which is raw / 100.
        QTest::newRow("DQABU4 magnitudes and frequency")
            << "DQABU4" << "01 03 00 00 00 24 45 D1"
            << QList<int>{0, 0x2710, 1, 0x8FA0, 2, 0x7FFF, 3, 0x1388, 6, 0x1387}
            << QList<int>{0, 1, 2, 3, 6} << QStringList{"250", "100", "819.175", "2.5", "49.99"};
        // Signed powers read the register as 16-bit two's complement at 250 × 5 / 10000 = 0.125
        // per count: 0x2710 gives +1250, 0xFFFF (-1) gives -0.1250 and 0x8000 (-32768) gives
        // -4096. Register 10 at 0xD8F0 (-10000) shows -1.0000, so that box scales by 1/10000.
        // Register 13 carries a factor 3 (+3750), and register 24 lands in box 20.
        QTest::newRow("DQABU4 signed values")
            << "DQABU4" << "01 03 00 00 00 24 45 D1"
            << QList<int>{7, 0x2710, 8, 0xFFFF, 9, 0x8000, 10, 0xD8F0, 11, 0, 13, 0x2710, 24, 0x2710}
            << QList<int>{7, 8, 9, 10, 11, 13, 20}
            << QStringList{"+1250.0000", "-0.1250", "-4096.0000", "-1.0000", "+0.0000", "+3750.0000", "+1250.0000"};
        // Energies are 32-bit, high word first, scaled by 250 × 5 / 3600000: 0x00000E10 (3600)
        // gives 1.2500 and 0x00010000 (65536) gives 22.7556. Registers 20–21 at 0x80010000 also
        // show 22.7556, so the high word's top bit does not enter the value. Registers 30–31 fill
        // box 23.
        QTest::newRow("DQABU4 energies")
            << "DQABU4" << "01 03 00 00 00 24 45 D1"
            << QList<int>{16, 0, 17, 0x0E10, 18, 1, 19, 0, 20, 0x8001, 21, 0, 30, 0, 31, 0x0E10}
            << QList<int>{16, 17, 18, 19, 23} << QStringList{"1.2500", "22.7556", "22.7556", "0.0000", "1.2500"};
        // DQAFO reads 0x18 = 24 registers and works against its own 400 and 50. The total 10000
        // gives 400 × 50 = +20000 with no factor 3, and 3600 energy counts give 3600 × 20000 /
        // 3600000 = 20.0000.
        QTest::newRow("DQAFO totals without factor 3")
            << "DQAFO" << "01 03 00 00 00 18 45 C0"
            << QList<int>{12, 0x2710, 15, 0x1388, 1, 0x2710, 16, 0, 17, 0x0E10}
            << QList<int>{12, 15, 1, 16} << QStringList{"+20000.0000", "50", "400", "20.0000"};
        // DQAFYT reads the same 24 registers against 250/5 but triples the totals: 10000 gives 3 ×
        // 1250 = +3750 and -1 gives -0.3750. Register 9 at 0x1B9F (7071) shows +0.7071.
        QTest::newRow("DQAFYT totals with factor 3")
            << "DQAFYT" << "01 03 00 00 00 18 45 C0" << QList<int>{12, 0x2710, 13, 0xFFFF, 9, 0x1B9F}
            << QList<int>{12, 13, 9} << QStringList{"+3750.0000", "-0.3750", "+0.7071"};
        // DQABY3H reads 0x26 = 38 registers and reports frequency per phase in registers 6 and 8.
        // Its energies ignore the ranges and divide by 1000, so 0x03E8 gives 1.0000 and 0x07D0
        // gives 2.0000. Registers 29 and 32–33 map to boxes 25 and 28.
        QTest::newRow("DQABY3H per-phase frequency, energies without ranges")
            << "DQABY3H" << "01 03 00 00 00 26 C4 10"
            << QList<int>{6, 0x1388, 8, 0x1387, 15, 0x2710, 18, 0, 19, 0x03E8, 29, 0x2710, 32, 0, 33, 0x07D0}
            << QList<int>{6, 8, 15, 18, 25, 28} << QStringList{"50", "49.99", "+3750.0000", "1.0000", "+1250.0000", "2.0000"};
        // DQALO3 reads 0x16 = 22 registers. Register 9 at -1 shows -0.0250, one signed count of
        // 250 / 10000, while 10000 in registers 12 and 21 shows +5.0000 and +1.0000.
        QTest::newRow("DQALO3 channels")
            << "DQALO3" << "01 03 00 00 00 16 C4 04"
            << QList<int>{0, 0x2710, 9, 0xFFFF, 12, 0x2710, 18, 0x1388, 21, 0x2710}
            << QList<int>{0, 9, 12, 18, 21} << QStringList{"250", "-0.0250", "+5.0000", "50", "+1.0000"};
    }
    void decoding()
    {
        QFETCH(QString, panel);
        QFETCH(QString, request);
        QFETCH(QList<int>, regs);
        QFETCH(QList<int>, boxes);
        QFETCH(QStringList, texts);
        // Registers are loaded in pairs before the panel opens; the k + 1 < size test drops an odd
        // trailing entry.
        for (int k = 0; k + 1 < regs.size(); k += 2)
            fx->sim.setRegister(1, regs[k], std::uint16_t(regs[k + 1]));
        ThreePhasePanel *p = open(panel);
        p->Timer1->fire();
        QCOMPARE(fx->requestsHex().value(0), request);
        for (int i = 0; i < boxes.size(); ++i)
            QCOMPARE(p->Text3.value(boxes[i])->text(), texts[i]);
        // LabErr counts failed exchanges and Label16 counts ticks, two per tick on DQAFYT and one
        // on the others. Text4, the message area, stays empty when every exchange succeeded.
        QCOMPARE(p->LabErr->text(), QString("0"));
        QCOMPARE(p->Label16->text(), panel == "DQAFYT" ? QString("2") : QString("1"));
        QVERIFY(p->Text4->toPlainText().isEmpty());
    }

    // A short or a long reply: one failed exchange; the energies come from the
    // last good reply with the ranges as they are now; other boxes unchanged.
    // Before the first good reply the energy boxes stay as at opening.
    void failedPoll_data()
    {
        QTest::addColumn<int>("kind");
        // A good reply to 36 registers is 1 + 1 + 1 + 72 + 2 = 77 bytes (address, function, byte
        // count, data, CRC), so the first two rows are one byte short and one byte long.
        QTest::newRow("76 bytes") << int(sim::Fault::Short);
        QTest::newRow("78 bytes") << int(sim::Fault::Long);
        QTest::newRow("silence") << int(sim::Fault::Silence);
    }
    void failedPoll()
    {
        QFETCH(int, kind);
        ThreePhasePanel *p = open("DQABU4");
        sim::Fault f;
        f.kind = sim::Fault::Kind(kind);
        f.bytes = kind == sim::Fault::Short ? 76 : 1;
        fx->sim.setRegisters(1, 0, {0x2710});
        fx->sim.setRegisters(1, 16, {0, 0x0E10});
        fx->sim.pushFault(f);
        Bus::instance().setTimeScale(0.1);
        p->Timer1->fire();
        // A failed tick writes the error text and counts one failure, and Label16 still counts the
        // tick.
        QCOMPARE(p->Text4->toPlainText(), QString("Error! 通讯错误 "));
        QCOMPARE(p->LabErr->text(), QString("1"));
        QCOMPARE(p->Label16->text(), QString("1"));
        QCOMPARE(p->Text3.value(16)->text(), QString()); // nothing stored yet
        QCOMPARE(p->Text3.value(0)->text(), QString());

        // The second tick is good: box 0 shows 250, registers 16–17 (3600) give 1.2500, and this
        // reply's bytes are kept.
        p->Timer1->fire();
        QCOMPARE(p->Text3.value(0)->text(), QString("250"));
        QCOMPARE(p->Text3.value(16)->text(), QString("1.2500"));

        fx->sim.setRegisters(1, 0, {0x1388});
        fx->sim.setRegisters(1, 16, {0, 0x1C20});
        fx->sim.pushFault(f);
        // Between ticks the current range becomes 10 and the next reply fails, so the new register
        // values never arrive.
        p->Text2->setText("10");
        p->Timer1->fire();
        QCOMPARE(p->LabErr->text(), QString("2"));
        // Three ticks and two failures so far. Box 0 keeps the 250 from the good reply.
        QCOMPARE(p->Label16->text(), QString("3"));
        QCOMPARE(p->Text3.value(0)->text(), QString("250"));
        // The energy is rebuilt from the kept 3600 counts with the new range, 3600 × 250 × 10 /
        // 3600000 = 2.5000, not taken from the new 0x1C20.
        QCOMPARE(p->Text3.value(16)->text(), QString("2.5000")); // stored bytes, new range
    }

    // DQAFO with the check box ticked: the automatic data check writes the
    // boxes by its own layout (voltage A into Text3(1), current A into Text3(2)).
    void autoDataCheckOnDqafo()
    {
        ThreePhasePanel *p = open("DQAFO");
        // DQAFO opens with ComVolt at "0 " and the Fravolt group greyed until the box is ticked.
        QCOMPARE(p->ComVolt->currentText(), QString("0 "));
        QVERIFY(!p->Fravolt->isEnabled());
        p->CheAutodata->setChecked(true);
        QVERIFY(p->Fravolt->isEnabled());
        // Registers 0 and 1 both at 10000 show 400 in box 1 and 50 in box 2: under the check the
        // first two registers go to voltage and current against DQAFO's 400/50.
        fx->sim.setRegisters(1, 0, {0x2710, 0x2710});
        p->Timer1->fire();
        QCOMPARE(p->Text3.value(1)->text(), QString("400"));
        QCOMPARE(p->Text3.value(2)->text(), QString("50"));
        QCOMPARE(p->Label16->text(), QString("1"));
    }

    // --- setting writes ---

    void rangeWrite_data()
    {
        QTest::addColumn<int>("up");
        QTest::addColumn<QString>("frame");
        // Function 0x10 writes two registers, 0x00FA (250) then 0x0005 (5). UPProduct picks the
        // start register: 0x0053 when 0 and 0x00F3 when 1. startsWith leaves the check bytes out
        // of the comparison.
        QTest::newRow("UPProduct 0") << 0 << "01 10 00 53 00 02 04 00 FA 00 05";
        QTest::newRow("UPProduct 1") << 1 << "01 10 00 F3 00 02 04 00 FA 00 05";
    }
    void rangeWrite()
    {
        QFETCH(int, up);
        QFETCH(QString, frame);
        // The stored voltage starts at 100 so the success case proves the write copied 250 back
        // into M1().
        M1().UPProduct = up;
        M1().Voltage = 100;
        ThreePhasePanel *p = open("DQAFYT");
        p->Text1->setText("250");
        p->Text2->setText("5");
        p->Command5->click();
        QVERIFY(fx->requestsHex().value(0).startsWith(frame));
        QCOMPARE(fx->dialogs->lastText(), QString("模块配置成功!"));
        QCOMPARE(M1().Voltage, std::uint16_t(250));

        // No reply: failure, and the shared ranges stay as the module had them.
        fx->sim.pushFault(sim::Fault::silence());
        // With the silence queued, 300 must not reach the shared ranges.
        p->Text1->setText("300");
        p->Command5->click();
        QCOMPARE(fx->dialogs->lastText(), QString("模块配置失败!"));
        QCOMPARE(M1().Voltage, std::uint16_t(250));
    }

    void rangeWriteRefused_data()
    {
        QTest::addColumn<QString>("v");
        QTest::addColumn<QString>("text");
        // 65536 gets its own message, while negative and non-numeric input share the 0-to-65535
        // message. In every row nothing reaches the wire.
        QTest::newRow("65536") << "65536" << "数据超范围，应小于65536!";
        QTest::newRow("negative") << "-5" << "请输入0到65535之间的数值!";
        QTest::newRow("not a number") << "abc" << "请输入0到65535之间的数值!";
    }
    void rangeWriteRefused()
    {
        QFETCH(QString, v);
        QFETCH(QString, text);
        ThreePhasePanel *p = open("DQABU4");
        p->Text1->setText(v);
        p->Command5->click();
        QVERIFY(fx->sim.requests().isEmpty());
        QCOMPARE(fx->dialogs->lastText(), text);
    }

    // The energy clear stops the poll and puts it back as it found it: in
    // debug mode the poll stays stopped.
    void energyClear()
    {
        ThreePhasePanel *p = open("DQAFYT");
        // The timer is switched on again to stand for read mode, since open() stopped it.
        p->Timer1->setEnabled(true);
        p->Command4->click();
        // The clear writes 0x0000 to register 0x0080 with function 0x10. Text4 then shows the
        // address, function, start and count that a function-0x10 reply echoes, without spaces.
        QVERIFY(fx->requestsHex().value(0).startsWith("01 10 00 80 00 01 02 00 00"));
        QCOMPARE(p->Text4->toPlainText(), QString("011000800001"));
        QVERIFY(p->Timer1->isEnabled());

        // In debug mode the poll was already stopped, so after the clear it is left stopped.
        p->Option1->click();
        p->Command4->click();
        QVERIFY(!p->Timer1->isEnabled());
    }

    // A command on a closed port sends nothing and says so; the energy clear
    // and the reset open the port again afterwards, as they do after every
    // exchange, and give the poll back as they found it.
    void closedPortSendsNothing_data()
    {
        QTest::addColumn<QString>("panel");
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("reopens");
        QTest::newRow("DQAFO energy clear") << "DQAFO" << "Command4" << true;
        QTest::newRow("DQAFO reset") << "DQAFO" << "Command8" << true;
        QTest::newRow("DQABU4 energy clear") << "DQABU4" << "Command4" << true;
        QTest::newRow("DQAFYT energy clear") << "DQAFYT" << "Command4" << true;
        QTest::newRow("DQABU4 range write") << "DQABU4" << "Command5" << false;
        QTest::newRow("DQAFYT range write") << "DQAFYT" << "Command5" << false;
        QTest::newRow("DQAFYT alarm block") << "DQAFYT" << "Command8" << false;
    }
    void closedPortSendsNothing()
    {
        QFETCH(QString, panel);
        QFETCH(QString, button);
        QFETCH(bool, reopens);
        ThreePhasePanel *p = open(panel);
        // The poll runs so each row can check that the command gives it back running.
        p->Timer1->setEnabled(true);
        Bus::instance().port().setPortOpen(false);
        qobject_cast<QPushButton *>(named(p, button))->click();
        QCOMPARE(p->Text4->toPlainText(), QString("串口未打开，命令未发送！"));
        QVERIFY(fx->sim.requests().isEmpty());
        // The closed port is reported in Text4 only, never by a dialog.
        QVERIFY(fx->dialogs->shown.isEmpty());
        // Only the energy clear and the DQAFO reset open the port again; the range write and the
        // alarm block leave it closed.
        QCOMPARE(Bus::instance().port().portOpen(), reopens);
        QVERIFY(p->Timer1->isEnabled());
    }

    // DQAFYT: the port closed with its own button, then "电量清零": nothing
    // is sent, the port is open again and the button says so.
    void energyClearReopensPortButton()
    {
        ThreePhasePanel *p = open("DQAFYT");
        // Command11 is used in debug mode, and its caption follows the port's state: "打开串口" while
        // closed, "关闭串口" while open.
        p->Option1->click();
        p->Command11->click();
        QVERIFY(!Bus::instance().port().portOpen());
        QCOMPARE(p->Command11->text(), QString("打开串口"));
        p->Command4->click();
        QCOMPARE(p->Text4->toPlainText(), QString("串口未打开，命令未发送！"));
        QVERIFY(fx->sim.requests().isEmpty());
        QVERIFY(Bus::instance().port().portOpen());
        QCOMPARE(p->Command11->text(), QString("关闭串口"));
        QVERIFY(!p->Timer1->isEnabled()); // still debug mode
    }

    void resetOfDqafo()
    {
        // The module address string becomes the third byte of the reset frame, FE 00 05 here. With
        // the fixture's default address the same frame starts FE 00 01, as the click-during-poll
        // rows show.
        M1().modAddress = "5";
        ThreePhasePanel *p = open("DQAFO");
        p->Timer1->setEnabled(true);
        Bus::instance().setTimeScale(0.05); // no module answers this frame
        p->Command8->click();
        const QByteArray sent = fx->sim.requests().value(0);
        QCOMPARE(frameHex(sent), frameHex(rawFrame(test::hexBytes("FE 00 05 10 00 82 00 01 02 00 00"))));
        // After the unanswered reset Labfhzj shows 0.
        QCOMPARE(p->Labfhzj->text(), QString("0"));
        QVERIFY(p->Timer1->isEnabled());
    }

    // --- DQAFYT's own tick ---

    void relayAlarmTick()
    {
        // The model code decides Label25: for QAFY31 it is shown with "非网络版程序" after a tick, while
        // for QAFY34 it stays hidden.
        M1().ModelCode = "QAFY31";
        // After read 1 the tick sends read 2 (three registers from 31), read 3 (one from 47) and
        // read 4 (five from 300), in that order.
        fx->sim.setRegisters(1, 31, {0x2710, 0x1388, 0x8FA0});
        fx->sim.setRegister(1, 47, 0x01F4);
        fx->sim.setRegisters(1, 300, {2, 20, 90, 3, 0x8005});
        ThreePhasePanel *p = open("DQAFYT");
        QVERIFY(p->Label25->isHidden());
        p->Timer1->fire();
        QCOMPARE(fx->requestsHex(), (QStringList{"01 03 00 00 00 18 45 C0", frameHex(readHoldingFrame(1, 31, 3)),
                                                 frameHex(readHoldingFrame(1, 47, 1)),
                                                 frameHex(readHoldingFrame(1, 300, 5))}));
        // Registers 31 and 32 scale like the voltage, 10000 → 250 and 5000 → 125, and 0x8FA0 shows
        // 100. Register 47 at 0x01F4 (500) shows 50 in box 23, which is raw / 10.
        QCOMPARE(p->Text3.value(20)->text(), QString("250"));
        QCOMPARE(p->Text3.value(21)->text(), QString("125"));
        QCOMPARE(p->Text3.value(22)->text(), QString("100"));
        QCOMPARE(p->Text3.value(23)->text(), QString("50"));
        QStringList alarm;
        for (int k = 0; k < 5; ++k)
            alarm << p->Text7.value(k)->text();
        // The alarm block fills Text7 boxes 0–4 from registers 300–304, where 0x8005 shows as 5.
        QCOMPARE(alarm, (QStringList{"2", "20", "90", "3", "5"}));
        QCOMPARE(p->Label16->text(), QString("2"));
        QVERIFY(!p->Label25->isHidden());
        QCOMPARE(p->Label25->text(), QString("非网络版程序"));

        // A module that answers only read 1: nothing else changes, no error.
        fx->sim.setRegister(1, 47, 0x0100);
        fx->sim.pushFault(sim::Fault::delay(0));
        // Only read 1 gets an answer; the three silences fall on reads 2 to 4.
        for (int k = 0; k < 3; ++k)
            fx->sim.pushFault(sim::Fault::silence());
        Bus::instance().setTimeScale(0.05);
        p->Timer1->fire();
        // Register 47 now holds 256, but read 3 was not answered, so box 23 keeps 50. The silent
        // extra reads add nothing to LabErr, and Label16 still rises by two to 4.
        QCOMPARE(p->Text3.value(23)->text(), QString("50"));
        QCOMPARE(p->LabErr->text(), QString("0"));
        QCOMPARE(p->Label16->text(), QString("4"));
    }

    void networkVersionLabelHiddenForQafy34()
    {
        M1().ModelCode = "QAFY34";
        ThreePhasePanel *p = open("DQAFYT");
        p->Timer1->fire();
        QVERIFY(p->Label25->isHidden());
    }

    // With the check box ticked read 1 shows only the energies; the other reads go on.
    void autoCheckHoldsReadOneValues()
    {
        ThreePhasePanel *p = open("DQAFYT");
        p->CheAutodata->setChecked(true);
        fx->sim.setRegisters(1, 0, {0x2710});
        fx->sim.setRegisters(1, 16, {0, 0x0E10});
        fx->sim.setRegister(1, 31, 0x2710);
        p->Timer1->fire();
        // Box 0 stays empty although register 0 holds 10000. Registers 16–17 still give 1.2500,
        // and read 2 still fills box 20 with 250.
        QCOMPARE(p->Text3.value(0)->text(), QString());
        QCOMPARE(p->Text3.value(16)->text(), QString("1.2500"));
        QCOMPARE(p->Text3.value(20)->text(), QString("250"));
    }

    // The pulse is served after read 2; two clicks give one pulse; a click in
    // debug mode waits for read mode; 26892 sends 0xFF00.
    void relayPulse()
    {
        ThreePhasePanel *p = open("DQAFYT");
        // 26892 goes out as 0xFF00, while 20 in the second half goes out as its own value 0x0014.
        p->Txtmc->setText("26892");
        p->Command10->click();
        p->Command10->click();
        // Clicks only set a request, and nothing leaves before a tick.
        QVERIFY(fx->sim.requests().isEmpty());
        p->Timer1->fire();
        const QStringList sent = fx->requestsHex();
        // Four reads plus one pulse, with the pulse third, right after read 2. It is a function-06
        // write to register 0x0130, and Text4 shows the sent frame after a leading space.
        QCOMPARE(sent.size(), 5);
        QCOMPARE(sent.at(2), QString("01 06 01 30 FF 00 C9 C9"));
        QCOMPARE(p->Text4->toPlainText(), QString(" 01 06 01 30 FF 00 C9 C9"));
        QCOMPARE(p->Labfhzj->text(), QString("8"));
        QVERIFY(!p->pulseRequested());

        // In debug mode the click is kept as a request rather than sent.
        p->Option1->click();
        p->Txtmc->setText("20");
        p->Command10->click();
        QVERIFY(p->pulseRequested());
        p->Option2->click();
        // Back in read mode the timer is stopped again and the log cleared, so the next tick's
        // third request is the kept pulse.
        p->Timer1->setEnabled(false);
        fx->sim.clearLog();
        p->Timer1->fire();
        QCOMPARE(fx->requestsHex().value(2), QString("01 06 01 30 00 14 88 36"));
    }

    // A click during the pulse's own wait is kept for the next tick: the
    // request is cleared before the frame is sent.
    void pulseClickDuringItsWait()
    {
        ThreePhasePanel *p = open("DQAFYT");
        p->Command10->click();
        fx->sim.pushFault(sim::Fault::delay(0));
        fx->sim.pushFault(sim::Fault::delay(0));
        // Reads 1 and 2 are answered at once; the pulse's reply is held back so a click can land
        // in its wait.
        fx->sim.pushFault(sim::Fault::delay(150)); // the pulse
        bool clicked = false;
        // The handler clicks once, on the first function-0x06 frame written. The queued invocation
        // runs from the event loop during the pulse's wait rather than inside the wrote signal.
        connect(&Bus::instance(), &Bus::wrote, p, [&](const QByteArray &bytes) {
            if (!clicked && bytes.size() > 1 && std::uint8_t(bytes.at(1)) == 0x06) {
                clicked = true;
                QMetaObject::invokeMethod(p->Command10, "click", Qt::QueuedConnection);
            }
        });
        p->Timer1->fire();
        QVERIFY(clicked);
        // Read 3 and 4 followed, then the kept request was served at the end.
        const QStringList sent = fx->requestsHex();
        // Six requests: reads 1 and 2, the pulse, reads 3 and 4, then the second pulse from the
        // click kept during the wait.
        QCOMPARE(sent.size(), 6);
        QVERIFY(sent.at(5).startsWith("01 06 01 30"));
    }

    void refusedPulseAndBlock()
    {
        ThreePhasePanel *p = open("DQAFYT");
        p->Txtmc->setText("70000");
        p->Command10->click();
        // 70000 lies outside 0..65535, so no pulse is kept and a dialog says why.
        QVERIFY(!p->pulseRequested());
        QCOMPARE(fx->dialogs->lastText(), QString("脉冲值应为0到65535的整数！"));
        p->Text7.value(2)->setText("256");
        // Box 2 at 256 is over 255, which refuses the whole block; neither refusal sends anything.
        p->Command8->click();
        QCOMPARE(fx->dialogs->lastText(), QString("报警阀值2的值应为0到255的整数！"));
        QVERIFY(fx->sim.requests().isEmpty());
    }

    void alarmBlockWrite()
    {
        ThreePhasePanel *p = open("DQAFYT");
        // No tick has fired, so Text7 still holds its opening values, which go out as 1, 10, 80
        // and 1.
        p->Option1->click();
        p->Command8->click();
        const QStringList sent = fx->requestsHex();
        // One function-06 write per value to registers 0x012C–0x012F (300–303) in order. Text4
        // lists all four frames, and register 302 ends at 0x50 = 80.
        QCOMPARE(sent, (QStringList{"01 06 01 2C 00 01 88 3F", "01 06 01 2D 00 0A 98 38", "01 06 01 2E 00 50 E8 03",
                                    "01 06 01 2F 00 01 78 3F"}));
        QCOMPARE(p->Text4->toPlainText(),
                 QString(" 01 06 01 2C 00 01 88 3F 01 06 01 2D 00 0A 98 38 01 06 01 2E 00 50 E8 03 01 06 01 2F 00 01 78 3F"));
        QCOMPARE(fx->sim.reg(1, 302), std::uint16_t(80));
    }

    // --- one command at a time ---

    // A click on a setting button while the poll waits for its module is
    // kept: it waits for the tick (all of DQAFYT's reads) and then runs, so
    // its frames follow the tick's on the wire.
    void clickDuringPollRunsAfterIt_data()
    {
        QTest::addColumn<QString>("panel");
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("reads");       // requests of the tick
        QTest::addColumn<QStringList>("sent"); // the command's requests after them
        const QString clear = frameHex(rawFrame(test::hexBytes("01 10 00 80 00 01 02 00 00")));
        const QString range = "01 10 00 53 00 02 04 00 FA 00 05 56 B4";
        // Single-read panels put one request on the wire per tick, while DQAFYT puts four.
        QTest::newRow("DQABU4 电量清零") << "DQABU4" << "Command4" << 1 << QStringList{clear};
        QTest::newRow("DQABU4 量程写入") << "DQABU4" << "Command5" << 1 << QStringList{range};
        QTest::newRow("DQABY3H 电量清零") << "DQABY3H" << "Command4" << 1 << QStringList{clear};
        QTest::newRow("DQALO3 量程值写入") << "DQALO3" << "Command5" << 1 << QStringList{range};
        QTest::newRow("DQAFO 电量清零") << "DQAFO" << "Command4" << 1 << QStringList{clear};
        // With the default module address the DQAFO reset frame carries 01 as its third byte.
        QTest::newRow("DQAFO 复位") << "DQAFO" << "Command8" << 1
                                  << QStringList{frameHex(rawFrame(test::hexBytes("FE 00 01 10 00 82 00 01 02 00 00")))};
        QTest::newRow("DQAFYT 电量清零") << "DQAFYT" << "Command4" << 4 << QStringList{clear};
        QTest::newRow("DQAFYT 量程写入") << "DQAFYT" << "Command5" << 4 << QStringList{range};
        QTest::newRow("DQAFYT 参数设置") << "DQAFYT" << "Command8" << 4
                                     << QStringList{"01 06 01 2C 00 01 88 3F", "01 06 01 2D 00 0A 98 38",
                                                    "01 06 01 2E 00 50 E8 03", "01 06 01 2F 00 01 78 3F"};
    }
    void clickDuringPollRunsAfterIt()
    {
        QFETCH(QString, panel);
        QFETCH(QString, button);
        QFETCH(int, reads);
        QFETCH(QStringList, sent);
        // The meter's registers on module 1 let the tick's later reads get answers.
        sim::addThreePhaseMeter(fx->sim, 1);
        ThreePhasePanel *p = open(panel);
        // The module stays silent to the tick's first read: the click falls
        // into its wait, whatever the machine's speed.
        fx->sim.pushFault(sim::Fault::silence());
        int waiting = -1;
        bool sentDuringTick = true;
        // The once object is deleted and disconnected on the first write, so the handler runs only
        // for the tick's first frame; p owns it in case no frame is written.
        auto *once = new QObject(p);
        connect(&Bus::instance(), &Bus::wrote, once, [&, once] {
            once->deleteLater();
            QObject::disconnect(&Bus::instance(), &Bus::wrote, once, nullptr);
            // Queued, the click runs from the event loop while the first read waits. The lambda
            // records the queued-command count and whether anything beyond the first request went
            // out.
            QMetaObject::invokeMethod(p, [&] {
                qobject_cast<QPushButton *>(named(p, button))->click();
                waiting = p->pendingCommands();
                sentDuringTick = fx->sim.requests().size() > 1;
            }, Qt::QueuedConnection);
        });
        p->Timer1->fire();
        // At click time exactly one command was queued and nothing else was sent. After the tick
        // the queue is empty and the command's frames follow all of the tick's requests.
        QCOMPARE(waiting, 1);
        QVERIFY(!sentDuringTick);
        QCOMPARE(p->pendingCommands(), 0);
        const QStringList wire = fx->requestsHex();
        QCOMPARE(wire.size(), reads + sent.size());
        QVERIFY2(wire.first().startsWith("01 03 00 00"), qPrintable(wire.first()));
        QCOMPARE(wire.mid(reads), sent);
    }

    // DQAFYT: debug mode chosen while a read of the tick waits. No further
    // read goes out, but the tick still counts twice and sends the pulse
    // that was asked for (after read 2, or at the end for a click made
    // during reads 3 and 4).
    void debugChosenDuringRelayAlarmTick_data()
    {
        QTest::addColumn<int>("at");            // the request during whose wait debug mode is chosen
        QTest::addColumn<bool>("pulseBefore");  // the pulse asked for before the tick (else during that wait)
        QTest::addColumn<QStringList>("sent");
        const QString r1 = "01 03 00 00 00 18 45 C0";
        const QString r2 = frameHex(readHoldingFrame(1, 31, 3));
        const QString r3 = frameHex(readHoldingFrame(1, 47, 1));
        const QString r4 = frameHex(readHoldingFrame(1, 300, 5));
        const QString pulse = "01 06 01 30 00 14 88 36";
        QTest::newRow("read 1") << 1 << true << QStringList{r1, pulse};
        // The pulse clicked during read 1's wait gives the same wire as one clicked before the
        // tick.
        QTest::newRow("read 1, no pulse") << 1 << false << QStringList{r1, pulse};
        QTest::newRow("read 2") << 2 << true << QStringList{r1, r2, pulse};
        QTest::newRow("read 3, pulse clicked then") << 3 << false << QStringList{r1, r2, r3, pulse};
        // The row named read 4 uses 5 because at counts writes on the bus: the pulse is the third
        // write, so read 4 is the fifth.
        QTest::newRow("read 4") << 5 << true << QStringList{r1, r2, pulse, r3, r4};
    }
    void debugChosenDuringRelayAlarmTick()
    {
        QFETCH(int, at);
        QFETCH(bool, pulseBefore);
        QFETCH(QStringList, sent);
        sim::addThreePhaseMeter(fx->sim, 1);
        ThreePhasePanel *p = open("DQAFYT");
        if (pulseBefore)
            p->Command10->click();
        // The requests before the chosen one are answered; the chosen one
        // waits for its limit, so the click falls into its wait.
        for (int k = 1; k < at; ++k)
            fx->sim.pushFault(sim::Fault::delay(0));
        fx->sim.pushFault(sim::Fault::silence());
        int writes = 0;
        // writes counts every frame written. On the at-th one the queued lambda clicks the pulse
        // if it was not asked for yet, then chooses debug mode.
        connect(&Bus::instance(), &Bus::wrote, p, [&] {
            if (++writes != at)
                return;
            QMetaObject::invokeMethod(p, [&] {
                if (!pulseBefore)
                    p->Command10->click();
                p->Option1->click();
            }, Qt::QueuedConnection);
        });
        p->Timer1->fire();
        QCOMPARE(fx->requestsHex(), sent);
        // In every row Label16 ends at 2, the pulse has been served, and the poll stays stopped in
        // debug mode.
        QCOMPARE(p->Label16->text(), QString("2"));
        QVERIFY(!p->pulseRequested());
        QVERIFY(p->Option1->isChecked());
        QVERIFY(!p->Timer1->isEnabled());
    }

    // --- labels ---

    void relayAlarmFrameLabels()
    {
        ThreePhasePanel *p = open("DQAFYT");
        QStringList captions;
        // Frame5 holds DQAFYT's relay and alarm controls. Two of its labels, LabBJ_0 and LabBJ_2,
        // share one caption.
        for (QLabel *l : p->Frame5->findChildren<QLabel *>())
            captions << l->text();
        QCOMPARE(captions.count("报警参数"), 2);
        QCOMPARE(p->Frame5->findChild<QLabel *>("LabBJ_2")->text(), QString("报警参数"));
        QCOMPARE(p->Frame5->findChild<QLabel *>("LabBJ_0")->text(), QString("报警参数"));
        for (const char *c : {"报警阀值1", "报警阀值2", "报警功能", "继电器状态", "报警阀值设置为量程的%比; ",
                              "报警功能：0-关闭；1-下限报警；2-上限报警；3-上下限报警;4-区域"})
            QVERIFY2(captions.contains(QString(c)), c);
    }

    void unitLabels_data()
    {
        QTest::addColumn<QString>("panel");
        QTest::addColumn<QStringList>("units");
        QTest::newRow("DQABY3H") << "DQABY3H"
                                 << QStringList{"单位：有功电量：kWH ", "无功电量：Kvar/h", "功率：W", "频率：Hz"};
        QTest::newRow("DQABU4") << "DQABU4" << QStringList{"有功电量：kWH 无功电量：Kvar/h功率：W频率：Hz"};
        QTest::newRow("DQAFYT") << "DQAFYT" << QStringList{};
    }
    void unitLabels()
    {
        QFETCH(QString, panel);
        QFETCH(QStringList, units);
        ThreePhasePanel *p = open(panel);
        QStringList shown;
        // Whichever of Label10 to Label13 exist in Frame4 are collected in order. DQABY3H splits
        // its units over four labels, DQABU4 has one line, and DQAFYT has none.
        for (int k = 10; k < 14; ++k)
            if (auto *l = p->Frame4->findChild<QLabel *>(QString("Label%1").arg(k)))
                shown << l->text();
        QCOMPARE(shown, units);
    }

    // --- opening ---

    // Every panel of both classes is on screen before anything goes on the
    // wire: no read waits in the load; the poll's first tick comes later.
    void showsBeforeAnyRead_data()
    {
        QTest::addColumn<QString>("panel");
        // DQAGA and DQANI belong to the other panel class and are created through the registry, as
        // a main-window open would.
        for (const char *n : {"DQABU4", "DQAFO", "DQAFYT", "DQABY3H", "DQALO3", "DQAGA", "DQANI"})
            QTest::newRow(n) << n;
    }
    void showsBeforeAnyRead()
    {
        QFETCH(QString, panel);
        // The queued silence would make any read during the load wait. The checks then require a
        // visible panel with nothing pending, an idle bus, no request written and the poll timer
        // running.
        fx->sim.pushFault(sim::Fault::silence());
        QPointer<PanelBase> p = qobject_cast<PanelBase *>(PanelRegistry::instance().create(panel));
        QVERIFY(p);
        p->show();
        QVERIFY(p->isVisible());
        QVERIFY(!p->loadPending());
        QVERIFY(Bus::instance().idle());
        QVERIFY(fx->sim.requests().isEmpty());
        QVERIFY(p->Timer1->isEnabled());
        p->close();
    }

    // --- opening from the main window ---

    void opensFromMainWindow_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("panel");
        for (const char *c : {"QABY21", "QABY11", "QABY31", "QABY32", "QABU41"})
            QTest::newRow(c) << c << "DQABU4";
        for (const char *c : {"QABY33", "QABY13", "QABY23", "QANY33", "QANY13", "QANY23"})
            QTest::newRow(c) << c << "DQABY3H";
        for (const char *c : {"QAFO34", "QAFO14"})
            QTest::newRow(c) << c << "DQAFO";
        QTest::newRow("QALO31") << "QALO31" << "DQALO3";
        // A code that no list names and an unknown code both open DQAFYT.
        QTest::newRow("QAFY34 (unlisted)") << "QAFY34" << "DQAFYT";
        QTest::newRow("unknown") << "ZZZZ99" << "DQAFYT";
    }
    void opensFromMainWindow()
    {
        QFETCH(QString, code);
        QFETCH(QString, panel);
        // The helper returns text describing a mismatch, and QCOMPARE prints it when it is not
        // empty.
        QCOMPARE(test::checkOpensFromMainWindow(code, panel), QString());
    }
};

// QTEST_MAIN builds the application object and runs every private slot with init and cleanup
// around each one. The moc include that follows is needed because the Q_OBJECT class is declared
// in this .cpp.
QTEST_MAIN(TestThreePhase)
#include "tst_threephase.moc"
