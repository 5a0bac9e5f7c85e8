#pragma once
// The longest stall of the event loop while one panel of each family polls
// the paced simulator (and while a calibration command waits on a silent
// module), beside a bare window's stall measured in the same run.
#include <QString>
#include <QStringList>

namespace xw::bench {

// The paced simulator's modules: one for each family's panel.
QStringList pacedModules();

// Polls each family's panel for `windowMs` on `device`.
void stalls(const QString &device, int windowMs);

} // namespace xw::bench
