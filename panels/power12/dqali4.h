#pragma once
// DQALI4: the four-channel DC power meter. It polls four channels of voltage,
// current, power and forward and reverse energy plus a second block of four
// signed voltages and currents, writes the two range registers, clears the
// energies, and in settings mode lets the user close and reopen the port and
// read the module once by hand. It sends no calibration command.
#include <QMap>
#include <QStringList>

#include "panels/common/panelbase.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace xw {

class AutoDataCheckControls;
class ChannelSelector;
class PortToggle;

// Texts of the value boxes from the byte texts of a block (replyByteTexts),
// the ranges as the boxes hold them: Text3(0..11) the signed voltages,
// currents and powers and Text3(12..19) the forward and reverse energies of
// the first block (56 registers from 0); Text3(20..27) the signed voltages and
// currents of the second (8 registers from 56).
QMap<int, QString> dcMeter4Readings(const QStringList &first, double voltageRange, double currentRange);
QMap<int, QString> dcMeter4Energies(const QStringList &first, double voltageRange, double currentRange);
QMap<int, QString> dcMeter4SignedTexts(const QStringList &second, double voltageRange, double currentRange);
// The widest texts of each value box at these ranges.
QMap<int, QStringList> dcMeter4WidestTexts(double voltageRange, double currentRange);

class DcMeter4Panel : public PanelBase {
    Q_OBJECT
public:
    explicit DcMeter4Panel(QWidget *parent = nullptr);

    QMap<int, QLineEdit *> Text3;      // 0..27
    QLineEdit *Text1 = nullptr;        // voltage range
    QLineEdit *Text2 = nullptr;        // current range
    QPushButton *Command11 = nullptr;  // port button
    QPushButton *Command12 = nullptr;  // "手动读数"
    QPushButton *Command8 = nullptr;   // "量程值写入"
    QLabel *Label4 = nullptr;          // result of the range write
    QPushButton *Command4 = nullptr;   // "电量清零"
    QPushButton *Command5 = nullptr;   // "4路电压型号写入", always disabled
    QWidget *FraMode = nullptr;        // the read/settings pair with the port and read-by-hand buttons
    // The debug frame Frame3 is disabled as a whole: its entry boxes, check
    // box and calibration buttons are shown greyed and send nothing.
    QLineEdit *checkoutsendtxt = nullptr; // "6C"
    QLineEdit *Txt_Phase = nullptr;       // "0"
    QCheckBox *Check_Phase = nullptr;     // "相位手动"
    QPushButton *comi = nullptr, *Comv = nullptr, *comzbzj = nullptr, *Command10 = nullptr,
                *Comfzjz = nullptr, *Command7 = nullptr, *ComPhaseAngle = nullptr;
    ChannelSelector *channelSelector = nullptr;
    PortToggle *portToggle = nullptr;

    // Data bytes (element 1 first) of the last good reply of each block.
    QStringList firstBlock, secondBlock;

    // The read, by the poll timer and by "手动读数".
    void DcMeterRead(bool byTimer = false);

public slots:
    void Command8_Click();
    void Command4_Click();
    void Command12_Click();

protected:
    void Timer1_Timer() override;
    void setModeControls(bool debug) override;

private:
    void buildDebugControls();
    void followPort();
    void rangeWrite();
    bool readBlock(int start, int count, int timeoutMs, QStringList *store);
    void showTexts(const QMap<int, QString> &texts);
    double voltageRange() const;
    double currentRange() const;
};

} // namespace xw
