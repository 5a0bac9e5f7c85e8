#pragma once
// A command on a closed port sends nothing and says so in the debug box, so it
// never looks as if the frame went out.
#include <QString>

namespace xw {

class PanelBase;

inline const QString kPortClosedText = QStringLiteral("串口未打开，命令未发送！");

// True when the program's serial port is closed; Text4 then shows
// kPortClosedText and the caller sends nothing.
bool refuseOnClosedPort(PanelBase &panel);

} // namespace xw
