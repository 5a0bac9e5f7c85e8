/*
 * Builds each Modbus request byte by byte: address, function code, then 16-bit fields high byte
 * first through put16, with appendCrc closing the frame. hexSpaced turns any bytes into spaced
 * upper-case hex.
 */
#include "bus/frame.h"

#include "bus/crc16.h"

namespace xw {

namespace {
void put16(QByteArray &b, std::uint16_t v)
{
    // Register fields go high byte first; only the CRC goes low byte first.
    b.append(char(v >> 8));
    b.append(char(v & 0xFF));
}
} // namespace

QByteArray readHoldingFrame(std::uint8_t address, std::uint16_t start, std::uint16_t count)
{
    QByteArray b;
    b.append(char(address));
    b.append(char(FnReadHolding));
    put16(b, start);
    put16(b, count);
    appendCrc(b);
    return b;
}

QByteArray writeSingleFrame(std::uint8_t address, std::uint16_t reg, std::uint16_t value)
{
    QByteArray b;
    b.append(char(address));
    b.append(char(FnWriteSingle));
    put16(b, reg);
    put16(b, value);
    appendCrc(b);
    return b;
}

QByteArray writeMultipleFrame(std::uint8_t address, std::uint16_t start,
                              const QList<std::uint16_t> &values)
{
    QByteArray b;
    b.append(char(address));
    b.append(char(FnWriteMultiple));
    put16(b, start);
    // The register count comes first, then a one-byte count at two bytes per value: e.g. three
    // values give 00 03, then 06, then six data bytes.
    put16(b, std::uint16_t(values.size()));
    b.append(char(values.size() * 2));
    for (const std::uint16_t v : values)
        put16(b, v);
    appendCrc(b);
    return b;
}

QByteArray rawFrame(const QByteArray &body)
{
    QByteArray b = body;
    appendCrc(b);
    return b;
}

QString hexSpaced(const QByteArray &bytes)
{
    QString out;
    out.reserve(bytes.size() * 3);
    for (int i = 0; i < bytes.size(); ++i) {
        if (i)
            out += QLatin1Char(' ');
        // The cast to uint8_t keeps a byte such as 0xAB from going negative; width 2 with '0'
        // padding writes 0x05 as "05".
        out += QStringLiteral("%1").arg(std::uint8_t(bytes.at(i)), 2, 16, QLatin1Char('0')).toUpper();
    }
    return out;
}

} // namespace xw
