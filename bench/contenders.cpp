/*
 * Runs one read of kRegisters holding registers through each contender and reduces the timings to
 * figures per contender. PeerPorts owns the peers' ports: a raw termios descriptor driven by
 * rawOnce, a QtPortExchange that waits in the event loop, and a libmodbus context when built in;
 * our bus is reached through the Bus singleton once openBus has opened it. exchanges() wraps each
 * available contender in a Run, gives each three unmeasured reads, then runs rounds of timed
 * batches in rotating order, sampling CPU, context switches and wake-ups around each batch.
 * figuresOf turns each Run into medians and a 99th percentile, stored in the Section at the index
 * of its Contender value.
 */
#include "bench/contenders.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSerialPort>
#include <QTimer>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#ifdef XW_HAVE_LIBMODBUS
#include <modbus.h>
#endif

#include "bench/line.h"
#include "bench/measure.h"
#include "bus/bus.h"
#include "bus/frame.h"

namespace xw::bench {

const char *contenderName(Contender c)
{
    switch (c) {
    case Contender::Ours: return "ours";
    case Contender::Libmodbus: return "libmodbus";
    case Contender::Raw: return "raw";
    case Contender::QtPort: return "qt port";
    }
    return "?";
}

// The open port is reused only when it is already on the same device; otherwise it is closed, the
// device is put in XW_COM1 and comm port 1 is opened as "9600,n,8,1". False when any step fails.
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

namespace {

// Raw mode with VMIN and VTIME at zero makes read() return at once with whatever is buffered, so
// rawOnce waits in poll(), not in read(). Returns -1 when the device cannot be opened.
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

// Counts every return from poll(), timeouts included; exchanges() reads it before and after a
// batch to get the raw loop's wake-ups per exchange.
long g_rawPolls = 0; // the raw loop's returns from poll()

// Raw floor: flush, write the request, read until the whole reply is in.
bool rawOnce(int fd, const QByteArray &req)
{
    // Input is discarded first so that bytes left from an earlier exchange are not counted toward
    // this reply.
    tcflush(fd, TCIFLUSH);
    if (::write(fd, req.constData(), size_t(req.size())) != req.size())
        return false;
    char buf[512];
    int got = 0;
    // Chunks are added until the reply is complete: with kReplyBytes = 5 + 2 * 16 = 37, a reply
    // arriving as 20 and then 17 bytes takes two polls. A 3 s poll timeout, a poll error or an
    // empty read fails the exchange.
    while (got < kReplyBytes) {
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, 3000);
        ++g_rawPolls;
        if (ready <= 0)
            return false;
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0)
            return false;
        got += int(n);
    }
    return true;
}

} // namespace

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
        // The baud rate is set only when the port opened; has() reports this peer absent
        // otherwise.
        if (port.open(QIODevice::ReadWrite))
            port.setBaudRate(kBaud);
        limit.setSingleShot(true);
        limit.setTimerType(Qt::PreciseTimer);
        // The timeout only raises the flag; once() clears it before each start and its wait loop
        // ends on it.
        QObject::connect(&limit, &QTimer::timeout, [this] { timedOut = true; });
    }
    bool once(const QByteArray &req)
    {
        port.clear(QSerialPort::Input);
        const int fd = int(port.handle());
        // Written straight to the port's descriptor, so the request goes out within this call
        // instead of through QSerialPort's write buffer.
        if (::write(fd, req.constData(), size_t(req.size())) != req.size())
            return false;
        timedOut = false;
        limit.start(3000);
        // WaitForMoreEvents sleeps until some event arrives, so each turn here is one wait of the
        // event loop; it ends once 37 bytes are buffered or the 3000 ms limit fires.
        while (port.bytesAvailable() < kReplyBytes && !timedOut)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        limit.stop();
        // readAll also empties the buffer, leaving nothing for the next exchange besides what the
        // clear at its start removes.
        return port.readAll().size() >= kReplyBytes;
    }
};

struct Modbus {
#ifdef XW_HAVE_LIBMODBUS
    modbus_t *ctx = nullptr;
    explicit Modbus(const QString &device)
    {
        ctx = modbus_new_rtu(device.toLocal8Bit().constData(), kBaud, 'N', 8, 1);
        // A failed connect frees the context and leaves ctx null, which PeerPorts takes to mean
        // libmodbus is not available.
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
        // Room for 125 registers, the most one Modbus read may return; a read is good only when
        // exactly `registers` came back.
        std::uint16_t regs[125];
        modbus_set_slave(ctx, address);
        return modbus_read_registers(ctx, 0, registers, regs) == registers;
    }
#endif
};

PeerPorts::PeerPorts(const QString &device, const QString &qtDevice)
{
    // The raw descriptor and libmodbus both open `device`, so they share one simulator's pty; only
    // the bare QSerialPort needs `qtDevice`.
    m_raw = openRaw(device);
    if (!qtDevice.isEmpty())
        m_qt = std::make_unique<QtPortExchange>(qtDevice);
#ifdef XW_HAVE_LIBMODBUS
    m_modbus = std::make_unique<Modbus>(device);
    if (!m_modbus->ctx) {
        std::fprintf(stderr, "bench: libmodbus cannot open %s\n", qPrintable(device));
        m_modbus.reset();
    }
#endif
}

PeerPorts::~PeerPorts()
{
    if (m_raw >= 0)
        ::close(m_raw);
}

bool PeerPorts::has(Contender c) const
{
    switch (c) {
    // Ours is not a peer: exchanges() runs it through the Bus singleton instead.
    case Contender::Ours: return false;
    case Contender::Libmodbus: return bool(m_modbus);
    case Contender::Raw: return m_raw >= 0;
    case Contender::QtPort: return m_qt && m_qt->port.isOpen();
    }
    return false;
}

bool PeerPorts::exchange(Contender c, int address)
{
    switch (c) {
    case Contender::Ours:
        return false;
    case Contender::Libmodbus:
#ifdef XW_HAVE_LIBMODBUS
        return m_modbus && m_modbus->read(address, kRegisters);
#else
        return false;
#endif
    case Contender::Raw:
        // The request is built anew for each exchange: address, first register 0, kRegisters
        // registers.
        return m_raw >= 0 && rawOnce(m_raw, readHoldingFrame(std::uint8_t(address), 0, kRegisters));
    case Contender::QtPort:
        return m_qt && m_qt->once(readHoldingFrame(std::uint8_t(address), 0, kRegisters));
    }
    return false;
}

void PeerPorts::setModbusLimit(int ms)
{
#ifdef XW_HAVE_LIBMODBUS
    if (m_modbus)
        modbus_set_response_timeout(m_modbus->ctx, uint32_t(ms / 1000), uint32_t(ms % 1000 * 1000));
#else
    (void)ms;
#endif
}

namespace {

// One contender's measurement: wall times only for good exchanges, the other figures once per
// batch.
struct Run {
    Contender who;
    std::function<bool()> once;
    std::function<long()> wakeups; // running count; empty when not countable
    std::vector<double> wallUs;    // one per exchange
    std::vector<double> cpuUs, wakeupsPer, switchesPer; // one per batch
    int failed = 0;
};

// Batches with a failure carry NaN and are left out; when all do, the median of the empty rest is
// NaN.
double medianOfMeasured(const std::vector<double> &v)
{
    std::vector<double> measured;
    for (double x : v)
        if (!std::isnan(x))
            measured.push_back(x);
    return median(measured);
}

ExchangeFigures figuresOf(const Run &r)
{
    ExchangeFigures f;
    f.count = int(r.wallUs.size());
    f.failed = r.failed;
    // With no good exchange every figure stays NaN, and count is 0.
    if (!r.wallUs.empty()) {
        f.wallMedian = median(r.wallUs);
        f.wallP99 = percentile(r.wallUs, 0.99);
        f.cpu = medianOfMeasured(r.cpuUs);
        f.wakeups = medianOfMeasured(r.wakeupsPer);
        f.switches = medianOfMeasured(r.switchesPer);
    }
    return f;
}

} // namespace

Section exchanges(const QString &device, PeerPorts &peers, const char *label, int rounds, int batch)
{
    // Our bus reads address 1, the same address PeerPorts::exchange uses by default.
    const QByteArray req = readHoldingFrame(1, 0, kRegisters);
    std::vector<Run> all;
    if (openBus(device)) {
        // The lambda holds `req` by reference; `req` lives until the function returns, after the
        // last call.
        all.push_back({Contender::Ours, [&req] {
                           return Bus::instance()
                               .exchange(Exchange::atLeast(req, kReplyBytes, 3000))
                               .good();
                       }, eventLoopSleeps, {}, {}, {}, {}, 0});
    } else {
        std::fprintf(stderr, "bench: our port cannot open %s\n", qPrintable(device));
    }
    for (const Contender c : {Contender::Libmodbus, Contender::Raw, Contender::QtPort}) {
        if (!peers.has(c))
            continue;
        std::function<long()> wakeups;
        // Libmodbus gets no counter, so its wake-ups per batch are NaN.
        if (c == Contender::Raw)
            wakeups = [] { return g_rawPolls; };
        else if (c == Contender::QtPort)
            wakeups = eventLoopSleeps;
        all.push_back({c, [&peers, c] { return peers.exchange(c); }, wakeups, {}, {}, {}, {}, 0});
    }

    // Three exchanges each before any timing, so first opens and cold caches stay out of the
    // figures.
    for (Run &r : all) // warm-up, not counted
        for (int i = 0; i < 3; ++i)
            r.once();
    const size_t n = all.size();
    for (int round = 0; round < rounds; ++round) {
        for (size_t k = 0; k < n; ++k) {
            // The starting contender shifts by one each round: with four Runs, round 0 goes
            // 0,1,2,3 and round 1 goes 1,2,3,0.
            Run &r = all[(k + size_t(round)) % n];
            const double cpu0 = cpuSeconds();
            const long switches0 = voluntarySwitches();
            const long wakeups0 = r.wakeups ? r.wakeups() : 0;
            int good = 0;
            for (int i = 0; i < batch; ++i) {
                QElapsedTimer t;
                t.start();
                const bool ok = r.once();
                const double us = double(t.nsecsElapsed()) / 1000.0;
                if (ok) {
                    r.wallUs.push_back(us);
                    ++good;
                } else {
                    ++r.failed;
                }
            }
            // A batch's CPU, switches and wake-ups are kept only when all its exchanges were good;
            // otherwise NaN, so a timed-out wait cannot skew the per-exchange figures.
            const bool whole = good == batch;
            r.cpuUs.push_back(whole ? (cpuSeconds() - cpu0) * 1e6 / batch : NAN);
            r.switchesPer.push_back(whole ? double(voluntarySwitches() - switches0) / batch : NAN);
            r.wakeupsPer.push_back(whole && r.wakeups ? double(r.wakeups() - wakeups0) / batch : NAN);
        }
    }
    Section s;
    for (const Run &r : all) {
        const ExchangeFigures f = figuresOf(r);
        std::printf("exchange %-12s %-10s median %9.1f us  p99 %9.1f us  cpu %7.2f us  "
                    "wake-ups %6.2f  switches %6.2f  (%d good, %d failed)\n",
                    label, contenderName(r.who), f.wallMedian, f.wallP99, f.cpu, f.wakeups,
                    f.switches, f.count, f.failed);
        // Contenders that did not run keep the default, all-NaN figures in their slot.
        s.figures[size_t(r.who)] = f;
    }
    return s;
}

} // namespace xw::bench
