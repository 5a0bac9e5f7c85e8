/*
 * Builds counting replies and the debug-box texts they are expected to show. counting(n) is the
 * byte run 01..n. replyOf wraps it as a 0xCE handler that ignores the request, and the dump
 * functions format the same bytes as spaced uppercase hex, with the blank before or after each
 * byte.
 */
#include "support/replies.h"

namespace xw::test {

QByteArray counting(int n)
{
    QByteArray b;
    for (int i = 1; i <= n; ++i)
        b.append(char(i));
    return b;
}

sim::Simulator::CeHandler replyOf(int n)
{
    return [n](const QByteArray &) { return counting(n); };
}

namespace {
// This gives two uppercase hex digits, zero-padded: 10 becomes "0A" and 255 becomes "FF".
QString hexByte(int i) { return QStringLiteral("%1").arg(i, 2, 16, QLatin1Char('0')).toUpper(); }
} // namespace

QString dumpAfter(int n)
{
    QString s;
    for (int i = 1; i <= n; ++i)
        s += hexByte(i) + QLatin1Char(' ');
    return s;
}

QString dumpBefore(int from, int to)
{
    QString s;
    for (int i = from; i <= to; ++i)
        s += QLatin1Char(' ') + hexByte(i);
    return s;
}

QString dumpOf(int n, bool before)
{
    // For example, dumpOf(3, true) gives " 01 02 03" and dumpOf(3, false) gives "01 02 03 ".
    return before ? dumpBefore(1, n) : dumpAfter(n);
}

} // namespace xw::test
