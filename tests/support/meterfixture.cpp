/*
 * Sets up the single-circuit meter tests: test settings, the 12 34 calibration trailer and the
 * meter panels registered. Panels come from the registry with their poll timer disabled. The two
 * text helpers build request frames with the bus's own frame builders and give them back as spaced
 * hex, for comparison with the simulator's log.
 */
#include "support/meterfixture.h"

#include <QStandardPaths>

#include "bus/frame.h"
#include "panels/common/calkit.h"
#include "panels/common/panelbase.h"
#include "panels/common/panelregistry.h"
#include "support/simfixture.h"

namespace xw {
void registerMeterPanels();
}

namespace xw::test {

void prepareMeterTests()
{
    QStandardPaths::setTestModeEnabled(true);
    setCalibrationTrailer(hexBytes("12 34"));
    registerMeterPanels();
}

PanelBase *createPanel(const QString &name)
{
    auto *p = qobject_cast<PanelBase *>(PanelRegistry::instance().create(name));
    // This disables the timer outright instead of setting interval 0 as the DC fixture does, so a
    // test must fire each tick itself.
    if (p)
        p->Timer1->setEnabled(false);
    return p;
}

QString readText(int address, int start, int count)
{
    // The ints are cast down without checks: an address above 255 or a register above 65535 wraps
    // into the frame.
    return hexSpaced(readHoldingFrame(std::uint8_t(address), std::uint16_t(start), std::uint16_t(count)));
}

QString writeSingleText(int address, int reg, int value)
{
    return hexSpaced(writeSingleFrame(std::uint8_t(address), std::uint16_t(reg), std::uint16_t(value)));
}

} // namespace xw::test
