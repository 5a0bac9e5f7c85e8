#pragma once
// The set-up shared by the register-collector tests.

namespace xw::test {

// Once per test case: test settings location, calibration frames ending in
// 12 34, the collector panels registered for dispatch.
void prepareCollectorTests();
// Closes every open device panel and runs the deferred deletions.
void closePanels();

} // namespace xw::test
