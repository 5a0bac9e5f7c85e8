#pragma once
// Opening a device panel the way a technician does: a row of the main
// window's module list for a model code, clicked, then "测试".
#include <QString>
#include <QWidget>

namespace xw::test {

// A fresh main window with one row (address 1, the model code, 250 V, 5 A),
// the row clicked and the test button pressed. Returns the panel that opened
// (the visible top-level widget other than the main window), or nullptr.
QWidget *openFromMainWindow(const QString &modelCode);
// Whether the main window is enabled (it is disabled while a panel is open).
bool mainWindowEnabled();
// Drops the main window again.
void dropMainWindow();
// Opens the panel for the model code from the main window, checks that it is
// `panel`, that it keeps the main window disabled while open and releases it
// when closed. Empty on success, otherwise what went wrong.
QString checkOpensFromMainWindow(const QString &modelCode, const QString &panel);

} // namespace xw::test
