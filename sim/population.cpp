#include "sim/population.h"

#include <QList>
#include <QStringList>

#include "sim/alarm.h"
#include "sim/dcmodules.h"
#include "sim/metersim.h"
#include "sim/safetymonitorsim.h"
#include "sim/simulator.h"
#include "sim/special.h"
#include "sim/temperaturemodules.h"
#include "sim/threephasesim.h"

namespace xw::sim {

namespace {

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

// Model codes of the families that need more than the plain image.
struct FamilyCodes {
    Family family;
    QStringList codes;
};

const QList<FamilyCodes> &familyCodes()
{
    static const QList<FamilyCodes> table = {
        {Family::Temperature, {"YX08TC", "YX08TI", "YX16TC", "YX08PT", "YX16PT", "YX08R", "YX08RB",
                               "X08NTC", "YX08RP", "YX16R", "YX04RI"}},
        {Family::Battery, {"QALA31"}},
        {Family::AnalogOutput, {"HQAMY1", "HQAMY2", "HQAMY3", "HQAMY4"}},
        {Family::Alarm7, {"QABY81", "QABY83"}},
        {Family::Alarm24, {"HQAFI6", "HQADO6"}},
        {Family::DcCollector32, {"QAKY11", "QAKY21", "QAKY31", "QAGU11", "QAGU21", "QAGU31"}},
        {Family::IsolatedDc, {"QABI17", "QABI11"}},
        {Family::ReducedIsolatedDc, {"QAMA3D", "QAMA2D", "QAMA1D", "QAMA31", "QAMA21", "QAMA11"}},
        {Family::DcCollector16, {"QAME20", "QAME10", "QAME30", "QAME31", "QAME11", "QAME21"}},
        {Family::HighFrequency, {"QABE11", "QABE12", "QABE13", "QABE14"}},
        {Family::Meter, {"TRVX", "QAKO11", "QAKOA1", "QAKO14", "QAKE14", "QAKI14", "QAGY33", "QAGY13",
                         "QAKOH1", "QAKEH1", "QADI10", "QAFE11", "QAFE14", "QAFEA1"}},
        {Family::ThreePhase, {"QAFO34", "QAFO14", "QALO31", "QABY21", "QABY11", "QABY31", "QABY32",
                              "QABU41", "QABY33", "QABY13", "QABY23", "QANY33", "QANY13", "QANY23",
                              "QAFY34"}},
        {Family::SafetyMonitor, {"QAGAB4", "QAGAB1", "QAGA14", "QAFUB4", "QAFUB1", "QAFU14", "QANI54"}},
    };
    return table;
}

// The three-phase meters whose rated calibration answers with 60 bytes.
bool longRatedAnswer(const QString &model)
{
    return QStringList{"QABY33", "QABY13", "QABY23", "QANY33", "QANY13", "QANY23"}.contains(model);
}

// Readings from register 0: deterministic, nonzero, different per register.
QList<std::uint16_t> plainReadings(int count)
{
    QList<std::uint16_t> values;
    for (int r = 0; r < count; ++r)
        values.append(std::uint16_t(1000 + 37 * r));
    return values;
}

Family familyOf(const QString &model)
{
    for (const FamilyCodes &f : familyCodes())
        if (f.codes.contains(model))
            return f.family;
    return Family::Plain;
}

} // namespace

void populateModule(Simulator &sim, int address, const QString &model, int voltageRange,
                    int currentRange)
{
    switch (familyOf(model)) {
    case Family::Plain: sim.setRegisters(address, 0, plainReadings(256)); break;
    case Family::Temperature: populateTemperatureModule(sim, address, model); break;
    case Family::Battery: addBatteryMonitor(sim, address); break;
    case Family::AnalogOutput: addAnalogOutput(sim, address, model); break;
    case Family::Alarm7: addAlarmModule7(sim, address); break;
    case Family::Alarm24: addAlarmModule24(sim, address); break;
    case Family::DcCollector32: addDcCollector32(sim, address, model, voltageRange, currentRange); break;
    case Family::IsolatedDc: addIsolatedDcCollector(sim, address, model, voltageRange, currentRange); break;
    case Family::ReducedIsolatedDc:
        addReducedIsolatedDcCollector(sim, address, model, voltageRange, currentRange);
        break;
    case Family::DcCollector16: addDcCollector16(sim, address, model, voltageRange, currentRange); break;
    case Family::HighFrequency:
        addHighFrequencyCollector(sim, address, model, voltageRange, currentRange);
        break;
    case Family::Meter:
        addMeter(sim, address, model, voltageRange, currentRange);
        sim.setRegisters(address, 0, plainReadings(22));
        break;
    case Family::ThreePhase: addThreePhaseMeter(sim, address, longRatedAnswer(model) ? 60 : 16); break;
    case Family::SafetyMonitor: addSafetyMonitor(sim, address); break;
    }
    // Identity, response time 1, no zero suppression; a module with a
    // four-character model code keeps its ranges at 0x0024 as well.
    sim.setIdentity(address, model, voltageRange, currentRange, 3, 0, 0x0102);
    if (model.size() == 4)
        sim.setRegisters(address, 0x0024, {std::uint16_t(voltageRange), std::uint16_t(currentRange)});
    for (const int base : {80, 240}) {
        sim.setRegister(address, base - 2, 0);
        sim.setRegister(address, base - 1, 1);
    }
}

} // namespace xw::sim
