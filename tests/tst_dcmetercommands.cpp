// The DC meters' polarity switch and manual gain write: the frames byte for
// byte and the refusal tables of the typed values (nothing to send).
#include <QtTest>

#include "bus/frame.h"
#include "panels/common/dcmetercommands.h"
#include "platform/dialogs.h"
#include "support/simfixture.h"

using namespace xw;

// Qt Test runs init before each row of each data-driven slot. Every row therefore starts with a
// fresh dialog record, and each _data slot builds the rows that the slot of the same name checks.
class TestDcMeterCommands : public QObject {
    Q_OBJECT

private slots:
    void init();
    void polarity_data();
    void polarity();
    void manualGain_data();
    void manualGain();

private:
    // Installed as the program-wide dialogs in init, so a refusal is recorded here instead of
    // opening a box. The checks read its shown list and its last text.
    std::shared_ptr<ScriptedDialogs> dialogs;
};

void TestDcMeterCommands::init()
{
    // A new instance for each row keeps boxes recorded by an earlier row out of the isEmpty check
    // below.
    dialogs = std::make_shared<ScriptedDialogs>();
    Dialogs::install(dialogs);
}

void TestDcMeterCommands::polarity_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("frame"); // empty: refused
    // Builds the expected text the same way the frames under test are built, from body bytes
    // through rawFrame, so each row spells out only the body.
    auto f = [](const char *body) { return hexSpaced(rawFrame(test::hexBytes(body))); };
    QTest::newRow("1 bipolar") << "1" << f("01 06 00 4E 00 01");
    QTest::newRow("0 unipolar") << "0" << f("01 06 00 4E 00 00");
    // An empty text reads as 0 and gives the same frame as "0".
    QTest::newRow("empty unipolar") << "" << f("01 06 00 4E 00 00");
    // Blanks around the number are dropped, and 255, the largest value accepted, lands in the last
    // byte as FF.
    QTest::newRow("255") << " 255 " << f("01 06 00 4E 00 FF");
    // A text that is not a whole number from 0 to 255 gets no frame: too large, negative,
    // fractional or holding non-digits.
    QTest::newRow("256") << "256" << QString();
    QTest::newRow("-1") << "-1" << QString();
    QTest::newRow("1.5") << "1.5" << QString();
    QTest::newRow("abc") << "abc" << QString();
    QTest::newRow("1a") << "1a" << QString();
}

void TestDcMeterCommands::polarity()
{
    QFETCH(QString, text);
    QFETCH(QString, frame);
    const auto v = polarityValue(text);
    // A value comes back exactly when the row has a frame, so one column tells an accepted text
    // from a refusal.
    QCOMPARE(v.has_value(), !frame.isEmpty());
    if (v) {
        // The first argument becomes the first byte, 01 in every row.
        QCOMPARE(hexSpaced(polaritySelectFrame(1, *v)), frame);
        QVERIFY(dialogs->shown.isEmpty());
    } else {
        // A refusal shows the polarity refusal text under the same title that every refusal box
        // here carries.
        QCOMPARE(dialogs->lastText(), kPolarityRefusal);
        QCOMPARE(dialogs->shown.last().title, QStringLiteral("提示"));
    }
}

void TestDcMeterCommands::manualGain_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("frame"); // empty: refused
    QTest::addColumn<QString>("left");  // what the box keeps after the send
    auto f = [](const char *body) { return hexSpaced(rawFrame(test::hexBytes(body))); };
    // The eight characters split into two decimal channel digits and six hex gain digits:
    // "01400000" gives the channel byte 01 and the gain 40 00 00, and "01" is what the box keeps.
    QTest::newRow("01400000") << "01400000" << f("01 CE 2A 37 01 40 00 00") << "01";
    // The inner blank means the text is not eight characters of the required kind, so it is
    // refused.
    QTest::newRow("blanks trimmed, lower case") << " 12 3fa0b1 " << QString() << QString();
    // Outer blanks are trimmed and lower-case hex is read: channel "12" is sent as the byte 0C,
    // followed by 3F A0 B1.
    QTest::newRow("12 3fa0b1") << " 123fa0b1 " << f("01 CE 2A 37 0C 3F A0 B1") << "12";
    // Channel 24 is the highest accepted and becomes the byte 18; 25 and 00 fall outside 1 to 24
    // and are refused.
    QTest::newRow("channel 24") << "24400000" << f("01 CE 2A 37 18 40 00 00") << "24";
    QTest::newRow("channel 25") << "25400000" << QString() << QString();
    QTest::newRow("channel 00") << "00400000" << QString() << QString();
    QTest::newRow("channel 99") << "99999999" << QString() << QString();
    // A gain of all zeros is refused.
    QTest::newRow("gain 0") << "01000000" << QString() << QString();
    // After trimming, the text must be exactly eight characters long.
    QTest::newRow("too short") << "014000" << QString() << QString();
    QTest::newRow("too long") << "0140000000" << QString() << QString();
    QTest::newRow("channel not decimal") << "6C400000" << QString() << QString();
    QTest::newRow("negative channel") << "-1400000" << QString() << QString();
    QTest::newRow("gain not hex") << "0140G000" << QString() << QString();
    QTest::newRow("empty") << "" << QString() << QString();
}

void TestDcMeterCommands::manualGain()
{
    QFETCH(QString, text);
    QFETCH(QString, frame);
    QFETCH(QString, left);
    const auto g = checkedManualGain(text);
    QCOMPARE(g.has_value(), !frame.isEmpty());
    if (g) {
        const QByteArray bytes = manualGainWriteFrame(1, *g);
        // Eight body bytes plus the two bytes rawFrame adds give ten.
        QCOMPARE(bytes.size(), 10);
        QCOMPARE(hexSpaced(bytes), frame);
        // channelText keeps the two decimal digits as typed, not the byte value sent.
        QCOMPARE(g->channelText, left);
        QVERIFY(dialogs->shown.isEmpty());
    } else {
        QCOMPARE(dialogs->lastText(), kManualGainRefusal);
    }
}

QTEST_MAIN(TestDcMeterCommands)
#include "tst_dcmetercommands.moc"
