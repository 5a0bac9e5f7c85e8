#pragma once
// Register decoding of read replies and the gain check before a single-channel
// calibration.
//
// The polls keep reply bytes as byte texts (upper-case hexadecimal, no leading
// zero: "5", "A3"); every decode takes a byte text as exactly two digits first,
// so "A" is the byte 0x0A. Registers are two bytes, high byte first; a 32-bit
// value is two registers, high register first (bytes B1 top to B4).
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>

#include "panels/common/commonsprofile.h"

class QWidget;

namespace xw {

// --- byte texts ---

// A byte text as the poll keeps it: upper-case hexadecimal without leading
// zero ("5", "A3", "0").
QString byteText(std::uint8_t byte);
// A byte text taken as exactly two digits: "5" -> "05", "a3" -> "A3". Texts
// longer than two characters keep their last two.
QString twoDigits(const QString &byteText);
// The value of a byte text (one or two hexadecimal digits); 0 for a text that
// is not hexadecimal.
std::uint8_t byteValue(const QString &byteText);
// The data bytes of a read reply as byte texts, indexed from 1: element 1 is
// the first data byte (reply byte 3, after address, function and count);
// element 0 is empty. At most `dataBytes` data bytes are taken (all when < 0).
QStringList replyByteTexts(const QByteArray &reply, int dataBytes = -1);

// --- the two routines ---

// Clears bit 7 of a byte text: "00".."7F" unchanged, "80".."FF" -> "00".."7F".
// With HexRule::Keep80to9F (the 16-channel DC collector) the texts "80".."9F"
// stay unchanged; with HexRule::None nothing is cleared. The argument is taken
// as two digits first; the result always has two digits. A text that is not
// hexadecimal gives "00".
QString hextobyte(const QString &hexdata, HexRule rule = HexRule::ClearBit7);

// The sign of a register from its high byte text: "-" from "80" up, "+" below.
QString fuhao(const QString &text);
inline QString fuhao(std::uint8_t highByte) { return highByte >= 0x80 ? QStringLiteral("-") : QStringLiteral("+"); }

// --- decoding patterns ---

// Four-digit text of a word with hextobyte applied to its high byte
// ("8005" -> "0005" under ClearBit7, "8005" under Keep80to9F).
QString wordText(std::uint8_t high, std::uint8_t low, HexRule rule = HexRule::ClearBit7);
QString wordText(const QString &high, const QString &low, HexRule rule = HexRule::ClearBit7);

// Unsigned word with the top bit cleared: (H AND 0x7F) x 256 + L. Under
// Keep80to9F a high byte 80..9F keeps its top bit (the value of wordText);
// under HexRule::None the whole word.
std::uint16_t unsignedWord(std::uint8_t high, std::uint8_t low, HexRule rule = HexRule::ClearBit7);
std::uint16_t unsignedWord(const QString &high, const QString &low, HexRule rule = HexRule::ClearBit7);

// A value shown as a sign text and a magnitude.
struct SignedValue {
    QString sign;             // "+" or "-"
    std::uint32_t magnitude = 0;
    bool negative() const { return sign == QLatin1String("-"); }
    // Signed number (magnitude with the sign applied).
    double value() const { return negative() ? -double(magnitude) : double(magnitude); }
};

// Signed word (two's complement shown as sign and magnitude): "+" and the word,
// or "-" and 65536 - word. 0xFF38 -> "-" 200.
SignedValue signedWord(std::uint8_t high, std::uint8_t low);
SignedValue signedWord(const QString &high, const QString &low);

// Sign and 15-bit magnitude: fuhao(H) and the word with bit 15 cleared.
// 0x8005 -> "-" 5.
SignedValue signMagnitude15(std::uint8_t high, std::uint8_t low);
SignedValue signMagnitude15(const QString &high, const QString &low);

// 32-bit value with B1's bit 7 cleared:
// ((B1 AND 0x7F) x 256 + B2) x 65536 + B3 x 256 + B4.
std::uint32_t value32(std::uint8_t b1, std::uint8_t b2, std::uint8_t b3, std::uint8_t b4);
std::uint32_t value32(const QString &b1, const QString &b2, const QString &b3, const QString &b4);

// Sign and 31-bit magnitude: fuhao(B1) and value32.
SignedValue signMagnitude31(std::uint8_t b1, std::uint8_t b2, std::uint8_t b3, std::uint8_t b4);
SignedValue signMagnitude31(const QString &b1, const QString &b2, const QString &b3, const QString &b4);

// Convenience on a reply's byte texts (replyByteTexts): register r of a read
// that started at register 0 is elements 2r + 1 and 2r + 2. Out-of-range
// elements count as "00".
std::uint16_t unsignedRegister(const QStringList &texts, int reg, HexRule rule = HexRule::ClearBit7);
SignedValue signedRegister(const QStringList &texts, int reg);
std::uint32_t value32Register(const QStringList &texts, int reg);

// --- the gain check ---

// The gain check before a single-channel calibration. `VIvalue` is the reading
// of the chosen channel, `VRating` the range (texts; their numeric values are
// used). Below 0.9 x rating or above 1.1 x rating it asks with an
// Abort/Retry/Ignore box (Abort: "0", Retry: ask again, Ignore: go on);
// strictly within 0.9993..1.0007 x rating it tells "满量程无需校正,在0.2级精度范围内"
// and gives "0". Otherwise the factor rating / value x 2^22 (integer part) as
// upper-case hexadecimal text ("400000" is a gain of 1).
// "0" also when the rating is not above 0 (told at once), when the value is
// not above 0 (told after the low-signal box was answered Ignore), or when the
// factor does not have exactly six hexadecimal digits; each is told in a box
// and nothing is to be sent.
QString VItoverifyhex(const QString &VIvalue, const QString &VRating, QWidget *parent = nullptr);

// The messages of the gain check.
namespace gaincheck {
inline const QString lowText = QStringLiteral("请确认输入信号是否正确？信号值偏低！");
inline const QString highText = QStringLiteral("请确认输入信号是否正确？信号值偏高！");
inline const QString noCorrectionText = QStringLiteral("满量程无需校正,在0.2级精度范围内");
inline const QString notPositiveText = QStringLiteral("信号值和量程必须大于0，未发送校正命令！");
inline const QString outOfRangeText = QStringLiteral("校正系数超出范围（应在100000到FFFFFF之间），未发送校正命令！");
inline const QString title = QStringLiteral("提示");
} // namespace gaincheck

} // namespace xw
