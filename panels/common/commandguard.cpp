#include "panels/common/commandguard.h"

#include "panels/common/identitywrites.h"
#include "panels/common/panelbase.h"

namespace xw {

std::optional<std::uint8_t> commandAddress(PanelBase &panel)
{
    if (panel.inExchange())
        return std::nullopt;
    WriteOutcome refusal;
    const auto a = selectedAddress(&refusal);
    if (!a) {
        reportWrite(refusal);
        return std::nullopt;
    }
    if (refuseOnClosedPort(panel))
        return std::nullopt;
    return a;
}

std::optional<RangeValues> rangeWriteValues(PanelBase &panel, const QString &voltageText,
                                            const QString &currentText)
{
    WriteOutcome refusal;
    const auto values = RangeWrite::check(voltageText, currentText, &refusal);
    if (!values) {
        reportWrite(refusal);
        return std::nullopt;
    }
    if (refuseOnClosedPort(panel))
        return std::nullopt;
    return values;
}

} // namespace xw
