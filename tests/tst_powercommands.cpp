// The command mechanisms of the power panels on a bare panel against the
// module simulator: the relay, range-switch and reset frames byte for byte,
// the range switch's confirmed-state rescaling and its refusals, and the
// reset's dump and poll state.
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include "bus/bus.h"
#include "bus/frame.h"
#include "bus/module1.h"
#include "panels/common/gaincalibration.h"
#include "panels/common/portguard.h"
#include "panels/common/modulereset.h"
#include "panels/common/panelbase.h"
#include "panels/common/rangeswitch.h"
#include "panels/common/relaytoggle.h"
#include "support/simfixture.h"

using namespace xw;
using xw::sim::Fault;
using xw::test::hexBytes;

namespace {

// The commons, a value box and a current-range box; ticks only by hand.
class BarePanel : public PanelBase {
public:
    // Passes the panel name DQALU3H to PanelBase and makes the two boxes before formLoad(). Text7
    // starts at 1, the value the range switch sends. Text2 starts at 10, the box it rescales. The
    // tests below compare against those starting values.
    BarePanel() : PanelBase(QStringLiteral("DQALU3H"))
    {
        Text7 = new QLineEdit(QStringLiteral("1"), this);
        Text2 = new QLineEdit(QStringLiteral("10"), this);
        formLoad();
        // Timer1 gets interval 0, but Timer1_Timer below is empty. Any tick therefore reads
        // nothing, and the only requests on the wire come from the commands under test.
        Timer1->setInterval(0);
    }
    QLineEdit *Text7 = nullptr;
    QLineEdit *Text2 = nullptr;

protected:
    void Timer1_Timer() override {}
};

} // namespace

// Each test gets a fresh simulator with one module at address 1, and M1().modAddress is set to "1"
// so the commands address that module. The fixture's request log, dialog log and pushed faults
// never carry over, because cleanup destroys the fixture.
class TestPowerCommands : public QObject {
    Q_OBJECT

    std::unique_ptr<test::SimFixture> fx;

private slots:
    void init()
    {
        fx = std::make_unique<test::SimFixture>();
        QVERIFY2(fx->start(), qPrintable(fx->error()));
        fx->sim.addModule(1);
        M1().modAddress = "1";
    }
    void cleanup()
    {
        fx.reset();
    }

    // Each row pairs a frame builder's output for module address 1 with the expected bytes in
    // spaced hex. The relay rows cover both relays in both states, the range rows the values 1 and
    // 0, and the reset rows both ResetForm choices.
    void frames_data()
    {
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<QString>("hex");
        QTest::newRow("relay 1 close") << relayToggleFrame(1, 1, true) << "01 06 00 E8 00 0F 49 FA";
        QTest::newRow("relay 1 open") << relayToggleFrame(1, 1, false) << "01 06 00 E8 00 00 09 FE";
        QTest::newRow("relay 2 close") << relayToggleFrame(1, 2, true) << "01 06 00 E9 00 0F 18 3A";
        QTest::newRow("relay 2 open") << relayToggleFrame(1, 2, false) << "01 06 00 E9 00 00 58 3E";
        QTest::newRow("range switch 1") << rangeSwitchFrame(1, 1) << "01 06 00 4F 00 01 79 DD";
        QTest::newRow("range switch 0") << rangeSwitchFrame(1, 0) << "01 06 00 4F 00 00 B8 1D";
        QTest::newRow("reset") << moduleResetFrame(1) << "01 10 00 82 00 01 02 00 00 B8 72";
        QTest::newRow("addressed reset")
            << moduleResetFrame(1, ResetForm::Addressed) << "FE 00 01 10 00 82 00 01 02 00 00 83 8D";
    }
    void frames()
    {
        QFETCH(QByteArray, frame);
        QFETCH(QString, hex);
        QCOMPARE(hexSpaced(frame), hex);
    }

    // The caption is built from the relay number and its state, with one suffix for closed and
    // another for open.
    void relayCaptions()
    {
        QCOMPARE(relayCaption(1, true), QString("继电器1合"));
        QCOMPARE(relayCaption(1, false), QString("继电器1分"));
        QCOMPARE(relayCaption(2, true), QString("继电器2合"));
        QCOMPARE(relayCaption(2, false), QString("继电器2分"));
    }

    // The box changes only when a confirmed write changes the module's state.
    void rangeSwitchRescalesOnConfirmedChange()
    {
        // The first click sends Text7's 1 and the module answers, so its register 0x4F holds 1 and
        // the box drops from 10 to 2. Text4 shows the sent frame with a trailing space, Labfhzj
        // shows 8 (the byte count of the reply), and an information box opens.
        BarePanel panel;
        RangeSwitch sw(panel, panel.Text7, panel.Text2);
        sw.click();
        QCOMPARE(fx->requestsHex(), QStringList{"01 06 00 4F 00 01 79 DD"});
        QCOMPARE(fx->dialogs->shown.first().text, kRangeSwitchInfo);
        QCOMPARE(fx->dialogs->shown.first().title, QString("调试错误提示"));
        QCOMPARE(panel.Text2->text(), QString("2"));
        QCOMPARE(panel.Text4->toPlainText(), QString("01 06 00 4F 00 01 79 DD "));
        QCOMPARE(panel.Labfhzj->text(), QString("8"));
        QCOMPARE(fx->sim.reg(1, 0x4F), std::uint16_t(1));

        // Neither a repeated 1 nor a 3 moves the box from 2. Only sending 0 brings it back to 10,
        // with confirmedState() at 0.
        sw.click(); // again 1: the module is already on the low range
        QCOMPARE(panel.Text2->text(), QString("2"));
        panel.Text7->setText("3"); // sent, leaves the box alone
        sw.click();
        QCOMPARE(fx->requestsHex().last(), QString("01 06 00 4F 00 03 F8 1C"));
        QCOMPARE(panel.Text2->text(), QString("2"));
        panel.Text7->setText("0");
        sw.click();
        QCOMPARE(panel.Text2->text(), QString("10"));
        QCOMPARE(sw.confirmedState(), 0);
    }

    void rangeSwitchFailureKeepsTheBox_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("missing") << int(Fault::Silence);
        QTest::newRow("bad CRC") << int(Fault::BadCrc);
        QTest::newRow("exception") << int(Fault::Exception);
    }
    void rangeSwitchFailureKeepsTheBox()
    {
        // The pushed fault spoils the reply to the first click only. Exactly one request goes out
        // with no retry, the box stays at 10, and Text4 ends with the poll error text. Because
        // that write was never confirmed, the same value sent again counts as a change and the box
        // becomes 2.
        QFETCH(int, kind);
        BarePanel panel;
        RangeSwitch sw(panel, panel.Text7, panel.Text2);
        Fault f;
        f.kind = Fault::Kind(kind);
        f.bytes = 2;
        fx->sim.pushFault(f);
        sw.click();
        QCOMPARE(fx->sim.requests().size(), 1);
        QCOMPARE(panel.Text2->text(), QString("10"));
        QVERIFY(panel.Text4->toPlainText().endsWith(PanelBase::pollErrorText));
        sw.click(); // the module answers now: the change is confirmed
        QCOMPARE(panel.Text2->text(), QString("2"));
    }

    void rangeSwitchRefusesBadValues_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("256") << "256";
        QTest::newRow("negative") << "-1";
        QTest::newRow("not a number") << "a";
        QTest::newRow("empty") << "";
    }
    // Each value is refused before anything is sent: no request, the value-error box, and Text2
    // kept at 10. Values 0, 1 and 3 go out in the test above, so the refusals here are
    // out-of-range, non-numeric and empty entries.
    void rangeSwitchRefusesBadValues()
    {
        QFETCH(QString, value);
        BarePanel panel;
        RangeSwitch sw(panel, panel.Text7, panel.Text2);
        panel.Text7->setText(value);
        sw.click();
        QVERIFY(fx->sim.requests().isEmpty());
        QCOMPARE(fx->dialogs->lastText(), kRangeSwitchValueText);
        QCOMPARE(panel.Text2->text(), QString("10"));
    }

    void rangeSwitchOnClosedPort()
    {
        BarePanel panel;
        RangeSwitch sw(panel, panel.Text7, panel.Text2);
        Bus::instance().port().setPortOpen(false);
        sw.click();
        QVERIFY(fx->sim.requests().isEmpty());
        QCOMPARE(panel.Text4->toPlainText(), kPortClosedText);
        QCOMPARE(panel.Text2->text(), QString("10"));
    }

    // The reset shows the reply and puts the poll back as it found it.
    void resetExchange_data()
    {
        QTest::addColumn<bool>("debug");
        QTest::newRow("read mode: polling again") << false;
        QTest::newRow("debug mode: no polling") << true;
    }
    // Option1 switches to debug mode, which stops the poll timer; this is checked before the
    // reset. runModuleReset sends one reset frame, writes the reply to Text4 with a space before
    // each byte, and puts the reply's byte count 8 in Labfhzj. It leaves Timer1 enabled or
    // stopped, as it found it.
    void resetExchange()
    {
        QFETCH(bool, debug);
        BarePanel panel;
        if (debug)
            panel.Option1->click();
        QCOMPARE(panel.Timer1->isEnabled(), !debug);
        runModuleReset(panel);
        QCOMPARE(fx->requestsHex(), QStringList{"01 10 00 82 00 01 02 00 00 B8 72"});
        QCOMPARE(panel.Text4->toPlainText(), QString(" 01 10 00 82 00 01 A1 E1"));
        QCOMPARE(panel.Labfhzj->text(), QString("8"));
        QCOMPARE(panel.Timer1->isEnabled(), !debug);
    }

    // A reply cut to 3 bytes is still shown as far as it came, with 3 in Labfhzj, and the poll
    // resumes. Then, on a closed port, the reset sends nothing, writes the closed-port text and
    // opens the port again, still leaving the poll enabled.
    void resetShortReplyAndClosedPort()
    {
        BarePanel panel;
        fx->sim.pushFault(Fault::shortReply(3));
        Bus::instance().setTimeScale(0.1);
        runModuleReset(panel);
        QCOMPARE(panel.Text4->toPlainText(), QString(" 01 10 00"));
        QCOMPARE(panel.Labfhzj->text(), QString("3"));
        QVERIFY(panel.Timer1->isEnabled());

        fx->sim.clearLog();
        Bus::instance().port().setPortOpen(false);
        runModuleReset(panel);
        QVERIFY(fx->sim.requests().isEmpty());
        QCOMPARE(panel.Text4->toPlainText(), kPortClosedText);
        QVERIFY(Bus::instance().port().portOpen()); // opened again afterwards
        QVERIFY(panel.Timer1->isEnabled());
    }

    // "单路校正" refuses an entry it cannot send with the box "请在校验值栏内
    // 输入准确的校验值！" (title "错误提示", critical icon): a wrong length alone,
    // a code that is not the panel's, a manual entry that is not hexadecimal
    // and a zero gain each with one more line that says what is wrong.
    void gainEntryRefusals_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("hint"); // the second line, empty: none
        QTest::newRow("empty") << "" << "";
        QTest::newRow("three characters") << "6C4" << "";
        QTest::newRow("four characters") << "6C40" << "";
        QTest::newRow("seven characters") << "6C40000" << "";
        QTest::newRow("not a code") << "6D" << "通道代码应为6C、6F、72、75、78或7B！";
        QTest::newRow("typed gain, not a code") << "7A4123" << "通道代码应为6C、6F、72、75、78或7B！";
        QTest::newRow("not hexadecimal") << "6C3G80" << "手动校正值应为通道代码加4位十六进制数（例如6C4000）！";
        QTest::newRow("zero gain") << "6C0000" << "校正值不能为0000！";
    }
    // The same entry goes through parseGainEntry directly, with the six channel codes, and through
    // the kit's button in debug mode. Both must give the same text. The button shows it as one
    // critical box titled 错误提示, sends no request, and leaves the entry in its box to be corrected.
    // Both kit callbacks return 250.
    void gainEntryRefusals()
    {
        QFETCH(QString, entry);
        QFETCH(QString, hint);
        const QString first = QStringLiteral("请在校验值栏内输入准确的校验值！");
        // Example: "6D" gives the first line, a newline and the channel-code hint. "6C4" has an
        // empty hint, so it gives the first line alone.
        const QString expected = hint.isEmpty() ? first : first + QLatin1Char('\n') + hint;

        QString refusal;
        QVERIFY(!parseGainEntry(entry, {0x6C, 0x6F, 0x72, 0x75, 0x78, 0x7B}, &refusal));
        QCOMPARE(refusal, expected);

        BarePanel panel;
        GainCalibrationKit kit(&panel, GainKitConfig{}, [](int) { return QStringLiteral("250"); },
                               [](bool) { return QStringLiteral("250"); });
        panel.Option1->click();
        kit.checkoutsendtxt->setText(entry);
        kit.Comfzjz_Click();
        QVERIFY(fx->sim.requests().isEmpty());
        QCOMPARE(fx->dialogs->shown.size(), 1);
        QCOMPARE(fx->dialogs->shown.last().text, expected);
        QCOMPARE(fx->dialogs->shown.last().title, QStringLiteral("错误提示"));
        QCOMPARE(fx->dialogs->shown.last().icon, Dialogs::Icon::Critical);
        QCOMPARE(kit.checkoutsendtxt->text(), entry);
    }
};

QTEST_MAIN(TestPowerCommands)
#include "tst_powercommands.moc"
