#pragma once
// The set-up shared by the temperature and resistance panel tests.
#include <QString>

class QWidget;

namespace xw::test {

// Once per test case: test settings location, calibration frames ending in
// 12 34, the temperature family's panels registered for dispatch.
void prepareTemperatureTests();

// Lists a module with this model code at address 1 in a fresh main window,
// clicks its row and "测试"; returns the panel that opened (nullptr for none).
// Close it, then call closeMainWindow().
QWidget *openFromMainWindow(const QString &modelCode);
void closeMainWindow();

} // namespace xw::test
