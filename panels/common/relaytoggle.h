#pragma once
// RelayToggle: switching relay 1 or relay 2 of a power module, function 6 on
// register 0x00E8 (relay 1) or 0x00E9 (relay 2), 0x000F to close and 0 to
// open. The buttons "继电器1合" / "继电器2合" only record a request
// (DeferredCommands; a click on a closed port is refused at once and records
// nothing); the panel's poll tick serves it after its reads: relay 1
// when requested, else relay 2, one relay per tick, and both requests are
// cleared (a relay-2 click in the same poll period as a relay-1 click is
// dropped, and the caption shows which relay was switched).
//
// The caption is the only record of the relay state ("继电器1合": the next
// toggle closes relay 1, "继电器1分": it opens it). It changes only after the
// module confirmed the write with a full good reply (the echo of the request);
// after a failed or missing reply it stays and the debug box shows the
// failure.
#include <QByteArray>
#include <QPointer>
#include <QString>
#include <cstdint>

#include "panels/common/deferredcommand.h"

class QPushButton;

namespace xw {

class PanelBase;

inline constexpr std::uint16_t kRelay1Register = 0x00E8;
inline constexpr std::uint16_t kRelay2Register = 0x00E9;

// The request: address, 0x06, 0x00, 0xE8 / 0xE9, 0x00, 0x0F (close) or 0x00
// (open), CRC low, CRC high.
QByteArray relayToggleFrame(std::uint8_t address, int relay, bool close);

// "继电器1合", "继电器1分", "继电器2合", "继电器2分".
QString relayCaption(int relay, bool closeNext);

class RelayToggle {
public:
    // The two buttons get their initial captions and their clicks record the
    // requests.
    RelayToggle(PanelBase &panel, QPushButton *relay1, QPushButton *relay2);

    // The button's click: on a closed port it is refused at once (Text4 shows
    // the closed-port text) and nothing is recorded. False then.
    bool requestAtClick(int relay);
    bool pending(int relay) const;
    // The poll tick's service: toggles one relay when one is requested.
    // Returns true when a command was sent (or refused by a closed port).
    bool serve();
    // The panel closing: unserved requests are dropped.
    void dropAll() { m_requests.dropAll(); }

private:
    void toggle(int relay);
    QPushButton *button(int relay) const;

    PanelBase &m_panel;
    QPointer<QPushButton> m_buttons[2];
    DeferredCommands m_requests;
    int m_ids[2] = {-1, -1};
};

} // namespace xw
