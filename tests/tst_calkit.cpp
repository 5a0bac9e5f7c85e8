// The calibration command kit: the trailer setting, the frames, the dump, the
// shared exchange (echo, wait, dump, Labfhzj), the rated-value question, the
// checks of typed channel and phase values, the channel buttons and the port
// button.
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QStandardPaths>
#include <QtTest>

#include "bus/bus.h"
#include "bus/frame.h"
#include "panels/common/calkit.h"
#include "panels/common/panelbase.h"
#include "platform/paneltimer.h"
#include "bus/module1.h"
#include "support/replies.h"
#include "support/simfixture.h"

using namespace xw;
using xw::test::hexBytes;

namespace {

// The smallest device panel: the commons and nothing else; its poll does nothing.
class StubPanel : public PanelBase {
public:
    // formLoad builds the shared panel parts under the DQAFI3 code, so a test gets Option1,
    // Option2, Timer1, Timer2, Text4 and Labfhzj without any device-specific widgets.
    StubPanel() : PanelBase(QStringLiteral("DQAFI3")) { formLoad(); }
    // Counts the calls to Timer1_Timer; the panel never polls the bus, so a tick cannot send a
    // request while an exchange is being checked.
    int ticks = 0;

protected:
    void Timer1_Timer() override { ++ticks; }
};

} // namespace

using xw::test::replyOf;

// Runs the calibration kit's free functions and helper classes directly, and through a StubPanel
// where they need a panel's widgets; each port test starts its own simulator fixture.
class TestCalkit : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Turned on before any QSettings access, so the trailer values written below go to the
        // test locations of QStandardPaths.
        QStandardPaths::setTestModeEnabled(true);
        // The first call to calibrationTrailer reads this value; the second write checks that
        // later edits are ignored until a reload.
        QSettings("XW", "XW").setValue("Calibration/Trailer", "A55A");
        // Read once: a later change of the setting does not reach this run.
        QCOMPARE(calibrationTrailer(), hexBytes("A5 5A"));
        QSettings("XW", "XW").setValue("Calibration/Trailer", "0102");
        QCOMPARE(calibrationTrailer(), hexBytes("A5 5A"));
        // The key is removed and the trailer set directly to 12 34, which every expected frame
        // further down carries at bytes 4 and 5.
        QSettings("XW", "XW").remove("Calibration/Trailer");
        setCalibrationTrailer(hexBytes("12 34"));
    }

    // A malformed setting gives the default and one line on standard error.
    void malformedTrailerIsReported()
    {
        // Three characters with a non-hex G, so the text fails on both length and digits.
        QSettings("XW", "XW").setValue("Calibration/Trailer", "A5G");
        // The warning must name the key, the bad text and the 0000 default it falls back to.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Calibration/Trailer.*A5G.*0000"));
        // Forces a fresh read of the setting, unlike calibrationTrailer, which only reads it once.
        reloadCalibrationTrailer();
        // From here on any further warning about the key fails the test, so reading the trailer
        // again must not report a second time.
        QTest::failOnWarning(QRegularExpression("Calibration/Trailer"));
        QCOMPARE(calibrationTrailer(), hexBytes("00 00"));
        // The fallback trailer shows up in built frames, at the same two bytes the trailer always
        // takes.
        QCOMPARE(zeroCalibrateFrame(1).mid(4, 2), hexBytes("00 00"));
        // Restores the 12 34 trailer that the later frame rows expect, whatever order the slots
        // run in.
        QSettings("XW", "XW").remove("Calibration/Trailer");
        setCalibrationTrailer(hexBytes("12 34"));
    }

    void trailerText_data()
    {
        QTest::addColumn<QString>("text");
        // An empty expected string stands for refusal, since no accepted text maps to zero bytes.
        QTest::addColumn<QString>("bytes"); // empty: refused
        QTest::newRow("default") << "0000" << "00 00";
        QTest::newRow("upper") << "A55A" << "A5 5A";
        QTest::newRow("lower") << "a55a" << "A5 5A";
        QTest::newRow("three digits") << "A55" << "";
        QTest::newRow("five digits") << "A55A0" << "";
        QTest::newRow("not hex") << "G000" << "";
        QTest::newRow("empty") << "" << "";
    }
    void trailerText()
    {
        QFETCH(QString, text);
        QFETCH(QString, bytes);
        // Gives an empty optional for anything other than exactly four hex digits; either letter
        // case is accepted, and lower case comes back as upper-case bytes.
        const auto t = parseTrailerText(text);
        if (bytes.isEmpty())
            QVERIFY(!t);
        else
            QCOMPARE(hexSpaced(t.value()), bytes);
    }

    void frames_data()
    {
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<QString>("wire");
        // The address byte comes first: address 5 changes the leading 01 to 05 and the last two
        // bytes, while the trailer 12 34 stays.
        QTest::newRow("ZeroCalibrate") << zeroCalibrateFrame(1) << "01 CE 0A 30 12 34 66 BA";
        QTest::newRow("ZeroCalibrate address 5") << zeroCalibrateFrame(5) << "05 CE 0A 30 12 34 67 3E";
        QTest::newRow("VoltageZeroCalibrate") << voltageZeroCalibrateFrame(1) << "01 CE 0A 31 12 34 37 7A";
        QTest::newRow("PresetInitialValues") << presetInitialValuesFrame(1) << "01 CE 1A 30 12 34 62 7A";
        QTest::newRow("RatedCalibrate") << ratedCalibrateFrame(1) << "01 CE 1A 31 12 34 33 BA";
        // The group number moves byte 3: group 1 gives 32 and group 2 gives 33.
        QTest::newRow("GroupRatedCalibrate 1") << groupRatedCalibrateFrame(1, 1) << "01 CE 1A 32 12 34 C3 BA";
        QTest::newRow("GroupRatedCalibrate 2") << groupRatedCalibrateFrame(1, 2) << "01 CE 1A 33 12 34 92 7A";
        QTest::newRow("GroupPresetInitialValues") << groupPresetInitialValuesFrame(1) << "01 CE 1A 34 12 34 23 BB";
        // Channel 24 is written as its hex value 18 in byte 3.
        QTest::newRow("ChannelCalibrate 24") << channelCalibrateFrame(1, 24) << "01 CE 1A 18 12 34 E2 72";
        // The phase value takes the first trailer byte's place.
        QTest::newRow("InitialPhaseSet 20") << initialPhaseSetFrame(1, 20) << "01 CE 1A 37 14 34 D0 1B";
    }
    void frames()
    {
        QFETCH(QByteArray, frame);
        QFETCH(QString, wire);
        // Compared as spaced upper-case hex, so a failure prints both frames in the wire form.
        QCOMPARE(hexSpaced(frame), wire);
    }

    void dumpAndEcho()
    {
        const QByteArray b = hexBytes("01 0A FF");
        // A length of -1 dumps every byte; blanks after each byte leave a trailing space.
        QCOMPARE(calibrationDump(b, -1, BlankSide::After), QString("01 0A FF "));
        // A length of 2 stops after two of the three bytes.
        QCOMPARE(calibrationDump(b, 2, BlankSide::After), QString("01 0A "));
        // A length of 38 is more than the data, so all three bytes show; blanks before put the
        // space in front.
        QCOMPARE(calibrationDump(b, 38, BlankSide::Before), QString(" 01 0A FF"));
        // The address is written in decimal after a leading space, so 247 stays 247 and is not
        // shown as hex.
        QCOMPARE(addressEcho(1, " 0A 30 =>"), QString(" 1 0A 30 =>"));
        QCOMPARE(addressEcho(247, " 1A 32 =>"), QString(" 247 1A 32 =>"));
    }

    void typedChannel_data()
    {
        QTest::addColumn<QString>("text");
        // The channel is -1 for rows that must be refused, and the message column is then the
        // single box text expected.
        QTest::addColumn<int>("channel"); // -1: refused
        QTest::addColumn<QString>("message");
        const QString range = channelRangeText(1, 24);
        const QString nan = channelNotNumberText(1, 24);
        QTest::newRow("24") << "24" << 24 << "";
        // Halves round to the even neighbour: 24.5 gives 24 and 23.5 gives 24, while 24.6 gives 25
        // and is refused.
        QTest::newRow("24.5 rounds to even") << "24.5" << 24 << "";
        QTest::newRow("23.5 rounds to even") << "23.5" << 24 << "";
        QTest::newRow("blanks") << " 7 " << 7 << "";
        QTest::newRow("24.6 rounds to 25") << "24.6" << -1 << range;
        QTest::newRow("25") << "25" << -1 << range;
        QTest::newRow("0") << "0" << -1 << range;
        // 0.5 rounds to 0, below the lower limit 1, so it gets the range message, not the number
        // message.
        QTest::newRow("0.5 rounds to 0") << "0.5" << -1 << range;
        QTest::newRow("negative") << "-3" << -1 << range;
        QTest::newRow("abc") << "abc" << -1 << nan;
        // A number followed by letters counts as not a number, not as 12.
        QTest::newRow("12abc") << "12abc" << -1 << nan;
        QTest::newRow("empty") << "" << -1 << nan;
    }
    void typedChannel()
    {
        QFETCH(QString, text);
        QFETCH(int, channel);
        QFETCH(QString, message);
        // The scripted sink records every box instead of showing it; the nullptr install at the
        // end removes it again for the next slot.
        auto dialogs = std::make_shared<ScriptedDialogs>();
        Dialogs::install(dialogs);
        // Checked against limits 1 and 24; a refusal shows one box with the notice title and
        // returns an empty optional.
        const auto c = checkedChannel(text, 1, 24);
        if (channel < 0) {
            QVERIFY(!c);
            QCOMPARE(dialogs->shown.size(), 1);
            QCOMPARE(dialogs->lastText(), message);
            QCOMPARE(dialogs->shown.last().title, QString("提示"));
        } else {
            QCOMPARE(c.value(), channel);
            QVERIFY(dialogs->shown.isEmpty());
        }
        Dialogs::install(nullptr);
    }

    void limitTexts()
    {
        // The range and not-a-number texts put the two limits into fixed sentences, so other
        // limits give the same wording.
        QCOMPARE(channelRangeText(1, 24), QString("路号超范围，应为1到24之间的整数！"));
        QCOMPARE(channelNotNumberText(1, 24), QString("路号必须是数字，请输入1到24之间的路号！"));
        QCOMPARE(phaseRangeText(0, 255), QString("置初始相位值超范围，应为0到255之间的整数！"));
        QCOMPARE(phaseNotNumberText(0, 255), QString("置初始相位值必须是数字，请输入0到255之间的数值！"));
    }

    void typedPhase_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("value"); // -1: refused
        QTest::newRow("20") << "20" << 20;
        QTest::newRow("255") << "255" << 255;
        QTest::newRow("0") << "0" << 0;
        // 255.5 rounds to the even 256, over the 0 to 255 range; 254.5 rounds down to 254 and is
        // kept.
        QTest::newRow("255.5 rounds to 256") << "255.5" << -1;
        QTest::newRow("254.5 rounds to 254") << "254.5" << 254;
        QTest::newRow("negative") << "-1" << -1;
        QTest::newRow("text") << "x" << -1;
    }
    void typedPhase()
    {
        QFETCH(QString, text);
        QFETCH(int, value);
        auto dialogs = std::make_shared<ScriptedDialogs>();
        Dialogs::install(dialogs);
        const auto v = checkedPhaseValue(text);
        QCOMPARE(v.has_value(), value >= 0);
        if (v)
            QCOMPARE(*v, value);
        // An accepted value shows no box and a refused one shows exactly one.
        QCOMPARE(dialogs->shown.size(), value >= 0 ? 0 : 1);
        Dialogs::install(nullptr);
    }

    void ratedConfirmBox()
    {
        auto dialogs = std::make_shared<ScriptedDialogs>();
        Dialogs::install(dialogs);
        // The answers are used in order, one per box: Ok makes the first call true and Cancel
        // makes the second false.
        dialogs->answers = {Dialogs::Answer::Ok, Dialogs::Answer::Cancel};
        QVERIFY(ratedConfirm());
        QVERIFY(!ratedConfirm());
        QCOMPARE(dialogs->shown.size(), 2);
        // Only the first box is checked for its text, title, warning icon and Ok/Cancel buttons.
        const auto &box = dialogs->shown.first();
        QCOMPARE(box.text, QString("你确定要校准额定值吗？按ENTER确认"));
        QCOMPARE(box.title, QString("产品校准"));
        QCOMPARE(box.icon, Dialogs::Icon::Warning);
        QCOMPARE(box.buttons, Dialogs::Buttons::OkCancel);
        Dialogs::install(nullptr);
    }

    void channelButtonMaps_data()
    {
        QTest::addColumn<int>("layout");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("channel");
        // The layout goes through an int column because the data table stores plain ints; it is
        // cast back when the selector is built.
        const int c24 = int(ChannelLayout::Collector24), c12 = int(ChannelLayout::Twelve);
        const int c8 = int(ChannelLayout::Eight), c16 = int(ChannelLayout::Sixteen);
        QTest::newRow("24 ComV1") << c24 << 24 << "ComV1" << "V1" << 1;
        QTest::newRow("24 ComV9") << c24 << 24 << "ComV9" << "V9" << 9;
        // In the 24 layout the captions carry a V up to V9, then just the number; the ComI buttons
        // continue from 13 to 24.
        QTest::newRow("24 ComV10") << c24 << 24 << "ComV10" << "10" << 10;
        QTest::newRow("24 ComI1") << c24 << 24 << "ComI1" << "13" << 13;
        QTest::newRow("24 ComI12") << c24 << 24 << "ComI12" << "24" << 24;
        // The twelve layout interleaves: ComIn writes 2n-1 and ComVn writes 2n, so ComI12 gives 23
        // and ComV12 gives 24.
        QTest::newRow("12 ComI1") << c12 << 24 << "ComI1" << "I1" << 1;
        QTest::newRow("12 ComV1") << c12 << 24 << "ComV1" << "V1" << 2;
        QTest::newRow("12 ComI12") << c12 << 24 << "ComI12" << "12" << 23;
        QTest::newRow("12 ComV12") << c12 << 24 << "ComV12" << "12" << 24;
        QTest::newRow("8 ComV8") << c8 << 8 << "ComV8" << "8" << 8;
        const int c8v = int(ChannelLayout::EightV);
        QTest::newRow("8V ComV1") << c8v << 8 << "ComV1" << "V1" << 1;
        QTest::newRow("8V ComV8") << c8v << 8 << "ComV8" << "V8" << 8;
        QTest::newRow("16 ComV12") << c16 << 16 << "ComV12" << "12" << 12;
        // In the sixteen layout the ComI buttons follow the twelve ComV buttons, so ComI4 writes
        // 16.
        QTest::newRow("16 ComI4") << c16 << 16 << "ComI4" << "16" << 16;
    }
    void channelButtonMaps()
    {
        QFETCH(int, layout);
        QFETCH(int, count);
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(int, channel);
        QWidget host;
        // The target starts at 1, so each row whose channel is not 1 can only pass if the click
        // really wrote the text.
        auto *target = new QLineEdit("1", &host);
        // The selector puts its buttons inside a frame named FraOrder on the host and writes the
        // chosen channel into the target edit.
        ChannelSelector selector(ChannelLayout(layout), target, &host);
        QCOMPARE(selector.frame()->objectName(), QString("FraOrder"));
        QCOMPARE(selector.buttons().size(), count);
        QPushButton *b = host.findChild<QPushButton *>(name);
        QVERIFY(b);
        QCOMPARE(b->text(), caption);
        b->click();
        QCOMPARE(target->text(), QString::number(channel));
    }

    // The shared exchange on a panel: echo, wait, set or add, dump.
    void exchangeRules()
    {
        test::SimFixture fx;
        QVERIFY2(fx.start(), qPrintable(fx.error()));
        // The simulated module sits at address 1, the address built into the frame and the echo
        // below.
        fx.sim.addModule(1);
        M1().modAddress = "1";
        StubPanel &panel = *new StubPanel; // deleted by its close
        panel.Option1->setChecked(true); // no poll in the way

        CalibrationCommand command{.frame = zeroCalibrateFrame(1),
                                   .echo = addressEcho(1, " 0A 30 =>"),
                                   .expected = 4,
                                   .timeoutMs = 2000,
                                   .minReply = MinReply::TwoBytes,
                                   .dumpLength = 4};

        // A longer reply: dumped up to the dump length, counted whole.
        fx.sim.setCeHandler(1, replyOf(6), true);
        // Six bytes are counted in Labfhzj, but only the first four, the dump length, go into
        // Text4.
        Reply r = runCalibration(panel, command);
        QCOMPARE(r.bytes.size(), 6);
        QCOMPARE(fx.requestsHex(), QStringList{"01 CE 0A 30 12 34 66 BA"});
        QCOMPARE(panel.Text4->toPlainText(), QString(" 1 0A 30 =>01 02 03 04 "));
        QCOMPARE(panel.Labfhzj->text(), QString("6"));

        // Added, blank before, a new echo replaces the box.
        command.count = CountRule::Add;
        // With Add the count grows from 6 to 10, and the blanks now go before each byte.
        command.side = BlankSide::Before;
        fx.sim.setCeHandler(1, replyOf(4), true);
        runCalibration(panel, command);
        QCOMPARE(panel.Text4->toPlainText(), QString(" 1 0A 30 => 01 02 03 04"));
        QCOMPARE(panel.Labfhzj->text(), QString("10"));

        // No echo: the dump is appended to what the box holds.
        command.echo.reset();
        command.count = CountRule::Set;
        command.side = BlankSide::After;
        runCalibration(panel, command);
        // Without an echo the box is not cleared, so the new dump follows the previous text
        // directly; Set puts the count back to 4.
        QCOMPARE(panel.Text4->toPlainText(), QString(" 1 0A 30 => 01 02 03 0401 02 03 04 "));
        QCOMPARE(panel.Labfhzj->text(), QString("4"));

        // A single byte: only the echo stays; the count is untouched.
        Bus::instance().setTimeScale(0.05);
        command.echo = addressEcho(1, " 0A 30 =>");
        fx.sim.setCeHandler(1, replyOf(1), true);
        runCalibration(panel, command);
        QCOMPARE(panel.Text4->toPlainText(), QString(" 1 0A 30 =>"));
        // A reply under the two-byte minimum leaves Labfhzj at its earlier 4.
        QCOMPARE(panel.Labfhzj->text(), QString("4"));
        // Under a one-byte minimum the same byte answers: counted and dumped.
        command.minReply = MinReply::OneByte;
        r = runCalibration(panel, command);
        QVERIFY(r.good());
        QCOMPARE(panel.Text4->toPlainText(), QString(" 1 0A 30 =>01 "));
        QCOMPARE(panel.Labfhzj->text(), QString("1"));
        // Under no minimum, silence answers too: nothing dumped, counted 0.
        command.minReply = MinReply::Anything;
        // The pushed fault covers this exchange only: the next run gets the three-byte reply
        // again.
        fx.sim.pushFault(sim::Fault::silence());
        r = runCalibration(panel, command);
        QVERIFY(r.good());
        QCOMPARE(panel.Text4->toPlainText(), QString(" 1 0A 30 =>"));
        QCOMPARE(panel.Labfhzj->text(), QString("0"));

        // A short reply is dumped as far as it goes (after the limit).
        fx.sim.setCeHandler(1, replyOf(3), true);
        runCalibration(panel, command);
        // Three bytes are under the dump length of 4, so all three are dumped and the count
        // becomes 3.
        QCOMPARE(panel.Text4->toPlainText(), QString(" 1 0A 30 =>01 02 03 "));
        QCOMPARE(panel.Labfhzj->text(), QString("3"));
        Bus::instance().setTimeScale(1.0);

        // A closed port: nothing written, the echo alone.
        Bus::instance().port().setPortOpen(false);
        fx.sim.clearLog();
        r = runCalibration(panel, command);
        // The status tells the closed port apart from a silent module, and the count keeps its
        // earlier 3.
        QCOMPARE(r.status, ReplyStatus::PortClosed);
        QVERIFY(fx.sim.requests().isEmpty());
        QCOMPARE(panel.Labfhzj->text(), QString("3"));
        panel.close();
    }

    void portTogglePlain()
    {
        test::SimFixture fx;
        QVERIFY2(fx.start(), qPrintable(fx.error()));
        SerialPort &port = Bus::instance().port();
        QPushButton button;
        // The caption names what the next click does: while the port is open it reads as the close
        // caption.
        PortToggle toggle(&button, PortToggleVariant::Plain, nullptr);
        QCOMPARE(button.text(), QString("关闭串口"));
        button.click();
        QVERIFY(!port.portOpen());
        QCOMPARE(button.text(), QString("打开串口"));
        button.click();
        QVERIFY(port.portOpen());
        QCOMPARE(button.text(), QString("关闭串口"));

        // The caption follows the port, not the other way round: a port closed
        // elsewhere shows at once and is opened by the next click; a port
        // opened elsewhere (another window's button, a command) shows as well.
        QSignalSpy state(&Bus::instance(), &Bus::portOpenChanged);
        port.setPortOpen(false);
        QCOMPARE(button.text(), QString("打开串口"));
        port.setPortOpen(false); // already closed: nothing changes
        QPushButton late;
        // A toggle built while the port is closed starts with the open caption, not a fixed one.
        PortToggle lateToggle(&late, PortToggleVariant::Plain, nullptr);
        QCOMPARE(late.text(), QString("打开串口"));
        late.click();
        QVERIFY(port.portOpen());
        QCOMPARE(late.text(), QString("关闭串口"));
        // Opening through the second toggle updates the first button as well, since both follow
        // the port signal.
        QCOMPARE(button.text(), QString("关闭串口"));
        port.setPortOpen(true); // already open: nothing changes
        QCOMPARE(state.size(), 2);
        QCOMPARE(state.at(0).at(0).toBool(), false);
        QCOMPARE(state.at(1).at(0).toBool(), true);
    }

    void portToggleFailedOpen()
    {
        test::SimFixture fx;
        QVERIFY2(fx.start(), qPrintable(fx.error()));
        SerialPort &port = Bus::instance().port();
        port.setPortOpen(false);
        // The device of port 1 goes away while the port is closed.
        qputenv("XW_COM1", "/dev/xw-no-such-port");
        QPushButton button;
        PortToggle toggle(&button, PortToggleVariant::Plain, nullptr);
        button.click();
        QVERIFY(!port.portOpen());
        QCOMPARE(button.text(), QString("打开串口"));
        // A failed open shows one box with the notice title and leaves the caption at open.
        QCOMPARE(fx.dialogs->shown.size(), 1);
        QCOMPARE(fx.dialogs->shown.last().title, QString("提示"));
        QVERIFY(!fx.dialogs->lastText().isEmpty());
        // Points XW_COM1 back at the simulator, so the same button now opens the port.
        qputenv("XW_COM1", fx.sim.slavePath().toLocal8Bit());
        button.click();
        QVERIFY(port.portOpen());
        QCOMPARE(button.text(), QString("关闭串口"));
    }

    void portToggleReadLock()
    {
        test::SimFixture fx;
        QVERIFY2(fx.start(), qPrintable(fx.error()));
        StubPanel &panel = *new StubPanel; // deleted by its close
        auto *button = new QPushButton(&panel);
        PortToggle toggle(button, PortToggleVariant::ReadLock, &panel);
        button->click();
        QCOMPARE(button->text(), QString("打开串口"));
        // The ReadLock variant disables the read-mode button while the port is closed but leaves
        // it checked.
        QVERIFY(!panel.Option2->isEnabled());
        QVERIFY(panel.Option2->isChecked()); // the mode is left alone
        button->click();
        QCOMPARE(button->text(), QString("关闭串口"));
        QVERIFY(panel.Option2->isEnabled());
        panel.close();
    }

    void portToggleModeSwitch()
    {
        test::SimFixture fx;
        QVERIFY2(fx.start(), qPrintable(fx.error()));
        StubPanel &panel = *new StubPanel; // deleted by its close
        auto *option3 = new QRadioButton("x", &panel);
        // Kept out of the panel's radio group, so it stays checked while Option1 and Option2
        // change, until the toggle clears it.
        option3->setAutoExclusive(false);
        option3->setChecked(true);
        auto *button = new QPushButton(&panel);
        PortToggle toggle(button, PortToggleVariant::ModeSwitch, &panel, option3);
        // Closing selects debug mode, stops Timer1 and locks both mode buttons before the port
        // closes.
        button->click(); // close: debug mode first
        QVERIFY(panel.Option1->isChecked());
        QVERIFY(!panel.Timer1->isEnabled());
        QVERIFY(!panel.Option1->isEnabled());
        QVERIFY(!panel.Option2->isEnabled());
        QVERIFY(!Bus::instance().port().portOpen());
        // Opening switches back to read mode, restarts Timer1, unchecks the extra option and
        // unlocks both mode buttons.
        button->click(); // open: read mode, Option3 cleared
        QVERIFY(panel.Option2->isChecked());
        QVERIFY(panel.Timer1->isEnabled());
        QVERIFY(!option3->isChecked());
        QVERIFY(panel.Option1->isEnabled());
        QVERIFY(panel.Option2->isEnabled());
        panel.close();
    }

    void portToggleModeSwitchFailedOpen()
    {
        // An open that fails goes back to debug mode, where the button works.
        test::SimFixture fx;
        QVERIFY2(fx.start(), qPrintable(fx.error()));
        StubPanel &panel = *new StubPanel; // deleted by its close
        auto *button = new QPushButton(&panel);
        PortToggle toggle(button, PortToggleVariant::ModeSwitch, &panel);
        button->click(); // close
        // The path is broken only for the open click and put back before the asserts run.
        qputenv("XW_COM1", "/dev/xw-no-such-port");
        button->click(); // the open fails
        qputenv("XW_COM1", fx.sim.slavePath().toLocal8Bit());
        QVERIFY(!Bus::instance().port().portOpen());
        QCOMPARE(fx.dialogs->shown.size(), 1);
        QVERIFY(panel.Option1->isChecked());
        QVERIFY(!panel.Timer1->isEnabled());
        // After the failed open the panel is back in debug mode with Timer1 stopped, and the
        // caption still offers to open.
        QCOMPARE(button->text(), QString("打开串口"));
        button->click();
        QVERIFY(Bus::instance().port().portOpen());
        QVERIFY(panel.Option2->isChecked());
        panel.close();
    }

    void portToggleTimers()
    {
        test::SimFixture fx;
        QVERIFY2(fx.start(), qPrintable(fx.error()));
        StubPanel &panel = *new StubPanel; // deleted by its close
        auto *button = new QPushButton(&panel);
        // The Timers variant does the same as ModeSwitch but stops and restarts Timer2 along with
        // Timer1.
        PortToggle toggle(button, PortToggleVariant::Timers, &panel);
        button->click();
        QVERIFY(panel.Option1->isChecked());
        QVERIFY(!panel.Timer1->isEnabled());
        QVERIFY(!panel.Timer2->isEnabled());
        QVERIFY(!panel.Option2->isEnabled());
        button->click();
        QVERIFY(panel.Option2->isChecked());
        QVERIFY(panel.Timer1->isEnabled());
        QVERIFY(panel.Timer2->isEnabled());
        QVERIFY(panel.Option2->isEnabled());
        panel.close();
    }
};

// Builds main with an application object, which the widgets made in these slots need.
QTEST_MAIN(TestCalkit)
#include "tst_calkit.moc"
