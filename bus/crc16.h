#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <array>
#include <cstdint>

namespace xw {

// Result of CRC16: cell 0 the high-order byte, cell 1 the low-order byte.
using CrcBytes = std::array<std::uint8_t, 2>;

// Standard Modbus RTU CRC-16 (init 0xFFFF, reflected polynomial 0xA001), by the
// two 256-entry lookup tables. Covers every byte of the array as it stands.
CrcBytes CRC16(QByteArrayView bytes);

// The CRC as a 16-bit value (high byte = CRC[0]).
inline std::uint16_t crcValue(QByteArrayView bytes)
{
    const CrcBytes c = CRC16(bytes);
    return std::uint16_t(c[0] << 8 | c[1]);
}

// Appends CRC[1] then CRC[0]: the low-order byte goes out first.
void appendCrc(QByteArray &frame);

// True when the last two bytes are the CRC of the bytes before them.
bool crcValid(QByteArrayView frame);

} // namespace xw
