#include "panels/common/numbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace xw {

namespace {

// Blanks before (and, for a whole-text number, after) a number: every Unicode
// white space, so a full-width blank typed by an input method, a no-break
// space, a form feed or a vertical tab counts as a blank in both readings.
bool isBlank(QChar c)
{
    return c.isSpace();
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// The power of ten of the first significant digit of a decimal text in the
// form "-ddd.ddde-dd" ("1234" gives 3, "0.05" gives -2, "5e-3" gives -3).
// Very large exponents are clamped; a text of zeros gives a large negative.
long long decimalMagnitude(const std::string &ascii)
{
    const auto e = ascii.find('e');
    const std::string mantissa = ascii.substr(0, e);
    long long exponent = 0;
    if (e != std::string::npos) {
        std::size_t k = e + 1;
        const bool minus = k < ascii.size() && ascii[k] == '-';
        if (k < ascii.size() && (ascii[k] == '-' || ascii[k] == '+'))
            ++k;
        for (; k < ascii.size(); ++k)
            exponent = std::min<long long>(exponent * 10 + (ascii[k] - '0'), 1000000000LL);
        if (minus)
            exponent = -exponent;
    }
    long long position = 0; // power of ten of the digit being read
    const auto point = mantissa.find('.');
    std::size_t digitsBeforePoint = 0;
    for (char c : mantissa.substr(0, point))
        if (c >= '0' && c <= '9')
            ++digitsBeforePoint;
    position = (long long)digitsBeforePoint - 1;
    for (char c : mantissa) {
        if (c < '0' || c > '9')
            continue;
        if (c != '0')
            return position + exponent;
        --position;
    }
    return std::numeric_limits<long long>::min() / 2; // all zeros
}

// Reads a decimal number starting at `pos` (no blanks skipped). Returns the
// number of characters used (0 when there is no number) and the value.
int scanNumber(const QString &text, int pos, double *value)
{
    const int n = text.size();
    int i = pos;
    std::string ascii;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        if (text[i] == u'-')
            ascii.push_back('-');
        ++i;
    }
    int digits = 0;
    while (i < n && isDigit(text[i])) {
        ascii.push_back(char(text[i].unicode()));
        ++i;
        ++digits;
    }
    if (i < n && text[i] == u'.') {
        int j = i + 1;
        std::string frac;
        while (j < n && isDigit(text[j])) {
            frac.push_back(char(text[j].unicode()));
            ++j;
        }
        if (digits > 0 || !frac.empty()) {
            ascii.push_back('.');
            ascii += frac;
            digits += int(frac.size());
            i = j;
        }
    }
    if (digits == 0)
        return 0;
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        int j = i + 1;
        std::string exp = "e";
        if (j < n && (text[j] == u'+' || text[j] == u'-')) {
            exp.push_back(char(text[j].unicode()));
            ++j;
        }
        int expDigits = 0;
        while (j < n && isDigit(text[j])) {
            exp.push_back(char(text[j].unicode()));
            ++j;
            ++expDigits;
        }
        if (expDigits > 0) {
            ascii += exp;
            i = j;
        }
    }
    double v = 0.0;
    const char *first = ascii.data();
    const char *last = first + ascii.size();
    const auto res = std::from_chars(first, last, v, std::chars_format::general);
    if (res.ec == std::errc::result_out_of_range) {
        // Beyond a double: too large gives the largest double (with its sign),
        // too small gives 0. Which of the two it is follows from the decimal
        // magnitude, not from the exponent's sign alone ("0.000...01" has no
        // exponent and is tiny; "123...e-300" with 400 digits is large).
        const bool negative = !ascii.empty() && ascii[0] == '-';
        v = decimalMagnitude(ascii) >= 0 ? (negative ? -std::numeric_limits<double>::max()
                                                       : std::numeric_limits<double>::max())
                                         : 0.0;
    } else if (res.ec != std::errc()) {
        v = 0.0;
    }
    if (v == 0.0)
        v = 0.0; // no negative zero
    *value = v;
    return i - pos;
}

} // namespace

double numericValue(const QString &text)
{
    int i = 0;
    while (i < text.size() && isBlank(text[i]))
        ++i;
    double v = 0.0;
    return scanNumber(text, i, &v) > 0 ? v : 0.0;
}

std::optional<double> strictNumber(const QString &text)
{
    int first = 0;
    int end = text.size();
    while (first < end && isBlank(text[first]))
        ++first;
    while (end > first && isBlank(text[end - 1]))
        --end;
    if (first == end)
        return std::nullopt;
    double v = 0.0;
    const int used = scanNumber(text, first, &v);
    if (used == 0 || first + used != end)
        return std::nullopt;
    return v;
}

double roundHalfEven(double value)
{
    if (!std::isfinite(value))
        return value;
    const double lower = std::floor(value);
    const double diff = value - lower;
    double r;
    if (diff < 0.5)
        r = lower;
    else if (diff > 0.5)
        r = lower + 1.0;
    else
        r = std::fmod(lower, 2.0) == 0.0 ? lower : lower + 1.0;
    return r == 0.0 ? 0.0 : r;
}

std::optional<std::int64_t> wholeInRange(double value, std::int64_t lo, std::int64_t hi)
{
    if (std::isnan(value))
        return std::nullopt;
    const double r = roundHalfEven(value);
    if (r < double(lo) || r > double(hi))
        return std::nullopt;
    return std::int64_t(r);
}

std::optional<std::int64_t> roundedInRange(const QString &text, std::int64_t lo, std::int64_t hi)
{
    const auto v = strictNumber(text);
    if (!v)
        return std::nullopt;
    return wholeInRange(*v, lo, hi);
}

QString numberText(double value)
{
    if (!std::isfinite(value) || value == 0.0)
        return QStringLiteral("0");
    // Fifteen significant digits, then written out without an exponent.
    const QString e = QString::number(value, 'e', 14);
    const int ePos = e.indexOf(u'e');
    QString mantissa = e.left(ePos);
    const int exponent = e.mid(ePos + 1).toInt();
    const bool negative = mantissa.startsWith(u'-');
    if (negative)
        mantissa.remove(0, 1);
    QString digits = mantissa.remove(u'.');
    while (digits.size() > 1 && digits.endsWith(u'0'))
        digits.chop(1);
    if (digits == QLatin1String("0"))
        return QStringLiteral("0");

    QString out;
    if (exponent >= 0) {
        const int intDigits = exponent + 1;
        if (digits.size() <= intDigits) {
            out = digits + QString(intDigits - digits.size(), u'0');
        } else {
            out = digits.left(intDigits) + u'.' + digits.mid(intDigits);
        }
    } else {
        out = QStringLiteral("0.") + QString(-exponent - 1, u'0') + digits;
    }
    return negative ? u'-' + out : out;
}

QString fixed(double value, int decimals)
{
    if (!std::isfinite(value))
        value = 0.0;
    if (decimals < 0)
        decimals = 0;
    QString s = QString::number(value, 'f', decimals);
    if (s.startsWith(u'-')) {
        bool allZero = true;
        for (int i = 1; i < s.size(); ++i) {
            if (s[i] != u'0' && s[i] != u'.') {
                allZero = false;
                break;
            }
        }
        if (allZero)
            s.remove(0, 1);
    }
    return s;
}

QString hex2(std::uint8_t byte)
{
    static const char digits[] = "0123456789ABCDEF";
    QString s(2, u'0');
    s[0] = QLatin1Char(digits[byte >> 4]);
    s[1] = QLatin1Char(digits[byte & 0x0F]);
    return s;
}

QString hexText(std::uint32_t value)
{
    return QString::number(value, 16).toUpper();
}

QString hexDump(const QByteArray &bytes, DumpBlank blank)
{
    QString out;
    out.reserve(bytes.size() * 3);
    for (const char c : bytes) {
        if (blank == DumpBlank::Before)
            out += u' ';
        out += hex2(std::uint8_t(c));
        if (blank == DumpBlank::After)
            out += u' ';
    }
    return out;
}

} // namespace xw
