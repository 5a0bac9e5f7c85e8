#pragma once
// The 0xAA 0x55 calibration family of the electrical-safety monitors:
//
//   address, 0xCE, 0xAA, 0x55, command byte, CRC low, CRC high   (7 bytes)
//
// and its one member that other panels share, AllRatedCalibrate (command byte
// 0xAA): after the rated-value confirmation the module calibrates all its
// rated values and answers with exactly 80 bytes, which the panel dumps.
#include <QByteArray>
#include <cstdint>

namespace xw {

class PanelBase;

QByteArray safetyCalibrationFrame(std::uint8_t address, std::uint8_t command);
// 01 CE AA 55 AA B8 27 for address 1.
QByteArray allRatedCalibrateFrame(std::uint8_t address);

enum class AllRatedResult { Cancelled, NotSent, NoReply, Done };

// Asks the rated-value confirmation; on OK sends the frame to modAddress with
// the echo " 170 55 AA =>" in Text4, waits up to 30 s for exactly 80 bytes,
// then adds 80 to Labfhzj and appends the 80 bytes (a blank before each).
// Any other reply leaves only the echo. The panel's dump text `aa` is emptied
// and then holds the dump. A closed port sends nothing and says so. Runs as
// one command of the panel (PanelBase::runCommand).
AllRatedResult runAllRatedCalibrate(PanelBase &panel);

} // namespace xw
