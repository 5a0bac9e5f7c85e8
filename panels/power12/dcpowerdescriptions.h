#pragma once
// Descriptions of the twelve-channel template's panels with commands of their
// own: the seven-channel DQADA4 (range write, automatic 60-degree phase pass)
// and the eight-channel DC power meters DQALU4 and DQALU3H (automatic data
// check; DQALU3H with its debug mode, polarity switch and reset).
#include "panels/common/autodatacheck.h"
#include "panels/power12/power12description.h"

namespace xw::power12 {

const Power12Description &dqada4();
const Power12Description &dqalu4();
const Power12Description &dqalu3h();

// The power-factor box of DQADA4's channel k (1..7).
inline int dqada4PowerFactorBox(int channel) { return 22 + channel; }

} // namespace xw::power12
