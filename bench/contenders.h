#pragma once
// The contenders of an exchange: our bus, a libmodbus RTU master, a raw
// write-then-read (the floor) and a bare QSerialPort waited for in the event
// loop (the least an event-loop exchange costs). Each keeps its port open for
// a whole section of the benchmark; all but the bare QSerialPort share one
// simulator's pty, and only the contender whose turn it is reads.
#include <QString>
#include <array>
#include <cmath>
#include <memory>

namespace xw::bench {

enum class Contender { Ours, Libmodbus, Raw, QtPort };
inline constexpr int kContenders = 4;
const char *contenderName(Contender c);

// Opens our bus's port on `device` (kept open when it already is).
bool openBus(const QString &device);

struct QtPortExchange;
struct Modbus;

// The peers' ports on one simulator, opened together and kept open to the end.
class PeerPorts {
public:
    // A QSerialPort locks its device, so the event-loop floor runs on a
    // simulator of its own (`qtDevice`, the same module; none when empty).
    explicit PeerPorts(const QString &device, const QString &qtDevice = QString());
    ~PeerPorts();
    PeerPorts(const PeerPorts &) = delete;
    PeerPorts &operator=(const PeerPorts &) = delete;

    bool has(Contender c) const;
    // One read of kRegisters registers at `address`; true when it was good.
    bool exchange(Contender c, int address = 1);
    // libmodbus's response limit.
    void setModbusLimit(int ms);

private:
    int m_raw = -1;
    std::unique_ptr<QtPortExchange> m_qt;
    std::unique_ptr<Modbus> m_modbus;
};

struct ExchangeFigures {
    double wallMedian = NAN, wallP99 = NAN, cpu = NAN;
    // Per exchange: the contender's returns from its waits into its own code
    // (the event loop's for ours, poll()'s for the raw loop; not countable for
    // libmodbus), and the process's voluntary context switches.
    double wakeups = NAN, switches = NAN;
    int count = 0, failed = 0;
};

struct Section {
    std::array<ExchangeFigures, kContenders> figures;
    const ExchangeFigures &of(Contender c) const { return figures[size_t(c)]; }
};

// Rounds in which every contender runs a batch of exchanges; the order of the
// contenders rotates from round to round, so none always goes first or after
// the same one. Prints one line a contender.
Section exchanges(const QString &device, PeerPorts &peers, const char *label, int rounds, int batch);

} // namespace xw::bench
