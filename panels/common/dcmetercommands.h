#pragma once
// Commands of the eight-channel DC power meters: the polarity switch (function
// 6 on register 0x004E) and the manual gain write (0xCE 0x2A 0x37, a channel and
// three gain bytes typed into the command entry box). Plain functions: the
// typed texts are checked here, and nothing is sent from a refused text.
#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>

class QLineEdit;
class QWidget;

namespace xw {

class PanelBase;

// --- PolaritySelect ---

inline constexpr std::uint16_t kPolarityRegister = 0x004E;
inline const QString kPolarityNotice =
    QStringLiteral("量程切换在以下文本框中输入1时代表为正负极性测量；在文本框中输入0切换单极性测量！");

// The value of the polarity box: an empty box selects unipolar measurement
// (0); otherwise a whole number 0..255 (1 bipolar, 0 unipolar). A refused
// text shows kPolarityRefusal (title "提示") and gives nullopt.
std::optional<std::uint8_t> polarityValue(const QString &text, QWidget *parent = nullptr);
inline const QString kPolarityRefusal = QStringLiteral("极性值应为0到255之间的整数（1为正负极性，0为单极性），命令未发送！");

QByteArray polaritySelectFrame(std::uint8_t address, std::uint8_t value);

// --- ManualGainWrite ---

struct ManualGain {
    std::uint8_t channel = 0;
    std::array<std::uint8_t, 3> gain{};
    QString channelText; // the two channel digits, left in the box after the send
};

// The entry text, blanks trimmed, must be exactly two decimal channel digits
// (01 to 24, the channels the channel buttons type) followed by six
// hexadecimal gain digits, the gain not 0 ("01400000").
inline constexpr int kManualGainMaxChannel = 24;
std::optional<ManualGain> parseManualGain(const QString &text);
// Checks the entry; a refused text shows kManualGainRefusal (title "提示").
std::optional<ManualGain> checkedManualGain(const QString &text, QWidget *parent = nullptr);
inline const QString kManualGainRefusal =
    QStringLiteral("请在调试命令发送框中输入2位十进制路号（01到24）和6位十六进制增益（增益不能为0），如01400000，命令未发送！");

// address, 0xCE, 0x2A, 0x37, channel, three gain bytes, CRC (10 bytes).
QByteArray manualGainWriteFrame(std::uint8_t address, const ManualGain &gain);

// --- the buttons' exchanges, on the panel's debug box ---

// "极性切换": checks the box, tells what the values mean, writes the register
// (the poll goes on), waits for 8 bytes or 0.5 s; when bytes came, appends
// their dump (a blank after each) and shows the count. False when nothing
// was sent.
bool runPolaritySelect(PanelBase &panel, const QLineEdit *text7);
// "单路校正" with the manual box ticked: checks the entry, leaves the two
// channel digits in it, writes the frame, waits for 10 bytes or 5 s, shows the
// count and replaces the debug box with the dump of 6 bytes (a blank before
// each). False when nothing was sent.
bool runManualGainWrite(PanelBase &panel, QLineEdit *entry);

} // namespace xw
