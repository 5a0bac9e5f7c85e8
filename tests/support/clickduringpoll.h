#pragma once
// Every button that sends, on every panel, clicked while a read of the
// panel's poll waits for its reply: the click is kept, waits for the poll, and
// its frames then go on the wire once, as the same click sends them on an idle
// panel. A click is never dropped without a word.
//
// Each row opens the panel from the main window on a simulated module, fires
// a tick during whose first read the technician chooses debug mode and clicks,
// and compares what goes on the wire after that read with what the same click
// sends on an idle panel. Most buttons send from debug mode as it is chosen;
// the others have a row with the set-up that makes them send (a check box, a
// prior click, a typed entry, "相位" on the gain kit, ...).
//
// The table is one, run in parts that CTest runs side by side: the part
// "k/n" (the environment's XW_TABLE_PART) runs the rows k, k + n, ... of the
// table in its order, so that the parts take about the same time.
#include <QString>

#include "support/tablepart.h"

namespace xw::test {

// The data function: the rows of `part`.
void clickDuringPollRows(TablePart part);
// The test function.
void clickDuringPollRow();
// The cleanup: closes every window a row opened.
void closeClickDuringPollWindows();

} // namespace xw::test
