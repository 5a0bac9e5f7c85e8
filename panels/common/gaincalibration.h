#pragma once
// The gain calibration kit of the meters whose measuring channels are named by
// a one-byte channel code (three-phase meters, electrical-safety monitors,
// single-phase meter): the six code buttons that type a code into the command
// entry checkoutsendtxt, "400000" (Com40) that appends the unit gain, "相位"
// (ComN) that switches to phase calibration, and "单路校正" (Comfzjz) that
// sends the single-channel gain command
//
//   address, 0xCE, 0x1A, code, gain high, gain low, CRC low, CRC high
//
// with the gain from VItoverifyhex (measured value against the rating), the
// unit gain 4000 (entry "6c4000") or a typed gain (entry "6C4123").
//
// Typed entries are checked before anything is sent: a code must be one of the
// panel's codes, a six-character entry must be such a code and four
// hexadecimal digits. The frame functions and the entry parser are plain; the
// widget class wires them to a PanelBase.
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

#include <QPushButton>

class QLineEdit;
class QWidget;

namespace xw {

class PanelBase;

struct ChannelCodeButton {
    QString name;    // "Com6C"
    QString caption; // "Ua"
    QString tip;     // "A相电压命令"
    std::uint8_t code;
    int measuredBox; // index into the panel's value boxes (the three-phase layout)
    bool current;    // rating from the current range box (else the voltage range box)
};
// The six codes: 6C 6F 72 (voltages A B C), 75 78 7B (currents A B C).
const QList<ChannelCodeButton> &channelCodeButtons();

// The entry of "单路校正", parsed.
struct GainEntry {
    enum Kind { Measured, UnitGain, Typed } kind = Measured;
    std::uint8_t code = 0;
    std::uint16_t gain = 0x4000;   // UnitGain and Typed
    QString entryAfter;            // what checkoutsendtxt shows before sending
    int button = -1;               // index into channelCodeButtons() (Measured)
};

// Refusal texts (title "错误提示", critical icon). Every refused entry shows
// "请在校验值栏内输入准确的校验值！"; all but the wrong length add a line that
// says what the entry must hold.
inline const QString kGainEntryLengthText = QStringLiteral("请在校验值栏内输入准确的校验值！");
inline const QString kGainEntryTitle = QStringLiteral("错误提示");
// "请在校验值栏内输入准确的校验值！\n通道代码应为6C、6F、72、75、78或7B！"
QString gainEntryCodeText(const QList<std::uint8_t> &codes);
inline const QString kGainEntryDigitsText =
    kGainEntryLengthText + QStringLiteral("\n手动校正值应为通道代码加4位十六进制数（例如6C4000）！");
inline const QString kGainZeroText = kGainEntryLengthText + QStringLiteral("\n校正值不能为0000！");
inline const QString kCom40Text = QStringLiteral("文本框中字符有错或已经输入“4000”！");
inline const QString kCom40Title = QStringLiteral("输入提示！");
inline const QString kPhaseNotice = QStringLiteral(
    "相位校准时需注意:电压电流信号必须输入满量程值,精度需控制在0.2级以内,否则会影响相位校准精度!校准完成后产品测量的功率值与仪器输出的功率值误差不应超过0.3%!");

// Parses the entry against the panel's codes. nullopt with *refusal set when
// it is refused. `unitCodes`: the codes accepted with "4000" (all six even on
// a panel that uses only two of them).
std::optional<GainEntry> parseGainEntry(const QString &text, const QList<std::uint8_t> &codes,
                                        QString *refusal);

QByteArray gainCalibrateFrame(std::uint8_t address, std::uint8_t code, std::uint16_t gain);
// The gain of a VItoverifyhex result: its first four digits ("40A57E" -> 0x40A5);
// nullopt for "0" (nothing to send).
std::optional<std::uint16_t> gainOfFactor(const QString &factorText);

// How a panel uses the kit.
struct GainKitConfig {
    QList<std::uint8_t> codes = {0x6C, 0x6F, 0x72, 0x75, 0x78, 0x7B}; // the panel's own codes
    QMap<std::uint8_t, QString> captions;  // captions that differ from the table ("I", "U")
    QMap<std::uint8_t, int> measuredBox;   // measured boxes that differ from the table
    bool hasComN = true;
    int replyBytes = 6;         // awaited and dumped
    int timeoutMs = 500;
};

class GainCalibrationKit : public QObject {
    Q_OBJECT
public:
    // Builds the controls (unparented; the panel places them). `measured(i)`
    // gives the text of value box i; `rating(current)` the range box text.
    // `phaseButton`: the panel's "相位调试", switched by the code buttons and
    // "相位" (null on panels without a phase command).
    GainCalibrationKit(PanelBase *panel, const GainKitConfig &config, std::function<QString(int)> measured,
                       std::function<QString(bool current)> rating, QPushButton *phaseButton = nullptr);

    QLineEdit *checkoutsendtxt = nullptr;      // "6C"
    QList<QPushButton *> codeButtons;          // Com6C .. Com7B
    QPushButton *Com40 = nullptr;              // "400000"
    QPushButton *ComN = nullptr;               // "相位" (null without)
    QPushButton *Comfzjz = nullptr;            // "单路校正", starts disabled

    void setPhaseButton(QPushButton *button) { m_phaseButton = button; }

public slots:
    void codeClicked(int index);
    void Com40_Click();
    void ComN_Click();
    void Comfzjz_Click();

private:
    void calibrate(); // the command of Comfzjz
    QPointer<PanelBase> m_panel;
    GainKitConfig m_config;
    std::function<QString(int)> m_measured;
    std::function<QString(bool)> m_rating;
    QPointer<QPushButton> m_phaseButton;
};

// ---------------------------------------------------------------------------
// Three-phase phase adjustment: address, 0xCE, 0x2A, A, B, C, CRC. The typed
// form ("相位手动") must be exactly six hexadecimal digits.
QByteArray phaseAdjustFrame(std::uint8_t address, std::uint8_t a, std::uint8_t b, std::uint8_t c);
inline const QString kPhaseManualText = QStringLiteral("相位手动时请在调试命令发送框中输入6位十六进制数（A、B、C相各2位）！");
std::optional<QByteArray> manualPhaseBytes(const QString &entry); // three bytes
// Refusals of computed phase codes (%1 the phase "A", %2 the value).
inline const QString kPhaseFactorInvalidText = QStringLiteral("%1相功率因数读数无效，未发送相位校准命令！");
inline const QString kPhaseOutOfRangeText = QStringLiteral("%1相相位值%2超出0到255，未发送相位校准命令！");

} // namespace xw
