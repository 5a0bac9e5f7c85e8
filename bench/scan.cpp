#include "bench/scan.h"

#include <QElapsedTimer>
#include <QTreeWidget>

#include <cstdio>

#include "bench/contenders.h"
#include "bench/line.h"
#include "bench/measure.h"
#include "bench/table.h"
#include "bus/module1.h"
#include "shell/frmcomm.h"
#include "shell/frmsearching.h"

namespace xw::bench {

void scan(const QString &device, int moduleAddress)
{
    openBus(device);
    frmComm::instance();
    M1().SearchFrom = QStringLiteral("0");
    M1().SearchTo = QStringLiteral("255");
    M1().UPProduct = 0;
    M1().BatterySearch = 0;
    QElapsedTimer t;
    t.start();
    if (!frmSearching::start()) {
        std::printf("scan 0-255: the scan window did not start\n");
        return;
    }
    waitUntil([] { return !frmSearching::current(); }, 10 * 60 * 1000);
    const double secs = double(t.nsecsElapsed()) / 1e9;
    // The floor: a silent address cannot be given up before the probe's
    // 300 ms limit, which runs from the write, so the request's own time on the
    // line (8 bytes) lies inside it; the answering address costs its request
    // and its 21-byte reply on the line at 9600 baud. The scan timer's 100 ms
    // pace between answered probes is the program's choice and is not counted.
    constexpr double kProbeLimitS = 0.3;
    const double floor = 255 * kProbeLimitS + (8 + 21) * kByteSeconds;
    const int rows = frmComm::instance()->LV->topLevelItemCount();
    std::printf("scan 0-255 at %d baud, one module at %d: %.3f s, %d module(s) listed | floor %.3f s\n",
                kBaud, moduleAddress, secs, rows, floor);
    Row r;
    r.figure = "scan 0-255, one module answering, s";
    r.ours = fmt("%.3f s", secs) + (rows == 1 ? "" : " (!)");
    r.peer = fmt("%.3f s floor", floor);
    r.ratio = fmt("%.4f", secs / floor);
    r.goal = "<= 1.01 (b)";
    r.verdict = rows != 1 ? Verdict::Misses : secs / floor <= 1.01 ? Verdict::Holds : Verdict::Misses;
    addRow(r);
}

} // namespace xw::bench
