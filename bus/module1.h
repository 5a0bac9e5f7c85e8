#pragma once
// The shared state that carries the selected module from the main window to the
// dialogs and device panels. One instance for the whole run; nothing is saved.
#include <QString>
#include <cstdint>
#include <functional>

namespace xw {

struct Module1 {
    QString modAddress;        // bus address of the selected module, decimal text
    QString ModelCode;         // model code of the clicked row
    // The ranges are the module's unsigned 16-bit registers: 0..65535.
    std::uint16_t Voltage = 0; // voltage range of the selected module
    std::uint16_t Current = 0; // current range of the selected module
    int UPProduct = 0;         // 1: identity block at 240 instead of 80
    int ModuleSelected = 0;    // 1-based clicked row, 0 for none
    QString SearchFrom;        // first scan address, decimal text
    QString SearchTo;          // last scan address, decimal text
    int BatterySearch = 0;     // 1: scan reads the battery monitors' block
    int ParityCode = 0;        // 0 none, 1 odd, 2 even, 3 mark, 4 space
    bool EchoEnabled = false;

    // Base register of the identity block: 80, or 240 for power models.
    int identityBase() const { return UPProduct == 1 ? 240 : 80; }
    // modAddress as a bus address byte; false when it is not 0..255.
    bool address(std::uint8_t *out) const;

    static Module1 &instance();
    void reset() { *this = Module1(); }
};

inline Module1 &M1() { return Module1::instance(); }

// A module confirmed a range write: Voltage and Current take the new ranges,
// and the hook (the main window's list, which shows every module's ranges)
// hears of it. The hook outlives Module1::reset().
void confirmRanges(std::uint8_t address, std::uint16_t voltage, std::uint16_t current);
using RangesConfirmedHook = std::function<void(std::uint8_t address, std::uint16_t voltage,
                                               std::uint16_t current)>;
void setRangesConfirmedHook(RangesConfirmedHook hook);

} // namespace xw
