#pragma once
// Opening a device panel the way a technician does: a row of the main
// window's module list for a model code, clicked, then "测试".
#include <QString>
#include <QWidget>

namespace xw {
class PanelBase;
}

namespace xw::test {

// Settings in Qt's test mode, the calibration trailer 12 34, and every panel
// family registered, as the program's start-up does.
void prepareWholeProgram();

// A fresh main window, shown, and a scan of the addresses from..to as the
// technician runs it (the battery box ticked or cleared as asked), its ticks
// fired by hand until the scan window closes. Returns the rows listed.
int scanFromMainWindow(int from, int to, bool battery = false);
// Clicks row `row` of the main window's list and "测试"; returns the device
// panel that opened (its poll timer still running), or nullptr.
PanelBase *testRow(int row);

// A fresh main window with one row (address 1, the model code, the ranges:
// 250 V and 5 A unless given), the row clicked and the test button pressed.
// Returns the panel that opened (the visible top-level widget other than the
// main window), or nullptr.
QWidget *openFromMainWindow(const QString &modelCode, int voltageRange = 250, int currentRange = 5);
// Whether the main window is enabled (it is disabled while a panel is open).
bool mainWindowEnabled();
// Drops the main window again.
void dropMainWindow();
// Closes every device panel, waits until the bus is idle, runs the deferred
// deletions and drops the main window: a cleanup after which a failed row
// leaves nothing open for the next one.
void closePanelsAndMainWindow();
// Opens the panel for the model code from the main window, checks that it is
// `panel`, that it keeps the main window disabled while open and releases it
// when closed. Empty on success, otherwise what went wrong.
QString checkOpensFromMainWindow(const QString &modelCode, const QString &panel);

} // namespace xw::test
