// Measures the exchange engine against the simulator on a pseudo-terminal:
//  - the median time of one poll exchange (read 16 registers) next to a raw
//    write-then-read of the same bytes on the same pty (the floor);
//  - the CPU time used while waiting 2 s on a silent address.
#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>

#include "bus/bus.h"
#include "bus/frame.h"
#include "sim/simulator.h"

using namespace xw;

namespace {

double medianUs(std::vector<qint64> ns)
{
    std::sort(ns.begin(), ns.end());
    return ns[ns.size() / 2] / 1000.0;
}

// Raw floor: plain POSIX write, then read until the whole reply is in.
std::vector<qint64> rawRuns(const QString &path, const QByteArray &req, int replyBytes, int runs)
{
    std::vector<qint64> out;
    const int fd = ::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
    if (fd < 0)
        return out;
    termios tio{};
    tcgetattr(fd, &tio);
    cfmakeraw(&tio);
    tcsetattr(fd, TCSANOW, &tio);
    char buf[512];
    QElapsedTimer t;
    for (int i = 0; i < runs; ++i) {
        tcflush(fd, TCIFLUSH);
        t.start();
        if (::write(fd, req.constData(), size_t(req.size())) != req.size())
            break;
        int got = 0;
        while (got < replyBytes) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 1000) <= 0)
                break;
            const ssize_t n = ::read(fd, buf, sizeof buf);
            if (n <= 0)
                break;
            got += int(n);
        }
        out.push_back(t.nsecsElapsed());
    }
    ::close(fd);
    return out;
}

double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    sim::Simulator sim;
    if (!sim.start()) {
        std::fprintf(stderr, "simulator: %s\n", qPrintable(sim.errorText()));
        return 1;
    }
    sim.addModule(1);
    for (int r = 0; r < 16; ++r)
        sim.setRegister(1, r, std::uint16_t(1000 + r));
    qputenv("XW_COM1", sim.slavePath().toLocal8Bit());

    const QByteArray req = readHoldingFrame(1, 0, 16);
    const int replyBytes = 5 + 2 * 16;
    const int runs = 300;

    const std::vector<qint64> raw = rawRuns(sim.slavePath(), req, replyBytes, runs);

    Bus &bus = Bus::instance();
    bus.port().setCommPort(1);
    if (!bus.port().setPortOpen(true)) {
        std::fprintf(stderr, "port: %s\n", qPrintable(bus.port().errorText()));
        return 1;
    }
    std::vector<qint64> engine;
    QElapsedTimer t;
    int failed = 0;
    for (int i = 0; i < runs; ++i) {
        t.start();
        const Reply r = bus.exchange(Exchange::atLeast(req, replyBytes, 3000));
        engine.push_back(t.nsecsElapsed());
        failed += r.good() ? 0 : 1;
    }
    const double e = medianUs(engine), f = raw.empty() ? 0 : medianUs(raw);
    std::printf("poll exchange median %.1f us, raw pty floor median %.1f us, ratio %.2f, overhead %.1f us (%d failed)\n",
                e, f, f > 0 ? e / f : 0.0, e - f, failed);

    const double c0 = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    bus.exchange(Exchange::exact(readHoldingFrame(99, 0, 16), replyBytes, 2000));
    const double cpu = cpuSeconds() - c0;
    const double secs = wall.nsecsElapsed() / 1e9;
    std::printf("silent 2 s wait: cpu %.1f ms over %.2f s = %.2f %% of one core\n",
                cpu * 1000, secs, 100.0 * cpu / secs);
    return 0;
}
