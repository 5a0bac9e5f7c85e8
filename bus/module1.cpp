/*
 * Holds the one shared Module1 and its address parsing. confirmRanges stores the ranges there and
 * calls a hook kept outside it, which reset() leaves in place.
 */
#include "bus/module1.h"

namespace xw {

Module1 &Module1::instance()
{
    static Module1 state;
    return state;
}

bool Module1::address(std::uint8_t *out) const
{
    bool ok = false;
    // Surrounding blanks are ignored: " 12 " gives 12, while "300" or "-1" fail and leave *out
    // untouched.
    const int v = modAddress.trimmed().toInt(&ok);
    if (!ok || v < 0 || v > 255)
        return false;
    *out = std::uint8_t(v);
    return true;
}

} // namespace xw

namespace xw {

namespace {
RangesConfirmedHook &rangesHook()
{
    static RangesConfirmedHook hook;
    return hook;
}
} // namespace

void confirmRanges(std::uint8_t address, std::uint16_t voltage, std::uint16_t current)
{
    M1().Voltage = voltage;
    M1().Current = current;
    if (const RangesConfirmedHook &hook = rangesHook())
        hook(address, voltage, current);
}

void setRangesConfirmedHook(RangesConfirmedHook hook)
{
    rangesHook() = std::move(hook);
}

} // namespace xw
