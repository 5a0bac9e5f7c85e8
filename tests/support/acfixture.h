#pragma once
// The set-up shared by the AC collector tests: module 1 selected at address
// "1", rated 220 V / 5 A, calibration frames ending in A5 5A.
#include "panels/collector/accollector.h"
#include "support/simfixture.h"

namespace xw::test {

// Starts fx with that module; false (fx.error() says why) if it cannot.
bool startAcModule(SimFixture &fx);
// Restores what outlives the fixture: bus time scale 1, zero trailer.
void endAcModule();
// A new panel whose poll ticks only when the test fires them.
AcCollector *openAcCollector(AcPanel which);

} // namespace xw::test
