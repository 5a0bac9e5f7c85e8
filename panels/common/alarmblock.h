#pragma once
// The relay-alarm block and the relay pulse of the relay-alarm meters.
//
// AlarmBlock: holding registers 300..306 (0x012C..0x0132), one unsigned 16-bit
// register each: alarm parameter, threshold 1, threshold 2, alarm function,
// relay state (written only by the pulse), hysteresis, delay. The panels read
// a run of them with function 3 and show each as the decimal number of its
// low 15 bits; they write one register per function-6 frame, each awaiting an
// 8-byte reply within 0.5 s, and dump a reply only when exactly 8 good bytes
// came (the first write's dump replaces the debug box, later ones append).
//
// RelayPulse: function 6 to register 304 with the pulse value; one value per
// panel family (its "special" value) stands for 0xFF00 instead of itself.
//
// Typed values are checked before anything is sent: 0-255 for one-byte
// fields, 0-65535 for word fields and the pulse. The three-phase meters take
// whole numbers only; the single-circuit meters round a typed number to a
// whole one (a half to the even neighbour) and then check it. A refused value
// sends nothing (not even the fields before it).
//
// The frame and decode functions are plain; the exchange routines take an
// Exchanger and report through an AlarmOutput, so they run without a window.
// The PanelBase overloads wire them to Text4 and Labfhzj.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>

#include "panels/common/portguard.h"
#include "panels/common/identitywrites.h"

namespace xw {

class PanelBase;

enum AlarmRegister : std::uint16_t {
    AlarmParameter = 300,
    AlarmThreshold1 = 301,
    AlarmThreshold2 = 302,
    AlarmFunction = 303,
    AlarmRelayState = 304, // the RelayPulse register
    AlarmHysteresis = 305,
    AlarmDelay = 306,
};

enum class AlarmWidth { Byte, Word }; // 0-255 sent as 00 vv, or 0-65535 high byte first

// One field of a block write: the register, what the user typed, how wide it
// is and the caption that names it in a refusal ("报警阀值1").
struct AlarmField {
    int reg = AlarmParameter;
    QString text;
    AlarmWidth width = AlarmWidth::Byte;
    QString caption;
};

// How a typed value becomes the number sent: one rule per panel family.
enum class AlarmValueRule {
    Whole,         // whole numbers only (three-phase meters)
    RoundHalfEven, // rounded, a half to the even neighbour, then checked (single-circuit meters)
};

// Whole number within 0..maxValue, or nullopt (not a number, not whole,
// negative or too large).
std::optional<std::uint16_t> wholeValue(const QString &text, std::uint32_t maxValue);
// The value by the rule: wholeValue, or the number rounded half to even and
// then within 0..maxValue ("7.5" -> 8, "20.5" -> 20, "255.6" is too large).
std::optional<std::uint16_t> alarmValue(const QString &text, std::uint32_t maxValue, AlarmValueRule rule);

// The refusal texts (title "提示"): "报警阀值1的值应为0到255的整数！",
// "脉冲值应为0到65535的整数！" (whole numbers only), or
// "报警阀值1的值应为0到255之间的数值！", "脉冲值应为0到65535之间的数值！"
// (numbers that are rounded).
QString alarmValueRefusal(const QString &caption, AlarmWidth width, AlarmValueRule rule = AlarmValueRule::Whole);
QString relayPulseRefusal(AlarmValueRule rule = AlarmValueRule::Whole);
inline const QString kAlarmRefusalTitle = QStringLiteral("提示");

// Checks every field; nullopt with *refusal set on the first bad one.
std::optional<QList<std::uint16_t>> checkAlarmFields(const QList<AlarmField> &fields, WriteOutcome *refusal,
                                                     AlarmValueRule rule = AlarmValueRule::Whole);

QByteArray alarmWriteFrame(std::uint8_t address, int reg, std::uint16_t value);
// Function 3 from register 300, `count` registers.
QByteArray alarmReadFrame(std::uint8_t address, int count);
// The registers of a read reply (data bytes from the fourth byte on) as the
// decimal texts of their low 15 bits; `count` texts, or none when the reply
// is shorter than 5 + 2 x count bytes.
QStringList alarmBlockTexts(const QByteArray &reply, int count);

// The word a pulse value sends: 0xFF00 for the special value, else the value
// (both after the rule has made the number whole).
std::optional<std::uint16_t> relayPulseWord(const QString &text, std::uint16_t specialValue,
                                            AlarmValueRule rule = AlarmValueRule::Whole);
QByteArray relayPulseFrame(std::uint8_t address, std::uint16_t word);

// Where the exchange routines report: the reply byte count, and the debug-box
// text (replace or append).
struct AlarmOutput {
    std::function<void(int)> setCount;
    std::function<void(const QString &)> setText;
    std::function<void(const QString &)> appendText;
    std::function<bool()> stop; // the panel closing: end the run
};

enum class AlarmRunResult { Done, Refused, PortClosed, NoAddress, Stopped };

// Writes the fields in order (checked first; a refusal is shown and nothing is
// sent). On a closed port the debug box says so and nothing more is tried.
AlarmRunResult runAlarmBlockWrite(const QList<AlarmField> &fields, const Exchanger &exchanger,
                                  const AlarmOutput &out, AlarmValueRule rule = AlarmValueRule::Whole);
// Sends the pulse value of `text` (checked; refusal shown, nothing sent).
AlarmRunResult runRelayPulse(const QString &text, std::uint16_t specialValue, const Exchanger &exchanger,
                             const AlarmOutput &out, AlarmValueRule rule = AlarmValueRule::Whole);

// The same on a panel: its exchange, Text4 and Labfhzj.
AlarmOutput panelAlarmOutput(PanelBase &panel);
AlarmRunResult runAlarmBlockWrite(PanelBase &panel, const QList<AlarmField> &fields,
                                  AlarmValueRule rule = AlarmValueRule::Whole);
AlarmRunResult runRelayPulse(PanelBase &panel, const QString &text, std::uint16_t specialValue,
                             AlarmValueRule rule = AlarmValueRule::Whole);

// The special pulse values of the two families.
inline constexpr std::uint16_t kPulseSpecialThreePhase = 26892;
inline constexpr std::uint16_t kPulseSpecialSingleCircuit = 62580;

} // namespace xw
