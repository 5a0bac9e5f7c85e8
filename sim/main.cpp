// xw-sim: modules on a pseudo-terminal, for demonstrations and manual tests.
//   xw-sim --module 1:QAFI31:500:5 --module 2:QADE31:220:5 [--baud 9600] [--link PATH] [--verbose]
// Prints "PTY <slave path>" on its first line, then serves until SIGINT or SIGTERM.
#include "bus/frame.h"
#include "sim/population.h"
#include "sim/simulator.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <csignal>
#include <cstdio>
#include <cstring>

#ifndef _WIN32
#include <cerrno>
#include <climits>
#include <time.h>
#include <unistd.h>
#endif

namespace {

// Set by onSignal and polled by the serve loop. A volatile sig_atomic_t is the type a signal
// handler may store to.
volatile std::sig_atomic_t g_stop = 0;

void onSignal(int)
{
    g_stop = 1;
}

struct ModuleArg {
    int address = 0;
    QString model;
    int voltage = 0;
    int current = 0;
};

void usage()
{
    std::fprintf(stderr,
                 "usage: xw-sim --module ADDR:MODEL:VOLTAGE:CURRENT [--module ...]\n"
                 "              [--baud RATE] [--link PATH] [--verbose]\n"
                 "  ADDR 0-255, MODEL up to six ASCII characters, ranges 0-65535\n");
}

// Splits ADDR:MODEL:VOLTAGE:CURRENT on colons and requires exactly four fields. The Latin-1 versus
// UTF-8 comparison accepts only a model that encodes alike in both, which means ASCII. For
// example, 1:QAFI31:500:5 passes, while 1:QAFI31:70000:5 fails on the range. *out is filled even
// when the text is rejected.
bool parseModule(const QString &text, ModuleArg *out)
{
    const QStringList f = text.split(QLatin1Char(':'));
    if (f.size() != 4)
        return false;
    bool ok1 = false, ok2 = false, ok3 = false;
    out->address = f[0].toInt(&ok1);
    out->model = f[1];
    out->voltage = f[2].toInt(&ok2);
    out->current = f[3].toInt(&ok3);
    return ok1 && ok2 && ok3 && out->address >= 0 && out->address <= 255
        && !out->model.isEmpty() && out->model.size() <= 6
        && out->model.toLatin1() == out->model.toUtf8()
        && out->voltage >= 0 && out->voltage <= 65535 && out->current >= 0
        && out->current <= 65535;
}

} // namespace

int main(int argc, char **argv)
{
#ifdef _WIN32
    std::fprintf(stderr, "xw-sim needs pseudo-terminals (a POSIX system)\n");
    return 1;
#else
    QList<ModuleArg> modules;
    int baud = 0;
    QString link;
    bool verbose = false;
    for (int i = 1; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        // Takes the next argument as the option's value and advances i past it. When no argument
        // is left it returns false, so the option falls through to the usage branch.
        auto value = [&](QString *out) {
            if (i + 1 >= argc)
                return false;
            *out = QString::fromLocal8Bit(argv[++i]);
            return true;
        };
        QString v;
        if (a == QLatin1String("--module") && value(&v)) {
            ModuleArg m;
            if (!parseModule(v, &m)) {
                std::fprintf(stderr, "xw-sim: bad module '%s'\n", qPrintable(v));
                usage();
                return 2;
            }
            modules.append(m);
        } else if (a == QLatin1String("--baud") && value(&v)) {
            bool ok = false;
            baud = v.toInt(&ok);
            // A rate of 0, also the default, is accepted. It leaves the simulator without byte
            // pacing and with its fixed quiet gap.
            if (!ok || baud < 0) {
                std::fprintf(stderr, "xw-sim: bad baud rate '%s'\n", qPrintable(v));
                return 2;
            }
        } else if (a == QLatin1String("--link") && value(&v)) {
            link = v;
        } else if (a == QLatin1String("--verbose")) {
            verbose = true;
        } else {
            // An unknown argument, or an option without its value, ends the program. Only --help
            // exits with 0.
            usage();
            return a == QLatin1String("--help") ? 0 : 2;
        }
    }
    // At least one --module is required.
    if (modules.isEmpty()) {
        usage();
        return 2;
    }

    xw::sim::Simulator sim;
    sim.setBaud(baud);
    // The modules are set up before start(), so the first request already finds them.
    for (const ModuleArg &m : modules)
        xw::sim::populateModule(sim, m.address, m.model, m.voltage, m.current);
    if (!sim.start()) {
        std::fprintf(stderr, "xw-sim: %s\n", qPrintable(sim.errorText()));
        return 1;
    }
    const QByteArray slave = sim.slavePath().toLocal8Bit();

    // The handler only sets g_stop. The loop sees it within one sleep of at most 100 ms.
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);

    const QByteArray linkPath = link.toLocal8Bit();
    if (!link.isEmpty()) {
        // A link left behind by an earlier run is replaced; any other file is not.
        char old[PATH_MAX];
        // readlink succeeds only on a symbolic link. A regular file at PATH therefore stays,
        // symlink then fails, and the program exits with 1.
        if (readlink(linkPath.constData(), old, sizeof old) >= 0)
            unlink(linkPath.constData());
        if (symlink(slave.constData(), linkPath.constData()) != 0) {
            std::fprintf(stderr, "xw-sim: cannot link %s: %s\n", linkPath.constData(),
                         std::strerror(errno));
            return 1;
        }
    }

    // Flushed at once, so a process reading this output through a pipe sees the slave path before
    // any request is served.
    std::printf("PTY %s\n", slave.constData());
    for (const ModuleArg &m : modules)
        std::printf("module %d %s %dV %dA\n", m.address, qPrintable(m.model), m.voltage,
                    m.current);
    std::fflush(stdout);

    while (!g_stop) {
        // nanosleep returns early when a signal arrives, and the loop then sees g_stop.
        timespec ts{0, 100 * 1000 * 1000};
        nanosleep(&ts, nullptr);
        // The log is taken as it fills, so a long demo does not grow it.
        const auto log = sim.takeLog();
        if (verbose) {
            // atUs is microseconds since the simulator's start(), printed here in milliseconds.
            for (const auto &r : log)
                std::printf("%10.3f ms  %s\n", r.atUs / 1000.0,
                            qPrintable(xw::hexSpaced(r.bytes)));
            std::fflush(stdout);
        }
    }

    sim.stop();
    // The link is removed only if it still points at this run's slave, so a link made by a later
    // run is kept.
    if (!link.isEmpty()) {
        char target[PATH_MAX];
        // readlink does not terminate the string, so only the n bytes it returned are compared.
        const ssize_t n = readlink(linkPath.constData(), target, sizeof target - 1);
        if (n >= 0 && QByteArray(target, int(n)) == slave)
            unlink(linkPath.constData());
    }
    return 0;
#endif
}
