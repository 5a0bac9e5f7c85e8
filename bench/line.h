#pragma once
// The line every figure of the benchmark is measured on: one read of 16
// registers at 9600 baud.
namespace xw::bench {

inline constexpr int kRegisters = 16;
inline constexpr int kReplyBytes = 5 + 2 * kRegisters;
inline constexpr int kBaud = 9600;
inline constexpr double kByteSeconds = 10.0 / kBaud; // start, 8 data bits, stop

#ifdef XW_HAVE_LIBMODBUS
inline constexpr bool kHaveLibmodbus = true;
#else
inline constexpr bool kHaveLibmodbus = false;
#endif

} // namespace xw::bench
