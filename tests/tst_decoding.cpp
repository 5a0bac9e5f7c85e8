// Register decoding, the gain check and the number texts shared by all panels.
#include <QLocale>
#include <QtTest>
#include <memory>

#include "panels/common/decoding.h"
#include "panels/common/numbers.h"
#include "platform/dialogs.h"

using namespace xw;

// Qt Test needs these types registered as metatypes before addColumn and QFETCH can carry them in
// data rows.
Q_DECLARE_METATYPE(xw::HexRule)
Q_DECLARE_METATYPE(QList<xw::Dialogs::Answer>)

class TestDecoding : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void hextobyteRules_data();
    void hextobyteRules();
    void fuhaoSign_data();
    void fuhaoSign();
    void wordPatterns_data();
    void wordPatterns();
    void wordPatternsFromByteTexts();
    void value32Pattern_data();
    void value32Pattern();
    void replyTextsAndRegisters();

    void gainCheck_data();
    void gainCheck();
    void gainCheckBoxes();
    void gainCheckRetryTwiceThenIgnore();

    void numericValueReadsLeadingNumber_data();
    void numericValueReadsLeadingNumber();
    void strictNumberAndRangeChecks();
    void leadingBlanksReadAlike_data();
    void leadingBlanksReadAlike();
    void roundingHalfToEven_data();
    void roundingHalfToEven();
    void generalNumberText_data();
    void generalNumberText();
    void fixedDecimals_data();
    void fixedDecimals();
    void hexTexts();
    void textsIgnoreTheLocale();

private:
    // Installed as the program-wide dialogs for each row. Gain-check rows script its answers and
    // read back the boxes it recorded.
    std::shared_ptr<ScriptedDialogs> m_dialogs;
};

void TestDecoding::init()
{
    // Qt Test calls init before every row, so each row starts with no scripted answers and no
    // recorded boxes.
    m_dialogs = std::make_shared<ScriptedDialogs>();
    Dialogs::install(m_dialogs);
}

void TestDecoding::cleanup()
{
    // Puts a fresh instance in place, so nothing that runs after this row sees its leftover
    // answers or recorded boxes.
    Dialogs::install(std::make_shared<ScriptedDialogs>());
    m_dialogs.reset();
}

// --- hextobyte and fuhao ---

void TestDecoding::hextobyteRules_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<xw::HexRule>("rule");
    QTest::addColumn<QString>("expected");
    // ClearBit7 drops the top bit of any byte: 0x85 gives 05, 0xC3 gives 43 and FF gives 7F.
    const HexRule clear = HexRule::ClearBit7;
    const HexRule keep = HexRule::Keep80to9F;
    QTest::newRow("00") << "00" << clear << "00";
    QTest::newRow("7F") << "7F" << clear << "7F";
    QTest::newRow("80") << "80" << clear << "00";
    QTest::newRow("85") << "85" << clear << "05";
    QTest::newRow("9F") << "9F" << clear << "1F";
    QTest::newRow("A0") << "A0" << clear << "20";
    QTest::newRow("C3") << "C3" << clear << "43";
    QTest::newRow("FF") << "FF" << clear << "7F";
    // The high bytes 80..9F are kept on the 16-channel DC collector only; every
    // other panel clears them (none drops them to an empty text).
    QTest::newRow("DQAME 80") << "80" << keep << "80";
    QTest::newRow("DQAME 9F") << "9F" << keep << "9F";
    // From A0 upward the top bit is cleared even under Keep80to9F: A0 gives 20 and FF gives 7F.
    QTest::newRow("DQAME A0") << "A0" << keep << "20";
    QTest::newRow("DQAME FF") << "FF" << keep << "7F";
    QTest::newRow("DQAME 00") << "00" << keep << "00";
    QTest::newRow("DQAME 7F") << "7F" << keep << "7F";
    // HexRule::None returns the byte unchanged.
    QTest::newRow("no rule FF") << "FF" << HexRule::None << "FF";
    // A one-digit byte text is the byte 0x0A, not a text that sorts above "80".
    QTest::newRow("one digit A") << "A" << clear << "0A";
    QTest::newRow("one digit 9") << "9" << clear << "09";
    // Lower-case digits are read, and the result is always upper case.
    QTest::newRow("lower case") << "c3" << clear << "43";
    // An empty or non-hex text reads as the byte 0 and gives "00", never an empty text.
    QTest::newRow("empty") << "" << clear << "00";
    QTest::newRow("not hex") << "G1" << clear << "00";
}

void TestDecoding::hextobyteRules()
{
    QFETCH(QString, text);
    QFETCH(xw::HexRule, rule);
    QFETCH(QString, expected);
    QCOMPARE(hextobyte(text, rule), expected);
}

void TestDecoding::fuhaoSign_data()
{
    // The sign is "-" exactly when the byte is 0x80 or above. A one-digit text such as "A" is the
    // byte 0x0A, so it is always "+".
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("00") << "00" << "+";
    QTest::newRow("7F") << "7F" << "+";
    QTest::newRow("80") << "80" << "-";
    QTest::newRow("FF") << "FF" << "-";
    QTest::newRow("one digit A") << "A" << "+";
    QTest::newRow("lower case ff") << "ff" << "-";
}

void TestDecoding::fuhaoSign()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(fuhao(text), expected);
    // The overload taking the text and the one taking the byte parsed from it must give the same
    // sign.
    std::uint8_t b = byteValue(text);
    QCOMPARE(fuhao(b), expected);
}

// --- word and 32-bit patterns ---

void TestDecoding::wordPatterns_data()
{
    // For each word the columns hold signedWord's sign and two's-complement magnitude,
    // unsignedWord with bit 15 cleared, signMagnitude15's low 15 bits, and the word text under
    // Keep80to9F.
    QTest::addColumn<int>("word");
    QTest::addColumn<QString>("sign");
    QTest::addColumn<int>("signedMagnitude");
    QTest::addColumn<int>("unsignedCleared");
    QTest::addColumn<int>("sm15Magnitude");
    QTest::addColumn<QString>("dqameText");
    // Read as two's complement, FF38 is 0x10000 − 0xFF38 = 200 with sign "-". Clearing bit 15
    // gives 0x7F38, which is also the sign-magnitude magnitude.
    QTest::newRow("FF38") << 0xFF38 << "-" << 200 << 0x7F38 << 0x7F38 << "7F38";
    QTest::newRow("00C8") << 0x00C8 << "+" << 200 << 200 << 200 << "00C8";
    // 8005 reads as −32763 in two's complement but as −5 in sign-magnitude, so the two decodes
    // differ most near 0x8000.
    QTest::newRow("8005") << 0x8005 << "-" << 32763 << 5 << 5 << "8005";
    // 8000 gives magnitude 32768 with sign "-", while the cleared and sign-magnitude readings are
    // both 0.
    QTest::newRow("8000") << 0x8000 << "-" << 32768 << 0 << 0 << "8000";
    QTest::newRow("7FFF") << 0x7FFF << "+" << 32767 << 32767 << 32767 << "7FFF";
    QTest::newRow("0000") << 0x0000 << "+" << 0 << 0 << 0 << "0000";
    QTest::newRow("FFFF") << 0xFFFF << "-" << 1 << 0x7FFF << 0x7FFF << "7FFF";
    // Under Keep80to9F a high byte of 9F stays, giving "9F01", while A0 and above lose bit 15, so
    // A001 gives "2001".
    QTest::newRow("9F01") << 0x9F01 << "-" << 0x10000 - 0x9F01 << 0x1F01 << 0x1F01 << "9F01";
    QTest::newRow("A001") << 0xA001 << "-" << 0x10000 - 0xA001 << 0x2001 << 0x2001 << "2001";
}

void TestDecoding::wordPatterns()
{
    QFETCH(int, word);
    QFETCH(QString, sign);
    QFETCH(int, signedMagnitude);
    QFETCH(int, unsignedCleared);
    QFETCH(int, sm15Magnitude);
    QFETCH(QString, dqameText);
    // The word is split into its high and low bytes, the order in which every decode takes them.
    const auto h = std::uint8_t(word >> 8);
    const auto l = std::uint8_t(word & 0xFF);

    const SignedValue s = signedWord(h, l);
    QCOMPARE(s.sign, sign);
    QCOMPARE(int(s.magnitude), signedMagnitude);
    // value() applies the sign to the magnitude.
    QCOMPARE(s.value(), sign == "-" ? -double(signedMagnitude) : double(signedMagnitude));

    QCOMPARE(int(unsignedWord(h, l)), unsignedCleared);
    // wordText is the cleared high byte followed by the low byte, each as two hex digits.
    QCOMPARE(wordText(h, l), hex2(std::uint8_t(unsignedCleared >> 8)) + hex2(l));

    const SignedValue sm = signMagnitude15(h, l);
    QCOMPARE(sm.sign, sign);
    QCOMPARE(int(sm.magnitude), sm15Magnitude);

    QCOMPARE(wordText(h, l, HexRule::Keep80to9F), dqameText);
    // Under Keep80to9F the number matches its own text; under None the whole 16-bit word comes
    // back.
    QCOMPARE(int(unsignedWord(h, l, HexRule::Keep80to9F)), dqameText.toInt(nullptr, 16));
    QCOMPARE(int(unsignedWord(h, l, HexRule::None)), word);
}

void TestDecoding::wordPatternsFromByteTexts()
{
    // The poll keeps byte texts without a leading zero; the decodes pad them.
    QCOMPARE(int(unsignedWord(QStringLiteral("A"), QStringLiteral("5"))), 0x0A05);
    QCOMPARE(wordText(QStringLiteral("A"), QStringLiteral("5")), QStringLiteral("0A05"));
    // Clearing the top bit of the high byte 0x80 leaves only the low byte, 5.
    QCOMPARE(int(unsignedWord(QStringLiteral("80"), QStringLiteral("5"))), 5);
    const SignedValue s = signedWord(QStringLiteral("FF"), QStringLiteral("38"));
    QCOMPARE(s.sign, QStringLiteral("-"));
    QCOMPARE(int(s.magnitude), 200);
    // The one-digit high byte "0" pads to 00, so the word 00C8 reads as +200.
    const SignedValue p = signedWord(QStringLiteral("0"), QStringLiteral("C8"));
    QCOMPARE(p.sign, QStringLiteral("+"));
    QCOMPARE(int(p.magnitude), 200);
}

void TestDecoding::value32Pattern_data()
{
    QTest::addColumn<QStringList>("bytes");
    QTest::addColumn<qint64>("expected");
    QTest::addColumn<QString>("sign");
    // The bytes 00 01 00 02 form 0x00010002 = 65538.
    QTest::newRow("00 01 00 02") << QStringList{"00", "01", "00", "02"} << qint64(65538) << "+";
    QTest::newRow("one-digit top byte A") << QStringList{"A", "0", "0", "0"} << qint64(0x0A000000) << "+";
    // value32 clears the top bit of the first byte, so 8A000000 becomes 0x0A000000.
    // signMagnitude31 reports that bit as "-" with the same magnitude.
    QTest::newRow("top bit cleared") << QStringList{"8A", "00", "00", "00"} << qint64(0x0A000000) << "-";
    // With all bits set, clearing the top bit leaves 0x7FFFFFFF, the largest value.
    QTest::newRow("largest") << QStringList{"FF", "FF", "FF", "FF"} << qint64(0x7FFFFFFF) << "-";
    QTest::newRow("low bytes") << QStringList{"0", "0", "1", "2C"} << qint64(300) << "+";
}

void TestDecoding::value32Pattern()
{
    QFETCH(QStringList, bytes);
    QFETCH(qint64, expected);
    QFETCH(QString, sign);
    QCOMPARE(qint64(value32(bytes[0], bytes[1], bytes[2], bytes[3])), expected);
    // Reading from the texts and reading from their byte values must agree.
    QCOMPARE(qint64(value32(byteValue(bytes[0]), byteValue(bytes[1]), byteValue(bytes[2]),
                            byteValue(bytes[3]))),
             expected);
    const SignedValue s = signMagnitude31(bytes[0], bytes[1], bytes[2], bytes[3]);
    QCOMPARE(s.sign, sign);
    QCOMPARE(qint64(s.magnitude), expected);
}

void TestDecoding::replyTextsAndRegisters()
{
    // 01 03 08 | FF 38 | 00 C8 | 00 01 00 02 | CRC
    const QByteArray reply = QByteArray::fromHex("010308FF3800C80001000299AA");
    // The 8 is the count of data bytes after the three header bytes. Element 0 is left empty, so
    // data byte k sits at index k and the list holds 9 elements.
    const QStringList t = replyByteTexts(reply, 8);
    QCOMPARE(t.size(), 9);
    QCOMPARE(t[0], QString());
    QCOMPARE(t[1], QStringLiteral("FF"));
    QCOMPARE(t[3], QStringLiteral("0")); // no leading zero, as the poll keeps them
    QCOMPARE(t[4], QStringLiteral("C8"));
    // Register n is read from elements 2n+1 and 2n+2. Register 0 is FF 38, which is −200; register
    // 1 is 00 C8, which is 200; register 2 together with the next gives 00 01 00 02 = 65538.
    QCOMPARE(signedRegister(t, 0).sign, QStringLiteral("-"));
    QCOMPARE(int(signedRegister(t, 0).magnitude), 200);
    QCOMPARE(int(unsignedRegister(t, 1)), 200);
    QCOMPARE(qint64(value32Register(t, 2)), qint64(65538));
    // Elements past the end count as "00", never read out of bounds.
    QCOMPARE(int(unsignedRegister(t, 10)), 0);
    // A short reply gives only the bytes that came.
    QCOMPARE(replyByteTexts(QByteArray::fromHex("010308FF"), 8).size(), 2);
    // With no count byte and no data, the list holds only the empty element 0.
    QCOMPARE(replyByteTexts(QByteArray::fromHex("0103"), 8).size(), 1);
}

// --- the gain check ---

void TestDecoding::gainCheck_data()
{
    using A = Dialogs::Answer;
    // Each row gives the measured value and rating texts, the box answers in the order they are
    // scripted, the hex factor returned, and the texts of the boxes shown.
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("rating");
    QTest::addColumn<QList<xw::Dialogs::Answer>>("answers");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QStringList>("boxes");
    const QString low = gaincheck::lowText;
    const QString high = gaincheck::highText;
    const QString none = gaincheck::noCorrectionText;
    const QList<A> noAnswers;

    // The factor is 0x400000 × rating ÷ value with the fraction dropped: 4194304 × 220 ÷ 219 =
    // 4213456.4, kept as 4213456 = 0x404AD0.
    QTest::newRow("219") << "219" << "220" << noAnswers << "404AD0" << QStringList();
    QTest::newRow("221") << "221" << "220" << noAnswers << "3FB5DD" << QStringList();
    QTest::newRow("200") << "200" << "220" << noAnswers << "466666" << QStringList();
    // 4194304 × 220 ÷ 240 = 3844778.67 becomes 0x3AAAAA = 3844778, so the fraction is dropped
    // rather than rounded.
    QTest::newRow("240") << "240" << "220" << noAnswers << "3AAAAA" << QStringList();
    // 198 and 242 are 90% and 110% of 220. Values at these edges pass without a box, and 197 or
    // 243, one step past them, bring a warning.
    QTest::newRow("198 edge, no box") << "198" << "220" << noAnswers << "471C71" << QStringList();
    QTest::newRow("242 edge, no box") << "242" << "220" << noAnswers << "3A2E8B" << QStringList();
    // Outside that band a warning box appears. Abort returns "0", and Ignore returns the factor
    // computed anyway: 4194304 × 220 ÷ 197 gives 0x4778DA.
    QTest::newRow("197 abort") << "197" << "220" << QList<A>{A::Abort} << "0" << QStringList{low};
    QTest::newRow("197 ignore") << "197" << "220" << QList<A>{A::Ignore} << "4778DA" << QStringList{low};
    QTest::newRow("243 abort") << "243" << "220" << QList<A>{A::Abort} << "0" << QStringList{high};
    QTest::newRow("243 ignore") << "243" << "220" << QList<A>{A::Ignore} << "39F140" << QStringList{high};
    // A value close enough to the rating gets the no-correction box and "0". 219.9 is close
    // enough; 219.8 is not and gets a factor.
    QTest::newRow("220 no correction") << "220" << "220" << noAnswers << "0" << QStringList{none};
    QTest::newRow("219.9 no correction") << "219.9" << "220" << noAnswers << "0" << QStringList{none};
    QTest::newRow("219.8") << "219.8" << "220" << noAnswers << "400EE8" << QStringList();
    // The value is read by its leading number, so "219V" behaves as 219.
    QTest::newRow("value with text after it") << "219V" << "220" << noAnswers << "404AD0" << QStringList();

    // Nothing can be computed from a value or rating that is not above 0. A
    // value of 0 or below is first a low signal like any other: its box comes
    // first, and only Ignore meets the refusal.
    const QString notPositive = gaincheck::notPositiveText;
    QTest::newRow("value 0 abort") << "0" << "220" << QList<A>{A::Abort} << "0" << QStringList{low};
    QTest::newRow("value 0 retry, ignore") << "0" << "220" << QList<A>{A::Retry, A::Ignore} << "0"
                                           << QStringList{low, low, notPositive};
    QTest::newRow("value not a number") << "abc" << "220" << QList<A>{A::Ignore} << "0"
                                        << QStringList{low, notPositive};
    QTest::newRow("negative value") << "-219" << "220" << QList<A>{A::Ignore} << "0"
                                    << QStringList{low, notPositive};
    // With a rating of 0, only the not-positive box shows, with no low warning before it.
    QTest::newRow("rating 0") << "0" << "0" << noAnswers << "0" << QStringList{notPositive};
    // A negative rating is refused at once, even though the value 219 is in range.
    QTest::newRow("negative rating") << "219" << "-220" << noAnswers << "0" << QStringList{notPositive};

    // A factor the frame cannot carry (not six digits) is refused after Ignore.
    const QString outOfRange = gaincheck::outOfRangeText;
    // The factor must have exactly six hex digits, from 0x100000 to 0xFFFFFF. 4194304 × 220 ÷ 50 =
    // 18454937.6 needs seven, so it is refused after Ignore.
    QTest::newRow("7 digits (value 50)") << "50" << "220" << QList<A>{A::Ignore} << "0"
                                         << QStringList{low, outOfRange};
    // 220 ÷ 55 = 4 gives exactly 0x1000000, one past the six-digit top.
    QTest::newRow("7 digits (value 55, ratio 4)") << "55" << "220" << QList<A>{A::Ignore} << "0"
                                                  << QStringList{low, outOfRange};
    // 55.0001 brings the factor just under the top: 16777185 = 0xFFFFE1.
    QTest::newRow("6 digits (value 55.0001)") << "55.0001" << "220" << QList<A>{A::Ignore} << "FFFFE1"
                                              << QStringList{low};
    // 220 ÷ 880 gives 4194304 ÷ 4 = 0x100000, the smallest six-digit factor.
    QTest::newRow("6 digits (value 880)") << "880" << "220" << QList<A>{A::Ignore} << "100000"
                                          << QStringList{high};
    // 4194304 × 0.22 = 922746.88 becomes 0xE147A, which has only five digits.
    QTest::newRow("5 digits (value 1000)") << "1000" << "220" << QList<A>{A::Ignore} << "0"
                                           << QStringList{high, outOfRange};
}

void TestDecoding::gainCheck()
{
    QFETCH(QString, value);
    QFETCH(QString, rating);
    QFETCH(QList<xw::Dialogs::Answer>, answers);
    QFETCH(QString, expected);
    QFETCH(QStringList, boxes);
    // The scripted dialogs hand out these answers one per box, in order.
    m_dialogs->answers = answers;
    QCOMPARE(VItoverifyhex(value, rating), expected);
    // Every box shown is recorded in order, including repeats after Retry.
    QCOMPARE(m_dialogs->texts(), boxes);
    for (const auto &b : m_dialogs->shown)
        QCOMPARE(b.title, QStringLiteral("提示"));
}

void TestDecoding::gainCheckBoxes()
{
    // The warnings: information icon, Abort/Retry/Ignore.
    m_dialogs->answers = {Dialogs::Answer::Abort};
    // 243 is above 110% of 220, so the high warning shows, and Abort ends the check with "0".
    QCOMPARE(VItoverifyhex(QStringLiteral("243"), QStringLiteral("220")), QStringLiteral("0"));
    QCOMPARE(m_dialogs->shown.size(), 1);
    QCOMPARE(m_dialogs->shown[0].icon, Dialogs::Icon::Information);
    QCOMPARE(m_dialogs->shown[0].buttons, Dialogs::Buttons::AbortRetryIgnore);

    // The no-correction box: OK only, no icon.
    m_dialogs->clear();
    // 220.1 lies within the no-correction band.
    QCOMPARE(VItoverifyhex(QStringLiteral("220.1"), QStringLiteral("220")), QStringLiteral("0"));
    QCOMPARE(m_dialogs->shown.size(), 1);
    QCOMPARE(m_dialogs->shown[0].icon, Dialogs::Icon::None);
    QCOMPARE(m_dialogs->shown[0].buttons, Dialogs::Buttons::Ok);
}

void TestDecoding::gainCheckRetryTwiceThenIgnore()
{
    using A = Dialogs::Answer;
    // Retry shows the same warning again for the same value. Only the third answer, Ignore, ends
    // the loop with the factor.
    m_dialogs->answers = {A::Retry, A::Retry, A::Ignore};
    QCOMPARE(VItoverifyhex(QStringLiteral("197"), QStringLiteral("220")), QStringLiteral("4778DA"));
    QCOMPARE(m_dialogs->texts(), QStringList(3, gaincheck::lowText));

    m_dialogs->clear();
    m_dialogs->answers = {A::Retry, A::Abort};
    QCOMPARE(VItoverifyhex(QStringLiteral("197"), QStringLiteral("220")), QStringLiteral("0"));
    // Retry and then Abort give two boxes and then "0".
    QCOMPARE(m_dialogs->shown.size(), 2);
}

// --- numbers ---

void TestDecoding::numericValueReadsLeadingNumber_data()
{
    // numericValue reads the longest number at the start after blanks (sign, digits, point,
    // exponent) and ignores whatever follows. A text with no number gives 0.
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("expected");
    QTest::newRow("500") << "500" << 500.0;
    QTest::newRow("abc") << "abc" << 0.0;
    QTest::newRow("empty") << "" << 0.0;
    QTest::newRow("blanks then number then text") << "  12.5abc" << 12.5;
    QTest::newRow("tab") << "\t7" << 7.0;
    QTest::newRow("negative") << "-3" << -3.0;
    QTest::newRow("plus") << "+4" << 4.0;
    QTest::newRow("leading point") << ".5" << 0.5;
    QTest::newRow("trailing point") << "1." << 1.0;
    // Only a point acts as a decimal separator, so the comma ends the number at 1.
    QTest::newRow("comma is not a decimal point") << "1,5" << 1.0;
    QTest::newRow("exponent") << "1e3" << 1000.0;
    // An "e" with no digits after it is not part of the number.
    QTest::newRow("exponent without digits") << "1e" << 1.0;
    QTest::newRow("sign alone") << "-" << 0.0;
    QTest::newRow("point alone") << "." << 0.0;
    QTest::newRow("second number ignored") << "12 34" << 12.0;
    // Overflow is clamped to the largest finite double rather than infinity, and underflow gives
    // 0.
    QTest::newRow("huge") << "1e999" << std::numeric_limits<double>::max();
    QTest::newRow("tiny") << "1e-999" << 0.0;
    const QString zeros400(400, u'0');
    // The value is 1 × 10^−401, below the smallest double, so it reads as 0.
    QTest::newRow("long fraction") << "0." + zeros400 + "1" << 0.0;
    QTest::newRow("long fraction, negative") << "-0." + zeros400 + "1" << 0.0;
    // 15 × 10^−402 times 10^402 is 15: the exponent is applied to all the digits before the result
    // is judged, so the long fraction is not lost.
    QTest::newRow("long fraction with exponent") << "0." + zeros400 + "15e402" << 15.0;
    // 10^400 × 10^−10 is still beyond the double range, so it clamps.
    QTest::newRow("long whole number, small negative exponent")
        << "1" + zeros400 + "e-10" << std::numeric_limits<double>::max();
    QTest::newRow("long whole number, negative exponent, negative")
        << "-1" + zeros400 + "e-10" << -std::numeric_limits<double>::max();
    // 25 × 10^400 × 10^−400 comes back to 25.
    QTest::newRow("long whole number brought back") << "25" + zeros400 + "e-400" << 25.0;
    QTest::newRow("long zeros") << "0." + zeros400 + "e-999" << 0.0;
}

void TestDecoding::numericValueReadsLeadingNumber()
{
    QFETCH(QString, text);
    QFETCH(double, expected);
    QCOMPARE(numericValue(text), expected);
}

void TestDecoding::strictNumberAndRangeChecks()
{
    // strictNumber accepts a text only when it is a number with nothing but blanks around it.
    // Anything after the number, or no digits at all, gives no value.
    QCOMPARE(strictNumber(QStringLiteral(" 12 ")), std::optional<double>(12.0));
    QCOMPARE(strictNumber(QStringLiteral("-.5")), std::optional<double>(-0.5));
    QVERIFY(!strictNumber(QStringLiteral("12a")));
    QVERIFY(!strictNumber(QStringLiteral("")));
    QVERIFY(!strictNumber(QStringLiteral(".")));
    QVERIFY(!strictNumber(QStringLiteral("1 2")));

    // roundedInRange rounds half to even before the range check: 65534.5 goes down to 65534, while
    // 65535.5 goes up to 65536, which is out of range.
    QCOMPARE(roundedInRange(QStringLiteral("65534.5"), 0, 65535), std::optional<std::int64_t>(65534));
    QVERIFY(!roundedInRange(QStringLiteral("65535.5"), 0, 65535)); // rounds to 65536
    QCOMPARE(roundedInRange(QStringLiteral("65535.4"), 0, 65535), std::optional<std::int64_t>(65535));
    QVERIFY(!roundedInRange(QStringLiteral("-1"), 0, 65535));
    QVERIFY(!roundedInRange(QStringLiteral("abc"), 0, 65535));
    // wholeInRange refuses NaN and values far outside the range.
    QVERIFY(!wholeInRange(std::nan(""), 0, 10));
    QVERIFY(!wholeInRange(1e300, 0, 65535));
}

// Both readings of a number skip the same blanks before it: whatever blank
// an input method or a paste puts there, a box read for scaling and the same
// box checked before a write see one value.
void TestDecoding::leadingBlanksReadAlike_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("space") << QStringLiteral(" 250");
    QTest::newRow("tab") << QStringLiteral("\t250");
    QTest::newRow("line break") << QStringLiteral("\r\n250");
    QTest::newRow("full-width blank") << QStringLiteral("\u3000250");
    QTest::newRow("two full-width blanks") << QStringLiteral("\u3000\u3000250");
    QTest::newRow("no-break space") << QStringLiteral("\u00A0250");
    QTest::newRow("form feed") << QStringLiteral("\f250");
    QTest::newRow("vertical tab") << QStringLiteral("\v250");
    // Blanks after the number are accepted as well, even by the strict reading.
    QTest::newRow("mixed, with blanks after") << QStringLiteral("\u3000 \u00A0\t250\u3000 ");
}

void TestDecoding::leadingBlanksReadAlike()
{
    QFETCH(QString, text);
    // All three readings must give 250 for every row.
    QCOMPARE(numericValue(text), 250.0);
    QCOMPARE(strictNumber(text), std::optional<double>(250.0));
    QCOMPARE(roundedInRange(text, 0, 65535), std::optional<std::int64_t>(250));
    // A blank that is not white space is no blank: the text is no number.
    QCOMPARE(numericValue(QStringLiteral("\u3001") + text), 0.0);
    QVERIFY(!strictNumber(QStringLiteral("\u3001") + text));
}

void TestDecoding::roundingHalfToEven_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("expected");
    // A value exactly half-way goes to its even neighbour: 0.5 to 0, 1.5 to 2 and 2.5 to 2. Values
    // off the half round normally.
    QTest::newRow("0.5") << 0.5 << 0.0;
    QTest::newRow("1.5") << 1.5 << 2.0;
    QTest::newRow("2.5") << 2.5 << 2.0;
    QTest::newRow("3.5") << 3.5 << 4.0;
    // The same holds below zero: −0.5 goes to 0 and −2.5 to −2.
    QTest::newRow("-0.5") << -0.5 << 0.0;
    QTest::newRow("-1.5") << -1.5 << -2.0;
    QTest::newRow("-2.5") << -2.5 << -2.0;
    QTest::newRow("2.4999") << 2.4999 << 2.0;
    QTest::newRow("2.5001") << 2.5001 << 3.0;
    QTest::newRow("500") << 500.0 << 500.0;
}

void TestDecoding::roundingHalfToEven()
{
    QFETCH(double, value);
    QFETCH(double, expected);
    QCOMPARE(roundHalfEven(value), expected);
}

void TestDecoding::generalNumberText_data()
{
    // numberText uses up to 15 significant digits and never an exponent, so noise such as 0.1 +
    // 0.2 shows as 0.3.
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("5000/100") << 5000.0 / 100 << "50";
    QTest::newRow("0.5") << 0.5 << "0.5";
    QTest::newRow("-0.25") << -0.25 << "-0.25";
    QTest::newRow("12.34") << 12.34 << "12.34";
    QTest::newRow("0.1+0.2") << 0.1 + 0.2 << "0.3";
    QTest::newRow("1/3") << 1.0 / 3 << "0.333333333333333";
    QTest::newRow("2/3") << 2.0 / 3 << "0.666666666666667";
    QTest::newRow("small, no exponent") << 0.00001 << "0.00001";
    QTest::newRow("large, no exponent") << 1e15 << "1000000000000000";
    // Digits past the fifteenth become zeros, so ...345678 rounds to ...346000.
    QTest::newRow("beyond 15 digits") << 123456789012345678.0 << "123456789012346000";
    // Negative zero and non-finite values both show as "0".
    QTest::newRow("negative zero") << -0.0 << "0";
    QTest::newRow("zero") << 0.0 << "0";
    // 12345 × 500 ÷ 10000 = 617.25.
    QTest::newRow("raw x range / 10000") << 12345 * 500.0 / 10000 << "617.25";
    QTest::newRow("not finite") << std::numeric_limits<double>::infinity() << "0";
}

void TestDecoding::generalNumberText()
{
    QFETCH(double, value);
    QFETCH(QString, expected);
    QCOMPARE(numberText(value), expected);
}

void TestDecoding::fixedDecimals_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("expected");
    QTest::newRow("-1") << -1.0 << 4 << "-1.0000";
    QTest::newRow("0") << 0.0 << 4 << "0.0000";
    // A value that rounds to zero shows without a minus sign.
    QTest::newRow("tiny negative") << -0.00001 << 4 << "0.0000";
    QTest::newRow("rounds") << 1234.56789 << 4 << "1234.5679";
    // 200 × 500 ÷ 10000 = 10.
    QTest::newRow("scaled") << 200 * 500.0 / 10000 << 4 << "10.0000";
    QTest::newRow("two decimals") << 49.996 << 2 << "50.00";
}

void TestDecoding::fixedDecimals()
{
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(QString, expected);
    QCOMPARE(fixed(value, decimals), expected);
    // fixed4 must match fixed with four decimals.
    if (decimals == 4)
        QCOMPARE(fixed4(value), expected);
}

void TestDecoding::hexTexts()
{
    // hex2 pads to two upper-case digits, and hexText adds no padding, so 0 gives "0". byteText
    // drops the leading zero, as the poll keeps byte texts, and twoDigits pads such a text back.
    QCOMPARE(hex2(0x0A), QStringLiteral("0A"));
    QCOMPARE(hex2(0xFF), QStringLiteral("FF"));
    QCOMPARE(hexText(0x400000), QStringLiteral("400000"));
    QCOMPARE(hexText(0), QStringLiteral("0"));
    QCOMPARE(byteText(0x05), QStringLiteral("5"));
    QCOMPARE(twoDigits(QStringLiteral("5")), QStringLiteral("05"));
    const QByteArray b = QByteArray::fromHex("0103AB");
    QCOMPARE(hexDump(b), QStringLiteral("0103AB"));
    // DumpBlank puts a blank after or before each byte, and an empty array gives an empty text.
    QCOMPARE(hexDump(b, DumpBlank::After), QStringLiteral("01 03 AB "));
    QCOMPARE(hexDump(b, DumpBlank::Before), QStringLiteral(" 01 03 AB"));
    QCOMPARE(hexDump(QByteArray(), DumpBlank::After), QString());
}

void TestDecoding::textsIgnoreTheLocale()
{
    // Keeps the current default locale so it can be restored afterwards.
    const QLocale saved;
    // German uses a comma as its decimal point, so a locale-aware reading would misread "1.5" and
    // write commas.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const double v = numericValue(QStringLiteral("1.5"));
    const QString t = numberText(1.5);
    const QString f = fixed4(-1234.5);
    // The locale is restored before any QCOMPARE, because a failing compare returns at once and
    // would otherwise leave the German default in place for later tests.
    QLocale::setDefault(saved);
    QCOMPARE(v, 1.5);
    QCOMPARE(t, QStringLiteral("1.5"));
    QCOMPARE(f, QStringLiteral("-1234.5000"));
}

QTEST_GUILESS_MAIN(TestDecoding)
#include "tst_decoding.moc"
