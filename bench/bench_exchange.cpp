// Measures the bus side by side with its peers, every ratio from one run:
//  - one read of 16 registers through our bus, through a libmodbus RTU master
//    and through a raw write-then-read (the floor), in interleaved rounds,
//    unpaced and with the module answering at 9600 baud (median and p99);
//  - the CPU time and wake-ups of a silent 2 s wait, ours and libmodbus';
//  - the longest stall of the event loop while an AC panel polls and while a
//    calibration command waits;
//  - the scan of addresses 0-255 at 9600 baud against its physical minimum.
// The module simulator runs in its own process (xw-sim, found beside this
// program's build folder), so its work never counts in our figures.
#include <QApplication>
#include <QLabel>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>

#ifdef XW_HAVE_LIBMODBUS
#include <modbus.h>
#endif

#include "bus/bus.h"
#include "bus/frame.h"
#include "bus/module1.h"
#include "panels/collector/accollector.h"
#include "platform/dialogs.h"
#include "shell/frmcomm.h"
#include "shell/frmsearching.h"

using namespace xw;

namespace {

constexpr int kRegisters = 16;
constexpr int kReplyBytes = 5 + 2 * kRegisters;

struct Stats {
    std::vector<double> us;
    int failed = 0;
    double pct(double p) const
    {
        if (us.empty())
            return 0;
        std::vector<double> s = us;
        std::sort(s.begin(), s.end());
        const size_t i = std::min(s.size() - 1, size_t(p * double(s.size() - 1) + 0.5));
        return s[i];
    }
    double median() const { return pct(0.5); }
    double p99() const { return pct(0.99); }
};

// The simulator in a process of its own, on a pty reached through a link.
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
        QStringList args{"--link", m_link, "--baud", QString::number(baud)};
        for (const QString &m : modules)
            args << "--module" << m;
        m_process.start(exe, args);
        if (!m_process.waitForStarted(5000))
            return false;
        for (int i = 0; i < 100 && !QFileInfo::exists(m_link); ++i)
            QThread::msleep(20);
        m_device = QFileInfo(m_link).canonicalFilePath();
        return !m_device.isEmpty();
    }
    ~SimProcess()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            if (!m_process.waitForFinished(3000))
                m_process.kill();
            m_process.waitForFinished(1000);
        }
    }
    QString device() const { return m_device; }

private:
    QProcess m_process;
    QString m_link, m_device;
};

int openRaw(const QString &device)
{
    const int fd = ::open(device.toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
    if (fd < 0)
        return -1;
    termios tio{};
    tcgetattr(fd, &tio);
    cfmakeraw(&tio);
    cfsetspeed(&tio, B9600);
    tcsetattr(fd, TCSANOW, &tio);
    return fd;
}

// Raw floor: the clock runs from before the flush to the last reply byte.
bool rawOnce(int fd, const QByteArray &req, double *us)
{
    QElapsedTimer t;
    t.start();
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
    *us = t.nsecsElapsed() / 1000.0;
    return true;
}

bool busOnce(const QByteArray &req, double *us)
{
    QElapsedTimer t;
    t.start();
    const Reply r = Bus::instance().exchange(Exchange::atLeast(req, kReplyBytes, 3000));
    *us = t.nsecsElapsed() / 1000.0;
    return r.good();
}

bool openBus(const QString &device)
{
    qputenv("XW_COM1", device.toLocal8Bit());
    SerialPort &port = Bus::instance().port();
    port.setPortOpen(false);
    return port.setCommPort(1) && port.setSettings("9600,n,8,1") && port.setPortOpen(true);
}

#ifdef XW_HAVE_LIBMODBUS
struct Modbus {
    modbus_t *ctx = nullptr;
    explicit Modbus(const QString &device)
    {
        ctx = modbus_new_rtu(device.toLocal8Bit().constData(), 9600, 'N', 8, 1);
        if (ctx && modbus_connect(ctx) != 0) {
            modbus_free(ctx);
            ctx = nullptr;
        }
        if (ctx) {
            modbus_set_slave(ctx, 1);
            modbus_set_response_timeout(ctx, 3, 0);
        }
    }
    ~Modbus()
    {
        if (ctx) {
            modbus_close(ctx);
            modbus_free(ctx);
        }
    }
    bool once(double *us)
    {
        std::uint16_t regs[kRegisters];
        QElapsedTimer t;
        t.start();
        const int n = modbus_read_registers(ctx, 0, kRegisters, regs);
        *us = t.nsecsElapsed() / 1000.0;
        return n == kRegisters;
    }
};
#endif

struct Usage {
    double cpu = 0;
    long wakeups = 0;
};

Usage threadUsage()
{
    rusage u{};
    getrusage(RUSAGE_THREAD, &u);
    return {u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6,
            u.ru_nvcsw};
}

void printLatency(const char *what, const Stats &ours, const Stats &peer, const char *peerName)
{
    std::printf("%-44s ours median %8.1f us p99 %8.1f us | %-9s median %8.1f us p99 %8.1f us | "
                "ratio median %.3f p99 %.3f (failed %d/%d)\n",
                what, ours.median(), ours.p99(), peerName, peer.median(), peer.p99(),
                peer.median() > 0 ? ours.median() / peer.median() : 0.0,
                peer.p99() > 0 ? ours.p99() / peer.p99() : 0.0, ours.failed, peer.failed);
}

// Interleaved rounds: each round runs a few exchanges of every method.
void latency(const QString &device, const char *label, int rounds, int perRound)
{
    const QByteArray req = readHoldingFrame(1, 0, kRegisters);
    Stats ours, raw;
#ifdef XW_HAVE_LIBMODBUS
    Stats lib;
    Modbus modbus(device);
    if (!modbus.ctx)
        std::fprintf(stderr, "bench: libmodbus cannot open %s\n", qPrintable(device));
#endif
    const int fd = openRaw(device);
    for (int round = 0; round < rounds; ++round) {
        double us = 0;
        // Our port is open only for its own turn: another reader of the same
        // pty would take the peers' replies.
        if (openBus(device)) {
            for (int i = 0; i < perRound; ++i)
                busOnce(req, &us) ? ours.us.push_back(us) : void(++ours.failed);
        }
        Bus::instance().port().setPortOpen(false);
#ifdef XW_HAVE_LIBMODBUS
        if (modbus.ctx) {
            for (int i = 0; i < perRound; ++i)
                modbus.once(&us) ? lib.us.push_back(us) : void(++lib.failed);
        }
#endif
        if (fd >= 0) {
            for (int i = 0; i < perRound; ++i)
                rawOnce(fd, req, &us) ? raw.us.push_back(us) : void(++raw.failed);
        }
    }
    if (fd >= 0)
        ::close(fd);
    const QByteArray what = QByteArray("exchange ") + label + " vs raw floor";
    printLatency(what.constData(), ours, raw, "raw");
#ifdef XW_HAVE_LIBMODBUS
    const QByteArray vsLib = QByteArray("exchange ") + label + " vs libmodbus";
    printLatency(vsLib.constData(), ours, lib, "libmodbus");
#else
    std::printf("exchange %s vs libmodbus: not measured (built without libmodbus)\n", label);
#endif
}

// CPU and wake-ups of one silent 2 s wait: the best of three (a busy machine
// only ever adds), wake-ups counted as the thread's voluntary sleeps.
template <typename Wait>
std::pair<double, long> quietest(Wait wait)
{
    double bestPct = 1e9;
    long bestWake = 0;
    for (int i = 0; i < 3; ++i) {
        const Usage a = threadUsage();
        QElapsedTimer wall;
        wall.start();
        wait();
        const Usage b = threadUsage();
        const double pct = 100.0 * (b.cpu - a.cpu) / (wall.nsecsElapsed() / 1e9);
        if (pct < bestPct) {
            bestPct = pct;
            bestWake = b.wakeups - a.wakeups;
        }
    }
    return {bestPct, bestWake};
}

void silentWait(const QString &device)
{
    const QByteArray silent = readHoldingFrame(99, 0, kRegisters);
    openBus(device);
    const auto ours = quietest([&] {
        Bus::instance().exchange(Exchange::exact(silent, kReplyBytes, 2000));
    });
    Bus::instance().port().setPortOpen(false);
#ifdef XW_HAVE_LIBMODBUS
    Modbus modbus(device);
    std::pair<double, long> lib{0, 0};
    if (modbus.ctx) {
        modbus_set_slave(modbus.ctx, 99);
        modbus_set_response_timeout(modbus.ctx, 2, 0);
        lib = quietest([&] {
            std::uint16_t regs[kRegisters];
            modbus_read_registers(modbus.ctx, 0, kRegisters, regs);
        });
    }
    std::printf("%-44s ours cpu %.4f %% of a core, %ld wake-ups | libmodbus cpu %.4f %%, %ld wake-ups | "
                "ratio %.2f; target < 0.1 %%: ratio to target %.3f\n",
                "silent 2 s wait", ours.first, ours.second, lib.first, lib.second,
                lib.first > 0 ? ours.first / lib.first : 0.0, ours.first / 0.1);
#else
    std::printf("%-44s ours cpu %.4f %% of a core, %ld wake-ups | libmodbus not measured | "
                "target < 0.1 %%: ratio to target %.3f\n",
                "silent 2 s wait", ours.first, ours.second, ours.first / 0.1);
#endif
}

// The longest gap between two turns of the event loop while `run` runs.
double longestStallMs(const std::function<void()> &run)
{
    QElapsedTimer clock;
    clock.start();
    qint64 last = clock.nsecsElapsed(), longest = 0;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    probe.setInterval(1);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    probe.start();
    run();
    probe.stop();
    return longest / 1e6;
}

void stalls(const QString &device)
{
    openBus(device);
    M1().modAddress = "1";
    M1().Voltage = 220;
    M1().Current = 5;
    auto *panel = new AcCollector(AcPanel::DQADE3);
    panel->Timer1->setInterval(200);
    panel->Timer1->setEnabled(true);
    const double polling = longestStallMs([] {
        QEventLoop loop;
        QTimer::singleShot(3000, &loop, &QEventLoop::quit);
        loop.exec();
    });
    int ticks = panel->LabTX->text().toInt();
    std::printf("%-44s longest %.2f ms over 3 s (%d good reads) | target 20 ms: ratio %.3f\n",
                "event-loop stall while an AC panel polls", polling, ticks, polling / 20.0);

    // A calibration command waiting on a silent module (16 s limit, scaled to 2 s).
    panel->Option1->click();
    M1().modAddress = "99";
    Bus::instance().setTimeScale(0.125);
    const double waiting = longestStallMs([panel] { panel->Comv_Click(); });
    Bus::instance().setTimeScale(1.0);
    std::printf("%-44s longest %.2f ms over a 2 s wait | target 20 ms: ratio %.3f\n",
                "event-loop stall during a calibration wait", waiting, waiting / 20.0);
    panel->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Bus::instance().port().setPortOpen(false);
}

void scan(const QString &device, const QList<int> &modules)
{
    openBus(device);
    Dialogs::install(std::make_shared<ScriptedDialogs>());
    frmComm::instance();
    M1().SearchFrom = "0";
    M1().SearchTo = "255";
    M1().UPProduct = 0;
    M1().BatterySearch = 0;
    QElapsedTimer t;
    t.start();
    frmSearching *w = frmSearching::start();
    if (!w) {
        std::printf("scan 0-255: the scan window did not start\n");
        return;
    }
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, [&] {
        if (!frmSearching::current())
            loop.quit();
    });
    check.start(20);
    loop.exec();
    const double secs = t.nsecsElapsed() / 1e9;
    // Physical minimum at 9600 baud (10 bits a byte on the module's side):
    // a silent address costs the 0.3 s limit from the write; an answering one
    // the request and its 21-byte reply on the line, but at least the timer's
    // 100 ms pace of the Part.
    const double byteS = 10.0 / 9600.0;
    const double answered = std::max(0.1, (8 + 21) * byteS);
    const double minimum = (256 - modules.size()) * 0.3 + modules.size() * answered;
    const int rows = frmComm::instance()->LV->topLevelItemCount();
    std::printf("%-44s %.2f s, %d modules listed | physical minimum %.2f s: ratio %.3f\n",
                "scan 0-255 at 9600 baud", secs, rows, minimum, secs / minimum);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    std::setvbuf(stdout, nullptr, _IOLBF, 0); // one line per figure, as it is measured
    QTemporaryDir dir;
    SimProcess fast, paced;
    if (!dir.isValid() || !fast.start(dir.path(), "fast", 0, {"1:QADE31:220:5"})
        || !paced.start(dir.path(), "paced", 9600, {"1:QADE31:220:5", "7:QAFI31:500:5", "200:QAFY34:220:5"})) {
        std::fprintf(stderr, "bench: cannot start the simulator\n");
        return 1;
    }
    // Names on the command line pick figures (unpaced, paced, silent, stalls,
    // scan); without any, every figure is measured.
    const QStringList args = app.arguments().mid(1);
    auto wanted = [&](const char *name) { return args.isEmpty() || args.contains(QLatin1String(name)); };
    std::printf("bench_exchange: every ratio is ours / peer (or target) from this run\n");
    if (wanted("unpaced"))
        latency(fast.device(), "unpaced", 30, 20);
    if (wanted("paced"))
        latency(paced.device(), "paced 9600", 8, 4);
    if (wanted("silent"))
        silentWait(fast.device());
    if (wanted("stalls"))
        stalls(fast.device());
    if (wanted("scan"))
        scan(paced.device(), {1, 7, 200});
    return 0;
}
