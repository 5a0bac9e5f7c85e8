#pragma once
// The ten-channel analog output panel DQAMY1 (modules QAMY1 to QAMY4): polls
// the ten outputs and the calibration registers, sets all outputs or one
// output, reads and writes the output type, and calibrates the
// outputs once the module shows the calibration-enable word. Most setting
// commands are requests that the next poll tick sends after its reads.
#include <QMap>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

#include "panels/common/deferredcommand.h"
#include "panels/common/identitywrites.h"
#include "panels/common/panelbase.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace xw::special {

// One output type (Combo1's item at the same index).
struct OutputSpec {
    QString item;       // "0-5V"
    char digit;         // the model code's last character, '3'
    int fullScale;      // 5000
    int text2Limit;     // 6000
    QString limitText;  // "0-5V输出，数据最大6000"
    int text2Reset;     // 6000
};
const QList<OutputSpec> &outputSpecs();
// The index of the output type whose digit is `digit`; -1 for none.
int outputSpecIndex(char digit);

// The calibration value sent for a measured output m (mV or uA) under a full
// scale; nullopt when the full scale is none of 5000, 10000, 20000.
std::optional<double> calibrationValue(int fullScale, double measured);

class Dqamy1Panel : public PanelBase {
    Q_OBJECT
public:
    explicit Dqamy1Panel(QWidget *parent = nullptr);

    QMap<int, QLineEdit *> Text3; // 0..9 outputs, 10 enable word, 11..20 calibration values
    QComboBox *Combo1 = nullptr;
    QLineEdit *Text1 = nullptr; // preset of all calibration values
    QLineEdit *Text2 = nullptr; // value of all outputs
    QLabel *LabERR1 = nullptr;
    QGroupBox *FraOrder = nullptr;
    QPushButton *Command11 = nullptr, *Comd2 = nullptr, *Comd13 = nullptr, *Comd3 = nullptr,
                *Command12 = nullptr, *Command4 = nullptr, *Command7 = nullptr, *Command5 = nullptr;
    int FullScale = 0;

    bool pending(const QString &request) const;

    // The commands that the request flags run (called by the tick; public
    // for tests).
    void manualOutputCalibration();
    void writeSync(std::uint16_t start, QLineEdit *box, const ValueCheck &check);
    // What the synchronous output takes: 0 to the output type's limit (the
    // register's width without a type).
    ValueCheck syncOutputCheck() const;
    // The largest value one output takes (the output type's limit); -1 when
    // the model code names no output type.
    int outputLimit() const;

public slots:
    void Command11_Click();
    void Comd2_Click();
    void Comd13_Click();
    void Comd3_Click();
    void Command12_Click();
    void Command4_Click();
    void Command7_Click();
    void Command5_Click();
    void Text2_Change();

protected:
    void Timer1_Timer() override;

private:
    void buildFront(QWidget *front);
    void selectSpec(int index);
    void showDump8(const Reply &reply);
    struct OutputEntry {
        int output;   // 1..10
        double value; // rounded
    };
    // The two boxes of a command (output number, then value): nullopt, after
    // the box that says why, when cancelled or refused.
    // Every refusal has `note`, which says what the boxes take, under it.
    std::optional<OutputEntry> askOutputEntry(const QString &prompt, const QString &title, const QString &def,
                                              const QString &emptyText, const std::function<bool(double)> &valueOk,
                                              const QString &note);
    // Writes one register and shows a good 8-byte reply; false when nothing
    // was sent or the panel closed.
    bool writeOutputRegister(std::uint16_t reg, double value, int timeoutMs);
    // The refusal box; `limits` (what the boxes take) on a line of its own.
    void refuse(const QString &text, const QString &limits = {});

    void writeCalibrationEnable();
    void writeOutputSpec();
    void readOutputSpec();
    void singleOutput();
    void autoCalibration();

    DeferredCommands m_requests;
    int m_enable = -1, m_specWrite = -1, m_syncOutput = -1, m_manual = -1, m_syncPreset = -1,
        m_specRead = -1;
};

} // namespace xw::special
