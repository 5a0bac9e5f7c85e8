#pragma once
// The checks before a range write clicked on a panel goes on the wire (the
// module address of any command: PanelBase::commandAddress).
#include <optional>

#include "panels/common/identitywrites.h"
#include "panels/common/portguard.h"

namespace xw {

class PanelBase;

// The two range boxes of a panel's range write, checked (refusal shown), or
// nullopt; also nullopt (told in Text4) when the port is closed.
std::optional<RangeValues> rangeWriteValues(PanelBase &panel, const QString &voltageText,
                                            const QString &currentText);

} // namespace xw
