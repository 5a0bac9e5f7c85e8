#pragma once
// Numbers and their texts, the same everywhere in the program and never
// dependent on the system locale: the numeric value of a text, the one
// rounding to a whole number, and the number and hex texts the windows show.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>

namespace xw {

// --- reading numbers from texts ---

// The numeric value of a text: its leading decimal number. Leading blanks
// (any Unicode white space: spaces, tabs, line breaks, form feeds, vertical
// tabs, no-break and full-width spaces) are skipped, an optional "+" or "-" follows,
// then digits with an optional "." and fraction, then an optional exponent
// ("1.5E3"). Anything after the number is ignored; a text without a number
// gives 0. A value too large for a double gives the largest double (with its sign).
double numericValue(const QString &text);

// The whole text (blanks as above around it allowed) as a decimal number in
// the form above; nullopt when the text is empty or holds anything else ("12a", "abc").
std::optional<double> strictNumber(const QString &text);

// To the nearest whole number, an exact half to the even one (2.5 -> 2,
// 3.5 -> 4, -2.5 -> -2). The result is a whole double; check its range before
// converting it to an integer type.
double roundHalfEven(double value);

// The checked form of a typed value that is sent to a module: the text must be
// a number (strictNumber), is rounded half to even, and must then lie within
// lo..hi. nullopt when any of that fails.
std::optional<std::int64_t> roundedInRange(const QString &text, std::int64_t lo, std::int64_t hi);

// A whole value as an int when it lies within lo..hi (the value is rounded
// half to even first); nullopt otherwise (also for NaN).
std::optional<std::int64_t> wholeInRange(double value, std::int64_t lo, std::int64_t hi);

// --- number texts ---

// General number text: the shortest decimal text of the value with at most
// 15 significant digits, no blank before it, no trailing zeros, no decimal
// point for a whole number, "-" before a negative value and "0" before a
// fraction below 1 ("12.34", "50", "0.5", "-0.25"). Never an exponent.
// NaN and infinities give "0".
QString numberText(double value);

// Fixed number of decimals ("0.0000" style): "-" before a negative value
// unless it rounds to zero ("-1.0000", "0.0000").
QString fixed(double value, int decimals);
inline QString fixed4(double value) { return fixed(value, 4); }
inline QString fixed2(double value) { return fixed(value, 2); }

// --- hexadecimal texts ---

// Two upper-case hexadecimal digits of a byte ("0A", "FF").
QString hex2(std::uint8_t byte);
// Upper-case hexadecimal digits without leading zeros ("5", "A3", "400000";
// "0" for 0).
QString hexText(std::uint32_t value);

// Where the blank goes in a hex dump.
enum class DumpBlank {
    None,   // "0103AB"
    After,  // "01 03 AB " (one blank after each byte)
    Before, // " 01 03 AB" (one blank before each byte)
};
// Every byte as two upper-case hexadecimal digits.
QString hexDump(const QByteArray &bytes, DumpBlank blank = DumpBlank::None);

} // namespace xw
