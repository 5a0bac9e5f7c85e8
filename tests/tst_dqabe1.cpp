// The high-frequency collector panel DQABE1 against the simulator: the poll's
// eleven reads with their texts, the three modes, the six setting writes with
// their questions, echoes, dumps and round trip, the seven calibration
// commands with the channel check, and the front frame.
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
#include "panels/common/calkit.h"
#include "panels/common/outofsight.h"
#include "panels/common/modulesettings.h"
#include "panels/dc/dqabe1.h"
#include "sim/dcmodules.h"
#include "support/collectorfixture.h"
#include "support/dcfixture.h"
#include "support/replies.h"
#include "support/simfixture.h"

using namespace xw;
using xw::dc::Dqabe1;

namespace {

// The eleven read frames that one poll sends, in order, as hex text. tick must return exactly this
// list.
const QStringList kPoll = {"01 03 00 EA 00 01 A5 FE", "01 03 00 ED 00 01 14 3F", "01 03 00 EB 00 01 F4 3E",
                           "01 03 00 EF 00 01 B5 FF", "01 03 00 00 00 38 44 18", "01 03 00 40 00 08 45 D8",
                           "01 03 00 68 00 10 C5 DA", "01 03 01 10 00 10 44 3F", "01 03 01 08 00 08 C4 32",
                           "01 03 00 E8 00 01 04 3E", "01 03 00 E9 00 01 55 FE"};

} // namespace

class TestDqabe1 : public QObject {
    Q_OBJECT

    std::unique_ptr<test::SimFixture> fx;

    // Opens the panel through the shared helper and casts it. A null result means the name did not
    // give a Dqabe1.
    Dqabe1 *open() { return qobject_cast<Dqabe1 *>(test::openDcPanel(QStringLiteral("DQABE1"))); }
    // Drives one poll through the fixture and returns the frames it sent, as hex.
    QStringList tick(Dqabe1 *p) { return test::tick(p, *fx); }
    // Text3 holds the panel's value boxes. Tests read them by index, up to index 79.
    QString box(Dqabe1 *p, int i) { return p->Text3.at(i)->text(); }

private slots:
    void initTestCase() { test::prepareDcTests(); }

    void init()
    {
        // Each test starts a new simulator with one high-frequency collector at address 1,
        // matching modAddress "1". Voltage 250 is the value the load shows in Text1.
        fx = std::make_unique<test::SimFixture>();
        QVERIFY2(fx->start(), qPrintable(fx->error()));
        sim::addHighFrequencyCollector(fx->sim, 1);
        M1().modAddress = "1";
        M1().Voltage = 250;
    }

    void cleanup()
    {
        // Panels close before the fixture goes, so none outlives the simulator it talks to.
        test::closePanels();
        fx.reset();
    }

    void load()
    {
        Dqabe1 *p = open();
        QVERIFY(p);
        // Load state: reading mode Option2 with the timer running, the combos filled with their
        // defaults, and the calibration buttons disabled until calibration mode is chosen.
        QCOMPARE(p->windowTitle(), QString("XW-QABE2/QABE1/QABE3 8路高频采集器产品测试－Tarvex"));
        QCOMPARE(p->Text1->text(), QString("250"));
        QVERIFY(p->Option2->isChecked());
        QVERIFY(p->Timer1->isEnabled());
        QCOMPARE(p->Combo[1]->count(), 21);
        QCOMPARE(p->Combo[1]->itemText(0), QString("2=10Hz 高通(默认)"));
        QCOMPARE(p->Combo[6]->count(), 12);
        QCOMPARE(p->Combo[2]->currentText(), QString("正常时间"));
        QCOMPARE(p->Combo[6]->currentText(), QString("1ksps"));
        for (QWidget *w : std::initializer_list<QWidget *>{p->comi, p->Comv, p->comzbzj, p->Command10, p->Comfzjz,
                                                            p->Command7, p->ComPhaseAngle, p->FraOrder, p->Command5})
            QVERIFY(!w->isEnabled());
        QVERIFY(p->Command13->isEnabled()); // the setting buttons stay enabled after the load
        p->show();
        // These widgets exist but are kept out of view after show, while the setting button and
        // the last value box stay visible.
        for (QWidget *w : std::initializer_list<QWidget *>{p->Option1, p->Text4, p->LabTX, p->FraOrder, p->comi,
                                                            p->Label20})
            QVERIFY2(isOutOfSight(w), qPrintable(w->objectName()));
        QVERIFY(!isOutOfSight(p->Command13));
        QVERIFY(!isOutOfSight(p->Text3.at(79)));
    }

    void pollAndTexts()
    {
        auto &s = fx->sim;
        // Register values are set before the panel opens, so the first tick already reads them.
        s.setRegisters(1, 0x0000, {0xFFFF, 0x2710});
        s.setRegister(1, 0x0008, 0x8000);     // peak with bit 15: 0
        s.setRegister(1, 0x0018, 5000);       // frequency
        s.setRegister(1, 0x0028, 0x2710);     // peak-to-peak
        s.setRegister(1, 0x0030, 1234);       // period
        s.setRegister(1, 0x0040, 5050);       // duty
        s.setRegisters(1, 0x0068, {0x0001, 0x86A0, 0x8001, 0x86A0});
        s.setRegisters(1, 0x0110, {4000});
        s.setRegister(1, 0x0118, 2000);
        s.setRegister(1, 0x0108, 1000);
        s.setRegister(1, 0x00E8, 2);
        s.setRegister(1, 0x00E9, 1);
        s.setRegister(1, 0x00EA, 2);
        s.setRegister(1, 0x00EB, 0);
        s.setRegister(1, 0x00ED, 1);
        s.setRegister(1, 0x00EF, 9);
        Dqabe1 *p = open();
        // All eleven frames are answered, so the success count reads 11 and the error count 0.
        QCOMPARE(tick(p), kPoll);
        QCOMPARE(p->LabTX->text(), QString("11"));
        QCOMPARE(p->LabErr->text(), QString("0"));
        QCOMPARE(box(p, 0), QString("-0.0250"));
        QCOMPARE(box(p, 1), QString("+250.0000"));
        QCOMPARE(box(p, 8), QString("50"));
        QCOMPARE(box(p, 16), QString("10000.0000"));
        QCOMPARE(box(p, 17), QString("10000.0000"));
        QCOMPARE(box(p, 24), QString("250"));
        QCOMPARE(box(p, 32), QString("12340"));
        QCOMPARE(box(p, 40), QString("50.5"));
        QCOMPARE(box(p, 48), QString("100"));
        QCOMPARE(box(p, 56), QString("50"));
        QCOMPARE(box(p, 64), QString("25"));
        QCOMPARE(box(p, 72), QString("0"));
        // Combo[1] shows only the bare code, while the other combos show the list item for the
        // code their register holds.
        QCOMPARE(p->Combo[1]->currentText(), QString("2"));
        QCOMPARE(p->Combo[2]->currentText(), QString("时间减半"));
        QCOMPARE(p->Combo[3]->currentText(), QString("2=10us"));
        QCOMPARE(p->Combo[4]->currentText(), QString("0=0.01Hz"));
        QCOMPARE(p->Combo[5]->currentText(), QString("1=5Hz高通滤波"));
        QCOMPARE(p->Combo[6]->currentText(), QString("9=50ksps"));
        // A code outside its list leaves the text; the periods then follow it.
        s.setRegister(1, 0x00EA, 7);
        s.setRegister(1, 0x00EF, 12);
        tick(p);
        QCOMPARE(p->Combo[3]->currentText(), QString("2=10us"));
        QCOMPARE(p->Combo[6]->currentText(), QString("9=50ksps"));
        // A unit text that is no list item leaves the period boxes.
        p->Combo[3]->setEditText("单位");
        s.setRegister(1, 0x0030, 1);
        tick(p);
        QCOMPARE(box(p, 32), QString("12340"));
    }

    void failedExchange()
    {
        Dqabe1 *p = open();
        fx->sim.clearLog();
        // With these faults queued, exactly one of the eleven exchanges fails. Every request is
        // still sent, one error and ten successes are counted, box 0 stays empty and Text4 carries
        // the error text.
        fx->sim.pushFault({});
        fx->sim.pushFault({});
        fx->sim.pushFault({});
        fx->sim.pushFault({});
        fx->sim.pushFault(sim::Fault::exception());
        p->Timer1->fire();
        QCOMPARE(fx->sim.requests().size(), 11);
        QCOMPARE(p->LabErr->text(), QString("1"));
        QCOMPARE(p->LabTX->text(), QString("10"));
        QCOMPARE(box(p, 0), QString());
        QCOMPARE(p->Text4->toPlainText(), QString("Error! 通讯错误 "));
    }

    void settingWrite_data()
    {
        // Each row gives a combo index, the text to put in it, the single frame expected, the echo
        // prefix in Text4, and the confirmation question with its title.
        QTest::addColumn<int>("list");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("frame");
        QTest::addColumn<QString>("echo");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("title");
        QTest::newRow("FFT first item") << 1 << "2=10Hz 高通(默认)" << "01 06 00 E8 00 02 88 3F" << " 1 00 E8 =>"
                                        << "你确定要更改FFT滤波设置吗？按ENTER确认" << "更改FFT滤波设置";
        QTest::newRow("sample rate 9") << 6 << "9=50ksps" << "01 06 00 EF 00 09 78 39" << " 1 00 EF =>"
                                       << "你确定要更新采样率吗？按ENTER确认" << "更新采样率";
        QTest::newRow("update time") << 2 << "1=时间减半" << "01 06 00 E9 00 01 99 FE" << " 1 00 E9 =>"
                                     << "你确定要更新时间设置吗？按ENTER确认" << "更新时间设置";
    }
    void settingWrite()
    {
        QFETCH(int, list);
        QFETCH(QString, text);
        QFETCH(QString, frame);
        QFETCH(QString, echo);
        QFETCH(QString, question);
        QFETCH(QString, title);
        Dqabe1 *p = open();
        // Option3 is the settings mode: it stops the timer and unchecks the reading mode.
        p->Option3->setChecked(true);
        QVERIFY(!p->Timer1->isEnabled());
        QVERIFY(!p->Option2->isChecked());
        p->Combo[list]->setEditText(text);
        fx->sim.clearLog();
        // Index 0 is a placeholder so that each combo index picks its own button: 1 to 5 map to
        // Command13 to Command17, and 6 maps to Command4.
        const QList<QPushButton *> buttons = {nullptr, p->Command13, p->Command14, p->Command15,
                                              p->Command16, p->Command17, p->Command4};
        buttons[list]->click();
        QCOMPARE(fx->requestsHex(), QStringList{frame});
        QCOMPARE(fx->dialogs->lastText(), question);
        QCOMPARE(fx->dialogs->shown.last().title, title);
        // Text4 shows the echo prefix, a space, and the frame sent.
        QCOMPARE(p->Text4->toPlainText(), echo + QLatin1Char(' ') + frame);
        // Labfhzj accumulates reply bytes: 8 after the first write and 16 after a second write of
        // the same kind.
        QCOMPARE(p->Labfhzj->text(), QString("8"));
        // After a write the panel returns to reading mode with the timer on, and the setting
        // buttons stay enabled, so the second click still goes through.
        QVERIFY(p->Option2->isChecked());
        QVERIFY(!p->Option3->isChecked());
        QVERIFY(p->Timer1->isEnabled());
        QVERIFY(p->Command13->isEnabled());
        buttons[list]->click();
        QCOMPARE(p->Labfhzj->text(), QString("16"));
    }

    void settingWriteOneByteIsNoReply()
    {
        // A setting write needs two bytes back: one leaves the echo alone.
        Dqabe1 *p = open();
        // Labfhzj is preset to 3 so the check can show that a one-byte reply adds nothing.
        p->Option3->setChecked(true);
        p->Combo[6]->setEditText("9=50ksps");
        p->Labfhzj->setText("3");
        // The fixture answers this click with a single byte only.
        fx->clickAgainstOneByteReply(p->Command4, 20000);
        QCOMPARE(p->Text4->toPlainText(), QString(" 1 00 EF =>"));
        QCOMPARE(p->Labfhzj->text(), QString("3"));
        QVERIFY(p->Option2->isChecked()); // back to reading all the same
    }

    void roundTrip()
    {
        // What the poll shows writes back the code it came from.
        fx->sim.setRegister(1, 0x00E8, 2);
        fx->sim.setRegister(1, 0x00E9, 1);
        Dqabe1 *p = open();
        tick(p);
        p->Option3->setChecked(true);
        fx->sim.clearLog();
        p->Command13->click();
        // Each write returns the panel to reading mode, so settings mode is chosen again before
        // the second write.
        p->Option3->setChecked(true);
        p->Command14->click();
        QCOMPARE(fx->requestsHex(), (QStringList{"01 06 00 E8 00 02 88 3F", "01 06 00 E9 00 01 99 FE"}));
    }

    void refusedOrCancelled()
    {
        Dqabe1 *p = open();
        p->Option3->setChecked(true);
        fx->sim.clearLog();
        // This text is not a list item, so the button shows the refusal text, sends nothing and
        // stays in settings mode.
        p->Combo[5]->setEditText("高通");
        p->Command17->click();
        QCOMPARE(fx->dialogs->lastText(), settingRefusalText("滤波器设置", "高通"));
        QVERIFY(p->Option3->isChecked());
        // The scripted cancel answers the question before the write, so nothing is sent while
        // Combo[6] keeps its default text.
        fx->dialogs->answers = {Dialogs::Answer::Cancel};
        p->Command4->click(); // "1ksps" would be code 2
        QVERIFY(fx->sim.requests().isEmpty());
        QVERIFY(p->Option3->isChecked());
    }

    void calibrations_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("replies"); // bytes back: 8, 1 or none (0)
        QTest::addColumn<QString>("frame");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("count");
        // r8 and b8 hold the same eight bytes, with the space trailing in one and leading in the
        // other. Rows using r8 replace the count with 8, and rows using b8 add 8 to the preset 3,
        // giving 11.
        const QString r8 = QStringLiteral("01 02 03 04 05 06 07 08 ");
        const QString b8 = QStringLiteral(" 01 02 03 04 05 06 07 08");
        QTest::newRow("comi") << "comi" << "1" << 8 << "01 CE 30 0A 12 34 4A 6F" << " 1CE 30 0A =>" + r8 << "8";
        // With no reply, the text stops at the arrow (or ends in " 空" for some buttons) and the
        // count keeps its preset 3.
        QTest::newRow("comi silent") << "comi" << "1" << 0 << "01 CE 30 0A 12 34 4A 6F" << " 1CE 30 0A =>"
                                     << "3";
        QTest::newRow("Comv") << "Comv" << "1" << 8 << "01 CE 30 1A 12 34 4B AA" << " 1 CE 30 1A =>" + r8 << "8";
        QTest::newRow("comzbzj") << "comzbzj" << "1" << 8 << "01 CE 31 1A 12 34 4A 56" << " 1CE 31 1A =>" + b8
                                 << "11";
        QTest::newRow("comzbzj silent") << "comzbzj" << "1" << 0 << "01 CE 31 1A 12 34 4A 56"
                                        << " 1CE 31 1A => 空" << "3";
        QTest::newRow("Command10") << "Command10" << "1" << 8 << "01 CE 33 1A 12 34 4B EE"
                                   << " 1 CE 33 1A =>" + b8 << "11";
        // Leading and trailing blanks are trimmed: "  3 " is sent as channel 03 and echoed as "3".
        QTest::newRow("Comfzjz trims") << "Comfzjz" << "  3 " << 8 << "01 CE 32 03 12 34 9B D5"
                                       << " 1 CE 32 3 >= " + b8 << "11";
        QTest::newRow("Comfzjz silent") << "Comfzjz" << "3" << 0 << "01 CE 32 03 12 34 9B D5"
                                        << " 1 CE 32 3 >=  空" << "3";
        // 2.5 rounds half up: the frame carries 03 while the echo keeps "2.5".
        QTest::newRow("Command7 half up") << "Command7" << "2.5" << 8 << "01 CE 34 03 12 34 9B 5D"
                                          << " 1 CE 34 2.5 >= " + r8 << "8";
        QTest::newRow("Command7 silent") << "Command7" << "3" << 0 << "01 CE 34 03 12 34 9B 5D"
                                         << " 1 CE 34 3 >=  空" << "3";
        // One byte: dumped where one byte is enough, " 空" where two are needed.
        QTest::newRow("comzbzj one byte") << "comzbzj" << "1" << 1 << "01 CE 31 1A 12 34 4A 56"
                                          << " 1CE 31 1A => 空" << "3";
        // Comfzjz accepts one byte as a reply, dumping "01" and adding 1 to the count (3 becomes
        // 4). comzbzj and ComPhaseAngle need two bytes, so they show " 空" and leave the count
        // unchanged.
        QTest::newRow("Comfzjz one byte") << "Comfzjz" << "3" << 1 << "01 CE 32 03 12 34 9B D5"
                                          << " 1 CE 32 3 >=  01" << "4";
        QTest::newRow("ComPhaseAngle one byte") << "ComPhaseAngle" << "3" << 1 << "01 CE 36 03 12 34 9A E5"
                                                << " 1 CE 36 3 >=  空" << "3";
    }
    void calibrations()
    {
        QFETCH(QString, button);
        QFETCH(QString, entry);
        QFETCH(int, replies);
        QFETCH(QString, frame);
        QFETCH(QString, text);
        QFETCH(QString, count);
        Dqabe1 *p = open();
        // The simulator answers module 1's calibration frames with the eight bytes 01 to 08 that
        // the r8 and b8 texts expect.
        fx->sim.setCeHandler(1, test::replyOf(8), true);
        // Option1 is the calibration mode, which stops the timer.
        p->Option1->setChecked(true);
        QVERIFY(!p->Timer1->isEnabled());
        // A preset of 3 keeps the three outcomes apart: a replaced count, an added count and an
        // unchanged count.
        p->Labfhzj->setText("3");
        p->checkoutsendtxt->setText(entry);
        // Silence goes by quickly on the scaled clock; a one-byte reply is
        // awaited on the shared fixture's clock, so a busy machine's late
        // byte counts.
        if (replies == 0) {
            Bus::instance().setTimeScale(0.01);
            fx->sim.pushFault(sim::Fault::silence());
        }
        fx->sim.clearLog();
        QPushButton *b = p->findChild<QPushButton *>(button);
        // Only the one-byte rows read this table, one value for each button they use, and the
        // value is passed to the fixture's one-byte click.
        const QHash<QString, int> limits = {{"comzbzj", 1000}, {"Comfzjz", 1000}, {"ComPhaseAngle", 500}};
        if (replies == 1)
            fx->clickAgainstOneByteReply(b, limits.value(button));
        else
            b->click();
        QVERIFY(fx->sim.waitForRequests(1)); // a frame the module ignores is logged on its own time
        QCOMPARE(fx->requestsHex(), QStringList{frame});
        QCOMPARE(p->Text4->toPlainText(), text);
        QCOMPARE(p->Labfhzj->text(), count);
    }

    void channelButtonsAndChecks()
    {
        // A module at address 3 shows that the frames take their first byte from modAddress.
        M1().modAddress = "3";
        fx->sim.addModule(3);
        Dqabe1 *p = open();
        p->Option1->setChecked(true);
        QVERIFY(p->FraOrder->isEnabled());
        // Each channel button ComV1 to ComV8 is labelled V1 to V8 and writes its number into the
        // entry.
        for (int n = 1; n <= 8; ++n) {
            auto *b = p->findChild<QPushButton *>(QStringLiteral("ComV%1").arg(n));
            QVERIFY(b);
            QCOMPARE(b->text(), QStringLiteral("V%1").arg(n));
            b->click();
            QCOMPARE(p->checkoutsendtxt->text(), QString::number(n));
        }
        p->findChild<QPushButton *>("ComV5")->click();
        QCOMPARE(p->checkoutsendtxt->text(), QString("5"));
        fx->sim.clearLog();
        p->ComPhaseAngle->click();
        // Channel 5 from ComV5 and address 3 both appear in the frame and in the echo.
        QCOMPARE(fx->requestsHex(), QStringList{"03 CE 36 05 12 34 7B 06"});
        QVERIFY(p->Text4->toPlainText().startsWith(" 3 CE 36 5 >= "));
        // Refused: nothing sent.
        fx->sim.clearLog();
        // Command7 refuses an empty entry, a non-numeric one, one above 8 and 0.4, each with a
        // dialog.
        for (const QString &entry : {QString(""), QString("abc"), QString("9"), QString("0.4")}) {
            p->checkoutsendtxt->setText(entry);
            p->Command7->click();
        }
        // The entry is cut to its leading digits and trimmed, so "  12abc" becomes "12", which is
        // then refused. That makes five dialogs in all, the last being the 1 to 8 range text.
        p->checkoutsendtxt->setText("  12abc");
        p->Comfzjz->click();
        QCOMPARE(p->checkoutsendtxt->text(), QString("12"));
        QVERIFY(fx->sim.requests().isEmpty());
        QCOMPARE(fx->dialogs->shown.size(), 5);
        QCOMPARE(fx->dialogs->lastText(), channelRangeText(1, 8));
        // Cancel on the rated question.
        fx->dialogs->answers = {Dialogs::Answer::Cancel};
        p->comzbzj->click();
        QVERIFY(fx->sim.requests().isEmpty());
    }

    void portButton()
    {
        Dqabe1 *p = open();
        p->Option1->setChecked(true);
        QVERIFY(p->Command5->isEnabled());
        // In calibration mode Command5 closes the port: its label switches and Option2 is disabled
        // inside Frame1, yet Option4 stays enabled.
        p->Command5->click();
        QVERIFY(!Bus::instance().port().portOpen());
        QCOMPARE(p->Command5->text(), QString("打开串口"));
        QVERIFY(!p->Option2->isEnabledTo(p->Frame1));
        QVERIFY(p->Option4->isEnabled());
        // Reading can still be started with Option4.
        p->Option4->setChecked(true);
        QVERIFY(p->Timer1->isEnabled());
        p->Option3->setChecked(true); // settings mode enables the button again
        p->Command5->click();
        // A second click reopens the port, re-enables Option2 and restores the label.
        QVERIFY(Bus::instance().port().portOpen());
        QVERIFY(p->Option2->isEnabledTo(p->Frame1));
        QCOMPARE(p->Command5->text(), QString("关闭串口"));
    }
};

QTEST_MAIN(TestDqabe1)
#include "tst_dqabe1.moc"
