/*
 * Turns reply bytes, kept as byte texts or raw bytes, into register values, and checks a measured
 * value against its rating before a calibration. Every text path goes through twoDigits and
 * parseByte first, so a bad text reads as 0 and an over-long one keeps its last two digits. The
 * text overloads then call the byte overloads. clearTop applies the panel's HexRule to high bytes,
 * and the register helpers map register numbers onto the 1-based lists of replyByteTexts.
 */
#include "panels/common/decoding.h"

#include <cmath>

#include "panels/common/numbers.h"
#include "platform/dialogs.h"

namespace xw {

namespace {

// Accepts ASCII hex digits of either case; anything else gives -1, so parseByte can refuse it.
int hexDigit(QChar c)
{
    if (c >= u'0' && c <= u'9')
        return c.unicode() - u'0';
    if (c >= u'A' && c <= u'F')
        return c.unicode() - u'A' + 10;
    if (c >= u'a' && c <= u'f')
        return c.unicode() - u'a' + 10;
    return -1;
}

// The byte of a text taken as two digits; false when it is not hexadecimal.
bool parseByte(const QString &text, std::uint8_t *out)
{
    // twoDigits pads and trims, so "" reads as 0x00 and "1A3" as 0xA3; t always has two characters
    // here.
    const QString t = twoDigits(text);
    const int hi = hexDigit(t[0]);
    const int lo = hexDigit(t[1]);
    if (hi < 0 || lo < 0)
        return false;
    *out = std::uint8_t(hi * 16 + lo);
    return true;
}

std::uint8_t clearTop(std::uint8_t b, HexRule rule)
{
    switch (rule) {
    case HexRule::ClearBit7:
        return b & 0x7F;
    case HexRule::Keep80to9F:
        // 0x85 stays 0x85, while 0xA5 becomes 0x25.
        return (b >= 0x80 && b <= 0x9F) ? b : std::uint8_t(b & 0x7F);
    case HexRule::None:
        return b;
    }
    // Reached only for a value outside the enum, which is treated as ClearBit7.
    return b & 0x7F;
}

QString textAt(const QStringList &texts, int i)
{
    // Indexes past a short reply read as "00", so missing registers decode as 0.
    return (i >= 0 && i < texts.size()) ? texts[i] : QStringLiteral("00");
}

} // namespace

QString byteText(std::uint8_t byte)
{
    return hexText(byte);
}

QString twoDigits(const QString &byteText)
{
    QString t = byteText.trimmed().toUpper();
    if (t.size() > 2)
        t = t.right(2);
    while (t.size() < 2)
        t.prepend(u'0');
    return t;
}

std::uint8_t byteValue(const QString &byteText)
{
    std::uint8_t b = 0;
    return parseByte(byteText, &b) ? b : 0;
}

QStringList replyByteTexts(const QByteArray &reply, int dataBytes)
{
    QStringList out;
    out << QString();
    // Address, function and count take the first three bytes, so a reply of three bytes or fewer
    // gives only the empty element 0. A 9-byte reply with dataBytes 4 gives elements 1 to 4, taken
    // from reply bytes 3 to 6.
    const int available = reply.size() > 3 ? int(reply.size()) - 3 : 0;
    const int n = dataBytes < 0 ? available : qMin(dataBytes, available);
    for (int i = 0; i < n; ++i)
        out << byteText(std::uint8_t(reply[3 + i]));
    return out;
}

QString hextobyte(const QString &hexdata, HexRule rule)
{
    std::uint8_t b = 0;
    if (!parseByte(hexdata, &b))
        return QStringLiteral("00");
    return hex2(clearTop(b, rule));
}

QString fuhao(const QString &text)
{
    std::uint8_t b = 0;
    if (!parseByte(text, &b))
        return QStringLiteral("+");
    return fuhao(b);
}

QString wordText(std::uint8_t high, std::uint8_t low, HexRule rule)
{
    return hex2(clearTop(high, rule)) + hex2(low);
}

QString wordText(const QString &high, const QString &low, HexRule rule)
{
    return hextobyte(high, rule) + hex2(byteValue(low));
}

std::uint16_t unsignedWord(std::uint8_t high, std::uint8_t low, HexRule rule)
{
    return std::uint16_t(clearTop(high, rule) * 256 + low);
}

std::uint16_t unsignedWord(const QString &high, const QString &low, HexRule rule)
{
    return unsignedWord(byteValue(high), byteValue(low), rule);
}

SignedValue signedWord(std::uint8_t high, std::uint8_t low)
{
    // The word is built in 32 bits so that 65536 - word fits: 0x8000 gives magnitude 32768, and
    // 0xFFFF gives 1.
    const std::uint32_t word = std::uint32_t(high) * 256 + low;
    SignedValue v;
    v.sign = fuhao(high);
    v.magnitude = high >= 0x80 ? 65536 - word : word;
    return v;
}

SignedValue signedWord(const QString &high, const QString &low)
{
    return signedWord(byteValue(high), byteValue(low));
}

SignedValue signMagnitude15(std::uint8_t high, std::uint8_t low)
{
    SignedValue v;
    v.sign = fuhao(high);
    // The sign comes from the raw high byte, before clearTop drops bit 7.
    v.magnitude = unsignedWord(high, low, HexRule::ClearBit7);
    return v;
}

SignedValue signMagnitude15(const QString &high, const QString &low)
{
    return signMagnitude15(byteValue(high), byteValue(low));
}

std::uint32_t value32(std::uint8_t b1, std::uint8_t b2, std::uint8_t b3, std::uint8_t b4)
{
    // B1 0x80, B2 0, B3 0x01 and B4 0x02 give 258, because bit 7 of B1 is never part of the value.
    return (std::uint32_t(b1 & 0x7F) * 256 + b2) * 65536 + std::uint32_t(b3) * 256 + b4;
}

std::uint32_t value32(const QString &b1, const QString &b2, const QString &b3, const QString &b4)
{
    return value32(byteValue(b1), byteValue(b2), byteValue(b3), byteValue(b4));
}

SignedValue signMagnitude31(std::uint8_t b1, std::uint8_t b2, std::uint8_t b3, std::uint8_t b4)
{
    SignedValue v;
    v.sign = fuhao(b1);
    v.magnitude = value32(b1, b2, b3, b4);
    return v;
}

SignedValue signMagnitude31(const QString &b1, const QString &b2, const QString &b3, const QString &b4)
{
    return signMagnitude31(byteValue(b1), byteValue(b2), byteValue(b3), byteValue(b4));
}

std::uint16_t unsignedRegister(const QStringList &texts, int reg, HexRule rule)
{
    // Register 0 is elements 1 and 2; register 3 is elements 7 and 8.
    return unsignedWord(textAt(texts, 2 * reg + 1), textAt(texts, 2 * reg + 2), rule);
}

SignedValue signedRegister(const QStringList &texts, int reg)
{
    return signedWord(textAt(texts, 2 * reg + 1), textAt(texts, 2 * reg + 2));
}

std::uint32_t value32Register(const QStringList &texts, int reg)
{
    return value32(textAt(texts, 2 * reg + 1), textAt(texts, 2 * reg + 2),
                   textAt(texts, 2 * reg + 3), textAt(texts, 2 * reg + 4));
}

QString VItoverifyhex(const QString &VIvalue, const QString &VRating, QWidget *parent)
{
    const QString zero = QStringLiteral("0");
    // Both texts are read once: a change of the panel's boxes while a box is
    // open does not change the result.
    const double v = numericValue(VIvalue);
    const double r = numericValue(VRating);

    auto refuse = [&](const QString &text) {
        showMessage(text, gaincheck::title, Dialogs::Icon::Information, Dialogs::Buttons::Ok, parent);
        return zero;
    };
    // Without a rating above 0 there is nothing to compare with.
    if (!(r > 0.0))
        return refuse(gaincheck::notPositiveText);

    for (;;) {
        QString warning;
        // Retry compares the same v and r again, so it shows the same box until the answer is
        // Ignore or Abort.
        if (v < 0.9 * r)
            warning = gaincheck::lowText;
        else if (v > 1.1 * r)
            warning = gaincheck::highText;
        else if (0.9993 * r < v && v < 1.0007 * r) {
            showMessage(gaincheck::noCorrectionText, gaincheck::title, Dialogs::Icon::None,
                        Dialogs::Buttons::Ok, parent);
            return zero;
        }
        if (warning.isEmpty())
            break;
        const Dialogs::Answer a = showMessage(warning, gaincheck::title, Dialogs::Icon::Information,
                                              Dialogs::Buttons::AbortRetryIgnore, parent);
        if (a == Dialogs::Answer::Retry)
            continue;
        if (a == Dialogs::Answer::Ignore)
            break;
        return zero; // Abort, or the box closed otherwise
    }

    // A value of 0 or below (no signal) has been warned about as too low;
    // going on with it gives no factor.
    if (!(v > 0.0))
        return refuse(gaincheck::notPositiveText);
    // 2^22 is a gain of 1: rating 10 and reading 9.5 give floor(4415056.84) = 4415056, the text
    // "435E50".
    const double factor = std::floor(r / v * 4194304.0);
    // A factor the calibration frame can carry has exactly six digits.
    if (!(factor >= double(0x100000) && factor <= double(0xFFFFFF)))
        return refuse(gaincheck::outOfRangeText);
    return hexText(std::uint32_t(factor));
}

} // namespace xw
