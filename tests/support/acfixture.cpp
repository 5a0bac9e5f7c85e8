/*
 * Helpers that bracket each AC collector test: startAcModule starts the fixture and sets up module
 * 1 and the calibration trailer, endAcModule resets the bus time scale and the trailer, and
 * openAcCollector creates a panel.
 */
#include "support/acfixture.h"

#include "bus/bus.h"
#include "panels/common/calkit.h"
#include "bus/module1.h"

namespace xw::test {

bool startAcModule(SimFixture &fx)
{
    if (!fx.start())
        return false;
    fx.sim.addModule(1);
    M1().modAddress = QStringLiteral("1");
    M1().Voltage = 220;
    M1().Current = 5;
    setCalibrationTrailer(QByteArray("\xA5\x5A", 2));
    return true;
}

void endAcModule()
{
    Bus::instance().setTimeScale(1.0);
    setCalibrationTrailer(QByteArray(2, '\0'));
}

AcCollector *openAcCollector(AcPanel which)
{
    auto *panel = new AcCollector(which);
    panel->Timer1->setInterval(0);
    return panel;
}

} // namespace xw::test
