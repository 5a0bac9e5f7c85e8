#pragma once
// Request frames: address, function code, data, then the CRC (low byte first).
#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>

namespace xw {

enum : std::uint8_t {
    FnReadHolding = 0x03,
    FnWriteSingle = 0x06,
    FnWriteCoils = 0x0F,
    FnWriteMultiple = 0x10,
    FnCalibration = 0xCE, // the modules' private calibration function
};

// Each builder returns the complete frame with its CRC.
QByteArray readHoldingFrame(std::uint8_t address, std::uint16_t start, std::uint16_t count);
QByteArray writeSingleFrame(std::uint8_t address, std::uint16_t reg, std::uint16_t value);
QByteArray writeMultipleFrame(std::uint8_t address, std::uint16_t start,
                              const QList<std::uint16_t> &values);
// Frame of raw bytes (address and function included), CRC appended.
QByteArray rawFrame(const QByteArray &body);

// "01 03 00 50" style text: two upper-case digits per byte, joined by blanks.
QString hexSpaced(const QByteArray &bytes);

} // namespace xw
