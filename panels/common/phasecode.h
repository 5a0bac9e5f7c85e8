#pragma once
// Phase correction of the power modules: each measuring channel (or phase) is
// corrected by a one-byte phase code that the panel computes from the power
// factor the module measures at a known angle (45 degrees: 0.7071, 60 degrees:
// 0.5) and sends back.
//
//   PhaseCode          the rule: measured power factor -> code
//   PhaseCodeRule      the parameters each user of the rule fixes
//   ChannelPhaseAdjust the per-channel command (0xCE 0x2A 0x40+channel)
//   PhaseWindow60      the check of the power factor before the 60-degree pass
//   AutoPhasePass      the automatic pass over the channels of a panel
//
// A code whose byte on the wire would leave 0..255 is refused, never wrapped.
#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

#include "bus/bus.h"

class QWidget;

namespace xw {

class PanelBase;

inline constexpr double kPhaseReference45 = 0.7071; // power factor at 45 degrees
inline constexpr double kPhaseReference60 = 0.5;    // power factor at 60 degrees
inline constexpr int kPhaseCentre = 24;             // code for a power factor equal to the reference

// The rule: x = (p - r) / 0.00045 x 2, n = x rounded half to even; the code is
// 255 + (c - n) when p > r and n > c, else c - n; with lowerOdd an odd code is
// lowered by 1 (-3 -> -4, 253 -> 252). The result may lie outside 0..255.
int PhaseCode(double p, double r, int c, bool lowerOdd);

// The byte of a code, or nullopt when it does not fit 0..255.
std::optional<std::uint8_t> phaseByte(int code);

// What one user of the rule fixes, and the offset between the code and the
// byte it sends.
struct PhaseCodeRule {
    double reference = kPhaseReference45;
    int centre = kPhaseCentre;
    bool lowerOdd = true;
    int byteOffset = 0; // byte sent = code + byteOffset

    int code(double p) const { return PhaseCode(p, reference, centre, lowerOdd); }
    int wireValue(double p) const { return code(p) + byteOffset; }
    // The byte sent for a measured power factor; nullopt outside 0..255.
    std::optional<std::uint8_t> byteFor(double p) const { return phaseByte(wireValue(p)); }

    // The single-channel phase button: 45 degrees, centred on the panel's box.
    static PhaseCodeRule singleChannel(int centre);
    // The automatic 60-degree pass: centre 24, the byte is the code minus 2.
    static PhaseCodeRule autoPass60();
    // The three-phase phase command: 45 degrees, centre 24 (phase A's byte is
    // the code plus 1: the caller adds it per phase).
    static PhaseCodeRule threePhase();
    // The single-phase meter's phase button: 45 degrees, centre 24, odd codes kept.
    static PhaseCodeRule singlePhaseMeter();
};

// The measured power factor of a box text ("+0.5123", "-0.0040"); nullopt
// when the text is not a number.
std::optional<double> powerFactorOf(const QString &boxText);

// The exchange of a command whose reply is only shown (a dump): `n` bytes
// awaited, whatever came within the limit is used.
Exchange shownReplyExchange(const QByteArray &frame, int n, int timeoutMs);

// ---------------------------------------------------------------------------
// ChannelPhaseAdjust: address, 0xCE, 0x2A, 0x40 + channel, phase byte, the
// second calibration-trailer byte, CRC (8 bytes).
QByteArray channelPhaseAdjustFrame(std::uint8_t address, int channel, std::uint8_t phase);

// Sends the frame to the panel's module and waits for 8 bytes or the limit.
// Nothing arrived: Text4 is emptied. Otherwise Text4 := the first 8 bytes,
// each followed by one blank, and Labfhzj := the count. A closed port sends
// nothing and says so in Text4. Returns the reply.
Reply runChannelPhaseAdjust(PanelBase &panel, std::uint8_t address, int channel, std::uint8_t phase,
                            int timeoutMs = 500);

// ---------------------------------------------------------------------------
// PhaseWindow60: accepted when the box text begins with "+0.4" or "+0.5", or
// with "0.5"; otherwise the message below is shown and the check refuses.
bool phaseWindow60Accepts(const QString &text);
bool PhaseWindow60(const QString &text, QWidget *parent = nullptr);
inline const QString kPhaseWindow60Text = QStringLiteral("请输入电压电流的满量程,相位角在60度时调试校准！");
inline const QString kPhaseWindow60Title = QStringLiteral("调试错误提示");

// ---------------------------------------------------------------------------
// AutoPhasePass: one phase command per channel, 1 to `channels` in order, each
// with the byte the rule gives for that channel's power factor as the box
// shows it when its turn comes. Before it starts, the box of the channel typed
// into the command entry must pass PhaseWindow60.
struct AutoPhasePassSetup {
    int channels = 7;
    PhaseCodeRule rule = PhaseCodeRule::autoPass60();
    int timeoutMs = 1000; // per channel, 8 bytes awaited
    int pauseMs = 1000;   // between channels, the window stays live
    // The text of the power-factor box of channel k (1-based).
    std::function<QString(int channel)> powerFactorText;
};

struct SkippedPhaseChannel {
    int channel = 0;
    enum Reason { NotANumber, OutOfRange } reason = OutOfRange;
    int wireValue = 0; // the value that would have been sent (OutOfRange)
};

struct AutoPhasePassResult {
    enum Outcome {
        Completed,   // every channel had its turn
        Refused,     // bad channel entry or PhaseWindow60 refused: nothing sent
        PortClosed,  // nothing sent, told in Text4
        Interrupted, // the panel closed during the pass
    } outcome = Refused;
    QList<int> sent;                     // channels whose command went out
    QList<int> answered;                 // channels whose reply had bytes
    QList<SkippedPhaseChannel> skipped;  // channels sent nothing, with the reason
};

// The line that reports one skipped channel, and the box that lists them.
QString skippedPhaseChannelText(const SkippedPhaseChannel &skipped);
inline const QString kPhasePassDoneText = QStringLiteral("校准结束");

// Runs the pass on the panel. `windowChannelText` is the command entry text
// (the channel whose box PhaseWindow60 checks; 1..channels). The panel's poll
// is held for the whole pass and put back as it was; the pass ends at once
// when the panel closes. Channels that would send a byte outside 0..255 (or
// whose box shows no number) are skipped and listed in one box at the end.
AutoPhasePassResult runAutoPhasePass(PanelBase &panel, const AutoPhasePassSetup &setup,
                                     const QString &windowChannelText);

} // namespace xw
