// The single-phase meter panel DQADI against the module simulator: its poll
// with the energies recomputed from the last good reply, the alarm block, the
// relay pulse, the settings, and the calibration commands of configuration
// mode byte for byte (the 9-byte phase frame included), with the controls
// that lie behind the front frame or beyond the window's edge reached from
// the keyboard, and opening the panel from the main window.
#include <QApplication>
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
#include "bus/frame.h"
#include "bus/module1.h"
#include "panels/common/gaincalibration.h"
#include "panels/common/numbers.h"
#include "panels/common/outofsight.h"
#include "panels/meter/singlephasepanel.h"
#include "shell/frmcomm.h"
#include "sim/metersim.h"
#include "support/collectorfixture.h"
#include "support/meterfixture.h"
#include "support/replies.h"
#include "support/shellfixture.h"
#include "support/simfixture.h"

using namespace xw;
using xw::meter::SinglePhasePanel;

namespace {

// Complete frames with CRC: each fire reads 0x16 registers from 0, then 6 registers from 0x012C,
// in that order.
const QString kValueRead = QStringLiteral("01 03 00 00 00 16 C4 04");
const QString kAlarmRead = QStringLiteral("01 03 01 2C 00 06 05 FD");

// Focus moves by Tab from the panel's first control until `target` has it.
bool tabTo(QWidget *window, QWidget *target)
{
    window->activateWindow();
    // Without an active window the Tab presses reach no widget, so the search fails at once.
    if (!QTest::qWaitForWindowActive(window))
        return false;
    // 300 presses bound the search, so a control outside the tab chain fails instead of looping.
    for (int steps = 0; steps < 300; ++steps) {
        if (QApplication::focusWidget() == target)
            return true;
        // Before any widget holds focus the key goes to the window itself.
        QWidget *from = QApplication::focusWidget() ? QApplication::focusWidget() : window;
        QTest::keyClick(from, Qt::Key_Tab);
    }
    return false;
}

} // namespace

class TestDqadi : public QObject {
    Q_OBJECT

    std::unique_ptr<test::SimFixture> fx;

    // Opens the panel through the meter helper under the name DQADI.
    SinglePhasePanel *open() { return test::openMeter<SinglePhasePanel>(QStringLiteral("DQADI")); }

    SinglePhasePanel *openInConfiguration()
    {
        SinglePhasePanel *p = open();
        // Checking Option1 enters configuration mode, which stops the poll and enables the
        // calibration controls, as loadAndModes checks.
        p->Option1->setChecked(true);
        return p;
    }

private slots:
    void initTestCase() { test::prepareMeterTests(); }

    void init()
    {
        fx = std::make_unique<test::SimFixture>();
        QVERIFY2(fx->start(), qPrintable(fx->error()));
        // A meter at address 1 of type QADI10 with 400 and 50, which the panel shows in Text1 and
        // Text2 at opening.
        sim::addMeter(fx->sim, 1, QStringLiteral("QADI10"), 400, 50);
        fx->selectModule(1, 400, 50);
    }

    void cleanup()
    {
        // Panels are closed before the fixture is released.
        test::closePanels();
        fx.reset();
    }

    void loadAndModes()
    {
        SinglePhasePanel *p = open();
        QVERIFY(p);
        QCOMPARE(p->windowTitle(), QString("XW-QAFE/QADI/QADO产品测试窗口"));
        QCOMPARE(p->Text1->text(), QString("400"));
        QCOMPARE(p->Text2->text(), QString("50"));
        QCOMPARE(p->Option2->text(), QString("开始读数,关闭设置"));
        QCOMPARE(p->Option1->text(), QString("停止读数,进入配置"));
        QVERIFY(p->Option2->isChecked());
        QCOMPARE(p->checkoutsendtxt->text(), QString("6C"));
        // Text7 box 5 shows 1 at opening and 20 after a poll, as decoding checks.
        QCOMPARE(p->Text7.value(5)->text(), QString("1"));
        QCOMPARE(p->pulseButton->objectName(), QString("Command5"));
        QCOMPARE(p->rangeButton->objectName(), QString("Command10"));
        // In reading mode every calibration control and both calibration frames start disabled.
        for (QWidget *w : std::initializer_list<QWidget *>{p->comi, p->Comfzjz, p->Command7, p->ComPhaseAngle,
                                                           p->Command8, p->FraOrder, p->Fraline})
            QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
        QVERIFY(p->CheAutodata->isEnabled() && p->rangeButton->isEnabled() && p->Command4->isEnabled());

        p->Option1->setChecked(true);
        // Configuration enables zero, initial phase, settings and the code frame, but gain and
        // phase calibration stay off until a code button picks one.
        for (QWidget *w : std::initializer_list<QWidget *>{p->comi, p->Command7, p->Command8, p->FraOrder})
            QVERIFY2(w->isEnabled(), qPrintable(w->objectName()));
        QVERIFY(!p->Comfzjz->isEnabled() && !p->ComPhaseAngle->isEnabled() && !p->CheAutodata->isEnabled());
        QVERIFY(!p->Timer1->isEnabled());

        // The code buttons and "相位" switch between gain and phase.
        p->Com75->click();
        QCOMPARE(p->checkoutsendtxt->text(), QString("75"));
        QVERIFY(p->Comfzjz->isEnabled() && !p->ComPhaseAngle->isEnabled());
        p->ComN->click();
        QVERIFY(!p->Comfzjz->isEnabled() && p->ComPhaseAngle->isEnabled());
        QVERIFY(p->Text4->toPlainText().startsWith("相位校准时需注意"));

        p->Option2->setChecked(true);
        QVERIFY(!p->Comfzjz->isEnabled() && !p->ComPhaseAngle->isEnabled() && !p->comi->isEnabled());
        // In reading mode the code buttons and "相位" do nothing; "400000" works.
        p->checkoutsendtxt->setText("6C");
        p->Com75->click();
        p->ComN->click();
        QCOMPARE(p->checkoutsendtxt->text(), QString("6C"));
        QVERIFY(!p->Comfzjz->isEnabled() && !p->ComPhaseAngle->isEnabled());
        // Com40 appends 4000 to a two-character code; the second click finds 4000 already there,
        // keeps the entry and shows a dialog.
        p->Com40->click();
        QCOMPARE(p->checkoutsendtxt->text(), QString("6C4000"));
        p->Com40->click();
        QCOMPARE(p->checkoutsendtxt->text(), QString("6C4000"));
        QCOMPARE(fx->dialogs->lastText(), QString("文本框中字符有错或已经输入“4000”！"));
        QCOMPARE(fx->dialogs->shown.last().title, QString("输入提示！"));
        // No step in reading or configuration switching sends a frame.
        QVERIFY(fx->sim.requests().isEmpty());
    }

    void autoCheckRefusesConfiguration()
    {
        SinglePhasePanel *p = open();
        p->CheAutodata->setChecked(true);
        QVERIFY(p->Fraline->isEnabled() && p->Fravolt->isEnabled() && p->Fraphase->isEnabled());
        // With the automatic check on, the switch is undone: Option2 is checked again and the poll
        // keeps running.
        p->Option1->setChecked(true);
        QVERIFY(p->Option2->isChecked());
        QVERIFY(p->Timer1->isEnabled());
        QVERIFY(!p->comi->isEnabled());
        QCOMPARE(fx->dialogs->lastText(), QString("请先停止'自动检验数据'再进行调试！"));
        QCOMPARE(fx->dialogs->shown.last().title, QString("提示！"));
    }

    void decoding_data()
    {
        QTest::addColumn<QList<int>>("regs"); // register, value pairs
        QTest::addColumn<QList<int>>("boxes");
        QTest::addColumn<QStringList>("texts");
        // The current 0x8000|5000 drops bit 15 to 5000, and 5000/10000 of the 50 range is 25;
        // frequency 5000 shows as 50.
        QTest::newRow("voltage, current, frequency")
            << QList<int>{0, 0x2710, 1, 0x8000 | 5000, 5, 5000}
            << QList<int>{0, 1, 5} << QStringList{"400", "25", "50"};
        QTest::newRow("voltage top bit cleared") << QList<int>{0, 0x8000} << QList<int>{0} << QStringList{"0"};
        // 0xE4A5 read as signed 16 bits is -7003, shown as -0.7003; 0x1B9F is 7071.
        QTest::newRow("power factors") << QList<int>{4, 0xE4A5} << QList<int>{4} << QStringList{"-0.7003"};
        QTest::newRow("power factor +") << QList<int>{4, 0x1B9F} << QList<int>{4} << QStringList{"+0.7071"};
        // With 400 and 50 one power count is 400 * 50 / 10000 = 2; 0xFFFF is -1 and 0xFFFE is -2.
        QTest::newRow("powers") << QList<int>{2, 1, 3, 0xFFFF, 0x0E, 2, 0x11, 0xFFFE}
            << QList<int>{2, 3, 10, 13} << QStringList{"+2.0000", "-2.0000", "+4.0000", "-4.0000"};
        // Box 6 takes registers 6 and 7 (3600, 20.0000); box 7 takes 8 and 9, where 0x80000E10
        // loses bit 31 to 3600; box 9 takes 0x0C and 0x0D, 65536, giving 364.0889 at
        // 20000/3,600,000 per count.
        QTest::newRow("energies") << QList<int>{7, 0x0E10, 8, 0x8000, 9, 0x0E10, 0x0C, 1, 0x0D, 0}
            << QList<int>{6, 7, 8, 9} << QStringList{"20.0000", "20.0000", "0.0000", "364.0889"};
    }
    void decoding()
    {
        QFETCH(QList<int>, regs);
        QFETCH(QList<int>, boxes);
        QFETCH(QStringList, texts);
        // Each pair is one register and its value, set before the panel opens.
        for (int i = 0; i + 1 < regs.size(); i += 2)
            fx->sim.setRegister(1, regs[i], std::uint16_t(regs[i + 1]));
        SinglePhasePanel *p = open();
        p->Timer1->fire();
        // A single fire sends both reads.
        QCOMPARE(fx->requestsHex(), (QStringList{kValueRead, kAlarmRead}));
        for (int i = 0; i < boxes.size(); ++i)
            QCOMPARE(p->Text3.value(boxes[i])->text(), texts[i]);
        // After one good poll the poll count Label16 is 1 and the error count LabErr is 0.
        QCOMPARE(p->Label16->text(), QString("1"));
        QCOMPARE(p->LabErr->text(), QString("0"));
        QCOMPARE(p->Text7.value(0)->text(), QString("1"));
        QCOMPARE(p->Text7.value(5)->text(), QString("20"));
    }

    void energiesFromLastGoodReply()
    {
        SinglePhasePanel *p = open();
        // Before any good reply the energy boxes stay as they were at opening.
        fx->sim.pushFault(sim::Fault::shortReply(10));
        p->Timer1->fire();
        // A failed reply leaves the energy box empty, as it was at opening.
        QCOMPARE(p->Text3.value(6)->text(), QString());
        QCOMPARE(p->Text4->toPlainText(), QString("Error! 通讯错误 "));
        QCOMPARE(p->LabErr->text(), QString("1"));

        // Register 0 holds 10000, shown as 400, and register 7 holds 3600, shown as 20.0000.
        fx->sim.setRegisters(1, 0, {0x2710, 0, 0, 0, 0, 0, 0, 0x0E10});
        p->Timer1->fire();
        QCOMPARE(p->Text3.value(6)->text(), QString("20.0000"));
        QCOMPARE(p->Text3.value(0)->text(), QString("400"));

        // A 50-byte reply is a failure and stores nothing; the kept bytes are
        // still shown with the ranges as they are now.
        fx->sim.setRegisters(1, 0, {0x1388, 0, 0, 0, 0, 0, 0, 0x1C20});
        fx->sim.pushFault(sim::Fault::longReply(1));
        // The current range changes to 100 before the failing poll, so the kept 3600 shows as 3600
        // * 400 * 100 / 3,600,000 = 40.0000, and the voltage stays 400 from the kept 10000, not
        // 200 from the new 5000.
        p->Text2->setText("100");
        p->Timer1->fire();
        QCOMPARE(p->Text3.value(6)->text(), QString("40.0000"));
        QCOMPARE(p->Text3.value(0)->text(), QString("400"));
        QCOMPARE(p->LabErr->text(), QString("2"));
        // Three fires so far, two of them failed.
        QCOMPARE(p->Label16->text(), QString("3"));

        p->Command9->click(); // "清零计数" clears LabErr only
        QCOMPARE(p->LabErr->text(), QString("0"));
        QCOMPARE(p->Label16->text(), QString("3"));
    }

    void relayPulse()
    {
        SinglePhasePanel *p = open();
        // Three clicks before one poll give a single write to 0x0130, sent after both reads on the
        // next fire.
        for (int i = 0; i < 3; ++i)
            p->pulseButton->click();
        p->Timer1->fire();
        QCOMPARE(fx->requestsHex(), (QStringList{kValueRead, kAlarmRead, "01 06 01 30 00 14 88 36"}));
        // Text4 shows the written frame after a leading blank.
        QCOMPARE(p->Text4->toPlainText(), QString(" 01 06 01 30 00 14 88 36"));
        // A different Txtmc value changes the word written; the log is cleared so the last frame
        // comes from this pulse.
        p->Txtmc->setText("62580");
        p->pulseButton->click();
        fx->sim.clearLog();
        p->Timer1->fire();
        QCOMPARE(fx->requestsHex().last(), QString("01 06 01 30 FF 00 C9 C9"));
    }

    void settings()
    {
        SinglePhasePanel *p = openInConfiguration();
        // Five single-register writes, 0x012C to 0x012F and 0x0131, shown in Text4 joined by
        // blanks.
        p->Command8->click();
        const QStringList frames{"01 06 01 2C 00 01 88 3F", "01 06 01 2D 00 0A 98 38", "01 06 01 2E 00 50 E8 03",
                                 "01 06 01 2F 00 01 78 3F", "01 06 01 31 00 01 18 39"};
        QCOMPARE(fx->requestsHex(), frames);
        QCOMPARE(p->Text4->toPlainText(), QString(" ") + frames.join(" "));

        // The range write always goes to 0x0053.
        fx->sim.clearLog();
        // UPProduct does not move the write from 0x0053; 01 90 and 00 32 are 400 and 50.
        M1().UPProduct = 1;
        p->rangeButton->click();
        QCOMPARE(fx->requestsHex(), QStringList{"01 10 00 53 00 02 04 01 90 00 32 36 82"});
        QCOMPARE(fx->dialogs->lastText(), QString("模块配置成功!"));

        // The energy clear takes the whole reply and shows six bytes.
        fx->sim.clearLog();
        // Labfhzj counts the eight reply bytes while Text4 shows the first six without blanks.
        p->Command4->click();
        QCOMPARE(fx->requestsHex(), QStringList{"01 10 00 80 00 01 02 00 00 B9 90"});
        QCOMPARE(p->Text4->toPlainText(), QString("011000800001"));
        QCOMPARE(p->Labfhzj->text(), QString("8"));
        QVERIFY(!p->Timer1->isEnabled()); // configuration mode: the poll stays stopped
    }

    void zeroCalibration()
    {
        // The simulator answers each CE frame on module 1 with 16 bytes.
        fx->sim.setCeHandler(1, test::replyOf(16), true);
        SinglePhasePanel *p = openInConfiguration();
        p->comi->click();
        QCOMPARE(fx->requestsHex(), QStringList{hexSpaced(rawFrame(test::hexBytes("01 CE 0A 30 12 34")))});
        // Text4 shows the echo of bytes 2 to 4 of the sent frame and "=>", then the reply dump;
        // Labfhzj holds the reply length.
        QCOMPARE(p->Text4->toPlainText(), QString(" 10 0A 30 =>") + test::dumpAfter(16));
        QCOMPARE(p->Labfhzj->text(), QString("16"));

        // Nothing back: the echo alone, the count kept.
        fx->sim.setStandingFault(1, sim::Fault::silence());
        // The shortened time scale lets the wait for the missing reply end quickly.
        Bus::instance().setTimeScale(0.01);
        p->comi->click();
        QCOMPARE(p->Text4->toPlainText(), QString(" 10 0A 30 =>"));
        QCOMPARE(p->Labfhzj->text(), QString("16"));
    }

    void oneByteReplies()
    {
        // One byte back is a reply: dumped and counted (fewer than the
        // awaited count, so the wait runs to its limit).
        fx->sim.setCeHandler(1, test::replyOf(16), true);
        SinglePhasePanel *p = openInConfiguration();
        fx->clickAgainstOneByteReply(p->comi, 10000);
        // The single byte is dumped after the echo and counted as 1.
        QCOMPARE(p->Text4->toPlainText(), QString(" 10 0A 30 =>01 "));
        QCOMPARE(p->Labfhzj->text(), QString("1"));
        // Text4 is preset so the check shows that Command7 appends instead of replacing.
        p->Text4->setPlainText("x");
        fx->clickAgainstOneByteReply(p->Command7, 500);
        QCOMPARE(p->Text4->toPlainText(), QString("x01 "));
        QCOMPARE(p->Labfhzj->text(), QString("1"));
    }

    void initialPhase()
    {
        SinglePhasePanel *p = openInConfiguration();
        p->Text4->setPlainText("x");
        // The initial phase frame is nine bytes long.
        p->Command7->click();
        // The CRC of the first four bytes stands in the middle; the module
        // (here the simulator) takes and echoes the frame.
        QCOMPARE(fx->requestsHex(), QStringList{"01 CE 1A 40 6A B7 18 34 34"});
        // Text4 shows eight of the nine echoed bytes while Labfhzj counts all nine.
        QCOMPARE(p->Text4->toPlainText(), QString("x01 CE 1A 40 6A B7 18 34 "));
        QCOMPARE(p->Labfhzj->text(), QString("9"));
        QVERIFY(sim::singlePhaseAdjustFrame(test::hexBytes("01 CE 1A 40 6A B7 18 34 34")));
    }

    void gainCalibration_data()
    {
        QTest::addColumn<QStringList>("buttons"); // clicked in order before "单路校正"
        QTest::addColumn<QString>("typed");       // then typed into the entry (if not empty)
        QTest::addColumn<QString>("body");        // frame without CRC
        QTest::addColumn<QString>("entryAfter");
        QTest::newRow("current measured") << QStringList{"Com6C"} << "" << "01 CE 1A 6C 40 A5" << "6C";
        QTest::newRow("voltage measured") << QStringList{"Com75"} << "" << "01 CE 1A 75 40 A5" << "75";
        // Both unit-gain rows leave the code in lower case in the entry afterwards.
        QTest::newRow("unit gain") << QStringList{"Com6C", "Com40"} << "" << "01 CE 1A 6C 40 00" << "6c";
        QTest::newRow("unit gain of another code") << QStringList{} << "6F4000" << "01 CE 1A 6F 40 00" << "6f";
        QTest::newRow("typed gain") << QStringList{} << "6C3F80" << "01 CE 1A 6C 3F 80" << "6C";
    }
    void gainCalibration()
    {
        QFETCH(QStringList, buttons);
        QFETCH(QString, typed);
        QFETCH(QString, body);
        QFETCH(QString, entryAfter);
        SinglePhasePanel *p = openInConfiguration();
        // Both values stand 1% below their range, and both measured rows send 40 A5.
        p->Text3.value(1)->setText("49.5"); // against the current range 50
        p->Text3.value(0)->setText("396");  // against the voltage range 400
        for (const QString &b : buttons)
            p->findChild<QPushButton *>(b)->click();
        if (!typed.isEmpty()) {
            p->checkoutsendtxt->setText(typed);
            // Typing does not enable Comfzjz, so the typed rows enable it directly.
            p->Comfzjz->setEnabled(true);
        }
        p->Comfzjz->click();
        const QString frame = hexSpaced(rawFrame(test::hexBytes(body)));
        QCOMPARE(fx->requestsHex(), QStringList{frame});
        QCOMPARE(p->checkoutsendtxt->text(), entryAfter);
        QCOMPARE(p->Text4->toPlainText(), QString(" ") + frame);
        // The echoed frame is eight bytes.
        QCOMPARE(p->Labfhzj->text(), QString("8"));
        QVERIFY(fx->dialogs->shown.isEmpty());
    }
    void unitGainFrame()
    {
        // Pins the CRC of the two unit-gain frames the gain rows compare against.
        QCOMPARE(hexSpaced(rawFrame(test::hexBytes("01 CE 1A 6C 40 00"))), QString("01 CE 1A 6C 40 00 9E DF"));
        QCOMPARE(hexSpaced(rawFrame(test::hexBytes("01 CE 1A 75 40 00"))), QString("01 CE 1A 75 40 00 4F 18"));
    }

    void gainRefusals_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        // Refusals cover length, codes other than 6C and 75, non-hex digits and a zero gain.
        QTest::newRow("four characters") << "6C12" << kGainEntryLengthText;
        QTest::newRow("code of another panel") << "6F" << gainEntryCodeText({0x6C, 0x75});
        QTest::newRow("not a code") << "6D" << gainEntryCodeText({0x6C, 0x75});
        QTest::newRow("not hexadecimal") << "6C3G80" << kGainEntryDigitsText;
        QTest::newRow("typed gain of another code") << "723F80" << gainEntryCodeText({0x6C, 0x75});
        QTest::newRow("zero gain") << "750000" << kGainZeroText;
    }
    void gainRefusals()
    {
        QFETCH(QString, typed);
        QFETCH(QString, message);
        SinglePhasePanel *p = openInConfiguration();
        // Com6C enables Comfzjz; the typed entry then replaces the code.
        p->Com6C->click();
        p->checkoutsendtxt->setText(typed);
        p->Comfzjz->click();
        // A refused entry sends nothing and raises an error dialog titled 错误提示.
        QVERIFY(fx->sim.requests().isEmpty());
        QCOMPARE(fx->dialogs->lastText(), message);
        QCOMPARE(fx->dialogs->shown.last().title, QString("错误提示"));
    }

    void phaseCalibration_data()
    {
        QTest::addColumn<QString>("powerFactor");
        QTest::addColumn<QString>("manual"); // with "相位手动" ticked
        QTest::addColumn<int>("code");       // -1: refused, nothing sent
        QTest::addColumn<QString>("message");
        // +0.7071 gives 24; 0.0009 above or below moves the code by 4 down or up; +0.7200 wraps
        // below 0 to 222; +0.7069 keeps the odd 25.
        QTest::newRow("0.7071 centre") << "+0.7071" << "" << 24 << "";
        QTest::newRow("0.7080") << "+0.7080" << "" << 20 << "";
        QTest::newRow("0.7062") << "+0.7062" << "" << 28 << "";
        QTest::newRow("0.7200 wraps") << "+0.7200" << "" << 222 << "";
        QTest::newRow("0.7069 odd kept") << "+0.7069" << "" << 25 << "";
        // In manual mode the power factor box is ignored (here "abc"), blanks around the entry are
        // trimmed and lower case is accepted.
        QTest::newRow("manual 2A") << "abc" << " 2A " << 0x2A << "";
        QTest::newRow("manual lower case") << "abc" << "ff" << 0xFF << "";
        QTest::newRow("manual not hex") << "+0.7071" << "ZZ" << -1 << "相位手动时请在调试命令发送框中输入2位十六进制数！";
        // The whole entry is the code: more digits are refused, never cut.
        QTest::newRow("manual six digits") << "+0.7071" << "2A0000" << -1 << "相位手动时请在调试命令发送框中输入2位十六进制数！";
        QTest::newRow("manual 12.5") << "+0.7071" << "12.5" << -1 << "相位手动时请在调试命令发送框中输入2位十六进制数！";
        QTest::newRow("manual one digit") << "+0.7071" << "A" << -1 << "相位手动时请在调试命令发送框中输入2位十六进制数！";
        QTest::newRow("not a number") << "超标+0.7071" << "" << -1 << "功率因数不是数值，未发送相位命令！";
        // +0.8000 and +0.6000 are refused, unlike +0.7200, which wraps.
        QTest::newRow("0.80 beyond a byte") << "+0.8000" << "" << -1 << "相位码超出0到255的范围，未发送相位命令！";
        QTest::newRow("0.60 beyond a byte") << "+0.6000" << "" << -1 << "相位码超出0到255的范围，未发送相位命令！";
    }
    void phaseCalibration()
    {
        QFETCH(QString, powerFactor);
        QFETCH(QString, manual);
        QFETCH(int, code);
        QFETCH(QString, message);
        SinglePhasePanel *p = openInConfiguration();
        // ComN switches the panel to phase calibration, which enables ComPhaseAngle.
        p->ComN->click();
        QVERIFY(p->ComPhaseAngle->isEnabled());
        p->Text3.value(4)->setText(powerFactor);
        if (!manual.isEmpty()) {
            p->Check_Phase->setChecked(true);
            p->checkoutsendtxt->setText(manual);
        }
        p->ComPhaseAngle->click();
        if (code < 0) {
            QVERIFY(fx->sim.requests().isEmpty());
            QCOMPARE(fx->dialogs->lastText(), message);
            return;
        }
        // Six fixed bytes, the code, then 34 34; the test adds no CRC to this frame.
        QByteArray frame = test::hexBytes("01 CE 1A 40 6A B7");
        frame.append(char(code));
        frame.append(test::hexBytes("34 34"));
        QCOMPARE(fx->requestsHex(), QStringList{hexSpaced(frame)});
        // The reply replaces the notice: eight bytes, a blank after each.
        QCOMPARE(p->Text4->toPlainText(), hexDump(frame.left(8), DumpBlank::After));
        QVERIFY(fx->dialogs->shown.isEmpty());
    }

    void keyboardReachesHiddenControls()
    {
        SinglePhasePanel *p = openInConfiguration();
        p->show();
        QVERIFY(QTest::qWaitForWindowExposed(p));
        // Behind the front frame or beyond the edge: not visible to the user.
        const QRect frame = p->outOfSight->frontFrame()->geometry();
        // The front frame covers the whole panel, so any control outside it is hidden behind it.
        QVERIFY(frame.contains(p->rect()));
        QVERIFY(p->outOfSight->frontFrame()->isAncestorOf(p->Text1));
        for (QWidget *w : std::initializer_list<QWidget *>{p->comi, p->Text4, p->Command9, p->Com40})
            QVERIFY2(!p->outOfSight->frontFrame()->isAncestorOf(w), qPrintable(w->objectName()));
        // The out-of-reach container starts at or past the right edge of the window.
        QVERIFY(p->outOfSight->beyondEdge()->x() >= p->width());

        fx->sim.setCeHandler(1, test::replyOf(16), true);
        // Tab reaches the hidden zero button, and Space on it sends the same frame as a click.
        QVERIFY(tabTo(p, p->comi));
        QTest::keyClick(p->comi, Qt::Key_Space);
        QCOMPARE(fx->requestsHex(), QStringList{hexSpaced(rawFrame(test::hexBytes("01 CE 0A 30 12 34")))});
        QVERIFY(tabTo(p, p->Com40));
        // 75 plus the hidden Com40 gives 754000.
        p->checkoutsendtxt->setText("75");
        QTest::keyClick(p->Com40, Qt::Key_Space);
        QCOMPARE(p->checkoutsendtxt->text(), QString("754000"));
    }

    void openFromMainWindow_data()
    {
        QTest::addColumn<QString>("code");
        for (const char *c : {"QADI10", "QAFE11", "QAFE14", "QAFEA1"})
            QTest::newRow(c) << c;
    }
    void openFromMainWindow()
    {
        QFETCH(QString, code);
        // Each row starts with a new main window.
        frmComm::destroyInstance();
        frmComm *main = frmComm::instance();
        main->show();
        // Each of the four module codes must open the DQADI panel.
        main->addModuleRow(1, code, 400, 50);
        main->LV_ItemClick(main->LV->topLevelItem(0));
        main->Command4->click();
        PanelBase *opened = nullptr;
        // The opened panel is the visible PanelBase among the top-level widgets.
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *pb = qobject_cast<PanelBase *>(top); pb && pb->isVisible())
                opened = pb;
        QVERIFY(opened);
        QCOMPARE(opened->objectName(), QString("DQADI"));
        // The main window stays disabled while the panel is open and is enabled again when it
        // closes.
        QVERIFY(!main->isEnabled());
        opened->close();
        QVERIFY(main->isEnabled());
        // Every other window closes and the main window is released, so the next row starts clean.
        test::closeAllButMain();
        frmComm::destroyInstance();
    }
};

QTEST_MAIN(TestDqadi)
#include "tst_dqadi.moc"
