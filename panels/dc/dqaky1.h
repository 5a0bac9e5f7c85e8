#pragma once
// DQAKY1: the 32-channel collector panel (RMS, average, duty-cycle,
// pulse-width and frequency read modes). Every tick reads the 32 values of the
// selected read mode, reads back five settings and the AD status, and serves
// the sample-rate requests. A settings mode (Option7) stops the poll and
// enables the setting writes and the port button; each write returns the
// panel to reading. The zero-mask write works in every mode.
#include <QList>
#include <array>
#include <functional>

#include "panels/common/deferredcommand.h"
#include "panels/common/panelbase.h"
#include "panels/common/formwidgets.h"
#include "panels/dc/dcpoll.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace xw {

class PortToggle;
class SettingBox;
struct SettingWrite;

class Dqaky1 : public PanelBase {
    Q_OBJECT
public:
    explicit Dqaky1(QWidget *parent = nullptr);

    QGroupBox *Frame4 = nullptr; // the front frame
    QList<QLineEdit *> Text3;    // Text3_0 .. Text3_31
    QLineEdit *Text1 = nullptr, *Text2 = nullptr, *Text8 = nullptr, *Text9 = nullptr;
    QRadioButton *OptReadRms = nullptr, *OptReadPjz = nullptr, *Option3 = nullptr,
                 *Option5 = nullptr, *Option6 = nullptr, *Option7 = nullptr;
    QComboBox *Combo1 = nullptr, *Combo2 = nullptr, *Combo3 = nullptr, *Combo5 = nullptr;
    QLabel *LabUs = nullptr, *LabHz = nullptr;
    QPushButton *Command13 = nullptr, *Command4 = nullptr, *Command7 = nullptr, *Command15 = nullptr;
    QLineEdit *Text7 = nullptr;
    QPushButton *Command16 = nullptr;
    std::array<QRadioButton *, 7> Option4{};
    QPushButton *Command11 = nullptr, *Command12 = nullptr;
    QLabel *Label4 = nullptr, *Label13 = nullptr;
    QPushButton *Command5 = nullptr; // port button
    QCheckBox *CheAutodata = nullptr;
    QGroupBox *FraOrder = nullptr;
    QList<QPushButton *> calibrationButtons; // never enabled on this panel

    SettingBox *combo1Box = nullptr, *combo2Box = nullptr, *combo3Box = nullptr, *combo5Box = nullptr;
    PortToggle *portToggle = nullptr;
    DeferredCommands requests;
    int SampleRateWriteRequest = -1, SampleRateReadRequest = -1; // request ids

    // The refusal of a zero-mask text that is not a number from 0 up.
    static inline const QString kZeroMaskRefusal = QStringLiteral("零点屏蔽值应为0到100之间的数字，未发送！");
    // What the zero-mask box shows after a value too large was refused.
    static inline const QString kZeroMaskError = QStringLiteral("错误");

    // The read mode's start register; -1 when no read mode is selected.
    int readModeStart() const;

public slots:
    void Text1_Change();
    void Command11_Click();
    void Command12_Click();
    void Command13_Click();
    void Command4_Click();
    void Command7_Click();
    void Command15_Click();
    void Command16_Click();
    void Option7_Click();

protected:
    void Timer1_Timer() override;

private:
    void setModeControls(bool debug) override;
    bool autoCheckTicked() const override;

private:
    QWidget *buildFront();
    void buildBehind(QWidget *host);
    // The texts of the value boxes from a block read in the mode starting at `start`.
    QMap<int, QString> blockTexts(int start, const QByteArray &data) const;
    // Sizes the value boxes to the widest texts of every read mode.
    void sizeReadModeBoxes();
    void ReadSampleRate();
    dc::PollBlock statusRead(std::uint16_t reg, const QString &prefix, std::function<void(std::uint8_t)> onCode);
    void WriteSampleRate();
    void settingWrite(SettingBox *box, std::uint16_t reg);
    void returnToReading();
};

} // namespace xw
