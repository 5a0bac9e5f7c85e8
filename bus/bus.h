#pragma once
// The bus owner: runs one exchange (request and at most one reply) at a time on
// the program's one serial port. An exchange requested while another runs is
// queued and goes on the wire only when the first has ended; its time limit
// counts from its own write. The caller waits with the event loop running, so the
// user interface stays live during long calibration waits.
#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <cstdint>
#include <memory>

#include "platform/serialport.h"

namespace xw {

// When the wait for the reply ends.
enum class CountTest {
    AtLeast,  // count >= expected
    MoreThan, // count > expected
    Exactly,  // count == expected (runs to the limit when more arrive)
};

// How the reply is judged once the wait is over.
enum class Judgement {
    Exact,     // exactly `expected` bytes
    AtLeastN,  // at least `expected` bytes
    NotEmpty2, // at least two bytes
    NotEmpty1, // at least one byte
    None,      // whatever came is used
};

enum class ReplyStatus {
    Good,
    Short,        // fewer bytes than the judgement needs (includes silence)
    WrongLength,  // more bytes than an exact judgement allows
    BadCrc,
    WrongAddress,
    WrongFunction,
    WrongCount,   // read reply whose byte count does not match the request
    Exception,    // Modbus exception reply (function | 0x80)
    PortClosed,   // the port is closed or missing: nothing was written
    WriteFailed,
    Cancelled,    // the owner went away before the reply was judged
};

// The fewest bytes that answer a command whose reply is dumped as it came
// (Exchange::notEmpty): the reply is good, the command answered, once they are
// there. Every such command states its own; there is no default.
enum class MinReply {
    OneByte,  // one byte or more: only silence is no answer
    TwoBytes, // two bytes or more
    Anything, // whatever came, nothing included, is the answer
};

struct Exchange {
    QByteArray request;          // complete frame, CRC included
    bool flush = true;           // empty the receive buffer before writing (always done; kept for the record)
    int expected = 0;            // N
    CountTest test = CountTest::AtLeast;
    int timeoutMs = 1000;        // T
    Judgement judgement = Judgement::AtLeastN;
    // For dumps whose length the module decides: once the count test holds,
    // keep collecting until the line is quiet, so a reply is never split.
    bool collectUntilQuiet = false;
    // For an address write the reply may come from the new address.
    int alternateAddress = -1;
    QObject *owner = nullptr;    // cancelled with cancelOwner()

    // Common shapes.
    static Exchange exact(const QByteArray &req, int n, int timeoutMs);
    static Exchange atLeast(const QByteArray &req, int n, int timeoutMs);
    // Awaits n bytes (collected whole); judged good once `minReply` came.
    static Exchange notEmpty(const QByteArray &req, int n, int timeoutMs, MinReply minReply);
};

struct Reply {
    QByteArray bytes;            // everything read, possibly empty
    ReplyStatus status = ReplyStatus::Short;
    bool good() const { return status == ReplyStatus::Good; }
    bool written = false;        // the request went on the wire
};

class Bus : public QObject {
    Q_OBJECT
public:
    static Bus &instance();
    explicit Bus(QObject *parent = nullptr);
    ~Bus() override;

    SerialPort &port() { return *m_port; }

    // Runs the exchange and returns when it is judged (or cancelled).
    Reply exchange(const Exchange &ex);

    // No exchange running or queued: a poll tick may start one.
    bool idle() const;
    // Drops the owner's queued exchanges and abandons its running one (the
    // running one still occupies the wire until its reply or limit, so a late
    // reply never reaches the next exchange). Later exchanges of that owner
    // return Cancelled at once until allowOwner() is called.
    void cancelOwner(QObject *owner);
    void allowOwner(QObject *owner);

    // The judgement of a reply (bytes in, status out); used by the engine.
    static ReplyStatus judge(const Exchange &ex, QByteArrayView reply);

    // Scales every time limit (tests of long limits); 1.0 in the program.
    // The guard after a failed exchange follows it (the failed limit, its
    // bounds and the hold of a line that never rests); only its 3.5
    // character times stay real.
    void setTimeScale(double scale) { m_timeScale = scale; }
    double timeScale() const { return m_timeScale; }

    // Bytes that arrived while no exchange awaited them (noise, late replies)
    // and were dropped, since this bus was created.
    qint64 droppedBytes() const { return m_dropped; }
    // Whether a guard after a failed exchange is running: the next request to
    // that module goes on the wire only when it has ended.
    bool guarding() const;
    // How long a reply to an exchange with limit `timeoutMs` is still awaited
    // after that exchange failed, at the port's current rate and time scale
    // (see Bus::guardMs in bus.cpp).
    int guardMs(int timeoutMs) const;
    // The interval of the look at the port (for serial drivers that stop
    // signalling received bytes) while a reply is awaited for longer than
    // two such intervals; a shorter wait is looked at when its limit falls due.
    static constexpr int kStallGuardMs = 1000;

signals:
    // Emitted once when the port disappears while open.
    void portLost(const QString &reason);
    // The port was opened (true) or closed, by a window or by its loss (false):
    // whatever shows the port's state follows this.
    void portOpenChanged(bool open);
    // Every request written and every reply read (for tracing tools and tests).
    void wrote(const QByteArray &bytes);

private:
    struct Job;
    void startNext();
    void onReadyRead();
    void onLimit();
    void onQuiet();
    void poll();
    void checkDone();
    void drop();
    void onPortClosed();
    void startGuard(const Exchange &failed);
    void onGuard();
    void pruneGuards();
    qint64 guardHoldMs(const Exchange &next) const;
    bool exceptionWaiting(const Exchange &ex) const;
    static bool countJudged(const Exchange &ex);
    static bool mayBeException(const Exchange &ex);
    void awaitRest(int count);
    int awaitedBytes(const Exchange &ex, int count) const;
    void finish(ReplyStatus forced = ReplyStatus::Good, bool forcedSet = false);
    int quietMs() const;
    int charTimesMs() const;
    int modbusFrameLength(const Exchange &ex) const;

    std::unique_ptr<SerialPort> m_port;
    QList<std::shared_ptr<Job>> m_queue;
    std::shared_ptr<Job> m_current;
    QTimer m_limitTimer, m_quietTimer, m_pollTimer, m_guardTimer;
    QList<QObject *> m_cancelled;
    double m_timeScale = 1.0;
    qint64 m_dropped = 0;
    // The last good reply came in pieces: the next wait has the port woken
    // at its count from the start (Bus::awaitRest).
    bool m_repliesInPieces = false;
    // One guard a module whose exchange failed: requests to it wait until
    // the guard ends, requests to other modules go on at once.
    struct Guard {
        int address = -1;          // the failed request's address byte
        int alternateAddress = -1; // and the other address it may answer from
        qint64 endMs = 0;          // on m_clock: when the guard ends
        qint64 latestEndMs = 0;    // on m_clock: the longest a line that never rests holds it
    };
    QList<Guard> m_guards;
    QElapsedTimer m_clock; // monotonic, started with the bus
};

} // namespace xw
