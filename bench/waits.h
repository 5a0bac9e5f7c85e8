#pragma once
// The CPU time and wake-ups of a silent 2 s wait, ours and libmodbus's:
// medians of `waits` waits each, the silent address alternating between two
// so that no guard after a failed exchange adds to the next wait; beside
// them the event loop alone waiting as long (the least a wait of ours can cost).
#include <QString>

namespace xw::bench {

class PeerPorts;

void silentWaits(const QString &device, PeerPorts &peers, int waits);

} // namespace xw::bench
