#pragma once
#include <QString>

namespace xw {

// Maps the program's port numbers to devices. On Windows port N is "COMN".
// Elsewhere ports 1-10 are /dev/ttyUSB0-9, 11-20 /dev/ttyACM0-9, 21-30
// /dev/ttyS0-9; the environment variable XW_COM<N> overrides port N.
struct PortResolver {
    // Empty when the number has no device.
    static QString deviceFor(int port);
};

} // namespace xw
