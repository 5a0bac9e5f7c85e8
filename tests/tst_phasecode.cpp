// The phase code and its commands: the rule for every user, the refusal of
// codes whose byte would leave 0..255, the per-channel frame byte for byte,
// the 60-degree window, and the automatic pass against the simulator.
#include <QLabel>
#include <QPlainTextEdit>
#include <QtTest>

#include "bus/bus.h"
#include "bus/frame.h"
#include "bus/module1.h"
#include "panels/common/calkit.h"
#include "panels/common/panelbase.h"
#include "panels/common/phasecode.h"
#include "panels/common/portguard.h"
#include "platform/paneltimer.h"
#include "support/simfixture.h"

using namespace xw;
using xw::sim::Fault;

namespace {

// Bare panel with no controls of its own, used as the owner of Timer1 and the debug box in every
// command and pass test; formLoad runs in the constructor, so each instance is ready as soon as it
// exists.
class BarePanel : public PanelBase {
public:
    BarePanel() : PanelBase(QStringLiteral("DQADA4"))
    {
        formLoad();
        Timer1->setInterval(0); // ticks only when a test fires them
    }
    // Counts the Timer1_Timer calls; with the zero interval set above, it only moves when a test
    // fires the timer itself.
    int ticks = 0;

protected:
    void Timer1_Timer() override { ++ticks; }
};

} // namespace

class TestPhaseCode : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void phaseCode_data();
    void phaseCode();
    void frames_data();
    void frames();
    void window60_data();
    void window60();
    void singleChannelExchange();
    void passSendsRefusesAndHoldsPoll();
    void passRefusedByWindowOrChannel_data();
    void passRefusedByWindowOrChannel();
    void passSilentChannelKeepsPreviousDump();
    void passOnClosedPort();
    void passEndsWhenPanelCloses();

private:
    std::unique_ptr<test::SimFixture> fx;
};

void TestPhaseCode::initTestCase()
{
    // Set once for the whole run, before any frame is built, so every expected frame in these
    // tests ends the same way.
    setCalibrationTrailer(test::hexBytes("12 34"));
}

void TestPhaseCode::init()
{
    // A fresh simulator per test, so request logs, queued faults and shown dialogs never carry
    // over between tests.
    fx = std::make_unique<test::SimFixture>();
    QVERIFY2(fx->start(), qPrintable(fx->error()));
    fx->sim.addModule(1);
    // Address "1" is why every expected frame below starts with 01.
    M1().modAddress = QStringLiteral("1");
}

void TestPhaseCode::cleanup()
{
    fx.reset();
}

// The worked values of every user of the rule, and the byte each sends (-1:
// refused, nothing is sent).
void TestPhaseCode::phaseCode_data()
{
    QTest::addColumn<QString>("rule");
    QTest::addColumn<double>("p");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("sent");

    // Under the 60-degree rule the byte sent is the code minus 2: the reference factor 0.5000
    // gives code 24 and byte 22.
    QTest::newRow("60: on reference") << "pass" << 0.5000 << 24 << 22;
    QTest::newRow("60: 0.5040") << "pass" << 0.5040 << 6 << 4;
    QTest::newRow("60: 0.4950") << "pass" << 0.4950 << 46 << 44;
    QTest::newRow("60: 0.5123 wraps") << "pass" << 0.5123 << 224 << 222;
    // Code 254 still fits after the shift (252), while code 0 in the next row would send -2 and is
    // refused instead.
    QTest::newRow("60: 0.5056 n=25") << "pass" << 0.5056 << 254 << 252;
    QTest::newRow("60: 0.5054 code 0, byte -2") << "pass" << 0.5054 << 0 << -1;
    // Both ends of the range are refused: -166 falls below 0, and 290 would still be 288 after the
    // shift.
    QTest::newRow("60: far above") << "pass" << 0.6000 << -166 << -1;
    QTest::newRow("60: far below") << "pass" << 0.4400 << 290 << -1;
    // Compare with the meter row at the same factor: three-phase gives 10 and the meter gives 11,
    // so only the meter keeps the odd value.
    QTest::newRow("45: 0.7100 lowered") << "three" << 0.7100 << 10 << 10;
    QTest::newRow("45: 0.7000") << "three" << 0.7000 << 56 << 56;
    QTest::newRow("45: below, odd lowered") << "three" << 0.7070 << 24 << 24;
    QTest::newRow("single c=0: 0.7100") << "single0" << 0.7100 << 242 << 242;
    QTest::newRow("single c=0: 0.6000 over 255") << "single0" << 0.6000 << 476 << -1;
    QTest::newRow("meter keeps odd: 0.7100") << "meter" << 0.7100 << 11 << 11;
    QTest::newRow("meter: 0.7000") << "meter" << 0.7000 << 56 << 56;
    // A negative factor gives code 3184, far beyond 255, so nothing is sent.
    QTest::newRow("negative factor") << "three" << -0.0040 << 3184 << -1;
}

void TestPhaseCode::phaseCode()
{
    QFETCH(QString, rule);
    QFETCH(double, p);
    QFETCH(int, code);
    QFETCH(int, sent);
    PhaseCodeRule r;
    if (rule == "pass")
        r = PhaseCodeRule::autoPass60();
    else if (rule == "three")
        r = PhaseCodeRule::threePhase();
    else if (rule == "single0")
        r = PhaseCodeRule::singleChannel(0);
    else
        r = PhaseCodeRule::singlePhaseMeter();
    QCOMPARE(r.code(p), code);
    const auto byte = r.byteFor(p);
    QCOMPARE(byte.has_value(), sent >= 0);
    if (byte)
        QCOMPARE(int(*byte), sent);
}

void TestPhaseCode::frames_data()
{
    QTest::addColumn<int>("address");
    QTest::addColumn<int>("channel");
    QTest::addColumn<int>("phase");
    QTest::addColumn<QString>("frame");
    // Each expected frame is a six-byte body passed through rawFrame, which the test below checks
    // gives eight bytes on the wire.
    auto frame = [](const char *body) { return hexSpaced(rawFrame(test::hexBytes(body))); };
    // Body layout: address, CE, 2A, 0x40 plus the channel (ch1 gives 41, ch7 gives 47, ch12 gives
    // 4C), the phase byte, then 34.
    QTest::newRow("ch1") << 1 << 1 << 22 << frame("01 CE 2A 41 16 34");
    QTest::newRow("ch7") << 1 << 7 << 222 << frame("01 CE 2A 47 DE 34");
    QTest::newRow("ch12 addr 9") << 9 << 12 << 0 << frame("09 CE 2A 4C 00 34");
}

void TestPhaseCode::frames()
{
    QFETCH(int, address);
    QFETCH(int, channel);
    QFETCH(int, phase);
    QFETCH(QString, frame);
    const QByteArray f = channelPhaseAdjustFrame(std::uint8_t(address), channel, std::uint8_t(phase));
    // Eight bytes whatever the channel or phase, so channel 12 still takes a single byte.
    QCOMPARE(f.size(), 8);
    QCOMPARE(hexSpaced(f), frame);
}

void TestPhaseCode::window60_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    // Plain "0.5" passes while "+.5" and "-0.5000" fail, so the check looks at the text's form and
    // sign as well as its value.
    QTest::newRow("+0.4987") << "+0.4987" << true;
    QTest::newRow("+0.5123") << "+0.5123" << true;
    QTest::newRow("0.5") << "0.5" << true;
    QTest::newRow("+0.6000") << "+0.6000" << false;
    QTest::newRow("-0.5000") << "-0.5000" << false;
    QTest::newRow("+.5") << "+.5" << false;
    QTest::newRow("empty") << "" << false;
}

void TestPhaseCode::window60()
{
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    QCOMPARE(PhaseWindow60(text), accepted);
    if (accepted) {
        QVERIFY(fx->dialogs->shown.isEmpty());
    } else {
        // A refusal shows exactly one information dialog with the window text, and acceptance
        // shows none.
        QCOMPARE(fx->dialogs->shown.size(), 1);
        QCOMPARE(fx->dialogs->lastText(), kPhaseWindow60Text);
        QCOMPARE(fx->dialogs->shown.first().title, QStringLiteral("调试错误提示"));
        QCOMPARE(fx->dialogs->shown.first().icon, Dialogs::Icon::Information);
    }
}

// The single-channel command: the frame, the dump of 8 bytes that replaces the
// box, the count; no reply empties the box; a closed port sends nothing.
void TestPhaseCode::singleChannelExchange()
{
    BarePanel panel;
    panel.setDebugText(QStringLiteral("old"));
    // Channel 3 with phase 0x20 gives the body 01 CE 2A 43 20 34.
    runChannelPhaseAdjust(panel, 1, 3, 0x20);
    QCOMPARE(fx->requestsHex(), QStringList{hexSpaced(rawFrame(test::hexBytes("01 CE 2A 43 20 34")))});
    // The simulator echoes 0xCE frames.
    QCOMPARE(panel.debugText(), hexDump(rawFrame(test::hexBytes("01 CE 2A 43 20 34")), DumpBlank::After));
    // The label shows the byte count of the dumped reply: the eight-byte echoed frame gives "8".
    QCOMPARE(panel.Labfhzj->text(), QStringLiteral("8"));

    fx->sim.clearLog();
    fx->sim.pushFault(Fault::silence());
    // A shorter time scale cuts the wait for the reply that silence never sends; it is set back
    // before the checks so later steps run at normal speed.
    Bus::instance().setTimeScale(0.05);
    runChannelPhaseAdjust(panel, 1, 3, 0x20);
    Bus::instance().setTimeScale(1.0);
    QCOMPARE(fx->sim.requests().size(), 1);
    // With no reply the box is emptied, yet the count label keeps the "8" from the last reply.
    QCOMPARE(panel.debugText(), QString());
    QCOMPARE(panel.Labfhzj->text(), QStringLiteral("8"));

    fx->sim.clearLog();
    // With the port closed the command sends nothing and writes the closed-port text into the box
    // instead.
    Bus::instance().port().setPortOpen(false);
    const Reply r = runChannelPhaseAdjust(panel, 1, 3, 0x20);
    QCOMPARE(r.status, ReplyStatus::PortClosed);
    QCOMPARE(panel.debugText(), kPortClosedText);
    QVERIFY(fx->sim.requests().isEmpty());
}

// A pass with channel 4 at the low end (its byte would be -2) and channel 6
// far below the reference (its byte would be 288): both are skipped and
// reported, the others go out with code - 2, the poll is off for the whole
// pass and running again after it.
void TestPhaseCode::passSendsRefusesAndHoldsPoll()
{
    BarePanel panel;
    QVERIFY(panel.Timer1->isEnabled());
    // Entry k-1 is read for channel k. Channel 2: 0.5040 gives code 6 and byte 4; channel 3:
    // 0.4950 gives 46 and byte 44 (2C); channel 5: 0.5123 gives 222 (DE); channel 7: 0.5056 gives
    // 252 (FC).
    const QStringList boxes = {"+0.5000", "+0.5040", "+0.4950", "+0.5054", "+0.5123", "+0.4400", "+0.5056"};
    QList<bool> pollingAtTurn;
    AutoPhasePassSetup setup;
    setup.pauseMs = 5;
    // The reader records whether polling is on at each read, which is how the test sees when the
    // pass stops Timer1.
    setup.powerFactorText = [&](int k) {
        pollingAtTurn.append(panel.Timer1->isEnabled());
        return boxes.value(k - 1);
    };

    const AutoPhasePassResult result = runAutoPhasePass(panel, setup, QStringLiteral("1"));

    QCOMPARE(result.outcome, AutoPhasePassResult::Completed);
    // Channels 4 and 6 are skipped, and the other five are sent in channel order.
    QCOMPARE(result.sent, (QList<int>{1, 2, 3, 5, 7}));
    QCOMPARE(result.skipped.size(), 2);
    QStringList expected;
    for (const char *body : {"01 CE 2A 41 16 34", "01 CE 2A 42 04 34", "01 CE 2A 43 2C 34",
                             "01 CE 2A 45 DE 34", "01 CE 2A 47 FC 34"})
        expected << hexSpaced(rawFrame(test::hexBytes(body)));
    QCOMPARE(fx->requestsHex(), expected);

    // The first read of channel 1 is the window check (polling still on).
    QCOMPARE(pollingAtTurn.size(), 8);
    QVERIFY(pollingAtTurn.first());
    QVERIFY(!pollingAtTurn.mid(1).contains(true));
    QVERIFY(panel.Timer1->isEnabled());

    // The box ends with channel 7's dump followed by the end-of-calibration text.
    QCOMPARE(panel.debugText(),
             hexDump(rawFrame(test::hexBytes("01 CE 2A 47 FC 34")), DumpBlank::After) + QStringLiteral("校准结束"));
    QCOMPARE(fx->dialogs->shown.size(), 1);
    // Both refusals are gathered into one dialog, one line each in channel order, rather than one
    // dialog per channel.
    QCOMPARE(fx->dialogs->lastText(),
             QStringLiteral("第4路相位值-2超出0到255，未发送相位校准命令！\n"
                            "第6路相位值288超出0到255，未发送相位校准命令！"));
    QCOMPARE(fx->dialogs->shown.first().title, QStringLiteral("提示"));
}

void TestPhaseCode::passRefusedByWindowOrChannel_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("message");
    QTest::newRow("window") << "2" << kPhaseWindow60Text;
    QTest::newRow("channel 8") << "8" << channelRangeText(1, 7);
    QTest::newRow("not a number") << "x" << channelNotNumberText(1, 7);
}

void TestPhaseCode::passRefusedByWindowOrChannel()
{
    QFETCH(QString, entry);
    QFETCH(QString, message);
    BarePanel panel;
    AutoPhasePassSetup setup;
    setup.pauseMs = 0;
    // Only channel 2 reads outside the window, so the "window" row fails only because the check
    // reads the channel that was entered.
    setup.powerFactorText = [](int k) { return k == 2 ? QStringLiteral("+0.6000") : QStringLiteral("+0.5000"); };
    // Every refusal happens before anything is sent and before polling is touched, so the
    // simulator log is empty and Timer1 stays enabled.
    const AutoPhasePassResult result = runAutoPhasePass(panel, setup, entry);
    QCOMPARE(result.outcome, AutoPhasePassResult::Refused);
    QCOMPARE(fx->dialogs->lastText(), message);
    QVERIFY(fx->sim.requests().isEmpty());
    QVERIFY(panel.Timer1->isEnabled());
}

// Channel 3 does not answer: the box keeps channel 2's dump during its turn,
// and the pass goes on with channel 4.
void TestPhaseCode::passSilentChannelKeepsPreviousDump()
{
    BarePanel panel;
    Bus::instance().setTimeScale(0.05);
    // The module echoes the first six bytes of every 0xCE request except channel 3's (fourth byte
    // 43), which gets no reply at all.
    fx->sim.setCeHandler(1, [](const QByteArray &req) {
        return std::uint8_t(req.at(3)) == 0x43 ? QByteArray() : req.left(6);
    });
    QStringList textAtTurn;
    AutoPhasePassSetup setup;
    setup.pauseMs = 0;
    // The box is recorded at each read: index 0 is the window check and index k is channel k's
    // turn.
    setup.powerFactorText = [&](int) {
        textAtTurn << panel.debugText();
        return QStringLiteral("+0.5000");
    };
    const AutoPhasePassResult result = runAutoPhasePass(panel, setup, QStringLiteral("1"));
    Bus::instance().setTimeScale(1.0);
    QCOMPARE(result.sent.size(), 7);
    QCOMPARE(result.answered, (QList<int>{1, 2, 4, 5, 6, 7}));
    const QString dump2 = hexDump(rawFrame(test::hexBytes("01 CE 2A 42 16 34")), DumpBlank::After);
    // All seven frames go out at 0.5000, so channel 2's dump carries byte 16 (22), and channel 3's
    // silence leaves it in place.
    QCOMPARE(textAtTurn.value(4), dump2); // channel 4's turn: channel 3 left the box alone
}

void TestPhaseCode::passOnClosedPort()
{
    BarePanel panel;
    Bus::instance().port().setPortOpen(false);
    AutoPhasePassSetup setup;
    setup.powerFactorText = [](int) { return QStringLiteral("+0.5000"); };
    const AutoPhasePassResult result = runAutoPhasePass(panel, setup, QStringLiteral("1"));
    // A closed port ends the pass with its own outcome and still leaves polling running.
    QCOMPARE(result.outcome, AutoPhasePassResult::PortClosed);
    QCOMPARE(panel.debugText(), kPortClosedText);
    QVERIFY(panel.Timer1->isEnabled());
}

// Closing the panel during the pass ends it (a long pause is cut short):
// nothing more is sent and the panel is deleted afterwards.
void TestPhaseCode::passEndsWhenPanelCloses()
{
    auto *panel = new BarePanel;
    panel->show();
    QPointer<BarePanel> guard(panel);
    AutoPhasePassSetup setup;
    setup.pauseMs = 300;
    setup.powerFactorText = [](int) { return QStringLiteral("+0.5000"); };
    // The close is queued to run from the pass's own event loop, once it is under way.
    QTimer::singleShot(0, panel, [panel] { panel->close(); });
    QElapsedTimer clock;
    clock.start();
    const AutoPhasePassResult result = runAutoPhasePass(*panel, setup, QStringLiteral("1"));
        QCOMPARE(result.outcome, AutoPhasePassResult::Interrupted);
    // At most the first channel's frame goes out before the 300 ms pause is cut short by the
    // close.
    QVERIFY(fx->sim.requests().size() <= 1);
    // The panel is deleted later, from the event loop, so the test waits until the guard reads
    // null.
    QTRY_VERIFY(guard.isNull());
}

QTEST_MAIN(TestPhaseCode)
#include "tst_phasecode.moc"
