/*
 * Simulates modules on one serial line through a pseudo-terminal. start() opens the master/slave
 * pair and a thread running run(). run() sends queued reply bytes at the configured baud and cuts
 * incoming bytes into frames, by known length or by a quiet gap. It hands each frame to
 * handleFrame, which logs it, applies a queued or standing fault, and builds the reply. The reply
 * comes from answerOf or from the module's 0xCE handler, and queueOut queues it. Modules, log,
 * faults and the output queue are shared with the caller's thread under m_mutex. catchUp lets log
 * readers wait until run() has framed every byte the client wrote.
 */
#include "sim/simulator.h"
#include "sim/metersim.h"

#include "bus/crc16.h"
#include "bus/frame.h"

#include <QMutexLocker>
#include <QSet>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <deque>

#ifndef _WIN32
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>
#endif

namespace xw::sim {

namespace {

// The two identity blocks. setIdentity fills both alike, and a write to either base register moves
// the module.
constexpr int kIdentityBases[2] = {80, 240};
constexpr qint64 kQuietUs = 5000;      // end of a frame whose length is not known
// The lower bound of the quiet gap. At 9600 baud, 35e6 / 9600 gives about 3646 µs, which stays. At
// 19200 baud it gives 1823 µs, which is raised to 3000.
constexpr qint64 kMinQuietUs = 3000;
constexpr qint64 kIdleWaitUs = 50000;  // wake-ups come through the pipe anyway

qint64 monotonicUs()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

// Big-endian 16-bit read at i. Callers check the request size before calling it.
std::uint16_t be16(const QByteArray &b, int i)
{
    return std::uint16_t(std::uint8_t(b.at(i)) << 8 | std::uint8_t(b.at(i + 1)));
}

void put16(QByteArray &b, std::uint16_t v)
{
    b.append(char(v >> 8));
    b.append(char(v & 0xFF));
}

// For example, function 0x10 with code 2 gives the bytes address, 0x90, 0x02, followed by the CRC.
QByteArray exceptionReply(int address, std::uint8_t function, int code)
{
    QByteArray r;
    r.append(char(address));
    r.append(char(function | 0x80));
    r.append(char(code));
    appendCrc(r);
    return r;
}

bool isIdentityAddressRegister(int reg)
{
    return reg == kIdentityBases[0] || reg == kIdentityBases[1];
}

} // namespace

// regs is sparse, so an unset register reads 0. coils holds the numbers of the coils that are on.
// ce and rawCe decide the 0xCE answer, and guard may refuse register writes.
struct Simulator::Module {
    QHash<int, std::uint16_t> regs;
    QSet<int> coils;
    CeHandler ce;
    bool rawCe = false;
    WriteGuard guard;
};

// out has one entry per byte, each with its own due time. Pacing and delayed replies therefore
// need no other timer.
struct Simulator::Io {
    int slave = -1;             // our own slave descriptor: no hang-up while no client is attached
    int wake[2] = {-1, -1};     // wakes the serving thread (new output, stop)
    struct OutByte {
        qint64 dueUs;           // on the simulator's clock
        char byte;
    };
    std::deque<OutByte> out;    // bytes waiting for the line; guarded by m_mutex
};

Simulator::Simulator() : m_io(std::make_unique<Io>()) {}

Simulator::~Simulator()
{
    stop();
}

// The clock of every due time and log time. start() moves m_startUs and rebases the queued bytes
// to match.
qint64 Simulator::nowUs() const
{
    return monotonicUs() - m_startUs;
}

void Simulator::setBaud(int baud)
{
    // A negative rate becomes 0, which turns off byte pacing and uses the fixed gap kQuietUs.
    m_baud.store(std::max(0, baud));
}

// ---------------------------------------------------------------- modules

std::shared_ptr<Simulator::Module> Simulator::moduleFor(int address)
{
    // operator[] inserts a null pointer for a new address, and a fresh module replaces it, so
    // every setter creates the module it names. Callers hold m_mutex.
    auto &m = m_modules[address];
    if (!m)
        m = std::make_shared<Module>();
    return m;
}

void Simulator::addModule(int address)
{
    QMutexLocker lock(&m_mutex);
    moduleFor(address);
}

void Simulator::removeModule(int address)
{
    QMutexLocker lock(&m_mutex);
    m_modules.remove(address);
}

bool Simulator::hasModule(int address) const
{
    QMutexLocker lock(&m_mutex);
    return m_modules.contains(address);
}

void Simulator::setIdentity(int address, const QString &model, int voltageRange, int currentRange,
                            int baudCode, int parityCode, int version)
{
    // The model is cut to six Latin-1 bytes, padded with zero bytes, and packed two per register
    // with the first byte high. For example, "AB" gives 0x4142, 0, 0.
    QByteArray code = model.toLatin1().left(6);
    code.append(QByteArray(6 - code.size(), '\0'));
    QMutexLocker lock(&m_mutex);
    auto m = moduleFor(address);
    for (const int base : kIdentityBases) {
        m->regs[base + 0] = std::uint16_t(address);
        m->regs[base + 1] = std::uint16_t(baudCode);
        m->regs[base + 2] = std::uint16_t(parityCode);
        m->regs[base + 3] = std::uint16_t(voltageRange);
        m->regs[base + 4] = std::uint16_t(currentRange);
        for (int i = 0; i < 3; ++i)
            m->regs[base + 5 + i] = std::uint16_t(std::uint8_t(code.at(2 * i)) << 8
                                                  | std::uint8_t(code.at(2 * i + 1)));
        m->regs[base + 8] = std::uint16_t(version);
    }
}

void Simulator::setRegister(int address, int reg, std::uint16_t value)
{
    QMutexLocker lock(&m_mutex);
    // Register numbers wrap to 16 bits: -1 is stored as 0xFFFF, and setRegisters past 0xFFFF
    // continues at 0.
    moduleFor(address)->regs[reg & 0xFFFF] = value;
}

void Simulator::setRegisters(int address, int start, const QList<std::uint16_t> &values)
{
    QMutexLocker lock(&m_mutex);
    auto m = moduleFor(address);
    for (int i = 0; i < values.size(); ++i)
        m->regs[(start + i) & 0xFFFF] = values.at(i);
}

std::uint16_t Simulator::reg(int address, int reg) const
{
    QMutexLocker lock(&m_mutex);
    const auto m = m_modules.value(address);
    // An unknown module and an unset register both read 0.
    return m ? m->regs.value(reg & 0xFFFF, 0) : 0;
}

bool Simulator::coil(int address, int coil) const
{
    QMutexLocker lock(&m_mutex);
    const auto m = m_modules.value(address);
    return m && m->coils.contains(coil);
}

// With rawCe the handler's reply goes out as returned. Otherwise a CRC is appended to a nonempty
// reply, in answerFor and in handleFrame.
void Simulator::setCeHandler(int address, CeHandler handler, bool rawCe)
{
    QMutexLocker lock(&m_mutex);
    auto m = moduleFor(address);
    m->ce = std::move(handler);
    m->rawCe = rawCe;
}

// The guard sees the current registers and each proposed register and value. Returning false
// refuses the write with exception 4.
void Simulator::setWriteGuard(int address, WriteGuard guard)
{
    QMutexLocker lock(&m_mutex);
    moduleFor(address)->guard = std::move(guard);
}

// ---------------------------------------------------------------- faults, log

void Simulator::pushFault(const Fault &fault)
{
    // Queued faults are used one per frame that reaches an existing module, in push order,
    // whatever its address. They take precedence over standing faults.
    QMutexLocker lock(&m_mutex);
    m_faults.append(fault);
}

// A standing fault applies to every frame for this address while no queued fault is pending.
// nullopt clears it.
void Simulator::setStandingFault(int address, std::optional<Fault> fault)
{
    QMutexLocker lock(&m_mutex);
    if (fault)
        m_standing.insert(address, *fault);
    else
        m_standing.remove(address);
}

// Unsolicited bytes join the same paced queue as replies, after whatever is already waiting.
void Simulator::injectBytes(const QByteArray &bytes)
{
    writeOut(bytes);
}

// Waits up to 10 s until run() has framed as many bytes as m_written() reports, so a log read
// right after a request includes that request. It returns at once when no counter is set or the
// simulator is not running.
void Simulator::catchUp() const
{
    if (!m_written || !m_running.load())
        return;
    const qint64 want = m_written();
    const qint64 deadline = monotonicUs() + 10'000'000;
    while (m_framed.load() < want && m_running.load() && monotonicUs() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

QList<LoggedRequest> Simulator::log() const
{
    catchUp();
    QMutexLocker lock(&m_mutex);
    return m_log;
}

QList<QByteArray> Simulator::requests() const
{
    catchUp();
    QMutexLocker lock(&m_mutex);
    QList<QByteArray> out;
    out.reserve(m_log.size());
    for (const auto &r : m_log)
        out.append(r.bytes);
    return out;
}

void Simulator::clearLog()
{
    QMutexLocker lock(&m_mutex);
    m_log.clear();
}

// Swaps the log out, so each entry is returned once.
QList<LoggedRequest> Simulator::takeLog()
{
    catchUp();
    QMutexLocker lock(&m_mutex);
    QList<LoggedRequest> out;
    out.swap(m_log);
    return out;
}

// Does not call catchUp. It polls every millisecond until the log holds n entries, rejected frames
// included, or the timeout passes.
bool Simulator::waitForRequests(int n, int timeoutMs) const
{
    const qint64 deadline = monotonicUs() + qint64(timeoutMs) * 1000;
    for (;;) {
        {
            QMutexLocker lock(&m_mutex);
            if (m_log.size() >= n)
                return true;
        }
        if (monotonicUs() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// ---------------------------------------------------------------- answers

QByteArray Simulator::answerOf(Module &m, int address, const QByteArray &req, bool apply,
                               int *newAddress)
{
    // Builds the reply without queuing it. With apply false nothing is stored. newAddress reports
    // a write to an identity base register. Callers hold m_mutex and pass at least four bytes.
    const std::uint8_t fn = std::uint8_t(req.at(1));
    QByteArray r;
    r.append(char(address));
    r.append(char(fn));

    // A write of the address register moves the module once it has answered
    // from the address the request was sent to.
    auto store = [&](int reg, std::uint16_t value) {
        if (!apply)
            return;
        m.regs[reg] = value;
        if (isIdentityAddressRegister(reg) && newAddress)
            *newAddress = value & 0xFF;
    };

    switch (fn) {
    case FnReadHolding: {
        if (req.size() < 8)
            return exceptionReply(address, fn, 3);
        // count must be 1..125, else code 3. start + count must stay within 0x10000, else code 2.
        // For example, start 0xFFF0 with count 0x11 reaches 0x10001 and gets code 2.
        const int start = be16(req, 2), count = be16(req, 4);
        if (count < 1 || count > 125)
            return exceptionReply(address, fn, 3);
        if (start + count > 0x10000)
            return exceptionReply(address, fn, 2);
        r.append(char(2 * count));
        for (int i = 0; i < count; ++i)
            put16(r, m.regs.value(start + i, 0));
        break;
    }
    case FnWriteSingle: {
        if (req.size() < 8)
            return exceptionReply(address, fn, 3);
        // The guard is asked first, so a refusal leaves the register unchanged.
        if (m.guard && !m.guard(m.regs, be16(req, 2), be16(req, 4)))
            return exceptionReply(address, fn, 4);
        store(be16(req, 2), be16(req, 4));
        // The reply echoes the first six request bytes, and the CRC is appended at the end.
        r = req.left(6);
        break;
    }
    case FnWriteMultiple: {
        if (req.size() < 9)
            return exceptionReply(address, fn, 3);
        const int start = be16(req, 2), count = be16(req, 4), bytes = std::uint8_t(req.at(6));
        // Byte 6 must equal 2 * count, and the frame must hold 9 + bytes bytes. For example, count
        // 2 needs byte 6 = 4 and at least 13 bytes.
        if (count < 1 || count > 123 || bytes != 2 * count || req.size() < 9 + bytes)
            return exceptionReply(address, fn, 3);
        if (start + count > 0x10000)
            return exceptionReply(address, fn, 2);
        // Every value is checked before any is stored, so a refused write changes nothing.
        for (int i = 0; m.guard && i < count; ++i) {
            if (!m.guard(m.regs, start + i, be16(req, 7 + 2 * i)))
                return exceptionReply(address, fn, 4);
        }
        for (int i = 0; i < count; ++i)
            store(start + i, be16(req, 7 + 2 * i));
        r = req.left(6);
        break;
    }
    case FnWriteCoils: {
        if (req.size() < 9)
            return exceptionReply(address, fn, 3);
        const int start = be16(req, 2), count = be16(req, 4), bytes = std::uint8_t(req.at(6));
        // Coils are packed eight to a byte, lowest coil in the low bit. For example, count 10
        // needs (10 + 7) / 8 = 2 data bytes, and coil start + 9 is bit 1 of the second byte.
        if (count < 1 || count > 1968 || bytes != (count + 7) / 8 || req.size() < 9 + bytes)
            return exceptionReply(address, fn, 3);
        if (start + count > 0x10000)
            return exceptionReply(address, fn, 2);
        if (apply) {
            for (int i = 0; i < count; ++i) {
                if (std::uint8_t(req.at(7 + i / 8)) >> (i % 8) & 1)
                    m.coils.insert(start + i);
                else
                    m.coils.remove(start + i);
            }
        }
        r = req.left(6);
        break;
    }
    default:
        // Any other function gets exception 1. The 0xCE frames never reach this point, because
        // both callers handle them first.
        return exceptionReply(address, fn, 1);
    }
    appendCrc(r);
    return r;
}

QByteArray Simulator::answerFor(const QByteArray &request)
{
    // Returns the reply handleFrame would build, but without logging or faults and without storing
    // any write. An empty result means that no module would answer.
    if (request.size() < 4 || !frameAccepted(request))
        return {};
    const int address = std::uint8_t(request.at(0));
    CeHandler ce;
    bool rawCe = false;
    {
        QMutexLocker lock(&m_mutex);
        const auto m = m_modules.value(address);
        if (!m)
            return {};
        if (std::uint8_t(request.at(1)) != FnCalibration)
            return answerOf(*m, address, request, false, nullptr);
        ce = m->ce;
        rawCe = m->rawCe;
    }
    // The handler runs without the lock: it may call back into the simulator.
    if (!ce)
        return request;
    QByteArray r = ce(request);
    if (!rawCe && !r.isEmpty())
        appendCrc(r);
    return r;
}

void Simulator::handleFrame(const QByteArray &frame)
{
    handleFrame(frame, nowUs());
}

void Simulator::handleFrame(const QByteArray &frame, qint64 atUs)
{
    std::shared_ptr<Module> m;
    Fault fault;
    CeHandler ce;
    bool rawCe = false;
    // -1 for an empty frame. The size check below returns before the address is used.
    const int address = frame.isEmpty() ? -1 : std::uint8_t(frame.at(0));
    {
        QMutexLocker lock(&m_mutex);
        // Every frame is logged, even one rejected below, with the time of its last byte.
        m_log.append({atUs, frame});
        // A frame with a bad CRC is ignored by every module, like one to an
        // address where no module is.
        if (frame.size() < 4 || !frameAccepted(frame))
            return;
        m = m_modules.value(address);
        if (!m)
            return;
        if (!m_faults.isEmpty())
            fault = m_faults.takeFirst();
        else if (const auto it = m_standing.constFind(address); it != m_standing.constEnd())
            fault = *it;
        ce = m->ce;
        rawCe = m->rawCe;
    }
    const std::uint8_t fn = std::uint8_t(frame.at(1));

    // A module that did not hear the request, or refused it, changes nothing.
    if (fault.kind == Fault::Silence)
        return;
    // An exception fault uses bytes as the code when positive, else 2, and is sent before anything
    // is built or stored.
    if (fault.kind == Fault::Exception) {
        writeOut(exceptionReply(address, fn, fault.bytes > 0 ? fault.bytes : 2));
        return;
    }

    QByteArray reply;
    // The 0xCE handler runs without the lock, as in answerFor.
    if (fn == FnCalibration) {
        if (ce) {
            reply = ce(frame);
            if (!rawCe && !reply.isEmpty())
                appendCrc(reply);
        } else {
            reply = frame;
        }
    } else {
        // The lock is taken again because answerOf writes registers and may move the module.
        QMutexLocker lock(&m_mutex);
        int newAddress = -1;
        reply = answerOf(*m, address, frame, true, &newAddress);
        // The reply is already built from the old address; later requests
        // find the module at its new one.
        if (newAddress >= 0 && newAddress != address && m_modules.value(address) == m) {
            m_modules.remove(address);
            m_modules.insert(newAddress, m);
            // Both identity blocks show the new address, though only one was written.
            for (const int base : kIdentityBases)
                m->regs[base] = std::uint16_t(newAddress);
        }
    }

    qint64 delayUs = 0;
    switch (fault.kind) {
    case Fault::Delay:
    case Fault::Late:
        // Delay and Late hold the whole reply back by delayMs. Bytes queued later come after it.
        delayUs = qint64(std::max(0, fault.delayMs)) * 1000;
        break;
    case Fault::Short:
        // Short keeps the first bytes bytes. A value of 0 leaves an empty reply, and nothing is
        // queued.
        reply = reply.left(std::max(0, fault.bytes));
        break;
    case Fault::Long:
        if (!reply.isEmpty())
            reply.append(QByteArray(std::max(0, fault.bytes), '\0'));
        break;
    case Fault::BadCrc:
        // Every bit of the last byte is inverted.
        if (!reply.isEmpty())
            reply[reply.size() - 1] = char(~std::uint8_t(reply.at(reply.size() - 1)));
        break;
    case Fault::WrongAddress:
        // Answers as address + 1 with a recomputed CRC. For address 255, char(256) puts 0 on the
        // line.
        if (reply.size() >= 3) {
            reply[0] = char(address + 1);
            reply.chop(2);
            appendCrc(reply);
        }
        break;
    case Fault::Raw:
        reply = fault.raw;
        break;
    case Fault::Split: {
        // The split point is clamped to the reply's length. queueOut skips an empty part.
        const qsizetype first = std::clamp<qsizetype>(fault.bytes, 0, reply.size());
        queueOut(reply.left(first), 0);
        queueOut(reply.mid(first), qint64(std::max(0, fault.delayMs)) * 1000);
        return;
    }
    default:
        break;
    }
    if (!reply.isEmpty())
        queueOut(reply, delayUs);
}

// Returns the expected length of the frame at buf's start. It is 8 for a read or single write, and
// 9 plus byte 6 for the multiple writes. It is 0 when more bytes are needed. It is -1 for other
// functions, 0xCE included, which are ended by the quiet gap.
int Simulator::frameLength(const QByteArray &buf) const
{
    if (buf.size() < 2)
        return 0;
    switch (std::uint8_t(buf.at(1))) {
    case FnReadHolding:
    case FnWriteSingle:
        return 8;
    case FnWriteCoils:
    case FnWriteMultiple:
        return buf.size() < 7 ? 0 : 9 + std::uint8_t(buf.at(6));
    default:
        return -1;
    }
}

void Simulator::writeOut(const QByteArray &bytes)
{
    queueOut(bytes, 0);
}

void Simulator::queueOut(const QByteArray &bytes, qint64 delayUs)
{
    if (bytes.isEmpty())
        return;
    {
        QMutexLocker lock(&m_mutex);
        const int baud = m_baud.load();
        // Each byte gets its own due time, one period apart; at 9600 baud that is 1e7 / 9600,
        // about 1042 µs. The first byte comes no earlier than one period after the last byte
        // already queued, so replies never overlap.
        const double periodUs = baud > 0 ? 1e7 / baud : 0.0;  // 10 bits a byte
        qint64 first = nowUs() + delayUs;
        if (!m_io->out.empty())
            first = std::max(first, m_io->out.back().dueUs + qint64(std::llround(periodUs)));
        for (int i = 0; i < bytes.size(); ++i)
            m_io->out.push_back({first + qint64(std::llround(i * periodUs)), bytes.at(i)});
    }
    // Wakes run() so it can recompute its sleep for the new bytes.
    wake();
}

// ---------------------------------------------------------------- the line

#ifdef _WIN32

bool Simulator::start()
{
    m_error = QStringLiteral("pseudo-terminals are not available on this system");
    return false;
}

void Simulator::stop() {}
void Simulator::run() {}
void Simulator::closeFds() {}
void Simulator::wake() {}

#else

void Simulator::wake()
{
    QMutexLocker lock(&m_mutex);
    if (m_io->wake[1] >= 0) {
        const char c = 1;
        // The pipe is non-blocking. If it is full the write is dropped, and the unread bytes
        // already wake the thread.
        [[maybe_unused]] const ssize_t n = ::write(m_io->wake[1], &c, 1);
    }
}

void Simulator::closeFds()
{
    QMutexLocker lock(&m_mutex);
    // The master first: a client on the slave side sees the hang-up.
    for (int *fd : {&m_master, &m_io->slave, &m_io->wake[0], &m_io->wake[1]}) {
        // Each descriptor is reset to -1, so a second call closes nothing again.
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
}

bool Simulator::start()
{
    // A second start() while running does nothing. m_framed restarts at 0, so catchUp counts from
    // this start.
    if (m_running.load())
        return true;
    m_framed = 0;
    // fail records the failing step with errno's text and closes whatever was opened so far.
    auto fail = [this](const QString &what) {
        m_error = QStringLiteral("%1: %2").arg(what, QString::fromLocal8Bit(strerror(errno)));
        closeFds();
        return false;
    };
    m_error.clear();
    // O_NOCTTY keeps the terminal from becoming the process's controlling terminal.
    m_master = posix_openpt(O_RDWR | O_NOCTTY);
    if (m_master < 0)
        return fail(QStringLiteral("posix_openpt"));
    if (grantpt(m_master) != 0)
        return fail(QStringLiteral("grantpt"));
    if (unlockpt(m_master) != 0)
        return fail(QStringLiteral("unlockpt"));
    const char *name = ptsname(m_master);
    if (!name)
        return fail(QStringLiteral("ptsname"));
    m_slavePath = QString::fromLocal8Bit(name);
    m_io->slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_io->slave < 0)
        return fail(QStringLiteral("open ") + m_slavePath);
    // Raw line: no byte is translated, echoed or taken as a control character.
    termios tio{};
    if (tcgetattr(m_io->slave, &tio) != 0)
        return fail(QStringLiteral("tcgetattr"));
    cfmakeraw(&tio);
    // With VMIN 1 and VTIME 0, a read on the slave returns as soon as one byte is there.
    tio.c_cc[VMIN] = 1;
    tio.c_cc[VTIME] = 0;
    if (tcsetattr(m_io->slave, TCSANOW, &tio) != 0)
        return fail(QStringLiteral("tcsetattr"));
    fcntl(m_master, F_SETFD, FD_CLOEXEC);
    // Non-blocking, so run() can read until the pty is empty and write only what fits.
    fcntl(m_master, F_SETFL, fcntl(m_master, F_GETFL) | O_NONBLOCK);
    if (pipe(m_io->wake) != 0)
        return fail(QStringLiteral("pipe"));
    for (const int fd : m_io->wake) {
        fcntl(fd, F_SETFD, FD_CLOEXEC);
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    }
    {
        QMutexLocker lock(&m_mutex);
        // Bytes queued before the start keep their order but go out now.
        const qint64 oldStart = m_startUs;
        m_startUs = monotonicUs();
        for (auto &o : m_io->out)
            o.dueUs = std::max<qint64>(0, o.dueUs + oldStart - m_startUs);
    }
    m_running.store(true);
    m_thread = std::thread([this] { run(); });
    return true;
}

void Simulator::stop()
{
    // m_running goes false before the wake, so the loop ends once ppoll returns. The thread is
    // joined before its descriptors are closed.
    if (m_thread.joinable()) {
        m_running.store(false);
        wake();
        m_thread.join();
    }
    m_running.store(false);
    closeFds();
    QMutexLocker lock(&m_mutex);
    // Bytes still unsent are dropped.
    m_io->out.clear();
}

void Simulator::run()
{
    // The descriptors are copied once. closeFds runs only after the thread has been joined.
    const int master = m_master;
    const int wakeFd = m_io->wake[0];
    QByteArray buf;                 // bytes received and not yet framed
    std::vector<qint64> arrived;    // arrival time of each byte of buf
    char chunk[4096];

    while (m_running.load()) {
        // 1. Put on the line whatever is due.
        bool blocked = false;
        bool outEmpty = true;
        qint64 nextDue = 0;
        {
            QByteArray due;
            const qint64 now = nowUs();
            {
                QMutexLocker lock(&m_mutex);
                for (const auto &o : m_io->out) {
                    // The queue is in due order, so the scan stops at the first byte that is not
                    // yet due.
                    if (o.dueUs > now)
                        break;
                    due.append(o.byte);
                }
            }
            if (!due.isEmpty()) {
                const ssize_t n = ::write(master, due.constData(), size_t(due.size()));
                qsizetype done = n > 0 ? n : 0;
                // EAGAIN, EWOULDBLOCK and EINTR keep the unwritten bytes queued. blocked then asks
                // ppoll for POLLOUT.
                if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
                    done = due.size();  // the line is gone; drop the bytes
                blocked = done < due.size();
                QMutexLocker lock(&m_mutex);
                m_io->out.erase(m_io->out.begin(), m_io->out.begin() + done);
            }
            QMutexLocker lock(&m_mutex);
            outEmpty = m_io->out.empty();
            if (!outEmpty)
                nextDue = m_io->out.front().dueUs;
        }

        // 2. Frame and answer the requests, one at a time: a module that still
        // has an answer to send takes no new request.
        const int baud = m_baud.load();
        // The gap is 3.5 bytes of 10 bits each, 35e6 / baud µs, at least kMinQuietUs.
        const qint64 quietUs = baud > 0 ? std::max(kMinQuietUs, qint64(35e6 / baud)) : kQuietUs;
        qint64 quietDeadline = -1;
        // Frames are cut only while no reply is waiting. A frame of known length is taken once
        // complete with a valid CRC. Otherwise, including a bad CRC, it is taken whole once the
        // line has been quiet for quietUs after its last byte.
        while (outEmpty && !buf.isEmpty()) {
            const int len = frameLength(buf);
            qsizetype take = 0;
            if (len > 0 && buf.size() >= len && crcValid(buf.left(len)))
                take = len;
            else if (nowUs() - arrived.back() >= quietUs)
                take = buf.size();  // whatever the line carried until it went quiet
            if (!take) {
                quietDeadline = arrived.back() + quietUs;
                break;
            }
            const QByteArray frame = buf.left(take);
            // The frame's time is the arrival time of its last byte.
            const qint64 at = arrived[size_t(take - 1)];
            buf.remove(0, take);
            arrived.erase(arrived.begin(), arrived.begin() + take);
            handleFrame(frame, at);
            // This is counted after handleFrame has logged the frame, which is what catchUp waits
            // for.
            m_framed += take;
            QMutexLocker lock(&m_mutex);
            outEmpty = m_io->out.empty();
            if (!outEmpty)
                nextDue = m_io->out.front().dueUs;
        }

        // 3. Sleep until the next byte is due, the line goes quiet, or
        // something arrives.
        qint64 waitUs = kIdleWaitUs;
        // Sleep until the next due byte, unless the write was blocked and POLLOUT will wake the
        // thread. Otherwise sleep until the quiet deadline, never longer than kIdleWaitUs.
        if (!outEmpty && !blocked)
            waitUs = nextDue - nowUs();
        else if (outEmpty && quietDeadline >= 0)
            waitUs = quietDeadline - nowUs();
        waitUs = std::clamp<qint64>(waitUs, 0, kIdleWaitUs);
        pollfd fds[2] = {{master, short(POLLIN | (blocked ? POLLOUT : 0)), 0},
                         {wakeFd, POLLIN, 0}};
        timespec ts{time_t(waitUs / 1000000), long(waitUs % 1000000) * 1000};
        const int r = ppoll(fds, 2, &ts, nullptr);
        if (r < 0) {
            // On any error other than a signal, back off 5 ms.
            if (errno != EINTR)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            continue;
        }
        if (fds[1].revents & POLLIN) {
            // The wake bytes only end the wait, so they are drained and discarded.
            while (::read(wakeFd, chunk, sizeof chunk) > 0) {
            }
        }
        bool got = false;
        if (fds[0].revents & POLLIN) {
            // Reads until the master is empty. All bytes of one read share one arrival time.
            for (;;) {
                const ssize_t n = ::read(master, chunk, sizeof chunk);
                if (n <= 0)
                    break;
                const qint64 at = nowUs();
                buf.append(chunk, n);
                arrived.insert(arrived.end(), size_t(n), at);
                got = true;
            }
        }
        // No slave open at all (cannot happen while we hold ours): do not spin.
        if (!got && (fds[0].revents & (POLLHUP | POLLERR)))
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

#endif

} // namespace xw::sim
