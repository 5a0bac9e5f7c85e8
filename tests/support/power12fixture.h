#pragma once
// The set-up shared by the twelve-channel power panel tests.
#include <QList>
#include <QString>
#include <cstdint>

namespace xw::power12 {
class Power12Panel;
}

namespace xw::test {

// Once per test case: test settings location, calibration frames ending in
// 12 34, the twelve-channel power panels registered for dispatch.
void preparePower12Tests();
// A fresh panel from the registry for the module at modAddress, its poll timer
// stopped so the test fires each tick itself.
power12::Power12Panel *openPower12(const QString &panel);
// Registers from 0 counting up: register r holds first + r.
QList<std::uint16_t> registerRun(int count, std::uint16_t first = 0);

} // namespace xw::test
