#pragma once
// The electrical-safety monitor panel: one window class for DQAGA and its
// wireless variant DQANI. It polls the module's 60 (69) registers, shows
// voltages, currents, powers, energies, harmonics, temperatures, wiring and
// phase order, and serves the requests of its buttons from the poll tick after
// the read: range write, energy clear, relay 1, relay 2. In debug mode it
// sends the gain calibration (shared kit), the temperature, zero-sequence and
// all-rated calibrations.
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <cstdint>

#include "panels/common/deferredcommand.h"
#include "panels/common/panelbase.h"
#include "panels/threephase/threephasedescription.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace xw {

class GainCalibrationKit;
class PortToggle;

namespace threephase {

struct SafetyMonitorDescription {
    QString panel;           // "DQAGA", "DQANI"
    QString caption;
    int registers = 60;
    int txtpCount = 27;      // TxtP(0)..TxtP(n-1)
    QString text3Design;     // design text of Text3(0)
    bool portToggle = false; // DQANI: Command7
    QList<MapEntry> map;     // boxes: Text3(i) = i, TxtP(i) = kTxtP + i
    QList<MapEntry> altMap;  // replaces registers 41..46 for altCodes
    QStringList altCodes;
    QMap<int, QString> boxLabels;    // caption beside each box
    QMap<int, QString> labelNames;   // object name of the label beside each box
    int expectedBytes() const { return 5 + 2 * registers; }

    static constexpr int kTxtP = 100;
    static const SafetyMonitorDescription *find(const QString &panel);
};

class SafetyMonitorPanel : public PanelBase {
    Q_OBJECT
public:
    explicit SafetyMonitorPanel(const SafetyMonitorDescription &description, QWidget *parent = nullptr);
    ~SafetyMonitorPanel() override;

    const SafetyMonitorDescription &description() const { return m_desc; }

    QMap<int, QLineEdit *> Text3, TxtP;
    QMap<int, QLabel *> boxLabel; // by box key (Text3 i, TxtP kTxtP + i)
    QLineEdit *Text1 = nullptr, *Text2 = nullptr;
    QPushButton *Command4 = nullptr, *Command5 = nullptr, *Command8 = nullptr, *Command10 = nullptr;
    QPushButton *Command7 = nullptr; // DQANI: port button
    PortToggle *portToggle = nullptr;

    GainCalibrationKit *gainKit = nullptr;
    QLineEdit *checkoutsendtxt = nullptr;
    QPushButton *Comfzjz = nullptr;
    QGroupBox *FraOrder = nullptr;
    QPushButton *comi = nullptr, *comzbzj = nullptr;
    QList<QPushButton *> temperatureButtons; // ComPT0 .. ComPTALL_1
    QCheckBox *CheAutodata = nullptr;
    QLineEdit *Text5 = nullptr;

    QStringList str2; // data bytes of the last good poll reply, element 1 first

    bool requested(const QString &name) const;
    QWidget *control(const QString &name) const;

    // The temperature buttons: object name, caption, command byte.
    struct TemperatureCommand {
        QString name, caption;
        std::uint8_t command;
        int replyBytes;
        QString echo;
    };
    static const QList<TemperatureCommand> &temperatureCommands();

public slots:
    void Command4_Click();
    void Command5_Click();
    void Command8_Click();
    void Command10_Click();
    void Command7_Click();
    void comi_Click();
    void comzbzj_Click();
    void temperatureClicked(int index);

protected:
    void Timer1_Timer() override;
    void setModeControls(bool debug) override;
    bool autoCheckTicked() const override;

private:
    void buildDisplay(QWidget *host);
    void buildDebugControls();
    void setBox(int key, const BoxText &t);
    void temperatureCommand(int index);
    void zeroSequenceCommand();
    void cmd5HS();
    void Cmd4HS();
    void cmdRealy(int relay);

    SafetyMonitorDescription m_desc;
    DeferredCommands m_deferred;
    int m_cmd5 = -1, m_cmd4 = -1, m_cmd8 = -1, m_cmd10 = -1;
};

} // namespace threephase
} // namespace xw
