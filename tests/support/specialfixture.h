#pragma once
// The set-up shared by the tests of the special-purpose panels (battery
// monitor, analog output, alarm and relay-control modules).
#include <QString>
#include <QWidget>

#include "panels/common/panelregistry.h"

namespace xw::test {

// Once per test case: test settings location, calibration frames ending in
// 12 34, the special panels registered for dispatch.
void prepareSpecialTests();

// A new panel from the registry whose poll timer never fires by itself (the
// test fires each tick), stopped.
template <typename Panel>
Panel *createPanel(const QString &name)
{
    auto *p = qobject_cast<Panel *>(PanelRegistry::instance().create(name));
    if (p) {
        p->Timer1->setInterval(0); // enabled or not, it never fires
        p->Timer1->setEnabled(false);
    }
    return p;
}

// Waits until no exchange runs on the bus (one abandoned by a closed panel
// keeps the line until its limit).
bool busSettled();

// The visible top-level window with this object name, or nullptr.
QWidget *visibleWindow(const QString &name);

} // namespace xw::test
