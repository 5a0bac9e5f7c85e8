#pragma once

namespace xw {

// Registers the 24-channel collector panels (DQAFI3, DQADY3, DQAMO3, DQAMU1).
void registerCollectorPanels();

} // namespace xw
