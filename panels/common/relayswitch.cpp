/*
 * Maps the relay numbers of a bank to their registers, builds the single-register write that opens
 * or closes a relay, and runs it, taking the confirmation from the bus's judgement of the reply.
 */
#include "panels/common/relayswitch.h"

#include "bus/frame.h"
#include "panels/common/numbers.h"
#include "platform/dialogs.h"

namespace xw {

std::optional<std::uint16_t> RelayBank::registerOf(int relay) const
{
    // Example: for alarm7, relay 3 maps to 0x0148 + 2 = 0x014A, while relay 0 or relay 8 gives
    // nullopt.
    if (relay < 1 || relay > relays)
        return std::nullopt;
    return std::uint16_t(firstRegister + relay - 1);
}

QByteArray relaySwitchFrame(std::uint8_t address, std::uint16_t reg, bool close)
{
    return writeSingleFrame(address, reg, close ? RelayCloseValue : RelayOpenValue);
}

Exchange relaySwitchExchange(const QByteArray &frame, int timeoutMs)
{
    return Exchange::atLeast(frame, 8, timeoutMs);
}

RelaySwitchResult runRelaySwitch(const Exchanger &exchanger, std::uint8_t address, std::uint16_t reg, bool close,
                                 int timeoutMs)
{
    // Unlike relaySwitchExchange, this awaits exactly 8 bytes and leaves the receive buffer as it
    // is.
    Exchange ex = Exchange::exact(relaySwitchFrame(address, reg, close), 8, timeoutMs);
    ex.flush = false;
    RelaySwitchResult r;
    r.reply = runExchange(exchanger, ex);
    // Confirmation follows the bus's verdict on the reply; the echo bytes are not compared here.
    r.confirmed = r.reply.good();
    return r;
}

QString relayNumberText(int relays)
{
    return QStringLiteral("继电器路号应为1到%1之间的整数！").arg(relays);
}

std::optional<int> checkedRelay(const QString &text, const RelayBank &bank, QWidget *parent)
{
    // For example, "2.5" rounds half to even to 2, and "8" is refused for a seven-relay bank.
    const auto n = roundedInRange(text, 1, bank.relays);
    if (!n) {
        Dialogs::instance().message(relayNumberText(bank.relays), QStringLiteral("提示"),
                                    Dialogs::Icon::Information, Dialogs::Buttons::Ok, parent);
        return std::nullopt;
    }
    return int(*n);
}

} // namespace xw
