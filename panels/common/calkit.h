#pragma once
// The calibration command kit: the eight-byte 0xCE frames of the groups 0x0A and
// 0x1A, the exchange their buttons share (echo, wait, dump, byte count), the
// rated-value confirmation, the channel buttons that type into the command entry
// box, the checks of typed channel and phase values, and the port button.
//
// Frame builders are plain functions (bytes in, bytes out); the widget helpers
// work on a PanelBase (its Text4, Labfhzj and exchange()).
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <optional>

#include "bus/bus.h"
#include "panels/common/numbers.h"

class QAbstractButton;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QWidget;

namespace xw {

class PanelBase;

// ---------------------------------------------------------------------------
// The two trailer bytes that the modules require at the end of most
// calibration commands. Read once, on first use, from the per-user settings
// (organisation and application "XW", key "Calibration/Trailer", four
// hexadecimal digits); "0000" when absent or malformed. A malformed setting is
// reported once, when it is read, as one line on standard error
// (malformedTrailerText). This is the only place that reads the module words
// of the settings store (section "Calibration": the trailer, the compensation
// lock words and the calibration enable word below).
QByteArray calibrationTrailer();
QString malformedTrailerText(const QString &text);
// Reads the setting again (tests of the start-up read).
void reloadCalibrationTrailer();
// Replaces the pair for the rest of the run (tests; exactly two bytes).
void setCalibrationTrailer(const QByteArray &twoBytes);
// EnableWord ("Calibration/EnableWord", default "5AA5"): the word that the
// analog-output modules require in their register 0x0027 before they take
// calibration values.
std::uint16_t calibrationEnableWord();
void setCalibrationEnableWord(std::uint16_t word); // tests
inline constexpr std::uint16_t kDefaultCalibrationEnableWord = 0x5AA5;
// "A55A" -> {0xA5, 0x5A}; nullopt unless exactly four hexadecimal digits.
std::optional<QByteArray> parseTrailerText(const QString &text);

// The words that open and close a module's protected registers (the line
// compensation of the resistance modules behind register 0x8000). Read once,
// beside the trailer, from "Calibration/CompensationUnlock" and
// "Calibration/CompensationLock" (four hexadecimal digits each); the defaults
// below when absent or malformed.
inline constexpr std::uint16_t kDefaultCompensationUnlock = 0x5AA5;
inline constexpr std::uint16_t kDefaultCompensationLock = 0x0000;
std::uint16_t compensationUnlockWord();
std::uint16_t compensationLockWord();
// Replaces the pair for the rest of the run (tests).
void setCompensationLockWords(std::uint16_t unlock, std::uint16_t lock);

// ---------------------------------------------------------------------------
// Frames: address, 0xCE, group, command, byte 4, byte 5, CRC low, CRC high.
enum : std::uint8_t {
    CalGroupZero = 0x0A,  // zero calibrations
    CalGroupRated = 0x1A, // rated values, channels, initial values
};

QByteArray calibrationFrame(std::uint8_t address, std::uint8_t group, std::uint8_t command,
                            std::uint8_t byte4, std::uint8_t byte5);
// Frame whose bytes 4 and 5 are the trailer.
QByteArray trailerFrame(std::uint8_t address, std::uint8_t group, std::uint8_t command);

QByteArray zeroCalibrateFrame(std::uint8_t address);              // 0A 30 trailer
QByteArray voltageZeroCalibrateFrame(std::uint8_t address);       // 0A 31 trailer
QByteArray presetInitialValuesFrame(std::uint8_t address);        // 1A 30 trailer
QByteArray ratedCalibrateFrame(std::uint8_t address);             // 1A 31 trailer
QByteArray groupRatedCalibrateFrame(std::uint8_t address, int group); // 1A 32 (1) / 33 (2) trailer
QByteArray groupPresetInitialValuesFrame(std::uint8_t address);   // 1A 34 trailer
QByteArray channelCalibrateFrame(std::uint8_t address, std::uint8_t channel); // 1A ch trailer
// 1A 37 value, second trailer byte.
QByteArray initialPhaseSetFrame(std::uint8_t address, std::uint8_t value);

// ---------------------------------------------------------------------------
// Dump text of a reply: each byte as two upper-case hex digits, a blank after
// (or before) each, at most maxBytes bytes (all when maxBytes < 0).
using BlankSide = DumpBlank; // After or Before
QString calibrationDump(const QByteArray &bytes, int maxBytes, BlankSide side);

// The echo written into Text4 before the wait: the address in decimal preceded
// by one blank, then the suffix (" 0A 30 =>").
QString addressEcho(std::uint8_t address, const QString &suffix);

enum class CountRule { Set, Add }; // Labfhzj := n, or Labfhzj += n

// The fewest reply bytes that answer a command, stated where the command is
// built: it has no default, so a command that leaves it out does not compile.
struct StatedMinReply {
    constexpr StatedMinReply(MinReply v) : value(v) {}
    MinReply value;
};

// One calibration button's exchange. Built with designated initialisers;
// minReply must be given.
struct CalibrationCommand {
    QByteArray frame;            // complete frame, CRC included
    std::optional<QString> echo{}; // replaces Text4 when set; none: the dump is appended to what Text4 holds
    int expected = 0;            // reply bytes awaited
    int timeoutMs = 13000;
    StatedMinReply minReply;     // fewer bytes received: nothing changes (the echo stays)
    int dumpLength = -1;         // most bytes shown; < 0: the awaited count
    BlankSide side = BlankSide::After;
    CountRule count = CountRule::Set;
    bool replaceWithDump = false; // the dump replaces Text4 instead of being appended
    // The dump is also stored in the panel's aa, where later commands (the
    // relay commands, for one) build on it; false leaves aa as it was, for
    // commands whose dump is only shown (phase and gain adjustment, the
    // zero-sequence calibration).
    bool keepsDump = true;
};

// On a closed port it sends nothing and shows kPortClosedText in
// Text4 instead of the echo (status PortClosed). Otherwise it
// empties the receive buffer, writes the frame, echoes it, waits for the awaited
// count or the limit; when fewer than the minimum reply came it stops (the
// echo stays, the reply is not good); else it sets or adds Labfhzj and appends
// the dump (or puts it in place of Text4's text). Returns the reply: good()
// says whether the command was answered, the one test of "no reply" for
// every command built on it.
Reply runCalibration(PanelBase &panel, const CalibrationCommand &command);

// ---------------------------------------------------------------------------
// "你确定要校准额定值吗？按ENTER确认" / "产品校准", OK and Cancel, warning icon.
// True only for OK.
bool ratedConfirm(QWidget *parent = nullptr);

// Typed values sent in a frame byte. The text must be a number; it is rounded
// half to even and must then lie within [minValue, maxValue]. Otherwise a hint
// box (title "提示") names the limits and nullopt is returned: send nothing.
std::optional<int> checkedChannel(const QString &text, int minValue, int maxValue,
                                  QWidget *parent = nullptr);
std::optional<int> checkedPhaseValue(const QString &text, int minValue = 0, int maxValue = 255,
                                     QWidget *parent = nullptr);
// The messages those checks show (for tests and for panels that word their own).
QString channelNotNumberText(int minValue, int maxValue);
QString channelRangeText(int minValue, int maxValue);
QString phaseNotNumberText(int minValue, int maxValue);
QString phaseRangeText(int minValue, int maxValue);

// ---------------------------------------------------------------------------
// Channel buttons of the frame FraOrder "单路校准命令": each types its number,
// as text, into the command entry box checkoutsendtxt.
enum class ChannelLayout {
    Collector24,  // ComV1..ComV12 ("V1".."V9","10","11","12") type 1..12; ComI1..ComI12 ("13".."24") type 13..24
    Twelve,       // ComI n ("I1".."I9","10","11","12") types 2n-1; ComV n ("V1".."V9","10","11","12") types 2n
    Eight,        // ComV1..ComV8 ("1".."8") type 1..8
    EightV,       // ComV1..ComV8 ("V1".."V8") type 1..8
    Sixteen,      // ComV1..ComV12 type 1..12; ComI1..ComI4 ("13".."16") type 13..16
};

struct ChannelButton {
    QString name;    // object name, "ComV3"
    QString caption; // "V3"
    int channel;     // number typed
};
QList<ChannelButton> channelButtons(ChannelLayout layout);

// The frame FraOrder with its buttons (object names as above), wired to type
// into `target`. Enable or disable the frame to switch the buttons.
class ChannelSelector : public QObject {
    Q_OBJECT
public:
    ChannelSelector(ChannelLayout layout, QLineEdit *target, QWidget *parent);
    QGroupBox *frame() const { return m_frame; }
    QPushButton *button(const QString &name) const; // nullptr when absent
    QList<QPushButton *> buttons() const { return m_buttons; }

private:
    QGroupBox *m_frame = nullptr;
    QList<QPushButton *> m_buttons;
};

// ---------------------------------------------------------------------------
// The port button: closes the program's serial port when it is open and opens
// it when it is closed, and shows "关闭串口" while the port is open and
// "打开串口" while it is closed. The caption follows the real port state: it is
// set from it at construction, after every click and when the port is lost.
// A failed open shows the platform's error text (title "提示"). The mode
// options a variant disables while the port is closed come back when the port
// opens, also when a command or another window opens it.
enum class PortToggleVariant {
    Plain,      // nothing more
    ReadLock,   // enables Option2 after opening, disables it after closing
    ModeSwitch, // before closing selects Option1; before opening selects Option2 and
                // clears Option3; waits 50 ms; Option1 and Option2 enabled only while open;
                // an open that fails selects Option1 again (the button works there)
    Timers,     // closing selects Option1 and stops Timer1 and Timer2; opening selects
                // Option2 and starts both; Option2 enabled only while open
};

inline const QString kPortCloseCaption = QStringLiteral("关闭串口");
inline const QString kPortOpenCaption = QStringLiteral("打开串口");

class PortToggle : public QObject {
    Q_OBJECT
public:
    // Connects the button's clicked signal to click(). `option3` only for ModeSwitch.
    PortToggle(QPushButton *button, PortToggleVariant variant, PanelBase *panel,
               QAbstractButton *option3 = nullptr);
    void click();
    void syncCaption();

private:
    // The mode options the variant disables while the port is closed.
    QList<QAbstractButton *> modeOptions() const;
    // Disables them, remembering the ones it disabled.
    void holdOptions();
    // The mode options follow the port whoever opens or closes it (this
    // button, a command that opens it again, another window, its loss): an
    // open gives back the options a closed port took; a close in debug mode
    // takes them as this button's close does (in read mode they stay, so the
    // user can reach debug mode and the port button).
    void followPort(bool open);

    QPointer<QPushButton> m_button;
    PortToggleVariant m_variant;
    QPointer<PanelBase> m_panel;
    QPointer<QAbstractButton> m_option3;
    QList<QPointer<QAbstractButton>> m_heldOptions; // disabled for a closed port
};

} // namespace xw
