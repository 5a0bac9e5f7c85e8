#pragma once

namespace xw {

// Registers the special-purpose panels (battery monitor, analog output,
// alarm and relay-control modules) with the dispatch registry.
void registerSpecialPanels();

} // namespace xw
