/*
 * Places the benchmark and its simulators on CPUs and runs each simulator as a child process.
 * planPlacement records in g_placement the highest allowed CPU for the benchmark and the remaining
 * ones for the simulators; it must run before SimProcess::start, whose child takes the simulators'
 * set, while pinBench and unpinBench move only the benchmark. start forks and execs xw-sim, then
 * waits for its pty link to appear; the destructor ends the child.
 */
#include "bench/processes.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QThread>

#include <cstdio>
#include <vector>

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace xw::bench {

namespace {

struct Placement {
    bool pinned = false;
    int benchCpu = -1;
    cpu_set_t sims{};
};

Placement g_placement;

} // namespace

void planPlacement()
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    // With fewer than two allowed CPUs nothing is pinned, and the pin calls do nothing.
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0 || CPU_COUNT(&allowed) < 2)
        return;
    // The highest-numbered allowed CPU goes to the benchmark.
    for (int c = CPU_SETSIZE - 1; c >= 0; --c) {
        if (CPU_ISSET(c, &allowed)) {
            g_placement.benchCpu = c;
            break;
        }
    }
    g_placement.sims = allowed;
    CPU_CLR(g_placement.benchCpu, &g_placement.sims);
    g_placement.pinned = true;
}

void pinBench()
{
    if (!g_placement.pinned)
        return;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(g_placement.benchCpu, &one);
    sched_setaffinity(0, sizeof one, &one);
}

void unpinBench()
{
    if (!g_placement.pinned)
        return;
    cpu_set_t all = g_placement.sims;
    CPU_SET(g_placement.benchCpu, &all);
    sched_setaffinity(0, sizeof all, &all);
}

QString placementText()
{
    if (!g_placement.pinned)
        return QStringLiteral("one CPU: benchmark and simulators share it");
    return QStringLiteral("benchmark on CPU %1, simulators on the %2 others")
        .arg(g_placement.benchCpu)
        .arg(CPU_COUNT(&g_placement.sims));
}

bool SimProcess::start(const QString &dir, const QString &name, int baud, const QStringList &modules)
{
    m_link = dir + QLatin1Char('/') + name;
    // xw-sim is looked for in ../sim relative to the program's folder; canonicalFilePath is empty
    // when it is missing.
    const QString exe = QFileInfo(QCoreApplication::applicationDirPath() + "/../sim/xw-sim")
                            .canonicalFilePath();
    if (exe.isEmpty()) {
        std::fprintf(stderr, "bench: xw-sim not found beside the benchmark\n");
        return false;
    }
    QList<QByteArray> args{exe.toLocal8Bit(), "--link", m_link.toLocal8Bit(), "--baud",
                           QByteArray::number(baud)};
    for (const QString &m : modules)
        args << "--module" << m.toLocal8Bit();
    std::vector<char *> argv;
    for (QByteArray &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t parent = ::getpid();
    m_pid = ::fork();
    if (m_pid < 0)
        return false;
    if (m_pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (g_placement.pinned)
            sched_setaffinity(0, sizeof g_placement.sims, &g_placement.sims);
        // The parent may have died before prctl took effect, in which case no signal would come; a
        // changed parent pid catches that.
        if (::getppid() != parent)
            ::_exit(1);
        const int null = ::open("/dev/null", O_WRONLY);
        if (null >= 0)
            ::dup2(null, STDOUT_FILENO); // its "PTY ..." line; errors still show
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    // Up to 250 tries of 20 ms, about 5 s, for the simulator to create its link.
    for (int i = 0; i < 250 && !QFileInfo::exists(m_link); ++i)
        QThread::msleep(20);
    // Resolves the link to the pty device itself; empty when the link never appeared.
    m_device = QFileInfo(m_link).canonicalFilePath();
    return !m_device.isEmpty();
}

SimProcess::~SimProcess()
{
    if (m_pid <= 0)
        return;
    ::kill(m_pid, SIGTERM);
    // SIGTERM gets up to 150 × 20 ms, about 3 s, before the child is killed outright.
    for (int i = 0; i < 150; ++i) {
        if (::waitpid(m_pid, nullptr, WNOHANG) == m_pid)
            return;
        QThread::msleep(20);
    }
    ::kill(m_pid, SIGKILL);
    ::waitpid(m_pid, nullptr, 0);
}

} // namespace xw::bench
