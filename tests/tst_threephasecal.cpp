// Gain calibration and phase adjustment of the three-phase meters: the
// channel-code entry and its refusals, the gain check, "400000" and "相位", the
// phase codes (computed, two-phase, typed, refused), the initial phase, and
// the zero and rated calibrations on DQAFYT and DQABY3H, byte for byte with
// their echoes and dumps.
#include <QCheckBox>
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
#include "panels/common/gaincalibration.h"
#include "panels/common/numbers.h"
#include "panels/threephase/threephasepanel.h"
#include "sim/threephasesim.h"
#include "support/collectorfixture.h"
#include "support/simfixture.h"

using namespace xw;
using xw::test::hexBytes;
using xw::threephase::ThreePhaseDescription;
using xw::threephase::ThreePhasePanel;

namespace {

// The dump the simulated meter's reply to `request` shows.
QString replyDump(const QString &request, int ratedBytes, DumpBlank side, int shown = -1)
{
    // The simulator builds its reply from the request's bytes and ratedBytes, and rawFrame wraps
    // it. A negative shown, the default -1, dumps the whole reply; otherwise only that many
    // leading bytes are dumped.
    const QByteArray reply = rawFrame(sim::threePhaseCeReply(hexBytes(request), ratedBytes));
    return hexDump(shown < 0 ? reply : reply.left(shown), side);
}

} // namespace

// Each test gets its own SimFixture from init, holding one simulated three-phase meter at address
// 1. Cleanup closes the panels before the fixture is dropped, so no state carries from one test
// into the next.
class TestThreePhaseCal : public QObject {
    Q_OBJECT

    std::unique_ptr<test::SimFixture> fx;

    // A panel in debug mode (where it has one), its log cleared.
    ThreePhasePanel *open(const QString &name, bool debug = true)
    {
        // The description is looked up by name and dereferenced at once. Timer1 is switched off
        // before anything else, so the panel's timer cannot fire during a test.
        auto *p = new ThreePhasePanel(*ThreePhaseDescription::find(name));
        p->Timer1->setEnabled(false);
        if (debug)
            p->Option1->click();
        // Both logs are cleared only after construction and the mode switch, so requests and
        // dialogs caused by opening the panel never show up in a test's comparisons.
        fx->sim.clearLog();
        fx->dialogs->clear();
        return p;
    }
    // Looks the child up by object name. Callers click the result at once, so every name they pass
    // must exist on the panel.
    QPushButton *button(QWidget *p, const QString &name) { return p->findChild<QPushButton *>(name); }

private slots:
    void initTestCase() { test::prepareCollectorTests(); }

    // A fixture that fails to start stops the test with the fixture's own error text.
    void init()
    {
        fx = std::make_unique<test::SimFixture>();
        QVERIFY2(fx->start(), qPrintable(fx->error()));
        sim::addThreePhaseMeter(fx->sim, 1);
        fx->selectModule(1, 250, 5);
    }

    // Panels are closed first, then the fixture is destroyed; the next init builds a new one.
    void cleanup()
    {
        test::closePanels();
        fx.reset();
    }

    // --- the entry of "单路校正" without a window ---

    void gainEntries_data()
    {
        // Only lengths two and six are accepted; the rows with 0, 1, 3, 4, 5 and 7 characters all
        // get the length refusal.
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("result"); // "kind code gain after" or the refusal
        const QString length = kGainEntryLengthText;
        const QString codes = gainEntryCodeText({0x6C, 0x6F, 0x72, 0x75, 0x78, 0x7B});
        // The code comes back upper-cased through hex2, while entryAfter keeps the typed case:
        // "7b" leaves "7b", and "6c3fa0" leaves "6c". The unit-gain row "6C4000" is the exception
        // and leaves the lower-case "6c".
        QTest::newRow("code") << "6C" << "measured 6C 4000 6C";
        QTest::newRow("code lower case") << "7b" << "measured 7B 4000 7b";
        QTest::newRow("unit gain") << "6C4000" << "unit 6C 4000 6c";
        QTest::newRow("typed gain") << "6C4123" << "typed 6C 4123 6C";
        QTest::newRow("typed gain lower case") << "6c3fa0" << "typed 6C 3FA0 6c";
        // The code check is made against the list passed in. 7A and 6D are refused even when
        // followed by a valid gain, and the message lists the accepted codes.
        QTest::newRow("not a code") << "7A" << codes;
        QTest::newRow("6D") << "6D" << codes;
        QTest::newRow("typed with another code") << "7A4000" << codes;
        QTest::newRow("typed not hexadecimal") << "6C41G3" << kGainEntryDigitsText;
        // The leading blank counts as one of the six characters and is not a hex digit, so this
        // entry gets the digits refusal rather than the length one.
        QTest::newRow("six with a blank") << " 6C412" << kGainEntryDigitsText;
        QTest::newRow("empty") << "" << length;
        QTest::newRow("one") << "6" << length;
        QTest::newRow("three") << "6C4" << length;
        QTest::newRow("four") << "6C40" << length;
        QTest::newRow("five") << "6C400" << length;
        QTest::newRow("seven") << "6C40000" << length;
    }
    void gainEntries()
    {
        QFETCH(QString, entry);
        QFETCH(QString, result);
        QString refusal;
        // On refusal parseGainEntry returns nothing and fills refusal; the row's result column
        // then holds the expected message.
        const auto e = parseGainEntry(entry, {0x6C, 0x6F, 0x72, 0x75, 0x78, 0x7B}, &refusal);
        if (!e) {
            QCOMPARE(refusal, result);
            return;
        }
        const QString kind = e->kind == GainEntry::Measured ? "measured" : e->kind == GainEntry::UnitGain ? "unit" : "typed";
        QCOMPARE(QString("%1 %2 %3 %4").arg(kind, hex2(e->code), hexText(e->gain), e->entryAfter), result);
    }

    // --- gain calibration on the panels ---

    void gainFromMeasuredValue()
    {
        // Text3 slot 0 holds the reading for code 6C and Text1 the rated value. 250 / 247.5 ×
        // 0x4000 = 16549.5, which ends up as 16549 = 0x40A5, the gain bytes in the frame below.
        ThreePhasePanel *p = open("DQAFYT");
        p->Text3.value(0)->setText("247.5");
        p->Text1->setText("250");
        p->checkoutsendtxt->setText("");
        button(p, "Com6C")->click();
        QCOMPARE(p->checkoutsendtxt->text(), QString("6C"));
        // Choosing a code enables single-channel calibration and disables "相位", the opposite of
        // what ComN does in phaseButtonSwitches.
        QVERIFY(p->Comfzjz->isEnabled());
        QVERIFY(!p->ComPhaseAngle->isEnabled());
        p->Comfzjz->click();
        const QString frame = "01 CE 1A 6C 40 A5 5E A4";
        QCOMPARE(fx->requestsHex(), QStringList{frame});
        QCOMPARE(p->Text4->toPlainText(), replyDump(frame, 16, DumpBlank::Before));
        // After the send the entry is cut back to the bare code, so another click repeats the
        // calibration with a freshly computed gain.
        QCOMPARE(p->Labfhzj->text(), QString("6"));
        QCOMPARE(p->checkoutsendtxt->text(), QString("6C"));
        QVERIFY(fx->dialogs->shown.isEmpty());
    }

    void gainUnitAndTyped()
    {
        ThreePhasePanel *p = open("DQABY3H");
        button(p, "Com75")->click();
        // Com40 appends the unit gain 4000 to the code. A second press on a six-character entry is
        // refused with a dialog, and the entry stays as it was.
        button(p, "Com40")->click();
        QCOMPARE(p->checkoutsendtxt->text(), QString("754000"));
        button(p, "Com40")->click();
        QCOMPARE(fx->dialogs->lastText(), QString("文本框中字符有错或已经输入“4000”！"));
        QCOMPARE(fx->dialogs->shown.last().title, QString("输入提示！"));
        QCOMPARE(p->checkoutsendtxt->text(), QString("754000"));
        p->Comfzjz->click();
        QCOMPARE(p->checkoutsendtxt->text(), QString("75"));
        p->checkoutsendtxt->setText("6c4000");
        p->Comfzjz->click();
        // A typed unit gain in lower case leaves the code in lower case, matching the "unit gain"
        // row of gainEntries.
        QCOMPARE(p->checkoutsendtxt->text(), QString("6c"));
        p->checkoutsendtxt->setText("6C4123");
        p->Comfzjz->click();
        const QStringList sent = fx->requestsHex();
        QCOMPARE(sent.size(), 3);
        QVERIFY(sent.at(0).startsWith("01 CE 1A 75 40 00"));
        QCOMPARE(sent.at(1), QString("01 CE 1A 6C 40 00 9E DF"));
        QVERIFY(sent.at(2).startsWith("01 CE 1A 6C 41 23"));
    }

    // The gain check's own outcomes: no correction needed, Abort on a low
    // reading, a missing reading: nothing on the wire.
    void gainCheckSendsNothing_data()
    {
        QTest::addColumn<QString>("measured");
        QTest::addColumn<QString>("message");
        QTest::newRow("within 0.2 class") << "250.1" << "满量程无需校正,在0.2级精度范围内";
        QTest::newRow("low, Abort") << "200" << "请确认输入信号是否正确？信号值偏低！";
        QTest::newRow("high, Abort") << "300" << "请确认输入信号是否正确？信号值偏高！";
    }
    void gainCheckSendsNothing()
    {
        QFETCH(QString, measured);
        QFETCH(QString, message);
        ThreePhasePanel *p = open("DQAFYT");
        // Text3 slot 1 holds the reading for code 6F. Text1 is not set here, so the panel's own
        // rated value decides which row's message appears.
        p->Text3.value(1)->setText(measured);
        button(p, "Com6F")->click();
        // The queued Abort answers the low or high prompt. In every row the request log stays
        // empty.
        fx->dialogs->answers = {Dialogs::Answer::Abort};
        p->Comfzjz->click();
        QCOMPARE(fx->dialogs->shown.value(0).text, message);
        QVERIFY(fx->sim.requests().isEmpty());
    }

    void gainRefusalsSendNothing_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("message");
        QTest::newRow("7A") << "7A" << gainEntryCodeText({0x6C, 0x6F, 0x72, 0x75, 0x78, 0x7B});
        QTest::newRow("three characters") << "6C4" << QString(kGainEntryLengthText);
        QTest::newRow("not hexadecimal") << "6CXYZW" << QString(kGainEntryDigitsText);
    }
    void gainRefusalsSendNothing()
    {
        QFETCH(QString, entry);
        QFETCH(QString, message);
        ThreePhasePanel *p = open("DQAFYT");
        button(p, "Com6C")->click();
        p->checkoutsendtxt->setText(entry);
        p->Comfzjz->click();
        QCOMPARE(fx->dialogs->lastText(), message);
        // Refusals at the panel use the title 错误提示 and leave the typed entry untouched for
        // correction.
        QCOMPARE(fx->dialogs->shown.last().title, QString("错误提示"));
        QCOMPARE(p->checkoutsendtxt->text(), entry);
        QVERIFY(fx->sim.requests().isEmpty());
    }

    // In read mode the code buttons and "相位" do nothing; "400000" still works
    // on DQAFYT, while on DQABY3H it sits in the disabled frame.
    void readModeButtons()
    {
        ThreePhasePanel *p = open("DQAFYT", false);
        p->checkoutsendtxt->setText("72");
        button(p, "Com6C")->click();
        // Without debug mode neither the code button nor ComN changes the entry, enables Comfzjz
        // or writes to Text4.
        button(p, "ComN")->click();
        QCOMPARE(p->checkoutsendtxt->text(), QString("72"));
        QVERIFY(!p->Comfzjz->isEnabled());
        QVERIFY(p->Text4->toPlainText().isEmpty());
        // Com40 still appends 4000 in read mode on DQAFYT, turning "72" into "724000".
        button(p, "Com40")->click();
        QCOMPARE(p->checkoutsendtxt->text(), QString("724000"));

        ThreePhasePanel *q = open("DQABY3H", false);
        // Passes if the button is disabled either itself or through an ancestor.
        QVERIFY(!button(q, "Com40")->isEnabledTo(nullptr) || !button(q, "Com40")->isEnabled());
    }

    void phaseButtonSwitches()
    {
        ThreePhasePanel *p = open("DQAFYT");
        button(p, "Com6C")->click();
        button(p, "ComN")->click();
        // ComN swaps the two send buttons and shows the phase notice in Text4.
        QVERIFY(!p->Comfzjz->isEnabled());
        QVERIFY(p->ComPhaseAngle->isEnabled());
        QCOMPARE(p->Text4->toPlainText(), QString(kPhaseNotice));
    }

    // --- phase adjustment ---

    void phaseAdjust_data()
    {
        QTest::addColumn<QStringList>("factors");
        QTest::addColumn<bool>("twoPhase");
        QTest::addColumn<QString>("frame");
        // Text3 slots 9 to 11 hold the A, B and C power factors, and the three bytes after 2A are
        // their codes. Here 0.7071 gives 19, 0.7200 gives DE and 0.7060 gives 1C.
        QTest::newRow("worked example") << QStringList{"+0.7071", "+0.7200", "+0.7060"} << false
                                        << "01 CE 2A 19 DE 1C E9 AC";
        // With Chk_QABO4 checked, the C code is sent as 00 and C's box is never read.
        QTest::newRow("two-phase module") << QStringList{"+0.7071", "+0.7200", "+0.7060"} << true
                                          << "01 CE 2A 19 DE 00 E8 65";
        QTest::newRow("all at the reference") << QStringList{"0.7071", "0.7071", "0.7071"} << false << "01 CE 2A 19 18 18";
        // Factors 0.7080, 0.7075 and 0.7069 give the codes 15, 16 and 18.
        QTest::newRow("0.7080, 0.7075, 0.7069") << QStringList{"0.7080", "0.7075", "0.7069"} << false << "01 CE 2A 15 16 18";
    }
    void phaseAdjust()
    {
        QFETCH(QStringList, factors);
        QFETCH(bool, twoPhase);
        QFETCH(QString, frame);
        ThreePhasePanel *p = open("DQAFYT");
        for (int k = 0; k < 3; ++k)
            p->Text3.value(9 + k)->setText(factors.at(k));
        if (twoPhase)
            p->Text3.value(11)->setText("garbage"); // not read for a two-phase module
        p->Chk_QABO4->setChecked(twoPhase);
        // The "before" text is replaced: Text4 holds only the reply dump, blank after, unlike
        // Command7, which appends to what was there.
        p->setDebugText("before");
        p->ComPhaseAngle->click();
        QVERIFY(fx->requestsHex().value(0).startsWith(frame));
        QCOMPARE(p->Text4->toPlainText(), replyDump(fx->requestsHex().value(0), 16, DumpBlank::After));
        QCOMPARE(p->Labfhzj->text(), QString("6"));
    }

    void phaseManualAndRefusals()
    {
        ThreePhasePanel *p = open("DQAFYT");
        p->Check_Phase->setChecked(true);
        // With Check_Phase set, the entry is used as three typed codes. The surrounding blanks are
        // dropped, giving 1A 1B 1C.
        p->checkoutsendtxt->setText(" 1A1B1C ");
        p->ComPhaseAngle->click();
        QVERIFY(fx->requestsHex().value(0).startsWith("01 CE 2A 1A 1B 1C"));

        fx->sim.clearLog();
        // Two characters, five characters, a non-hex digit and eight characters all get the same
        // manual-entry refusal.
        for (const char *entry : {"6C", "1A1B1", "1A1B1G", "1A1B1C1D"}) {
            p->checkoutsendtxt->setText(QString(entry));
            p->ComPhaseAngle->click();
            QCOMPARE(fx->dialogs->lastText(), QString(kPhaseManualText));
        }
        // Computed codes that do not fit a byte, and boxes without a number.
        p->Check_Phase->setChecked(false);
        for (const QStringList &f : {QStringList{"0.5", "0.7071", "0.7071"}, QStringList{"0.7071", "0.9", "0.7071"},
                                     QStringList{"0.7071", "abc", "0.7071"}}) {
            for (int k = 0; k < 3; ++k)
                p->Text3.value(9 + k)->setText(f.at(k));
            p->ComPhaseAngle->click();
        }
        // mid(4) skips the four manual refusals. The computed codes 945 and -578 fall outside a
        // byte, and "abc" is reported as an invalid reading; none of them reaches the wire.
        QCOMPARE(fx->dialogs->texts().mid(4), (QStringList{"A相相位值945超出0到255，未发送相位校准命令！",
                                                         "B相相位值-578超出0到255，未发送相位校准命令！",
                                                         "B相功率因数读数无效，未发送相位校准命令！"}));
        QVERIFY(fx->sim.requests().isEmpty());
    }

    void initialPhase()
    {
        ThreePhasePanel *p = open("DQAFYT");
        p->setDebugText("x");
        // Command7 always sends the fixed codes 18 18 18 and appends its dump after the text
        // already in Text4.
        p->Command7->click();
        QCOMPARE(fx->requestsHex(), QStringList{"01 CE 2A 18 18 18 EA 0F"});
        QCOMPARE(p->Text4->toPlainText(), "x" + replyDump("01 CE 2A 18 18 18 EA 0F", 16, DumpBlank::After));
        QCOMPARE(p->Labfhzj->text(), QString("6"));
    }

    // --- zero and rated calibrations ---

    void zeroAndRated_data()
    {
        QTest::addColumn<QString>("panel");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("frame");
        QTest::addColumn<QString>("echo");
        QTest::addColumn<int>("bytes");
        QTest::addColumn<bool>("before");
        const QString trailer = " 12 34";
        // Each echo is written to Text4 before the reply arrives; the frame's trailer follows the
        // command bytes. Only the rated calibrations dump with the blank before.
        QTest::newRow("voltage zero") << "DQAFYT" << "Comv" << "01 CE 0A 31" + trailer << " 1 CE 0A 31 =>" << 22 << false;
        QTest::newRow("zero") << "DQAFYT" << "comi" << "01 CE 0A 30" + trailer << " 10 0A 30 =>" << 16 << false;
        QTest::newRow("rated") << "DQAFYT" << "comzbzj" << "01 CE 1A 31" + trailer << " 26 1A 31 =>" << 16 << true;
        QTest::newRow("rated DQABY3H") << "DQABY3H" << "comzbzj" << "01 CE 1A 31" + trailer << " 26 1A 31 =>" << 60
                                       << true;
    }
    void zeroAndRated()
    {
        QFETCH(QString, panel);
        QFETCH(QString, button);
        QFETCH(QString, frame);
        QFETCH(QString, echo);
        QFETCH(int, bytes);
        QFETCH(bool, before);
        // The meter is added again with the rated byte count of the panel under test: 60 for
        // DQABY3H, 16 otherwise.
        sim::addThreePhaseMeter(fx->sim, 1, panel == "DQABY3H" ? 60 : 16);
        ThreePhasePanel *p = open(panel);
        // this-> is needed because the fetched QString named button hides the helper.
        this->button(p, button)->click();
        const QString sent = fx->requestsHex().value(0);
        QVERIFY2(sent.startsWith(frame), qPrintable(sent));
        QCOMPARE(p->Text4->toPlainText(),
                 echo + replyDump(sent, bytes, before ? DumpBlank::Before : DumpBlank::After));
        // Labfhzj shows the number of reply bytes, the value of the row's bytes column.
        QCOMPARE(p->Labfhzj->text(), QString::number(bytes));
        if (button == "comzbzj") {
            QCOMPARE(fx->dialogs->lastText(), QString("你确定要校准额定值吗？按ENTER确认"));
            // A second rated calibration adds its count.
            p->comzbzj->click();
            // The count accumulates, 16 then 32 on DQAFYT, instead of restarting.
            QCOMPARE(p->Labfhzj->text(), QString::number(2 * bytes));
            // Cancel sends nothing.
            fx->sim.clearLog();
            fx->dialogs->answers = {Dialogs::Answer::Cancel};
            p->comzbzj->click();
            // Cancel on the confirmation sends no request.
            QVERIFY(fx->sim.requests().isEmpty());
        }
    }

    // --- a reply of one byte ---

    // Every command of the template stops only when no byte came: one byte
    // is a reply, dumped and counted like a full one.
    void oneByteReply_data()
    {
        QTest::addColumn<QString>("panel");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("text");  // Text4 afterwards ("x" stood there before)
        QTest::addColumn<QString>("count"); // Labfhzj afterwards ("3" before)
        QTest::addColumn<int>("limitMs");   // the command's time limit
        QTest::newRow("零点调试") << "DQAFYT" << "comi" << " 10 0A 30 =>01 " << "1" << 10000;
        QTest::newRow("交直流电压零点调试") << "DQAFYT" << "Comv" << " 1 CE 0A 31 =>01 " << "1" << 8000;
        // The rated calibrations add the single byte to the previous count, so "3" becomes "4".
        // The other commands replace the count with "1".
        QTest::newRow("额定值校正") << "DQAFYT" << "comzbzj" << " 26 1A 31 => 01" << "4" << 10000;
        QTest::newRow("额定值校正 DQABY3H") << "DQABY3H" << "comzbzj" << " 26 1A 31 => 01" << "4" << 10000;
        // Only Command7 keeps the earlier "x" in Text4; the other commands replace it with their
        // echo and dump.
        QTest::newRow("置初始相位值") << "DQAFYT" << "Command7" << "x01 " << "1" << 500;
        QTest::newRow("相位调试") << "DQAFYT" << "ComPhaseAngle" << "01 " << "1" << 500;
        QTest::newRow("单路校正") << "DQAFYT" << "Comfzjz" << " 01" << "1" << 500;
    }
    void oneByteReply()
    {
        QFETCH(QString, panel);
        QFETCH(QString, button);
        QFETCH(QString, text);
        QFETCH(QString, count);
        QFETCH(int, limitMs);
        ThreePhasePanel *p = open(panel);
        // The inputs are made valid for every button: factors at 0.7071, a unit-gain entry, and
        // both send buttons forced on regardless of mode.
        for (int k = 0; k < 3; ++k)
            p->Text3.value(9 + k)->setText("0.7071");
        p->checkoutsendtxt->setText("6C4000");
        p->ComPhaseAngle->setEnabled(true);
        p->Comfzjz->setEnabled(true);
        p->setDebugText("x");
        p->Labfhzj->setText("3");
        // limitMs is the command's own time limit from the row, passed on to
        // clickAgainstOneByteReply.
        fx->clickAgainstOneByteReply(this->button(p, button), limitMs);
        QCOMPARE(fx->sim.requests().size(), 1);
        QCOMPARE(p->Text4->toPlainText(), text);
        QCOMPARE(p->Labfhzj->text(), count);
    }

    // --- one command at a time ---

    // A calibration clicked while another waits for its module runs after
    // it: the first keeps its echo, the second's echo and dump follow alone.
    void secondCommandWaitsForFirst_data()
    {
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("frame");
        QTest::addColumn<QString>("text");
        QTest::newRow("零点调试") << "comi" << "01 CE 0A 30 12 34" << " 10 0A 30 =>" + replyDump("01 CE 0A 30 12 34", 16, DumpBlank::After);
        QTest::newRow("置初始相位值") << "Command7" << "01 CE 2A 18 18 18"
                                  << " 1 CE 0A 31 =>" + replyDump("01 CE 2A 18 18 18 EA 0F", 16, DumpBlank::After);
        QTest::newRow("单路校正") << "Comfzjz" << "01 CE 1A 6C 40 00"
                              << replyDump("01 CE 1A 6C 40 00 9E DF", 16, DumpBlank::Before);
        QTest::newRow("相位调试") << "ComPhaseAngle" << "01 CE 2A 19 18 18"
                              << replyDump("01 CE 2A 19 18 18", 16, DumpBlank::After);
    }
    void secondCommandWaitsForFirst()
    {
        QFETCH(QString, second);
        QFETCH(QString, frame);
        QFETCH(QString, text);
        ThreePhasePanel *p = open("DQAFYT");
        for (int k = 0; k < 3; ++k)
            p->Text3.value(9 + k)->setText("0.7071");
        p->checkoutsendtxt->setText("6C4000");
        p->Comfzjz->setEnabled(true);
        p->ComPhaseAngle->setEnabled(true);
        // Silence keeps Comv waiting for its full limit, and the 0.05 time scale shortens that
        // wait.
        fx->sim.pushFault(sim::Fault::silence()); // the first command waits for its limit
        Bus::instance().setTimeScale(0.05);
        int waiting = -1;
        QString textDuringWait;
        auto *once = new QObject(p);
        // A one-shot handler: on the first write it removes itself and queues the second click.
        // The queued call runs while Comv's click is still waiting, which is why the locals
        // captured by reference still exist and are filled by the time the comparisons below run.
        connect(&Bus::instance(), &Bus::wrote, once, [&, once] {
            once->deleteLater();
            QObject::disconnect(&Bus::instance(), &Bus::wrote, once, nullptr);
            QMetaObject::invokeMethod(p, [&] {
                button(p, second)->click();
                // The second command is queued behind the first rather than sent, so one command
                // is pending.
                waiting = p->pendingCommands();
                Bus::instance().setTimeScale(1); // the second command waits as in the program
                textDuringWait = p->Text4->toPlainText();
            }, Qt::QueuedConnection);
        });
        p->Comv->click();
        QCOMPARE(waiting, 1);
        QCOMPARE(textDuringWait, QString(" 1 CE 0A 31 =>"));
        const QStringList wire = fx->requestsHex();
        QCOMPARE(wire.size(), 2);
        QVERIFY(wire.at(0).startsWith("01 CE 0A 31 12 34"));
        QVERIFY2(wire.at(1).startsWith(frame), qPrintable(wire.at(1)));
        // Whether the first echo survives depends on the second command: Command7 keeps it and
        // appends, while the others replace Text4 with their own echo or dump.
        QCOMPARE(p->Text4->toPlainText(), text);
        QCOMPARE(p->pendingCommands(), 0);
    }
};

// QTEST_MAIN supplies main. The moc include is needed because a Q_OBJECT class is declared in this
// .cpp file.
QTEST_MAIN(TestThreePhaseCal)
#include "tst_threephasecal.moc"
