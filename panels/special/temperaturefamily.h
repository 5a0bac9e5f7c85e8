#pragma once
// The temperature and resistance module family: register blocks, decodings,
// request echo, sensor-type lists and the sampling-speed commands that the
// panels DX08TI, DX08TC, DX08PT, DX08R and DX08RB share.
//
// Decoders and frame builders are plain functions (bytes in, texts or bytes
// out); SpeedSetting carries the speed frame's controls and its two commands,
// which a panel either defers to its poll tick or runs from the button.
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <optional>

#include "bus/bus.h"
#include "panels/common/modulesettings.h"

class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace xw {

class PanelBase;

namespace temperature {

// --- registers ---

inline constexpr std::uint16_t kChannelTemperatureBlock = 0x0000; // 16 registers
inline constexpr std::uint16_t kColdJunctionSigned = 0x2120;      // thermocouple with calibration
inline constexpr std::uint16_t kColdJunctionUnsigned = 0x0040;    // thermocouple without calibration
inline constexpr std::uint16_t kSensorTypeBlock = 0x0200;         // 16 registers, one type each
inline constexpr std::uint16_t kSpeedCode = 0x0081;               // sampling speed 0..3
inline constexpr std::uint16_t kResistanceRangeCode = 0x0085;     // 16-channel resistance module
inline constexpr int kChannels = 16;

// --- texts ---

inline const QString kBrokenWire = QStringLiteral("断线");
inline const QString kSensorFault = QStringLiteral("故障");
inline const QString kOverRange = QStringLiteral("超量程或断线");
inline const QString kReadError1 = QStringLiteral("Error! 通讯错误1 ");
inline const QString kReadError2 = QStringLiteral("Error! 通讯错误2 ");
inline const QString kReadError3 = QStringLiteral("Error! 通讯错误3 ");
inline const QString kReplyData = QStringLiteral("返回数据：");

// The echo of a read request written into the debug box: the prefix, the
// address byte in hexadecimal, the next four bytes in decimal each preceded
// by two blanks, the last three bytes in hexadecimal each preceded by one
// blank, and (finalBlank) one blank. Hexadecimal is upper case and not
// padded: " >>读温度:1  3  0  0  0 10 44 6 ".
QString requestEcho(const QString &prefix, const QByteArray &frame, bool finalBlank = true);

// The dump of the first n reply bytes (all when n < 0): two upper-case digits
// and a blank per byte.
QString replyDump(const QByteArray &reply, int n = -1);

// The exchange of every request of the family: exactly n bytes within the
// limit, collected until the line is quiet so that a longer reply is seen
// whole and judged a failure.
Exchange exactReply(const QByteArray &request, int n, int timeoutMs);

// Register r of a read reply (0 = the first register read): its two bytes.
struct RegisterBytes {
    std::uint8_t hi = 0;
    std::uint8_t lo = 0;
    std::uint16_t word() const { return std::uint16_t(hi << 8 | lo); }
};
RegisterBytes replyRegister(const QByteArray &reply, int r);

// --- decodings ---

// Two's complement in 0.1 °C with four decimals and a sign; 0x7FFF "断线".
// 0x00FD "+25.3000", 0xFFF6 "-1.0000", 0x8000 "-3276.8000".
QString twosComplementTemperature(RegisterBytes r);
// The signed cold junction: negative values with four decimals, positive
// ones as a plain number. 0x00FD "+25.3", 0xFFE2 "-3.0000".
QString signedColdJunction(RegisterBytes r);
// Sign and magnitude in 0.1 °C, plain number: 0x00FD "+25.3", 0x8064 "-10",
// 0x7FFF "断线", 0x8000 "故障".
QString signMagnitudeTemperature(RegisterBytes r);
// The cold junction without a sign: the word with its top bit cleared, 0.1 °C.
QString unsignedColdJunction(RegisterBytes r);
// Signed 32-bit value in 0.01 Ω (high register first); -1 "超量程或断线".
QString signedResistance(RegisterBytes high, RegisterBytes low);
// 31-bit value in 0.01 Ω (the high register's top bit cleared); the largest
// value, 0x7FFFFFFF, "断线".
QString clearedResistance(RegisterBytes high, RegisterBytes low);
// Line compensation: a signed word (as it is written) in 0.001 Ω.
QString compensationText(RegisterBytes r);

// --- sensor types ---

// The family's type lists are setting lists (resolveSetting): a type box
// takes the names the list shows and the forms its items name, in any case
// and with blanks around them; a bare number is not a type (a code the
// panel never shows is never written).

// Thermocouple types B, C, E, J, K, N, R, S, T: codes 0 to 8.
const SettingList &thermocoupleTypes();
// RTD types: "PT100" 0, "Cu100" 1, "Cu50" 2, also typed as "0", "1", "2";
// codes 3 to 8 are shown as two blanks and typed as the letters J, K, N, R,
// S, T.
const SettingList &rtdTypes();
// What a type box of the list takes, for the refusal: "B/C/E/J/K/N/R/S/T".
QString acceptedTypesText(const SettingList &list);

// The write of all sixteen types: function 16 at 0x0200, 41 bytes.
QByteArray sensorTypesWriteFrame(std::uint8_t address, const std::array<std::uint8_t, kChannels> &codes);

// The message refusing a type write whose box holds an unknown text; it
// names what the box takes.
QString unknownTypeText(int channel, const QString &text, const SettingList &list);

// --- counters ---

// Adds the row "错误类型:" to a panel's counters frame (its grid layout) with
// the label `Laberr_type`, which shows the type of the last failed read
// ("0" at first), and returns the label.
QLabel *addErrorTypeRow(QWidget *counters);

// --- sampling speed ---

// The frame "采样速度": four options Opt_spd(0..3), "速度值读取" (Command7),
// "速度修改" (Comd13) and the status label Lab_speed. read() and write() are
// the speed read and write of every panel of the family; panels that defer
// them connect the buttons to their request flags, the others call them.
class SpeedSetting : public QObject {
    Q_OBJECT
public:
    SpeedSetting(const QStringList &captions, const QString &statusText, QWidget *parent);

    QGroupBox *frame() const { return m_frame; }
    std::array<QRadioButton *, 4> Opt_spd{};
    QPushButton *Command7 = nullptr; // "速度值读取"
    QPushButton *Comd13 = nullptr;   // "速度修改"
    QLabel *Lab_speed = nullptr;

    // The code of the selected option, from Opt_spd(0) up; 0 when none is.
    int selectedCode() const;

    // Empties Text4, reads register 0x0081 (7 bytes within 0.5 s); a good
    // reply shows "速度读取成功" and selects the option of a code 0 to 3.
    // Returns whether the reply was good.
    bool read(PanelBase &panel);
    // Writes the selected code to 0x0081 (8 bytes within 1 s): "速度修改成功"
    // or " 速度修改出错".
    bool write(PanelBase &panel);

private:
    QGroupBox *m_frame = nullptr;
};

} // namespace temperature
} // namespace xw
