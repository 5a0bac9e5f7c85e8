#pragma once
// The set-up shared by the temperature and resistance panel tests.
#include <QString>
#include "support/panelopen.h"

class QWidget;

namespace xw::test {

// Once per test case: test settings location, calibration frames ending in
// 12 34, the temperature family's panels registered for dispatch.
void prepareTemperatureTests();

void closeMainWindow();

} // namespace xw::test
