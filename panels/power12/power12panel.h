#pragma once
// The twelve-channel power panel: one window class for DQAFI4 and the panels
// described like it (power12description.h says how a panel is described). It
// polls its module in one or more blocks, shows the values scaled by the two
// range boxes, counts good and failed reads, and carries the commands its
// description names: energy clear, relays (served by the tick), module reset,
// range switch, the debug area toggle and the automatic data check's hook.
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <functional>
#include <memory>

#include "panels/common/panelbase.h"
#include "panels/power12/power12description.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace xw {

class AutoDataCheckControls;
class ChannelSelector;
class GainCalibrationKit;
class RangeSwitch;
class RelayToggle;

namespace power12 {

class Power12Panel : public PanelBase {
    Q_OBJECT
public:
    // Load::Now finishes the load in the constructor. A derived panel passes
    // Load::Later, adds its own controls and then calls finishLoad().
    enum class Load { Now, Later };
    explicit Power12Panel(const Power12Description &description, Load load = Load::Now,
                          QWidget *parent = nullptr);
    ~Power12Panel() override;

    const Power12Description &description() const { return m_desc; }

    // Value boxes Text3(i) and their labels, by control-array index.
    QMap<int, QLineEdit *> Text3;
    QMap<int, QLabel *> Text3Label;
    QGroupBox *FraValues = nullptr;
    QLineEdit *Text1 = nullptr; // voltage range
    QLineEdit *Text2 = nullptr; // current range
    QLabel *LabHint = nullptr;

    // Commands.
    QPushButton *Command4 = nullptr;  // "电量清零"
    QPushButton *Command5 = nullptr;  // "隐藏调试窗口" or "量程切换"
    QLineEdit *Text7 = nullptr;       // range switch value
    QPushButton *Command8 = nullptr;  // "继电器1合" or "复位"
    QPushButton *Command11 = nullptr; // "继电器2合"

    // Test points and the automatic data check.
    QGroupBox *Fraline = nullptr, *Fravolt = nullptr, *Fraphase = nullptr;
    QComboBox *ComCurren = nullptr, *ComVolt = nullptr, *Comphase = nullptr;
    QCheckBox *CheAutodata = nullptr;
    QPlainTextEdit *Text5 = nullptr;
    QLabel *Label7 = nullptr;

    // The debug frame (calibration controls shown, enabled only in debug mode
    // on the panels that can select it).
    QLineEdit *checkoutsendtxt = nullptr;
    QLineEdit *Txt_Phase = nullptr;
    QCheckBox *Check_Phase = nullptr;
    QPushButton *comi = nullptr, *Comv = nullptr, *comzbzj = nullptr, *Command10 = nullptr,
                *Comfzjz = nullptr, *Command7 = nullptr, *ComPhaseAngle = nullptr;
    QGroupBox *FraOrder = nullptr;
    ChannelSelector *channelSelector = nullptr;
    // The part of the window "隐藏调试窗口" hides.
    QWidget *debugArea() const { return m_debugArea; }
    // Rows for a derived panel's own controls.
    QHBoxLayout *commandRow() const { return m_commandRow; }
    QVBoxLayout *valueColumn() const { return m_valueColumn; }

    // A control of the debug frame by object name (the calibration buttons,
    // the extra ones and FraOrder).
    QWidget *control(const QString &name) const;

    // The data bytes of the last good reply of each block (empty before one).
    QByteArray blockData(int block) const { return m_data.value(block); }
    RelayToggle *relays() const { return m_relays.get(); }
    RangeSwitch *rangeSwitch() const { return m_rangeSwitch.get(); }

    AutoDataCheckControls *check() const { return m_check; }
    GainCalibrationKit *gainKit() const { return m_gainKit; }

    // Writes a value's text into its box (with the colour rule).
    void showValue(const Value &value, const ValueText &text);

public slots:
    void Command4_Click();
    void Command5_Click();
    void Command8_Click();
    void CheAutodata_Click();

protected:
    void Timer1_Timer() override;
    void setModeControls(bool debug) override;
    bool autoCheckTicked() const override;
    // After the reads of a tick, whatever their outcome: the deferred requests.
    virtual void serveRequests();
    void finishLoad();

private:
    void buildValues();
    void buildRanges();
    void buildCommands();
    void buildLists();
    void buildDebugFrame();
    void writeBlock(int index, bool energies, bool others);
    void runAutoCheck(const QByteArray &data);
    void hideDebugArea();

    Power12Description m_desc;
    QList<QByteArray> m_data; // per block
    QHBoxLayout *m_commandRow = nullptr;
    QVBoxLayout *m_valueColumn = nullptr;
    QWidget *m_debugArea = nullptr;
    QMap<QString, QPushButton *> m_extraButtons;
    std::unique_ptr<RelayToggle> m_relays;
    std::unique_ptr<RangeSwitch> m_rangeSwitch;
    AutoDataCheckControls *m_check = nullptr;
    GainCalibrationKit *m_gainKit = nullptr;
};

} // namespace power12
} // namespace xw
