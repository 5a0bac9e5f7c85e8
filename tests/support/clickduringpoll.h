#pragma once
// Every button that sends, on every panel, clicked while a read of the
// panel's poll waits for its reply: the click is kept, waits for the poll, and
// its frames then go on the wire once, as the same click sends them on an idle
// panel. A click is never dropped without a word.
//
// The table is one, run in parts (tst_clickduringpoll1..4) so that CTest runs
// them side by side. Each row opens the panel from the main window on a
// simulated module, fires a tick during whose first read the technician
// chooses debug mode and clicks, and compares what goes on the wire after
// that read with what the same click sends on an idle panel.

namespace xw::test {

// The parts' data function: the rows of panels part, part + parts, ...
void clickDuringPollRows(int part, int parts);
// The parts' test function.
void clickDuringPollRow();
// The parts' cleanup: closes every window a row opened.
void closeClickDuringPollWindows();

inline constexpr int kClickDuringPollParts = 4;

} // namespace xw::test
