#pragma once
// Statistics, the process's clocks and counters, and waits in the event loop.
#include <QString>
#include <functional>
#include <vector>

namespace xw::bench {

double percentile(std::vector<double> v, double p);
double median(const std::vector<double> &v);

// CPU time of the whole process (it runs one thread), in seconds.
double cpuSeconds();
// Voluntary context switches: every sleep of the process, including those
// in which the kernel woke it only to put it back to sleep inside poll().
long voluntarySwitches();
// The times the event loop went to sleep waiting for more events since the
// counter was installed: each is one wake-up of the program that returned
// from the kernel into its own code.
long eventLoopSleeps();
// Installs the counter of eventLoopSleeps() on the application's event
// dispatcher (once, after the application exists).
void countEventLoopSleeps();

QString loadAverage();

// Runs the event loop until `done` holds or `ms` have passed; false on timeout.
bool waitUntil(const std::function<bool()> &done, int ms);
void runEventLoopFor(int ms);

} // namespace xw::bench
