#pragma once
// DX08RB: the panel of the resistance, RTD and NTC module whose channels each
// take a resistance range or a sensor type. Read mode polls seven blocks
// (resistances, temperatures, line compensation, channel types, common point,
// segmenting, speed); setting mode sends every command at once from its
// button: channel type, compensation behind the module's lock, the two
// switches, the speed (the family's speed read and write) and the port.
#include <QByteArray>
#include <QMap>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>

#include "panels/common/panelbase.h"
#include "panels/special/temperaturefamily.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace xw {

class PortToggle;

namespace temperature {

inline constexpr std::uint16_t kRbResistanceBlock = 0x1240;   // 16 registers, channels 1-8
inline constexpr std::uint16_t kRbTemperatureBlock = 0x2000;  // 16 registers, 1-8 shown
inline constexpr std::uint16_t kRbCompensationBlock = 0x02E0; // 8 registers
inline constexpr std::uint16_t kRbChannelTypeBlock = 0x0200;  // 8 registers
inline constexpr std::uint16_t kRbCommonPoint = 0x0089;
inline constexpr std::uint16_t kRbSegment = 0x0085;
inline constexpr std::uint16_t kRbCompensationLock = 0x8000;
inline constexpr int kRbCompensationLimit = 370;
inline constexpr int kRbChannelOff = 255;

// The channel-type list of the combo box OptR, in its order.
const SettingList &channelTypes();
// The refusal of a channel-type text that matches no item.
QString unknownChannelTypeText(const QString &text);
// The warning of a compensation value outside -370 to 370.
QString compensationRangeText();

class Dx08rbPanel : public PanelBase {
    Q_OBJECT
public:
    explicit Dx08rbPanel(QWidget *parent = nullptr);

    QMap<int, QLineEdit *> Text3; // 1-8 resistances, 9-16 temperatures
    QMap<int, QLineEdit *> Txt3;  // 1-8 compensation
    std::array<QLineEdit *, 8> TXT_type{};
    QGroupBox *Frame4 = nullptr;  // the front frame, without caption

    // Channel-type frame.
    std::array<QRadioButton *, 8> channelOptions{}; // Option3 .. Option10
    QRadioButton *OptR0 = nullptr;                  // "通道关闭 "
    QLineEdit *Text5 = nullptr;
    QComboBox *OptR = nullptr;
    QPushButton *Comd2 = nullptr;
    QLabel *Label4 = nullptr;
    QGroupBox *FrameType = nullptr;
    std::array<QPushButton *, 8> channelButtons{};  // Command4 ... Command16 ("1路" .. "8路")

    // Line compensation.
    QGroupBox *FrameCompensation = nullptr;
    QLineEdit *Text2 = nullptr, *Text1 = nullptr;
    QPushButton *Command8 = nullptr, *Command17 = nullptr, *Command18 = nullptr;
    QLabel *Label6 = nullptr;

    // Switches.
    std::array<QRadioButton *, 4> Opt_gd{};
    QGroupBox *FrameSegment = nullptr, *FrameCommon = nullptr;
    QPushButton *Command19 = nullptr, *cmd_gd = nullptr;
    QLabel *Label17 = nullptr, *Lab_gd = nullptr;

    SpeedSetting *speed = nullptr;
    QLabel *Laberr_type = nullptr;
    QPushButton *Command11 = nullptr;
    PortToggle *portToggle = nullptr;

    QByteArray strQ, ComInp;

public slots:
    void Comd2_Click();
    void Command17_Click();
    void Command18_Click();
    void Command8_Click();
    void Command19_Click();
    void cmd_gd_Click();
    void Command7_Click();
    void Comd13_Click();

protected:
    void Timer1_Timer() override;
    void setModeControls(bool debug) override;

private:
    QWidget *buildReadings();
    QGroupBox *buildTypeFrame();
    QGroupBox *buildCompensation();
    QWidget *buildSwitches();
    // One block read of the tick: the good reply, or nullopt after counting
    // the failure with its error type.
    std::optional<QByteArray> readBlock(std::uint8_t address, bool haveAddress, std::uint16_t start,
                                        int count, int errorType, const QString &echoPrefix);
    std::optional<int> readSwitch(std::uint8_t address, bool haveAddress, std::uint16_t reg);
    // A function-6 write sent from a button. Not sent: the address was
    // refused, the port is closed (Text4 says so) or the panel is closing.
    struct WriteResult {
        bool sent = false;
        bool good = false; // a good 8-byte reply
        int received = 0;
    };
    WriteResult writeRegister(std::uint16_t reg, std::uint16_t value, int timeoutMs, bool clearDebug);
    // A write whose outcome shows in a status label; false when the panel closed meanwhile.
    bool statusWrite(std::uint16_t reg, std::uint16_t value, int timeoutMs, bool clearDebug, QLabel *label,
                     const QString &goodText, const QString &failText);
    std::optional<int> typeWriteChannel();
    // The commands of "修改" (Comd2) and "补偿写入" (Command8).
    void channelTypeWrite();
    void compensationWrite();
};

} // namespace temperature
} // namespace xw
