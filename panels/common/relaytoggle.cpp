/*
 * Lets two buttons switch relay 1 or relay 2 of the selected module, with each button's caption as
 * the only record of its relay's state. A click records a request in DeferredCommands, and the
 * panel's poll tick calls serve, which runs toggle for one relay. toggle builds the frame from the
 * caption, exchanges it, and flips the caption only when the module echoes the request.
 */
#include "panels/common/relaytoggle.h"

#include <QPointer>
#include <QPushButton>

#include "bus/frame.h"
#include "bus/module1.h"
#include "panels/common/portguard.h"
#include "panels/common/calkit.h"
#include "panels/common/panelbase.h"

namespace xw {

QByteArray relayToggleFrame(std::uint8_t address, int relay, bool close)
{
    // Any relay number other than 2 addresses relay 1's register; for example, closing relay 2
    // writes 0x000F to 0x00E9.
    return writeSingleFrame(address, relay == 2 ? kRelay2Register : kRelay1Register, close ? 0x000F : 0x0000);
}

QString relayCaption(int relay, bool closeNext)
{
    return QStringLiteral("继电器%1%2").arg(relay).arg(closeNext ? QStringLiteral("合") : QStringLiteral("分"));
}

RelayToggle::RelayToggle(PanelBase &panel, QPushButton *relay1, QPushButton *relay2) : m_panel(panel)
{
    m_buttons[0] = relay1;
    m_buttons[1] = relay2;
    m_requests.setPanel(&panel);
    for (int relay = 1; relay <= 2; ++relay) {
        // Each relay gets one deferred command, whose id is kept in m_ids for requestAtClick,
        // pending and serve.
        m_ids[relay - 1] = m_requests.add(QStringLiteral("relay%1").arg(relay), [this, relay] { toggle(relay); });
        if (QPushButton *b = button(relay)) {
            b->setText(relayCaption(relay, true));
            // The panel is the context of the click connection, so the connection ends with the
            // panel.
            QObject::connect(b, &QPushButton::clicked, &panel, [this, relay] { requestAtClick(relay); });
        }
    }
}

QPushButton *RelayToggle::button(int relay) const
{
    // Null for a relay number other than 1 or 2, or when the button was deleted.
    return relay == 1 || relay == 2 ? m_buttons[relay - 1].data() : nullptr;
}

bool RelayToggle::requestAtClick(int relay)
{
    return (relay == 1 || relay == 2) && m_requests.requestAtClick(m_ids[relay - 1]);
}

bool RelayToggle::pending(int relay) const
{
    return (relay == 1 || relay == 2) && m_requests.pending(m_ids[relay - 1]);
}

bool RelayToggle::serve()
{
    // One relay per tick, relay 1 first; both requests are cleared before the
    // command goes out, so a click during its wait is kept for the next tick.
    const int relay = pending(1) ? 1 : pending(2) ? 2 : 0;
    if (relay == 0)
        return false;
    // m_ids[2 - relay] is the other relay's id: relay 1 clears index 1 and relay 2 clears index 0.
    m_requests.clear(m_ids[2 - relay]);
    return m_requests.serveOne(m_ids[relay - 1]);
}

void RelayToggle::toggle(int relay)
{
    QPushButton *b = button(relay);
    std::uint8_t address = 0;
    if (!b || !M1().address(&address))
        return;
    // The caption decides the direction: the "合" caption closes the relay, and any other text
    // opens it.
    const bool close = b->text() == relayCaption(relay, true);
    const QByteArray frame = relayToggleFrame(address, relay, close);

    QPointer<PanelBase> guard(&m_panel);
    const Reply reply = m_panel.exchange(Exchange::exact(frame, 8, 1000));
    // The exchange waits in a nested loop, so by now the panel may have been destroyed or may be
    // closing.
    if (!guard || m_panel.closing())
        return;
    if (reply.status == ReplyStatus::PortClosed) {
        m_panel.setDebugText(kPortClosedText);
        return;
    }
    const QString dump = calibrationDump(reply.bytes, 8, BlankSide::Before);
    // The byte count is set even when nothing arrived, which makes it 0.
    m_panel.setByteCount(int(reply.bytes.size()));
    // The module confirms a write of one register by echoing the request.
    if (reply.good() && reply.bytes == frame) {
        m_panel.setDebugText(dump);
        if (QPushButton *bb = button(relay))
            bb->setText(relayCaption(relay, !close));
    } else {
        // The failure text follows the dump on its own line, or stands alone when no bytes came;
        // the caption stays unchanged.
        m_panel.setDebugText(dump.isEmpty() ? PanelBase::pollErrorText
                                            : dump + QLatin1Char('\n') + PanelBase::pollErrorText);
    }
}

} // namespace xw
