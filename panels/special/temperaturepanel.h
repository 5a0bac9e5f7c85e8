#pragma once
// The temperature and resistance panel of the modules DX08TI, DX08TC, DX08PT
// and DX08R: one window class configured by a TemperatureDescription. Its
// poll tick reads the channel block (and the cold junction where the module
// has one) and then serves the request flags of the settings (sensor types or
// resistance range, sampling speed) in a fixed order. DX08TI also sends the
// single-channel calibration in setting mode.
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>

#include "panels/common/deferredcommand.h"
#include "panels/common/panelbase.h"
#include "panels/special/temperaturefamily.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace xw {

class ChannelSelector;
class OutOfSight;
class PortToggle;

namespace temperature {

enum class ChannelReadings {
    TwosComplement, // thermocouple with calibration: 0.1 °C, two's complement, "0.0000"
    SignMagnitude,  // thermocouple and RTD without calibration: sign and magnitude
    Resistance,     // 32-bit resistances in 0.01 Ω
};
enum class ColdJunction { None, Signed, Unsigned };

struct TemperatureDescription {
    QString panel;
    QString caption;
    ChannelReadings readings = ChannelReadings::TwosComplement;
    ColdJunction coldJunction = ColdJunction::None;
    // The sensor-type list of the type boxes; nullptr: the panel sets the
    // resistance range instead.
    const SettingList *types = nullptr;
    QString typeHint;      // Label3(0); empty: none
    QString readCaption;   // Command4
    QString writeCaption;  // Comd2
    QStringList speedCaptions;
    QString speedStatus;   // Lab_speed at design
    int loadPauseMs = 50;  // between the load's speed read and settings read
    bool calibration = false; // channel calibration, entry box and channel buttons
    bool portToggle = false;  // Command11
    bool inertChannelButtons = false; // FraOrder shown with buttons that do nothing

    int channelRegisters() const { return readings == ChannelReadings::Resistance ? 32 : 16; }
    QString readPrefix() const;
};

const TemperatureDescription &dx08ti();
const TemperatureDescription &dx08tc();
const TemperatureDescription &dx08pt();
const TemperatureDescription &dx08r();
QList<const TemperatureDescription *> temperatureDescriptions();

class TemperaturePanel : public PanelBase {
    Q_OBJECT
public:
    explicit TemperaturePanel(const TemperatureDescription &description, QWidget *parent = nullptr);

    const TemperatureDescription &description() const { return m_desc; }

    QMap<int, QLineEdit *> Text3;       // readings, 1..16 (17: cold junction)
    QMap<int, QLabel *> Text3Label;
    std::array<QLineEdit *, kChannels> TXT_type{}; // sensor types (null on DX08R)
    std::array<QRadioButton *, 8> OptR{};        // resistance range (DX08R only)
    QLabel *Label3_0 = nullptr;  // type hint
    QPushButton *Command4 = nullptr; // settings read request
    QPushButton *Comd2 = nullptr;    // settings write request
    QLabel *Label4 = nullptr;        // settings status
    QGroupBox *settingsFrame = nullptr;
    SpeedSetting *speed = nullptr;
    QLabel *Laberr_type = nullptr;
    QPushButton *Command11 = nullptr; // port toggle
    PortToggle *portToggle = nullptr;

    // Channel calibration (DX08TI); FraOrder also on DX08TC and DX08PT.
    QLineEdit *checkoutsendtxt = nullptr;
    QPushButton *Comfzjz = nullptr, *comi = nullptr, *Comv = nullptr, *comzbzj = nullptr,
                *Command10 = nullptr;
    QGroupBox *FraOrder = nullptr;
    ChannelSelector *channelSelector = nullptr;

    // The window's inner form; the window shows its top-left part only.
    QWidget *form() const { return m_form; }

    QByteArray strQ;   // last request
    QByteArray ComInp; // last reply

    // Request kinds, in the order the tick serves them.
    int settingsReadRequest = -1, settingsWriteRequest = -1, speedReadRequest = -1,
        speedWriteRequest = -1;
    const DeferredCommands &requests() const { return m_requests; }

    // The commands that the flags run (called by the tick; public for tests).
    void settingsRead();   // SensorTypesRead or ResistanceRangeRead
    void settingsWrite();  // SensorTypesWrite or ResistanceRangeWrite

public slots:
    void Command4_Click();
    void Comd2_Click();
    void Command7_Click();
    void Comd13_Click();
    void Comfzjz_Click();

protected:
    void Timer1_Timer() override;
    void setModeControls(bool debug) override;

private:
    void buildReadings(QWidget *host);
    QGroupBox *buildSettings();
    QGroupBox *buildDebugControls();
    void placeWindow();
    bool readChannels(std::uint8_t address, bool haveAddress);
    void readColdJunction(std::uint8_t address, bool haveAddress);
    void sensorTypesRead();
    void sensorTypesWrite();
    // The codes of the sixteen type boxes; nullopt, after a message naming
    // the box and what it takes, when one holds a text the list does not know.
    std::optional<std::array<std::uint8_t, kChannels>> typeCodes();
    void rangeRead();
    void rangeWrite();
    // Sends a settings write built for the module's address (8 bytes awaited):
    // "修改成功" or "修改不成功" in Label4 (and Text4 when it went out).
    void sendSettingsWrite(const std::function<QByteArray(std::uint8_t)> &frame, int timeoutMs);
    void readFailed(const QString &text, int type, bool replace);
    // "单路校正": the channel typed into checkoutsendtxt.
    void channelCalibrate();

    TemperatureDescription m_desc;
    DeferredCommands m_requests;
    std::array<std::optional<SettingReadBack>, kChannels> m_lastRead{};
    QWidget *m_form = nullptr;
    OutOfSight *m_outOfSight = nullptr; // the resistance panel's controls beyond the edge
};

} // namespace temperature
} // namespace xw
