#pragma once
// A module on the simulated bus set up from its model code alone, as the
// standalone simulator and the whole-system test need it: the family's own
// register map and calibration answers where the family has one, otherwise a
// plain image with a reading in every register.
#include <QString>

namespace xw::sim {

class Simulator;

// The families with register maps of their own, and the plain image.
enum class Family {
    Plain,            // every register 0..255 holds 1000 + 37 * register
    Temperature,      // thermocouple, RTD and resistance modules
    Battery,          // battery monitors (found by the battery scan)
    AnalogOutput,     // ten-channel analog output modules
    Alarm7,           // seven-relay alarm modules
    Alarm24,          // 24-channel alarm modules
    DcCollector32,
    IsolatedDc,
    ReducedIsolatedDc,
    DcCollector16,
    HighFrequency,
    Meter,            // single-circuit DC and single-phase meters
    ThreePhase,       // three-phase meters
    SafetyMonitor,    // electrical-safety monitors
};

Family familyOf(const QString &model);

// Adds the module at `address` with the identity (model code, ranges, baud
// code 3, parity 0, version 1.2), response time 1 and no zero suppression,
// and the register map of its family.
void populateModule(Simulator &sim, int address, const QString &model, int voltageRange,
                    int currentRange);

} // namespace xw::sim
