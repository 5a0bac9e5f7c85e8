#include "bus/bus.h"

#include <QCoreApplication>
#include <algorithm>
#include <QEventLoop>

#include "bus/crc16.h"
#include "bus/frame.h"

namespace xw {

struct Bus::Job {
    Exchange ex;
    Reply reply;
    bool done = false;      // judged: the caller may return
    bool abandoned = false; // the owner went away; the job still holds the wire
    bool atLimit = false;   // the limit ended the wait: the reply may still be arriving
    int quietCount = -1;    // receive count when the quiet timer was last started
    bool inPieces = false;  // part of the reply came before its count was met
};

Exchange Exchange::exact(const QByteArray &req, int n, int timeoutMs)
{
    Exchange e;
    e.request = req;
    e.expected = n;
    e.timeoutMs = timeoutMs;
    e.judgement = Judgement::Exact;
    return e;
}

Exchange Exchange::atLeast(const QByteArray &req, int n, int timeoutMs)
{
    Exchange e = exact(req, n, timeoutMs);
    e.judgement = Judgement::AtLeastN;
    return e;
}

Exchange Exchange::notEmpty(const QByteArray &req, int n, int timeoutMs, MinReply minReply)
{
    Exchange e = exact(req, n, timeoutMs);
    switch (minReply) {
    case MinReply::OneByte: e.judgement = Judgement::NotEmpty1; break;
    case MinReply::TwoBytes: e.judgement = Judgement::NotEmpty2; break;
    case MinReply::Anything: e.judgement = Judgement::None; break;
    }
    e.collectUntilQuiet = true;
    return e;
}

Bus &Bus::instance()
{
    static Bus *bus = new Bus; // lives for the whole run
    return *bus;
}

Bus::Bus(QObject *parent) : QObject(parent), m_port(std::make_unique<SerialPort>())
{
    m_clock.start();
    m_limitTimer.setSingleShot(true);
    m_limitTimer.setTimerType(Qt::PreciseTimer);
    m_quietTimer.setSingleShot(true);
    m_quietTimer.setTimerType(Qt::PreciseTimer);
    m_guardTimer.setSingleShot(true);
    // A coarse timer may fire a little early, which would cost a second wake-up.
    m_guardTimer.setTimerType(Qt::PreciseTimer);
    // The wait is driven by the port's data signal. Some serial drivers (Qt
    // 6.4 on Linux) now and then stop signalling received bytes until the port
    // is looked at; a look once a second while a reply is awaited covers that
    // (it asks the driver how many bytes wait, and reads only when some do).
    m_pollTimer.setInterval(kStallGuardMs);
    m_pollTimer.setTimerType(Qt::CoarseTimer);
    connect(&m_limitTimer, &QTimer::timeout, this, &Bus::onLimit);
    connect(&m_quietTimer, &QTimer::timeout, this, &Bus::onQuiet);
    connect(&m_pollTimer, &QTimer::timeout, this, &Bus::poll);
    connect(&m_guardTimer, &QTimer::timeout, this, &Bus::onGuard);
    connect(m_port.get(), &SerialPort::readyRead, this, &Bus::onReadyRead);
    connect(m_port.get(), &SerialPort::closed, this, [this] {
        onPortClosed();
        emit portOpenChanged(false);
    });
    connect(m_port.get(), &SerialPort::opened, this, [this] { emit portOpenChanged(true); });
    connect(m_port.get(), &SerialPort::lost, this, [this](const QString &reason) {
        onPortClosed();
        emit portOpenChanged(false);
        emit portLost(reason);
    });
}

Bus::~Bus() = default;

// The port closed (by the user, at exit, or lost): the exchange on the wire
// and every queued one end at once; nothing more can come.
void Bus::onPortClosed()
{
    m_guards.clear();
    m_guardTimer.stop();
    if (m_current)
        finish(ReplyStatus::PortClosed, true);
    else
        startNext(); // queued exchanges fail at once
}

bool Bus::idle() const
{
    return !m_current && m_queue.isEmpty();
}

void Bus::cancelOwner(QObject *owner)
{
    if (!owner)
        return;
    if (!m_cancelled.contains(owner))
        m_cancelled.append(owner);
    for (auto it = m_queue.begin(); it != m_queue.end();) {
        if ((*it)->ex.owner == owner) {
            (*it)->reply.status = ReplyStatus::Cancelled;
            (*it)->done = true;
            it = m_queue.erase(it);
        } else {
            ++it;
        }
    }
    if (m_current && m_current->ex.owner == owner && !m_current->done) {
        m_current->abandoned = true;
        m_current->reply.status = ReplyStatus::Cancelled;
        m_current->done = true;
    }
}

void Bus::allowOwner(QObject *owner)
{
    m_cancelled.removeAll(owner);
}

Reply Bus::exchange(const Exchange &ex)
{
    if (ex.owner && m_cancelled.contains(ex.owner))
        return Reply{QByteArray(), ReplyStatus::Cancelled, false};
    if (!m_port->portOpen())
        return Reply{QByteArray(), ReplyStatus::PortClosed, false};

    auto job = std::make_shared<Job>();
    job->ex = ex;
    m_queue.append(job);
    if (!m_current)
        startNext();
    // The caller waits here with the event loop running. Every way a job ends
    // (reply, limit, cancel, lost port) is an event handled on this thread, so
    // one pass of the loop returns after it and the flag is seen; nothing has
    // to wake the loop, which saves a wake-up and a pass for every exchange.
    while (!job->done)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return job->reply;
}

// 3.5 character times at the port's rate (11 bits a character).
int Bus::charTimesMs() const
{
    return int(3.5 * 11 * 1000 / qMax(1, m_port->baudRate())) + 1;
}

int Bus::quietMs() const
{
    // Never less than 20 ms: USB serial adapters hand bytes over in chunks up
    // to their latency timer (16 ms by default) apart.
    return qMax(20, charTimesMs());
}

// The guard after an exchange that ended without a good reply, or whose wait
// its limit ended (a reply cut by its limit is still arriving). A module that
// answers after the limit would otherwise have its reply taken for the next
// request's (same shape, so every check passes). As in libmodbus's error
// recovery, a reply that comes up to one whole limit late is awaited and
// dropped: the next request to that module waits until
//     max(3.5 character times, the failed limit, at least 200 ms, at most 1 s)
// have passed since the failure and the line has been quiet for 3.5 character
// times, and whatever arrives meanwhile is dropped. The limit and its bounds
// are on the bus's time scale, like every limit; the character times are the
// line's own. A request to another address does not wait, so a scan keeps
// its pace; the guard of the failed module stays meanwhile. That is safe for
// Modbus replies, whose address is checked: a late one cannot pass as another
// module's reply (a reply in the modules' own 0xCE format, or one that is
// only shown, is not checked). A line that never rests holds that module at
// most kGuardMaxMs longer (also on the time scale); the flush before the
// request then drops what waits.
namespace {
constexpr int kGuardMinMs = 200;
constexpr int kGuardLimitMaxMs = 1000;
constexpr int kGuardMaxMs = 2000;
} // namespace

int Bus::guardMs(int timeoutMs) const
{
    return qMax(charTimesMs(), int(qBound(kGuardMinMs, timeoutMs, kGuardLimitMaxMs) * m_timeScale));
}

void Bus::startGuard(const Exchange &failed)
{
    const int address = failed.request.isEmpty() ? -1 : std::uint8_t(failed.request.at(0));
    m_guards.removeIf([address](const Guard &g) { return g.address == address; });
    const qint64 now = m_clock.elapsed();
    const qint64 end = now + guardMs(failed.timeoutMs);
    m_guards.append(Guard{address, failed.alternateAddress, end, end + qint64(kGuardMaxMs * m_timeScale)});
}

void Bus::pruneGuards()
{
    const qint64 now = m_clock.elapsed();
    m_guards.removeIf([now](const Guard &g) { return g.endMs <= now; });
}

bool Bus::guarding() const
{
    const qint64 now = m_clock.elapsed();
    return std::any_of(m_guards.cbegin(), m_guards.cend(), [now](const Guard &g) { return g.endMs > now; });
}

// How long `next` must still wait for the guards of the modules it may reach.
qint64 Bus::guardHoldMs(const Exchange &next) const
{
    const qint64 now = m_clock.elapsed();
    const int a = next.request.isEmpty() ? -1 : std::uint8_t(next.request.at(0));
    qint64 hold = 0;
    for (const Guard &g : m_guards) {
        const bool reaches = a < 0 || g.address < 0 || a == g.address || a == g.alternateAddress
            || next.alternateAddress == g.address;
        if (reaches)
            hold = qMax(hold, g.endMs - now);
    }
    return hold;
}

void Bus::drop()
{
    const qint64 n = m_port->input().size();
    if (n <= 0)
        return;
    m_dropped += n;
    // The serial driver may stop signalling while noise keeps coming: look at
    // the port now and then until the line rests.
    if (!m_current && !m_pollTimer.isActive())
        m_pollTimer.start();
    if (!m_guards.isEmpty()) {
        // The line is not quiet yet: every running guard lasts at least until
        // it has been quiet for 3.5 character times. A guard that has ended
        // stays ended.
        pruneGuards();
        const qint64 quietEnd = m_clock.elapsed() + quietMs();
        for (Guard &g : m_guards)
            g.endMs = qMin(g.latestEndMs, qMax(g.endMs, quietEnd));
    }
}

void Bus::onGuard()
{
    drop();
    startNext();
}

void Bus::startNext()
{
    while (!m_current && !m_queue.isEmpty()) {
        if (!m_guards.isEmpty()) {
            pruneGuards();
            const qint64 hold = guardHoldMs(m_queue.first()->ex);
            if (hold > 0 && m_port->portOpen()) {
                m_guardTimer.start(int(hold)); // onGuard() starts it
                return;
            }
        }
        m_guardTimer.stop();
        auto job = m_queue.takeFirst();
        if (!m_port->portOpen()) {
            job->reply.status = ReplyStatus::PortClosed;
            job->done = true;
            continue;
        }
        // The PC is the only master: whatever waits now cannot be this reply.
        m_port->flushInput();
        if (!m_port->output(job->ex.request)) {
            job->reply.status = m_port->portOpen() ? ReplyStatus::WriteFailed : ReplyStatus::PortClosed;
            job->done = true;
            continue;
        }
        job->reply.written = true;
        emit wrote(job->ex.request);
        m_current = job;
        const int limitMs = qMax(0, int(job->ex.timeoutMs * m_timeScale));
        m_limitTimer.start(limitMs);
        // A wait that may last longer than two looks is looked at once a
        // second; a shorter one is looked at when its limit falls due
        // (onLimit), which saves a wake-up. The look runs on across
        // back-to-back exchanges (it stops at its first look with the bus
        // idle), so a busy poll does not restart a timer for every exchange.
        if (limitMs > 2 * kStallGuardMs && !m_pollTimer.isActive())
            m_pollTimer.start();
        checkDone();
    }
}

void Bus::onReadyRead()
{
    // Bytes that no exchange awaits (noise, a chattering module, a late
    // reply) are dropped as they come, so they never pile up in memory.
    if (m_current)
        checkDone();
    else
        drop();
}

void Bus::poll()
{
    if (m_current && m_limitTimer.remainingTime() <= kStallGuardMs)
        return; // the limit's own look comes first
    const qint64 droppedBefore = m_dropped;
    m_port->pump();
    if (m_current) {
        checkDone();
        return;
    }
    // Between exchanges the look runs only while noise keeps coming: once the
    // line has rested for a look, the program sleeps until the next request.
    drop();
    if (m_dropped == droppedBefore)
        m_pollTimer.stop();
}

void Bus::checkDone()
{
    if (!m_current)
        return;
    const Exchange &ex = m_current->ex;
    const int count = m_port->inBufferCount();
    bool met = false;
    switch (ex.test) {
    case CountTest::AtLeast: met = count >= ex.expected; break;
    case CountTest::MoreThan: met = count > ex.expected; break;
    case CountTest::Exactly: met = count == ex.expected; break;
    }
    if (!met) {
        // A complete exception reply (five bytes) ends the wait at once.
        if (count >= 5 && exceptionWaiting(ex))
            finish();
        else
            awaitRest(count);
        return;
    }
    // A checked Modbus reply is awaited whole: a count test that names less than
    // the frame (a write answer counted as 6 bytes) waits for the CRC as well.
    if (ex.judgement == Judgement::AtLeastN) {
        const int frame = modbusFrameLength(ex);
        if (count < frame) {
            awaitRest(count);
            return;
        }
    }
    if (ex.collectUntilQuiet) {
        m_port->awaitBytes(1); // every byte restarts the quiet period
        // Restart the quiet timer on every new byte (not on every look at the
        // port, which would keep it from ever firing); finish when the line rests.
        if (count != m_current->quietCount || !m_quietTimer.isActive()) {
            m_current->quietCount = count;
            m_quietTimer.start(quietMs());
        }
        return;
    }
    finish();
}

// The running wait's count is not met with `count` bytes in: the port is to
// wake the program only once the bytes still awaited are there, not at every
// byte. On a line whose replies come in pieces (paced by its rate) this is
// set before the first byte; where the last good reply came in one piece (a
// fast line) it is set only once a reply has started to come in pieces, so
// that such a line costs no change of the port at all.
void Bus::awaitRest(int count)
{
    if (count > 0)
        m_current->inPieces = true;
    if (count > 0 || m_repliesInPieces)
        m_port->awaitBytes(awaitedBytes(m_current->ex, count));
}

// The bytes the running wait still awaits before its count test can hold,
// when it ends on a count. A wait that a Modbus exception reply (five bytes)
// may end is woken at five bytes first. Waits that end otherwise are woken
// by every byte: a dump collected until the line rests, a judgement that
// takes whatever came, an exact count already passed.
int Bus::awaitedBytes(const Exchange &ex, int count) const
{
    if (ex.collectUntilQuiet || !countJudged(ex))
        return 1;
    if (ex.test == CountTest::Exactly && count > ex.expected)
        return 1;
    int need = ex.test == CountTest::MoreThan ? ex.expected + 1 : ex.expected;
    if (ex.judgement == Judgement::AtLeastN)
        need = qMax(need, modbusFrameLength(ex)); // a checked reply is awaited whole
    if (count < 5 && need > 5 && mayBeException(ex))
        need = 5;
    return qMax(1, need - count);
}

void Bus::onQuiet()
{
    if (m_current)
        finish();
}

void Bus::onLimit()
{
    // The limit's own look at the driver first: a reply that the driver holds
    // without having signalled it still counts. The look may end the
    // exchange itself (and start the next one).
    const auto job = m_current;
    if (!job)
        return;
    m_port->pump();
    if (m_current == job) {
        job->atLimit = true;
        finish();
    }
}

void Bus::finish(ReplyStatus forced, bool forcedSet)
{
    auto job = m_current;
    m_current.reset();
    m_limitTimer.stop();
    m_quietTimer.stop();
    const QByteArray bytes = m_port->input();
    const ReplyStatus status = forcedSet ? forced : judge(job->ex, bytes);
    // A reply that came whole tells how the line delivers its replies.
    if (status == ReplyStatus::Good && !job->atLimit && !bytes.isEmpty())
        m_repliesInPieces = job->inPieces;
    // A failed exchange starts the guard, and so does a wait that its limit
    // ended, whatever the verdict: a judgement that takes a partial reply (or
    // none) calls a reply cut by its limit good, and its rest is still on its
    // way. A complete exception reply is the module's whole answer: nothing
    // late follows.
    if ((status != ReplyStatus::Good || job->atLimit) && status != ReplyStatus::Exception
        && m_port->portOpen())
        startGuard(job->ex);
    if (!job->abandoned) {
        job->reply.bytes = bytes;
        job->reply.status = status;
        job->done = true;
    }
    // The wait has ended: the port wakes the program at every byte again, so
    // noise between exchanges is drained as it comes.
    m_port->awaitBytes(1);
    startNext();
}

namespace {

bool isModbusFunction(std::uint8_t fn)
{
    return fn == FnReadHolding || fn == FnWriteSingle || fn == FnWriteCoils || fn == FnWriteMultiple;
}

} // namespace

bool Bus::countJudged(const Exchange &ex)
{
    return ex.judgement == Judgement::Exact || ex.judgement == Judgement::AtLeastN;
}

bool Bus::mayBeException(const Exchange &ex)
{
    const QByteArray &q = ex.request;
    return countJudged(ex) && q.size() >= 2 && isModbusFunction(std::uint8_t(q.at(1)));
}

bool Bus::exceptionWaiting(const Exchange &ex) const
{
    if (!mayBeException(ex))
        return false;
    char head[5];
    return m_port->peek(head, 5) == 5 && judge(ex, QByteArrayView(head, 5)) == ReplyStatus::Exception;
}

int Bus::modbusFrameLength(const Exchange &ex) const
{
    const QByteArray &q = ex.request;
    if (q.size() < 6)
        return 0;
    const std::uint8_t fn = std::uint8_t(q.at(1));
    int length = 0;
    if (fn == FnReadHolding)
        length = 5 + 2 * (std::uint8_t(q.at(4)) << 8 | std::uint8_t(q.at(5)));
    else if (fn == FnWriteSingle || fn == FnWriteCoils || fn == FnWriteMultiple)
        length = 8;
    else
        return 0;
    // An exception answer is five bytes long.
    char head[2];
    if (m_port->peek(head, 2) == 2 && std::uint8_t(head[1]) == (fn | 0x80))
        return 5;
    return length;
}

ReplyStatus Bus::judge(const Exchange &ex, QByteArrayView r)
{
    const int n = r.size();
    switch (ex.judgement) {
    case Judgement::NotEmpty2: return n >= 2 ? ReplyStatus::Good : ReplyStatus::Short;
    case Judgement::NotEmpty1: return n >= 1 ? ReplyStatus::Good : ReplyStatus::Short;
    case Judgement::None: return ReplyStatus::Good;
    case Judgement::Exact:
    case Judgement::AtLeastN: break;
    }
    const QByteArray &q = ex.request;
    const std::uint8_t fn = q.size() > 1 ? std::uint8_t(q.at(1)) : 0;
    const bool modbus = q.size() > 1 && isModbusFunction(fn);
    const auto addressOk = [&](std::uint8_t a) {
        return a == std::uint8_t(q.at(0))
            || (ex.alternateAddress >= 0 && a == std::uint8_t(ex.alternateAddress));
    };
    // A Modbus exception reply is a failure whatever its length.
    if (modbus && n >= 5 && std::uint8_t(r.at(1)) == (fn | 0x80) && addressOk(std::uint8_t(r.at(0)))
        && crcValid(QByteArrayView(r).first(5)))
        return ReplyStatus::Exception;
    if (n < ex.expected)
        return ReplyStatus::Short;
    if (ex.judgement == Judgement::Exact && n > ex.expected)
        return ReplyStatus::WrongLength;
    if (!modbus)
        return ReplyStatus::Good; // 0xCE and other formats are the modules' own
    if (n < 2)
        return ReplyStatus::Short; // no address and function to check
    if (!addressOk(std::uint8_t(r.at(0))))
        return ReplyStatus::WrongAddress;
    if (std::uint8_t(r.at(1)) != fn)
        return ReplyStatus::WrongFunction;
    int frameLength = 8;
    if (fn == FnReadHolding) {
        const int registers = q.size() >= 6 ? (std::uint8_t(q.at(4)) << 8 | std::uint8_t(q.at(5))) : 0;
        if (n < 3 || std::uint8_t(r.at(2)) != (registers * 2 & 0xFF))
            return ReplyStatus::WrongCount;
        frameLength = 5 + registers * 2;
    }
    if (n < frameLength)
        return ReplyStatus::Short;
    if (!crcValid(QByteArrayView(r).first(frameLength)))
        return ReplyStatus::BadCrc;
    return ReplyStatus::Good;
}

} // namespace xw
