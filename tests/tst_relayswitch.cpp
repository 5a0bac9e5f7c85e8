// The relay write shared by the safety monitors and the alarm modules: its
// frames, the relay registers of each bank and the check of a typed relay
// number.
#include <QtTest>

#include "bus/frame.h"
#include "panels/common/relayswitch.h"
#include "platform/dialogs.h"

using namespace xw;

// Checks relaySwitchFrame, the RelayBank register maps and checkedRelay on their own, with no bus
// or simulator.
class TestRelaySwitch : public QObject {
    Q_OBJECT

private slots:
    void frames_data()
    {
        QTest::addColumn<int>("reg");
        QTest::addColumn<bool>("close");
        QTest::addColumn<QString>("frame");
        // Register 0x0130 is relay 1 and 0x0131 relay 2 of the safety monitor bank; closing writes
        // FF 00 and opening 00 00, and the last two bytes change with the rest of the frame.
        QTest::newRow("close relay 1") << 0x0130 << true << "01 06 01 30 FF 00 C9 C9";
        QTest::newRow("open relay 1") << 0x0130 << false << "01 06 01 30 00 00 88 39";
        QTest::newRow("close relay 2") << 0x0131 << true << "01 06 01 31 FF 00 98 09";
        QTest::newRow("open relay 2") << 0x0131 << false << "01 06 01 31 00 00 D9 F9";
    }
    void frames()
    {
        QFETCH(int, reg);
        QFETCH(bool, close);
        QFETCH(QString, frame);
        QCOMPARE(hexSpaced(relaySwitchFrame(1, std::uint16_t(reg), close)), frame);
    }

    // registerOf gives std::nullopt outside a bank: relay 0 and one past the last relay, 8 of
    // alarm7 and 3 of the safety monitor.
    void banks()
    {
        QCOMPARE(RelayBank::safetyMonitor().registerOf(2), std::optional<std::uint16_t>(0x0131));
        QCOMPARE(RelayBank::alarm7().registerOf(7), std::optional<std::uint16_t>(0x014E));
        // Relay 24 of alarm24 is 0x00DF, below alarm7's 0x014E, so the banks do not count up from
        // one base.
        QCOMPARE(RelayBank::alarm24().registerOf(24), std::optional<std::uint16_t>(0x00DF));
        QVERIFY(!RelayBank::alarm7().registerOf(8));
        QVERIFY(!RelayBank::alarm24().registerOf(0));
        QVERIFY(!RelayBank::safetyMonitor().registerOf(3));
    }

    void typedRelay_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("relay"); // 0: refused
        QTest::newRow("7") << "7" << 7;
        // Halves round to even: 6.5 gives 6, 7.5 gives 8, which alarm7's seven relays refuse, and
        // 0.6 gives 1.
        QTest::newRow("6.5 rounds to 6") << "6.5" << 6;
        QTest::newRow("7.5 rounds to 8") << "7.5" << 0;
        QTest::newRow("0") << "0" << 0;
        QTest::newRow("0.6 rounds to 1") << "0.6" << 1;
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("not a number") << "7a" << 0;
        QTest::newRow("negative") << "-1" << 0;
    }
    void typedRelay()
    {
        QFETCH(QString, text);
        QFETCH(int, relay);
        // ScriptedDialogs records each box instead of showing it; the last line installs a fresh
        // one so the next row starts with an empty record.
        auto dialogs = std::make_shared<ScriptedDialogs>();
        Dialogs::install(dialogs);
        const auto r = checkedRelay(text, RelayBank::alarm7());
        QCOMPARE(r.value_or(0), relay);
        if (relay) {
            QVERIFY(dialogs->shown.isEmpty());
        } else {
            // Every refusal, whatever its cause, shows the same prompt naming 1 to 7, alarm7's
            // range.
            QCOMPARE(dialogs->lastText(), QStringLiteral("继电器路号应为1到7之间的整数！"));
            QCOMPARE(dialogs->shown.last().title, QStringLiteral("提示"));
        }
        Dialogs::install(std::make_shared<ScriptedDialogs>());
    }
};

QTEST_MAIN(TestRelaySwitch)
#include "tst_relayswitch.moc"
