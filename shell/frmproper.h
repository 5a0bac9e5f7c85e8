#pragma once
// The serial-settings dialog: port number, baud rate, data bits, parity, stop
// bits and handshaking of the program's one port. Confirming applies them,
// saves them in the per-user settings store and shows the scan dialog.
#include <QWidget>

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace xw {

class FrmProper : public QWidget {
    Q_OBJECT
public:
    FrmProper();
    ~FrmProper() override;

    static FrmProper *current();
    // Fills the lists and chooses their entries from the port.
    void LoadPropertySettings();
    // Chooses the entries for a settings text, port number and handshaking.
    void chooseFrom(const QString &settings, int commPort, int handshaking);

    QGroupBox *Frame1 = nullptr;      // "端口:"
    QComboBox *cboPort = nullptr;
    QGroupBox *Frame2 = nullptr;      // "波特率:"
    QComboBox *cboSpeed = nullptr;
    QGroupBox *Frame3 = nullptr;      // "连接参数"
    QLabel *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr;
    QComboBox *cboDataBits = nullptr;
    QComboBox *cboParity = nullptr;
    QComboBox *cboStopBits = nullptr;
    QGroupBox *Frame4 = nullptr;      // "流量控制(&F)"
    QRadioButton *optFlow[4] = {};
    QPushButton *cmdOK = nullptr;     // "确定"
    QPushButton *cmdCancel = nullptr; // "取消"

    int handshakingChoice() const { return m_flow; }

public slots:
    void cmdOK_Click();
    void cmdCancel_Click();
    void optFlow_Click(int index);

private:
    int m_flow = 0;
    bool m_echo = false;
};

} // namespace xw
