#pragma once
// A command clicked while the program's port is closed sends nothing; the
// panel's debug box says so instead of showing an echo, so it never looks as
// if the frame went out.
#include <QString>

namespace xw {

class PanelBase;

inline const QString kCommandNotSent = QStringLiteral("串口未打开，命令未发送！");

// True when the port is open. Otherwise Text4 := kCommandNotSent and false.
bool portReadyForCommand(PanelBase &panel);

} // namespace xw
