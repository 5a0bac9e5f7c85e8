#include "support/panelbench.h"

#include "bus/frame.h"
#include "bus/module1.h"
#include "panels/common/calkit.h"
#include "platform/paneltimer.h"
#include "support/shellfixture.h"

namespace xw::test {

bool PanelBench::start(int voltage, int current)
{
    setCalibrationTrailer(hexBytes("12 34"));
    fx = std::make_unique<SimFixture>();
    if (!fx->start())
        return false;
    fx->sim.addModule(1);
    M1().modAddress = QStringLiteral("1");
    M1().Voltage = std::int16_t(voltage);
    M1().Current = std::int16_t(current);
    return true;
}

void PanelBench::prepare(PanelBase *p)
{
    panel = p;
    p->Timer1->setInterval(0); // ticks only when the test fires them
    p->show();
    waitLoaded(p); // the load's reads run once the panel is shown
    fx->sim.clearLog();
}

void PanelBench::finish()
{
    if (panel)
        panel->close();
    settle();
    fx.reset();
}

QString frameText(const char *body)
{
    return hexSpaced(rawFrame(hexBytes(QString::fromLatin1(body))));
}

} // namespace xw::test
