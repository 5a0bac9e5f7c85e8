/*
 * Times waits on module addresses that never answer, comparing the bus's exchange, libmodbus's
 * exchange and a plain Qt timer wait of the same 2 s. measureWait reads CPU time, voluntary
 * context switches and wall time around one wait. silentWaits repeats the three kinds of wait
 * `waits` times, keeps one sample vector per figure, and turns their medians into printed lines
 * and three table rows.
 */
#include "bench/waits.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "bench/contenders.h"
#include "bench/line.h"
#include "bench/measure.h"
#include "bench/table.h"
#include "bus/bus.h"
#include "bus/frame.h"

namespace xw::bench {

namespace {

struct WaitSample {
    double cpuPct, wakeupsPerS, wallS;
};

// Both rates are per wall second: for example, 0.002 s of CPU over a 2 s wait gives 0.1 % of a
// core, and 3 voluntary switches over the same wait give 1.5 wake-ups a second.
template <typename Wait>
WaitSample measureWait(Wait wait)
{
    const double cpu0 = cpuSeconds();
    const long wake0 = voluntarySwitches();
    QElapsedTimer wall;
    wall.start();
    wait();
    const double secs = double(wall.nsecsElapsed()) / 1e9;
    const double cpu = cpuSeconds() - cpu0;
    const long woke = voluntarySwitches() - wake0;
    return {100.0 * cpu / secs, double(woke) / secs, secs};
}

} // namespace

void silentWaits(const QString &device, PeerPorts &peers, int waits)
{
    constexpr int kLimitMs = 2000;
    // Two silent addresses taken in turn: the guard after one failed exchange
    // holds requests to that address only, so it never delays the next wait.
    const int silent[2] = {98, 99};
    openBus(device);
    std::vector<double> oursCpu, oursWake, oursWall, libCpu, libWake, libWall;
    const bool haveModbus = peers.has(Contender::Libmodbus);
    // libmodbus is given the same 2 s limit as ours so that the two waits are equally long; it is
    // set back to 3000 ms once the loop ends.
    peers.setModbusLimit(kLimitMs);
    // The control: the event loop alone waiting as long, for a timer. The bus
    // must keep the event loop running while it waits, so this is the least
    // a wait of ours can cost; what the bus adds is ours over it.
    std::vector<double> bareCpu;
    for (int i = 0; i < waits; ++i) {
        const int address = silent[i % 2];
        // The control wait ends only through the timer's own event, so it costs what the event
        // loop costs to sleep for 2 s and wake once.
        const WaitSample bare = measureWait([] {
            bool done = false;
            QTimer t;
            t.setSingleShot(true);
            t.setTimerType(Qt::PreciseTimer);
            QObject::connect(&t, &QTimer::timeout, [&] { done = true; });
            t.start(kLimitMs);
            while (!done)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        });
        bareCpu.push_back(bare.cpuPct);
        for (int turn = 0; turn < 2; ++turn) {
            // Even passes run ours first and odd passes run libmodbus first: at i = 0, turn 0
            // gives true == true, so ours; at i = 1, turn 0 gives true == false, so libmodbus.
            // This way neither contender always directly follows the bare wait.
            const bool oursNow = (turn == 0) == (i % 2 == 0); // the order alternates too
            if (oursNow) {
                const QByteArray req = readHoldingFrame(std::uint8_t(address), 0, kRegisters);
                const WaitSample s = measureWait([&] {
                    Bus::instance().exchange(Exchange::exact(req, kReplyBytes, kLimitMs));
                });
                oursCpu.push_back(s.cpuPct);
                oursWake.push_back(s.wakeupsPerS);
                oursWall.push_back(s.wallS);
            } else if (haveModbus) {
                const WaitSample s = measureWait([&] { peers.exchange(Contender::Libmodbus, address); });
                libCpu.push_back(s.cpuPct);
                libWake.push_back(s.wakeupsPerS);
                libWall.push_back(s.wallS);
            }
        }
    }
    peers.setModbusLimit(3000);
    const double oc = median(oursCpu), ow = median(oursWake);
    const double lc = median(libCpu), lw = median(libWake);
    std::printf("silent 2 s wait  ours      cpu %.4f %% of a core  %.2f wake-ups/s  wall %.3f s (median of %zu)\n",
                oc, ow, median(oursWall), oursCpu.size());
    if (!libCpu.empty())
        std::printf("silent 2 s wait  libmodbus cpu %.4f %% of a core  %.2f wake-ups/s  wall %.3f s (median of %zu)\n",
                    lc, lw, median(libWall), libCpu.size());
    else
        std::printf("silent 2 s wait  libmodbus not measured\n");
    const double bc = median(bareCpu);
    std::printf("silent 2 s wait  bare event loop cpu %.4f %% of a core (median of %zu)\n", bc, bareCpu.size());
    ratioRow("silent 2 s wait: CPU, % of a core", oc, lc, " %", "not built", 1.5);
    Row control;
    control.figure = "silent 2 s wait: CPU over a bare Qt wait";
    control.ours = fmt("%.4f %%", oc);
    control.peer = fmt("%.4f %% bare", bc);
    // This row's goal is the benchmark's own: ours may cost at most 1.5 times the bare wait's CPU.
    // For example, 0.030 % over 0.025 % gives 1.200 and holds; a bare median of zero leaves it not
    // measured.
    control.ratio = bc > 0 ? fmt("%.3f", oc / bc) : "-";
    control.goal = "<= 1.50 (b)";
    control.verdict = std::isnan(oc) || !(bc > 0) ? Verdict::NotMeasured : oc / bc <= 1.5 ? Verdict::Holds : Verdict::Misses;
    addRow(control);
    Row r;
    r.figure = "silent 2 s wait: wake-ups a second";
    r.ours = fmt("%.2f", ow);
    r.peer = libWake.empty() ? "not built" : fmt("%.2f", lw);
    // The libmodbus ratio is only shown; the verdict bounds our wake-ups alone at 2 a second,
    // about one wake-up for each second of the wait.
    r.ratio = libWake.empty() || lw <= 0 ? "-" : fmt("%.3f", ow / lw);
    r.goal = "ours <= 2";
    r.verdict = std::isnan(ow) ? Verdict::NotMeasured : ow <= 2.0 ? Verdict::Holds : Verdict::Misses;
    addRow(r);
}

} // namespace xw::bench
