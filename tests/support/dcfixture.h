#pragma once
// The set-up shared by the DC collector panel tests.
#include <QString>
#include <QStringList>

class QWidget;

namespace xw {
class PanelBase;
}

namespace xw::test {

// Once per test case: test settings location, calibration frames ending in
// 12 34, the DC panels registered for dispatch.
void prepareDcTests();
// A fresh panel from the registry, its poll timer left enabled with the
// interval 0, so that it never fires by itself and each test fires its ticks.
PanelBase *openDcPanel(const QString &name);
// Fires one poll tick and returns the requests it sent, as hex texts.
QStringList tick(PanelBase *panel, class SimFixture &fx);

} // namespace xw::test
