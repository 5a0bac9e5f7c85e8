#pragma once
// The 24-channel collector panel: one window class for DQAFI3 and its variants,
// configured by a CollectorDescription. It polls the module's value registers,
// shows them scaled by the two range boxes and, in debug mode, sends the
// whole-module, group and single-channel calibration commands.
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

#include "panels/collector/collectordescription.h"
#include "panels/common/numbers.h"
#include "panels/common/panelbase.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace xw {

class ChannelSelector;
class PortToggle;

namespace collector {

class CollectorPanel : public PanelBase {
    Q_OBJECT
public:
    explicit CollectorPanel(const CollectorDescription &description, QWidget *parent = nullptr);

    const CollectorDescription &description() const { return m_desc; }

    // Value boxes Text3(i) and their labels, by control-array index.
    QMap<int, QLineEdit *> Text3;
    QMap<int, QLabel *> Text3Label;
    QLineEdit *Text1_0 = nullptr, *Text1_1 = nullptr; // range boxes
    QLabel *rangeLabel0 = nullptr, *rangeLabel1 = nullptr, *rangeUnit0 = nullptr, *rangeUnit1 = nullptr;
    QLabel *hintLabel = nullptr;

    // Debug frame.
    QLineEdit *checkoutsendtxt = nullptr;
    QLineEdit *Txt_Phase = nullptr;
    QPushButton *comi = nullptr;      // zero calibration
    QPushButton *Comv = nullptr;      // second zero / group-2 preset
    QPushButton *comzbzj = nullptr;   // group 1 rated value
    QPushButton *Command10 = nullptr; // group 2 rated value
    QPushButton *Comfzjz = nullptr;   // single channel
    QPushButton *Command7 = nullptr;  // initial phase value
    QPushButton *ComPhaseAngle = nullptr; // "相位调试", never enabled
    QCheckBox *Check_Phase = nullptr;
    QGroupBox *FraOrder = nullptr;
    ChannelSelector *channelSelector = nullptr;

    // Own controls of some variants.
    QPushButton *Command4 = nullptr; // port button (read lock)
    PortToggle *portToggle = nullptr;
    QPushButton *Command5 = nullptr; // "量程写入"

    // Form state of the last poll and command.
    QByteArray strQ;      // last request frame
    QByteArray ComInp;    // last reply
    QStringList byteTexts; // data bytes of the last full poll reply, element 1 first

    // A named control of the switched set (comi, Comv, ..., FraOrder).
    QWidget *control(const QString &name) const;

public slots:
    void comi_Click();
    void Comv_Click();
    void comzbzj_Click();
    void Command10_Click();
    void Comfzjz_Click();
    void Command7_Click();
    void Command5_Click();

protected:
    void Timer1_Timer() override;
    void setModeControls(bool debug) override;

private:
    void buildValues(QWidget *host);
    void buildDebugControls();
    void buildInertControls(QWidget *host);
    void send(const QByteArray &frame, const std::optional<QString> &echo, const ReplyShape &shape,
              DumpBlank side, bool add);
    void channelCorrection();
    void updatePortButton();
    void comiCommand();
    void ComvCommand();
    void comzbzjCommand();
    void Command10Command();
    void ComfzjzCommand();
    void Command7Command();
    void Command5Command();

    CollectorDescription m_desc;
    bool m_loaded = false;          // the constructor has run
    bool m_portButtonArmed = false; // read mode chosen after the load
};

} // namespace collector
} // namespace xw
