#pragma once
// Counting replies: the bytes 01 02 03 ... n that tests script as a module's
// answer, and the debug-box dumps those bytes show as.
#include <QByteArray>
#include <QString>

#include "sim/simulator.h"

namespace xw::test {

// 01 02 ... n (no CRC added).
QByteArray counting(int n);
// A 0xCE handler that answers counting(n) whatever the request.
sim::Simulator::CeHandler replyOf(int n);
// "01 02 ... " with a blank after each byte, for the bytes 1..n.
QString dumpAfter(int n);
// " 05 06 ..." with a blank before each byte, for the bytes from..to.
QString dumpBefore(int from, int to);
// The dump of counting(n), a blank before or after each byte.
QString dumpOf(int n, bool before);

} // namespace xw::test
