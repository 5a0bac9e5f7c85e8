// The energy clear, every variant, against the module simulator: the exact
// request, the question (or none), what the debug box and the byte count show,
// and what becomes of the poll timer and the port.
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QtTest>

#include "bus/bus.h"
#include "bus/frame.h"
#include "panels/common/energyclear.h"
#include "panels/common/panelbase.h"
#include "platform/paneltimer.h"
#include "bus/module1.h"
#include "support/simfixture.h"

using namespace xw;
using xw::sim::Fault;

Q_DECLARE_METATYPE(xw::EnergyClearVariant)

namespace {

// A bare panel: the commons only; its poll counts ticks.
class BarePanel : public PanelBase {
public:
    explicit BarePanel(const QString &name = QStringLiteral("DQADE3")) : PanelBase(name)
    {
        formLoad();
        Timer1->setInterval(0); // ticks only when a test fires them
    }
    int ticks = 0;

protected:
    void Timer1_Timer() override { ++ticks; }
};

const QString kConfirmText = QStringLiteral("你确定要校准额定值吗？按ENTER确认");

} // namespace

class TestEnergyClear : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void frames_data();
    void frames();
    void exchange_data();
    void exchange();
    void cancelSendsNothing_data();
    void cancelSendsNothing();
    void shortOrMissingReply_data();
    void shortOrMissingReply();
    void variantHReport_data();
    void variantHReport();
    void pollTimerPutBack();
    void modeSwitchDuringWaitWins();
    void closedPortIsReopened();

private:
    std::unique_ptr<test::SimFixture> fx;
};

void TestEnergyClear::init()
{
    fx = std::make_unique<test::SimFixture>();
    QVERIFY2(fx->start(), qPrintable(fx->error()));
    fx->sim.addModule(1);
    fx->sim.addModule(7);
    M1().modAddress = QStringLiteral("1");
}

void TestEnergyClear::cleanup()
{
    fx.reset();
}

void TestEnergyClear::frames_data()
{
    QTest::addColumn<EnergyClearVariant>("variant");
    QTest::addColumn<int>("address");
    QTest::addColumn<QString>("frame");
    const QString fn6 = QStringLiteral("01 06 00 DF 00 00 B8 30");
    const QString e0 = QStringLiteral("01 10 00 E0 00 01 02 00 00 B0 30");
    const QString x80 = QStringLiteral("01 10 00 80 00 01 02 00 00 B9 90");
    QTest::newRow("A") << EnergyClearVariant::A << 1 << fn6;
    QTest::newRow("B") << EnergyClearVariant::B << 1 << e0;
    QTest::newRow("C") << EnergyClearVariant::C << 1 << e0;
    QTest::newRow("D") << EnergyClearVariant::D << 1 << QStringLiteral("01 10 00 90 00 01 02 00 00 BB 00");
    QTest::newRow("E") << EnergyClearVariant::E << 1 << fn6;
    QTest::newRow("F") << EnergyClearVariant::F << 1 << x80;
    QTest::newRow("G") << EnergyClearVariant::G << 1 << x80;
    QTest::newRow("H") << EnergyClearVariant::H << 1
                       << QStringLiteral("01 10 00 10 00 08 10 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 DB 5E");
    QTest::newRow("A address 7") << EnergyClearVariant::A << 7 << QStringLiteral("07 06 00 DF 00 00 B8 56");
}

void TestEnergyClear::frames()
{
    QFETCH(EnergyClearVariant, variant);
    QFETCH(int, address);
    QFETCH(QString, frame);
    QCOMPARE(hexSpaced(energyClearFrame(variant, std::uint8_t(address))), frame);
}

// One energy clear answered normally by the module: what goes out, what is
// asked, what the debug box and the byte count show.
void TestEnergyClear::exchange_data()
{
    QTest::addColumn<EnergyClearVariant>("variant");
    QTest::addColumn<QString>("frame");
    QTest::addColumn<bool>("asks");
    QTest::addColumn<QString>("text4");
    QTest::addColumn<QString>("labfhzj"); // starting from "3"

    QTest::newRow("A") << EnergyClearVariant::A << "01 06 00 DF 00 00 B8 30" << true
                       << " 101 06 00 DF 00 00 => 01 06 00 DF 00 00 B8 30" << "11";
    QTest::newRow("B") << EnergyClearVariant::B << "01 10 00 E0 00 01 02 00 00 B0 30" << true
                       << " 110 E0 00 01 02 00 00=> 01 10 00 E0 00 01 00 3F" << "11";
    QTest::newRow("C") << EnergyClearVariant::C << "01 10 00 E0 00 01 02 00 00 B0 30" << false
                       << "011000E00001003F" << "8";
    QTest::newRow("D") << EnergyClearVariant::D << "01 10 00 90 00 01 02 00 00 BB 00" << false
                       << "01100090000101E4" << "8";
    QTest::newRow("E") << EnergyClearVariant::E << "01 06 00 DF 00 00 B8 30" << false
                       << "010600DF0000B830" << "8";
    QTest::newRow("F") << EnergyClearVariant::F << "01 10 00 80 00 01 02 00 00 B9 90" << false
                       << "011000800001" << "8";
    QTest::newRow("G") << EnergyClearVariant::G << "01 10 00 80 00 01 02 00 00 B9 90" << false
                       << "0110008000010021" << "8";
    QTest::newRow("H") << EnergyClearVariant::H
                       << "01 10 00 10 00 08 10 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 DB 5E" << false
                       << " 01 10 00 10 00 08 C0 0A" << "8";
}

void TestEnergyClear::exchange()
{
    QFETCH(EnergyClearVariant, variant);
    QFETCH(QString, frame);
    QFETCH(bool, asks);
    QFETCH(QString, text4);
    QFETCH(QString, labfhzj);

    BarePanel panel;
    panel.setDebugText(QStringLiteral("old"));
    panel.setByteCount(3);
    fx->sim.setRegister(1, 0x00DF, 0x1234);
    bool pollOffDuringBox = false; // H: the poll stays stopped while its report is shown
    fx->dialogs->onShow = [&](const ScriptedDialogs::Shown &) { pollOffDuringBox = !panel.Timer1->isEnabled(); };

    QCOMPARE(runEnergyClear(panel, variant), EnergyClearOutcome::Replied);
    if (variant == EnergyClearVariant::H)
        QVERIFY(pollOffDuringBox);
    QVERIFY(panel.Timer1->isEnabled());

    QCOMPARE(fx->requestsHex(), QStringList{frame});
    QStringList asked;
    for (const auto &s : fx->dialogs->shown)
        asked << s.text;
    if (asks) {
        QCOMPARE(fx->dialogs->shown.size(), 1);
        const auto &box = fx->dialogs->shown.first();
        QCOMPARE(box.text, kConfirmText);
        QCOMPARE(box.title, QStringLiteral("产品校准"));
        QCOMPARE(box.icon, Dialogs::Icon::Warning);
        QCOMPARE(box.buttons, Dialogs::Buttons::OkCancel);
    } else if (variant == EnergyClearVariant::H) {
        QCOMPARE(asked, QStringList{kEnergyClearOk});
        QCOMPARE(fx->dialogs->shown.first().title, QStringLiteral("成功!"));
        QCOMPARE(fx->dialogs->shown.first().icon, Dialogs::Icon::Information);
    } else {
        QVERIFY2(asked.isEmpty(), qPrintable(asked.join('|')));
    }
    QCOMPARE(panel.debugText(), text4);
    QCOMPARE(panel.Labfhzj->text(), labfhzj);
    if (variant == EnergyClearVariant::E || variant == EnergyClearVariant::A)
        QCOMPARE(fx->sim.reg(1, 0x00DF), std::uint16_t(0));
}

void TestEnergyClear::cancelSendsNothing_data()
{
    QTest::addColumn<EnergyClearVariant>("variant");
    QTest::newRow("A") << EnergyClearVariant::A;
    QTest::newRow("B") << EnergyClearVariant::B;
}

void TestEnergyClear::cancelSendsNothing()
{
    QFETCH(EnergyClearVariant, variant);
    BarePanel panel;
    panel.setDebugText(QStringLiteral("kept"));
    panel.setByteCount(5);
    fx->dialogs->answers = {Dialogs::Answer::Cancel};

    QCOMPARE(runEnergyClear(panel, variant), EnergyClearOutcome::NotSent);

    QCOMPARE(fx->dialogs->shown.size(), 1);
    QVERIFY(fx->sim.requests().isEmpty());
    QCOMPARE(panel.debugText(), QStringLiteral("kept"));
    QCOMPARE(panel.Labfhzj->text(), QStringLiteral("5"));
}

// A reply of fewer than two bytes leaves A and B's echo alone; C to G show
// what came (nothing) and count it.
void TestEnergyClear::shortOrMissingReply_data()
{
    QTest::addColumn<EnergyClearVariant>("variant");
    QTest::addColumn<bool>("silent"); // no reply at all, else a one-byte reply
    QTest::addColumn<QString>("text4");
    QTest::addColumn<QString>("labfhzj");
    QTest::addColumn<bool>("longLimit"); // 16 s (A, B), else 0.5 s
    QTest::newRow("A silent") << EnergyClearVariant::A << true << " 101 06 00 DF 00 00 =>" << "3" << true;
    QTest::newRow("B one byte") << EnergyClearVariant::B << false << " 110 E0 00 01 02 00 00=>" << "3" << true;
    QTest::newRow("C silent") << EnergyClearVariant::C << true << "" << "0" << false;
    QTest::newRow("F one byte") << EnergyClearVariant::F << false << "01" << "1" << false;
}

void TestEnergyClear::shortOrMissingReply()
{
    QFETCH(EnergyClearVariant, variant);
    QFETCH(bool, silent);
    QFETCH(QString, text4);
    QFETCH(QString, labfhzj);
    QFETCH(bool, longLimit);
    BarePanel panel;
    panel.setDebugText(QStringLiteral("old"));
    panel.setByteCount(3);

    QElapsedTimer clock;
    EnergyClearOutcome outcome = EnergyClearOutcome::NotSent;
    const auto send = [&] {
        clock.start();
        outcome = runEnergyClear(panel, variant);
    };
    if (silent) {
        Bus::instance().setTimeScale(0.05); // 16 s -> 0.8 s, 0.5 s -> 25 ms
        fx->sim.pushFault(Fault::silence());
        send();
    } else {
        fx->sendAgainstOneByteReply(send, longLimit ? 16000 : 500);
    }
    QCOMPARE(outcome, EnergyClearOutcome::NoReply);
    // The wait ran to the long limit, or ended well before it (on the scaled
    // clock the two lie far apart, so a busy machine cannot mix them up).
    const qint64 longMs = qint64(16000 * 0.97 * Bus::instance().timeScale());
    if (longLimit)
        QVERIFY2(clock.elapsed() >= longMs, qPrintable(QString::number(clock.elapsed())));
    else
        QVERIFY2(clock.elapsed() < longMs, qPrintable(QString::number(clock.elapsed())));

    QCOMPARE(fx->sim.requests().size(), 1);
    QCOMPARE(panel.debugText(), text4);
    QCOMPARE(panel.Labfhzj->text(), labfhzj);
    QVERIFY(panel.Timer1->isEnabled()); // C to G: the poll runs again
}

// H judges the reply and says so; anything but a good reply is a failure.
void TestEnergyClear::variantHReport_data()
{
    QTest::addColumn<int>("fault"); // 0 short(5), 1 bad CRC, 2 exception, 3 silence
    QTest::addColumn<QString>("labfhzj");
    QTest::newRow("5-byte reply") << 0 << "5";
    QTest::newRow("bad CRC") << 1 << "8";
    QTest::newRow("exception") << 2 << "5";
    QTest::newRow("no reply") << 3 << "0";
}

void TestEnergyClear::variantHReport()
{
    QFETCH(int, fault);
    QFETCH(QString, labfhzj);
    BarePanel panel;
    panel.setDebugText(QStringLiteral("old"));
    const Fault faults[] = {Fault::shortReply(5), Fault::badCrc(), Fault::exception(2), Fault::silence()};
    fx->sim.pushFault(faults[fault]);
    bool pollOffDuringBox = false;
    fx->dialogs->onShow = [&](const ScriptedDialogs::Shown &) { pollOffDuringBox = !panel.Timer1->isEnabled(); };

    QCOMPARE(runEnergyClear(panel, EnergyClearVariant::H), EnergyClearOutcome::NoReply);
    QVERIFY(pollOffDuringBox);

    QCOMPARE(fx->dialogs->shown.size(), 1);
    QCOMPARE(fx->dialogs->shown.first().text, kEnergyClearFailed);
    QCOMPARE(fx->dialogs->shown.first().title, QStringLiteral("失败!"));
    QCOMPARE(fx->dialogs->shown.first().icon, Dialogs::Icon::Critical);
    QCOMPARE(panel.debugText(), QString());
    QCOMPARE(panel.Labfhzj->text(), labfhzj);
    QVERIFY(panel.Timer1->isEnabled());
}

// A variant that stops the poll puts it back as it was: running in read mode,
// stopped in debug mode. During the wait the poll timer is off.
void TestEnergyClear::pollTimerPutBack()
{
    for (const bool debug : {false, true}) {
        BarePanel panel;
        if (debug)
            panel.Option1->click();
        QCOMPARE(panel.debugMode(), debug);
        QCOMPARE(panel.Timer1->isEnabled(), !debug);
        fx->sim.pushFault(Fault::delay(150));
        bool offDuringWait = false;
        QTimer::singleShot(60, &panel, [&] { offDuringWait = !panel.Timer1->isEnabled(); });
        runEnergyClear(panel, EnergyClearVariant::C);
        QVERIFY(offDuringWait);
        QCOMPARE(panel.Timer1->isEnabled(), !debug);
    }
}

// A mode switch made while the clear waits decides the poll's state.
void TestEnergyClear::modeSwitchDuringWaitWins()
{
    BarePanel panel;
    fx->sim.pushFault(Fault::delay(200));
    QTimer::singleShot(60, &panel, [&] { panel.Option1->click(); });
    runEnergyClear(panel, EnergyClearVariant::G);
    QVERIFY(panel.debugMode());
    QVERIFY(!panel.Timer1->isEnabled());
}

void TestEnergyClear::closedPortIsReopened()
{
    BarePanel panel;
    Bus::instance().port().setPortOpen(false);
    QCOMPARE(runEnergyClear(panel, EnergyClearVariant::C), EnergyClearOutcome::NoReply);
    QVERIFY(fx->sim.requests().isEmpty());
    QVERIFY(Bus::instance().port().portOpen());
    QCOMPARE(panel.Labfhzj->text(), QStringLiteral("0"));
    // ... and the next clear goes out.
    QCOMPARE(runEnergyClear(panel, EnergyClearVariant::C), EnergyClearOutcome::Replied);
    QCOMPARE(fx->sim.requests().size(), 1);
}

QTEST_MAIN(TestEnergyClear)
#include "tst_energyclear.moc"
