#pragma once
// A command on a closed port sends nothing and says so in the debug box, so it
// never looks as if the frame went out.
namespace xw {

class PanelBase;

// True when the program's serial port is closed; Text4 then shows
// PanelBase::portClosedText and the caller sends nothing.
bool refuseOnClosedPort(PanelBase &panel);

} // namespace xw
