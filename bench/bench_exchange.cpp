// Measures the bus against its peers and against physical floors, every ratio
// from the same run, and prints one table at the end:
//  - one read of 16 registers through our bus, through a libmodbus RTU master
//    and through a raw write-then-read (the floor): wall time (median, p99)
//    and CPU time per exchange, unpaced and with the module answering at 9600
//    baud. Unpaced, a bare QSerialPort exchange whose caller waits in the
//    event loop (as ours must, to keep the windows live) is measured too: it
//    is the least such an exchange can cost, and ours is compared with it. The contenders take turns in rounds whose order rotates, and each
//    keeps its port open for the whole section;
//  - the CPU time and wake-ups of a silent 2 s wait, ours and libmodbus's:
//    medians of 8 waits each, the silent address alternating between two so
//    that no guard after a failed exchange adds to the next wait;
//  - the longest stall of the event loop while one panel of each family polls
//    the paced simulator (and while a calibration command waits on a silent
//    module), beside a bare window's stall measured in the same run;
//  - the scan of addresses 0-255 with one answering module, against the time
//    the line and the probe limit allow.
// The module simulator runs in its own process (xw-sim, found beside this
// program's build folder), so its work never counts in our figures. CPU time
// and wake-ups are the whole process's (it runs one thread).
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QRadioButton>
#include <QSerialPort>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#ifdef XW_HAVE_LIBMODBUS
#include <modbus.h>
#endif

#include "bus/bus.h"
#include "bus/frame.h"
#include "bus/module1.h"
#include "panels/collector/accollector.h"
#include "panels/common/panelbase.h"
#include "panels/common/panelregistry.h"
#include "platform/dialogs.h"
#include "shell/frmcomm.h"
#include "shell/frmsearching.h"

using namespace xw;

namespace {

constexpr int kRegisters = 16;
constexpr int kReplyBytes = 5 + 2 * kRegisters;
constexpr int kBaud = 9600;
constexpr double kByteSeconds = 10.0 / kBaud; // start, 8 data bits, stop

#ifdef XW_HAVE_LIBMODBUS
constexpr bool kHaveLibmodbus = true;
#else
constexpr bool kHaveLibmodbus = false;
#endif

// --- statistics and clocks ---

double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return NAN;
    std::sort(v.begin(), v.end());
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

// Voluntary context switches: each is a sleep the process woke up from.
long wakeups()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_nvcsw;
}

QString loadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    return QString::fromLatin1(f.readAll()).section(QLatin1Char(' '), 0, 2);
}

// Runs the event loop until `done` holds or `ms` have passed; false on timeout.
bool waitUntil(const std::function<bool()> &done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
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

// --- the table ---

enum class Verdict { Holds, Misses, NotMeasured };

struct Row {
    std::string figure, ours, peer, ratio, goal;
    Verdict verdict = Verdict::NotMeasured;
};
std::vector<Row> g_rows;

std::string fmt(const char *format, double v)
{
    if (std::isnan(v))
        return "-";
    char buf[64];
    std::snprintf(buf, sizeof buf, format, v);
    return buf;
}

// A row whose goal is a bound on ours / peer.
void ratioRow(const std::string &figure, double ours, double peer, const char *unit,
              const char *peerMissing, double goal, const char *goalNote = "")
{
    Row r;
    r.figure = figure;
    const char *digits = !std::isnan(ours) && ours < 1 ? "%.4f" : "%.2f";
    r.ours = fmt(digits, ours) + unit;
    const bool measured = !std::isnan(ours) && !std::isnan(peer) && peer > 0;
    r.peer = std::isnan(peer) ? std::string(peerMissing) : fmt(digits, peer) + unit;
    const double ratio = measured ? ours / peer : NAN;
    r.ratio = fmt("%.3f", ratio);
    r.goal = fmt("<= %.2f", goal) + goalNote;
    r.verdict = !measured ? Verdict::NotMeasured : ratio <= goal ? Verdict::Holds : Verdict::Misses;
    g_rows.push_back(r);
}

void printTable()
{
    std::printf("\n%-44s | %-11s | %-20s | %-7s | %s\n", "figure", "ours",
                "libmodbus or floor", "ratio", "goal");
    std::printf("%s\n", std::string(44 + 11 + 20 + 7 + 30 + 12, '-').c_str());
    int misses = 0;
    for (const Row &r : g_rows) {
        const char *mark = r.verdict == Verdict::Holds ? "holds"
            : r.verdict == Verdict::Misses ? "MISSES" : "n/a";
        misses += r.verdict == Verdict::Misses;
        std::printf("%-44s | %-11s | %-20s | %-7s | %-22s %s\n", r.figure.c_str(), r.ours.c_str(),
                    r.peer.c_str(), r.ratio.c_str(), r.goal.c_str(), mark);
    }
    std::printf("ratio = ours / (libmodbus or floor), from medians of this run; "
                "goals marked (b) are this benchmark's own, the others the bus's stated goals.\n");
    if (!kHaveLibmodbus)
        std::printf("built without libmodbus: its figures were not measured "
                    "(make bench builds with it).\n");
    std::printf("%d figure(s) miss their goal.\n", misses);
}

// --- where the processes run ---
// For the exchanges and the silent waits the benchmark keeps to one CPU and
// the simulators run on the others, as a module on a real line does its work
// outside the computer: the simulator's work never lands on our CPU between
// two of our exchanges (where it would evict our caches and wait in line with
// us), whatever CPU the scheduler would have picked from run to run.
struct Placement {
    bool pinned = false;
    int benchCpu = -1;
    cpu_set_t sims{};
};

Placement g_placement;

void planPlacement()
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0 || CPU_COUNT(&allowed) < 2)
        return;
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

// The stalls and the scan are measured with the benchmark free to run on any
// CPU again: a busy machine then delays the window and its control alike.
void unpinBench()
{
    if (!g_placement.pinned)
        return;
    cpu_set_t all = g_placement.sims;
    CPU_SET(g_placement.benchCpu, &all);
    sched_setaffinity(0, sizeof all, &all);
}

// --- the simulator in a process of its own, on a pty reached through a link ---
// Started with fork and exec rather than QProcess: a QProcess watches its
// child's pipes and end from our event loop, which would put three more
// descriptors per simulator into every wait of our bus (and none into the
// peers'). The child is ended with the benchmark even when it dies.

class SimProcess {
public:
    bool start(const QString &dir, const QString &name, int baud, const QStringList &modules)
    {
        m_link = dir + QLatin1Char('/') + name;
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
            if (::getppid() != parent)
                ::_exit(1);
            const int null = ::open("/dev/null", O_WRONLY);
            if (null >= 0)
                ::dup2(null, STDOUT_FILENO); // its "PTY ..." line; errors still show
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        for (int i = 0; i < 250 && !QFileInfo::exists(m_link); ++i)
            QThread::msleep(20);
        m_device = QFileInfo(m_link).canonicalFilePath();
        return !m_device.isEmpty();
    }
    ~SimProcess()
    {
        if (m_pid <= 0)
            return;
        ::kill(m_pid, SIGTERM);
        for (int i = 0; i < 150; ++i) {
            if (::waitpid(m_pid, nullptr, WNOHANG) == m_pid)
                return;
            QThread::msleep(20);
        }
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
    }
    QString device() const { return m_device; }

private:
    pid_t m_pid = -1;
    QString m_link, m_device;
};

// --- the contenders' ports; each is opened once per simulator and stays open ---
// Every contender's port is on the same pty. Only the contender whose turn it
// is reads: the others make no call, and our port reads only while our bus
// runs the event loop, which it does only during its own exchanges.

bool openBus(const QString &device)
{
    SerialPort &port = Bus::instance().port();
    if (port.portOpen() && port.deviceName() == device)
        return true;
    port.setPortOpen(false);
    qputenv("XW_COM1", device.toLocal8Bit());
    return port.setCommPort(1) && port.setSettings(QStringLiteral("%1,n,8,1").arg(kBaud))
        && port.setPortOpen(true);
}

int openRaw(const QString &device)
{
    const int fd = ::open(device.toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
    if (fd < 0)
        return -1;
    termios tio{};
    tcgetattr(fd, &tio);
    cfmakeraw(&tio);
    tio.c_cflag |= CLOCAL | CREAD;
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    cfsetspeed(&tio, B9600);
    tcsetattr(fd, TCSANOW, &tio);
    return fd;
}

// The event-loop floor: the least an exchange costs when its caller waits
// with the event loop running, as ours must. A bare QSerialPort on its own
// descriptor: flush, write, a one-shot limit timer, the event loop until the
// whole reply is buffered, read it out.
struct QtPortExchange {
    QSerialPort port;
    QTimer limit;
    bool timedOut = false;
    explicit QtPortExchange(const QString &device)
    {
        port.setPortName(device);
        if (port.open(QIODevice::ReadWrite))
            port.setBaudRate(kBaud);
        limit.setSingleShot(true);
        limit.setTimerType(Qt::PreciseTimer);
        QObject::connect(&limit, &QTimer::timeout, [this] { timedOut = true; });
    }
    bool once(const QByteArray &req)
    {
        port.clear(QSerialPort::Input);
        const int fd = int(port.handle());
        if (::write(fd, req.constData(), size_t(req.size())) != req.size())
            return false;
        timedOut = false;
        limit.start(3000);
        while (port.bytesAvailable() < kReplyBytes && !timedOut)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        limit.stop();
        return port.readAll().size() >= kReplyBytes;
    }
};

#ifdef XW_HAVE_LIBMODBUS
struct Modbus {
    modbus_t *ctx = nullptr;
    explicit Modbus(const QString &device)
    {
        ctx = modbus_new_rtu(device.toLocal8Bit().constData(), kBaud, 'N', 8, 1);
        if (ctx && modbus_connect(ctx) != 0) {
            modbus_free(ctx);
            ctx = nullptr;
        }
        if (ctx)
            modbus_set_response_timeout(ctx, 3, 0);
    }
    ~Modbus()
    {
        if (ctx) {
            modbus_close(ctx);
            modbus_free(ctx);
        }
    }
    bool read(int address, int registers)
    {
        std::uint16_t regs[125];
        modbus_set_slave(ctx, address);
        return modbus_read_registers(ctx, 0, registers, regs) == registers;
    }
};
#endif

// The peers' ports on one simulator, opened together and kept open to the end.
struct PeerPorts {
    int raw = -1;
    std::unique_ptr<QtPortExchange> qt;
#ifdef XW_HAVE_LIBMODBUS
    std::unique_ptr<Modbus> modbus;
#endif
    // A QSerialPort locks its device, so the event-loop floor runs on a
    // simulator of its own (`qtDevice`, the same module; none when empty).
    PeerPorts(const QString &device, const QString &qtDevice = QString())
    {
        raw = openRaw(device);
        if (!qtDevice.isEmpty())
            qt = std::make_unique<QtPortExchange>(qtDevice);
#ifdef XW_HAVE_LIBMODBUS
        modbus = std::make_unique<Modbus>(device);
        if (!modbus->ctx) {
            std::fprintf(stderr, "bench: libmodbus cannot open %s\n", qPrintable(device));
            modbus.reset();
        }
#endif
    }
    ~PeerPorts()
    {
        if (raw >= 0)
            ::close(raw);
    }
};

// Raw floor: flush, write the request, read until the whole reply is in.
bool rawOnce(int fd, const QByteArray &req)
{
    tcflush(fd, TCIFLUSH);
    if (::write(fd, req.constData(), size_t(req.size())) != req.size())
        return false;
    char buf[512];
    int got = 0;
    while (got < kReplyBytes) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 3000) <= 0)
            return false;
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0)
            return false;
        got += int(n);
    }
    return true;
}

// --- exchanges: wall time and CPU time per exchange ---

struct Contender {
    const char *name;
    std::function<bool()> once;
    std::vector<double> wallUs;    // one per exchange
    std::vector<double> cpuUs;     // CPU per exchange, one per batch
    int failed = 0;
};

struct ExchangeFigures {
    double wallMedian = NAN, wallP99 = NAN, cpu = NAN;
    int count = 0, failed = 0;
};

struct Section {
    ExchangeFigures ours, modbus, raw, qt;
};

ExchangeFigures figuresOf(const Contender &c)
{
    ExchangeFigures f;
    f.count = int(c.wallUs.size());
    f.failed = c.failed;
    if (!c.wallUs.empty()) {
        f.wallMedian = median(c.wallUs);
        f.wallP99 = percentile(c.wallUs, 0.99);
        std::vector<double> cpu;
        for (double v : c.cpuUs)
            if (!std::isnan(v))
                cpu.push_back(v);
        f.cpu = median(cpu);
    }
    return f;
}

// Rounds in which every contender runs a batch of exchanges; the order of the
// contenders rotates from round to round, so none always goes first or after
// the same one.
Section exchanges(const QString &device, PeerPorts &peers, const char *label, int rounds, int batch)
{
    const QByteArray req = readHoldingFrame(1, 0, kRegisters);
    std::vector<Contender> all;
    if (openBus(device)) {
        all.push_back({"ours", [&req] {
                           return Bus::instance()
                               .exchange(Exchange::atLeast(req, kReplyBytes, 3000))
                               .good();
                       }, {}, {}, 0});
    } else {
        std::fprintf(stderr, "bench: our port cannot open %s\n", qPrintable(device));
    }
#ifdef XW_HAVE_LIBMODBUS
    if (peers.modbus)
        all.push_back({"libmodbus", [&peers] { return peers.modbus->read(1, kRegisters); }, {}, {}, 0});
#endif
    if (peers.raw >= 0)
        all.push_back({"raw", [&peers, &req] { return rawOnce(peers.raw, req); }, {}, {}, 0});
    if (peers.qt && peers.qt->port.isOpen())
        all.push_back({"qt port", [&peers, &req] { return peers.qt->once(req); }, {}, {}, 0});

    for (Contender &c : all) // warm-up, not counted
        for (int i = 0; i < 3; ++i)
            c.once();
    const size_t n = all.size();
    for (int round = 0; round < rounds; ++round) {
        for (size_t k = 0; k < n; ++k) {
            Contender &c = all[(k + size_t(round)) % n];
            const double cpu0 = cpuSeconds();
            int good = 0;
            for (int i = 0; i < batch; ++i) {
                QElapsedTimer t;
                t.start();
                const bool ok = c.once();
                const double us = double(t.nsecsElapsed()) / 1000.0;
                if (ok) {
                    c.wallUs.push_back(us);
                    ++good;
                } else {
                    ++c.failed;
                }
            }
            c.cpuUs.push_back(good == batch ? (cpuSeconds() - cpu0) * 1e6 / batch : NAN);
        }
    }
    Section s;
    for (const Contender &c : all) {
        const ExchangeFigures f = figuresOf(c);
        std::printf("exchange %-12s %-10s median %9.1f us  p99 %9.1f us  cpu %7.2f us  (%d good, %d failed)\n",
                    label, c.name, f.wallMedian, f.wallP99, f.cpu, f.count, f.failed);
        if (std::string(c.name) == "ours")
            s.ours = f;
        else if (std::string(c.name) == "libmodbus")
            s.modbus = f;
        else if (std::string(c.name) == "qt port")
            s.qt = f;
        else
            s.raw = f;
    }
    return s;
}

// --- silent waits ---

struct WaitSample {
    double cpuPct, wakeupsPerS, wallS;
};

template <typename Wait>
WaitSample measureWait(Wait wait)
{
    const double cpu0 = cpuSeconds();
    const long wake0 = wakeups();
    QElapsedTimer wall;
    wall.start();
    wait();
    const double secs = double(wall.nsecsElapsed()) / 1e9;
    const double cpu = cpuSeconds() - cpu0;
    const long woke = wakeups() - wake0;
    return {100.0 * cpu / secs, double(woke) / secs, secs};
}

void silentWaits(const QString &device, PeerPorts &peers, int waits)
{
    constexpr int kLimitMs = 2000;
    // Two silent addresses taken in turn: the guard after one failed exchange
    // holds requests to that address only, so it never delays the next wait.
    const int silent[2] = {98, 99};
    openBus(device);
    std::vector<double> oursCpu, oursWake, oursWall, libCpu, libWake, libWall;
#ifdef XW_HAVE_LIBMODBUS
    if (peers.modbus)
        modbus_set_response_timeout(peers.modbus->ctx, kLimitMs / 1000, 0);
#endif
    // The control: the event loop alone waiting as long, for a timer. The bus
    // must keep the event loop running while it waits, so this is the least
    // a wait of ours can cost; what the bus adds is ours over it.
    std::vector<double> bareCpu;
    for (int i = 0; i < waits; ++i) {
        const int address = silent[i % 2];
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
            const bool oursNow = (turn == 0) == (i % 2 == 0); // the order alternates too
            if (oursNow) {
                const QByteArray req = readHoldingFrame(std::uint8_t(address), 0, kRegisters);
                const WaitSample s = measureWait([&] {
                    Bus::instance().exchange(Exchange::exact(req, kReplyBytes, kLimitMs));
                });
                oursCpu.push_back(s.cpuPct);
                oursWake.push_back(s.wakeupsPerS);
                oursWall.push_back(s.wallS);
            } else {
#ifdef XW_HAVE_LIBMODBUS
                if (peers.modbus) {
                    const WaitSample s = measureWait([&] { peers.modbus->read(address, kRegisters); });
                    libCpu.push_back(s.cpuPct);
                    libWake.push_back(s.wakeupsPerS);
                    libWall.push_back(s.wallS);
                }
#endif
            }
        }
    }
#ifdef XW_HAVE_LIBMODBUS
    if (peers.modbus)
        modbus_set_response_timeout(peers.modbus->ctx, 3, 0);
#endif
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
    control.ratio = bc > 0 ? fmt("%.3f", oc / bc) : "-";
    control.goal = "<= 1.50 (b)";
    control.verdict = std::isnan(oc) || !(bc > 0) ? Verdict::NotMeasured : oc / bc <= 1.5 ? Verdict::Holds : Verdict::Misses;
    g_rows.push_back(control);
    Row r;
    r.figure = "silent 2 s wait: wake-ups a second";
    r.ours = fmt("%.2f", ow);
    r.peer = libWake.empty() ? "not built" : fmt("%.2f", lw);
    r.ratio = libWake.empty() || lw <= 0 ? "-" : fmt("%.3f", ow / lw);
    r.goal = "ours <= 2";
    r.verdict = std::isnan(ow) ? Verdict::NotMeasured : ow <= 2.0 ? Verdict::Holds : Verdict::Misses;
    g_rows.push_back(r);
}

// --- event-loop stalls ---

// The longest gap between two turns of the event loop while `run` runs: a
// 1 ms probe timer notes when it gets its turn. Beside it, the CPU time the
// process spent within that gap: a gap of our own work is nearly all CPU,
// one where the machine held the process off (or a call blocked) is not.
struct Stall {
    double ms = NAN, cpuMs = NAN;
};

Stall longestStall(const std::function<void()> &run)
{
    QElapsedTimer clock;
    clock.start();
    qint64 last = clock.nsecsElapsed(), longest = 0;
    double lastCpu = cpuSeconds(), longestCpu = 0;
    auto note = [&] {
        const qint64 now = clock.nsecsElapsed();
        const double cpu = cpuSeconds();
        if (now - last > longest) {
            longest = now - last;
            longestCpu = cpu - lastCpu;
        }
        last = now;
        lastCpu = cpu;
    };
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    probe.setInterval(1);
    QObject::connect(&probe, &QTimer::timeout, note);
    probe.start();
    run();
    note();
    probe.stop();
    return {double(longest) / 1e6, longestCpu * 1e3};
}

// Time left to a window after it opened (and a panel after its load reads),
// before its stalls are measured: its first paint and layout are its opening,
// not its polling.
constexpr int kSettleMs = 1000;

// The control: a bare window, nothing on the bus, for the same time.
Stall controlStall(int ms)
{
    QWidget bare;
    bare.resize(480, 320);
    bare.show();
    runEventLoopFor(kSettleMs);
    const Stall stall = longestStall([ms] { runEventLoopFor(ms); });
    bare.close();
    return stall;
}

void stallRow(const std::string &figure, double ours, double control)
{
    constexpr double kExcessGoalMs = 20.0; // one frame at 50 Hz
    Row r;
    r.figure = figure;
    r.ours = fmt("%.2f ms", ours);
    r.peer = fmt("%.2f ms bare window", control);
    const double excess = ours - control;
    r.ratio = fmt("%.3f", control > 0 ? ours / control : NAN);
    r.goal = fmt("excess <= %.0f ms (b)", kExcessGoalMs);
    r.verdict = std::isnan(ours) ? Verdict::NotMeasured
        : excess <= kExcessGoalMs ? Verdict::Holds : Verdict::Misses;
    g_rows.push_back(r);
}

struct FamilyPanel {
    const char *family;
    const char *panel;
    const char *model;
    int address, voltage, current;
};

// One panel of each folder under panels/, each with a module of its own on
// the paced simulator (the demo bus's models).
const std::vector<FamilyPanel> &familyPanels()
{
    static const std::vector<FamilyPanel> list = {
        {"collector", "DQADE3", "QADE31", 1, 220, 5},
        {"power12", "DQALU4", "QALU41", 5, 250, 5},
        {"threephase", "DQAFO", "QAFO34", 6, 220, 5},
        {"meter", "DQAKO", "QAKO11", 8, 250, 5},
        {"dc", "DQAKY1", "QAKY11", 10, 250, 250},
        {"special", "DQABY8", "QABY81", 17, 220, 5},
        {"special/temperature", "DX08TC", "YX08TC", 13, 0, 0},
    };
    return list;
}

QStringList pacedModules()
{
    QStringList modules;
    for (const FamilyPanel &f : familyPanels())
        modules << QStringLiteral("%1:%2:%3:%4").arg(f.address).arg(f.model).arg(f.voltage).arg(f.current);
    return modules;
}

void selectModule(const FamilyPanel &f)
{
    M1().modAddress = QString::number(f.address);
    M1().ModelCode = QString::fromLatin1(f.model);
    M1().Voltage = std::int16_t(f.voltage);
    M1().Current = std::int16_t(f.current);
}

QString caption(QLabel *label)
{
    return label ? label->text() : QStringLiteral("-");
}

void closePanel(PanelBase *panel)
{
    QPointer<PanelBase> p(panel);
    panel->close();
    waitUntil([] { return Bus::instance().idle(); }, 30000);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (p)
        delete p.data();
    QCoreApplication::processEvents();
}

void stalls(const QString &device, int windowMs)
{
    openBus(device);
    const auto &list = familyPanels();
    runEventLoopFor(kSettleMs);
    for (size_t i = 0; i < list.size(); ++i) {
        const FamilyPanel &f = list[i];
        selectModule(f);
        auto *panel = qobject_cast<PanelBase *>(PanelRegistry::instance().create(QString::fromLatin1(f.panel)));
        if (!panel) {
            std::printf("stall %-20s panel %s did not open\n", f.family, f.panel);
            continue;
        }
        // The control and the panel take turns going first.
        Stall control;
        if (i % 2 == 0)
            control = controlStall(windowMs);
        // The opening: from show() until the load reads have ended and the
        // window has settled.
        const Stall opening = longestStall([panel, &f] {
            panel->show();
            if (!waitUntil([panel] { return !panel->loadPending(); }, 60000))
                std::printf("stall %-20s load reads did not end\n", f.family);
            runEventLoopFor(kSettleMs);
        });
        const QString tx0 = caption(panel->LabTX), err0 = caption(panel->LabErr);
        // The panel polls at its own period, as a technician sees it.
        const Stall polling = longestStall([windowMs] { runEventLoopFor(windowMs); });
        const QString tx1 = caption(panel->LabTX), err1 = caption(panel->LabErr);
        const int period = panel->Timer1->interval();
        const bool pollingOn = panel->Timer1->isEnabled();

        Stall calibration, calibrationControl;
        double calibrationS = NAN;
        if (auto *ac = qobject_cast<AcCollector *>(panel)) {
            // A calibration command waiting on a silent module (its 16 s
            // limit scaled to 2 s).
            ac->Option1->click();
            M1().modAddress = QStringLiteral("99");
            Bus::instance().setTimeScale(0.125);
            QElapsedTimer t;
            t.start();
            calibration = longestStall([ac] { ac->Comv_Click(); });
            calibrationS = double(t.nsecsElapsed()) / 1e9;
            Bus::instance().setTimeScale(1.0);
        }
        closePanel(panel);
        if (i % 2 == 1)
            control = controlStall(windowMs);
        if (!std::isnan(calibration.ms))
            calibrationControl = controlStall(int(calibrationS * 1000));

        std::printf("stall %-20s %-7s longest %6.2f ms (cpu %5.2f) over %.1f s, poll %s every %d ms, "
                    "sent %s->%s, errors %s->%s | bare window %6.2f ms (cpu %5.2f) | opening %.2f ms\n",
                    f.family, f.panel, polling.ms, polling.cpuMs, windowMs / 1000.0,
                    pollingOn ? "on" : "OFF", period, qPrintable(tx0), qPrintable(tx1), qPrintable(err0),
                    qPrintable(err1), control.ms, control.cpuMs, opening.ms);
        stallRow(std::string("stall, ") + f.panel + " polling (" + f.family + ")", polling.ms, control.ms);
        if (!std::isnan(calibration.ms)) {
            std::printf("stall %-20s %-7s longest %6.2f ms (cpu %5.2f) over a %.2f s calibration wait | "
                        "bare window %6.2f ms (cpu %5.2f)\n",
                        f.family, f.panel, calibration.ms, calibration.cpuMs, calibrationS,
                        calibrationControl.ms, calibrationControl.cpuMs);
            stallRow(std::string("stall, ") + f.panel + " calibration wait", calibration.ms,
                     calibrationControl.ms);
        }
    }
}

// --- the scan ---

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
    g_rows.push_back(r);
}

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
    std::printf("bench_exchange: load average at start %s; libmodbus %s; ", qPrintable(loadAverage()),
                kHaveLibmodbus ? "built in" : "not built in");
    if (g_placement.pinned)
        std::printf("benchmark on CPU %d, simulators on the %d others\n", g_placement.benchCpu,
                    CPU_COUNT(&g_placement.sims));
    else
        std::printf("one CPU: benchmark and simulators share it\n");
    {
        PeerPorts fastPeers(fast.device(), fastQt.device()), pacedPeers(paced.device());
        if (wanted("unpaced")) {
            const Section s = exchanges(fast.device(), fastPeers, "unpaced", 200, 25);
            ratioRow("exchange CPU, unpaced, us", s.ours.cpu, s.modbus.cpu, "", "not built", 1.0);
            ratioRow("exchange CPU, unpaced, us vs bare Qt port", s.ours.cpu, s.qt.cpu, "", "-", 1.1,
                     " (b)");
            ratioRow("exchange time, unpaced, median us", s.ours.wallMedian, s.modbus.wallMedian, "",
                     "not built", 1.1, " (b)");
        }
        if (wanted("silent"))
            silentWaits(fast.device(), fastPeers, 8);
        if (wanted("paced")) {
            // The floor here is the raw write-then-read: the simulator paces
            // its reply at 9600 baud, while the pty takes the request at once.
            const Section s = exchanges(paced.device(), pacedPeers, "paced", 12, 4);
            ratioRow("exchange time, 9600 baud, median us", s.ours.wallMedian, s.modbus.wallMedian, "",
                     "not built", 1.05, " (b)");
            ratioRow("exchange time, 9600 baud, median us vs raw", s.ours.wallMedian, s.raw.wallMedian,
                     "", "-", 1.05, " (b)");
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
