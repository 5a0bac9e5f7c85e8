/*
 * Runs the checks before a panel's range write: the two typed texts are checked first and any
 * refusal is reported, then a closed port refuses; either case gives nullopt.
 */
#include "panels/common/commandguard.h"

#include "panels/common/identitywrites.h"
#include "panels/common/panelbase.h"

namespace xw {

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
