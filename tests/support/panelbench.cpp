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
    M1().Voltage = std::uint16_t(voltage);
    M1().Current = std::uint16_t(current);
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

// The CRC is worked out here bit by bit, apart from the bus's table-driven
// one, so a fault in the bus's CRC cannot hide in the frames a test expects.
QString frameText(const char *body)
{
    QByteArray frame = hexBytes(QString::fromLatin1(body));
    std::uint16_t crc = 0xFFFF;
    for (const char c : std::as_const(frame)) {
        crc ^= std::uint8_t(c);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? std::uint16_t((crc >> 1) ^ 0xA001) : std::uint16_t(crc >> 1);
    }
    frame.append(char(crc & 0xFF));
    frame.append(char(crc >> 8));
    return hexSpaced(frame);
}

} // namespace xw::test
