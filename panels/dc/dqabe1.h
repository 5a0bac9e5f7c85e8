#pragma once
// DQABE1: the 8-channel high-frequency collector panel. Every tick runs eleven
// reads (six settings and five measurement blocks) and shows each channel's
// value, peak, frequency, pulse width, peak-to-peak, period, duty cycle, DC
// and AC components and FFT RMS value. Settings mode (Option3) writes the six
// setting lists; debug mode (Option1, behind the front frame) sends the seven
// calibration commands.
#include <QList>
#include <array>
#include <cstdint>
#include <optional>

#include "panels/common/calkit.h"
#include "panels/common/panelbase.h"
#include "panels/common/formwidgets.h"
#include "panels/dc/dcpoll.h"

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QCheckBox;

namespace xw {

class ChannelSelector;
class PortToggle;
class SettingBox;

namespace dc {

// The channel byte of the single-channel commands: the box's text, a whole
// number after rounding halves up, 1 to 8; nullopt (with a hint box) otherwise.
std::optional<int> highFrequencyChannel(const QString &text, QWidget *parent);

class Dqabe1 : public PanelBase {
    Q_OBJECT
public:
    explicit Dqabe1(QWidget *parent = nullptr);

    QGroupBox *Frame4 = nullptr;
    QList<QLineEdit *> Text3; // Text3_0 .. Text3_79
    QLineEdit *Text1 = nullptr;
    // Setting lists Combo1..Combo6 (index 0 unused) and their boxes.
    std::array<QComboBox *, 7> Combo{};
    std::array<SettingBox *, 7> settingBox{};
    QPushButton *Command13 = nullptr, *Command14 = nullptr, *Command15 = nullptr, *Command16 = nullptr,
                *Command17 = nullptr, *Command4 = nullptr;
    QRadioButton *Option3 = nullptr, *Option4 = nullptr;
    QPushButton *Command5 = nullptr; // port button
    // Calibration.
    QPushButton *comi = nullptr, *Comv = nullptr, *comzbzj = nullptr, *Command10 = nullptr, *Comfzjz = nullptr,
                *Command7 = nullptr, *ComPhaseAngle = nullptr;
    QLineEdit *checkoutsendtxt = nullptr;
    QCheckBox *Check_Phase = nullptr;
    QGroupBox *FraOrder = nullptr;
    ChannelSelector *channelSelector = nullptr;
    PortToggle *portToggle = nullptr;

    QList<PollBlock> pollBlocks();

public slots:
    void Option1_Click() override;
    void Option2_Click() override;
    void Option3_Click();
    void Option4_Click();
    void Command5_Click();
    void settingWrite(int list);

protected:
    void Timer1_Timer() override;

private:
    QWidget *buildFront();
    void buildBehind(QWidget *host);
    void setEnabled(std::initializer_list<QWidget *> widgets, bool on);
    struct Calibration {
        std::uint8_t command = 0;
        std::uint8_t second = 0;
        bool channel = false;  // the second byte is the channel typed
        bool confirm = false;
        int timeoutMs = 1000;
        QString echo;          // after the address; single-channel: before the box text
        StatedMinReply minReply; // no default: each command states its own
        BlankSide side = BlankSide::After;
        CountRule count = CountRule::Set;
        bool emptyMark = false; // " 空" appended when nothing is dumped
    };
    // A calibration button of the debug frame and the command it sends.
    struct CalibrationButton {
        QPushButton *Dqabe1::*button;
        QString name; // object name
        QString caption;
        Calibration command;
    };
    // The seven, in their grid order.
    static const QList<CalibrationButton> &calibrationButtons();
    void calibrate(const Calibration &c);
};

} // namespace dc
} // namespace xw
