/*
 * Provides the statistics and process counters the benchmark's figures are built from, and two
 * ways to wait with the event loop running. eventLoopSleeps counts only after countEventLoopSleeps
 * has hooked the dispatcher.
 */
#include "bench/measure.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <ctime>

#include <sys/resource.h>

namespace xw::bench {

double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return NAN;
    std::sort(v.begin(), v.end());
    // Interpolated between the two nearest ranks: five values with p = 0.99 give at = 3.96, so
    // v[3] + 0.96 * (v[4] - v[3]). One value returns itself.
    const double at = p * double(v.size() - 1);
    const size_t lo = size_t(std::floor(at));
    const size_t hi = std::min(v.size() - 1, lo + 1);
    return v[lo] + (v[hi] - v[lo]) * (at - double(lo));
}

double median(const std::vector<double> &v)
{
    return percentile(v, 0.5);
}

double cpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

long voluntarySwitches()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_nvcsw;
}

namespace {
long g_sleeps = 0;
}

long eventLoopSleeps()
{
    return g_sleeps;
}

void countEventLoopSleeps()
{
    static bool installed = false;
    auto *dispatcher = QAbstractEventDispatcher::instance();
    if (installed || !dispatcher)
        return;
    installed = true;
    // aboutToBlock is emitted each time the dispatcher is about to sleep, so each count is one
    // sleep.
    QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, [] { ++g_sleeps; });
}

QString loadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    // The first three fields: the 1, 5 and 15 minute averages.
    return QString::fromLatin1(f.readAll()).section(QLatin1Char(' '), 0, 2);
}

bool waitUntil(const std::function<bool()> &done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        // done() is checked at least every 10 ms, so a timeout can end up to one turn after `ms`.
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

void runEventLoopFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace xw::bench
