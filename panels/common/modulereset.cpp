/*
 * Builds the reset frame in its plain or address-prefixed form and runs it on a panel with the
 * poll held. It then shows the reply in the panel's debug box and reopens the port.
 */
#include "panels/common/modulereset.h"

#include <QPointer>

#include "bus/frame.h"
#include "bus/module1.h"
#include "panels/common/portguard.h"
#include "panels/common/calkit.h"
#include "panels/common/panelbase.h"

namespace xw {

QByteArray moduleResetFrame(std::uint8_t address, ResetForm form)
{
    if (form == ResetForm::Plain)
        return writeMultipleFrame(address, kResetRegister, {0});
    QByteArray body;
    body.append(char(0xFE));
    body.append(char(0x00)); // the address as a 16-bit value, high byte first
    body.append(char(address));
    // The rest of a one-register function-16 write, without its address.
    body.append(writeMultipleFrame(address, kResetRegister, {0}).mid(1, 8));
    return rawFrame(body);
}

Reply runModuleReset(PanelBase &panel, ResetForm form)
{
    Reply reply;
    std::uint8_t address = 0;
    if (!M1().address(&address))
        return reply;

    QPointer<PanelBase> guard(&panel);
    PollPause hold(panel);
    Exchange ex = Exchange::atLeast(moduleResetFrame(address, form), 8, 1000);
    ex.judgement = Judgement::None; // shown as it came
    reply = panel.exchange(ex);
    // The exchange can outlast the panel, so the guard stops any further use of a deleted or
    // closing panel.
    if (!guard || panel.closing())
        return reply;
    if (reply.status == ReplyStatus::PortClosed) {
        panel.setDebugText(kPortClosedText);
    } else {
        panel.setByteCount(int(reply.bytes.size()));
        panel.setDebugText(calibrationDump(reply.bytes, 8, BlankSide::Before));
    }
    hold.resume();
    reopenPortIfClosed();
    return reply;
}

} // namespace xw
