#pragma once

namespace xw {

// Registers the twelve-channel power panels with the dispatch registry.
void registerPower12Panels();

} // namespace xw
