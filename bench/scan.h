#pragma once
// The scan of addresses 0-255 with one answering module, against the time
// the line and the probe limit allow.
#include <QString>

namespace xw::bench {

void scan(const QString &device, int moduleAddress);

} // namespace xw::bench
