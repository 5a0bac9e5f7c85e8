// The relay-alarm block and the relay pulse without a window: frames, the
// checks of typed values, the read decode, and the exchange routines (dumps,
// counts, refusals, closed port) over a scripted exchanger; and the pulse of
// every panel that sends one, from its box to the wire.
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

#include "bus/frame.h"
#include "bus/module1.h"
#include "panels/common/alarmblock.h"
#include "panels/common/panelbase.h"
#include "platform/dialogs.h"
#include "platform/paneltimer.h"
#include "sim/population.h"
#include "support/panelopen.h"
#include "support/shellfixture.h"
#include "support/simfixture.h"

using namespace xw;
using xw::test::hexBytes;

namespace {

// Records what the routines report and answers each request from a script.
struct Recorder {
    QList<QByteArray> sent;
    QList<Reply> replies; // consumed in order; an empty script answers nothing
    // Stays -1 until a routine calls setCount, so a test can tell "never set" from a count of 0.
    int count = -1;
    QString text;

    // The returned closure captures this, so the Recorder must outlive every call to it. Each call
    // logs the request and answers written with no bytes unless a scripted reply is left, which
    // replaces that default whole.
    Exchanger exchanger()
    {
        return [this](const Exchange &ex) {
            sent.append(ex.request);
            Reply r;
            r.written = true;
            if (!replies.isEmpty())
                r = replies.takeFirst();
            return r;
        };
    }
    // setText and appendText act differently on the box, which lets the tests see which dump
    // replaced the text and which were added after it.
    AlarmOutput output()
    {
        AlarmOutput o;
        o.setCount = [this](int n) { count = n; };
        o.setText = [this](const QString &t) { text = t; };
        o.appendText = [this](const QString &t) { text += t; };
        return o;
    }
};

// A complete reply: the given bytes, Good status, and marked as written.
Reply good(const QByteArray &bytes)
{
    return Reply{bytes, ReplyStatus::Good, true};
}

// Turns frames into spaced hex so a mismatch in QCOMPARE prints readable frames.
QStringList hexList(const QList<QByteArray> &frames)
{
    QStringList out;
    for (const QByteArray &f : frames)
        out.append(hexSpaced(f));
    return out;
}

} // namespace

class TestAlarmBlock : public QObject {
    Q_OBJECT
    std::shared_ptr<ScriptedDialogs> dialogs;

private slots:
    // Qt Test runs this before each test function. Each test gets new scripted dialogs, so
    // lastText and shown only reflect that test.
    void init()
    {
        dialogs = std::make_shared<ScriptedDialogs>();
        Dialogs::install(dialogs);
        M1().reset();
        M1().modAddress = "1";
    }

    // The frame column is compared as a prefix, so some rows leave out the closing check bytes.
    // When the text equals the special value, the relay word FF 00 is sent. 62580 against the
    // three-phase special goes out as its own value. 65280 is 0xFF00 itself, so it gives the same
    // frame by plain encoding.
    void pulseFrames_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("special");
        QTest::addColumn<QString>("frame");
        QTest::newRow("20") << "20" << 26892 << "01 06 01 30 00 14 88 36";
        QTest::newRow("300") << "300" << 26892 << "01 06 01 30 01 2C";
        QTest::newRow("200") << "200" << 26892 << "01 06 01 30 00 C8";
        QTest::newRow("26892 three-phase") << "26892" << 26892 << "01 06 01 30 FF 00 C9 C9";
        QTest::newRow("62580 single-circuit") << "62580" << 62580 << "01 06 01 30 FF 00 C9 C9";
        QTest::newRow("62580 on three-phase is a plain word") << "62580" << 26892 << "01 06 01 30 F4 74";
        QTest::newRow("65280 by the ordinary split") << "65280" << 62580 << "01 06 01 30 FF 00 C9 C9";
        QTest::newRow("blanks around") << " 20 " << 26892 << "01 06 01 30 00 14 88 36";
    }
    // The test first checks that a word came back, then builds the frame for address 1 from it.
    void pulseFrames()
    {
        QFETCH(QString, text);
        QFETCH(int, special);
        QFETCH(QString, frame);
        const auto word = relayPulseWord(text, std::uint16_t(special));
        QVERIFY(word);
        QVERIFY(hexSpaced(relayPulseFrame(1, *word)).startsWith(frame));
    }

    // A byte field is limited to 255 and a word field to 65535. Signs, fractions, trailing letters
    // and empty text are refused. "2.0" counts as whole because its value has no fraction.
    void refusals_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width"); // 0 byte, 1 word
        QTest::addColumn<bool>("ok");
        QTest::newRow("byte 0") << "0" << 0 << true;
        QTest::newRow("byte 255") << "255" << 0 << true;
        QTest::newRow("byte 256") << "256" << 0 << false;
        QTest::newRow("byte -1") << "-1" << 0 << false;
        QTest::newRow("byte 1.5") << "1.5" << 0 << false;
        QTest::newRow("byte 12a") << "12a" << 0 << false;
        QTest::newRow("byte empty") << "" << 0 << false;
        QTest::newRow("word 65535") << "65535" << 1 << true;
        QTest::newRow("word 65536") << "65536" << 1 << false;
        QTest::newRow("word 2.0 is whole") << "2.0" << 1 << true;
    }
    // Word rows also go through the pulse parser with the three-phase special, to show that it
    // accepts and refuses the same texts.
    void refusals()
    {
        QFETCH(QString, text);
        QFETCH(int, width);
        QFETCH(bool, ok);
        QCOMPARE(bool(wholeValue(text, width ? 65535 : 255)), ok);
        if (width == 1)
            QCOMPARE(bool(relayPulseWord(text, 26892)), ok);
    }

    // The two families' rules for typed values: the three-phase meters take
    // whole numbers only, the single-circuit meters round (a half to the even
    // neighbour) and then check the limits.
    void valueRules_data()
    {
        // Worked cases: 7.5 rounds to 8 and 20.5 to 20, each to the even neighbour. 255.5 rounds
        // to 256, which is over 255, so it is refused. -0.4 rounds to 0 and is accepted. The Whole
        // rule refuses every one of these fractions, 255.4 included.
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("max");
        QTest::addColumn<int>("whole");   // -1: refused
        QTest::addColumn<int>("rounded"); // -1: refused
        QTest::newRow("7.5") << "7.5" << 255 << -1 << 8;
        QTest::newRow("20.5") << "20.5" << 65535 << -1 << 20;
        QTest::newRow("12") << "12" << 255 << 12 << 12;
        QTest::newRow("255.4") << "255.4" << 255 << -1 << 255;
        QTest::newRow("255.5 rounds beyond") << "255.5" << 255 << -1 << -1;
        QTest::newRow("-0.4 rounds to 0") << "-0.4" << 255 << -1 << 0;
        QTest::newRow("-5") << "-5" << 255 << -1 << -1;
        QTest::newRow("1e10") << "1e10" << 65535 << -1 << -1;
        QTest::newRow("1A") << "1A" << 255 << -1 << -1;
        QTest::newRow("empty") << "" << 255 << -1 << -1;
    }
    // Both rules run on the same text. An empty optional becomes -1 so that it can be compared
    // with the refused marker.
    void valueRules()
    {
        QFETCH(QString, text);
        QFETCH(int, max);
        QFETCH(int, whole);
        QFETCH(int, rounded);
        const auto w = alarmValue(text, std::uint32_t(max), AlarmValueRule::Whole);
        const auto r = alarmValue(text, std::uint32_t(max), AlarmValueRule::RoundHalfEven);
        QCOMPARE(w ? int(*w) : -1, whole);
        QCOMPARE(r ? int(*r) : -1, rounded);
    }

    void roundedPulseAndBlock()
    {
        // The single-circuit rule on the whole write and on the pulse, with
        // its own refusal texts.
        Recorder rec;
        // The scripted replies match the writes, so the run finishes with Done. What is checked is
        // the frames sent, not the replies.
        rec.replies = {good(hexBytes("01 06 01 2C 00 08 09 F9")), good(hexBytes("01 06 01 2D 00 14 19 F0"))};
        const QList<AlarmField> fields = {{AlarmParameter, "7.5", AlarmWidth::Byte, "报警参数"},
                                          {AlarmThreshold1, "20.5", AlarmWidth::Word, "报警阀值1"}};
        QCOMPARE(runAlarmBlockWrite(fields, rec.exchanger(), rec.output(), AlarmValueRule::RoundHalfEven),
                 AlarmRunResult::Done);
        // The rounded values go out, 8 to address 300 and 20 to address 301, in the order of the
        // fields.
        QCOMPARE(hexList(rec.sent), (QStringList{hexSpaced(alarmWriteFrame(1, 300, 8)),
                                                 hexSpaced(alarmWriteFrame(1, 301, 20))}));
        // 62579.5 rounds to 62580, the even neighbour, which equals the single-circuit special, so
        // the relay word is returned.
        QCOMPARE(relayPulseWord("62579.5", kPulseSpecialSingleCircuit, AlarmValueRule::RoundHalfEven),
                 std::optional<std::uint16_t>(0xFF00));
        // Cleared so the check further down proves that the refused runs put nothing on the wire.
        rec.sent.clear();
        const QList<AlarmField> bad = {{AlarmParameter, "255.5", AlarmWidth::Byte, "报警参数"}};
        QCOMPARE(runAlarmBlockWrite(bad, rec.exchanger(), rec.output(), AlarmValueRule::RoundHalfEven),
                 AlarmRunResult::Refused);
        QCOMPARE(dialogs->lastText(), QString("报警参数的值应为0到255之间的数值！"));
        QCOMPARE(runRelayPulse("x", kPulseSpecialSingleCircuit, rec.exchanger(), rec.output(),
                               AlarmValueRule::RoundHalfEven),
                 AlarmRunResult::Refused);
        // Under the rounding rule the refusal texts have different wording from the whole-number
        // texts checked below.
        QCOMPARE(dialogs->lastText(), QString("脉冲值应为0到65535之间的数值！"));
        QVERIFY(rec.sent.isEmpty());
        // The three-phase rule still refuses a fraction.
        const QList<AlarmField> threePhase = {{AlarmParameter, "7.5", AlarmWidth::Byte, "报警参数"}};
        // With no rule argument the write refuses 7.5, just as the Whole rule does in valueRules.
        QCOMPARE(runAlarmBlockWrite(threePhase, rec.exchanger(), rec.output()), AlarmRunResult::Refused);
        QCOMPARE(dialogs->lastText(), QString("报警参数的值应为0到255的整数！"));
    }

    // The four fields of the three-phase meter with their design values: four
    // frames, the first dump replacing the box, the others appended; a reply of
    // another length gives no dump and the next field is written all the same.
    void blockWrite()
    {
        // Every field is one byte wide. The second scripted reply is short, at three bytes, yet
        // the frame for 10 is still sent after it.
        const QList<AlarmField> fields = {{AlarmParameter, "1", AlarmWidth::Byte, "报警参数"},
                                          {AlarmThreshold1, "10", AlarmWidth::Byte, "报警阀值1"},
                                          {AlarmThreshold2, "80", AlarmWidth::Byte, "报警阀值2"},
                                          {AlarmFunction, "1", AlarmWidth::Byte, "报警功能"}};
        Recorder rec;
        rec.text = "old";
        rec.replies = {good(hexBytes("01 06 01 2C 00 01 88 3F")), Reply{hexBytes("01 06 01"), ReplyStatus::Short, true},
                       good(hexBytes("01 06 01 2E 00 50 E8 03")), good(hexBytes("01 06 01 2F 00 01 78 3F"))};
        QCOMPARE(runAlarmBlockWrite(fields, rec.exchanger(), rec.output()), AlarmRunResult::Done);
        QCOMPARE(hexList(rec.sent), (QStringList{"01 06 01 2C 00 01 88 3F", "01 06 01 2D 00 0A 98 38",
                                                 "01 06 01 2E 00 50 E8 03", "01 06 01 2F 00 01 78 3F"}));
        // Each dump starts with a space. "old" is gone because the first dump replaced it, and the
        // short reply added nothing.
        QCOMPARE(rec.text, QString(" 01 06 01 2C 00 01 88 3F 01 06 01 2E 00 50 E8 03 01 06 01 2F 00 01 78 3F"));
        // Every good reply here is eight bytes long.
        QCOMPARE(rec.count, 8);
        // A short reply opens no dialog.
        QVERIFY(dialogs->shown.isEmpty());
    }

    // A bad value anywhere refuses the whole write with a message naming the
    // limit: nothing reaches the wire, not even the fields before it.
    void blockWriteRefused()
    {
        // 300 is over the byte limit in the second field. Checking comes before any sending, so
        // the valid first field is not sent either.
        const QList<AlarmField> fields = {{AlarmParameter, "1", AlarmWidth::Byte, "报警参数"},
                                          {AlarmThreshold1, "300", AlarmWidth::Byte, "报警阀值1"}};
        Recorder rec;
        QCOMPARE(runAlarmBlockWrite(fields, rec.exchanger(), rec.output()), AlarmRunResult::Refused);
        QVERIFY(rec.sent.isEmpty());
        QCOMPARE(dialogs->lastText(), QString("报警阀值1的值应为0到255的整数！"));
        QCOMPARE(dialogs->shown.last().title, QString("提示"));

        // 1000 fits in a word. 70000 does not, so the message names the second field and its word
        // limit.
        const QList<AlarmField> word = {{AlarmThreshold1, "1000", AlarmWidth::Word, "报警阀值1"},
                                        {AlarmHysteresis, "70000", AlarmWidth::Word, "回差"}};
        QCOMPARE(runAlarmBlockWrite(word, rec.exchanger(), rec.output()), AlarmRunResult::Refused);
        QVERIFY(rec.sent.isEmpty());
        QCOMPARE(dialogs->lastText(), QString("回差的值应为0到65535的整数！"));
    }

    // An empty short reply still counts as Done. The count is set to 0 and the text is left as it
    // was.
    void pulseRun()
    {
        Recorder rec;
        rec.text = "kept";
        rec.replies = {Reply{QByteArray(), ReplyStatus::Short, true}};
        QCOMPARE(runRelayPulse("20", kPulseSpecialThreePhase, rec.exchanger(), rec.output()), AlarmRunResult::Done);
        QCOMPARE(rec.count, 0);
        QCOMPARE(rec.text, QString("kept")); // no reply: the box keeps its text

        rec.replies = {good(hexBytes("01 06 01 30 00 14 88 36"))};
        runRelayPulse("20", kPulseSpecialThreePhase, rec.exchanger(), rec.output());
        QCOMPARE(rec.text, QString(" 01 06 01 30 00 14 88 36"));
        QCOMPARE(rec.count, 8);

        rec.sent.clear();
        // Letters are refused under the three-phase special.
        QCOMPARE(runRelayPulse("abc", kPulseSpecialThreePhase, rec.exchanger(), rec.output()),
                 AlarmRunResult::Refused);
        // 65536 is over the word limit even with the single-circuit special. The last dialog shows
        // the message from this second refusal.
        QCOMPARE(runRelayPulse("65536", kPulseSpecialSingleCircuit, rec.exchanger(), rec.output()),
                 AlarmRunResult::Refused);
        QVERIFY(rec.sent.isEmpty());
        QCOMPARE(dialogs->lastText(), QString("脉冲值应为0到65535的整数！"));
    }

    // The only scripted reply is marked not written and PortClosed.
    void closedPort()
    {
        Recorder rec;
        rec.replies = {Reply{QByteArray(), ReplyStatus::PortClosed, false}};
        const QList<AlarmField> fields = {{AlarmParameter, "1", AlarmWidth::Byte, "报警参数"},
                                          {AlarmThreshold1, "10", AlarmWidth::Byte, "报警阀值1"}};
        QCOMPARE(runAlarmBlockWrite(fields, rec.exchanger(), rec.output()), AlarmRunResult::PortClosed);
        // The second field is never offered to the exchanger.
        QCOMPARE(rec.sent.size(), 1); // the routine stops at the first refusal of the port
        // The closed-port message replaces the box's text and is not appended to it.
        QCOMPARE(rec.text, QString("串口未打开，命令未发送！"));
    }

    void readDecode()
    {
        // Seventeen characters cover the first six bytes, that is six pairs and five spaces.
        QCOMPARE(hexSpaced(alarmReadFrame(1, 5)).left(17), QString("01 03 01 2C 00 05"));
        // The reply is fifteen bytes long: three header bytes, ten data bytes for five words, and
        // two closing bytes.
        const QByteArray reply = hexBytes("01 03 0A 00 01 00 0A 80 50 00 01 01 2C 00 00");
        QCOMPARE(alarmBlockTexts(reply, 5), (QStringList{"1", "10", "80", "1", "300"}));
        // With the last byte cut off, the reply is refused whole and an empty list comes back
        // instead of partial texts.
        QVERIFY(alarmBlockTexts(reply.left(14), 5).isEmpty());
    }
    // Runs once before all tests to set up the whole program that the panel tests open.
    void initTestCase() { test::prepareWholeProgram(); }

    // Every panel's pulse: the special value is compared with the number as
    // it is sent, after the panel's rule has made it whole, so a text that
    // rounds to the special value switches the relay as the value itself does.
    void pulseOnEveryPanel_data()
    {
        // Each row names the module code, the pulse button and the typed text.
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("frame"); // empty: refused at the click, nothing sent
        // The relay-on frame, which every special-value hit must produce.
        const QString on = QStringLiteral("01 06 01 30 FF 00 C9 C9");
        const QString f476 = hexSpaced(relayPulseFrame(1, 0xF476));
        const QString f474 = hexSpaced(relayPulseFrame(1, 0xF474));
        // The three panels share the single-circuit special and the rounding rule, so they all get
        // the same rows.
        for (const auto &[panel, code, button] :
             {std::tuple{"DQAKO", "QAKO11", "Command9"}, std::tuple{"DQAKOH", "QAKOH1", "Command9"},
              std::tuple{"DQADI", "QADI10", "Command5"}}) {
            QTest::addRow("%s 62580", panel) << code << button << "62580" << on;
            QTest::addRow("%s 62580.4", panel) << code << button << "62580.4" << on;
            QTest::addRow("%s 62579.5", panel) << code << button << "62579.5" << on;
            // 62580.5 rounds down to the even 62580, so it still switches the relay.
            QTest::addRow("%s 62580.5 (half to even)", panel) << code << button << "62580.5" << on;
            // 62581.5 rounds up to the even 62582, which is not the special, so it is sent as the
            // plain word 0xF476.
            QTest::addRow("%s 62581.5", panel) << code << button << "62581.5" << f476;
            QTest::addRow("%s 26892 is a plain word", panel) << code << button << "26892"
                                                             << hexSpaced(relayPulseFrame(1, 26892));
        }
        // This panel treats 26892 as its special. 62580 goes out as the plain word 0xF474, and a
        // fraction is refused with one dialog.
        QTest::newRow("DQAFYT 26892") << "QAFY34" << "Command10" << "26892" << on;
        QTest::newRow("DQAFYT 62580 is a plain word") << "QAFY34" << "Command10" << "62580" << f474;
        QTest::newRow("DQAFYT 26892.4 refused") << "QAFY34" << "Command10" << "26892.4" << "";
    }
    void pulseOnEveryPanel()
    {
        QFETCH(QString, code);
        QFETCH(QString, button);
        QFETCH(QString, text);
        QFETCH(QString, frame);
        // Each row starts its own simulator and fills module 1 with the row's code before the
        // panel opens.
        test::SimFixture fx;
        QVERIFY2(fx.start(), qPrintable(fx.error()));
        sim::populateModule(fx.sim, 1, code, 250, 5);
        QPointer<PanelBase> p = qobject_cast<PanelBase *>(test::openFromMainWindow(code));
        QVERIFY(p);
        QVERIFY(test::waitLoaded(p));
        // Switched off so that the only tick is the explicit fire() below.
        p->Timer1->setEnabled(false);
        p->findChild<QLineEdit *>(QStringLiteral("Txtmc"))->setText(text);
        p->findChild<QPushButton *>(button)->click();
        // The log is cleared after the click, so only requests from the single tick are counted.
        // Any pulse frame has to come from that tick.
        fx.sim.clearLog();
        p->Timer1->fire();
        QStringList pulses;
        for (const QString &request : fx.requestsHex())
            if (request.startsWith(QStringLiteral("01 06 01 30")))
                pulses.append(request);
        // Shows that the tick ran even when no pulse was expected, so an empty pulse list means a
        // refusal and not an idle tick.
        QVERIFY(!fx.requestsHex().isEmpty()); // the tick ran
        if (frame.isEmpty()) {
            QVERIFY(pulses.isEmpty());
            QCOMPARE(fx.dialogs->shown.size(), 1);
        } else {
            QCOMPARE(pulses, QStringList{frame});
        }
        // The panel is closed, pending events settle, and the main window is dropped so the next
        // row opens fresh.
        p->close();
        test::settle();
        test::dropMainWindow();
    }
};

// Qt Test's main runs every private slot: initTestCase once, and init before each test.
QTEST_MAIN(TestAlarmBlock)
#include "tst_alarmblock.moc"
