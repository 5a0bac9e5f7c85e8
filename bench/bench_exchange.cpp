// Measures the bus against its peers and against physical floors, every ratio
// from the same run, and prints one table at the end:
//  - one read of 16 registers through our bus, through a libmodbus RTU master
//    and through a raw write-then-read (the floor): wall time (median, p99),
//    CPU time and wake-ups per exchange, unpaced and with the module answering
//    at 9600 baud (a wake-up: a return from the program's wait into its own
//    code; for ours, the event loop's). Unpaced, a bare QSerialPort exchange whose caller waits in
//    the event loop (as ours must, to keep the windows live) is measured too:
//    it is the least such an exchange can cost, and ours is compared with it
//    (contenders.h);
//  - the CPU time and wake-ups of a silent 2 s wait (waits.h);
//  - the longest stall of the event loop while one panel of each family polls
//    the paced simulator (stalls.h);
//  - the scan of addresses 0-255 with one answering module (scan.h).
// The module simulator runs in its own process (xw-sim, found beside this
// program's build folder), so its work never counts in our figures. CPU time
// and wake-ups are the whole process's (it runs one thread).
#include <QApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

#include "bench/contenders.h"
#include "bench/line.h"
#include "bench/measure.h"
#include "bench/processes.h"
#include "bench/scan.h"
#include "bench/stalls.h"
#include "bench/table.h"
#include "bench/waits.h"
#include "bus/bus.h"
#include "panels/common/panelregistry.h"
#include "platform/dialogs.h"

using namespace xw;
using namespace xw::bench;

namespace {

// The offscreen platform's notes on window calls it ignores would break up
// the figures; everything else is printed as usual.
void quietPlatformNotes(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (text.startsWith(QLatin1String("This plugin does not support")))
        return;
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, text)));
}

} // namespace

int main(int argc, char **argv)
{
    qInstallMessageHandler(quietPlatformNotes);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    std::setvbuf(stdout, nullptr, _IOLBF, 0); // one line per figure, as it is measured
    Dialogs::install(std::make_shared<ScriptedDialogs>());
    registerAllPanels();
    countEventLoopSleeps();

    // Names on the command line pick figures (unpaced, paced, silent, stalls,
    // scan); without any, every figure is measured.
    const QStringList args = app.arguments().mid(1);
    auto wanted = [&](const char *name) { return args.isEmpty() || args.contains(QLatin1String(name)); };

    constexpr int kScanModule = 100;
    planPlacement();
    QTemporaryDir dir;
    SimProcess fast, fastQt, paced, scanBus;
    if (!dir.isValid() || !fast.start(dir.path(), "fast", 0, {"1:QADE31:220:5"})
        || !fastQt.start(dir.path(), "fastqt", 0, {"1:QADE31:220:5"})
        || !paced.start(dir.path(), "paced", kBaud, pacedModules())
        || !scanBus.start(dir.path(), "scan", kBaud, {QStringLiteral("%1:QAFI31:500:5").arg(kScanModule)})) {
        std::fprintf(stderr, "bench: cannot start the simulator\n");
        return 1;
    }
    pinBench();
    std::printf("bench_exchange: load average at start %s; libmodbus %s; %s\n", qPrintable(loadAverage()),
                kHaveLibmodbus ? "built in" : "not built in", qPrintable(placementText()));
    {
        PeerPorts fastPeers(fast.device(), fastQt.device()), pacedPeers(paced.device());
        if (wanted("unpaced")) {
            const Section s = exchanges(fast.device(), fastPeers, "unpaced", 200, 25);
            const ExchangeFigures &ours = s.of(Contender::Ours), &modbus = s.of(Contender::Libmodbus);
            ratioRow("exchange CPU, unpaced, us", ours.cpu, modbus.cpu, "", "not built", 1.0);
            ratioRow("exchange CPU, unpaced, us vs bare Qt port", ours.cpu, s.of(Contender::QtPort).cpu,
                     "", "-", 1.1, " (b)");
            ratioRow("exchange time, unpaced, median us", ours.wallMedian, modbus.wallMedian, "",
                     "not built", 1.1, " (b)");
        }
        if (wanted("silent"))
            silentWaits(fast.device(), fastPeers, 8);
        if (wanted("paced")) {
            // The floor here is the raw write-then-read: the simulator paces
            // its reply at 9600 baud, while the pty takes the request at once.
            const Section s = exchanges(paced.device(), pacedPeers, "paced", 12, 4);
            const ExchangeFigures &ours = s.of(Contender::Ours), &modbus = s.of(Contender::Libmodbus),
                                  &raw = s.of(Contender::Raw);
            ratioRow("exchange time, 9600 baud, median us", ours.wallMedian, modbus.wallMedian, "",
                     "not built", 1.05, " (b)");
            ratioRow("exchange time, 9600 baud, median us vs raw", ours.wallMedian, raw.wallMedian,
                     "", "-", 1.05, " (b)");
            ratioRow("exchange CPU, 9600 baud, us", ours.cpu, modbus.cpu, "", "not built", 1.0);
            // The program's own wake-ups: returns from its wait into its code
            // (the raw loop's from poll(), beside it, come once a chunk).
            boundRow("exchange wake-ups, 9600 baud", ours.wakeups, fmt("%.2f raw loop", raw.wakeups),
                     raw.wakeups, 3);
        }
        unpinBench();
        if (wanted("stalls"))
            stalls(paced.device(), 3000);
        Bus::instance().port().setPortOpen(false);
    }
    if (wanted("scan"))
        scan(scanBus.device(), kScanModule);
    // Closed before the simulators hang up, so no lost port is reported.
    Bus::instance().port().setPortOpen(false);
    std::printf("load average at end %s\n", qPrintable(loadAverage()));
    printTable();
    return 0;
}
