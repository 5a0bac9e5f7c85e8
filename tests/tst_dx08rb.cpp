// The resistance, RTD and NTC module panel DX08RB against a simulated module:
// the seven reads of its poll with their texts and error numbers, the
// channel-type write and its refusals, the line compensation behind the
// module's lock (the lock words from the settings), the two switches, the
// speed, the controls behind the front frame, and opening it from the main
// window.
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QToolButton>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTreeWidget>
#include <QtTest>

#include "bus/bus.h"
#include "bus/frame.h"
#include "bus/module1.h"
#include "panels/common/calkit.h"
#include "panels/common/panelregistry.h"
#include "panels/common/portguard.h"
#include "panels/special/dx08rbpanel.h"
#include "panels/special/temperatureform.h"
#include "platform/settingsstore.h"
#include "shell/frmcomm.h"
#include "sim/temperaturemodules.h"
#include "support/collectorfixture.h"
#include "support/shellfixture.h"
#include "support/simfixture.h"
#include "support/temperaturefixture.h"

using namespace xw;
using namespace xw::temperature;
using test::hexBytes;

namespace {

// The seven requests of one poll in the order it sends them, each as address, function 03, start
// register, register count and two trailing check bytes: 16 words from 0x1240, 16 from 0x2000, 8
// from 0x02E0, 8 from 0x0200, then one word each from 0x0089, 0x0085 and 0x0081. The poll tests
// compare against the whole list, so the order is part of what they check.
const QStringList kPoll = {"01 03 12 40 00 10 40 AA", "01 03 20 00 00 10 4F C6", "01 03 02 E0 00 08 44 42",
                           "01 03 02 00 00 08 45 B4", "01 03 00 89 00 01 55 E0", "01 03 00 85 00 01 95 E3",
                           "01 03 00 81 00 01 D4 22"};

// Builds an expected frame from a body written without its two trailing bytes: rawFrame completes
// it and hexSpaced gives the same spaced hex that requestsHex() returns.
QString framed(const QString &body)
{
    return hexSpaced(rawFrame(hexBytes(body)));
}

} // namespace

class TestDx08rb : public QObject {
    Q_OBJECT

    std::unique_ptr<test::SimFixture> fx;

    // The poll timer is disabled so a poll happens only when a test calls fire(), and the
    // simulator log is cleared after loading so requestsHex() holds only what the test itself
    // causes.
    Dx08rbPanel *open()
    {
        auto *p = qobject_cast<Dx08rbPanel *>(PanelRegistry::instance().create("DX08RB"));
        if (p) {
            p->Timer1->setEnabled(false);
            test::waitLoaded(p);
        }
        fx->sim.clearLog();
        return p;
    }

    // Checking Option1 is what enables the compensation frame, the unlock button and the port
    // button (see loadState); the compensation write stays disabled until an unlock.
    Dx08rbPanel *openInSettingMode()
    {
        Dx08rbPanel *p = open();
        if (p)
            p->Option1->setChecked(true);
        return p;
    }

private slots:
    // First: the lock words are read once, from the settings beside the trailer.
    void lockWordsFromSettings()
    {
        // Test mode points QStandardPaths at test locations, so these saved words do not land in
        // the user's settings.
        QStandardPaths::setTestModeEnabled(true);
        SettingsStore::save("XW", "Calibration", "CompensationUnlock", "a1b2");
        SettingsStore::save("XW", "Calibration", "CompensationLock", "xyz");
        // The saved text is taken as hex, so "a1b2" becomes 0xA1B2; "xyz" does not parse and falls
        // back to the default.
        QCOMPARE(compensationUnlockWord(), std::uint16_t(0xA1B2));
        QCOMPARE(compensationLockWord(), kDefaultCompensationLock); // malformed: the default
        // The simulator's module takes the program's defaults.
        QCOMPARE(sim::kCompensationUnlock, kDefaultCompensationUnlock);
        // Because the simulated module uses the defaults, every other test has init() reset the
        // panel's words to the defaults so unlock and lock match the module.
        QCOMPARE(sim::kCompensationLock, kDefaultCompensationLock);
    }

    void initTestCase()
    {
        test::prepareTemperatureTests();
    }

    // Each test gets a fresh simulator with one resistance/RTD module at address 1, and the panel
    // is pointed at address 1 through M1().
    void init()
    {
        // Skipped for the first test, which checks the words as read from the settings and must
        // not see them overwritten.
        if (QByteArray(QTest::currentTestFunction()) != "lockWordsFromSettings")
            setCompensationLockWords(kDefaultCompensationUnlock, kDefaultCompensationLock);
        fx = std::make_unique<test::SimFixture>();
        QVERIFY2(fx->start(), qPrintable(fx->error()));
        M1().modAddress = "1";
        sim::addResistanceRtdModule(fx->sim, 1);
    }

    // Panels are closed before the fixture is dropped, so the next test starts with no open panel
    // and a fresh simulator.
    void cleanup()
    {
        test::closePanels();
        fx.reset();
    }

    // The panel is created directly rather than through open(), because open() clears the log and
    // would hide any request sent while loading.
    void loadState()
    {
        auto *p = qobject_cast<Dx08rbPanel *>(PanelRegistry::instance().create("DX08RB"));
        QVERIFY(p);
        p->Timer1->setEnabled(false);
        QVERIFY(fx->requestsHex().isEmpty()); // the load sends nothing
        QCOMPARE(p->windowTitle(), QString("新 8路/16路电阻值采集模块产品测试窗口"));
        QVERIFY(p->Option2->isChecked());
        QCOMPARE(p->Label20->text(), QString("0:00:00"));
        QVERIFY(p->Opt_gd[0]->isChecked() && p->Opt_gd[2]->isChecked());
        QVERIFY(p->channelOptions[0]->isChecked());
        QCOMPARE(p->Text5->text(), QString("1"));
        QCOMPARE(p->OptR->currentText(), QString("型号或量程"));
        QCOMPARE(p->OptR->count(), 18);
        QCOMPARE(p->TXT_type[0]->text(), QString("0"));
        // In read mode (Option2, the default) these controls are all disabled.
        for (QWidget *w : {static_cast<QWidget *>(p->FrameType), static_cast<QWidget *>(p->FrameCompensation),
                           static_cast<QWidget *>(p->speed->frame()), static_cast<QWidget *>(p->Command11),
                           static_cast<QWidget *>(p->Command8)})
            QVERIFY(!w->isEnabled());
        p->Option1->setChecked(true);
        QVERIFY(p->FrameCompensation->isEnabled() && p->Command17->isEnabled() && p->Command11->isEnabled());
        QVERIFY(!p->Command8->isEnabled()); // only after "解锁"
    }

    // Worked values: the resistance words are read in pairs, so 0x0000 0x2710 = 10000 shows as
    // 100, and the pairs 0x7FFF 0xFFFF and 0xFFFF 0xFFFF both show a break. Temperatures are in
    // tenths with a sign bit: 0x00EB = 235 gives +23.5, 0x8019 gives -2.5, 0x7FFF a break and
    // 0x8000 a fault. Compensation is signed thousandths: 0xFF9C = -100 gives -0.1, 370 gives
    // 0.37. The type word 0x8011 shows as 17, with its top bit dropped.
    void pollFramesAndTexts()
    {
        fx->sim.setRegisters(1, 0x1240, {0x0000, 0x2710, 0x7FFF, 0xFFFF, 0xFFFF, 0xFFFF});
        fx->sim.setRegisters(1, 0x2000, {0x00EB, 0x8019, 0x7FFF, 0x8000});
        fx->sim.setRegisters(1, 0x02E0, {0xFF9C, 370});
        fx->sim.setRegisters(1, 0x0200, {200, 0x8011, 255});
        fx->sim.setRegister(1, 0x0089, 1);
        fx->sim.setRegister(1, 0x0085, 0);
        fx->sim.setRegister(1, 0x0081, 2);
        Dx08rbPanel *p = open();
        p->Timer1->fire();
        // All seven reads go out in order even though the switch and speed reads follow the
        // counted ones.
        QCOMPARE(fx->requestsHex(), kPoll);
        QCOMPARE(p->Text3.value(1)->text(), QString("100"));
        QCOMPARE(p->Text3.value(2)->text(), QString("断线"));
        QCOMPARE(p->Text3.value(3)->text(), QString("断线"));
        QCOMPARE(p->Text3.value(9)->text(), QString("+23.5"));
        QCOMPARE(p->Text3.value(10)->text(), QString("-2.5"));
        QCOMPARE(p->Text3.value(11)->text(), QString("断线"));
        QCOMPARE(p->Text3.value(12)->text(), QString("故障"));
        QCOMPARE(p->Txt3.value(1)->text(), QString("-0.1")); // signed, as written
        QCOMPARE(p->Txt3.value(2)->text(), QString("0.37"));
        QCOMPARE(p->TXT_type[0]->text(), QString("200"));
        QCOMPARE(p->TXT_type[1]->text(), QString("17"));
        QCOMPARE(p->TXT_type[2]->text(), QString("255"));
        // Register 0x0089 = 1 selects Opt_gd[1], 0x0085 = 0 selects Opt_gd[3] and speed 2 selects
        // Opt_spd[2]; the write test shows the same pairing the other way.
        QVERIFY(p->Opt_gd[1]->isChecked());
        QVERIFY(p->Opt_gd[3]->isChecked());
        QVERIFY(p->speed->Opt_spd[2]->isChecked());
        QCOMPARE(p->Lab_gd->text(), QString("共点读取成功"));
        QCOMPARE(p->Label17->text(), QString("分段读取成功"));
        QCOMPARE(p->speed->Lab_speed->text(), QString("速度读取成功"));
        // Only the first four reads are counted, so four successes give 4; the switch and speed
        // reads never change LabTX or LabErr.
        QCOMPARE(p->LabTX->text(), QString("4"));
        QCOMPARE(p->Text4->toPlainText(), QString()); // every read but the second empties it
    }

    // The two echoed reads show their request in the debug box from the
    // moment it is sent, while its reply is awaited.
    void echoWhileTheReplyIsAwaited()
    {
        Dx08rbPanel *p = open();
        const QByteArray read1 = hexBytes(kPoll.at(0)), read2 = hexBytes(kPoll.at(1));
        QStringList atSend;
        // The handler records the debug box at the moment each of the first two requests is
        // written, before its delayed reply arrives.
        const auto conn = connect(&Bus::instance(), &Bus::wrote, this, [&](const QByteArray &bytes) {
            if (bytes == read1 || bytes == read2)
                atSend << p->Text4->toPlainText();
        });
        fx->sim.pushFault(sim::Fault::delay(200));
        fx->sim.pushFault(sim::Fault::delay(200));
        // Pre-filled so the check shows that the box is replaced at send time, not appended to.
        p->setDebugText(QStringLiteral("old"));
        p->Timer1->fire();
        disconnect(conn);
        // In the expected echo the leading bytes are written in decimal and the rest in hex, so
        // 0x12 and 0x40 appear as 18 and 64.
        QCOMPARE(atSend, (QStringList{" >>读电阻:1  3  18  64  0 10 40 AA ", " >>读电阻:1  3  32  0  0 10 4F C6 "}));
        QCOMPARE(fx->requestsHex(), kPoll);
        QCOMPARE(p->LabTX->text(), QString("4"));
    }

    // failing is the index of the counted read that gets a bad reply; type is the error type the
    // panel then shows: 1 for either of the first two reads, 2 for compensation, 3 for the channel
    // types.
    void pollFailures_data()
    {
        QTest::addColumn<int>("failing");
        QTest::addColumn<QString>("type");
        QTest::newRow("resistances") << 0 << "1";
        QTest::newRow("temperatures") << 1 << "1";
        QTest::newRow("compensation") << 2 << "2";
        QTest::newRow("types") << 3 << "3";
    }

    void pollFailures()
    {
        QFETCH(int, failing);
        QFETCH(QString, type);
        Dx08rbPanel *p = open();
        // The pass-through entries let the earlier reads succeed, so the long reply hits exactly
        // the read at index failing.
        for (int i = 0; i < failing; ++i)
            fx->sim.pushFault(sim::Fault());
        fx->sim.pushFault(sim::Fault::longReply(1));
        p->Timer1->fire();
        QCOMPARE(p->Laberr_type->text(), type);
        QCOMPARE(p->LabErr->text(), QString("1"));
        // One failure among four counted reads leaves three successes, and the poll still sends
        // all seven requests.
        QCOMPARE(p->LabTX->text(), QString("3"));
        QCOMPARE(fx->requestsHex(), kPoll);
    }

    void switchReadFailures()
    {
        Dx08rbPanel *p = open();
        // The four counted reads pass; bad check bytes hit only the three switch and speed reads.
        for (int i = 0; i < 4; ++i)
            fx->sim.pushFault(sim::Fault());
        for (int i = 0; i < 3; ++i)
            fx->sim.pushFault(sim::Fault::badCrc());
        p->Timer1->fire();
        QCOMPARE(p->Lab_gd->text(), QString("共点读取错误"));
        QCOMPARE(p->Label17->text(), QString("分段读取错误"));
        QCOMPARE(p->speed->Lab_speed->text(), QString("速度读取错误"));
        QCOMPARE(p->LabErr->text(), QString("0")); // not counted
    }

    void silentModule()
    {
        Dx08rbPanel *p = open();
        fx->sim.removeModule(1);
        // Time is scaled down so the seven unanswered reads do not slow the test.
        Bus::instance().setTimeScale(0.01);
        p->Timer1->fire();
        // All four counted reads fail; the type shows 3 because the channel-type read is the last
        // counted read to fail.
        QCOMPARE(p->LabErr->text(), QString("4"));
        QCOMPARE(p->Laberr_type->text(), QString("3"));
        QCOMPARE(p->Text4->toPlainText(), QString());
    }

    // A successful write goes to register 0x0200 + channel - 1 with the type code: "0.02-25Ω" is
    // 0xC8 = 200, "NTC 10K B=3950" is 0x11 = 17, and "off" is 0xFF. Type names match with case and
    // surrounding blanks ignored, a bare number is accepted only if it is a code in the list (206
    // yes; 7, 18 and "9A" no), and with OptR0 checked the placeholder text means off while a real
    // type is still written.
    void channelTypeWrite_data()
    {
        QTest::addColumn<int>("option"); // 1..8 channel option, 0 "通道关闭 "
        QTest::addColumn<QString>("text5");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("frame"); // empty: refused with `message`
        QTest::addColumn<QString>("message");
        QTest::newRow("ch1 25ohm") << 1 << "1" << "0.02-25Ω" << "01 06 02 00 00 C8 89 E4" << "";
        QTest::newRow("ch8 NTC") << 8 << "8" << "NTC 10K B=3950" << "01 06 02 07 00 11 F9 BF" << "";
        QTest::newRow("ch3 10M") << 3 << "3" << "0.02-10MΩ" << framed("01 06 02 02 00 CD") << "";
        QTest::newRow("case and blanks") << 2 << "2" << " ntc 10k b=3454 " << framed("01 06 02 01 00 0B") << "";
        QTest::newRow("bare code") << 4 << "4" << "206" << framed("01 06 02 03 00 CE") << "";
        QTest::newRow("off item") << 5 << "5" << "通道关闭" << framed("01 06 02 04 00 FF") << "";
        QTest::newRow("off option") << 0 << "6" << "型号或量程" << framed("01 06 02 05 00 FF") << "";
        QTest::newRow("off option, type") << 0 << "2" << "PT100" << framed("01 06 02 01 00 09") << "";
        // A checked channel option must agree with the channel typed in Text5, otherwise nothing
        // is sent.
        QTest::newRow("mismatch") << 3 << "4" << "PT100" << ""
                                  << "已选路数与所选通道不一致，请重新选择路数，未发送设置命令！";
        QTest::newRow("not a number") << 0 << "abc" << "PT100" << "" << channelNotNumberText(1, 8);
        QTest::newRow("channel 9") << 0 << "9" << "PT100" << "" << channelRangeText(1, 8);
        QTest::newRow("unknown type") << 1 << "1" << "PT200" << "" << unknownChannelTypeText("PT200");
        QTest::newRow("code not in list") << 1 << "1" << "18" << "" << unknownChannelTypeText("18");
        QTest::newRow("code 7 not in list") << 1 << "1" << "7" << "" << unknownChannelTypeText("7");
        QTest::newRow("number and letters") << 1 << "1" << "9A" << "" << unknownChannelTypeText("9A");
    }

    void channelTypeWrite()
    {
        QFETCH(int, option);
        QFETCH(QString, text5);
        QFETCH(QString, type);
        QFETCH(QString, frame);
        QFETCH(QString, message);
        Dx08rbPanel *p = openInSettingMode();
        if (option == 0)
            p->OptR0->click();
        else
            p->channelOptions[option - 1]->click();
        // Clicking a channel option unchecks OptR0, as they share one choice.
        QVERIFY(option == 0 || !p->OptR0->isChecked());
        p->Text5->setText(text5);
        p->OptR->setEditText(type);
        p->Comd2->click();
        if (frame.isEmpty()) {
            QVERIFY(fx->requestsHex().isEmpty());
            QCOMPARE(fx->dialogs->lastText(), message);
            return;
        }
        QCOMPARE(fx->requestsHex(), QStringList{frame});
        QCOMPARE(p->Text4->toPlainText(), QString("修改成功"));
        QCOMPARE(p->Label4->text(), QString("修改成功"));
        QCOMPARE(p->Labfhzj->text(), QString("8"));
        QVERIFY(fx->dialogs->shown.isEmpty());
    }

    void channelButtonsTypeTheChannel()
    {
        Dx08rbPanel *p = openInSettingMode();
        // Each channel button or option types its index + 1 into Text5.
        p->channelButtons[6]->click(); // "7路", behind the front frame
        QCOMPARE(p->Text5->text(), QString("7"));
        p->channelOptions[2]->click();
        QCOMPARE(p->Text5->text(), QString("3"));
    }

    void compensationBehindTheLock()
    {
        Dx08rbPanel *p = openInSettingMode();
        p->Text2->setText("1");
        p->Text1->setText("-100");
        // Locked: the module refuses the write.
        p->Command8_Click();
        QCOMPARE(p->Label6->text(), QString("补偿写入错误"));
        fx->sim.clearLog();

        p->Command17->click();
        // Unlock writes the unlock word to register 0x8000 and enables the write button.
        QCOMPARE(fx->requestsHex(), QStringList{framed("01 06 80 00 5A A5")});
        QCOMPARE(p->Label6->text(), QString("解锁成功"));
        QVERIFY(p->Command8->isEnabled());
        p->Text1->setText("100");
        p->Command8->click();
        // Channel 1 goes to 0x02E0: 100 is 0x0064, and -100 is written as two's complement 0xFF9C.
        QCOMPARE(fx->requestsHex().last(), QString("01 06 02 E0 00 64 88 6F"));
        QCOMPARE(p->Label6->text(), QString("补偿写入成功"));
        p->Text1->setText("-100");
        p->Command8->click();
        QCOMPARE(fx->requestsHex().last(), QString("01 06 02 E0 FF 9C C8 1D"));
        p->Text2->setText("2");
        p->Text1->setText("300");
        p->Command8->click();
        // Channel 2 goes to 0x02E1: 300 is 0x012C.
        QCOMPARE(fx->requestsHex().last(), framed("01 06 02 E1 01 2C"));
        p->Command18->click();
        // Lock writes the lock word to 0x8000, disables the write button, and the module register
        // then holds that word.
        QCOMPARE(fx->requestsHex().last(), framed("01 06 80 00 00 00"));
        QCOMPARE(p->Label6->text(), QString("加锁成功"));
        QVERIFY(!p->Command8->isEnabled());
        QCOMPARE(fx->sim.reg(1, 0x8000), sim::kCompensationLock);

        // Back in read mode the poll shows the negative value with its sign.
        p->Option2->setChecked(true);
        // Disabled again after the mode change so the only poll is the explicit fire() below.
        p->Timer1->setEnabled(false);
        p->Timer1->fire();
        QCOMPARE(p->Txt3.value(1)->text(), QString("-0.1"));
        // 300 thousandths shows as 0.3, with the trailing zeros dropped.
        QCOMPARE(p->Txt3.value(2)->text(), QString("0.3"));
    }

    void compensationRefusals_data()
    {
        QTest::addColumn<QString>("channel");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("title");
        // Valid values are whole numbers from -370 to 370 inclusive; out-of-range values get the
        // "线性校准" title, other refusals "提示".
        const QString range = QStringLiteral("线性校准超出范围，补偿值应为-370到370之间的整数（单位0.001Ω），按ENTER确认");
        // Guards that the panel's range text matches the literal used by the rows.
        QCOMPARE(compensationRangeText(), range);
        QTest::newRow("400") << "1" << "400" << range << "线性校准";
        QTest::newRow("-371") << "1" << "-371" << range << "线性校准";
        QTest::newRow("value text") << "1" << "abc" << "补偿值必须是数字，应为-370到370之间的整数（单位0.001Ω），未发送补偿值！"
                                    << "提示";
        QTest::newRow("channel 9") << "9" << "10" << channelRangeText(1, 8) << "提示";
        QTest::newRow("channel 0") << "0" << "10" << channelRangeText(1, 8) << "提示";
        QTest::newRow("channel text") << "" << "10" << channelNotNumberText(1, 8) << "提示";
    }

    void compensationRefusals()
    {
        QFETCH(QString, channel);
        QFETCH(QString, value);
        QFETCH(QString, message);
        QFETCH(QString, title);
        Dx08rbPanel *p = openInSettingMode();
        p->Command17->click();
        fx->sim.clearLog();
        // The dialog is answered Ok in advance, to show that even accepting the message sends
        // nothing.
        fx->dialogs->answers = {Dialogs::Answer::Ok};
        p->Text2->setText(channel);
        p->Text1->setText(value);
        p->Command8->click();
        QVERIFY(fx->requestsHex().isEmpty()); // whatever the answer
        QCOMPARE(fx->dialogs->lastText(), message);
        QCOMPARE(fx->dialogs->shown.last().title, title);
    }

    void failedUnlockStillEnablesWrite()
    {
        Dx08rbPanel *p = openInSettingMode();
        fx->sim.pushFault(sim::Fault::exception());
        p->Command17->click();
        QCOMPARE(p->Label6->text(), QString("解锁错误"));
        // A failed unlock still enables the write button, while a failed lock still disables it.
        QVERIFY(p->Command8->isEnabled());
        fx->sim.pushFault(sim::Fault::exception());
        p->Command18->click();
        QCOMPARE(p->Label6->text(), QString("加锁错误"));
        QVERIFY(!p->Command8->isEnabled());
    }

    void lockWordsFollowTheSettings()
    {
        // The words set here replace the defaults that init() set, and both frames carry them.
        setCompensationLockWords(0x1234, 0xABCD);
        Dx08rbPanel *p = openInSettingMode();
        p->Command17->click();
        p->Command18->click();
        QCOMPARE(fx->requestsHex(), QStringList({framed("01 06 80 00 12 34"), framed("01 06 80 00 AB CD")}));
    }

    // Command19 writes 0x0085 (Opt_gd[2] = 1, Opt_gd[3] = 0), cmd_gd writes 0x0089 (Opt_gd[0] = 0,
    // Opt_gd[1] = 1), and the speed button writes 0x0081 with the index of the checked Opt_spd.
    void switchesAndSpeed()
    {
        Dx08rbPanel *p = openInSettingMode();
        p->Opt_gd[3]->setChecked(true);
        p->Command19->click();
        p->Opt_gd[2]->setChecked(true);
        p->Command19->click();
        QCOMPARE(p->Label17->text(), QString("分段修改成功"));
        p->cmd_gd->click();
        p->Opt_gd[1]->setChecked(true);
        p->cmd_gd->click();
        QCOMPARE(p->Lab_gd->text(), QString("共点修改成功"));
        // Called directly on the panel with no speed option checked, which writes code 0.
        p->Comd13_Click(); // no speed option selected: code 0
        p->speed->Opt_spd[3]->setChecked(true);
        p->speed->Comd13->click();
        QCOMPARE(p->speed->Lab_speed->text(), QString("速度修改成功"));
        QCOMPARE(fx->requestsHex(),
                 QStringList({"01 06 00 85 00 00 98 23", "01 06 00 85 00 01 59 E3", "01 06 00 89 00 00 58 20",
                              "01 06 00 89 00 01 99 E0", framed("01 06 00 81 00 00"), "01 06 00 81 00 03 99 E3"}));
        fx->sim.clearLog();
        fx->sim.setRegister(1, 0x0081, 1);
        // The speed read button reads 0x0081 once and checks the matching option: 1 selects
        // Opt_spd[1].
        p->speed->Command7->click();
        QCOMPARE(fx->requestsHex(), QStringList{"01 03 00 81 00 01 D4 22"});
        QVERIFY(p->speed->Opt_spd[1]->isChecked());

        // One exception reply for each of the three writes below; the error texts begin with a
        // space.
        for (int i = 0; i < 3; ++i)
            fx->sim.pushFault(sim::Fault::exception());
        p->Command19->click();
        p->cmd_gd->click();
        p->speed->Comd13->click();
        QCOMPARE(p->Label17->text(), QString(" 分段修改出错"));
        QCOMPARE(p->Lab_gd->text(), QString(" 共点修改出错"));
        QCOMPARE(p->speed->Lab_speed->text(), QString(" 速度修改出错"));

        // Closed port: nothing sent, and the debug box says so.
        fx->sim.clearLog();
        // Command11 toggles the port; its text names the next action, so "打开串口" means the port is
        // now closed.
        p->Command11->click();
        QCOMPARE(p->Command11->text(), QString("打开串口"));
        p->Command19->click();
        QVERIFY(fx->requestsHex().isEmpty());
        QCOMPARE(p->Text4->toPlainText(), kPortClosedText);
        p->Command11->click();
        QCOMPARE(p->Command11->text(), QString("关闭串口"));
    }

    // The front frame hides the channel buttons, the stopwatch and the debug
    // frame; they stay in the tab order and work from the keyboard.
    void frontFrame()
    {
        Dx08rbPanel *p = open();
        p->show();
        const QRect window(QPoint(0, 0), p->size());
        // Frame4 is at least as large as the window, so it can cover everything placed under it.
        QVERIFY(p->Frame4->width() > p->width() && p->Frame4->height() >= p->height());
        // These buttons lie inside the window but under the front frame, so a click on their
        // centre reaches another widget; they stay visible and tab-focusable.
        for (const char *name : {"Command4", "Command5", "Comman8", "Command13", "Command14", "Command15"}) {
            auto *w = p->findChild<QWidget *>(name);
            const QRect r(positionIn(p, w), w->size());
            QVERIFY2(window.contains(r), name);
            QVERIFY2(p->childAt(r.center()) != w, name); // covered by the front frame
            QVERIFY(w->isVisible() && (w->focusPolicy() & Qt::TabFocus));
        }
        // These lie wholly outside the window.
        for (const char *name : {"Command12", "Command16", "Frame2"}) {
            auto *w = p->findChild<QWidget *>(name);
            QVERIFY2(!window.intersects(QRect(positionIn(p, w), w->size())), name);
        }
        QVERIFY(p->childAt(QRect(positionIn(p, p->Text4), p->Text4->size()).center()) != p->Text4);
        // These controls lie inside the window; unlike the buttons above, the test does not check
        // whether they are covered.
        for (const char *name : {"Text3_1", "Txt3_8", "Comd2", "Command8", "Command11", "Option1", "LabErr"}) {
            auto *w = p->findChild<QWidget *>(name);
            QVERIFY2(window.contains(QRect(positionIn(p, w), w->size())), name);
        }
    }

    void opensFromMainWindow_data()
    {
        QTest::addColumn<QString>("code");
        // Each of these product codes opens the same panel class.
        for (const char *code : {"YX08R", "YX08RB", "X08NTC", "YX08RP", "YX04RI"})
            QTest::newRow(code) << QString(code);
    }

    void opensFromMainWindow()
    {
        QFETCH(QString, code);
        auto *opened = qobject_cast<Dx08rbPanel *>(test::openFromMainWindow(code));
        QVERIFY(opened);
        // The main communication window is disabled while the panel is open and enabled again once
        // it closes.
        QVERIFY(!frmComm::instance()->isEnabled());
        opened->close();
        QVERIFY(frmComm::instance()->isEnabled());
        test::closeMainWindow();
    }
};

QTEST_MAIN(TestDx08rb)
#include "tst_dx08rb.moc"
