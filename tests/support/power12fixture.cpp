/*
 * Sets up the twelve-channel power panel tests: test settings, the 12 34 calibration trailer and
 * the power12 panels registered. It hands out panels from the registry with their poll timer
 * disabled. registerRun builds the ascending register contents that tests give the simulated
 * module.
 */
#include "support/power12fixture.h"

#include <QStandardPaths>

#include "panels/common/calkit.h"
#include "panels/common/panelregistry.h"
#include "panels/power12/power12panel.h"
#include "panels/power12/registerpower12.h"
#include "support/simfixture.h"

namespace xw::test {

void preparePower12Tests()
{
    QStandardPaths::setTestModeEnabled(true);
    setCalibrationTrailer(hexBytes("12 34"));
    registerPower12Panels();
}

power12::Power12Panel *openPower12(const QString &panel)
{
    auto *p = qobject_cast<power12::Power12Panel *>(PanelRegistry::instance().create(panel));
    // A null result from a failed create or cast is returned unchanged.
    if (p)
        p->Timer1->setEnabled(false);
    return p;
}

QList<std::uint16_t> registerRun(int count, std::uint16_t first)
{
    QList<std::uint16_t> out;
    for (int r = 0; r < count; ++r)
        out.append(std::uint16_t(first + r));
    return out;
}

} // namespace xw::test
