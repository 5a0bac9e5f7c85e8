#pragma once
// The set-up shared by the register-collector tests.

namespace xw::test {

// Once per test case: test settings location, calibration frames ending in
// 12 34, the collector panels registered for dispatch.
void prepareCollectorTests();
// Closes every open device panel and runs the deferred deletions.
void closePanels();

class SimFixture;
// Starts fx with module 1 selected at address "1", ranges 500 and 5; false
// (fx.error() says why) if it cannot.
bool startCollectorModule(SimFixture &fx);

} // namespace xw::test
