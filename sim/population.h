#pragma once
// A module on the simulated bus set up from its model code alone, as the
// standalone simulator and the whole-system test need it: the family's own
// register map and calibration answers where the family has one, otherwise a
// plain image with a reading in every register.
#include <QString>

namespace xw::sim {

class Simulator;

// Adds the module at `address` with the identity (model code, ranges, baud
// code 3, parity 0, version 1.2), response time 1, no zero suppression, the
// ranges at 0x0024 as well for a four-character model code, and the register
// map of its family.
void populateModule(Simulator &sim, int address, const QString &model, int voltageRange,
                    int currentRange);

} // namespace xw::sim
