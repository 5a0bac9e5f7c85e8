#pragma once
// A module simulator: opens a pseudo-terminal pair and answers on it, from its
// own thread, as modules on an RS-485 bus would. Tests point a port at
// slavePath() (XW_COM<N>=<path>) and assert the exact bytes each request had.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

namespace xw::sim {

// What a module does with one request instead of the normal answer.
struct Fault {
    enum Kind {
        None,
        Silence,       // no answer at all
        Delay,         // normal answer after delayMs
        Short,         // only the first `bytes` bytes of the normal answer
        Long,          // the normal answer followed by `bytes` extra bytes (0x00)
        Late,          // the normal answer after delayMs (meant to exceed the limit)
        BadCrc,        // normal answer with its last byte changed (inverted)
        WrongAddress,  // normal answer from address + 1
        Exception,     // Modbus exception reply, code `bytes` (default 2)
        Raw,           // answer exactly `raw`, no CRC added
        Split,         // the normal answer in two parts: its first `bytes` bytes, the rest delayMs later
    };
    Kind kind = None;
    int delayMs = 0;
    int bytes = 0;
    QByteArray raw;

    static Fault silence() { return {Silence, 0, 0, {}}; }
    static Fault delay(int ms) { return {Delay, ms, 0, {}}; }
    static Fault shortReply(int n) { return {Short, 0, n, {}}; }
    static Fault longReply(int extra) { return {Long, 0, extra, {}}; }
    static Fault late(int ms) { return {Late, ms, 0, {}}; }
    static Fault badCrc() { return {BadCrc, 0, 0, {}}; }
    static Fault wrongAddress() { return {WrongAddress, 0, 0, {}}; }
    static Fault exception(int code = 2) { return {Exception, 0, code, {}}; }
    static Fault rawReply(const QByteArray &bytes) { return {Raw, 0, 0, bytes}; }
    static Fault split(int firstBytes, int pauseMs) { return {Split, pauseMs, firstBytes, {}}; }
};

struct LoggedRequest {
    qint64 atUs;        // microseconds since the simulator started, when the frame was complete
    QByteArray bytes;   // the frame as received, CRC included
};

// Framing: a request of function 3 or 6 is 8 bytes, of 15 or 16 seven bytes
// plus its byte count plus the CRC; any other frame (0xCE, unknown functions,
// a fixed-length frame whose CRC does not match) ends when the line has been
// quiet for 3.5 character times (5 ms without a baud rate); such a frame with
// a valid CRC over all its bytes (a request with a trailing cell the CRC
// covers) is answered as its function says. Every frame is logged; a module
// answers only a frame with a valid CRC sent to its address
// (0 is an ordinary address). Requests are answered one at a time: a module
// takes no new request until its answer (delayed or paced) is on the line.
// Writes are stored before the answer goes out; a write of the address
// register (80 or 240) moves the module after it has answered from its old
// address. Nothing here needs a Qt event loop.
class Simulator {
public:
    Simulator();
    ~Simulator();

    // Opens the pty and starts serving. False (and errorText()) on failure.
    bool start();
    void stop();           // hangs up: closes the master side
    QString slavePath() const { return m_slavePath; }
    QString errorText() const { return m_error; }

    // Byte pacing at a baud rate (10 bits a byte); 0 = answer in one write.
    void setBaud(int baud);

    // Modules on the bus. A module answers only requests to its address. The
    // setters below create the module when it is not there yet.
    void addModule(int address);
    void removeModule(int address);
    bool hasModule(int address) const;
    // Identity block at 80 and at 240: address, baud code, parity code, voltage
    // range, current range, model code (six ASCII characters), version.
    void setIdentity(int address, const QString &model, int voltageRange, int currentRange,
                     int baudCode = 3, int parityCode = 0, int version = 0);
    void setRegister(int address, int reg, std::uint16_t value);
    void setRegisters(int address, int start, const QList<std::uint16_t> &values);
    std::uint16_t reg(int address, int reg) const;
    bool coil(int address, int coil) const;

    // Answer for 0xCE frames (the request, CRC included, in; the reply body
    // out, CRC added by the simulator unless rawCe is set). Default: echo.
    using CeHandler = std::function<QByteArray(const QByteArray &request)>;
    void setCeHandler(int address, CeHandler handler, bool rawCe = false);

    // A module's say over writes (function 6 and 16): called for every
    // register a write would store, with the registers as they are; a write
    // with any register refused is answered with exception 4 and stores
    // nothing. Runs on the simulator's thread with its lock held: it must not
    // call back into the simulator.
    using WriteGuard = std::function<bool(const QHash<int, std::uint16_t> &regs, int reg, std::uint16_t value)>;
    void setWriteGuard(int address, WriteGuard guard);

    // Faults, consumed one per request in order: by every request that a module
    // receives (valid CRC, a module at its address), whatever that address is.
    // Silence and Exception leave the module unchanged; with the other kinds
    // the module carries out the request and only its answer is altered.
    void pushFault(const Fault &fault);
    // A fault for every request to one address until cleared.
    void setStandingFault(int address, std::optional<Fault> fault);
    // Bytes written on the line without any request (noise, a stray reply).
    void injectBytes(const QByteArray &bytes);

    // The number of bytes the master side has written towards the modules so
    // far, as the writer counts them (the test fixture counts the bus's
    // writes). With it set, log(), requests() and takeLog() first wait (10 s
    // at most) until every one of those bytes has been read and framed, so a
    // request written just now is in the log even on a machine too busy to
    // run the simulator at once.
    void setWrittenCounter(std::function<qint64()> written) { m_written = std::move(written); }

    QList<LoggedRequest> log() const;
    QList<QByteArray> requests() const;       // the frames only
    void clearLog();
    // The log so far, emptied in the same step (nothing can slip in between).
    QList<LoggedRequest> takeLog();
    // Waits (processing no events) until at least n requests are logged.
    bool waitForRequests(int n, int timeoutMs = 120000) const;

    // The normal answer of a module to a request (no faults); empty for none.
    QByteArray answerFor(const QByteArray &request);

private:
    struct Module;
    struct Io;
    void run();
    void handleFrame(const QByteArray &frame);
    void handleFrame(const QByteArray &frame, qint64 atUs);
    int frameLength(const QByteArray &buf) const;
    void writeOut(const QByteArray &bytes);
    // Queues bytes for the line: they go out after delayUs, paced at the baud rate.
    void queueOut(const QByteArray &bytes, qint64 delayUs);
    // The normal answer of module m to a request with a valid CRC; stores the
    // writes when apply is set and reports a write to the address register.
    static QByteArray answerOf(Module &m, int address, const QByteArray &request, bool apply,
                               int *newAddress);
    std::shared_ptr<Module> moduleFor(int address);   // created on first use; m_mutex held
    qint64 nowUs() const;
    void closeFds();
    void wake();

    mutable QMutex m_mutex;
    QHash<int, std::shared_ptr<Module>> m_modules;
    QList<Fault> m_faults;
    QHash<int, Fault> m_standing;
    QList<LoggedRequest> m_log;
    int m_master = -1;
    QString m_slavePath;
    QString m_error;
    std::atomic<bool> m_running{false};
    std::atomic<qint64> m_framed{0}; // bytes read and framed since the start
    std::function<qint64()> m_written;
    void catchUp() const;
    std::atomic<int> m_baud{0};
    std::thread m_thread;
    qint64 m_startUs = 0;
    std::unique_ptr<Io> m_io;   // kept-open slave, wake-up pipe, output queue
};

} // namespace xw::sim
