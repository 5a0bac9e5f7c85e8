// The analog output panel DQAMY1 against the simulator: its two reads, the
// calibration gating by the enable word, the six requests served in their
// order, the output type write and read, the Text2 limits, the
// single output and its limits per output type, the automatic
// calibration, the controls beyond the window's edge, and opening it for
// each of its codes.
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
#include "bus/module1.h"
#include "panels/common/calkit.h"
#include "panels/common/outofsight.h"
#include "panels/special/dqamy1panel.h"
#include "shell/frmcomm.h"
#include "sim/special.h"
#include "support/collectorfixture.h"
#include "support/panelbench.h"
#include "support/shellfixture.h"
#include "support/simfixture.h"
#include "support/specialfixture.h"

using namespace xw;
using xw::special::Dqamy1Panel;

namespace {

// Tests the DQAME1 analog output panel against a simulated module at address 1, whose model code
// is also set in M1().ModelCode. Many clicks only queue requests. tick clears the simulator log,
// fires Timer1 and returns the hex of what that poll sent, so a test can queue work and then
// compare the exact frames. The poll reads two blocks and then serves queued writes in a fixed
// order of its own. Dialog boxes are answered from the inputs and answers the tests push onto
// fx->dialogs, and each box shown is recorded with its text, title, default and icon. Calibration
// is gated by an enable word that is set once for the whole test case.
const QString kRead1 = QStringLiteral("01 03 00 00 00 0A C5 CD");
// kRead2 covers the 11 registers from 0x0027, shown in Text3[10] to Text3[20]. kSpecRead reads
// 0x0057, which a type write or Comd13 adds at the end of a tick.
const QString kRead2 = QStringLiteral("01 03 00 27 00 0B B4 06");
const QString kSpecRead = QStringLiteral("01 03 00 57 00 01 35 DA");

} // namespace

class TestDqamy1 : public QObject {
    Q_OBJECT

    std::unique_ptr<test::SimFixture> fx;

    // Sets the code in both M1() and the simulator; the output type the panel opens with follows
    // the code's last character, as loadByCode shows.
    Dqamy1Panel *open(const QString &code = QStringLiteral("HQAMY1"))
    {
        M1().ModelCode = code;
        sim::addAnalogOutput(fx->sim, 1, code);
        return test::createPanel<Dqamy1Panel>(QStringLiteral("DQAMY1"));
    }

    // Clearing the log first leaves only this poll's frames in the result.
    QStringList tick(Dqamy1Panel *p)
    {
        fx->sim.clearLog();
        p->Timer1->fire();
        return fx->requestsHex();
    }

    // Names come back in the fixed order Command5, Command4, Command7, so a comparison checks
    // which buttons are enabled and not just how many.
    QStringList calButtonsEnabled(Dqamy1Panel *p)
    {
        QStringList out;
        for (QPushButton *b : {p->Command5, p->Command4, p->Command7})
            if (b->isEnabled())
                out << b->objectName();
        return out;
    }

private slots:
    void initTestCase()
    {
        test::prepareSpecialTests();
        // Calibration unlocks only when 0x0027 holds this word and Command9 has been clicked, as
        // pollAndGating shows.
        setCalibrationEnableWord(sim::kAnalogOutputEnableWord);
    }

    void init()
    {
        fx = std::make_unique<test::SimFixture>();
        QVERIFY2(fx->start(), qPrintable(fx->error()));
        M1().modAddress = QStringLiteral("1");
        Bus::instance().setTimeScale(0.5); // pauses and limits run twice as fast
    }

    void cleanup()
    {
        test::closePanels();
        // The bus must be idle before the fixture goes, so that no queued request spills into the
        // next test.
        QVERIFY(test::busSettled());
        fx.reset();
    }

    void loadByCode_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("text2");
        // The code's last character picks the Combo1 item (0 is 0-5V, 1 is 0-20mA, 2 is 0-10V, 3
        // is 4-20mA), and Text2 starts at that type's full scale. An unknown code selects nothing
        // and shows 0.
        QTest::newRow("HQAMY1") << "HQAMY1" << 2 << "10000";
        QTest::newRow("HQAMY2") << "HQAMY2" << 1 << "20000";
        QTest::newRow("HQAMY3") << "HQAMY3" << 0 << "5000";
        QTest::newRow("HQAMY4") << "HQAMY4" << 3 << "20000";
        QTest::newRow("other") << "HQAMY7" << -1 << "0";
    }
    void loadByCode()
    {
        QFETCH(QString, code);
        QFETCH(int, index);
        QFETCH(QString, text2);
        Dqamy1Panel *p = open(code);
        QVERIFY(p);
        QCOMPARE(p->windowTitle(), QStringLiteral("XW-QAMY1/QAMY2/QAMY3/QAMY4 10路DA输出模块测试软件－Tarvex"));
        QCOMPARE(p->Combo1->currentIndex(), index);
        QCOMPARE(p->Text2->text(), text2);
        QVERIFY(fx->dialogs->shown.isEmpty());
        // At open only Command4 and Command7 of the calibration buttons are enabled; Command11
        // waits for Command9, and Command5 waits for the enable word.
        QVERIFY(!p->Command11->isEnabled());
        QVERIFY(!p->Command5->isEnabled());
        QVERIFY(p->Command4->isEnabled() && p->Command7->isEnabled());
        QCOMPARE(p->Label20->text(), QStringLiteral("0:00:00"));
        QVERIFY(!p->Option1->isChecked() && !p->Option2->isChecked());
    }

    void controlsBeyondTheEdge()
    {
        Dqamy1Panel *p = open();
        p->show();
        // The listed controls lie outside the window but are still visible; the second list must
        // stay on screen.
        for (QWidget *w : {static_cast<QWidget *>(p->Text4), static_cast<QWidget *>(p->Frame2),
                           static_cast<QWidget *>(p->Frame3), static_cast<QWidget *>(p->FraOrder),
                           static_cast<QWidget *>(p->Option1)}) {
            QVERIFY2(isOutOfSight(w), qPrintable(w->objectName()));
            QVERIFY(w->isVisible());
        }
        QVERIFY(!p->Frame1->isEnabled()); // the option pair does nothing
        for (QWidget *w : {static_cast<QWidget *>(p->Combo1), static_cast<QWidget *>(p->Command11),
                           static_cast<QWidget *>(p->Command9), static_cast<QWidget *>(p->LabTX),
                           static_cast<QWidget *>(p->Text3.value(20))})
            QVERIFY2(!isOutOfSight(w), qPrintable(w->objectName()));
        // Out of sight but reachable from the keyboard.
        QVERIFY(p->Text4->focusPolicy() & Qt::TabFocus);
        QVERIFY(p->Command1->focusPolicy() & Qt::TabFocus);
    }

    void pollAndGating()
    {
        Dqamy1Panel *p = open();
        fx->sim.setRegister(1, 0x0003, 0x8005); // bit 15 dropped
        fx->sim.setRegister(1, 0x0027, sim::kAnalogOutputEnableWord);
        fx->sim.setRegister(1, 0x0031, 4321);
        // Text3[0..9] come from kRead1 and Text3[10..20] from 0x0027..0x0031, so 0x0031 appears in
        // Text3[20].
        QCOMPARE(tick(p), (QStringList{kRead1, kRead2}));
        QCOMPARE(p->Text3.value(0)->text(), QStringLiteral("1000"));
        QCOMPARE(p->Text3.value(3)->text(), QStringLiteral("5"));
        QCOMPARE(p->Text3.value(10)->text(), QStringLiteral("5AA5"));
        QCOMPARE(p->Text3.value(20)->text(), QStringLiteral("4321"));
        QCOMPARE(p->LabTX->text(), QStringLiteral("1"));
        // The word alone does not unlock: "校准" is still disabled.
        QCOMPARE(calButtonsEnabled(p), QStringList());

        // Command9 enables Command11; after that the next tick's word check unlocks all three
        // calibration buttons.
        p->Command9->click();
        QVERIFY(p->Command11->isEnabled());
        tick(p);
        QCOMPARE(calButtonsEnabled(p), (QStringList{"Command5", "Command4", "Command7"}));

        // Another value disables them; texts without leading zeros.
        fx->sim.setRegister(1, 0x0027, 0x0A05);
        tick(p);
        // Each byte is shown in hex without its leading zero: 0x0A05 becomes "A" then "5", and
        // 0x5AA5 stays 5AA5.
        QCOMPARE(p->Text3.value(10)->text(), QStringLiteral("A5"));
        QCOMPARE(calButtonsEnabled(p), QStringList());

        // A failed second read counts in LabERR1 only; the buttons stay.
        fx->sim.setRegister(1, 0x0027, sim::kAnalogOutputEnableWord);
        tick(p);
        // The empty fault lets the first read pass, so the short reply fails only the second read.
        fx->sim.pushFault(sim::Fault());
        fx->sim.pushFault(sim::Fault::shortReply(20));
        tick(p);
        QCOMPARE(p->LabERR1->text(), QStringLiteral("1"));
        QCOMPARE(p->LabErr->text(), QStringLiteral("0"));
        QCOMPARE(calButtonsEnabled(p), (QStringList{"Command5", "Command4", "Command7"}));

        // A failed first read empties the output boxes and counts in LabErr.
        fx->sim.pushFault(sim::Fault::silence());
        // Silence fails the first read this time.
        tick(p);
        QCOMPARE(p->Text3.value(0)->text(), QString());
        QCOMPARE(p->debugText(), QStringLiteral("Error! 通讯错误 "));
        QCOMPARE(p->LabErr->text(), QStringLiteral("1"));
    }

    // The clicks come in one order, but the tick serves them in its own: 0x5AA5 into 0x0027;
    // 0x5931 into 0x0057; ten copies of Text2 (0x2710 = 10000) from 0x0000; the manual 0x138C =
    // 5004 into 0x0028; ten 0x1388 = 5000 from 0x0028; and finally the 0x0057 read.
    void sixRequestsInOrder()
    {
        Dqamy1Panel *p = open(); // HQAMY1: 0-10V, Text2 10000
        p->Command9->click();
        p->Command11->click();
        // Command11 shows its confirmation at the click, before any request is sent.
        QCOMPARE(fx->dialogs->lastText(), QStringLiteral("你确定要执行输出校准吗？按ENTER确认"));
        QCOMPARE(fx->dialogs->shown.last().title, QStringLiteral("请在技术人员指导下操作"));
        p->Comd13->click();
        p->Command7->click();
        p->Command4->click();
        p->Comd3->click();
        p->Comd2->click();
        // Boxes shown at the clicks are cleared, so the count below holds only those shown during
        // the tick.
        fx->dialogs->clear();
        QCOMPARE(tick(p), (QStringList{kRead1, kRead2,
                                       "01 10 00 27 00 01 02 5A A5 5A 5C",
                                       "01 10 00 57 00 01 02 59 31 50 33",
                                       "01 10 00 00 00 0A 14 27 10 27 10 27 10 27 10 27 10 27 10 27 10 27 10 27 10 27 10 BA 64",
                                       "01 10 00 28 00 01 02 13 8C AC ED",
                                       "01 10 00 28 00 0A 14 13 88 13 88 13 88 13 88 13 88 13 88 13 88 13 88 13 88 13 88 F5 5A",
                                       kSpecRead}));
        // The manual calibration's two boxes, with their defaults.
        QCOMPARE(fx->dialogs->shown.size(), 2);
        QCOMPARE(fx->dialogs->shown[0].text, QStringLiteral("请输入需要修改的数号"));
        QCOMPARE(fx->dialogs->shown[0].title, QStringLiteral("DA输出控制-路号"));
        QCOMPARE(fx->dialogs->shown[0].defaultText, QStringLiteral("1"));
        QCOMPARE(fx->dialogs->shown[1].title, QStringLiteral("手动校准DA输出"));
        QCOMPARE(fx->dialogs->shown[1].defaultText, QStringLiteral("5004"));
        // debugText holds the last write's 8 reply bytes, the same count Labfhzj shows.
        QCOMPARE(p->debugText(), QStringLiteral(" 01 10 00 28 00 0A C0 06"));
        QCOMPARE(p->Labfhzj->text(), QStringLiteral("8"));
        QVERIFY(p->Timer1->isEnabled() == false); // the poll state the tick found
        // The module now holds the enable word: the next tick unlocks calibration.
        QCOMPARE(tick(p), (QStringList{kRead1, kRead2}));
        QCOMPARE(calButtonsEnabled(p), (QStringList{"Command5", "Command4", "Command7"}));
    }

    // After a confirmed Command11, the tick writes the enable word and Labfhzj shows its 8-byte
    // reply, but debugText keeps what it held.
    void enableWriteWaitsFor16()
    {
        Dqamy1Panel *p = open();
        p->Command9->click();
        p->Command11->click();
        p->setDebugText(QStringLiteral("before"));
        tick(p);
        QCOMPARE(p->Labfhzj->text(), QStringLiteral("8"));
        QCOMPARE(p->debugText(), QStringLiteral("before"));
        // Cancel: no request.
        fx->dialogs->answers << Dialogs::Answer::Cancel;
        p->Command11->click();
        QCOMPARE(tick(p), (QStringList{kRead1, kRead2}));
    }

    void outputSpecWriteAndRead()
    {
        // HQAMY3 opens at 0-5V with a full scale of 5000.
        Dqamy1Panel *p = open(QStringLiteral("HQAMY3"));
        QCOMPARE(p->FullScale, 5000);
        p->Combo1->setCurrentIndex(2); // 0-10V
        p->Comd2->click();
        // The type write follows the reads, and the 0x0057 read follows the write in the same
        // tick.
        QCOMPARE(tick(p), (QStringList{kRead1, kRead2, "01 10 00 57 00 01 02 59 31 50 33", kSpecRead}));
        QCOMPARE(fx->sim.reg(1, 0x0057), std::uint16_t(0x5931)); // the code reads HQAMY1
        // debugText shows the reply hex followed by the success text. Reading the type back
        // selects 0-10V and moves Text2 and FullScale to 10000.
        QCOMPARE(p->debugText(), QStringLiteral("011000570001B019修改成功"));
        QCOMPARE(p->Combo1->currentText(), QStringLiteral("0-10V"));
        QCOMPARE(p->Text2->text(), QStringLiteral("10000"));
        QCOMPARE(p->FullScale, 10000);

        // No reply: "修改不成功", the read follows all the same.
        fx->sim.pushFault(sim::Fault());
        fx->sim.pushFault(sim::Fault());
        fx->sim.pushFault(sim::Fault::silence());
        p->Comd2->click();
        QCOMPARE(tick(p).size(), 4);
        QCOMPARE(p->debugText(), QStringLiteral("修改不成功"));
        QCOMPARE(p->Labfhzj->text(), QStringLiteral("0"));

        // A read of another byte selects nothing.
        fx->sim.setRegister(1, 0x0057, 0x5937);
        p->Comd13->click();
        tick(p);
        QCOMPARE(p->Combo1->currentIndex(), -1);
        // With nothing selected the write is refused and nothing is sent.
        p->Comd2->click();
        QCOMPARE(tick(p), (QStringList{kRead1, kRead2}));
        QCOMPARE(fx->dialogs->lastText(), QStringLiteral("请先选择输出规格！"));
    }

    // The limits are 6000, 24000, 12000 and 24000. Going over shows the "数据超范围提示" box and resets
    // Text2 to 6000, 5000, 20000 or 20000, which is not always the limit itself. At the limit, or
    // with nothing selected, no box appears.
    void text2Limits_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("after");
        QTest::newRow("0-5V over") << 0 << "7000" << "0-5V输出，数据最大6000" << "6000";
        QTest::newRow("0-5V at the limit") << 0 << "6000" << "" << "6000";
        QTest::newRow("0-10V over") << 2 << "13000" << "0-10V输出，数据最大12000" << "5000";
        QTest::newRow("0-20mA over") << 1 << "24001" << "0-20mA输出，数据最大24000" << "20000";
        QTest::newRow("4-20mA over") << 3 << "30000" << "4-20mA输出，数据最大24000" << "20000";
        QTest::newRow("nothing selected") << -1 << "90000" << "" << "90000";
    }
    void text2Limits()
    {
        QFETCH(int, index);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(QString, after);
        Dqamy1Panel *p = open();
        p->Combo1->setCurrentIndex(index);
        p->Text2->setText(typed);
        QCOMPARE(fx->dialogs->lastText(), message);
        if (!message.isEmpty())
            QCOMPARE(fx->dialogs->shown.last().title, QStringLiteral("数据超范围提示"));
        QCOMPARE(p->Text2->text(), after);
    }

    // One output takes what the panel's own limit of its output type says
    // (6000 / 24000 / 12000 / 24000, as "数据最大" names it); every refusal
    // names the limits it applied.
    void singleOutput_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("index");  // the output type shown (-1: none)
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("frame"); // empty: refused
        QTest::addColumn<QString>("message");
        const auto note = [](int limit) { return QStringLiteral("输出值应为0到%1，路号应为1到10!").arg(limit); };
        const QString over10 = QStringLiteral("输入值超范围!\n") + note(12000);
        // Output n is written to register n − 1, and the value is rounded first: output 10 with
        // 12000 writes 0x2EE0 to 0x0009, and 12000.5 also writes 0x2EE0.
        QTest::newRow("0-10V, output 1, 10000") << "HQAMY1" << 2 << "1" << "10000"
            << "01 10 00 00 00 01 02 27 10 BC 6C" << "";
        QTest::newRow("0-10V, 11000 within its limit") << "HQAMY1" << 2 << "1" << "11000"
            << test::frameText("01 10 00 00 00 01 02 2A F8") << "";
        QTest::newRow("0-10V at its limit") << "HQAMY1" << 2 << "10" << "12000"
            << test::frameText("01 10 00 09 00 01 02 2E E0") << "";
        QTest::newRow("0-10V over its limit") << "HQAMY1" << 2 << "1" << "12001" << "" << over10;
        QTest::newRow("0-10V, 12000.5 rounds to 12000") << "HQAMY1" << 2 << "1" << "12000.5"
            << test::frameText("01 10 00 00 00 01 02 2E E0") << "";
        QTest::newRow("0-5V at its limit") << "HQAMY3" << 0 << "1" << "6000"
            << test::frameText("01 10 00 00 00 01 02 17 70") << "";
        QTest::newRow("0-5V over its limit") << "HQAMY3" << 0 << "1" << "6001" << ""
                                             << QStringLiteral("输入值超范围!\n") + note(6000);
        QTest::newRow("0-20mA at 24000") << "HQAMY2" << 1 << "1" << "24000"
            << test::frameText("01 10 00 00 00 01 02 5D C0") << "";
        QTest::newRow("4-20mA over 24000") << "HQAMY4" << 3 << "1" << "24001" << ""
                                           << QStringLiteral("输入值超范围!\n") + note(24000);
        // Output numbers outside 1 to 10 after rounding (0.4 gives 0), and values that are
        // negative, too large, empty or not wholly numeric, are refused under one of three first
        // lines.
        QTest::newRow("output 11") << "HQAMY1" << 2 << "11" << "100" << "" << over10;
        QTest::newRow("output 0.4 rounds to 0") << "HQAMY1" << 2 << "0.4" << "100" << "" << over10;
        QTest::newRow("negative") << "HQAMY1" << 2 << "1" << "-1" << "" << over10;
        QTest::newRow("1e10") << "HQAMY1" << 2 << "1" << "1e10" << "" << over10;
        QTest::newRow("empty") << "HQAMY1" << 2 << "1" << "" << "" << QStringLiteral("输入值不能为空!\n") + note(12000);
        QTest::newRow("not a number") << "HQAMY1" << 2 << "1" << "1O0" << ""
                                      << QStringLiteral("输入值必须是数字!\n") + note(12000);
        QTest::newRow("number and letters") << "HQAMY1" << 2 << "1" << "100A" << ""
                                            << QStringLiteral("输入值必须是数字!\n") + note(12000);
        // With no type known there is no limit to name, so the message says the type is unknown
        // instead.
        QTest::newRow("unknown code") << "HQAMY7" << -1 << "1" << "100" << ""
                                      << "输入值超范围!\n型号代码末位应为1到4，输出规格未知，不能设置输出!";
    }
    void singleOutput()
    {
        QFETCH(QString, code);
        QFETCH(int, index);
        QFETCH(QString, number);
        QFETCH(QString, value);
        QFETCH(QString, frame);
        QFETCH(QString, message);
        Dqamy1Panel *p = open(code);
        QCOMPARE(p->Combo1->currentIndex(), index);
        // Timer1 is enabled before the click, so the last check shows that it runs again
        // afterwards, whether the write was sent or refused.
        p->Timer1->setEnabled(true);
        fx->dialogs->inputs << number << value;
        fx->sim.clearLog();
        p->Command12->click();
        QCOMPARE(fx->requestsHex(), frame.isEmpty() ? QStringList() : QStringList{frame});
        // The second box always asks for the value, even when the output number entered before it
        // is out of range.
        QCOMPARE(fx->dialogs->shown[1].text, QStringLiteral("请输入DA输出值"));
        QCOMPARE(fx->dialogs->shown[1].title, QStringLiteral("DA输出值修改"));
        if (message.isEmpty()) {
            QCOMPARE(fx->dialogs->shown.size(), 2);
            QVERIFY(p->debugText().startsWith(QStringLiteral(" 01 10 00 0")));
            // The reply text has eight bytes at three characters each (" 01 10 00 0…"), which
            // makes 24 characters.
            QCOMPARE(p->debugText().size(), 24);
        } else {
            QCOMPARE(fx->dialogs->lastText(), message);
            QCOMPARE(fx->dialogs->shown.last().title, QStringLiteral("输入错误"));
            QCOMPARE(fx->dialogs->shown.last().icon, Dialogs::Icon::Critical);
        }
        QVERIFY(p->Timer1->isEnabled()); // the poll runs again
    }

    // The output type the panel shows decides (the module's, once read or
    // chosen), as it does for the synchronous output.
    void singleOutputFollowsTheShownType()
    {
        Dqamy1Panel *p = open(QStringLiteral("HQAMY1"));
        // The code says HQAMY1, but 0-5V is shown, so 7000 is measured against 6000, not 12000.
        p->Combo1->setCurrentIndex(0); // 0-5V
        fx->dialogs->inputs << QStringLiteral("1") << QStringLiteral("7000");
        fx->sim.clearLog();
        p->Command12->click();
        QCOMPARE(fx->requestsHex(), QStringList());
        QCOMPARE(fx->dialogs->lastText(), QStringLiteral("输入值超范围!\n输出值应为0到6000，路号应为1到10!"));
        // The synchronous output refuses the same value at the click.
        p->Combo1->setCurrentIndex(2); // 0-10V: 7000 stays in the box
        p->Text2->setText(QStringLiteral("7000"));
        p->Combo1->setCurrentIndex(0);
        fx->dialogs->clear();
        // Comd3 checks Text2 against the shown type at the click, so nothing is queued and the
        // tick only reads.
        p->Comd3->click();
        QVERIFY(!p->pending(QStringLiteral("SyncOutputRequest")));
        QCOMPARE(fx->dialogs->lastText(), QStringLiteral("数据超范围，应为0到6000之间的整数!"));
        QCOMPARE(tick(p), (QStringList{kRead1, kRead2}));
    }

    void manualCalibrationRefusals_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        const QString note = QStringLiteral("DA值应为1到24000，路号应为1到10!");
        QTest::newRow("empty") << "1" << "" << QStringLiteral("输入值为空!\n") + note;
        // Here zero counts as out of range, while the single output accepts 0 to its limit.
        QTest::newRow("zero") << "1" << "0" << QStringLiteral("输入值超范围!\n") + note;
        QTest::newRow("over 24000") << "1" << "24001" << QStringLiteral("输入值超范围!\n") + note;
        QTest::newRow("output 11") << "11" << "5004" << QStringLiteral("输入值超范围!\n") + note;
        QTest::newRow("number and letters") << "1" << "5004A" << QStringLiteral("输入值必须是数字!\n") + note;
    }
    void manualCalibrationRefusals()
    {
        QFETCH(QString, number);
        QFETCH(QString, value);
        QFETCH(QString, message);
        Dqamy1Panel *p = open();
        p->Command4->click();
        fx->dialogs->inputs << number << value;
        // Command4 only queues; its two boxes open during the tick, and a refusal sends no write,
        // so the tick carries only the two reads.
        QCOMPARE(tick(p), (QStringList{kRead1, kRead2}));
        QCOMPARE(fx->dialogs->lastText(), message);
        QCOMPARE(fx->dialogs->shown.last().title, QStringLiteral("输入错误"));
    }

    void automaticCalibration()
    {
        // HQAMY2 opens at 0-20mA. Command5 and Timer1 are enabled by hand because no tick has
        // unlocked calibration.
        Dqamy1Panel *p = open(QStringLiteral("HQAMY2")); // FullScale 20000
        p->Command5->setEnabled(true);
        p->Timer1->setEnabled(true);
        // Output 1 measured 20033 uA; output 2 with 0 (refused, the run goes
        // on); output 10 measured 20100 uA ends the run.
        fx->dialogs->inputs << QString("1") << QString("20033") << QString("2") << QString("0")
                            << QString("10") << QString("20100");
        fx->sim.clearLog();
        p->Command5->click();
        // Output n is written to 0x0027 + n. Output 1's 20033 gives 0x2700 = 9984 in 0x0028, and
        // output 10's 20100 gives 0x26DE = 9950 in 0x0031. The refused output 2 writes nothing.
        QCOMPARE(fx->requestsHex(), (QStringList{"01 10 00 28 00 01 02 27 00 BB 88",
                                                 "01 10 00 31 00 01 02 26 DE 38 49"}));
        const auto &shown = fx->dialogs->shown;
        // The seven boxes are: number and reading for output 1, number and reading for output 2,
        // the refusal, then number and reading for output 10.
        QCOMPARE(shown.size(), 7);
        QCOMPARE(shown[0].text, QStringLiteral("请输入需要修改的数号,输入11结束！"));
        QCOMPARE(shown[1].text, QStringLiteral("请输入输出读到的实际值(电压为mV/电流为uA),输入0不校准"));
        QCOMPARE(shown[1].title, QStringLiteral("输出实际值mV/uA"));
        QCOMPARE(shown[1].defaultText, QString());
        // Each number box proposes the next output and each reading box the last reading; after
        // the refusal it still proposes 3.
        QCOMPARE(shown[2].defaultText, QStringLiteral("2"));  // the next output proposed
        QCOMPARE(shown[3].defaultText, QStringLiteral("20033")); // the last reading proposed
        QCOMPARE(shown[4].text, QStringLiteral("输入值超范围!\n实际值应大于0且不大于24000，路号应为1到10!"));
        QCOMPARE(shown[5].defaultText, QStringLiteral("3"));
        QCOMPARE(p->debugText(), QStringLiteral(" 01 10 00 31 00 01 50 06"));
        // The poll timer is enabled again once the run ends.
        QVERIFY(p->Timer1->isEnabled());
    }

    // Output numbers far outside 1 to 10 are refused and never converted to
    // a whole number: below 1 the run proposes the first output, above 10 it
    // ends.
    void automaticCalibrationFarOutNumbers()
    {
        Dqamy1Panel *p = open();
        p->Command5->setEnabled(true);
        const QString refusal = QStringLiteral("输入值超范围!\n实际值应大于0且不大于24000，路号应为1到10!");
        // −1e300 and 5000 are refused, the next number box proposes 1, and the empty optional
        // cancels it, which ends the run with no write.
        fx->dialogs->inputs << QString("-1e300") << QString("5000") << std::optional<QString>();
        fx->sim.clearLog();
        p->Command5->click();
        QVERIFY(fx->requestsHex().isEmpty());
        QCOMPARE(fx->dialogs->shown.size(), 4);
        QCOMPARE(fx->dialogs->shown[2].text, refusal);
        QCOMPARE(fx->dialogs->shown[3].defaultText, QStringLiteral("1"));
        fx->dialogs->clear();
        // 1e300 ends the run right after its refusal, so only three boxes appear.
        fx->dialogs->inputs << QString("1e300") << QString("5000");
        p->Command5->click();
        QVERIFY(fx->requestsHex().isEmpty());
        QCOMPARE(fx->dialogs->texts().size(), 3);
        QCOMPARE(fx->dialogs->lastText(), refusal);
    }

    void automaticCalibrationFormulas_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("reading");
        QTest::addColumn<QString>("frame");
        // With full scale 10000, a reading of 10100 writes 0x13BA = 5050; with full scale 5000, a
        // reading of 5010 writes 0x1392 = 5010.
        QTest::newRow("10000: 10100 gives 5050") << "HQAMY1" << "10100" << "01 10 00 28 00 01 02 13 BA 2C FB";
        QTest::newRow("5000: 5010 gives 5010") << "HQAMY3" << "5010" << "01 10 00 28 00 01 02 13 92 2C E5";
    }
    void automaticCalibrationFormulas()
    {
        QFETCH(QString, code);
        QFETCH(QString, reading);
        QFETCH(QString, frame);
        Dqamy1Panel *p = open(code);
        fx->dialogs->inputs << QString("1") << reading;
        fx->dialogs->inputs << std::optional<QString>(); // cancel: the run ends
        fx->sim.clearLog();
        p->Command5->setEnabled(true);
        p->Command5->click();
        QCOMPARE(fx->requestsHex(), QStringList{frame});
    }

    void automaticCalibrationWithOutputSpecUnknown()
    {
        // HQAMY7 selects no type, so no write is sent and the last box asks for the type to be
        // read or set first.
        Dqamy1Panel *p = open(QStringLiteral("HQAMY7"));
        fx->dialogs->inputs << QString("1") << QString("5000");
        fx->sim.clearLog();
        p->Command5->setEnabled(true);
        p->Command5->click();
        QVERIFY(fx->requestsHex().isEmpty());
        QCOMPARE(fx->dialogs->lastText(), QStringLiteral("输出规格未知，请先读出或设置输出规格！"));
    }

    // Opens the panel through the main window for each code: a row is added and selected, Command4
    // is clicked, and the panel must show the type that outputSpecIndex gives for the code's last
    // character. Each panel is closed and events settle before the next code. destroyInstance at
    // both ends starts from a fresh main window and leaves none behind.
    void opensForEachCode()
    {
        frmComm::destroyInstance();
        frmComm *main = frmComm::instance();
        main->show();
        for (const QString code : {"HQAMY1", "HQAMY2", "HQAMY3", "HQAMY4"}) {
            main->addModuleRow(1, code, 0, 0);
            main->LV_ItemClick(main->LV->topLevelItem(main->LV->topLevelItemCount() - 1));
            main->Command4->click();
            auto *p = qobject_cast<Dqamy1Panel *>(test::visibleWindow(QStringLiteral("DQAMY1")));
            QVERIFY2(p, qPrintable(code));
            QCOMPARE(p->Combo1->currentIndex(), special::outputSpecIndex(code.back().toLatin1()));
            p->close();
            test::settle();
        }
        frmComm::destroyInstance();
    }
};

QTEST_MAIN(TestDqamy1)
#include "tst_dqamy1.moc"
