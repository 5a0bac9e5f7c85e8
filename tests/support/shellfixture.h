#pragma once
// Helpers of the tests that open the shell's dialogs.
#include <QWidget>
#include <functional>
#include <memory>

namespace xw {
class PanelBase;
}

namespace xw::test {

// Runs the deferred deletions of closed windows.
void settle();

// Lets the event loop turn until `receiver` has handled what was posted to it
// before now (events posted to one receiver arrive in the order posted): the
// work a window queued for the next turn is done. False if `receiver` went
// away first.
bool turnFor(QObject *receiver);

// Closes the top-level windows `which` picks, waits until the bus is idle and
// runs the deferred deletions: a cleanup after which a failed row leaves
// nothing open or on the wire for the next one.
void closeWindowsAndSettle(const std::function<bool(QWidget *)> &which);

// Shows the panel when it is not yet on screen (its load reads start from its
// first show) and runs the event loop until the load reads (loadAfterShow)
// have ended or the panel is gone. The ceiling is generous: it only stops a test that
// would hang, it never decides whether one passes on a busy machine.
bool waitLoaded(PanelBase *panel, int ceilingMs = 120000);

// Closes the scan progress window and the search dialog if they are open and
// runs the deferred deletions.
void closeSearchWindows();
// Closes every visible top-level window but the main window (frmComm) and
// runs the deferred deletions.
void closeAllButMain();

// A stand-in main window, registered with WindowGate (the window a holding
// dialog disables) until releaseMainWindow().
std::unique_ptr<QWidget> standInMainWindow();
// Closes the search dialog if one is open, runs the deferred deletions and
// drops the stand-in main window. Close the dialog under test first.
void releaseMainWindow(std::unique_ptr<QWidget> &mainWin);

} // namespace xw::test
