#pragma once
// A command clicked while the program's port is closed sends nothing; the
// panel's debug box says so instead of showing an echo, so it never looks as
// if the frame went out.
#include <QString>
#include <cstdint>
#include <optional>

namespace xw {

class PanelBase;

inline const QString kCommandNotSent = QStringLiteral("串口未打开，命令未发送！");

// True when the port is open. Otherwise Text4 := kCommandNotSent and false.
bool portReadyForCommand(PanelBase &panel);

// The module address for a command clicked on the panel, or nullopt when the
// command must not start: another command of the panel still waits (one at a
// time), modAddress is no bus address (told in a box), or the port is closed
// (told in Text4).
std::optional<std::uint8_t> commandAddress(PanelBase &panel);

} // namespace xw
