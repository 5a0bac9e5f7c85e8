#pragma once
// ModuleReset: the button "复位" of the power panels. Function 16 writes 0
// into the one register 0x0082, which makes the module restart. The poll is
// held for the exchange and put back as it was found (never started in debug
// mode); the reply (at most 8 bytes, a blank before each) replaces the debug
// box and its length goes into the byte count; the port is opened again when
// it is closed. On a closed port nothing is sent and the debug box says so.
//
// The addressed form (the three-phase meter DQAFO) puts 0xFE and the address
// as a 16-bit value before the function code.
#include <QByteArray>
#include <cstdint>

#include "bus/bus.h"

namespace xw {

class PanelBase;

inline constexpr std::uint16_t kResetRegister = 0x0082;

enum class ResetForm {
    Plain,     // address, 10 00 82 00 01 02 00 00, CRC (11 bytes)
    Addressed, // FE, address high, address low, 10 00 82 00 01 02 00 00, CRC (13 bytes)
};

QByteArray moduleResetFrame(std::uint8_t address, ResetForm form = ResetForm::Plain);

// Runs the reset for the selected module (modAddress). Returns the reply.
Reply runModuleReset(PanelBase &panel, ResetForm form = ResetForm::Plain);

} // namespace xw
