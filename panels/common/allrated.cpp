/*
 * Builds the 7-byte 0xAA 0x55 calibration frames and runs the all-rated calibration on a panel.
 * The run asks for confirmation, takes the command address with the port open, echoes the command
 * in the debug box, waits for the module's reply, and then adds to the byte count and appends a
 * dump.
 */
#include "panels/common/allrated.h"

#include <QPointer>

#include "bus/frame.h"
#include "panels/common/calkit.h"
#include "panels/common/identitywrites.h"
#include "panels/common/numbers.h"
#include "panels/common/panelbase.h"

namespace xw {

namespace {
// The reply length the exchange expects, which is also the fixed amount added to Labfhzj. The
// module gets up to 30 s to answer.
constexpr int kAllRatedReply = 80;
constexpr int kAllRatedTimeoutMs = 30000;
} // namespace

QByteArray safetyCalibrationFrame(std::uint8_t address, std::uint8_t command)
{
    QByteArray body;
    body.append(char(address));
    body.append(char(FnCalibration));
    body.append(char(0xAA));
    body.append(char(0x55));
    body.append(char(command));
    return rawFrame(body);
}

QByteArray allRatedCalibrateFrame(std::uint8_t address)
{
    return safetyCalibrationFrame(address, 0xAA);
}

AllRatedResult runAllRatedCalibrate(PanelBase &panel)
{
    if (!ratedConfirm(&panel))
        return AllRatedResult::Cancelled;
    const auto address = panel.commandAddress(PanelBase::CommandCheck::OpenPort);
    if (!address)
        return AllRatedResult::NotSent;
    // If the panel is destroyed during the exchange, the guard becomes null and the run returns
    // NoReply without touching it.
    QPointer<PanelBase> guard(&panel);
    panel.setDebugText(addressEcho(0xAA, QStringLiteral(" 55 AA =>")));
    Exchange ex = Exchange::exact(allRatedCalibrateFrame(*address), kAllRatedReply, kAllRatedTimeoutMs);
    // The module decides the length: collect it whole, so 81 bytes are not taken for 80.
    ex.collectUntilQuiet = true;
    const Reply reply = panel.exchange(ex);
    if (!guard || panel.closing())
        return AllRatedResult::NoReply;
    // The dump text is cleared before the reply is judged, so after a bad reply no earlier dump
    // stays in aa.
    panel.aa.clear();
    if (!reply.good())
        return AllRatedResult::NoReply;
    // Adds the fixed 80, not the size of what was collected.
    panel.addByteCount(kAllRatedReply);
    panel.aa = hexDump(reply.bytes, DumpBlank::Before);
    panel.appendDebug(panel.aa);
    return AllRatedResult::Done;
}

} // namespace xw
