#pragma once
// Where the benchmark and its simulators run, and the simulators themselves.
#include <QString>
#include <QStringList>
#include <sys/types.h>

namespace xw::bench {

// For the exchanges and the silent waits the benchmark keeps to one CPU and
// the simulators run on the others, as a module on a real line does its work
// outside the computer: the simulator's work never lands on our CPU between
// two of our exchanges (where it would evict our caches and wait in line with
// us), whatever CPU the scheduler would have picked from run to run.
// Picks the CPUs (the benchmark's and the simulators'); call before any
// simulator starts.
void planPlacement();
void pinBench();
// The stalls and the scan are measured with the benchmark free to run on any
// CPU again: a busy machine then delays the window and its control alike.
void unpinBench();
// "benchmark on CPU 7, simulators on the 7 others", or why not.
QString placementText();

// The simulator in a process of its own, on a pty reached through a link.
// Started with fork and exec rather than QProcess: a QProcess watches its
// child's pipes and end from our event loop, which would put three more
// descriptors per simulator into every wait of our bus (and none into the
// peers'). The child is ended with the benchmark even when it dies.
class SimProcess {
public:
    SimProcess() = default;
    SimProcess(const SimProcess &) = delete;
    SimProcess &operator=(const SimProcess &) = delete;
    ~SimProcess();
    bool start(const QString &dir, const QString &name, int baud, const QStringList &modules);
    QString device() const { return m_device; }

private:
    pid_t m_pid = -1;
    QString m_link, m_device;
};

} // namespace xw::bench
